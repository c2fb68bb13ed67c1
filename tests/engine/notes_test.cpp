// Footnotes, endnotes and editorial notes: the commands that make, change,
// list and delete them, the footnote and endnote options, and the refusals
// that keep a reference out of places where it would be lost.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_pages.h"
#include "doc/text/story_ops.h"
#include "engine/command_error.h"
#include "engine_fixtures.h"
#include "format/project.h"
#include "long_doc_fixtures.h"

namespace pm {
namespace {

using test::long_doc_edit;
using test::long_doc_query;
using test::long_doc_refused;
using test::text_with_marks;

struct NotesDoc {
  Engine engine;
  Id story = 0;
};

NotesDoc notes_document(std::string_view text = "Hello world, one more line.") {
  test::TextDoc t = test::text_document(text);
  NotesDoc n{engine_new(), t.story};
  add_document(n.engine, doc_slot_new(std::move(t.doc)));
  return n;
}

void notes_caret(Engine& engine, const TextRef& ref, std::size_t anchor, std::size_t focus) {
  test::caret(engine, std::nullopt, ref, anchor, focus);
}

const Story& main_story(const NotesDoc& n) { return test::story_of(n.engine, n.story); }

std::string with_story_id(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
  return text;
}

// --- Footnotes ---------------------------------------------------------------------

TEST(Footnotes, InsertMakesTheNoteAndPutsTheCaretAtItsEnd) {
  NotesDoc n = notes_document();
  const std::string s = std::to_string(n.story);
  notes_caret(n.engine, text_ref_story(n.story), 5, 5);
  EXPECT_EQ(long_doc_edit(n.engine, "footnote.insert", R"({"text":"a\nb"})"),
            R"({"id":1,"story":)" + s + "}");
  const Story& story = main_story(n);
  EXPECT_EQ(text_with_marks(story.text), "Hello{F} world, one more line.");
  ASSERT_EQ(story.notes.size(), 1u);
  const Story& note = story.notes[0]->text;
  EXPECT_EQ(note.text, "a\nb");
  ASSERT_EQ(note.paras.size(), 2u);
  for (const ParaFormat& p : note.paras) EXPECT_EQ(p.style, "[Basic Paragraph]");
  const TextSelection& sel = *n.engine.active_slot()->selection.text;
  EXPECT_EQ(sel.ref, text_ref_footnote(n.story, 1));
  EXPECT_EQ(sel.anchor, 3u);
  EXPECT_EQ(sel.focus, 3u);

  // The options' paragraph style goes to the next note's text; an empty
  // note leaves the caret at 0.
  long_doc_edit(n.engine, "footnote.options", R"({"paraStyle":"Notes"})");
  notes_caret(n.engine, text_ref_story(n.story), 0, 0);
  EXPECT_EQ(long_doc_edit(n.engine, "footnote.insert"), R"({"id":2,"story":)" + s + "}");
  EXPECT_EQ(main_story(n).notes[0]->text.paras[0].style, "Notes");
  EXPECT_EQ(n.engine.active_slot()->selection.text->anchor, 0u);
}

TEST(Footnotes, IdsPositionsAndTheReplacedRange) {
  NotesDoc n = notes_document("abcdefghij");
  const std::string s = std::to_string(n.story);
  notes_caret(n.engine, text_ref_story(n.story), 2, 2);
  long_doc_edit(n.engine, "footnote.insert", R"({"text":"first"})");
  notes_caret(n.engine, text_ref_story(n.story), 12, 12);  // after "i"
  long_doc_edit(n.engine, "footnote.insert", R"({"text":"second"})");
  // Between the two references: list position 1, id 3.
  notes_caret(n.engine, text_ref_story(n.story), 7, 7);
  EXPECT_EQ(long_doc_edit(n.engine, "footnote.insert", R"({"text":"middle"})"),
            R"({"id":3,"story":)" + s + "}");
  EXPECT_EQ(text_with_marks(main_story(n).text), "ab{F}cd{F}efghi{F}j");
  EXPECT_EQ(long_doc_query(n.engine, "footnote.list", R"({"story":"5"})"),
            with_story_id(R"([{"anchor":2,"id":1,"index":0,"story":S,"text":"first"},)"
                          R"({"anchor":7,"id":3,"index":1,"story":S,"text":"middle"},)"
                          R"({"anchor":15,"id":2,"index":2,"story":S,"text":"second"}])",
                          "S", s));
  EXPECT_EQ(long_doc_query(n.engine, "footnote.list", R"({"story":999})"), "[]");
  // Deleting the greatest id gives it out again.
  long_doc_edit(n.engine, "footnote.delete", R"({"story":)" + s + R"(,"id":3})");
  notes_caret(n.engine, text_ref_story(n.story), 0, 0);
  EXPECT_EQ(long_doc_edit(n.engine, "footnote.insert"), R"({"id":3,"story":)" + s + "}");
  // A selected range holding a reference is with_story_id by the new one.
  notes_caret(n.engine, text_ref_story(n.story), 3, 10);
  long_doc_edit(n.engine, "footnote.insert", R"({"text":"over"})");
  EXPECT_EQ(text_with_marks(main_story(n).text), "{F}{F}efghi{F}j");
  std::vector<std::string> texts;
  for (const auto& note : main_story(n).notes) texts.push_back(note->text.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"", "over", "second"}));
}

