#include "doc/story.h"

#include <gtest/gtest.h>

#include "support/json_support.h"

namespace pm {
namespace {

using test::read_message;
using test::read_ok;

CharRun run(std::uint64_t len, std::string style = "[None]") {
  CharRun r;
  r.len = len;
  r.format.style = std::move(style);
  return r;
}

ParaFormat para(std::string style = "[Basic Paragraph]") {
  ParaFormat p;
  p.style = std::move(style);
  return p;
}

Story plain_story(Id id, std::string text) {
  Story s;
  s.id = id;
  s.paras.push_back(para());
  s.chars.push_back(run(text.size()));
  s.text = std::move(text);
  return s;
}

Table table_with_merged_cells(Id id) {
  Table t;
  t.id = id;
  t.rows = {Row{12, RowHeightMode::Exactly, RowKind::Header}, Row{}};
  t.columns = {Column{72}, Column{36}};
  for (int i = 0; i < 4; ++i) t.cells.push_back(Cell{});
  t.cells.mut()[0].colSpan = 2;  // the header spans both columns
  t.cells.mut()[0].text = plain_story(0, "Heading");
  t.cells.mut()[2].text = plain_story(0, "a");
  t.cells.mut()[3].text = plain_story(0, "b");
  t.cells.mut()[3].fill = "Yellow";
  t.cells.mut()[3].strokes[2].kind = StrokeDashed{{3, 2}};
  t.options.altRows = AltFills{};
  t.style = "Grid";
  return t;
}

// A story with one entry of every mark list, a table and a link.
Story story_with_every_mark() {
  const std::string e009 = "\uE009", e00a = "\uE00A", e00b = "\uE00B", e00c = "\uE00C", e00d = "\uE00D",
                    e00e = "\uE00E", e00f = "\uE00F", e010 = "\uE010";
  Story s;
  s.id = 3;
  s.text = "One" + e00a + e00f + e00b + e00c + e00d + e00e + e010 + "\n" + e009;
  s.paras = {para(), para("Table Anchor")};
  s.paras.mut()[0].para.align = Align::Center;
  s.paras.mut()[0].chars.size = 9;
  s.paras.mut()[1].table = 9;
  s.chars = {run(3), run(s.text.size() - 3, "Emph")};
  s.chars.mut()[1].format.over.underline = true;
  s.chars.mut()[1].format.over.strikethroughOffset = std::optional<double>();  // through the buffered path
  s.frames = {11, 12};
  s.direction = TextDirection::RightToLeft;
  s.vertical = true;
  s.rev = 42;
  s.tables.emplace(9, share(table_with_merged_cells(9)));

  Story note = plain_story(0, "A note" + e00b);
  note.anchors.push_back(share(TextAnchor{1, "Anchor 1"}));
  s.notes.push_back(share(Footnote{1, note}));
  s.endnotes.push_back(share(Footnote{4, plain_story(0, "An endnote")}));
  s.anchors.push_back(share(TextAnchor{(Id{3} << 24) + 1, "Anchor 1"}));
  s.xrefs.push_back(share(CrossRef{(Id{3} << 24) + 1, "Page Number"}));
  s.indexRefs.push_back(share(IndexRef{{"Fonts", "Serif"}, {"fonts"}, RangeSee{"Type"}}));
  AnchoredObject obj;
  obj.item.name = "Logo";
  obj.position = AnchorCustom{AnchorRelative::PageMargin, AnchorRelative::TextFrame, 2, -3, 4, 8, true};
  s.objects.push_back(share(obj));
  s.editorial.push_back(share(EditorialNote{1, "Ann", "check"}));
  s.link = StoryLink{2, 7};
  return s;
}

TEST(Story, EveryMarkAndATableRoundTrip) {
  const Story s = story_with_every_mark();
  const std::string text = json::to_text(s);
  const Story back = read_ok<Story>(text);
  EXPECT_EQ(back, s);
  EXPECT_EQ(json::to_text(back), text);
  // Equality looks through the shared entries.
  Story changed = back;
  make_mut(changed.notes[0]).text.text = "Another note";
  EXPECT_FALSE(changed == s);
}

TEST(Story, WrittenForm) {
  Story s;
  s.id = 5;
  s.text = "A\n\uE00Bb";
  s.paras = {para(), para("Body")};
  s.paras.mut()[1].para.align = Align::Center;
  s.chars = {run(2), run(4, "Emph")};
  s.chars.mut()[1].format.over.size = 12;
  s.frames = {7};
  s.rev = 3;
  s.anchors.push_back(share(TextAnchor{(Id{5} << 24) + 1, "Anchor 1"}));
  s.link = StoryLink{2, 9};
  EXPECT_EQ(json::to_text(s), R"({
  "id": 5,
  "text": "A\n)"
                              "\uE00B"
                              R"(b",
  "paras": [
    {
      "style": "[Basic Paragraph]"
    },
    {
      "style": "Body",
      "para": {
        "align": "center"
      }
    }
  ],
  "chars": [
    {
      "len": 2,
      "style": "[None]"
    },
    {
      "len": 4,
      "style": "Emph",
      "over": {
        "size": 12.0
      }
    }
  ],
  "frames": [
    7
  ],
  "direction": "leftToRight",
  "rev": 3,
  "anchors": [
    {
      "id": 83886081,
      "name": "Anchor 1"
    }
  ],
  "link": [
    2,
    9
  ]
})");
  EXPECT_EQ(read_ok<Story>(json::to_text(s)), s);
}

TEST(Story, DefaultsOfAbsentKeys) {
  const Story s = read_ok<Story>(R"({"id": 1, "text": "", "paras": [], "chars": [], "frames": []})");
  Story want;
  want.id = 1;
  EXPECT_EQ(s, want);
  EXPECT_EQ(read_ok<Story>(R"([1, "", [], [], []])"), want);
  EXPECT_EQ(
      read_ok<Story>(R"([1, "", [], [], [], "leftToRight", false, 0, {}, [], [], [], [], [], [], [], null])"),
      want);
  EXPECT_EQ(read_ok<ParaFormat>(R"(["[Basic Paragraph]"])"), para());
  EXPECT_EQ(read_ok<ParaFormat>(R"({"style": "[Basic Paragraph]", "table": null})"), para());
  EXPECT_EQ(read_ok<ParaFormat>(R"({"style": "[Basic Paragraph]", "table": 7})").table, Id{7});
  EXPECT_EQ(read_ok<CharRun>(R"({"len": 3, "style": "[None]", "font": 1})"), run(3));
  EXPECT_EQ(read_ok<IndexRef>(R"({"topics": ["Fonts"]})"), (IndexRef{{"Fonts"}, {}, RangeCurrentPage{}}));
  EXPECT_EQ(read_ok<IndexRef>(R"([["Fonts"], [], ["see", "Type"]])").range, IndexRange(RangeSee{"Type"}));
  EXPECT_EQ(read_ok<IndexRef>(R"({"topics": [], "range": {"value": 2, "type": "nextParagraphs"}})").range,
            IndexRange(RangeNextParagraphs{2}));
  EXPECT_EQ(read_ok<IndexRef>(R"({"topics": [], "range": {"type": "currentPage", "value": null}})").range,
            IndexRange(RangeCurrentPage{}));
  // An anchored object with only its item sits inline at offset 0.
  const auto obj = read_ok<AnchoredObject>(R"({"item": )" + json::to_text(Item{}) + "}");
  EXPECT_EQ(obj.position, AnchorPosition(AnchorInline{}));
  // The tables map is ordered by id, not by key text.
  Story st = read_ok<Story>(R"({"id": 1, "text": "", "paras": [], "chars": [], "frames": [],
      "tables": {"10": {"id": 10, "rows": [], "columns": [], "cells": []},
                 "9": {"id": 9, "rows": [], "columns": [], "cells": []}}})");
  ASSERT_EQ(st.tables.size(), 2u);
  EXPECT_EQ(st.tables.begin()->first, 9u);
}

