#pragma once
// UTF-8 helpers. Text is UTF-8 addressed by byte offsets; these keep offsets
// on character starts and decode characters, replacing invalid sequences with
// U+FFFD.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace pm::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

inline bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The largest character start at or before `offset` (offsets past the end
// clamp to the end).
std::size_t floor_char_boundary(std::string_view s, std::size_t offset);
// The smallest character start at or after `offset`.
std::size_t ceil_char_boundary(std::string_view s, std::size_t offset);
inline bool is_char_boundary(std::string_view s, std::size_t offset) {
  if (offset == 0 || offset >= s.size()) return offset <= s.size();
  return !is_continuation(static_cast<unsigned char>(s[offset]));
}

struct Decoded {
  char32_t cp;       // U+FFFD for an invalid sequence
  std::size_t size;  // bytes taken, at least 1
};
// Decodes the character starting at `offset` (< s.size()).
Decoded decode_multibyte(std::string_view s, std::size_t offset);
inline Decoded decode(std::string_view s, std::size_t offset) {
  // Most text is ASCII: that test stays at the caller.
  const auto b0 = static_cast<unsigned char>(s[offset]);
  if (b0 < 0x80) return {b0, 1};
  return decode_multibyte(s, offset);
}
// Offset of the character before `offset` (0 stays 0).
std::size_t prev_char(std::string_view s, std::size_t offset);

void append(std::string& out, char32_t cp);
std::string encode(char32_t cp);
// The UTF-8 bytes of `cp` (U+FFFD for a surrogate or a value past U+10FFFF)
// without a string: the count written, 1 to 4.
std::size_t encode_into(char32_t cp, char (&out)[4]);
// How many bytes encode(cp) gives.
std::size_t encoded_size(char32_t cp);
// Whether `bytes` is exactly encode(cp).
bool is_encoding_of(std::string_view bytes, char32_t cp);
bool is_valid(std::string_view s);
// Copies `s`, replacing each invalid sequence with U+FFFD.
std::string sanitize(std::string_view s);
std::size_t count_chars(std::string_view s);

// Iteration by character: for (auto [offset, cp] : chars(text)).
class CharRange {
 public:
  struct Item {
    std::size_t offset;
    char32_t cp;
  };
  class iterator {
   public:
    iterator(std::string_view s, std::size_t o) : s_(s), o_(o) {}
    Item operator*() const { return {o_, decode(s_, o_).cp}; }
    iterator& operator++() {
      o_ += decode(s_, o_).size;
      return *this;
    }
    bool operator==(const iterator& other) const { return o_ == other.o_; }

   private:
    std::string_view s_;
    std::size_t o_;
  };
  explicit CharRange(std::string_view s) : s_(s) {}
  iterator begin() const { return {s_, 0}; }
  iterator end() const { return {s_, s_.size()}; }

 private:
  std::string_view s_;
};
inline CharRange chars(std::string_view s) { return CharRange(s); }

}  // namespace pm::utf8

namespace pm {
// Paths never pass through narrow std::filesystem::path constructors.
std::filesystem::path path_from_utf8(std::string_view s);
std::string utf8_from_path(const std::filesystem::path& p);
}  // namespace pm
