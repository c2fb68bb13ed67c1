#include "render/changed_regions.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "base/utf8.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/story_marks.h"
#include "doc/story_pairs.h"
#include "render/glyph_cache.h"

namespace pm {

namespace {

bool effects_unbounded(const Item& i) {
  const Effects& e = i.effects;
  return e.dropShadow.on || e.innerShadow.on || e.outerGlow.on || e.innerGlow.on || e.bevel.on ||
         e.satin.on || e.gradientFeather.on || e.directionalFeather.on || e.feather > 0 ||
         i.wrap.mode != WrapMode::None;
}

void collect_ids(const std::vector<Shared<Item>>& items, std::map<Id, const Shared<Item>*>& out) {
  for (const auto& i : items)
    if (i) out.emplace(i->id, &i);
}

Rect grown(const Rect& r, double g) { return {r.x0 - g, r.y0 - g, r.x1 + g, r.y1 + g}; }

// Whether the item stands where it stood, on the very same spread record.
bool same_item_at(const Document& a, const ItemLocation& la, const Document& b, const ItemLocation& lb) {
  if (!(la == lb)) return false;
  const auto& sa = spread_list(a, la.list);
  const auto& sb = spread_list(b, lb.list);
  return la.spread < sa.size() && lb.spread < sb.size() && same(sa[la.spread], sb[lb.spread]);
}

}  // namespace

bool has_unbounded_effects(const Item& item) {
  if (effects_unbounded(item)) return true;
  if (const auto* g = std::get_if<Group>(&item.content))
    for (const auto& m : g->items)
      if (m && has_unbounded_effects(*m)) return true;
  return false;
}

std::optional<Rect> item_change_region(const Item& item) {
  if (has_unbounded_effects(item)) return std::nullopt;
  double w = item.stroke.weight;
  if (item.stroke.start != Arrowhead::None || item.stroke.end != Arrowhead::None) w = std::max(w, 0.5) * 5.5;
  double margin = std::max(w, 0.0) + 2;
  if (std::holds_alternative<TextFrame>(item.content)) margin += 24;
  return grown(item_bounds(item), margin);
}

std::vector<Id> frame_story_ids(const Item& item) {
  std::vector<Id> out;
  if (const auto* t = std::get_if<TextFrame>(&item.content)) out.push_back(t->story);
  if (const auto* g = std::get_if<Group>(&item.content))
    for (const auto& m : g->items)
      if (m) {
        const auto inner = frame_story_ids(*m);
        out.insert(out.end(), inner.begin(), inner.end());
      }
  return out;
}

std::optional<Rect> composed_ink(const ComposedStory& story, Id frame) {
  for (const ComposedFrame& f : story.frames) {
    if (f.frameId != frame) continue;
    if (f.vertical) return std::nullopt;
    std::optional<Rect> out;
    for (const ComposedLine& line : f.lines)
      for (const GlyphCluster& c : line.clusters) {
        const Rect r{c.x, line.baseline - line.ascent, c.x + std::max(c.width, 0.0),
                     line.baseline + std::max(line.descent, 0.0)};
        out = out ? Rect{std::min(out->x0, r.x0), std::min(out->y0, r.y0), std::max(out->x1, r.x1),
                         std::max(out->y1, r.y1)}
                  : r;
      }
    return out;
  }
  return std::nullopt;
}

std::optional<Rect> changed_lines_box(const ComposedStory& a, const ComposedStory& b, Id frame) {
  if (!(a.runStyles == b.runStyles)) return std::nullopt;  // styles numbered apart
  const auto find = [frame](const ComposedStory& s) -> const ComposedFrame* {
    for (const ComposedFrame& f : s.frames)
      if (f.frameId == frame) return &f;
    return nullptr;
  };
  const ComposedFrame* fa = find(a);
  const ComposedFrame* fb = find(b);
  if (!fa || !fb || fa->vertical || fb->vertical || !(fa->decorations == fb->decorations) ||
      !fa->tables.empty() || !fb->tables.empty() || !fa->footnotes.empty() || !fb->footnotes.empty() ||
      !(fa->anchoredObjects == fb->anchoredObjects))
    return std::nullopt;
  Rect box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  const auto add = [&box](const ComposedLine& line) {
    double left = std::min(line.leftX, line.endX), right = std::max(line.rightX, line.endX);
    for (const GlyphCluster& c : line.clusters) {
      left = std::min(left, c.x);
      right = std::max(right, c.x + std::max(c.width, 0.0));
    }
    // As the renderer pads a line to decide whether to draw it, and a point
    // more for smoothed edges.
    const double pad = std::max(line.ascent, 1.0) + 1;
    box = {std::min(box.x0, left - pad), std::min(box.y0, line.baseline - line.ascent - pad),
           std::max(box.x1, right + pad),
           std::max(box.y1, line.baseline + std::max(line.descent, 0.0) + pad)};
  };
  const std::size_t n = std::max(fa->lines.size(), fb->lines.size());
  for (std::size_t i = 0; i < n; ++i) {
    const bool in_a = i < fa->lines.size(), in_b = i < fb->lines.size();
    if (in_a && in_b && lines_draw_alike(a, fa->lines[i], b, fb->lines[i], false)) continue;
    if (in_a) add(fa->lines[i]);
    if (in_b) add(fb->lines[i]);
  }
  if (!(box.x1 > box.x0)) return Rect{0, 0, 0, 0};
  return box;
}

std::optional<ChangedRegion> frame_region(const Document& doc, Id id, const std::optional<Rect>& ink,
                                          const std::optional<Rect>& only) {
  const auto loc = find_item_location(doc, id);
  if (!loc) return std::nullopt;
  const auto& list = spread_list(doc, loc->list);
  if (loc->spread >= list.size() || !list[loc->spread]) return std::nullopt;
  const std::vector<Shared<Item>>* items = &list[loc->spread]->items;
  const Item* item = nullptr;
  for (std::size_t k = 0; k < loc->path.size(); ++k) {
    if (!items || loc->path[k] >= items->size() || !(*items)[loc->path[k]]) return std::nullopt;
    item = (*items)[loc->path[k]].get();
    const auto* g = std::get_if<Group>(&item->content);
    if (k + 1 < loc->path.size() && !g) return std::nullopt;
    items = g ? &g->items : nullptr;
  }
  if (!item) return std::nullopt;
  const Affine m = item_world_transform(doc, *loc);
  Rect r{INFINITY, INFINITY, -INFINITY, -INFINITY};
  const auto add = [&](const Rect& b, const Affine& to) {
    for (const Point p : {Point{b.x0, b.y0}, Point{b.x1, b.y0}, Point{b.x0, b.y1}, Point{b.x1, b.y1}}) {
      const Point q = to.apply(p);
      r = {std::min(r.x0, q.x), std::min(r.y0, q.y), std::max(r.x1, q.x), std::max(r.y1, q.y)};
    }
  };
  if (only) {
    add(*only, affine_multiply(m, item->xf));
    return ChangedRegion{loc->list == SpreadList::Doc ? 0u : 1u, loc->spread, r.x0, r.y0, r.x1, r.y1};
  }
  add(item_bounds(*item), m);
  if (ink) add(*ink, affine_multiply(m, item->xf));
  const double side = 24 + 0.1 * std::max(r.width(), r.height());
  return ChangedRegion{
      loc->list == SpreadList::Doc ? 0u : 1u, loc->spread, r.x0 - side, r.y0 - 24, r.x1 + side, r.y1 + 24};
}

namespace {

// Whether the view shows any of the frame in either document, or of what
// its text may reach past its edges (a word longer than its column, a
// first line's ascent): its region grown by its own width on each side
// and a quarter of its height above and below.
bool frame_may_show(const Document& a, const Document& b, Id frame, const RegionShown& shown) {
  const std::optional<ItemLocation> in_a = find_item_location(a, frame);
  for (const Document* doc : {&a, &b}) {
    const std::optional<ItemLocation> loc = doc == &a ? in_a : find_item_location(b, frame);
    if (!loc) continue;
    // The same item on the same spread record stands where it stood.
    if (doc == &b && in_a && same_item_at(a, *in_a, b, *loc)) break;
    const std::optional<ChangedRegion> r = frame_region(*doc, frame);
    if (!r) return true;  // unbounded: as if shown, the caller redraws all
    const double w = r->x1 - r->x0, h = r->y1 - r->y0;
    if (!(w >= 0 && h >= 0)) return true;
    if (shown({r->list, r->index, r->x0 - w, r->y0 - h / 4, r->x1 + w, r->y1 + h / 4})) return true;
  }
  return false;
}

}  // namespace

namespace {

bool page_dependent(const Document& doc, Id id, const Shared<Story>& story, const ComposeCache* cache) {
  if (!story) return false;
  if (!story->xrefs.empty()) return true;
  if (doc.toc && doc.toc->story == id) return true;
  return cache ? cache->holds_variable_marker(story) : has_variable_marker(story->text);
}

std::optional<Id> toc_story(const Document& doc) {
  return doc.toc ? std::optional<Id>(doc.toc->story) : std::nullopt;
}

// The answer of has_page_dependent_story for the snapshot asked last, so
// that the next one, which differs from it in a few stories, looks at
// those only (a key typed into a long document would walk them all).
struct PageDependence {
  std::mutex mutex;
  std::weak_ptr<const Document> doc;
  const ComposeCache* cache = nullptr;
  bool dependent = false;
};
PageDependence& page_dependence() {
  static PageDependence* memo = new PageDependence();  // never freed: render threads may ask at exit
  return *memo;
}

}  // namespace

bool has_page_dependent_story(const Document& doc, const ComposeCache* cache) {
  for (const auto& [id, story] : doc.stories)
    if (page_dependent(doc, id, story, cache)) return true;
  return false;
}

std::vector<Id> common_item_ids(const std::vector<Shared<Item>>& items, const std::set<Id>& old_ids,
                                const std::set<Id>& new_ids) {
  std::vector<Id> out;
  for (const auto& i : items)
    if (i && old_ids.contains(i->id) && new_ids.contains(i->id)) out.push_back(i->id);
  return out;
}

std::optional<std::vector<ChangedRegion>> changed_regions(const Shared<Document>& old_doc,
                                                          const Shared<Document>& new_doc,
                                                          ComposeCache* cache, const RegionShown& shown) {
  std::vector<ChangedRegion> out;
  if (same(old_doc, new_doc)) return out;
  const Document& a = *old_doc;
  const Document& b = *new_doc;
  if (!same(a.styles, b.styles) || a.swatches != b.swatches || a.layers != b.layers ||
      !(a.settings == b.settings) || a.sections != b.sections || a.textVariables != b.textVariables ||
      !(a.footnoteOptions == b.footnoteOptions) || a.xrefFormats != b.xrefFormats ||
      a.spreads.size() != b.spreads.size() || a.parents.size() != b.parents.size())
    return std::nullopt;
  for (std::size_t i = 0; i < a.parents.size(); ++i)
    if (!same(a.parents[i], b.parents[i])) return std::nullopt;

  std::set<Id> touched;
  bool unbounded = false;
  for (std::size_t s = 0; s < b.spreads.size(); ++s) {
    const auto& os = a.spreads[s];
    const auto& ns = b.spreads[s];
    if (same(os, ns)) continue;
    if (!os || !ns || os->pages != ns->pages) return std::nullopt;
    std::map<Id, const Shared<Item>*> old_items, new_items;
    collect_ids(os->items, old_items);
    collect_ids(ns->items, new_items);
    auto add = [&](const Item& item) {
      const auto r = item_change_region(item);
      if (!r) {
        unbounded = true;
        return;
      }
      out.push_back({0, s, r->x0, r->y0, r->x1, r->y1});
    };
    auto touch = [&](const Item& item) {
      for (const Id id : frame_story_ids(item)) touched.insert(id);
    };
    for (const auto& [id, ni] : new_items) {
      const auto it = old_items.find(id);
      if (it != old_items.end() && same(*it->second, *ni)) continue;
      if (it != old_items.end()) {
        add(**it->second);
        touch(**it->second);
      }
      add(**ni);
      touch(**ni);
    }
    for (const auto& [id, oi] : old_items)
      if (!new_items.contains(id)) {
        add(**oi);
        touch(**oi);
      }
    std::set<Id> old_ids, new_ids;
    for (const auto& [id, _] : old_items) old_ids.insert(id);
    for (const auto& [id, _] : new_items) new_ids.insert(id);
    if (common_item_ids(os->items, old_ids, new_ids) != common_item_ids(ns->items, old_ids, new_ids))
      for (const auto& i : ns->items)
        if (i) add(*i);
    if (unbounded) return std::nullopt;
  }

  // Every story of either snapshot; copies of the same story are passed
  // over at once.
  bool story_changed = false;
  bool changed_dependent = false;  // a story of `b` not shared with `a` depends on its page
  const bool walked = for_each_story_pair(
      a.stories, b.stories, [&](Id id, const Shared<Story>& so_held, const Shared<Story>& sn_held) {
        const bool identical = so_held && sn_held && same(so_held, sn_held);
        if (identical && !touched.contains(id)) return true;
        const Shared<Story> so = so_held, sn = sn_held;
        if (!identical) {
          story_changed = true;
          changed_dependent = changed_dependent || page_dependent(b, id, sn, cache);
        }
        if ((so ? so->notes.size() : 0) != (sn ? sn->notes.size() : 0)) return false;
        auto add_frame = [&](const Document& doc, Id frame, const std::optional<Rect>& ink = std::nullopt,
                             const std::optional<Rect>& only = std::nullopt) {
          const auto r = frame_region(doc, frame, ink, only);
          if (!r) {
            unbounded = true;
            return;
          }
          out.push_back(*r);
        };
        std::optional<Shared<ComposedStory>> old_composed;
        if (cache && so && sn) old_composed = find_cached_composition(*cache, a, id);
        if (old_composed && *old_composed) {
          // A view needs the story composed only through the last frame it may
          // show; the rest is finished off this thread.
          Shared<ComposedStory> now;
          if (shown) {
            // Frames in view follow each other in a chain: the scan ends a few
            // frames past the last one in view. A frame in view past the ones
            // composed (a chain that comes back) stays empty in the part, so it
            // differs and gets its region; its render composes through it.
            constexpr std::size_t kFramesPastView = 4;
            std::size_t through = 0;
            std::optional<std::size_t> last_shown;
            for (std::size_t i = 0; i < sn->frames.size(); ++i) {
              if (last_shown && i > *last_shown + kFramesPastView) break;
              if (frame_may_show(a, b, sn->frames[i], shown)) last_shown = through = i;
            }
            now = compose_story_through(*cache, b, id, through);
          } else {
            now = compose_story_cached(*cache, b, id);
          }
          // Editorial-note markers are drawn by their text offsets, which lines
          // drawing alike may not share.
          const bool by_lines = sn->editorial.empty() && so->editorial.empty();
          for (const Id frame : changed_frame_ids(**old_composed, *now)) {
            if (shown && !frame_may_show(a, b, frame, shown)) continue;
            // A frame that stays where it was and only changed some lines: those
            // lines (the frame item itself, had it changed, is added above).
            const std::optional<Rect> lines =
                by_lines ? changed_lines_box(**old_composed, *now, frame) : std::nullopt;
            const auto la = find_item_location(a, frame), lb = find_item_location(b, frame);
            if (lines && la && lb && same_item_at(a, *la, b, *lb)) {
              if (lines->x1 > lines->x0) add_frame(b, frame, std::nullopt, lines);
              continue;
            }
            if (la) add_frame(a, frame, composed_ink(**old_composed, frame));
            if (lb) add_frame(b, frame, composed_ink(*now, frame));
          }
        } else {
          if (so)
            for (const Id f : so->frames) add_frame(a, f);
          if (sn)
            for (const Id f : sn->frames) add_frame(b, f);
        }
        return !unbounded;
      });
  if (!walked) return std::nullopt;
  {
    // `b` has a story that depends on its page when `a` had one, or when
    // one of the stories it changed does (or its table of contents moved).
    PageDependence& memo = page_dependence();
    std::lock_guard lock(memo.mutex);
    const bool known = memo.cache == cache && same(memo.doc.lock(), old_doc) && toc_story(a) == toc_story(b);
    if (known && !memo.dependent)
      memo.dependent = changed_dependent;
    else if (story_changed)
      memo.dependent = has_page_dependent_story(b, cache);
    if (known || story_changed) {
      memo.doc = new_doc;
      memo.cache = cache;
    }
    if (story_changed && memo.dependent) return std::nullopt;
  }
  if (std::any_of(out.begin(), out.end(), [](const ChangedRegion& r) { return r.list == 1; }))
    return std::nullopt;
  return out;
}

}  // namespace pm
