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

// Appends one overlay per non-empty match of the style's pattern in
// text[para_start, content_end), matches leftmost-first and not
// overlapping. Skipped when the style or the pattern is empty or the
// pattern does not compile; a limit hit, or the paragraph's budget spent,
// ends the search (no further match).
void apply_grep_style(const GrepStyle& grep, std::string_view text, std::uint64_t para_start,
                      std::uint64_t content_end, std::vector<StyleOverlay>& out);

// Limits of one pattern search; generous for any sensible pattern on a
// paragraph, small enough that catastrophic backtracking ends in a moment.
inline constexpr std::uint32_t kGrepMatchLimit = 1'000'000;
// Steps all the searches of one pattern in one paragraph may take: this
// many, and so many more per byte of the paragraph. A sensible pattern
// takes a step or two per match; one that backtracks spends the budget and
// styles nothing more in that paragraph.
inline constexpr std::uint64_t kGrepParagraphSteps = 256;
inline constexpr std::uint64_t kGrepStepsPerByte = 16;
// A search starts under this limit and is retried under four times more
// while it hits it; one that never hits it is not charged.
inline constexpr std::uint32_t kGrepFirstStepLimit = 16;
inline constexpr std::uint32_t kGrepDepthLimit = 10'000;
inline constexpr std::uint32_t kGrepHeapLimitKiB = 16 * 1024;

}  // namespace pm
