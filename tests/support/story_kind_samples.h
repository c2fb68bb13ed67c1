#pragma once
// A document whose one text frame's story holds one thing of a given kind
// (story_kinds.h), for the tests that walk every writer's rows.

#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"
#include "doc/document.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/story_kinds.h"
#include "doc/text/date_format.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"

namespace pm::test {

// What a sample's variable shows, where its marker would have been.
inline constexpr std::string_view kSampleVariableText = "VARIABLEVALUE";

struct StoryKindSample {
  Document doc;
  Id frame = 0;
  Id story = 0;
  const Story& text() const { return *doc.stories.at(story); }
};

inline StoryKindSample story_kind_sample(StoryKind kind) {
  NewDocumentOptions options;
  options.title = "Kinds";
  options.pages = 1;
  StoryKindSample s{document_new(options)};
  auto made =
      new_text_frame(s.doc, SpreadList::Doc, 0, {36, 36, 300, 300}, s.doc.layers.front().id, "ab", {});
  EXPECT_TRUE(made);
  if (!made) return s;
  std::tie(s.frame, s.story) = *made;
  Story& story = make_mut(s.doc.stories.at(s.story));
  Item& frame = make_mut(make_mut(s.doc.spreads[0]).items.back());
  const auto run_with = [&](auto&& set) {
    CharFormat f = char_format_default();
    set(f.over);
    story_insert_formatted_text(story, 1, "x", f);
  };
  const auto table = [&] {
    return table_from_cells(s.doc.nextId + 10, {{"c"}}, 100, para_format_default(), char_format_default());
  };
  switch (kind) {
    case StoryKind::Table:
      story_insert_table(story, story.text.size(), table());
      break;
    case StoryKind::CellPicture: {
      Table t = table();
      t.cells.mut()[0].graphic.emplace();
      story_insert_table(story, story.text.size(), std::move(t));
      break;
    }
    case StoryKind::Footnote:
      story_insert_footnote(story, 1, "note", para_format_default());
      break;
    case StoryKind::Endnote:
      story_insert_endnote(story, 1, "note", para_format_default());
      break;
    case StoryKind::Variable:
      // Not the first: a reader that takes the marker as it is would show
      // the variable of that number in its own list.
      s.doc.textVariables.push_back(
          TextVariable{"Mine", VarCustom{std::string(kSampleVariableText)}, "", ""});
      story_insert_formatted_text(story, 1, marker_text(text_variable_marker(s.doc.textVariables.size() - 1)),
                                  char_format_default());
      break;
    case StoryKind::Condition:
      s.doc.conditions.push_back(Condition{"Shown", {}, true});
      run_with([](CharAttrs& a) { a.conditions = std::vector<std::string>{"Shown"}; });
      break;
    case StoryKind::TrackedChange:
      run_with([](CharAttrs& a) { a.change = ChangeMark::Inserted; });
      break;
    case StoryKind::XmlTag:
      run_with([](CharAttrs& a) { a.xmlTag = "para"; });
      break;
    case StoryKind::Hyperlink:
      s.doc.hyperlinks.push_back(Hyperlink{s.doc.nextId + 20, "Link", HyperlinkSourceText{s.story, 0, 1},
                                           DestUrl{"https://example.org/"}});
      break;
    case StoryKind::Bookmark:
      s.doc.bookmarks.push_back(Bookmark{"Mark", 0, {}});
      break;
    case StoryKind::LiveCaption:
      frame.liveCaption = LiveCaption{s.frame, "{name}"};
      break;
    case StoryKind::Button:
      frame.button.emplace();
      break;
    default:  // a marker with a record of its own, or none
      story_insert_formatted_text(story, 1, marker_text(story_kind_mark(kind)), char_format_default());
      story_sync_marks(story);
      break;
  }
  s.doc.nextId += 100;
  return s;
}

// A table naming every kind, so that the counters of story_kinds.h count
// them all.
inline constexpr std::array<StoryKindRow, kStoryKindCount> kEveryKindCounted = [] {
  std::array<StoryKindRow, kStoryKindCount> rows{};
  for (std::size_t k = 0; k < kStoryKindCount; ++k)
    rows[k] = {static_cast<StoryKind>(k), KindOut::Named, "{}"};
  return rows;
}();

// Adds how many of each kind `story` holds: its marks and those of its
// cells and notes, and what rides on its runs and cells.
inline void add_story_kinds(const Document& doc, const Story& story, StoryKindCounts& counts) {
  for (std::size_t at = 0; at < story.text.size();) {
    const utf8::Decoded d = utf8::decode(story.text, at);
    at += d.size;
    const StoryKind kind = story_kind_of_mark(d.cp);
    if (kind != static_cast<StoryKind>(kStoryKindCount)) ++counts[static_cast<std::size_t>(kind)];
  }
  count_run_kinds(doc, story, kEveryKindCounted, counts, false);
  for (const auto& [id, table] : story.tables)
    for (const Cell& cell : table->cells) {
      if (cell.graphic) ++counts[static_cast<std::size_t>(StoryKind::CellPicture)];
      add_story_kinds(doc, cell.text, counts);
    }
  for (const auto* notes : {&story.notes, &story.endnotes})
    for (const Shared<Footnote>& note : *notes) add_story_kinds(doc, note->text, counts);
}

// How many of each kind the document holds, in its stories and on its items.
inline StoryKindCounts story_kinds_in(const Document& doc) {
  StoryKindCounts counts{};
  for (const auto& [id, story] : doc.stories) add_story_kinds(doc, *story, counts);
  count_item_kinds(doc, kEveryKindCounted, counts);
  return counts;
}

}  // namespace pm::test