TEST(Footnotes, SetTextDeleteAndGoToReference) {
  NotesDoc n = notes_document("0123456789 tail");
  const std::string s = std::to_string(n.story);
  const std::string target = R"({"story":)" + s + R"(,"id":1)";
  notes_caret(n.engine, text_ref_story(n.story), 10, 10);
  long_doc_edit(n.engine, "footnote.insert", R"({"text":"note"})");

  // From the note's text back to just after its reference: the selection
  // and the revision change, the document and the history do not.
  DocSlot& slot = *n.engine.active_slot();
  const Shared<Document> before = slot.document;
  const std::uint64_t revision = slot.revision;
  const std::size_t steps = slot.undo.size();
  EXPECT_EQ(test::run(n.engine, "footnote.goToReference"), R"({"pos":13,"story":)" + s + "}");
  EXPECT_TRUE(same(slot.document, before));
  EXPECT_EQ(slot.revision, revision + 1);
  EXPECT_EQ(slot.undo.size(), steps);
  EXPECT_EQ(slot.selection.text->ref, text_ref_story(n.story));
  EXPECT_EQ(slot.selection.text->anchor, 13u);
  EXPECT_EQ(
      long_doc_refused(n.engine, "footnote.goToReference"),
      "command `footnote.goToReference` is not available right now: the insertion point is not in footnote "
      "text");

  long_doc_edit(n.engine, "footnote.setText", target + R"(,"text":"new\ntext"})");
  EXPECT_EQ(main_story(n).notes[0]->text.text, "new\ntext");
  long_doc_edit(n.engine, "footnote.setText", target + "}");
  EXPECT_EQ(main_story(n).notes[0]->text.text, "");

  // Deleting the note that holds the caret puts the caret where the
  // reference was; deleting another note keeps the selection.
  notes_caret(n.engine, text_ref_footnote(n.story, 1), 0, 0);
  long_doc_edit(n.engine, "footnote.delete", target + "}");
  EXPECT_EQ(main_story(n).text, "0123456789 tail");
  EXPECT_EQ(slot.selection.text->ref, text_ref_story(n.story));
  EXPECT_EQ(slot.selection.text->anchor, 10u);
}

// A carriage return in a note's text breaks the paragraph as typed text's
// does (a bare one and one before a line feed alike), so that no format
// reads it back as a line break.
TEST(Footnotes, ACarriageReturnInANotesTextBreaksTheParagraph) {
  NotesDoc n = notes_document("0123456789 tail");
  const std::string s = std::to_string(n.story);
  notes_caret(n.engine, text_ref_story(n.story), 10, 10);
  const auto note_story = [&](bool endnote) -> const Story& {
    return (endnote ? main_story(n).endnotes : main_story(n).notes).front()->text;
  };
  for (const auto& [command, args, endnote] : std::vector<std::tuple<std::string, std::string, bool>>{
           {"footnote.insert", R"({"text":"a\rb\r\nc"})", false},
           {"footnote.setText", R"({"story":)" + s + R"(,"id":1,"text":"a\rb\r\nc"})", false},
           {"endnote.insert", R"({"text":"a\rb\r\nc"})", true},
       }) {
    long_doc_edit(n.engine, command, args);
    const Story& note = note_story(endnote);
    EXPECT_EQ(note.text, "a\nb\nc") << command;
    EXPECT_EQ(note.paras.size(), 3u) << command;
    notes_caret(n.engine, text_ref_story(n.story), 3, 3);
  }
  const std::string endnote = std::to_string(main_story(n).endnotes.front()->id);
  long_doc_edit(n.engine, "endnote.edit", R"({"story":)" + s + R"(,"id":)" + endnote + R"(,"text":"x\ry"})");
  EXPECT_EQ(note_story(true).text, "x\ny");
  EXPECT_EQ(note_story(true).paras.size(), 2u);
}

