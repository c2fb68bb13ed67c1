#pragma once
// Small font files built in memory: a table list with name, OS/2, head, hhea,
// meta or fvar tables holding just what a test sets.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fonts/font_file.h"

namespace pm::test {

using Buf = std::vector<std::uint8_t>;

inline void put16(Buf& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}
inline void put32(Buf& b, std::uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}
inline void set16(Buf& b, std::size_t at, std::uint32_t v) {
  b[at] = std::uint8_t(v >> 8);
  b[at + 1] = std::uint8_t(v);
}
inline void set32(Buf& b, std::size_t at, std::uint32_t v) {
  set16(b, at, v >> 16);
  set16(b, at + 2, v & 0xFFFF);
}

struct Name {
  std::uint16_t platform = 3, encoding = 1, language = 0x409, id = 1;
  std::string text;  // ASCII or UTF-8 (encoded as UTF-16BE for Unicode platforms)
};

inline Buf utf16be(const std::string& s) {
  Buf out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    char32_t cp;
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      put16(out, 0xD800 + ((cp - 0x10000) >> 10));
      put16(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put16(out, cp);
    }
  }
  return out;
}

inline Buf name_table(const std::vector<Name>& names) {
  Buf head, storage;
  put16(head, 0);
  put16(head, std::uint32_t(names.size()));
  put16(head, std::uint32_t(6 + 12 * names.size()));
  for (const auto& n : names) {
    Buf s = n.platform == 1 ? Buf(n.text.begin(), n.text.end()) : utf16be(n.text);
    put16(head, n.platform);
    put16(head, n.encoding);
    put16(head, n.language);
    put16(head, n.id);
    put16(head, std::uint32_t(s.size()));
    put16(head, std::uint32_t(storage.size()));
    storage.insert(storage.end(), s.begin(), s.end());
  }
  head.insert(head.end(), storage.begin(), storage.end());
  return head;
}

// An OS/2 table of `size` bytes (version 4 unless set otherwise).
inline Buf os2_table(std::size_t size = 96, std::uint16_t version = 4) {
  Buf b(size, 0);
  if (size >= 2) set16(b, 0, version);
  if (size >= 6) set16(b, 4, 400);
  return b;
}

inline Buf head_table(std::uint16_t upem = 1000, std::uint16_t mac_style = 0) {
  Buf b(54, 0);
  set32(b, 0, 0x00010000);
  set32(b, 12, 0x5F0F3CF5);
  set16(b, 18, upem);
  set16(b, 44, mac_style);
  return b;
}

inline Buf hhea_table(std::int16_t ascender, std::int16_t descender) {
  Buf b(36, 0);
  set32(b, 0, 0x00010000);
  set16(b, 4, std::uint16_t(ascender));
  set16(b, 6, std::uint16_t(descender));
  return b;
}

// meta with one data map per (tag, text).
inline Buf meta_table(const std::vector<std::pair<std::uint32_t, std::string>>& maps) {
  Buf b;
  put32(b, 1);
  put32(b, 0);
  put32(b, 0);
  put32(b, std::uint32_t(maps.size()));
  std::size_t data_at = 16 + 12 * maps.size();
  for (const auto& [tag, text] : maps) {
    put32(b, tag);
    put32(b, std::uint32_t(data_at));
    put32(b, std::uint32_t(text.size()));
    data_at += text.size();
  }
  for (const auto& m : maps) b.insert(b.end(), m.second.begin(), m.second.end());
  return b;
}

// maxp version 0.5 with its glyph count.
inline Buf maxp_table(std::uint16_t glyphs) {
  Buf b;
  put32(b, 0x00005000);
  put16(b, glyphs);
  return b;
}

// A cmap of one format 12 subtable mapping the code points to glyphs 1, 2, ...
inline Buf cmap_table(const std::vector<std::uint32_t>& code_points) {
  Buf b;
  put16(b, 0);
  put16(b, 1);
  put16(b, 3);
  put16(b, 10);
  put32(b, 12);
  put16(b, 12);
  put16(b, 0);
  put32(b, std::uint32_t(16 + 12 * code_points.size()));
  put32(b, 0);
  put32(b, std::uint32_t(code_points.size()));
  std::uint32_t glyph = 1;
  for (std::uint32_t c : code_points) {
    put32(b, c);
    put32(b, c);
    put32(b, glyph++);
  }
  return b;
}

inline Buf font(std::vector<FontTable> tables) { return *assemble_font_tables(std::move(tables)); }

}  // namespace pm::test
