#include "compose/kinsoku.h"

#include <algorithm>
#include <array>

namespace pm {
namespace {

// The sets above as sorted code points, for binary search.
template <std::size_t N>
constexpr std::array<std::uint32_t, N> sorted_code_points(std::string_view utf8) {
  std::array<std::uint32_t, N> out{};
  std::size_t k = 0;
  for (std::size_t i = 0; i < utf8.size() && k < N;) {
    auto b = static_cast<std::uint8_t>(utf8[i]);
    std::uint32_t c = 0;
    std::size_t len = 1;
    if (b < 0x80) {
      c = b;
    } else if (b < 0xE0) {
      c = b & 0x1F;
      len = 2;
    } else if (b < 0xF0) {
      c = b & 0x0F;
      len = 3;
    } else {
      c = b & 0x07;
      len = 4;
    }
    for (std::size_t j = 1; j < len; ++j) c = (c << 6) | (static_cast<std::uint8_t>(utf8[i + j]) & 0x3F);
    out[k++] = c;
    i += len;
  }
  std::sort(out.begin(), out.end());
  return out;
}

constexpr auto kNoStart = sorted_code_points<58>(KINSOKU_NO_START);
constexpr auto kNoEnd = sorted_code_points<14>(KINSOKU_NO_END);

bool in_range(std::uint32_t c, std::uint32_t lo, std::uint32_t hi) { return c >= lo && c <= hi; }

}  // namespace

bool in_kinsoku_no_start(std::uint32_t ch) {
  return std::binary_search(kNoStart.begin(), kNoStart.end(), ch);
}
bool in_kinsoku_no_end(std::uint32_t ch) { return std::binary_search(kNoEnd.begin(), kNoEnd.end(), ch); }

bool is_cjk_char(std::uint32_t c) {
  if (c < 0x1100) return false;  // most text, at one test
  return in_range(c, 0x1100, 0x11FF) || in_range(c, 0x2E80, 0x2FFF) || in_range(c, 0x3000, 0x30FF) ||
         in_range(c, 0x3100, 0x31FF) || in_range(c, 0x3200, 0x9FFF) || in_range(c, 0xA960, 0xA97F) ||
         in_range(c, 0xAC00, 0xD7FF) || in_range(c, 0xF900, 0xFAFF) || in_range(c, 0xFE10, 0xFE4F) ||
         in_range(c, 0xFF01, 0xFF60) || in_range(c, 0xFFE0, 0xFFE6) || in_range(c, 0x20000, 0x3FFFF);
}

bool is_hangul_char(std::uint32_t c) {
  return in_range(c, 0x1100, 0x11FF) || in_range(c, 0x3130, 0x318F) || in_range(c, 0xA960, 0xA97F) ||
         in_range(c, 0xAC00, 0xD7FF);
}

bool is_ideograph_char(std::uint32_t c) {
  return in_range(c, 0x3400, 0x4DBF) || in_range(c, 0x4E00, 0x9FFF) || in_range(c, 0xF900, 0xFAFF) ||
         in_range(c, 0x20000, 0x3FFFF);
}

bool cjk_break_allowed_chars(std::uint32_t a, bool a_korean, std::uint32_t b, bool b_korean,
                             bool korean_char_breaks) {
  bool a_cjk = is_cjk_char(a), b_cjk = is_cjk_char(b);
  if (korean_char_breaks) return a_cjk || b_cjk;
  auto korean_bound = [](std::uint32_t c, bool korean) {
    return is_hangul_char(c) || (korean && is_ideograph_char(c));
  };
  return (a_cjk && !korean_bound(a, a_korean)) || (b_cjk && !korean_bound(b, b_korean));
}

}  // namespace pm
