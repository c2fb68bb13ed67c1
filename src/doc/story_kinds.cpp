#include "doc/story_kinds.h"

#include "base/strings.h"
#include "doc/document.h"

namespace pm {

namespace {

void count(StoryKindCounts& counts, StoryKind kind, std::uint64_t n = 1) {
  counts[static_cast<std::size_t>(kind)] += n;
}

void count_items(const std::vector<Shared<Item>>& items, std::span<const StoryKindRow> rows,
                 StoryKindCounts& counts) {
  for (const Shared<Item>& item : items) {
    if (!item) continue;
    if (item->liveCaption && kind_named(rows, StoryKind::LiveCaption)) count(counts, StoryKind::LiveCaption);
    if (item->button && kind_named(rows, StoryKind::Button)) count(counts, StoryKind::Button);
    if (!item->xmlTag.empty() && kind_named(rows, StoryKind::XmlTag)) count(counts, StoryKind::XmlTag);
    if (const auto* group = std::get_if<Group>(&item->content)) count_items(group->items, rows, counts);
  }
}

std::uint64_t bookmarks(const std::vector<Bookmark>& list) {
  std::uint64_t n = list.size();
  for (const Bookmark& b : list) n += bookmarks(b.children);
  return n;
}

}  // namespace

void count_run_kinds(const Document& doc, const Story& story, std::span<const StoryKindRow> rows,
                     StoryKindCounts& counts, bool cells) {
  ChangeMark last = ChangeMark::None;
  for (const CharRun& run : story.chars) {
    const CharAttrs& a = run.format.over;
    if (run.len == 0) continue;
    if (a.conditions && !a.conditions->empty() && kind_named(rows, StoryKind::Condition))
      count(counts, StoryKind::Condition);
    if (a.xmlTag && kind_named(rows, StoryKind::XmlTag)) count(counts, StoryKind::XmlTag);
    // A stretch of runs marked alike is one change.
    const ChangeMark mark = a.change.value_or(ChangeMark::None);
    if (mark != ChangeMark::None && mark != last && kind_named(rows, StoryKind::TrackedChange))
      count(counts, StoryKind::TrackedChange);
    last = mark;
  }
  for (const ParaFormat& p : story.paras)
    if (p.chars.xmlTag && kind_named(rows, StoryKind::XmlTag)) count(counts, StoryKind::XmlTag);
  if (cells)
    for (const auto& [id, table] : story.tables)
      for (const Cell& cell : table->cells) {
        if (cell.graphic && kind_named(rows, StoryKind::CellPicture)) count(counts, StoryKind::CellPicture);
        count_run_kinds(doc, cell.text, rows, counts);
      }
  if (story.id != 0 && kind_named(rows, StoryKind::Hyperlink))
    for (const Hyperlink& link : doc.hyperlinks)
      if (const auto* text = std::get_if<HyperlinkSourceText>(&link.source); text && text->story == story.id)
        count(counts, StoryKind::Hyperlink);
}

void count_item_kinds(const Document& doc, std::span<const StoryKindRow> rows, StoryKindCounts& counts) {
  for (const Shared<Spread>& spread : doc.spreads)
    if (spread) count_items(spread->items, rows, counts);
  if (kind_named(rows, StoryKind::Bookmark)) count(counts, StoryKind::Bookmark, bookmarks(doc.bookmarks));
}

void name_kinds_left_out(std::span<const StoryKindRow> rows, const StoryKindCounts& counts,
                         std::vector<std::string>* warnings) {
  if (!warnings) return;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].out != KindOut::Named) continue;
    // Rows with the same words give one warning, at the first of them.
    bool first = true;
    std::uint64_t n = counts[i];
    for (std::size_t j = 0; j < rows.size(); ++j) {
      if (j == i || rows[j].out != KindOut::Named || rows[j].what != rows[i].what) continue;
      if (j < i) first = false;
      n += counts[j];
    }
    if (!first || n == 0) continue;
    const std::string_view what = rows[i].what;
    const std::size_t at = what.find("{}");
    warnings->push_back(at == std::string_view::npos ? std::string(what)
                                                     : cat(what.substr(0, at), n, what.substr(at + 2)));
  }
}

}  // namespace pm
