#pragma once
// How an old and a new text line up: the bytes they share at their ends and,
// between, the characters they share in order. What a change of the whole
// text keeps (each mark's record, a hyperlink over unchanged words) is found
// from them.

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace pm {

// The bytes the old and the new text share at their start and at their end,
// each ending on a character boundary and not overlapping.
std::pair<std::size_t, std::size_t> shared_ends(std::string_view was, std::string_view now);

// The characters of a UTF-8 text.
std::vector<char32_t> code_points(std::string_view text);

// The pairs (i, j), ascending, of a longest common subsequence of `a` and
// `b`, found by the linear-space diff (each part split at its middle snake),
// so that a far-reaching change (every letter re-cased) still lines up; none
// when the search passes a bound of comparisons (about a second of work),
// where the texts are too far apart to tell.
std::optional<std::vector<std::pair<std::size_t, std::size_t>>> common_characters(
    const std::vector<char32_t>& a, const std::vector<char32_t>& b);

// The pairs (i, j), ascending, of the longest common subsequence of `a` and
// `b` that takes each pair as early as it can: walking both from the start,
// two equal characters pair, and of two that differ the old one is passed
// over where a longest subsequence is still left, else the new one. So a
// plain table of the longest subsequences gives the same answer, ties and
// all. Found by Myers' search from the ends, its diagonals kept at every
// 128th round and the rounds between found again as the walk needs them;
// none when the search passes a bound of `most_steps` comparisons (by
// default common_characters' bound), or must: where one text holds more
// of its characters than the other by too many for a search that short.
inline constexpr std::size_t kMostDiffSteps = std::size_t(1) << 27;
std::optional<std::vector<std::pair<std::size_t, std::size_t>>> first_common_characters(
    const std::vector<char32_t>& a, const std::vector<char32_t>& b, std::size_t most_steps = kMostDiffSteps);

}  // namespace pm
