#pragma once
// What the story composer shares with the table and footnote code it calls:
// where the next line goes, and how to compose a nested story (a table cell,
// a note). The composer hands the latter down, so that tables and footnotes
// need not include it.

#include <cstdint>
#include <vector>

namespace pm {

struct ComposeOptions;
struct ComposedStory;
struct Document;
struct FrameSlot;
struct Story;
class FontCatalogue;

// Where the next line goes. Copied into every paragraph checkpoint; table
// composition reads and advances it too.
struct FlowState {
  bool hasContent = false;  // the current column already holds a line or a table
  double lastBaseline = 0;  // after a table: its bottom
  std::uint64_t frame = 0;
  std::uint64_t column = 0;
  double lastDescent = 0;   // 0 after a table
  double lastAdjust = 0;    // leading-model adjustment of the last line
  double pendingSpace = 0;  // space still to add before the next line
  friend bool operator==(const FlowState&, const FlowState&) = default;
};

// Composes `story` into `slots` from scratch, filling `out` completely.
using ComposeNested = void (*)(ComposedStory& out, const Document& doc, const Story& story,
                               const std::vector<FrameSlot>& slots, const ComposeOptions& options,
                               FontCatalogue& catalogue);

}  // namespace pm