TEST(Footnotes, Refusals) {
  NotesDoc n = notes_document("0123456789");
  const std::string s = std::to_string(n.story);
  notes_caret(n.engine, text_ref_story(n.story), 4, 4);
  long_doc_edit(n.engine, "footnote.insert", R"({"text":"x"})");
  const struct {
    const char* id;
    std::string args;
    const char* error;
  } cases[] = {
      {"footnote.setText", R"({"story":)" + s + R"(,"id":2.0})",
       "invalid parameters for `footnote.setText`: missing id"},
      {"footnote.setText", R"({"id":1})", "invalid parameters for `footnote.setText`: missing story"},
      {"footnote.delete", R"({"story":-1,"id":1})",
       "invalid parameters for `footnote.delete`: missing story"},
      {"footnote.delete", R"({"story":)" + s + R"(,"id":"1"})",
       "invalid parameters for `footnote.delete`: missing id"},
      {"footnote.delete", R"({"story":)" + s + R"(,"id":7})",
       "invalid parameters for `footnote.delete`: no footnote 7"},
      {"footnote.setText", R"({"story":)" + s + R"(,"id":7})",
       "invalid parameters for `footnote.setText`: no footnote 7"},
      {"footnote.delete", R"({"story":424242,"id":1})", "no such story 424242"},
      // The caret stands in the new note's text.
      {"footnote.insert", "{}",
       "command `footnote.insert` is not available right now: footnotes can't be inserted in table cells or "
       "other "
       "footnotes"},
  };
  for (const auto& c : cases) EXPECT_EQ(long_doc_refused(n.engine, c.id, c.args), c.error) << c.id << c.args;
  n.engine.active_slot()->selection = Selection{};
  EXPECT_EQ(long_doc_refused(n.engine, "footnote.insert"),
            "command `footnote.insert` is not available right now: no text insertion point");
}

TEST(FootnoteOptions, ReadsMergesAndRefuses) {
  NotesDoc n = notes_document();
  const std::string defaults = long_doc_query(n.engine, "footnote.options");
  EXPECT_EQ(
      defaults,
      R"({"affixIn":"none","firstBaseline":"leading","firstBaselineMin":0.0,"paraStyle":"[Basic Paragraph]",)"
      R"("prefix":"","refCharStyle":"[None]","refPosition":"superscript","restart":"never","rule":{"color":)"
      R"("[Black]","leftIndent":0.0,"offset":0.0,"on":true,"tint":1.0,"weight":1.0,"width":72.0},"separator":)"
      R"("\t","spaceBefore":0.0,"spaceBetween":0.0,"spanColumns":false,"startAt":1,"style":"arabic","suffix":""})");
  EXPECT_EQ(long_doc_query(n.engine, "footnote.options", "{}"), defaults);
  EXPECT_EQ(long_doc_query(n.engine, "footnote.options", "[1]"), defaults);
  // Unknown members and the current values again: no edit at all.
  EXPECT_EQ(long_doc_query(n.engine, "footnote.options", R"({"colour":"red"})"), defaults);
  EXPECT_EQ(long_doc_query(n.engine, "footnote.options", R"({"restart":"never","startAt":1})"), defaults);

  long_doc_edit(n.engine, "footnote.options", R"({"restart":"page"})");
  EXPECT_EQ(test::doc_of(n.engine).footnoteOptions.restart, NoteRestart::Page);
  long_doc_edit(n.engine, "footnote.options", R"({"restart":{"section":null},"style":"arabicLeadingZero"})");
  EXPECT_EQ(test::doc_of(n.engine).footnoteOptions.restart, NoteRestart::Section);
  long_doc_edit(n.engine, "footnote.options",
                R"({"rule":{"weight":2},"refPosition":"otNumerator","spaceBefore":6})");
  const FootnoteOptions& o = test::doc_of(n.engine).footnoteOptions;
  EXPECT_EQ(o.rule.weight, 2.0);
  EXPECT_EQ(o.rule.width, 72.0);
  EXPECT_EQ(o.spaceBefore, 6.0);
  EXPECT_EQ(o.refPosition, Position::OtNumerator);
  const std::string rule_off = long_doc_edit(n.engine, "footnote.options", R"({"rule":[false]})");
  EXPECT_NE(
      rule_off.find(
          R"("rule":{"color":"[Black]","leftIndent":0.0,"offset":0.0,"on":false,"tint":1.0,"weight":1.0,"width":72.0})"),
      std::string::npos)
      << rule_off;
  EXPECT_EQ(long_doc_edit(n.engine, "footnote.options", R"({"startAt":0})").find(R"("startAt":0)") !=
                std::string::npos,
            true);

  const struct {
    const char* args;
    const char* error;
  } refused[] = {
      {R"({"restart":"Page"})",
       "invalid parameters for `footnote.options`: unknown variant `Page`, expected one of `never`, `page`, "
       "`spread`, "
       "`section`"},
      {R"({"restart":{"section":1}})", nullptr},
      {R"({"restart":{"page":null,"section":null}})",
       "invalid parameters for `footnote.options`: invalid value: map, expected map with a single key"},
      {R"({"startAt":-1})", nullptr},
      {R"({"startAt":4294967296})", nullptr},
      {R"({"startAt":2.0})", nullptr},
      {R"({"startAt":"3"})", nullptr},
      {R"({"spaceBefore":"6"})", nullptr},
      {R"({"prefix":null})", nullptr},
      {R"({"rule":[true,1,"[Black]",1,72,0,0,5]})",
       "invalid parameters for `footnote.options`: invalid length 8, expected fewer elements in array"},
  };
  for (const auto& c : refused) {
    const std::string error = long_doc_refused(n.engine, "footnote.options", c.args);
    if (c.error)
      EXPECT_EQ(error, c.error) << c.args;
    else
      EXPECT_EQ(error.rfind("invalid parameters for `footnote.options`: invalid ", 0), 0u)
          << c.args << " " << error;
  }
}