TEST(Story, WrittenFormsOfMarks) {
  const auto compact = [](const auto& x) { return json::to_text(x, json::JsonWriter::Style::Compact); };
  EXPECT_EQ(compact(IndexRef{{"Fonts", "Serif"}, {}, RangeCurrentPage{}}),
            R"({"topics":["Fonts","Serif"],"range":{"type":"currentPage"}})");
  EXPECT_EQ(compact(IndexRange(RangeNextParagraphs{3})), R"({"type":"nextParagraphs","value":3})");
  EXPECT_EQ(compact(IndexRange(RangeSeeAlso{"Type"})), R"({"type":"seeAlso","value":"Type"})");
  EXPECT_EQ(compact(EditorialNote{3, "", "check"}), R"({"id":3,"author":"","text":"check"})");
  EXPECT_EQ(compact(CrossRef{7, ""}), R"({"target":7,"format":""})");
  EXPECT_EQ(compact(run(0)), R"({"len":0,"style":"[None]"})");
}

TEST(Story, Messages) {
  const std::string head = R"({"id": 1, "text": "", "paras": [], "frames": [], "chars": )";
  const std::vector<std::pair<std::string, std::string>> story_cases = {
      {R"({"id": 1})", "missing field `text`"},
      {R"({"text": ""})", "missing field `id`"},
      {R"({"id": 1, "text": "", "paras": [], "chars": []})", "missing field `frames`"},
      {R"({"id": 1, "text": 5, "paras": [], "chars": [], "frames": []})",
       "invalid type: integer `5`, expected a string"},
      {R"({"id": 3.0, "text": "", "paras": [], "chars": [], "frames": []})",
       "invalid type: floating point `3.0`, expected u64"},
      {head + R"([], "vertical": "true"})", "invalid type: string \"true\", expected a boolean"},
      {head + R"([], "direction": "up"})", "unknown variant `up`, expected `leftToRight` or `rightToLeft`"},
      {head + R"([[3, "[None]"]]})", "invalid type: sequence, expected struct CharRun"},
      {head + R"([null]})", "invalid type: null, expected struct CharRun"},
      {head + R"([{"len": 3}]})", "missing field `style`"},
      {head + R"([{"style": "[None]"}]})", "missing field `len`"},
      {head + R"([{"over": {}}]})", "missing field `len`"},
      {head + R"([{"len": -1, "style": "[None]"}]})", "invalid value: integer `-1`, expected usize"},
      {head + R"([{"len": 3, "style": "[None]", "over": {"size": "12"}}]})",
       "invalid type: string \"12\", expected f64"},
      {head + R"([{"len": 3, "style": "[None]", "over": 5}]})",
       "invalid type: integer `5`, expected struct CharAttrs"},
      {head +
           R"([{"len": 3, "style": "[None]", "over": [null,null,null,null,null,null,null,null,null,null,null,)"
           R"(null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,)"
           R"(null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,)"
           R"(null,null,null,null,null,null]}]})",
       "invalid length 55, expected 54 elements in sequence"},
      {head + R"([{"len": 3, "style": "[None]", "over": {"kerning": ["optical"]}}]})",
       "invalid length 1, expected adjacently tagged enum Kerning"},
      {head + R"([], "link": [12]})", "invalid length 1, expected a tuple of size 2"},
      {head + R"([], "link": [1, 2, 3]})", "invalid length 3, expected fewer elements in array"},
      {head + R"([], "tables": {"t1": {}}})", "invalid value: expected key to be a number in quotes"},
      {head + R"([], "notes": [{"id": 1, "text": {"id": 0}}]})", "missing field `text`"},
      {head + R"([], "notes": [[1]]})", "invalid length 1, expected struct Footnote with 2 elements"},
      {R"({"id": 1, "text": "", "frames": [], "chars": [], "paras": [{}]})", "missing field `style`"},
      {R"({"id": 1, "text": "", "frames": [], "chars": [], "paras": [[]]})",
       "invalid length 0, expected struct ParaFormat with 4 elements"},
      {head + R"([], "anchors": [[]]})", "invalid length 0, expected struct TextAnchor with 2 elements"},
      {head + R"([], "xrefs": [[7]]})", "invalid length 1, expected struct CrossRef with 2 elements"},
      {head + R"([], "xrefs": [[12.5, "x"]]})", "invalid type: floating point `12.5`, expected u64"},
      {head + R"([], "indexRefs": [{}]})", "missing field `topics`"},
      {head + R"([], "indexRefs": [[]]})", "invalid length 0, expected struct IndexRef with 3 elements"},
      {head + R"([], "indexRefs": [{"topics": [], "range": "see"}]})",
       "invalid type: string \"see\", expected adjacently tagged enum IndexRange"},
      {head + R"([], "indexRefs": [{"topics": [], "range": {"type": "see"}}]})", "missing field `value`"},
      {head + R"([], "indexRefs": [{"topics": [], "range": {"type": "currentPage", "value": 1}}]})",
       "invalid type: integer `1`, expected unit variant IndexRange::CurrentPage"},
      {head + R"([], "indexRefs": [{"topics": [], "range": ["currentPage"]}]})",
       "invalid length 1, expected adjacently tagged enum IndexRange"},
      {head + R"([], "indexRefs": [{"topics": [], "range": {"type": "page"}}]})",
       "unknown variant `page`, expected one of `currentPage`, `toEndOfStory`, `nextParagraphs`, "
       "`suppressPageRange`, `see`, `seeAlso`"},
      {head + R"([], "objects": [[]]})", "invalid length 0, expected struct AnchoredObject with 2 elements"},
      {head + R"([], "objects": [{"position": {"kind": "inline"}}]})", "missing field `item`"},
      {head + R"([], "editorial": [[7, "Ann"]]})",
       "invalid length 2, expected struct EditorialNote with 3 elements"},
      {head + R"([], "editorial": [{"id": 3, "text": "check"}]})", "missing field `author`"},
      {head + R"([], "editorial": [[7, "Ann", "x", 1]]})",
       "invalid length 4, expected fewer elements in array"},
      {R"([1, "", [], []])", "invalid length 4, expected struct Story with 17 elements"},
      {R"([1, "", [], [], [], "leftToRight", null])", "invalid type: null, expected a boolean"},
      {R"([1, "", [], [], [], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0])",
       "invalid type: integer `0`, expected string or map"},
      {"\"story\"", "invalid type: string \"story\", expected struct Story"},
  };
  for (const auto& [text, want] : story_cases) EXPECT_EQ(read_message<Story>(text), want) << text;
  EXPECT_EQ(read_message<Story>(
                R"([1, "", [], [], [], "leftToRight", false, 0, {}, [], [], [], [], [], [], [], null, 1])"),
            "invalid length 18, expected fewer elements in array");
  // A null position is not an absent one.
  EXPECT_EQ(read_message<AnchoredObject>(R"({"item": )" + json::to_text(Item{}) + R"(, "position": null})"),
            "invalid type: null, expected internally tagged enum AnchorPosition");
}

}  // namespace
}  // namespace pm
