#include "doc/edit/validate.h"

#include <gtest/gtest.h>

#include "doc/story.h"

namespace pm {
namespace {

Story story_with(std::string text, std::size_t paras, std::vector<std::uint64_t> runs) {
  Story s;
  s.id = 7;
  s.text = std::move(text);
  s.paras.assign(paras, ParaFormat{});
  for (auto len : runs) s.chars.push_back(CharRun{len, CharFormat{}});
  return s;
}

TEST(ValidateStory, FirstBrokenInvariantIsReported) {
  struct Case {
    Story story;
    const char* want;
  } cases[] = {
      {story_with("ab\ncd", 2, {5}), ""},
      {story_with("", 1, {0}), ""},
      {story_with("ab\ncd", 1, {5}), "story 7: 1 paragraph formats for 2 paragraphs"},
      {story_with("", 1, {}), "no char runs"},
      {story_with("abc", 1, {2}), "story 7: runs cover 2 bytes, text has 3"},
      // Lengths whose 64-bit sum wraps around to the text's size.
      {story_with(std::string(62, 'a'), 1, {4, UINT64_MAX - 2, 61}),
       "story 7: runs cover 18446744073709551678 bytes, text has 62"},
      {story_with("ab", 1, {UINT64_MAX, UINT64_MAX, 4}),
       "story 7: runs cover 36893488147419103234 bytes, text has 2"},
      {story_with("abc", 1, {3, 0}), "empty run in non-empty story"},
      {story_with("\xC3\xA9", 1, {1, 1}), "run boundary 1 splits a character"},
      {story_with("a\xEE\x80\x8A", 1, {4}), "story 7: 1 footnote references, 0 footnotes"},
      {story_with("a\xEE\x80\x8F", 1, {4}), "story 7: 1 endnote references, 0 endnotes"},
      {story_with("\xEE\x80\x8B", 1, {3}), "story 7: 1 anchor / 0 xref marks for 0 anchors / 0 xrefs"},
      {story_with("\xEE\x80\x8E", 1, {3}), "story 7: 1 object marks for 0 anchored objects"},
      {story_with("\xEE\x80\x90", 1, {3}), "story 7: 1 note marks for 0 notes"},
      {story_with("\xEE\x80\x8D", 1, {3}), "story 7: 1 index marks for 0 references"},
  };
  for (const auto& c : cases) {
    auto r = validate_story(c.story);
    EXPECT_EQ(r ? std::string() : r.error().message, c.want) << c.story.text;
  }
}

Table table(std::size_t rows, std::size_t cols) {
  Table t;
  t.id = 3;
  t.rows.assign(rows, Row{});
  t.columns.assign(cols, Column{10});
  t.cells.assign(rows * cols, Cell{});
  for (Cell& c : t.cells.mut()) c.text = story_with("", 1, {0});
  return t;
}

TEST(ValidateTable, GridInvariants) {
  Table ok = table(2, 2);
  ok.cells.mut()[0].rowSpan = 2;
  ok.cells.mut()[0].colSpan = 2;
  EXPECT_TRUE(validate_table(ok).has_value());

  auto message = [](const Table& t) { return validate_table(t).error().message; };
  EXPECT_EQ(message(table(0, 2)), "table 3: no rows or columns");
  Table short_cells = table(2, 3);
  short_cells.cells.pop_back();
  EXPECT_EQ(message(short_cells),
            "table 3: 5 cells for 2\xC3\x97"
            "3");
  Table zero = table(2, 2);
  zero.cells.mut()[3].colSpan = 0;
  EXPECT_EQ(message(zero), "table 3: zero span at 1,1");
  Table out = table(2, 2);
  out.cells.mut()[1].rowSpan = 3;
  EXPECT_EQ(message(out), "table 3: span out of bounds at 0,1");
  Table overlap = table(2, 2);
  overlap.cells.mut()[1].rowSpan = 2;  // (0,1) claims (1,1)
  overlap.cells.mut()[2].colSpan = 2;  // (1,0) claims (1,1) too
  EXPECT_EQ(message(overlap), "table 3: overlapping merged cells at 1,1");
  // Row kinds in any order: a moved row keeps its kind.
  Table order = table(2, 1);
  order.rows[1].kind = RowKind::Header;
  EXPECT_TRUE(validate_table(order).has_value());
  Table bad_cell = table(1, 1);
  bad_cell.cells.mut()[0].text.chars.clear();
  EXPECT_EQ(message(bad_cell), "no char runs");
}

}  // namespace
}  // namespace pm

#include "doc/composite_font.h"
#include "doc/document.h"
#include "doc/item.h"
#include "doc/layer.h"
#include "doc/spread.h"
#include "doc/styles.h"

namespace pm {
namespace {

// One spread with two threaded text frames (ids 2, 3) of story 10.
Document small_document() {
  Document d;
  Spread spread;
  spread.id = 1;
  for (Id id : {Id{2}, Id{3}}) {
    Item frame = new_item(id, std::nullopt, Shape::Rectangle, PathData{});
    frame.content = TextFrame{10, {}};
    spread.items.push_back(share(frame));
  }
  d.spreads.push_back(share(spread));
  Story s = story_with("hi", 1, {2});
  s.id = 10;
  s.frames = {2, 3};
  d.stories.emplace(10, share(s));
  d.nextId = 10;
  return d;
}

TEST(ValidateDocument, NamesEachBrokenRule) {
  EXPECT_TRUE(validate_document(small_document()).has_value());

  struct Case {
    const char* want;
    void (*breakit)(Document&);
  } cases[] = {
      // clang-format off
      {"invalid composite font metrics: CJK",
       [](Document& d) {
         CompositeFont f;
         f.name = "CJK";
         f.entries.push_back(CompositeFontEntry{});
         f.entries.back().horizontalScale = 0;
         make_mut(d.styles).compositeFonts.push_back(f);
       }},
      {"non-finite mojikumi spacing: M",
       [](Document& d) {
         MojikumiTable t;
         t.name = "M";
         t.overrides.push_back(MojikumiAki{});
         t.overrides.back().desired = NAN;
         make_mut(d.styles).mojikumiTables.push_back(t);
       }},
      {"next_id 9007199254740993 out of range", [](Document& d) { d.nextId = (Id{1} << 53) + 1; }},
      {"next_id behind existing ids", [](Document& d) { d.nextId = 9; }},
      {"next_id behind existing ids",
       [](Document& d) {
         d.layers.push_back(Layer{});
         // clang-format on
         // clang-format off
         d.layers.back().id = 11;
       }},
      {"duplicate item id 2",
       [](Document& d) {
         auto& items = make_mut(d.spreads[0]).items;
         Item copy = *items[0];
         items.push_back(share(copy));
       }},
      {"story key 10 != id 11", [](Document& d) { make_mut(d.stories[10]).id = 11; }},
      {"text frame 3 not in its story's thread", [](Document& d) { make_mut(d.stories[10]).frames = {2}; }},
      {"frame 4 in story 10 points at 0", [](Document& d) { make_mut(d.stories[10]).frames.push_back(4); }},
      {"story 10: runs cover 2 bytes, text has 3", [](Document& d) { make_mut(d.stories[10]).text = "hi!"; }},
  };
  // clang-format on
  for (const auto& c : cases) {
    Document d = small_document();
    c.breakit(d);
    auto r = validate_document(d);
    EXPECT_EQ(r ? std::string("ok") : r.error().message, c.want);
  }
}

}  // namespace
}  // namespace pm
