#include "compose/chain.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <variant>

#include "doc/document.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/note_ops.h"
#include "doc/text/resolve.h"
#include "doc/text/variable_values.h"
#include "geom/measure.h"
#include "geom/path.h"
#include "geom/transform.h"

namespace pm {

namespace {

// The bounding box of the rectangle's four corners after the mapping.
template <class Map>
Rect map_rect(const Rect& r, Map map) {
  const std::array<Point, 4> corners{map(Point{r.x0, r.y0}), map(Point{r.x1, r.y0}), map(Point{r.x0, r.y1}),
                                     map(Point{r.x1, r.y1})};
  Rect out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Point& p : corners) {
    out.x0 = std::min(out.x0, p.x);
    out.y0 = std::min(out.y0, p.y);
    out.x1 = std::max(out.x1, p.x);
    out.y1 = std::max(out.y1, p.y);
  }
  return out;
}

// The item at the location, or null when a step of the path is out of range
// or passes through something that is not a group.
const Item* item_at(const Spread& spread, const std::vector<std::size_t>& path) {
  if (path.empty()) return nullptr;
  const std::vector<Shared<Item>>* items = &spread.items;
  const Item* item = nullptr;
  for (std::size_t k = 0; k < path.size(); ++k) {
    if (k > 0) {
      const auto* group = std::get_if<Group>(&item->content);
      if (!group) return nullptr;
      items = &group->items;
    }
    if (path[k] >= items->size() || !(*items)[path[k]]) return nullptr;
    item = (*items)[path[k]].get();
  }
  return item;
}

bool layer_hidden(const Document& doc, Id layer) {
  for (const Layer& l : doc.layers)
    if (l.id == layer) return !l.visible;
  return false;  // an item on a layer the document does not list still counts
}

// 1.6 × the largest type size of the story: its first paragraph's and every
// run's, the runs resolved against the first paragraph's format.
double path_frame_height(const Document& doc, const Story& story) {
  if (story.paras.empty()) return 1.6 * 12.0;
  const ResolvedPara first = resolve_para_format(*doc.styles, story.paras.front());
  double largest = first.chars.size;
  for (const CharRun& run : story.chars)
    largest = std::max(largest, resolve_char_format(*doc.styles, first.chars, run).size);
  return 1.6 * largest;
}

double path_total_length(const PathData& path) {
  double total = 0;
  for (const PathSegment& seg : collect_path_segments(path_elements(path))) total += seg.length;
  return total;
}

thread_local DocumentPass* innermost_pass = nullptr;
std::atomic<std::uint64_t> first_page_counts{0};

}  // namespace

DocumentPass::DocumentPass(const Document& d) : doc(d), numbering(d), outer_(innermost_pass) {
  innermost_pass = this;
}
DocumentPass::~DocumentPass() { innermost_pass = outer_; }

DocumentPass* DocumentPass::current(const Document& d) {
  return innermost_pass && &innermost_pass->doc == &d ? innermost_pass : nullptr;
}

const std::vector<std::size_t>& spread_first_pages(const Document& doc, std::vector<std::size_t>& own) {
  DocumentPass* pass = DocumentPass::current(doc);
  std::vector<std::size_t>& out = pass ? pass->firstPages : own;
  if (out.size() != doc.spreads.size() + 1) {
    first_page_counts.fetch_add(1, std::memory_order_relaxed);
    out.assign(doc.spreads.size() + 1, 0);
    for (std::size_t s = 0; s < doc.spreads.size(); ++s)
      out[s + 1] = out[s] + (doc.spreads[s] ? doc.spreads[s]->pages.size() : 0);
  }
  return out;
}

std::uint64_t spread_first_pages_count() { return first_page_counts.load(std::memory_order_relaxed); }

std::uint64_t endnote_number_base(const Document& doc, Id story) {
  const auto counted = [&](std::optional<Id> until, auto&& each) {
    std::uint64_t n = doc.endnoteOptions.startAt;
    for (const Shared<Story>& s : stories_in_reading_order(doc)) {
      if (!s || s->id == until) break;
      each(s->id, n);
      n += s->endnotes.size();
    }
    return n;
  };
  DocumentPass* pass = DocumentPass::current(doc);
  if (!pass) return counted(story, [](Id, std::uint64_t) {});
  if (!pass->endnoteBases) {
    auto& bases = pass->endnoteBases.emplace();
    (void)counted(std::nullopt, [&](Id id, std::uint64_t n) { bases.emplace(id, n); });
  }
  const auto found = pass->endnoteBases->find(story);
  return found != pass->endnoteBases->end() ? found->second : counted(story, [](Id, std::uint64_t) {});
}

