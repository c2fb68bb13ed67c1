#include "doc/text/story_ops.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/strings.h"
#include "doc/document.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/story_ops_pages.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/validate.h"
#include "doc/story.h"
#include "doc/story_fixtures.h"
#include "doc/text/story_edit.h"
#include "geom/shapes.h"

namespace pm {
namespace {

using namespace test::marks;

TEST(StoryOps, NewStoryAndParagraphRanges) {
  Story s = story_new(5);
  test::expect_valid(s);
  EXPECT_EQ(s.paras.at(0).style, "[Basic Paragraph]");
  EXPECT_EQ(s.chars.at(0).format.style, "[None]");
  EXPECT_EQ(s.chars.at(0).len, 0u);
  using R = std::vector<std::pair<std::size_t, std::size_t>>;
  EXPECT_EQ(story_paragraph_ranges(s), (R{{0, 0}}));
  s.text = "a\n";
  EXPECT_EQ(story_paragraph_ranges(s), (R{{0, 1}, {2, 2}}));
  EXPECT_EQ(&shared_char_format_default(), &shared_char_format_default());
}

TEST(StoryOps, CountsBeforeAnOffset) {
  Story s = story_new(1);
  s.text = "a" + FN + "b";
  EXPECT_EQ(story_count_footnote_markers_before(s, 2), 0u);  // inside the marker
  EXPECT_EQ(story_count_footnote_markers_before(s, 4), 1u);
  EXPECT_EQ(story_count_marker_before(s, kMarkFootnote, 100), 1u);
  EXPECT_EQ(story_count_endnote_markers_before(s, 100), 0u);
}

TEST(StoryOps, FreshFootnotesAndAnchors) {
  Story s = story_new(3);
  s.notes = {share(Footnote{1, story_new(0)}), share(Footnote{2, story_new(0)}),
             share(Footnote{7, story_new(0)})};
  story_insert_footnote_entries(s, 99, 2);  // beyond the end: appended in order
  ASSERT_EQ(s.notes.size(), 5u);
  EXPECT_EQ(s.notes[3]->id, 8u);
  EXPECT_EQ(s.notes[4]->id, 9u);

  s.anchors = {share(TextAnchor{(Id{5} << 24) + 40, "elsewhere"})};
  EXPECT_EQ(next_text_anchor_id(s), (Id{3} << 24) + 1);
  EXPECT_EQ(text_anchor_name(next_text_anchor_id(s)), "Anchor 1");

  const AnchoredObject o = anchored_object_default();
  EXPECT_EQ(o.item.id, 0u);
  EXPECT_TRUE(std::holds_alternative<AnchorInline>(o.position));
}

TEST(StoryOps, FreshMarksPutInTogetherAsOneByOne) {
  // Every marker kind: entries put in at once get the numbers and places
  // that putting them in one after another gives (a paste of many marks).
  for (char32_t kind = kMarkPageNumber; kind <= kMarkEditorial; ++kind) {
    Story together = story_new(3);
    together.notes = {share(Footnote{4, story_new(0)}), share(Footnote{2, story_new(0)})};
    together.endnotes = together.notes;
    together.anchors = {share(TextAnchor{(Id{3} << 24) + 9, "mine"}),
                        share(TextAnchor{(Id{5} << 24) + 40, "elsewhere"})};
    together.editorial = {share(EditorialNote{6, "a", "x"}), share(EditorialNote{1, "b", "y"})};
    Story one_by_one = together;
    story_insert_fresh_marks(together, kind, 1, 3);
    for (std::size_t k = 0; k < 3; ++k) story_insert_fresh_marks(one_by_one, kind, 1 + k, 1);
    EXPECT_EQ(together, one_by_one) << std::hex << static_cast<std::uint32_t>(kind);
  }
}

TEST(StoryOps, RepairLists) {
  Story s = story_new(1);
  s.text = FN + XR + FN;
  s.chars.mut()[0].len = s.text.size();
  s.xrefs = {share(CrossRef{1, "keep"}), share(CrossRef{2, "x"}), share(CrossRef{3, "y"})};
  story_sync_footnotes(s);
  story_sync_marks(s);
  ASSERT_EQ(s.notes.size(), 2u);
  EXPECT_EQ(s.notes[0]->id, 1u);
  EXPECT_EQ(s.notes[1]->id, 2u);
  ASSERT_EQ(s.xrefs.size(), 1u);
  EXPECT_EQ(s.xrefs[0]->format, "keep");
  test::expect_valid(s);
}

Table table_2x2(Id id, std::vector<std::string> texts) {
  Table t;
  t.id = id;
  t.rows.assign(2, Row{});
  t.columns.assign(2, Column{20});
  for (auto& text : texts) t.cells.push_back(cell_with_text(text, para_format_default()));
  return t;
}

TEST(StoryOps, InsertTables) {
  struct Case {
    std::string text;
    std::uint64_t at;
    std::string want;
    std::size_t want_offset;
  } cases[] = {
      {"", 0, TB + "\n", 0},
      {"abc", 2, "ab\n" + TB + "\nc", 3},
      {"ab\ncd", 2, "ab\n" + TB + "\ncd", 3},
      {"ab\ncd", 3, "ab\n" + TB + "\ncd", 3},
      {"abc", 99, "abc\n" + TB + "\n", 4},
  };
  for (const auto& c : cases) {
    Story s = story_new_with_text(1, c.text, para_format_default());
    const std::uint64_t rev = s.rev;
    EXPECT_EQ(story_insert_table(s, c.at, table_2x2(7, {"a", "b", "", "d"})), c.want_offset);
    EXPECT_EQ(s.text, c.want);
    EXPECT_EQ(s.rev, rev + 2);
    EXPECT_EQ(story_table_anchor_offset(s, 7), c.want_offset);
    EXPECT_EQ(story_table_at(s, c.want_offset), 7u);
    test::expect_valid(s);
  }
}

TEST(StoryOps, TableLookupsAndWritableAccess) {
  Story s = story_new_with_text(1, "ab", para_format_default());
  story_insert_table(s, 2, table_2x2(7, {"a", "b\nc", "", "d"}));
  story_insert_table(s, 0, table_2x2(7, {"new", "", "", ""}));  // same id: replaces
  ASSERT_EQ(s.tables.size(), 1u);
  EXPECT_EQ(s.tables.at(7)->cells[0].text.text, "new");
  EXPECT_EQ(story_table_anchor_offset(s, 7), 0u);
  test::expect_valid(s);
  EXPECT_EQ(story_table_at(s, 1000), std::nullopt);  // last paragraph has no link

  const Shared<Table> held = s.tables.at(7);
  const std::uint64_t rev = s.rev;
  Table* t = story_table_mut(s, 7);
  ASSERT_NE(t, nullptr);
  t->style = "changed";
  EXPECT_EQ(held->style, "");
  EXPECT_EQ(s.rev, rev + 1);
  EXPECT_EQ(story_table_mut(s, 8), nullptr);
  EXPECT_EQ(s.rev, rev + 1);

  EXPECT_EQ(table_plain_text(table_2x2(1, {"a", "b\nc", "", "d"})), "a\tb c\n\td");
}

TEST(StoryOps, FixTableParagraphs) {
  Story s = story_new(1);
  s.text = TB + "\n" + TB + "x\nq";
  s.chars.mut()[0].len = s.text.size();
  s.paras.assign(3, para_format_default());
  s.paras.mut()[0].table = 4;
  s.paras.mut()[1].table = 4;  // second link to the same table: dropped
  s.paras.mut()[2].table = 9;  // no such table, no anchor: dropped
  s.tables[4] = share(table_2x2(4, {"", "", "", ""}));
  s.tables[5] = share(table_2x2(5, {"", "", "", ""}));  // unlinked: removed
  story_fix_table_paragraphs(s);
  EXPECT_EQ(s.paras[0].table, 4u);
  EXPECT_EQ(s.paras[1].table, std::nullopt);
  EXPECT_EQ(s.paras[2].table, std::nullopt);
  EXPECT_EQ(s.tables.size(), 1u);
  test::expect_valid(s);

  // A second U+E009 typed into the anchor paragraph is a plain character.
  Story t = story_new_with_text(1, "ab", para_format_default());
  const std::size_t at = story_insert_table(t, 2, table_2x2(7, {"", "", "", ""}));
  story_insert_text(t, at + 3, TB);
  story_insert_text(t, at, TB + "x");
  EXPECT_EQ(t.text, "ab\n" + TB + "x" + TB + TB + "\n");
  EXPECT_EQ(t.paras[1].table, 7u);
  EXPECT_EQ(t.tables.size(), 1u);
  test::expect_valid(t);
}

TEST(StoryOps, CellsOfInsertedRows) {
  Table t = table_2x2(1, {"a", "b", "c", "d"});
  t.cells.mut()[0].text.paras.mut()[0].style = "Head";
  t.cells.mut()[0].text.chars.mut()[0].format.style = "Strong";
  t.cells.mut()[0].colSpan = 2;
  t.cells.mut()[0].fill = "Blue";
  t.cells.pop_back();  // damaged: slot (1, 1) missing

  auto row0 = inserted_row_cells(t, 0, 0, 2);
  ASSERT_EQ(row0.size(), 2u);
  EXPECT_EQ(row0[0].colSpan, 1u);
  EXPECT_EQ(row0[0].fill, "Blue");
  EXPECT_EQ(row0[0].text.text, "");
  EXPECT_EQ(row0[0].text.paras[0].style, "Head");
  EXPECT_EQ(row0[0].text.chars[0].format.style, "Strong");
  test::expect_valid(row0[0].text);
  auto row1 = inserted_row_cells(t, 1, 0, 2);
  EXPECT_EQ(row1[1].fill, default_cell().fill);
  EXPECT_EQ(row1[1].strokes[0].weight, 1.0);
  EXPECT_TRUE(inserted_row_cells(t, 5, 0, 2)[0] == default_cell());
  EXPECT_TRUE(inserted_row_cells(t, 0, 1, 1).empty());
  EXPECT_EQ(cell_stroke_default().weight, 0.0);
}

Shared<Item> frame_at(Id id, double x) {
  return share(new_item(id, std::nullopt, Shape::Rectangle, rect_path(Rect{x, 10, x + 50, 60})));
}

Shared<Story> story_with_frame(Id id, std::optional<Id> frame, bool endnote = false) {
  Story s = story_new(id);
  if (frame) s.frames.push_back(*frame);
  if (endnote) story_insert_text(s, 0, marker_text(kMarkEndnote));
  return share(std::move(s));
}

TEST(StoryOps, ReadingOrder) {
  Document doc;
  Spread one, two, parent;
  one.pages = {Page{}};
  one.pages[0].width = 100;
  two.pages = {Page{}, Page{}};
  two.pages[0].width = 100;
  two.pages[1].x = 100;
  two.pages[1].width = 100;
  one.items = {frame_at(10, 0)};
  two.items = {frame_at(11, 120), frame_at(12, 10)};
  parent.pages = {Page{}};
  parent.items = {frame_at(13, 0)};
  doc.spreads = {share(one), share(two)};
  doc.parents = {share(parent)};
  doc.stories[1] = story_with_frame(1, 11, true);  // page 2
  doc.stories[2] = story_with_frame(2, std::nullopt, true);
  doc.stories[3] = story_with_frame(3, 10);        // page 0
  doc.stories[4] = story_with_frame(4, 13, true);  // on a parent: unplaced
  doc.stories[5] = story_with_frame(5, 12, true);  // page 1

  EXPECT_EQ(item_page_index(doc, 11), 2u);
  EXPECT_EQ(item_page_index(doc, 13), std::nullopt);
  const auto max = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(story_reading_key(doc, *doc.stories[4]), (ReadingKey{max, 4}));

  auto with = stories_with_endnotes(doc);
  ASSERT_EQ(with.size(), 4u);
  sort_by_reading_key(with, doc);
  std::vector<Id> order;
  for (auto& s : with) order.push_back(s->id);
  EXPECT_EQ(order, (std::vector<Id>{5, 1, 2, 4}));

  auto before = stories_before(doc, 4, ReadingKey{max, 4});
  order.clear();
  for (auto& s : before) order.push_back(s->id);
  EXPECT_EQ(order, (std::vector<Id>{1, 2, 3, 5}));
  EXPECT_TRUE(stories_before(doc, 3, ReadingKey{max, max}).size() == 4);
}

TEST(StoryOps, DefaultPagesAndLookup) {
  Document doc;
  doc.nextId = 20;
  doc.settings.pageWidth = 300;
  doc.settings.pageHeight = 400;
  Margins m{1, 2, 3, 4};
  auto pages = new_document_pages(doc, 7, 2, 0, 9, m);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].id, 21u);
  EXPECT_EQ(pages[1].id, 22u);
  EXPECT_EQ(doc.nextId, 22u);
  EXPECT_EQ(pages[0].columns.count, 1u);
  EXPECT_EQ(pages[0].columns.gutter, 9.0);
  EXPECT_EQ(pages[0].parent, 7u);
  EXPECT_EQ(pages[0].width, 300.0);
  EXPECT_EQ(pages[0].margins, m);
  EXPECT_TRUE(pages[0].guides.empty() && !pages[0].transition && !pages[0].columns.positions);
  auto parent_pages = new_parent_spread_pages(doc, 1, 3, 9, m);
  EXPECT_EQ(parent_pages[0].parent, std::nullopt);
  EXPECT_EQ(parent_pages[0].columns.count, 3u);

  for (std::size_t n : {1, 2, 2}) {
    Spread s;
    s.pages.assign(n, Page{});
    doc.spreads.push_back(share(std::move(s)));
  }
  using L = std::vector<std::pair<std::size_t, std::size_t>>;
  EXPECT_EQ(locate_pages(doc, {0, 1, 2, 4, 5}), (L{{0, 0}, {1, 0}, {1, 1}, {2, 1}}));
  EXPECT_TRUE(locate_pages(doc, {}).empty());
}

}  // namespace
}  // namespace pm