// --- Endnotes ------------------------------------------------------------------------

// One right-hand page of facing pages with inside margin 54 and outside 36,
// so the page the first endnote appends is a left-hand page.
NotesDoc endnote_facing_document(std::string_view text) {
  NotesDoc n = notes_document(text);
  Document doc = *n.engine.active_slot()->document;
  doc.settings.facingPages = true;
  Spread& spread = make_mut(doc.spreads.front());
  spread.pages.front().side = PageSide::Right;
  spread.pages.front().margins = Margins{40, 40, 54, 36};
  n.engine.active_slot()->document = share(std::move(doc));
  return n;
}

TEST(Endnotes, FirstInsertMakesThePageAndFrame) {
  NotesDoc n = endnote_facing_document("Alpha beta gamma.");
  const std::string s = std::to_string(n.story);
  notes_caret(n.engine, text_ref_story(n.story), 0, 5);
  const std::string first = long_doc_edit(n.engine, "endnote.insert", R"({"text":"One\ntwo"})");
  const Document& doc = test::doc_of(n.engine);
  ASSERT_TRUE(doc.endnoteStory.has_value());
  ASSERT_EQ(document_page_count(doc), 2u);
  const Story& endnotes = *doc.stories.at(*doc.endnoteStory);
  ASSERT_EQ(endnotes.frames.size(), 1u);
  const Id frame = endnotes.frames.front();
  EXPECT_EQ(first, R"({"frame":)" + std::to_string(frame) + R"(,"id":1,"story":)" + s + "}");
  // The reference goes after the selected range; the caret after it.
  EXPECT_EQ(text_with_marks(main_story(n).text), "Alpha{E} beta gamma.");
  EXPECT_EQ(n.engine.active_slot()->selection.text->anchor, 8u);
  // The new page is a left-hand page: outside margin on the left.
  const auto loc = find_item_location(doc, frame);
  ASSERT_TRUE(loc.has_value());
  const Spread& spread = *doc.spreads[loc->spread];
  const Page* page = nullptr;
  for (const Page& p : spread.pages)
    if (p.side == PageSide::Left) page = &p;
  ASSERT_NE(page, nullptr);
  const Rect b = item_bounds(*item_by_id(doc, frame));
  EXPECT_DOUBLE_EQ(b.x0 - page->x, 36);
  EXPECT_DOUBLE_EQ(page->x + page->width - b.x1, 54);
  EXPECT_EQ(endnotes.text, "Endnotes\n1\tOne two");

  const std::string second = long_doc_edit(n.engine, "endnote.insert", R"({"text":5})");
  EXPECT_EQ(second, R"({"frame":null,"id":2,"story":)" + s + "}");
  EXPECT_EQ(document_page_count(test::doc_of(n.engine)), 2u);
  EXPECT_EQ(test::doc_of(n.engine).stories.at(*doc.endnoteStory)->text, "Endnotes\n1\tOne two\n2\t");

  // Undo takes page, frame and note away in one step.
  ASSERT_TRUE(run_command(n.engine, "edit.undo", test::parse("{}")));
  ASSERT_TRUE(run_command(n.engine, "edit.undo", test::parse("{}")));
  EXPECT_EQ(document_page_count(test::doc_of(n.engine)), 1u);
  EXPECT_FALSE(test::doc_of(n.engine).endnoteStory.has_value());
}

