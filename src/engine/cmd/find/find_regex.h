#pragma once
// The compiled search expression of find and change: a PCRE2 pattern with
// JIT, matched under a work limit so that a pathological pattern over a long
// story ends in an error instead of a hang. The work of every search of one
// expression is summed, and the limit grows with the text searched: an
// expression lives for one command, so one command's searching is bounded
// by its text however many matches and start positions it tries.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace pm {

struct FindMatch {
  std::size_t start = 0;
  std::size_t end = 0;
  // Group 0 is the whole match; none for a group that took no part.
  std::vector<std::optional<std::pair<std::size_t, std::size_t>>> groups;
};

class FindRegex {
 public:
  // The compiler's error text on failure.
  static Result<FindRegex> compile(std::string_view pattern, bool case_sensitive);

  FindRegex(FindRegex&&) noexcept;
  FindRegex& operator=(FindRegex&&) noexcept;
  ~FindRegex();

  // The first match that starts at or after `from` (a character start) in
  // the whole of `subject`, so that anchors and word boundaries see the text
  // before it. None when nothing matches; an error when a limit stopped the
  // search or the subject is not UTF-8.
  Result<std::optional<FindMatch>> search(std::string_view subject, std::size_t from) const;

  // Every match of `subject` from left to right without overlap; an empty
  // match that begins where the previous match ended is skipped. At most
  // `limit` matches. With `groups` false only group 0 is kept.
  Result<std::vector<FindMatch>> find_all(std::string_view subject, std::size_t limit, bool groups) const;
  // The same matches handed one by one to `fn`, which stops the walk by
  // returning false; nothing is gathered, so a long story with millions of
  // matches costs no memory here. The match is only valid during the call.
  Result<void> for_each_match(std::string_view subject, std::size_t limit, bool groups,
                              const std::function<bool(const FindMatch&)>& fn) const;

  // The replacement text with "$1", "$name", "${1}", "${name}" and "$$"
  // expanded against the match; an unknown or unset group gives "".
  std::string expand(std::string_view replacement, std::string_view subject, const FindMatch& match) const;

  // The compiled state; opaque outside the matcher.
  struct Impl;

 private:
  // Raises the work the searches may take by what `bytes` more of text
  // allow; each search allows for the text it is given.
  void allow_work_for(std::size_t bytes) const;
  explicit FindRegex(std::unique_ptr<Impl> impl);
  // Fills `m`; false when nothing matches.
  Result<bool> search_from(std::string_view subject, std::size_t from, bool checked, bool groups,
                           FindMatch& m) const;
  std::unique_ptr<Impl> impl_;
};

// Every character of `text` escaped so that the pattern matches it as is.
std::string escape_find_literal(std::string_view text);

// Work all the searches of one expression may take together, in steps of
// the matcher plus the characters it moves over: a base, and so much more
// for each byte searched. A sensible pattern takes a few steps per
// character; one that backtracks at many start positions spends the budget
// and stops within a second or two at 10 MB, and twice the text may take
// twice the work.
inline constexpr std::uint64_t kFindWorkBudget = 100'000'000;
inline constexpr std::uint64_t kFindWorkPerByte = 16;
// PCRE2's own limit, which counts the steps at each start position alone.
inline constexpr std::uint32_t kFindMatchLimit = 50'000'000;
inline constexpr std::uint32_t kFindDepthLimit = 100'000;
// The matcher's backtracking memory: one match over about 10 MB of text
// fits; past that the search stops with an error.
inline constexpr std::uint32_t kFindStackLimitKiB = 128 * 1024;

}  // namespace pm
