#include "doc/story_ops_pages.h"

#include <algorithm>
#include <array>
#include <limits>

#include "geom/path.h"
#include "geom/transform.h"

namespace pm {

namespace {

Rect map_rect(const Affine& m, const Rect& r) {
  const std::array<Point, 4> corners{m.apply({r.x0, r.y0}), m.apply({r.x1, r.y0}), m.apply({r.x1, r.y1}),
                                     m.apply({r.x0, r.y1})};
  Rect out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Point& p : corners) {
    out.x0 = std::min(out.x0, p.x);
    out.y0 = std::min(out.y0, p.y);
    out.x1 = std::max(out.x1, p.x);
    out.y1 = std::max(out.y1, p.y);
  }
  return out;
}

std::optional<Rect> bounds_of(const Item& item) {
  if (const auto* group = std::get_if<Group>(&item.content)) {
    std::optional<Rect> all;
    for (const auto& member : group->items) {
      const auto b = bounds_of(*member);
      if (!b) continue;
      all = all ? Rect{std::min(all->x0, b->x0), std::min(all->y0, b->y0), std::max(all->x1, b->x1),
                       std::max(all->y1, b->y1)}
                : *b;
    }
    if (!all) return std::nullopt;
    return map_rect(item.xf, *all);
  }
  return path_bounds(transformed_path(item.path, item.xf));
}

// The item with that id among `items` and their groups, with its bounds in
// the coordinates of `items`' owner.
std::optional<Rect> find_bounds(const std::vector<Shared<Item>>& items, Id id) {
  for (const auto& item : items) {
    if (item->id == id) return item_bounds(*item);
    if (const auto* group = std::get_if<Group>(&item->content)) {
      if (auto inner = find_bounds(group->items, id)) return map_rect(item->xf, *inner);
    }
  }
  return std::nullopt;
}

constexpr std::uint64_t kUnplaced = std::numeric_limits<std::uint64_t>::max();

std::uint64_t first_frame_page(const Document& doc, const Story& story) {
  if (story.frames.empty()) return kUnplaced;
  const auto page = item_page_index(doc, story.frames.front());
  return page ? *page : kUnplaced;
}

Page default_page(Document& doc, std::optional<Id> parent, std::uint32_t columns, double gutter,
                  const Margins& margins) {
  Page page;
  page.id = ++doc.nextId;
  page.width = doc.settings.pageWidth;
  page.height = doc.settings.pageHeight;
  page.x = 0;
  page.margins = margins;
  page.columns.count = columns == 0 ? 1 : columns;
  page.columns.gutter = gutter;
  page.columns.positions.reset();
  page.parent = parent;
  page.side = PageSide::Single;
  page.overridden.clear();
  page.guides.clear();
  page.showParentItems = true;
  page.liquid = LiquidRule::Off;
  page.transition.reset();
  page.viewRotation = 0;
  return page;
}

}  // namespace

Rect item_bounds(const Item& item) { return bounds_of(item).value_or(Rect{}); }

std::optional<std::size_t> item_page_index(const Document& doc, Id item) {
  std::size_t passed = 0;
  for (const auto& spread : doc.spreads) {
    if (const auto b = find_bounds(spread->items, item)) {
      const double centre = (b->x0 + b->x1) / 2;
      for (std::size_t i = 0; i < spread->pages.size(); ++i) {
        const Page& page = spread->pages[i];
        if (centre >= page.x && centre < page.x + page.width) return passed + i;
      }
      return passed;
    }
    passed += spread->pages.size();
  }
  return std::nullopt;
}

ReadingKey story_reading_key(const Document& doc, const Story& story) {
  return {first_frame_page(doc, story), story.id};
}

std::vector<Shared<Story>> stories_with_endnotes(const Document& doc) {
  std::vector<Shared<Story>> out;
  for (const auto& [id, story] : doc.stories)
    if (!story->endnotes.empty()) out.push_back(story);
  return out;
}

std::vector<Shared<Story>> stories_before(const Document& doc, Id excluded, ReadingKey key) {
  std::vector<Shared<Story>> out;
  for (const auto& [id, story] : doc.stories) {
    if (story->id == excluded) continue;
    if (story_reading_key(doc, *story) < key) out.push_back(story);
  }
  return out;
}

void sort_by_reading_key(std::vector<Shared<Story>>& stories, const Document& doc) {
  std::vector<std::pair<ReadingKey, Shared<Story>>> keyed;
  keyed.reserve(stories.size());
  for (auto& s : stories) keyed.emplace_back(story_reading_key(doc, *s), std::move(s));
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) stories[i] = std::move(keyed[i].second);
}

std::vector<Page> new_document_pages(Document& doc, Id parent, std::size_t count, std::uint32_t columns,
                                     double gutter, const Margins& margins) {
  std::vector<Page> pages;
  for (std::size_t i = 0; i < count; ++i) pages.push_back(default_page(doc, parent, columns, gutter, margins));
  return pages;
}

std::vector<Page> new_parent_spread_pages(Document& doc, std::size_t count, std::uint32_t columns, double gutter,
                                          const Margins& margins) {
  std::vector<Page> pages;
  for (std::size_t i = 0; i < count; ++i)
    pages.push_back(default_page(doc, std::nullopt, columns, gutter, margins));
  return pages;
}

std::vector<std::pair<std::size_t, std::size_t>> locate_pages(const Document& doc,
                                                              const std::vector<std::size_t>& indices) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t i : indices) {
    std::size_t passed = 0;
    for (std::size_t k = 0; k < doc.spreads.size(); ++k) {
      const std::size_t n = doc.spreads[k]->pages.size();
      if (i < passed + n) {
        out.emplace_back(k, i - passed);
        break;
      }
      passed += n;
    }
  }
  return out;
}

}  // namespace pm
