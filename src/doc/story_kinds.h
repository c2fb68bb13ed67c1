#pragma once
// The kinds of thing story text carries besides its characters, in one
// list: each marker character of story_marks.h in code point order, then the
// records and attributes that ride on runs, cells and page items. A writer
// of story text keeps one row per kind, saying whether its format holds the
// kind or its warnings name it; the rows are checked against this list when
// the writer is built, so a kind added here without a row fails to build.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/story_marks.h"

namespace pm {

struct Document;
struct Story;

enum class StoryKind : std::uint8_t {
  // The marks U+E000 to U+E010, in that order.
  PageNumber,
  Section,
  ColumnBreak,
  FrameBreak,
  PageBreak,
  IndentToHere,
  RightIndentTab,
  NextPageNumber,
  PreviousPageNumber,
  Table,
  Footnote,
  Anchor,
  Xref,
  Index,
  Object,
  Endnote,
  Editorial,
  Variable,       // U+E100 + the variable's index
  CellPicture,    // a table cell's picture
  Condition,      // the conditions a run is shown under
  Bookmark,       // a bookmark of the document's
  TrackedChange,  // a run's change mark
  XmlTag,         // a run's or a page item's XML tag
  Hyperlink,      // a link whose source is text or an item
  LiveCaption,    // a caption's live link to its item
  Button,         // a button's action
};

inline constexpr std::size_t kStoryKindCount = std::size_t(StoryKind::Button) + 1;

// The kinds in list order, and each one's name.
inline constexpr std::array<std::string_view, kStoryKindCount> kStoryKindNames{"page number",
                                                                               "section marker",
                                                                               "column break",
                                                                               "frame break",
                                                                               "page break",
                                                                               "indent to here",
                                                                               "right indent tab",
                                                                               "next page number",
                                                                               "previous page number",
                                                                               "table",
                                                                               "footnote",
                                                                               "text anchor",
                                                                               "cross-reference",
                                                                               "index marker",
                                                                               "anchored object",
                                                                               "endnote",
                                                                               "editorial note",
                                                                               "text variable",
                                                                               "picture in a cell",
                                                                               "condition",
                                                                               "bookmark",
                                                                               "tracked change",
                                                                               "XML tag",
                                                                               "hyperlink",
                                                                               "live caption",
                                                                               "button action"};

// The marker of a mark kind (a variable's: that of the first variable);
// 0 for a kind that is no marker.
constexpr char32_t story_kind_mark(StoryKind k) {
  if (k <= StoryKind::Editorial) return kMarkPageNumber + static_cast<char32_t>(k);
  return k == StoryKind::Variable ? kMarkFirstVariable : 0;
}
static_assert(story_kind_mark(StoryKind::Table) == kMarkTable &&
                  story_kind_mark(StoryKind::Footnote) == kMarkFootnote &&
                  story_kind_mark(StoryKind::Anchor) == kMarkAnchor &&
                  story_kind_mark(StoryKind::Xref) == kMarkXref &&
                  story_kind_mark(StoryKind::Index) == kMarkIndex &&
                  story_kind_mark(StoryKind::Object) == kMarkObject &&
                  story_kind_mark(StoryKind::Endnote) == kMarkEndnote &&
                  story_kind_mark(StoryKind::Editorial) == kMarkEditorial,
              "the mark kinds follow the markers of story_marks.h");

// The kind of a marker character; none (kStoryKindCount) for other text.
constexpr StoryKind story_kind_of_mark(char32_t c) {
  if (c >= kMarkPageNumber && c <= kMarkEditorial) return static_cast<StoryKind>(c - kMarkPageNumber);
  if (c >= kMarkFirstVariable && c <= kMarkLastVariable) return StoryKind::Variable;
  return static_cast<StoryKind>(kStoryKindCount);
}

// Whether the kind lives in a story (its text, runs and cells) rather than
// on page items or the document, which a writer of one story never sees.
constexpr bool story_kind_in_story(StoryKind k) {
  return k != StoryKind::LiveCaption && k != StoryKind::Button && k != StoryKind::Bookmark;
}

// What a writer does with a kind: writes it in its format, names it in its
// warnings with a count, or never meets it (a kind of page items or the
// document, in a writer of one story).
enum class KindOut : std::uint8_t { Written, Named, NotMet };

struct StoryKindRow {
  StoryKind kind;
  KindOut out;
  std::string_view what = {};  // the warning's words for a named kind
};

// Whether `rows` names `kind` in its writer's warnings.
constexpr bool kind_named(std::span<const StoryKindRow> rows, StoryKind kind) {
  return rows[static_cast<std::size_t>(kind)].out == KindOut::Named;
}

// Whether `rows` has one row per kind in list order, words for exactly the
// named kinds, and "not met" only for kinds outside stories.
template <std::size_t N>
constexpr bool story_kind_rows_complete(const std::array<StoryKindRow, N>& rows) {
  if (N != kStoryKindCount) return false;
  for (std::size_t i = 0; i < N; ++i) {
    const StoryKindRow& r = rows[i];
    if (r.kind != static_cast<StoryKind>(i)) return false;
    if ((r.out == KindOut::Named) == r.what.empty()) return false;
    if (r.out == KindOut::NotMet && story_kind_in_story(r.kind)) return false;
  }
  return true;
}

// How many of each kind a writer left out, by kind.
using StoryKindCounts = std::array<std::uint64_t, kStoryKindCount>;

// Adds the kinds of `story` (its cells' too, unless `cells` is false) that
// ride on runs and cells rather than markers, where `rows` names them: runs
// under conditions, stretches of tracked changes, XML tags, cells' pictures,
// and the hyperlinks whose source is its text.
void count_run_kinds(const Document& doc, const Story& story, std::span<const StoryKindRow> rows,
                     StoryKindCounts& counts, bool cells = true);
// Adds the kinds of the document's page items (grouped ones too) and the
// document itself where `rows` names them: live captions, buttons, XML tags
// on items, bookmarks.
void count_item_kinds(const Document& doc, std::span<const StoryKindRow> rows, StoryKindCounts& counts);

// One warning for each named row's words whose kinds have a count, the
// count in place of "{}"; named rows with the same words give one warning,
// their counts summed.
void name_kinds_left_out(std::span<const StoryKindRow> rows, const StoryKindCounts& counts,
                         std::vector<std::string>* warnings);

}  // namespace pm