TEST(Endnotes, NumberingOptionsEditDeleteAndList) {
  NotesDoc n = notes_document("abcdef");
  const std::string s = std::to_string(n.story);
  for (std::size_t at : {1, 5, 9}) {
    notes_caret(n.engine, text_ref_story(n.story), at, at);
    long_doc_edit(n.engine, "endnote.insert", R"({"text":"n"})");
  }
  const Id endnote_story = *test::doc_of(n.engine).endnoteStory;
  auto endnote_text = [&] { return test::doc_of(n.engine).stories.at(endnote_story)->text; };
  long_doc_edit(n.engine, "endnote.options", R"({"style":"lowerRoman","startAt":3})");
  EXPECT_EQ(endnote_text(), "Endnotes\niii\tn\niv\tn\nv\tn");
  long_doc_edit(n.engine, "endnote.options", R"({"prefix":"[","suffix":"]","separator":" ","heading":""})");
  EXPECT_EQ(endnote_text(), "[iii] n\n[iv] n\n[v] n");
  // The current values again: no edit.
  EXPECT_EQ(
      long_doc_query(n.engine, "endnote.options", R"({"heading":"","startAt":3})"),
      R"({"heading":"","headingStyle":"[Basic Paragraph]","paraStyle":"[Basic Paragraph]","prefix":"[",)"
      R"("separator":" ","startAt":3,"style":"lowerRoman","suffix":"]"})");
  long_doc_edit(n.engine, "endnote.options", R"({"style":"arabic","startAt":1,"prefix":"","suffix":""})");

  long_doc_edit(n.engine, "endnote.edit", R"({"story":)" + s + R"(,"id":3,"text":"third"})");
  long_doc_edit(n.engine, "endnote.delete", R"({"story":)" + s + R"(,"id":2})");
  EXPECT_EQ(long_doc_query(n.engine, "endnote.list"),
            with_story_id(
                R"([{"id":1,"number":1,"story":S,"text":"n"},{"id":3,"number":2,"story":S,"text":"third"}])",
                "S", s));
  EXPECT_EQ(endnote_text(), "1 n\n2 third");
  notes_caret(n.engine, text_ref_story(n.story), 0, 0);
  EXPECT_EQ(long_doc_edit(n.engine, "endnote.insert"), R"({"frame":null,"id":4,"story":)" + s + "}");
  long_doc_edit(n.engine, "endnote.delete", R"({"story":)" + s + R"(,"id":4})");
  notes_caret(n.engine, text_ref_story(n.story), 0, 0);
  EXPECT_EQ(long_doc_edit(n.engine, "endnote.insert"), R"({"frame":null,"id":4,"story":)" + s + "}");
}

