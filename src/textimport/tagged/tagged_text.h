#pragma once
// Tagged text: plain text with formatting in angle-bracket tags (paragraph
// and character style names, font, face, size, character codes). Read with
// the tags it keeps, written with the same tags.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "doc/document.h"
#include "doc/story.h"
#include "doc/story_kinds.h"
#include "doc/text/outside_text.h"
#include "textimport/imported_text.h"

namespace pm {

// UTF-16 after its byte-order mark, else UTF-8 as it is (leading
// byte-order marks dropped): what is not UTF-8 (a lone surrogate as the
// three bytes that would encode it) is kept for the reader to mend and
// count.
std::string decode_tagged_text(std::string_view bytes);
// The data begins, after white space in its first 64 bytes, with a header
// tag ("<ASCII-", "<UNICODE-" or "<ANSI-").
bool is_tagged_text(std::string_view bytes);
// The marks the writer puts as character-code tags and the reader takes
// back as marks: those that stand alone, with no record behind them (page
// numbers, the section name, breaks, indents). Any other mark in the file,
// and every mark written as the character itself, becomes U+FFFD, counted.
// A variable's marker is not one of them: its number is the document's.
inline bool is_tagged_own_mark(char32_t c) { return is_mark_without_record(c) && c < kMarkFirstVariable; }
// Tags not kept are counted in one notice. Fails only past the paragraph
// cap.
Result<ImportedText, TextImportError> import_tagged_text(std::string_view bytes);
// It makes at most imported_paragraphs_allowed(its text's bytes, this)
// paragraphs. The smallest paragraph our writer writes is a line end and a
// style whose name keeps none of its characters: "\r\n<ParaStyle:>", 14
// bytes.
inline constexpr std::uint64_t kTaggedBytesPerParagraph = 8;

// What tagged text does with each kind (see text_export.h): the marks
// that stand alone (page numbers, the section name, breaks, indents) it
// writes as the program's own character codes, which its reader takes back
// (is_tagged_own_mark); every other kind it leaves out is named, a table's
// and a note's marker with its content.
inline constexpr std::array<StoryKindRow, kStoryKindCount> kTaggedTextStoryKinds{{
    {StoryKind::PageNumber, KindOut::Written},
    {StoryKind::Section, KindOut::Written},
    {StoryKind::ColumnBreak, KindOut::Written},
    {StoryKind::FrameBreak, KindOut::Written},
    {StoryKind::PageBreak, KindOut::Written},
    {StoryKind::IndentToHere, KindOut::Written},
    {StoryKind::RightIndentTab, KindOut::Written},
    {StoryKind::NextPageNumber, KindOut::Written},
    {StoryKind::PreviousPageNumber, KindOut::Written},
    {StoryKind::Table, KindOut::Named, "{} table(s) were left out: tagged text holds no tables."},
    {StoryKind::Footnote, KindOut::Named,
     "The markers and text of {} footnote(s) and endnote(s) were left out."},
    {StoryKind::Anchor, KindOut::Named, "{} text anchor(s) were left out."},
    {StoryKind::Xref, KindOut::Named, "{} cross-reference(s) were written as their text."},
    {StoryKind::Index, KindOut::Named, "{} index marker(s) were left out."},
    {StoryKind::Object, KindOut::Named, "{} anchored object(s) were left out."},
    {StoryKind::Endnote, KindOut::Named,
     "The markers and text of {} footnote(s) and endnote(s) were left out."},
    {StoryKind::Editorial, KindOut::Named, "{} editorial note(s) were left out."},
    {StoryKind::Variable, KindOut::Named, "{} text variable(s) were written as their text."},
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
static_assert(story_kind_rows_complete(kTaggedTextStoryKinds), "one row per story kind, in list order");

// The story as tagged text; only the document's conditions are read. What
// tagged text cannot hold (tables, note texts, underline) is named in
// `warnings` when given. A paragraph its reader would refuse, measured as it
// is written (a variable's or a cross-reference's text in it), is not
// written: the failure names it, as the other text exports do.
Result<std::string> export_tagged_text(const Document& doc, const Story& story,
                                       std::vector<std::string>* warnings = nullptr);

}  // namespace pm
