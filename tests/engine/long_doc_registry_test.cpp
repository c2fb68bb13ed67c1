// The registry rows of the footnote, endnote, editorial-note, contents and
// index families: ids in registry order with their titles, menus, help
// texts, flags and availability checks.

#include <gtest/gtest.h>

#include <string>

#include "engine/availability.h"
#include "engine/cmd/index/index.h"
#include "engine/cmd/notes/footnotes.h"
#include "engine/cmd/toc/toc.h"
#include "engine/registry.h"

namespace pm {
namespace {

struct LongDocRow {
  const char* id;
  const char* title;
  const char* menu;  // top level first, joined by " > "
  const char* help;
  Availability available;
  bool changes_state;
  bool edits_document;
};

std::string long_doc_menu(const CommandSpec& spec) {
  std::string out;
  for (std::string_view part : spec.menu) out += (out.empty() ? "" : " > ") + std::string(part);
  return out;
}

void expect_long_doc_rows(const char* first_after, const std::vector<LongDocRow>& rows) {
  const auto all = command_registry();
  std::size_t at = 0;
  while (at < all.size() && all[at].id != first_after) ++at;
  ASSERT_LT(at, all.size()) << first_after;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_LT(at + 1 + i, all.size());
    const CommandSpec& spec = all[at + 1 + i];
    const LongDocRow& row = rows[i];
    EXPECT_EQ(spec.id, row.id);
    EXPECT_EQ(spec.title, row.title) << row.id;
    EXPECT_EQ(long_doc_menu(spec), row.menu) << row.id;
    EXPECT_EQ(spec.help, row.help) << row.id;
    EXPECT_FALSE(spec.shortcut.has_value()) << row.id;
    EXPECT_EQ(spec.available, row.available) << row.id;
    EXPECT_EQ(spec.changes_state, row.changes_state) << row.id;
    EXPECT_EQ(spec.edits_document, row.edits_document) << row.id;
  }
}

TEST(LongDocRegistry, EndnoteAndNoteRowsFollowTheEditFamily) {
  expect_long_doc_rows(
      "edit.duplicate",
      {
          {"endnote.insert", "Insert Endnote", "Type",
           "{text?} — a reference at the insertion point; the first one makes the endnote frame on a "
           "new last page → "
           "{story, id, frame}",
           require_text_caret, true, true},
          {"endnote.edit", "Edit Endnote", "", "{story, id, text}", require_document, true, true},
          {"endnote.delete", "Delete Endnote", "", "{story, id} — removes the reference and its text",
           require_document, true, true},
          {"endnote.list", "Endnotes", "", "{} → [{story, id, number, text}] in numbering order",
           require_document, false, false},
          {"endnote.options", "Document Endnote Options…", "Type",
           "{style?: arabic|upperRoman|lowerRoman|upperLetters|lowerLetters, startAt?, prefix?, "
           "suffix?, heading?, "
           "headingStyle?, paraStyle?, separator?} → the options",
           require_document, true, true},
          {"note.new", "New Note", "Type > Notes", "{text, author?} — at the insertion point → {story, id}",
           require_text_caret, true, true},
          {"note.edit", "Edit Note", "", "{story, id, text?, author?}", require_document, true, true},
          {"note.delete", "Delete Note", "Type > Notes", "{story, id}", require_document, true, true},
          {"note.convertToText", "Convert Note to Text", "Type > Notes",
           "{story, id} — the note's text replaces its anchor", require_document, true, true},
          {"note.list", "Notes", "", "{} → [{story, id, at, author, text}] in story order", require_document,
           false, false},
      });
  EXPECT_EQ(command_registry()[52].id, "note.list");  // 1-based registry position 53
}

TEST(LongDocRegistry, ContentsFootnoteAndIndexRows) {
  expect_long_doc_rows(
      "variables.insert",
      {
          {"toc.generate", "Table of Contents…", "Layout",
           "{entries: [{style, level?: 1}] | styles: [names], title?: \"Contents\", pageNumbers?: true, "
           "page?: 1-based "
           "page for a new frame (its margins), rect?: [x0,y0,x1,y1] (spread coords)} → {story, entries}",
           require_document, true, true},
          {"toc.update", "Update Table of Contents", "Layout",
           "{} — regenerate the existing table of contents", require_toc, true, true},
          {"toc.entries", "Table of Contents Entries", "",
           "{entries | styles} → [{level, text, page}] without changing the document", require_document,
           false, false},
          {"footnote.insert", "Insert Footnote", "Type",
           "{text?} — a footnote reference at the insertion point; the caret moves into the new footnote's "
           "text",
           footnote_insert_available, true, true},
          {"footnote.options", "Document Footnote Options…", "Type",
           "{style?: arabic|upperRoman|lowerRoman|upperLetters|lowerLetters|symbols, startAt?, restart?: "
           "never|page|spread|section, prefix?, suffix?, affixIn?: none|reference|text|both, refPosition?: "
           "superscript|subscript|normal|otSuperscript, refCharStyle?, paraStyle?, separator?, spaceBefore?, "
           "spaceBetween?, firstBaseline?, firstBaselineMin?, spanColumns?, rule?: {on, weight, color, tint, "
           "width, "
           "offset, leftIndent}} → the options (no params: just read them)",
           require_document, true, true},
          {"footnote.list", "Footnotes", "", "{story?} → [{story, id, index, anchor, text}] in story order",
           require_document, false, false},
          {"footnote.setText", "Set Footnote Text", "", "{story, id, text} — replaces the footnote's text",
           require_document, true, true},
          {"footnote.delete", "Delete Footnote", "",
           "{story, id} — deletes the reference (and so the footnote)", require_document, true, true},
          {"footnote.goToReference", "Go to Footnote Reference", "Type",
           "{} — from footnote text, puts the caret after the footnote's reference",
           footnote_reference_available, true, false},
      });
  expect_long_doc_rows(
      "xref.setFormat",
      {
          {"index.addReference", "New Page Reference…", "Layout > Index",
           "{topics?: [level 1..4] | topic?: \"Level 1 > Level 2\" (default: the selected text), "
           "sort?: [keys], range?: "
           "currentPage|toEndOfStory|suppressPageRange|nextParagraphs|see|seeAlso, paragraphs?: n, "
           "target?: topic for "
           "see/seeAlso} — a marker at the insertion point",
           require_index_caret, true, true},
          {"index.list", "Index Page References", "", "{} → [{story, pos, topics, range, page}]",
           require_document, false, false},
          {"index.generate", "Generate Index…", "Layout > Index",
           "{title?: \"Index\", sectionHeadings?: true, runIn?: false, page?: 1-based page for a new "
           "frame, rect?: "
           "[x0,y0,x1,y1]} — replaces the existing index → {story, entries}",
           require_document, true, true},
          {"index.update", "Update Index", "Layout > Index", "{} — regenerate the existing index",
           require_index, true, true},
      });
}

}  // namespace
}  // namespace pm
