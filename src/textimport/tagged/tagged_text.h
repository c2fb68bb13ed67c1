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
#include "textimport/imported_text.h"

namespace pm {

// UTF-16 after its byte-order mark, else UTF-8 (invalid bytes as U+FFFD,
// leading byte-order marks dropped).
std::string decode_tagged_text(std::string_view bytes);
// The data begins, after white space in its first 64 bytes, with a header
// tag ("<ASCII-", "<UNICODE-" or "<ANSI-").
bool is_tagged_text(std::string_view bytes);
// Tags not kept are counted in one notice. Fails only past the paragraph
// cap.
Result<ImportedText, TextImportError> import_tagged_text(std::string_view bytes);

// What tagged text does with each kind (see text_export.h): the breaks,
// page numbers and other marks of their own it writes as character codes,
// which it reads back; a table's and a note's markers stay, their content
// is named.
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
     "The text of {} footnote(s) and endnote(s) was left out: tagged text keeps only their markers."},
    {StoryKind::Anchor, KindOut::Named, "{} text anchor(s) were left out."},
    {StoryKind::Xref, KindOut::Written},  // its text, the page unknown
    {StoryKind::Index, KindOut::Named, "{} index marker(s) were left out."},
    {StoryKind::Object, KindOut::Named, "{} anchored object(s) were left out."},
    {StoryKind::Endnote, KindOut::Named,
     "The text of {} footnote(s) and endnote(s) was left out: tagged text keeps only their markers."},
    {StoryKind::Editorial, KindOut::Named, "{} editorial note(s) were left out."},
    {StoryKind::Variable, KindOut::Written},  // its text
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
// `warnings` when given.
std::string export_tagged_text(const Document& doc, const Story& story,
                               std::vector<std::string>* warnings = nullptr);

}  // namespace pm
