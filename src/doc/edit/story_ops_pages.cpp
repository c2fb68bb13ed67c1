#include "doc/edit/story_ops_pages.h"

#include <algorithm>
#include <limits>
#include <span>

#include "doc/edit/doc_geometry.h"

namespace pm {

namespace {

constexpr std::uint64_t kUnplaced = std::numeric_limits<std::uint64_t>::max();

// `first_pages` (document_first_pages) counted once spares counting the
// pages before the frame's spread for each story of a long list.
std::uint64_t first_frame_page(const Document& doc, const Story& story,
                               std::span<const std::size_t> first_pages = {}) {
  if (story.frames.empty()) return kUnplaced;
  const auto page = first_pages.empty() ? item_page_index(doc, story.frames.front())
                                        : item_page_index(doc, story.frames.front(), first_pages);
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
  const std::vector<std::size_t> first_pages = document_first_pages(doc);
  for (const auto& [id, story] : doc.stories) {
    if (story->id == excluded) continue;
    if (ReadingKey{first_frame_page(doc, *story, first_pages), story->id} < key) out.push_back(story);
  }
  return out;
}

void sort_by_reading_key(std::vector<Shared<Story>>& stories, const Document& doc) {
  std::vector<std::pair<ReadingKey, Shared<Story>>> keyed;
  keyed.reserve(stories.size());
  const std::vector<std::size_t> first_pages = document_first_pages(doc);
  for (auto& s : stories)
    keyed.emplace_back(ReadingKey{first_frame_page(doc, *s, first_pages), s->id}, std::move(s));
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) stories[i] = std::move(keyed[i].second);
}

std::vector<Page> new_document_pages(Document& doc, Id parent, std::size_t count, std::uint32_t columns,
                                     double gutter, const Margins& margins) {
  std::vector<Page> pages;
  for (std::size_t i = 0; i < count; ++i)
    pages.push_back(default_page(doc, parent, columns, gutter, margins));
  return pages;
}

std::vector<Page> new_parent_spread_pages(Document& doc, std::size_t count, std::uint32_t columns,
                                          double gutter, const Margins& margins) {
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
