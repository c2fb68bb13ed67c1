#include "doc/edit/note_ops.h"

#include <gtest/gtest.h>

#include "doc/document.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/edit/validate.h"
#include "doc/edit/xref_ops.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "geom/shapes.h"

namespace pm {
namespace {

// Puts story `id`'s frame on the page of that absolute index (one page per
// spread, 100 points wide).
void place_frame(Document& doc, Id story, Id frame, std::size_t page) {
  while (doc.spreads.size() <= page) {
    Spread s;
    s.id = 500 + doc.spreads.size();
    Page page;
    page.id = 600 + doc.spreads.size();
    page.width = page.height = 100;
    s.pages.push_back(page);
    doc.spreads.push_back(share(std::move(s)));
  }
  Item item;
  item.id = frame;
  item.path = rect_path({10, 10, 50, 50});
  item.content = TextFrame{story, {}};
  make_mut(doc.spreads[page]).items.push_back(share(std::move(item)));
  make_mut(doc.stories[story]).frames.push_back(frame);
}

// Stories 10 (two endnotes, two footnotes) and 20 (one endnote, one
// footnote), the endnote story 30, no frames.
Document notes_doc() {
  Document doc;
  Story a = story_new_with_text(10, "First story.", para_format_default());
  story_insert_endnote(a, 5, "Alpha", para_format_default());
  story_insert_endnote(a, 12, "Line\nbreak", para_format_default());
  story_insert_footnote(a, 0, "f1", para_format_default());
  story_insert_footnote(a, 0, "f2", para_format_default());
  Story b = story_new_with_text(20, "Second.", para_format_default());
  story_insert_endnote(b, 6, "Gamma", para_format_default());
  story_insert_footnote(b, 0, "f3", para_format_default());
  doc.stories[10] = share(std::move(a));
  doc.stories[20] = share(std::move(b));
  Story notes = story_new(30);
  doc.stories[30] = share(std::move(notes));
  doc.endnoteStory = 30;
  doc.nextId = 1000;
  return doc;
}

TEST(NoteOps, FormatNoteNumber) {
  FootnoteOptions o;
  o.style = NumberStyle::LowerRoman;
  o.prefix = "[";
  o.suffix = "]";
  struct Case {
    AffixIn in;
    bool for_note;
    const char* want;
  } cases[] = {
      // clang-format off
      {AffixIn::None, false, "iv"},     {AffixIn::None, true, "iv"},      {AffixIn::Both, true, "[iv]"},
      {AffixIn::Reference, false, "[iv]"}, {AffixIn::Reference, true, "iv"}, {AffixIn::Text, true, "[iv]"},
      {AffixIn::Text, false, "iv"},
  };
  // clang-format on
  for (const auto& c : cases) {
    o.affixIn = c.in;
    EXPECT_EQ(format_note_number(o, 4, c.for_note), c.want);
  }
}

TEST(NoteOps, CollectAndUpdateEndnotes) {
  Document doc = notes_doc();
  doc.endnoteOptions.prefix = "(";
  doc.endnoteOptions.suffix = ")";
  const Story built = collect_endnotes(doc, 30);
  EXPECT_EQ(built.id, 30u);
  EXPECT_EQ(built.text, "Endnotes\n(1)\tAlpha\n(2)\tLine break\n(3)\tGamma");
  ASSERT_EQ(built.paras.size(), 4u);
  EXPECT_EQ(built.paras[0].style, doc.endnoteOptions.headingStyle);
  EXPECT_EQ(built.paras[1].style, doc.endnoteOptions.paraStyle);
  EXPECT_TRUE(validate_story(built).has_value());

  place_frame(doc, 30, 301, 0);
  const Document before = doc;
  update_endnote_story(doc);
  const Story& story = *doc.stories.at(30);
  EXPECT_EQ(story.text, built.text);
  EXPECT_EQ(story.frames, (std::vector<Id>{301}));
  EXPECT_EQ(story.rev, 1u);
  EXPECT_TRUE(same(doc.stories.at(10), before.stories.at(10)));  // untouched stories stay shared
  EXPECT_TRUE(before.stories.at(30)->text.empty());              // the old version is unchanged
  const auto valid = validate_document(doc);
  EXPECT_TRUE(valid.has_value()) << valid.error().message;

  const Shared<Story> kept = doc.stories.at(30);
  update_endnote_story(doc);  // nothing changed: nothing replaced
  EXPECT_TRUE(same(doc.stories.at(30), kept));

  doc.stories.erase(30);
  update_endnote_story(doc);
  EXPECT_FALSE(doc.endnoteStory.has_value());
}

// A further list (story 40) shows the endnotes of the stories it names
// alone, numbered as the document numbers their references; the document's
// list (30) shows every other story's. After an edit only the list whose
// endnotes it changed is made again, and those whose numbers moved; a list
// whose story went is forgotten, its stories' endnotes back in the
// document's list. Lists that would show an endnote twice are refused.
TEST(NoteOps, FurtherListsShowTheirOwnStoriesEndnotes) {
  Document doc = notes_doc();
  doc.stories[40] = share(story_new(40));
  doc.endnoteLists = {EndnoteList{40, {20}}};
  remake_endnote_lists(doc);
  EXPECT_EQ(doc.stories.at(30)->text, "Endnotes\n1\tAlpha\n2\tLine break");
  EXPECT_EQ(doc.stories.at(40)->text, "Endnotes\n3\tGamma");
  EXPECT_EQ(endnote_list_of(doc, 10), std::optional<Id>(30));
  EXPECT_EQ(endnote_list_of(doc, 20), std::optional<Id>(40));
  EXPECT_EQ(endnote_list_of(doc, 40), std::nullopt);
  EXPECT_TRUE(validate_document(doc).has_value());

  Document before = doc;
  Story& second = make_mut(doc.stories.at(20));
  footnote_make_mut(second.endnotes[0]).text = story_new_with_text(0, "Delta", para_format_default());
  std::vector<EndnoteListRemade> remade = update_endnote_lists(doc, before);
  ASSERT_EQ(remade.size(), 1u);
  EXPECT_EQ(remade[0].list, 40u);
  EXPECT_TRUE(same(doc.stories.at(30), before.stories.at(30)));
  EXPECT_EQ(doc.stories.at(40)->text, "Endnotes\n3\tDelta");

  before = doc;
  Story& first = make_mut(doc.stories.at(10));
  const std::size_t at = first.text.find(marker_text(kMarkEndnote));
  story_delete_range(first, at, at + 3);
  remade = update_endnote_lists(doc, before);
  EXPECT_EQ(remade.size(), 2u);
  EXPECT_EQ(doc.stories.at(30)->text, "Endnotes\n1\tLine break");
  EXPECT_EQ(doc.stories.at(40)->text, "Endnotes\n2\tDelta");

  before = doc;
  doc.stories.erase(40);
  update_endnote_lists(doc, before);
  EXPECT_TRUE(doc.endnoteLists.empty());
  EXPECT_EQ(doc.stories.at(30)->text, "Endnotes\n1\tLine break\n2\tDelta");

  const std::pair<std::vector<EndnoteList>, std::string> refused[] = {
      {{{30, {20}}}, "endnote list 30 is named twice"},
      {{{40, {20}}, {40, {10}}}, "endnote list 40 is named twice"},
      {{{40, {30}}}, "endnote list 40 lists the endnote list 30"},
      {{{40, {20}}, {50, {10, 20}}}, "the endnotes of story 20 are in two endnote lists"},
  };
  for (const auto& [lists, message] : refused) {
    doc.endnoteLists = lists;
    const auto valid = validate_document(doc);
    ASSERT_FALSE(valid.has_value()) << message;
    EXPECT_EQ(valid.error().message, message);
  }
}

TEST(NoteOps, EmptyHeadingStartsWithTheFirstNote) {
  Document doc = notes_doc();
  doc.endnoteOptions.heading = "";
  doc.endnoteOptions.startAt = 5;
  const Story built = collect_endnotes(doc, 30);
  EXPECT_EQ(built.text, "5\tAlpha\n6\tLine break\n7\tGamma");
  EXPECT_EQ(built.paras[0].style, doc.endnoteOptions.paraStyle);
}

TEST(NoteOps, ReadingOrderAndNumbering) {
  Document doc = notes_doc();
  place_frame(doc, 20, 201, 0);
  place_frame(doc, 10, 101, 1);
  std::vector<Id> order;
  for (const auto& s : stories_in_reading_order(doc)) order.push_back(s->id);
  EXPECT_EQ(order, (std::vector<Id>{20, 10, 30}));  // unplaced last
  EXPECT_EQ(collect_endnotes(doc, 30).text, "Endnotes\n1\tGamma\n2\tAlpha\n3\tLine break");

  doc.footnoteOptions.startAt = 3;
  EXPECT_EQ(first_footnote_number(doc, 20), 3u);
  EXPECT_EQ(first_footnote_number(doc, 10), 4u);  // after story 20's one note
  EXPECT_EQ(first_footnote_number(doc, 77), 3u);
  doc.footnoteOptions.restart = NoteRestart::Page;
  EXPECT_EQ(first_footnote_number(doc, 10), 3u);
}

TEST(NoteOps, ListOffsetAcrossStories) {
  Document doc = notes_doc();
  ParaFormat numbered = para_format_default();
  numbered.para.listType = ListType::Numbers;
  numbered.para.listName = "Steps";
  Story& a = make_mut(doc.stories[10]);
  a.paras.mut()[0] = numbered;
  story_insert_text(a, 0, "one\ntwo\n");
  a.paras.mut()[2] = para_format_default();            // not in the list
  EXPECT_EQ(story_list_offset(doc, 20, "Steps"), 0u);  // the list does not continue
  doc.settings.lists.push_back({"Steps", true});
  EXPECT_EQ(story_list_offset(doc, 20, "Steps"), 2u);
  EXPECT_EQ(story_list_offset(doc, 10, "Steps"), 0u);
  make_mut(doc.stories[10]).paras.mut()[1].para.startAt = 7u;
  EXPECT_EQ(story_list_offset(doc, 20, "Steps"), 7u);
}

TEST(TextRefs, ResolveForReadingAndWriting) {
  Document doc = notes_doc();
  Story& a = make_mut(doc.stories[10]);
  Table table = new_table(5, 2, 2);
  story_insert_table(a, a.text.size(), std::move(table));
  const Id note = a.notes[1]->id;
  const Document before = doc;

  EXPECT_EQ(resolve_text_ref(doc, text_ref_story(10)), doc.stories.at(10).get());
  ASSERT_NE(resolve_text_ref(doc, text_ref_footnote(10, note)), nullptr);
  EXPECT_NE(resolve_text_ref(doc, text_ref_cell(10, 5, 1, 1)), nullptr);
  for (const TextRef& missing : {text_ref_story(11), text_ref_footnote(10, 999), text_ref_cell(10, 5, 2, 0),
                                 text_ref_cell(10, 5, 0, 2), text_ref_cell(10, 6, 0, 0)}) {
    EXPECT_EQ(resolve_text_ref(doc, missing), nullptr);
    Document copy = doc;
    EXPECT_EQ(resolve_text_ref_mut(copy, missing), nullptr);
    EXPECT_TRUE(same(copy.stories.at(10), doc.stories.at(10)));  // nothing copied
  }

  Story* cell = resolve_text_ref_mut(doc, text_ref_cell(10, 5, 1, 0));
  ASSERT_NE(cell, nullptr);
  story_insert_text(*cell, 0, "x");
  EXPECT_FALSE(same(doc.stories.at(10), before.stories.at(10)));
  EXPECT_TRUE(same(doc.stories.at(20), before.stories.at(20)));
  EXPECT_EQ(doc.stories.at(10)->rev, before.stories.at(10)->rev + 1);
  EXPECT_EQ(doc.stories.at(10)->tables.at(5)->cells[2].text.text, "x");
  EXPECT_EQ(before.stories.at(10)->tables.at(5)->cells[2].text.text, "");

  Story* footnote = resolve_text_ref_mut(doc, text_ref_footnote(10, note));
  ASSERT_NE(footnote, nullptr);
  story_insert_text(*footnote, 0, "y");
  EXPECT_EQ(doc.stories.at(10)->rev, before.stories.at(10)->rev + 2);
  EXPECT_NE(before.stories.at(10)->notes[1]->text.text.front(), 'y');
  const auto valid = validate_document(doc);
  EXPECT_TRUE(valid.has_value()) << valid.error().message;
}

TEST(TextRefs, AnchorParagraph) {
  Document doc;
  doc.stories[1] =
      share(story_new_with_text(1, "Intro\n\tSecond  paragraph text\nThird", para_format_default()));
  doc.nextId = 10;
  const Document before = doc;
  const auto id = anchor_paragraph(doc, 1, 9);  // inside the second paragraph
  ASSERT_TRUE(id.has_value());
  EXPECT_TRUE(before.stories.at(1)->anchors.empty());
  const Story& story = *doc.stories.at(1);
  ASSERT_EQ(story.anchors.size(), 1u);
  EXPECT_EQ(story.anchors[0]->name, "Second  paragraph text");
  const auto where = locate_text_anchor(doc, *id);
  ASSERT_TRUE(where.has_value());
  EXPECT_EQ(where->story, 1u);
  EXPECT_EQ(where->offset, 6u);  // the start of the paragraph
  // A second call finds the anchor already there.
  const Shared<Story> now = doc.stories.at(1);
  EXPECT_EQ(anchor_paragraph(doc, 1, 12).value(), *id);
  EXPECT_TRUE(same(doc.stories.at(1), now));
  EXPECT_FALSE(anchor_paragraph(doc, 2, 0).has_value());
  EXPECT_FALSE(locate_text_anchor(doc, 0).has_value());
  const auto valid = validate_document(doc);
  EXPECT_TRUE(valid.has_value()) << valid.error().message;
}

}  // namespace
}  // namespace pm
