#pragma once
// Keep options: what the composer does when a line does not fit and a
// paragraph wants to stay with its neighbour or keep its lines together, and
// the check after composition that flags the lines of paragraphs whose keep
// options could not be met. keepFirst and keepLast (lines that stay together
// at a paragraph's start and end) only act with keepLinesTogether.

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "compose/composed.h"
#include "doc/text/resolve.h"

namespace pm {

// The keep options of one paragraph (a table paragraph: 1, 1, 0, false, false).
struct KeepOptions {
  std::uint32_t keepWithNext = 0;
  bool keepLinesTogether = false;
  bool keepAllLines = false;
  std::uint32_t keepFirst = 1;
  std::uint32_t keepLast = 1;
};
KeepOptions keep_options(const ParaProps& props);

// Where a composed paragraph went; pushed when the paragraph ends.
struct KeepRecord {
  std::uint64_t startFrame = 0;
  std::uint64_t startColumn = 0;
  std::uint64_t endFrame = 0;
  std::uint64_t endColumn = 0;
  std::uint64_t lines = 0;
  std::uint64_t linesInLastColumn = 0;
  std::uint64_t keepFirst = 1;
  std::uint64_t keepLast = 1;
  std::uint32_t keepWithNext = 0;
  bool startsAtTop = false;
  bool keepLinesTogether = false;
  bool keepAllLines = false;
  friend bool operator==(const KeepRecord&, const KeepRecord&) = default;
};

// A paragraph must leave its column after `lines` of its lines.
struct ForcedBreak {
  bool set = false;
  std::uint64_t lines = 0;
  friend bool operator==(const ForcedBreak&, const ForcedBreak&) = default;
};

// The paragraph that overflows and what the composer remembers of the others.
struct KeepSituation {
  std::uint64_t paragraph = 0;     // p
  KeepOptions options;             // p's
  std::uint64_t placed = 0;        // L: p's lines placed so far
  std::uint64_t placedBefore = 0;  // Lprev: p's lines placed in earlier columns
  std::uint64_t remaining = 0;  // R: p's lines of this breaker pass not yet placed, the failing one included
  std::uint64_t frame = 0;      // the current position
  std::uint64_t column = 0;
  std::uint64_t startFrame = 0;  // where p started
  std::uint64_t startColumn = 0;
  bool startedAtTop = false;
  const std::vector<KeepRecord>* records = nullptr;        // of the paragraphs before p
  const std::vector<ForcedBreak>* forcedBreaks = nullptr;  // of every paragraph
  const std::vector<bool>* startInNextColumn = nullptr;    // of every paragraph
};

struct KeepNextColumn {
  friend bool operator==(const KeepNextColumn&, const KeepNextColumn&) = default;
};
// Roll back to `paragraph` and make it leave its column after `lines` lines.
struct KeepForceBreak {
  std::uint64_t paragraph = 0;
  std::uint64_t lines = 0;
  friend bool operator==(const KeepForceBreak&, const KeepForceBreak&) = default;
};
// Roll back to `paragraph` and start it in the next column.
struct KeepStartInNextColumn {
  std::uint64_t paragraph = 0;
  friend bool operator==(const KeepStartInNextColumn&, const KeepStartInNextColumn&) = default;
};
using KeepDecision = std::variant<KeepNextColumn, KeepForceBreak, KeepStartInNextColumn>;

KeepDecision keep_decision(const KeepSituation& situation);

// Flags every line of each paragraph whose keep options the composed frames
// break, and clears the flag of every other line. `options` gives a paragraph's keep options by index;
// paragraphs without lines take no part. Frames from `settled_from` on were
// taken over whole, marks and all, from a composition whose layout this one
// fell back into step with: only paragraphs that reach back before them are
// checked again.
void mark_keep_violations(std::vector<ComposedFrame>& frames,
                          const std::function<KeepOptions(std::uint64_t paragraph)>& options,
                          std::size_t settled_from = SIZE_MAX);

}  // namespace pm
