#pragma once
// The story composer: walks a story paragraph by paragraph, shapes and breaks
// each one and places its lines into the columns of the frame chain, moving
// on to the next column and frame when one is full, until the text ends or
// the frames run out (overset). Keep options may send it back to an earlier
// paragraph (a rollback); a budget bounds how often.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/shared.h"
#include "compose/chain.h"
#include "compose/composed.h"
#include "compose/flow_state.h"
#include "compose/keeps.h"
#include "compose/linebreak.h"
#include "compose/marker_text.h"

namespace pm {

struct Document;
struct Story;
class FontCatalogue;

// Where the paragraph loop stood at the start of a paragraph.
struct ParagraphCheckpoint {
  FlowState flow;
  std::uint64_t listCounter = 0;
  std::size_t lines = 0;  // of the composed frame the flow is in (0 past the chain)
  std::size_t decorations = 0;
  std::size_t tables = 0;
  friend bool operator==(const ParagraphCheckpoint&, const ParagraphCheckpoint&) = default;
};

// Where a paragraph's lines stand in a composition, when a later one may
// take them over: the paragraph was set in one column from its first line,
// in a frame without text wrap, as its own text and format alone decide (no
// marker characters, list label, notes, nested line styles or forced
// break). Placed again in a column of the same x and width, with the same
// text and format, it breaks into the same lines; only their baselines,
// column and text offsets can differ.
struct PlacedLines {
  std::uint32_t frame = 0;
  std::uint32_t line = 0;   // the first, in the frame's lines
  std::uint32_t count = 0;  // 0 when they may not be taken over
};

// The breaks of a whole paragraph, first line included, made in a column
// from x0 to x1 without text wrap: the breakers decide them from the
// paragraph's clusters and the column's width alone. A later composition
// placing the same paragraph (same text and format) in a column of the same
// x and width gets the same breaks without breaking it again; only what
// does not fit the column's end is broken again there.
struct ParagraphBreaks {
  double x0 = 0;
  double x1 = 0;
  std::vector<LineBreak> lines;
};

// One entry per paragraph, in chunks shared between compositions: a key
// that leaves the paragraph count alone copies a chunk pointer for every
// 64 paragraphs it keeps, not an entry each.
class ParagraphBreaksTable {
 public:
  static constexpr std::size_t kChunk = 64;

  std::size_t size() const { return size_; }
  void assign(std::size_t n) {
    chunks_.assign((n + kChunk - 1) / kChunk, nullptr);
    size_ = n;
  }
  const Shared<ParagraphBreaks>& operator[](std::size_t i) const {
    static const Shared<ParagraphBreaks> none;
    const auto& c = chunks_[i / kChunk];
    return c ? (*c)[i % kChunk] : none;
  }
  void set(std::size_t i, Shared<ParagraphBreaks> v) {
    auto& c = chunks_[i / kChunk];
    if (!c) {
      if (!v) return;
      c = std::make_shared<Chunk>();
    } else if (c.use_count() > 1) {
      c = std::make_shared<Chunk>(*c);  // held by another table too
    }
    (*c)[i % kChunk] = std::move(v);
  }
  // Entries [from, to) from `other`'s entries [from - shift, to - shift)
  // (those past its end are none).
  void copy_from(const ParagraphBreaksTable& other, std::size_t from, std::size_t to, std::int64_t shift) {
    for (std::size_t i = from; i < to && i < size_;) {
      const std::int64_t o = static_cast<std::int64_t>(i) - shift;
      if (shift == 0 && i % kChunk == 0 && i + kChunk <= to && i / kChunk < other.chunks_.size()) {
        chunks_[i / kChunk] = other.chunks_[i / kChunk];
        i += kChunk;
        continue;
      }
      set(i,
          o >= 0 && static_cast<std::size_t>(o) < other.size_ ? other[static_cast<std::size_t>(o)] : nullptr);
      ++i;
    }
  }

  // The heap the table keeps: its chunks and the breaks they point at (a
  // chunk shared with another table counted with each).
  std::size_t held_bytes() const {
    std::size_t n = chunks_.capacity() * sizeof(chunks_[0]);
    for (const auto& c : chunks_) {
      if (!c) continue;
      n += sizeof(Chunk) + 16;
      for (const auto& b : *c)
        if (b) n += sizeof(ParagraphBreaks) + 16 + b->lines.capacity() * sizeof(LineBreak);
    }
    return n;
  }

 private:
  using Chunk = std::array<Shared<ParagraphBreaks>, kChunk>;
  std::vector<std::shared_ptr<Chunk>> chunks_;
  std::size_t size_ = 0;
};

// What a composition leaves behind so that the next one, after an edit of
// the story, can keep the lines before the edit and after the point where
// the layout falls back into step.
struct ComposeTrail {
  std::vector<ParagraphCheckpoint> checkpoints;  // one per paragraph reached
  std::vector<KeepRecord> keeps;
  std::vector<ForcedBreak> forced;
  std::vector<bool> startNext;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> rollbacks;  // (from, to) paragraphs
  std::vector<NamedListNumber> namedLists;
  std::vector<KeepOptions> keepOptions;  // of every paragraph composed
  std::vector<FrameSlot> slots;          // the frames composed into
  std::vector<PlacedLines> placed;       // one per paragraph
  // One per paragraph: its breaks when it may be placed again with them
  // (none otherwise). Shared between the compositions that keep them.
  ParagraphBreaksTable breaks;
  // Paragraphs set with the earlier composition's lines, not prepared again.
  std::uint64_t linesTakenOver = 0;
  // Paragraphs set again with the earlier composition's breaks.
  std::uint64_t breaksTakenOver = 0;
  bool slotsReadStory = false;  // they depend on the story besides its frame list
  // The first paragraph this composition set itself; the ones before were
  // taken over from an earlier composition (0 when composed from scratch).
  std::uint64_t resumedAt = 0;
  // False when the composition holds what resuming cannot carry over
  // (vertical justification, tables, footnotes).
  bool resumable = false;
};

// An earlier composition can be resumed after an edit of the story's text
// and after frames were added to or taken from its chain: what stood in the
// frames both chains share, up to the first paragraph the change can move,
// is kept.

// An earlier composition of the story, before an edit, with its trail.
struct ComposeResume {
  const Story* story = nullptr;
  const ComposedStory* composed = nullptr;
  const ComposeTrail* trail = nullptr;
};

// Fills `out` completely: overset, one frame per slot, run styles, the
// story's id, revision and text length. Never fails. `rollbacks`, when
// given, receives the number of rollbacks the keep options caused; `trail`
// what a later composition needs to resume from this one. With `resume`,
// the lines of the earlier composition that the edit cannot have moved are
// reused; the result is the same as composing from scratch.
void compose_story_into_frames(ComposedStory& out, const Document& doc, const Story& story,
                               const std::vector<FrameSlot>& slots, const ComposeOptions& options,
                               FontCatalogue& catalogue, std::uint64_t* rollbacks = nullptr,
                               ComposeTrail* trail = nullptr, const ComposeResume* resume = nullptr);

// The H&J-violation grade 0..3 of a line's word-space ratio against the
// paragraph's word-spacing limits.
std::uint8_t spacing_grade(double ratio, double word_space_min, double word_space_max);

// At most this many rollbacks for a story of `paragraphs` paragraphs.
inline std::uint64_t rollback_budget(std::uint64_t paragraphs) { return 4 * paragraphs + 64; }

}  // namespace pm
