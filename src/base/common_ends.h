#pragma once
// The lengths of the common start and end of two texts, compared 4 KiB at a
// time (memcmp) before byte by byte: an edit of a long story compares
// megabytes of unchanged text on every key.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

namespace pm {

inline std::size_t common_prefix_length(std::string_view a, std::string_view b) {
  constexpr std::size_t kBlock = 4096;
  const std::size_t most = std::min(a.size(), b.size());
  std::size_t n = 0;
  while (n + kBlock <= most && std::memcmp(a.data() + n, b.data() + n, kBlock) == 0) n += kBlock;
  while (n < most && a[n] == b[n]) ++n;
  return n;
}

// The common end, not overlapping the first `skip` bytes of either.
inline std::size_t common_suffix_length(std::string_view a, std::string_view b, std::size_t skip = 0) {
  constexpr std::size_t kBlock = 4096;
  const std::size_t most = std::min(a.size(), b.size()) - std::min({skip, a.size(), b.size()});
  std::size_t n = 0;
  while (n + kBlock <= most &&
         std::memcmp(a.data() + a.size() - n - kBlock, b.data() + b.size() - n - kBlock, kBlock) == 0)
    n += kBlock;
  while (n < most && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
  return n;
}

// Both: (start, end), not overlapping in either text.
inline std::pair<std::size_t, std::size_t> common_text_ends(std::string_view a, std::string_view b) {
  const std::size_t head = common_prefix_length(a, b);
  return {head, common_suffix_length(a, b, head)};
}

}  // namespace pm
