#include "epub/reading_order.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "doc/document.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/text/text_unicode.h"

namespace pm {

namespace {

struct Candidate {
  std::uint64_t page = 0;
  std::int64_t top = 0;
  std::int64_t left = 0;
  ReadingEntry entry;
};

// Tenths of a point, cut toward zero and held to the type's range.
std::int64_t tenths_key(double points) {
  const double v = points * 10;
  if (std::isnan(v)) return 0;
  if (v >= 9.2233720368547748e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

void collect_article_entries(const Item& item, std::set<Id>& taken, std::vector<ReadingEntry>& out) {
  if (std::holds_alternative<Graphic>(item.content)) {
    out.push_back({ReadingKind::Graphic, item.id});
  } else if (const auto* frame = std::get_if<TextFrame>(&item.content)) {
    if (taken.insert(frame->story).second) out.push_back({ReadingKind::Story, frame->story});
  } else if (const auto* group = std::get_if<Group>(&item.content)) {
    for (const auto& member : group->items)
      if (member) collect_article_entries(*member, taken, out);
  }
}

void flatten_items(const std::vector<Shared<Item>>& items, std::vector<const Item*>& out) {
  for (const auto& item : items) {
    if (!item) continue;
    out.push_back(item.get());
    if (const auto* group = std::get_if<Group>(&item->content)) flatten_items(group->items, out);
  }
}

// The index of the page under x within the spread; the outermost page for
// an x beside all of them.
std::size_t page_under(const Spread& spread, double x) {
  const auto& pages = spread.pages;
  if (pages.empty()) return 0;
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (pages[i].x <= x && x < pages[i].x + pages[i].width) return i;
  std::size_t leftmost = 0, rightmost = 0;
  for (std::size_t i = 1; i < pages.size(); ++i) {
    if (pages[i].x < pages[leftmost].x) leftmost = i;
    if (pages[i].x > pages[rightmost].x) rightmost = i;
  }
  return x < pages[leftmost].x ? leftmost : rightmost;
}

bool is_blank(const std::string& text) { return trim_unicode_white_space(text).empty(); }

}  // namespace

std::vector<ReadingEntry> reading_order(const Document& doc) {
  std::vector<ReadingEntry> out;
  std::set<Id> taken;
  const bool article_mode =
      std::any_of(doc.articles.begin(), doc.articles.end(), [](const Article& a) { return a.export_; });
  if (article_mode) {
    for (const Article& article : doc.articles) {
      if (!article.export_) continue;
      for (Id id : article.items)
        if (Shared<Item> item = item_by_id(doc, id)) collect_article_entries(*item, taken, out);
    }
    return out;
  }

  std::vector<Candidate> candidates;
  std::uint64_t page_base = 0;
  for (const auto& spread : doc.spreads) {
    if (!spread) continue;
    std::vector<const Item*> items;
    flatten_items(spread->items, items);
    for (const Item* item : items) {
      if (item->hidden) continue;
      ReadingEntry entry;
      if (std::holds_alternative<Graphic>(item->content)) {
        entry = {ReadingKind::Graphic, item->id};
      } else if (const auto* frame = std::get_if<TextFrame>(&item->content)) {
        const auto story = doc.stories.find(frame->story);
        if (story == doc.stories.end() || !story->second) continue;
        if (story->second->frames.empty() || story->second->frames.front() != item->id) continue;
        if (taken.contains(frame->story) || is_blank(story->second->text)) continue;
        taken.insert(frame->story);
        entry = {ReadingKind::Story, frame->story};
      } else {
        continue;
      }
      const Rect bounds = item_bounds(*item);
      const double cx = (bounds.x0 + bounds.x1) * 0.5;
      candidates.push_back(
          {page_base + page_under(*spread, cx), tenths_key(bounds.y0), tenths_key(bounds.x0), entry});
    }
    page_base += spread->pages.size();
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.page != b.page) return a.page < b.page;
    if (a.top != b.top) return a.top < b.top;
    return a.left < b.left;
  });
  out.reserve(candidates.size());
  for (const Candidate& c : candidates) out.push_back(c.entry);
  return out;
}

}  // namespace pm
