#pragma once
// One story as HTML blocks, one per paragraph: paragraph and character
// styles as classes (or the elements their export tags name), a run's own
// overrides as inline declarations, superscript, subscript and strike as
// <sup>, <sub> and <s>. Tables become <table>s of their cells' paragraphs,
// footnotes and endnotes numbered note references, hyperlinks <a href>.
// What markup cannot hold (anchored frames, cross-references) is counted.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/id.h"
#include "doc/story_kinds.h"
#include "epub/markup.h"

namespace pm {

struct Document;
struct Story;

// The class maps of the paragraph and the character styles, as the
// stylesheet builds them.
struct StyleClasses {
  ClassMap paragraph;
  ClassMap character;
};
StyleClasses style_classes(const Document& doc);

// What markup does with each kind of thing story text and the document
// carry (story_kinds.h); a named kind is counted and named by
// `export_warnings`, the count in place of {}. A variable's text stands in
// for its marker.
inline constexpr std::array<StoryKindRow, kStoryKindCount> kEpubStoryKinds{{
    {StoryKind::PageNumber, KindOut::Named, "{} page number(s) left out"},
    {StoryKind::Section, KindOut::Named, "{} section marker(s) left out"},
    {StoryKind::ColumnBreak, KindOut::Named, "{} column, frame or page break(s) left out"},
    {StoryKind::FrameBreak, KindOut::Named, "{} column, frame or page break(s) left out"},
    {StoryKind::PageBreak, KindOut::Named, "{} column, frame or page break(s) left out"},
    {StoryKind::IndentToHere, KindOut::Named, "{} indent-to-here mark(s) left out"},
    {StoryKind::RightIndentTab, KindOut::Named, "{} right indent tab(s) left out"},
    {StoryKind::NextPageNumber, KindOut::Named, "{} page number(s) left out"},
    {StoryKind::PreviousPageNumber, KindOut::Named, "{} page number(s) left out"},
    {StoryKind::Table, KindOut::Written},
    {StoryKind::Footnote, KindOut::Written},
    {StoryKind::Anchor, KindOut::Named, "{} text anchor(s) left out"},
    {StoryKind::Xref, KindOut::Named, "{} cross-reference(s) left out"},
    {StoryKind::Index, KindOut::Named, "{} index marker(s) left out"},
    {StoryKind::Object, KindOut::Named, "{} anchored frame(s) left out"},
    {StoryKind::Endnote, KindOut::Written},
    {StoryKind::Editorial, KindOut::Named, "{} editorial note(s) left out"},
    {StoryKind::Variable, KindOut::Written},
    {StoryKind::CellPicture, KindOut::Written},
    {StoryKind::Condition, KindOut::Named,
     "the conditions of {} run(s) left out; text under hidden conditions is not written"},
    {StoryKind::Bookmark, KindOut::Named, "{} bookmark(s) left out"},
    {StoryKind::TrackedChange, KindOut::Named, "{} tracked change(s) written as accepted"},
    {StoryKind::XmlTag, KindOut::Named, "{} XML tag(s) left out"},
    {StoryKind::Hyperlink, KindOut::Written},  // those it cannot carry are counted in `links`
    {StoryKind::LiveCaption, KindOut::Named, "{} live caption link(s) left out; their text is written"},
    {StoryKind::Button, KindOut::Named, "{} button action(s) left out"},
}};
static_assert(story_kind_rows_complete(kEpubStoryKinds), "one row per story kind, in list order");

// What an export could not write, counted; `export_warnings` names them.
struct ExportLosses {
  // The named kinds but anchored frames and cross-references, counted below.
  StoryKindCounts kinds{};
  std::size_t anchoredFrames = 0;
  std::size_t crossReferences = 0;  // their text is composed for pages only
  std::size_t textOnPaths = 0;
  std::size_t links = 0;   // addresses of other schemes, links on text frames, pages without content
  std::size_t images = 0;  // placed files that could not be read
  std::size_t svgAsPng = 0;
  std::size_t drawnShapes = 0;  // rectangles, ovals, lines and paths that hold no text or picture
};
std::vector<std::string> export_warnings(const ExportLosses& losses);

// How notes are written: EPUB 3 note references to <aside>s, or, in a web
// page, references to a list of notes with links back.
enum class NoteMarkup : std::uint8_t { Epub, Html };

// What a document's stories share while they are written: the classes, the
// note numbers, the notes waiting to be written and the losses.
struct MarkupContext {
  explicit MarkupContext(const Document& d, NoteMarkup n = NoteMarkup::Epub);

  const Document& doc;
  StyleClasses classes;
  NoteMarkup notes;
  // The fragment ("page3") that stands where a page's content begins; none
  // when nothing of that page is written.
  std::function<std::optional<std::string>(std::uint64_t page)> page_anchor;
  // The src of a picture inside a table cell; none when it cannot be stored.
  std::function<std::optional<std::string>(Id asset)> image_src;

  std::uint32_t footnotes = 0;  // written so far
  std::uint32_t endnotes = 0;
  std::string pending_footnotes;  // asides written after the current section
  std::string pending_endnotes;   // written at the end of the body
  ExportLosses losses;
};

// Empty when the document has no story of that id. Notes are written into
// the context's pending lists.
std::string story_markup(const Document& doc, Id story);
std::string story_markup(MarkupContext& context, Id story);
std::string story_markup(MarkupContext& context, const Story& story, Id story_id);

// The notes the context holds, as the markup ends a section (footnotes) or
// the body (endnotes); empties the lists.
std::string take_footnotes(MarkupContext& context);
std::string take_endnotes(MarkupContext& context);

}  // namespace pm
