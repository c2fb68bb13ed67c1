#pragma once
// Footnotes of one story while it is composed: the numbers of its reference
// markers (restarting by page, spread or section), the notes composed to
// the width of the column that holds their reference, the room a column
// keeps for them, and, once the story is set, the notes stacked at the
// bottom of their columns under a separator rule.
//
// A note is always placed whole in the column of its reference; a line
// whose notes do not fit in its column moves to the next one. The n-th
// reference marker stands for the n-th note of the story; when the counts
// differ, nothing here is done and the references show "#".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/shared.h"
#include "compose/chain.h"
#include "compose/cluster.h"
#include "compose/composed.h"
#include "compose/flow_state.h"
#include "compose/queries.h"

namespace pm {

struct Document;
struct Story;
struct Footnote;
class FontCatalogue;

// A note accepted with a line, waiting to be placed when the story is done.
struct PendingFootnote {
  Shared<ComposedStory> composed;
  std::uint64_t noteIndex = 0;  // in the story's notes
  std::uint64_t frame = 0;      // in the story's frame chain
  std::uint64_t column = 0;     // in that frame's columns
  double height = 0;
};

// A composed note and its height, as the cache keeps them.
struct ComposedNote {
  Shared<ComposedStory> composed;
  double height = 0;
};

struct NoteCacheKey {
  std::string lead;  // number text and separator
  std::uint64_t noteIndex = 0;
  std::uint64_t widthBits = 0;  // the column width's exact bit pattern
  friend bool operator==(const NoteCacheKey&, const NoteCacheKey&) = default;
};

struct NoteCacheKeyHash {
  std::size_t operator()(const NoteCacheKey& k) const noexcept;
};

// The footnote work of one composition of one story.
struct FootnoteState {
  bool keyKnown = false;  // restart key of the last numbered reference
  std::uint64_t key = 0;
  std::vector<std::uint64_t> offsets;  // of every reference marker, ascending
  std::vector<std::uint32_t> numbers;  // one per reference
  std::vector<PendingFootnote> pending;
  std::vector<Shared<Footnote>> notes;  // the story's notes, in marker order
  std::unordered_map<NoteCacheKey, ComposedNote, NoteCacheKeyHash> cache;
  std::uint32_t next = 1;
  ComposeNested compose = nullptr;  // for the notes; set by the composer
};

// Whether the story's references are numbered and its notes placed: it has
// references, as many as notes.
inline bool footnotes_active(const FootnoteState& state) { return !state.numbers.empty(); }

// What a rollback to the start of a paragraph restores.
struct FootnoteCheckpoint {
  bool keyKnown = false;
  std::uint64_t key = 0;
  std::uint32_t next = 1;
  std::size_t pending = 0;
  friend bool operator==(const FootnoteCheckpoint&, const FootnoteCheckpoint&) = default;
};
FootnoteCheckpoint footnote_checkpoint(const FootnoteState& state);
void restore_footnote_checkpoint(FootnoteState& state, const FootnoteCheckpoint& checkpoint);

FootnoteState start_footnote_state(const Document& doc, const Story& story);

// Numbers the references in [start, end) and records their texts, the
// reference position and the reference style in `context`. `page` is the
// page of the frame the paragraph starts in, when known.
void number_footnote_references(FootnoteState& state, const Document& doc, std::uint64_t start,
                                std::uint64_t end, std::optional<std::uint64_t> page,
                                StoryShapeContext& context);

// The notes referenced by the clusters of a candidate line, each once, in
// line order.
std::vector<std::uint64_t> footnotes_in_line(const FootnoteState& state, std::span<const ShapedCluster> line);

// The note composed into a column `width` wide on the page of `slot`, with
// its height; cached by number text, note and width.
ComposedNote compose_footnote(FootnoteState& state, const Document& doc, std::uint64_t note, double width,
                              const FrameSlot* slot, const ComposeOptions& options, FontCatalogue& catalogue);

// The room column (frame, column) keeps below its body text for its
// pending notes and for the notes of a candidate line, in an empty column
// too: a line whose notes do not fit moves on.
double footnote_room(FootnoteState& state, const Document& doc, std::uint64_t frame, std::uint64_t column,
                     std::span<const std::uint64_t> line_notes, double width, const FrameSlot* slot,
                     const ComposeOptions& options, FontCatalogue& catalogue);

// After a line is accepted in (frame, column): its notes that are not
// pending yet become pending there.
void accept_line_footnotes(FootnoteState& state, const Document& doc, std::uint64_t frame,
                           std::uint64_t column, std::span<const std::uint64_t> line_notes, double width,
                           const FrameSlot* slot, const ComposeOptions& options, FontCatalogue& catalogue);

// Stacks the pending notes at the bottom of their columns in `out.frames`,
// with the separator rule above each stack. `columns` holds each frame's
// column rectangles.
void place_footnotes(const FootnoteState& state, const Document& doc, std::size_t slot_count,
                     const std::vector<std::vector<Rect>>& columns, ComposedStory& out);

// Where the caret stands at `offset` in the text of note `note_id`: in the
// frame that holds the note, in that frame's coordinates.
std::optional<CaretPosition> footnote_caret_position(const ComposedStory& story, Id note_id,
                                                     std::uint64_t offset);

// The note under a point of a frame, and the offset in its text there.
struct NoteHit {
  Id noteId = 0;
  std::uint64_t offset = 0;
  friend bool operator==(const NoteHit&, const NoteHit&) = default;
};
std::optional<NoteHit> footnote_offset_at_point(const ComposedStory& story, std::uint64_t frame, double x,
                                                double y);

}  // namespace pm
