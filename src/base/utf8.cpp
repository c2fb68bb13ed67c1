#include "base/utf8.h"

#include <cstdint>
#include <cstring>

namespace pm::utf8 {

std::size_t floor_char_boundary(std::string_view s, std::size_t offset) {
  if (offset >= s.size()) return s.size();
  // At most three continuation bytes belong to one character; beyond that the
  // bytes are invalid and each one counts as a character of its own.
  std::size_t o = offset;
  for (int i = 0; i < 3 && o > 0 && is_continuation(static_cast<unsigned char>(s[o])); ++i) --o;
  if (is_continuation(static_cast<unsigned char>(s[o]))) return offset;
  return decode(s, o).size > offset - o ? o : offset;
}

std::size_t ceil_char_boundary(std::string_view s, std::size_t offset) {
  if (offset >= s.size()) return s.size();
  std::size_t start = floor_char_boundary(s, offset);
  if (start == offset) return offset;
  return start + decode(s, start).size;
}

Decoded decode_multibyte(std::string_view s, std::size_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + offset;
  std::size_t left = s.size() - offset;
  unsigned char b0 = p[0];
  if (b0 < 0x80) return {b0, 1};
  std::size_t need;
  char32_t cp;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    min = 0x10000;
  } else
    return {kReplacement, 1};
  if (left < need + 1) {
    // Truncated: take the valid continuation bytes as one bad sequence.
    std::size_t n = 1;
    while (n < left && is_continuation(p[n])) ++n;
    return {kReplacement, n};
  }
  for (std::size_t i = 1; i <= need; ++i) {
    if (!is_continuation(p[i])) return {kReplacement, i};
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {kReplacement, need + 1};
  return {cp, need + 1};
}

std::size_t prev_char(std::string_view s, std::size_t offset) {
  if (offset == 0) return 0;
  if (offset > s.size()) offset = s.size();
  return floor_char_boundary(s, offset - 1);
}

std::size_t encode_into(char32_t cp, char (&out)[4]) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

std::size_t encoded_size(char32_t cp) {
  char buf[4];
  return encode_into(cp, buf);
}

bool is_encoding_of(std::string_view bytes, char32_t cp) {
  char buf[4];
  const std::size_t n = encode_into(cp, buf);
  return bytes.size() == n && std::memcmp(bytes.data(), buf, n) == 0;
}

void append(std::string& out, char32_t cp) {
  char buf[4];
  out.append(buf, encode_into(cp, buf));
}

std::string encode(char32_t cp) {
  std::string s;
  append(s, cp);
  return s;
}

bool is_valid(std::string_view s) {
  for (std::size_t o = 0; o < s.size();) {
    Decoded d = decode(s, o);
    if (d.cp == kReplacement && !(d.size == 3 && s.substr(o, 3) == "\xEF\xBF\xBD")) return false;
    o += d.size;
  }
  return true;
}

std::string sanitize(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t o = 0; o < s.size();) {
    // Runs of ASCII, most of any text, are copied whole, eight bytes tested
    // at a time.
    std::size_t run = o;
    for (std::uint64_t word; run + 8 <= s.size(); run += 8) {
      std::memcpy(&word, s.data() + run, 8);
      if (word & 0x8080808080808080ULL) break;
    }
    while (run < s.size() && static_cast<unsigned char>(s[run]) < 0x80) ++run;
    out.append(s.data() + o, run - o);
    o = run;
    if (o == s.size()) break;
    Decoded d = decode(s, o);
    if (d.cp == kReplacement)
      append(out, d.cp);
    else
      out.append(s.substr(o, d.size));
    o += d.size;
  }
  return out;
}

std::size_t count_chars(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t o = 0; o < s.size(); o += decode(s, o).size) ++n;
  return n;
}

}  // namespace pm::utf8

namespace pm {

std::filesystem::path path_from_utf8(std::string_view s) {
  std::string clean = utf8::sanitize(s);
  return std::filesystem::path(std::u8string(clean.begin(), clean.end()));
}

std::string utf8_from_path(const std::filesystem::path& p) {
  std::u8string u = p.u8string();
  return utf8::sanitize(std::string_view(reinterpret_cast<const char*>(u.data()), u.size()));
}

}  // namespace pm
