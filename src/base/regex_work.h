#pragma once
// The work a regular-expression search may take, counted over all its start
// positions. PCRE2's own match limit starts again at every start position
// and does not count the characters a single repeat runs over, so a pattern
// that stays under it at each of many positions (a lookahead reading to the
// text's end from every word) is never stopped. Searches compiled with
// automatic callouts call `charge` before each item of the pattern; each
// call costs one step and the characters the matcher moved over since the
// last one.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pm {

struct RegexWork {
  // What is left of the budget.
  std::uint64_t left = 0;
  // Where the current match attempt began, and where the matcher last
  // stood in it.
  std::size_t attempt_start = SIZE_MAX;
  std::size_t last_position = 0;

  // Before each search: a new attempt starts from its own position.
  void start_search() { attempt_start = SIZE_MAX; }

  void allow(std::uint64_t more) { left = more > UINT64_MAX - left ? UINT64_MAX : left + more; }

  // Charges one callout at `position` within the attempt that began at
  // `start_match`; false once the budget is spent (the search must stop).
  bool charge(std::size_t start_match, std::size_t position) {
    if (start_match != attempt_start) {
      attempt_start = start_match;
      last_position = start_match;
    }
    const std::uint64_t cost =
        1 + (position > last_position ? position - last_position : last_position - position);
    last_position = position;
    if (cost > left) {
      left = 0;
      return false;
    }
    left -= cost;
    return true;
  }
};

// A pattern without repetition, recursion or clusters tries each start
// position in a time bounded by its own length; only the others can spend
// more than that, and they are the ones whose work is counted.
inline bool regex_may_backtrack(std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '*' || c == '+' || c == '?' || c == '{') return true;
    if (c == '\\' && i + 1 < pattern.size() && (pattern[i + 1] == 'X' || pattern[i + 1] == 'g')) return true;
  }
  return false;
}

}  // namespace pm
