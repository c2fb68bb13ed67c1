#pragma once
// A story written out as plain text (CR LF between paragraphs, tables as
// tab-separated rows) or as 7-bit RTF with a font table and paragraph and
// character formatting.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "doc/document.h"
#include "doc/story.h"
#include "doc/story_kinds.h"
#include "doc/text/paragraph_bound.h"

namespace pm {

// What each writer does with each kind of thing story text carries
// (story_kinds.h): what it leaves out, or writes as a text that its reader
// takes back as text only, is counted and named in `warnings` when given,
// the count in place of {} (named rows with the same words give one
// warning). Text stands in for a text variable's marker, a
// cross-reference's, a page number's ("#") and a right indent tab's (a
// tab), and rows of cells for a table; no marker is written as it is.
inline constexpr std::string_view kPageNumbersAsText = "{} page number(s) were written as \"#\".";
inline constexpr std::string_view kXrefsAsText = "{} cross-reference(s) were written as their text.";
inline constexpr std::string_view kVariablesAsText = "{} text variable(s) were written as their text.";
inline constexpr std::string_view kNotesLeftOut =
    "The markers and text of {} footnote(s) and endnote(s) were left out.";
inline constexpr std::array<StoryKindRow, kStoryKindCount> kPlainTextStoryKinds{{
    {StoryKind::PageNumber, KindOut::Named, kPageNumbersAsText},
    {StoryKind::Section, KindOut::Named, "{} section marker(s) were left out."},
    {StoryKind::ColumnBreak, KindOut::Named, "{} column break(s) were left out."},
    {StoryKind::FrameBreak, KindOut::Named, "{} frame break(s) were left out."},
    {StoryKind::PageBreak, KindOut::Named, "{} page break(s) were left out."},
    {StoryKind::IndentToHere, KindOut::Named, "{} indent-to-here mark(s) were left out."},
    {StoryKind::RightIndentTab, KindOut::Named, "{} right indent tab(s) were written as tabs."},
    {StoryKind::NextPageNumber, KindOut::Named, kPageNumbersAsText},
    {StoryKind::PreviousPageNumber, KindOut::Named, kPageNumbersAsText},
    {StoryKind::Table, KindOut::Named, "{} table(s) were written as rows of tab-separated cells."},
    {StoryKind::Footnote, KindOut::Named, kNotesLeftOut},
    {StoryKind::Anchor, KindOut::Named, "{} text anchor(s) were left out."},
    {StoryKind::Xref, KindOut::Named, kXrefsAsText},
    {StoryKind::Index, KindOut::Named, "{} index marker(s) were left out."},
    {StoryKind::Object, KindOut::Named, "{} anchored object(s) were left out."},
    {StoryKind::Endnote, KindOut::Named, kNotesLeftOut},
    {StoryKind::Editorial, KindOut::Named, "{} editorial note(s) were left out."},
    {StoryKind::Variable, KindOut::Named, kVariablesAsText},
    {StoryKind::CellPicture, KindOut::Named, "{} picture(s) in table cells were left out."},
    {StoryKind::Condition, KindOut::Named,
     "The conditions of {} run(s) were left out; text under hidden conditions is not written."},
    {StoryKind::Bookmark, KindOut::NotMet},
    {StoryKind::TrackedChange, KindOut::Named, "{} tracked change(s) were written as accepted."},
    {StoryKind::XmlTag, KindOut::Named, "{} XML tag(s) were left out."},
    {StoryKind::Hyperlink, KindOut::Named, "{} hyperlink(s) were left out; their text is written."},
    {StoryKind::LiveCaption, KindOut::NotMet},
    {StoryKind::Button, KindOut::NotMet},
}};
// RTF holds the formatting plain text drops, not these kinds.
inline constexpr std::array<StoryKindRow, kStoryKindCount> kRtfStoryKinds = kPlainTextStoryKinds;
static_assert(story_kind_rows_complete(kPlainTextStoryKinds), "one row per story kind, in list order");

// Each paragraph is measured as it is written, in the bytes its reader
// takes back (a variable's or a cross-reference's text, a table's cells
// joined in a row included): a text holding one that the place would refuse
// (kMaxOutsideParagraphBytes) is not made, and the failure names it ("the
// text was not written: row 1 of table 3, in paragraph 2 of story 7, would
// be written … bytes long, with a table's cells joined in it; …").
Result<std::string> export_plain_text(const Document& doc, const Story& story,
                                      std::vector<std::string>* warnings = nullptr);
Result<std::string> export_rtf(const Document& doc, const Story& story,
                               std::vector<std::string>* warnings = nullptr);
// "the text was not written: " and the paragraph the measure found.
Error too_long_written_text_error(const WrittenParagraphs& written);

// The text a writer without a layout puts for the marks that stand for
// text: a variable's value, a cross-reference's text with "?" for its page,
// "#" for a page number, a tab for a right indent tab; nothing for others.
class StoryMarkTexts {
 public:
  StoryMarkTexts(const Document& doc, const Story& story);
  // Of the marker `marker`, of kind `kind`, at `offset`.
  std::string text(StoryKind kind, char32_t marker, std::size_t offset) const;
  std::string variable(char32_t marker) const;
  std::string xref(std::size_t offset) const;  // of the marker at `offset`

 private:
  const Document& doc_;
  const Story& story_;
  std::vector<std::size_t> xrefs_;  // marker offsets, in order
};

// `story` as plain text (paragraphs joined by `separator`, each table as
// rows of tab-separated cells), the kinds `rows` names counted; each line
// measured in `written` when given (the story's frame entered).
std::string story_plain_text(const Document& doc, const Story& story, std::span<const StoryKindRow> rows,
                             StoryKindCounts& counts, std::string_view separator,
                             WrittenParagraphs* written = nullptr);

// (start, end) of every run whose own change mark is "deleted".
std::vector<std::pair<std::size_t, std::size_t>> deleted_run_ranges(const std::vector<CharRun>& runs);
// One string per row in [first, end): the cells' text as `cell_text` gives
// it, joined by tabs, line feeds inside a cell as spaces.
std::vector<std::string> table_row_texts(const Table& table, std::size_t first, std::size_t end,
                                         const std::function<std::string(const Story&)>& cell_text);
// The run's conditions are all document conditions that are hidden.
bool hidden_by_conditions(const Document& doc, const std::vector<std::string>& conditions);

}  // namespace pm