TEST(Endnotes, Refusals) {
  NotesDoc n = notes_document("abcdef");
  const std::string s = std::to_string(n.story);
  notes_caret(n.engine, text_ref_story(n.story), 2, 2);
  long_doc_edit(n.engine, "endnote.insert", R"({"text":"x"})");
  const std::string endnotes = std::to_string(*test::doc_of(n.engine).endnoteStory);
  const struct {
    const char* id;
    std::string args;
    const char* error;
  } cases[] = {
      {"endnote.options", R"({"Style":"roman"})",
       "invalid parameters for `endnote.options`: unknown option Style"},
      {"endnote.options", R"({"b":1,"a":2})", "invalid parameters for `endnote.options`: unknown option a"},
      {"endnote.options", R"({"startAt":-1})", nullptr},
      {"endnote.options", R"({"startAt":1.5})", nullptr},
      {"endnote.options", R"({"startAt":4294967296})", nullptr},
      {"endnote.options", R"({"separator":null})", nullptr},
      {"endnote.edit", R"({"story":"12"})", "invalid parameters for `endnote`: `story` required"},
      {"endnote.delete", R"({"story":12.5,"id":1})", "invalid parameters for `endnote`: `story` required"},
      {"endnote.edit", R"({"story":)" + s + "}", "invalid parameters for `endnote`: `id` required"},
      {"endnote.edit", R"({"story":424242,"id":1})", "invalid parameters for `endnote.edit`: no such story"},
      {"endnote.delete", R"({"story":)" + s + R"(,"id":9})",
       "invalid parameters for `endnote.delete`: no endnote 9"},
  };
  for (const auto& c : cases) {
    const std::string error = long_doc_refused(n.engine, c.id, c.args);
    if (c.error)
      EXPECT_EQ(error, c.error) << c.args;
    else
      EXPECT_EQ(error.rfind("invalid parameters for `endnote.options`: invalid ", 0), 0u)
          << c.args << " " << error;
  }
  // Not in the generated story, a footnote's text or without a caret.
  notes_caret(n.engine, text_ref_story(*test::doc_of(n.engine).endnoteStory), 0, 0);
  EXPECT_EQ(long_doc_refused(n.engine, "endnote.insert"),
            "invalid parameters for `endnote.insert`: the endnote frame lists the endnotes");
  notes_caret(n.engine, text_ref_footnote(n.story, 1), 0, 0);
  EXPECT_EQ(long_doc_refused(n.engine, "endnote.insert"),
            "invalid parameters for `endnote.insert`: endnotes go in story text, not tables or footnotes");
  (void)endnotes;
}

// Each of these would put a marker in the endnote story, which the same
// edit rebuilds: the command would report success and the mark vanish.
// Setting a story's text again keeps the endnotes its references stand for,
// in order, so that what is saved opens again with them.
TEST(Endnotes, SettingTheTextAgainKeepsTheEndnotesItRefersTo) {
  NotesDoc n = notes_document("abcdef");
  for (std::size_t at : {2, 6}) {
    notes_caret(n.engine, text_ref_story(n.story), at, at);
    long_doc_edit(n.engine, "endnote.insert", at == 2 ? R"({"text":"first"})" : R"({"text":"second"})");
  }
  const std::string text = main_story(n).text;
  ASSERT_EQ(main_story(n).endnotes.size(), 2u);
  json::Object args;
  args.insert_or_assign("story", json::Value(n.story));
  args.insert_or_assign("text", json::Value(text + " and more"));
  ASSERT_TRUE(run_command(n.engine, "story.setText", json::Value(args)));
  ASSERT_EQ(main_story(n).endnotes.size(), 2u);
  EXPECT_EQ(main_story(n).endnotes[0]->text.text, "first");
  EXPECT_EQ(main_story(n).endnotes[1]->text.text, "second");
  auto bytes = write_project(test::doc_of(n.engine));
  ASSERT_TRUE(bytes.has_value());
  auto back = read_project(*bytes);
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_EQ(back->stories.at(n.story)->endnotes.at(1)->text.text, "second");
  // A text with fewer references keeps the first; a reference with no endnote
  // behind it is outside text: no endnote is made of it.
  args.insert_or_assign("text", json::Value(text.substr(0, text.rfind("\xEE\x80\x8F"))));
  ASSERT_TRUE(run_command(n.engine, "story.setText", json::Value(args)));
  ASSERT_EQ(main_story(n).endnotes.size(), 1u);
  EXPECT_EQ(main_story(n).endnotes[0]->text.text, "first");
  args.insert_or_assign("text", json::Value(text + "\xEE\x80\x8F"));
  ASSERT_TRUE(run_command(n.engine, "story.setText", json::Value(args)));
  ASSERT_EQ(main_story(n).endnotes.size(), 1u);
  EXPECT_EQ(main_story(n).endnotes[0]->text.text, "first");
  EXPECT_TRUE(read_project(*write_project(test::doc_of(n.engine))).has_value());
}