std::vector<FrameSlot> collect_story_frames(const Document& doc, Id story_id, bool* reads_story) {
  std::vector<FrameSlot> slots;
  const Shared<Story> story = story_by_id(doc, story_id);
  if (reads_story) *reads_story = story && story->vertical;
  if (!story) return slots;
  std::vector<std::size_t> first_pages;  // of the document spreads, when first needed
  for (const Id frame_id : story->frames) {
    const std::optional<ItemLocation> loc = find_item_location(doc, frame_id);
    if (!loc) continue;
    const auto& spreads = spread_list(doc, loc->list);
    if (loc->spread >= spreads.size() || !spreads[loc->spread]) continue;
    const Spread& spread = *spreads[loc->spread];
    const Item* item = item_at(spread, loc->path);
    if (!item) continue;
    const auto* text = std::get_if<TextFrame>(&item->content);
    if (!text) continue;

    FrameSlot slot;
    slot.frameId = frame_id;
    slot.options = text->options;
    slot.options.path.reset();

    // Frame coordinates to spread coordinates, and back.
    const Affine world = item_world_transform(doc, *loc);
    const Affine m = affine_multiply(world, item->xf);
    const std::optional<Affine> inverse = affine_invert(m);
    const auto to_frame = [&](Point p) { return inverse->apply(p); };

    const bool on_path = text->options.path.has_value();
    if (on_path && reads_story) *reads_story = true;

    // Text wrap of the other top-level items of the spread. The item that
    // holds the frame (the frame itself or its top-level group) casts none
    // on its own text.
    if (!text->options.ignoreWrap && !on_path && inverse) {
      const std::size_t own = loc->path.front();
      for (std::size_t i = 0; i < spread.items.size(); ++i) {
        if (i == own || !spread.items[i]) continue;
        const Item& other = *spread.items[i];
        if (other.wrap.mode == WrapMode::None || other.hidden || layer_hidden(doc, other.layer)) continue;
        const Rect b = item_bounds(other);
        const auto& [top, left, bottom, right] = other.wrap.offsets;
        const Rect grown{b.x0 - left, b.y0 - top, b.x1 + right, b.y1 + bottom};
        const Rect r = map_rect(grown, to_frame);
        slot.obstacles.push_back({r.x0, r.y0, r.x1, r.y1, other.wrap.mode});
      }
    }

    // The page under the frame.
    if (loc->list == SpreadList::Parent) {
      slot.pageLabel = spread.parent ? spread.parent->prefix : std::string("A");
    } else {
      // The frame's bounds in spread coordinates (the same as its parent's
      // for a frame that is not grouped).
      const Rect bounds = map_rect(item_bounds(*item), [&](Point p) { return world.apply(p); });
      if (const auto page_index = page_index_at_x(spread, 0.5 * (bounds.x0 + bounds.x1))) {
        const std::size_t before = spread_first_pages(doc, first_pages)[loc->spread];
        const Page& page = spread.pages[*page_index];
        const std::size_t absolute = before + *page_index;
        slot.pageKey = absolute;
        slot.pageLabel = section_page_label(doc, absolute);
        slot.leftHandPage = page.side == PageSide::Left;
        if (inverse) {
          slot.onPage = true;
          const double left_margin = slot.leftHandPage ? page.margins.outside : page.margins.inside;
          const double right_margin = slot.leftHandPage ? page.margins.inside : page.margins.outside;
          const Rect page_rect{page.x, 0, page.x + page.width, page.height};
          Rect margins{page.x + left_margin, page.margins.top, page.x + page.width - right_margin,
                       page.height - page.margins.bottom};
          margins.x1 = std::max(margins.x1, margins.x0);
          margins.y1 = std::max(margins.y1, margins.y0);
          slot.pageBox = map_rect(page_rect, to_frame);
          slot.marginBox = map_rect(margins, to_frame);
        }
      }
    }

    // Baseline grid, measured from the frame's top.
    const std::pair<double, double> grid = text->options.baselineGrid.value_or(
        std::pair{doc.settings.baselineGrid.start, doc.settings.baselineGrid.increment});
    if (grid.second > 0) slot.grid = std::pair{grid.first - m.f, grid.second};

    if (on_path) {
      const double length = path_total_length(item->path);
      slot.contentRect = {0, 0, std::max(length - text->options.path->start, 1.0),
                          path_frame_height(doc, *story)};
      slot.options.inset = {0, 0, 0, 0};
      slot.options.columns = 1;
      slot.options.firstBaseline = FirstBaseline::Ascent;
      slot.obstacles.clear();
    } else {
      const Rect b = path_bounds(item->path).value_or(Rect{});
      const auto& [top, left, bottom, right] = text->options.inset;
      slot.contentRect = {b.x0 + left, b.y0 + top, std::max(b.x1 - right, b.x0 + left),
                          std::max(b.y1 - bottom, b.y0 + top)};
      if (story->vertical) {
        // Lines run top to bottom, successive lines from right to left.
        const Rect c = slot.contentRect;
        const auto turn = [&](Point p) { return Point{p.y - c.y0, c.x1 - p.x}; };
        for (WrapObstacle& o : slot.obstacles) {
          const Rect r = map_rect(Rect{o.x0, o.y0, o.x1, o.y1}, turn);
          o.x0 = r.x0, o.y0 = r.y0, o.x1 = r.x1, o.y1 = r.y1;
        }
        slot.pageBox = map_rect(slot.pageBox, turn);
        slot.marginBox = map_rect(slot.marginBox, turn);
        slot.contentRect = {0, 0, c.y1 - c.y0, c.x1 - c.x0};
        slot.grid.reset();
        slot.vertical = true;
      }
    }
    slots.push_back(std::move(slot));
  }
  return slots;
}

}  // namespace pm
