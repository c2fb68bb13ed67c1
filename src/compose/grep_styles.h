#pragma once
// GREP styles: every match of a paragraph's pattern becomes a style overlay.
// Patterns come from documents, so matching runs under step, depth and heap
// limits; a pattern that hits a limit simply stops matching.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "compose/run_shape.h"
#include "doc/text_attrs.h"

namespace pm {

// How one pattern's search of one paragraph ended, and the work it took
// (steps and characters the matcher moved over, summed over every start
// position).
struct GrepStyleRun {
  bool stopped = false;  // a limit or the paragraph's budget ended it: nothing was styled
  std::uint64_t work = 0;
};

// Appends one overlay per non-empty match of the style's pattern in
// text[para_start, content_end), matches leftmost-first and not
// overlapping. Skipped when the style or the pattern is empty or the
// pattern does not compile. A limit hit, or the paragraph's budget spent,
// stops the pattern in this paragraph: it then styles nothing there, so
// the result does not depend on where in the text the budget ran out.
GrepStyleRun apply_grep_style(const GrepStyle& grep, std::string_view text, std::uint64_t para_start,
                              std::uint64_t content_end, std::vector<StyleOverlay>& out);

// The work all the searches of one pattern in one paragraph of `bytes` may
// take: this many, and so many more per byte. A sensible pattern takes a
// few steps per byte (`\w+(?=,)` about 50 over words of 34 letters, as it
// tries every tail of each); one that backtracks, or reads ahead to the
// paragraph's end from every position, spends the budget and stops.
inline constexpr std::uint64_t kGrepParagraphWork = 4096;
inline constexpr std::uint64_t kGrepWorkPerByte = 64;
inline constexpr std::uint64_t grep_paragraph_budget(std::size_t bytes) {
  return kGrepParagraphWork + kGrepWorkPerByte * std::uint64_t{bytes};
}
// Limits of one search, beside the budget: generous for any sensible
// pattern on a paragraph.
inline constexpr std::uint32_t kGrepMatchLimit = 1'000'000;
inline constexpr std::uint32_t kGrepDepthLimit = 10'000;
inline constexpr std::uint32_t kGrepHeapLimitKiB = 16 * 1024;

}  // namespace pm
