#pragma once
// Small text helpers (GCC 12 has no std::format).

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace pm {

namespace detail {
inline void cat_one(std::string& out, std::string_view s) { out.append(s); }
inline void cat_one(std::string& out, const char* s) { out.append(s); }
inline void cat_one(std::string& out, const std::string& s) { out.append(s); }
inline void cat_one(std::string& out, char c) { out.push_back(c); }
// clang-format off
template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, char> && !std::is_same_v<I, bool>)
void cat_one(std::string& out, I v) {
  // clang-format on
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}
}  // namespace detail

// Concatenates texts, characters and integers.
template <class... Args>
std::string cat(const Args&... args) {
  std::string out;
  (detail::cat_one(out, args), ...);
  return out;
}

bool starts_with_ascii_ci(std::string_view s, std::string_view prefix);
bool equals_ascii_ci(std::string_view a, std::string_view b);
std::string to_lower_ascii(std::string_view s);

}  // namespace pm