// The new text is compared with the old: a reference removed takes its own
// endnote, whichever it was, and the others keep theirs; a footnote whose
// reference stays keeps its text.
TEST(Endnotes, SettingTheTextAgainDropsTheEndnoteOfTheReferenceRemoved) {
  const std::string e = "\xEE\x80\x8F";
  const struct {
    const char* what;
    std::string text;  // the old text is "ab" E "c" E "def", E the endnote references
    std::vector<std::string> endnotes;
  } cases[] = {
      {"the first reference removed", "abc" + e + "def", {"second"}},
      {"the last reference removed", "ab" + e + "cdef", {"first"}},
      {"the text between changed", "ab" + e + "XYZ" + e + "def", {"first", "second"}},
      {"the text around changed", "aZ" + e + "c" + e + "de!", {"first", "second"}},
      {"a reference typed between (no endnote behind it)",
       "ab" + e + "c!" + e + "?" + e + "def",
       {"first", "second"}},
      {"both removed", "abcdef", {}},
  };
  for (const auto& c : cases) {
    NotesDoc n = notes_document("abcdef");
    for (std::size_t at : {2, 6}) {
      notes_caret(n.engine, text_ref_story(n.story), at, at);
      long_doc_edit(n.engine, "endnote.insert", at == 2 ? R"({"text":"first"})" : R"({"text":"second"})");
    }
    notes_caret(n.engine, text_ref_story(n.story), 1, 1);
    long_doc_edit(n.engine, "footnote.insert", R"({"text":"foot"})");
    const std::string f = "\xEE\x80\x8A";
    json::Object args;
    args.insert_or_assign("story", json::Value(n.story));
    args.insert_or_assign("text", json::Value("a" + f + c.text.substr(1)));
    ASSERT_TRUE(run_command(n.engine, "story.setText", json::Value(args))) << c.what;
    std::vector<std::string> texts;
    for (const auto& note : main_story(n).endnotes) texts.push_back(note->text.text);
    EXPECT_EQ(texts, c.endnotes) << c.what;
    ASSERT_EQ(main_story(n).notes.size(), 1u) << c.what;
    EXPECT_EQ(main_story(n).notes[0]->text.text, "foot") << c.what;
    auto bytes = write_project(test::doc_of(n.engine));
    ASSERT_TRUE(bytes.has_value()) << c.what;
    EXPECT_TRUE(read_project(*bytes).has_value()) << c.what;
  }
}

// The IDML package carries no endnotes, editorial notes, bookmarks or
// tracked changes: the export names each kind it leaves out, with its count.
TEST(Endnotes, TheIdmlExportNamesTheMarksItLeavesOut) {
  NotesDoc n = notes_document("abcdef");
  const auto exported_warnings = [&] {
    auto r = run_command(n.engine, "file.exportIdml", json::Object{});
    EXPECT_TRUE(r) << fmt_command_error(r.error());
    std::vector<std::string> out;
    if (r)
      for (const json::Value& w : r->find("warnings")->as_array()) out.push_back(w.as_string());
    return out;
  };
  EXPECT_EQ(exported_warnings(), std::vector<std::string>{});
  for (std::size_t at : {2, 4}) {
    notes_caret(n.engine, text_ref_story(n.story), at, at);
    long_doc_edit(n.engine, "endnote.insert", R"({"text":"e"})");
  }
  notes_caret(n.engine, text_ref_story(n.story), 1, 1);
  long_doc_edit(n.engine, "note.new", R"({"text":"n"})");
  ASSERT_TRUE(run_command(n.engine, "bookmark.add", json::Object{}));
  ASSERT_TRUE(run_command(n.engine, "changes.track", test::obj({{"on", true}})));
  notes_caret(n.engine, text_ref_story(n.story), 0, 0);
  ASSERT_TRUE(run_command(n.engine, "text.insert", test::obj({{"text", "new "}})));
  EXPECT_EQ(exported_warnings(),
            (std::vector<std::string>{
                "IDML export left out 2 endnote(s)", "IDML export left out 1 editorial note(s)",
                "IDML export left out 1 bookmark(s)",
                "IDML export left out 1 tracked change(s), whose text is written as plain text"}));
}

// A variable the package and the text formats cannot hold goes out as its
// text, never as its marker (which, reopened, would show whichever variable
// has its number there), and the IDML export names it.
TEST(Endnotes, AVariableGoesOutAsItsTextAndTheIdmlExportNamesIt) {
  NotesDoc n = notes_document("varhere");
  ASSERT_TRUE(run_command(n.engine, "variables.define",
                          test::obj({{"name", "Mine"}, {"type", "custom"}, {"text", "VALUE"}})));
  notes_caret(n.engine, text_ref_story(n.story), 7, 7);
  ASSERT_TRUE(run_command(n.engine, "variables.insert", test::obj({{"name", "Mine"}})));
  auto idml = run_command(n.engine, "file.exportIdml", json::Object{});
  ASSERT_TRUE(idml) << fmt_command_error(idml.error());
  std::vector<std::string> warnings;
  for (const json::Value& w : idml->find("warnings")->as_array()) warnings.push_back(w.as_string());
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "IDML export left out 1 text variable(s), whose text is written as plain text"});
  for (const char* format : {"txt", "rtf", "tagged"}) {
    auto text = run_command(n.engine, "file.exportText", test::obj({{"story", n.story}, {"format", format}}));
    ASSERT_TRUE(text) << fmt_command_error(text.error());
    const std::string out = text->find("text")->as_string();
    EXPECT_NE(out.find("varhereVALUE"), std::string::npos) << format << ": " << out;
    EXPECT_FALSE(has_variable_marker(out)) << format;
  }
}

TEST(Endnotes, TheEndnoteStoryTakesNoOtherMarks) {
  NotesDoc n = notes_document("abcdef");
  notes_caret(n.engine, text_ref_story(n.story), 2, 2);
  long_doc_edit(n.engine, "endnote.insert", R"({"text":"x"})");
  const Id endnotes = *test::doc_of(n.engine).endnoteStory;
  const struct {
    const char* id;
    const char* args;
  } cases[] = {{"footnote.insert", R"({"text":"f"})"},
               {"note.new", R"({"text":"n"})"},
               {"index.addReference", R"({"topic":"Topic"})"}};
  for (const auto& c : cases) {
    notes_caret(n.engine, text_ref_story(endnotes), 0, 3);
    EXPECT_EQ(long_doc_refused(n.engine, c.id, c.args),
              std::string("invalid parameters for `") + c.id + "`: the endnote frame lists the endnotes");
  }
}

// --- Editorial notes -------------------------------------------------------------------

TEST(EditorialNotes, NewEditConvertDeleteAndList) {
  NotesDoc n = notes_document("étude de cas");
  const std::string s = std::to_string(n.story);
  notes_caret(n.engine, text_ref_story(n.story), 0, 2);  // "é" selected
  EXPECT_EQ(long_doc_edit(n.engine, "note.new", R"({"text":"check","author":"Ann"})"),
            R"({"id":1,"story":)" + s + "}");
  EXPECT_EQ(long_doc_edit(n.engine, "note.new", R"({"author":7})"), R"({"id":2,"story":)" + s + "}");
  EXPECT_EQ(text_with_marks(main_story(n).text), "é{N}{N}tude de cas");
  EXPECT_EQ(long_doc_query(n.engine, "note.list"),
            with_story_id(R"([{"at":2,"author":"Ann","id":1,"story":S,"text":"check"},)"
                          R"({"at":5,"author":"","id":2,"story":S,"text":""}])",
                          "S", s));
  long_doc_edit(n.engine, "note.edit", R"({"story":)" + s + R"(,"id":2,"text":5,"author":"Bo"})");
  long_doc_edit(n.engine, "note.edit", R"({"story":)" + s + R"x(,"id":1,"text":" (sic)"})x");
  long_doc_edit(n.engine, "note.delete", R"({"story":)" + s + R"(,"id":2})");
  EXPECT_EQ(long_doc_query(n.engine, "note.list"),
            with_story_id(R"x([{"at":2,"author":"Ann","id":1,"story":S,"text":" (sic)"}])x", "S", s));
  long_doc_edit(n.engine, "note.convertToText", R"({"story":)" + s + R"(,"id":1})");
  EXPECT_EQ(main_story(n).text, "é (sic)tude de cas");
  EXPECT_TRUE(main_story(n).editorial.empty());

  const struct {
    const char* id;
    std::string args;
    const char* error;
  } cases[] = {
      {"note.edit", R"({"id":1})", "invalid parameters for `note`: `story` required"},
      {"note.delete", R"({"story":)" + s + R"(,"id":-1})", "invalid parameters for `note`: `id` required"},
      {"note.edit", R"({"story":)" + s + R"(,"id":1})", "invalid parameters for `note.edit`: no note 1"},
      {"note.convertToText", R"({"story":)" + s + R"(,"id":1})",
       "invalid parameters for `note.convertToText`: no note 1"},
      {"note.delete", R"({"story":424242,"id":1})", "invalid parameters for `note.delete`: no such story"},
  };
  for (const auto& c : cases) EXPECT_EQ(long_doc_refused(n.engine, c.id, c.args), c.error) << c.args;
  notes_caret(n.engine, text_ref_footnote(n.story, 1), 0, 0);
  EXPECT_EQ(long_doc_refused(n.engine, "note.new"),
            "invalid parameters for `note.new`: notes go in story text");
}

}  // namespace
}  // namespace pm
