#pragma once
// Bounded big-endian reading of OpenType files: the table directory of a face
// (plain font or collection member) and the raw tables HarfBuzz 6 gives no
// call for. Every read checks its range; out-of-range reads give 0.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

namespace pm::sfnt {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint32_t tag(const char (&s)[5]) {
  return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
         (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

// True when [off, off + len) lies inside a buffer of `size` bytes.
inline bool fits(std::size_t size, std::uint64_t off, std::uint64_t len) {
  return off <= size && len <= size - off;
}

inline std::uint8_t u8(Bytes b, std::size_t o) { return o < b.size() ? b[o] : 0; }
inline std::uint16_t u16(Bytes b, std::size_t o) {
  return fits(b.size(), o, 2) ? std::uint16_t((b[o] << 8) | b[o + 1]) : 0;
}
inline std::int16_t i16(Bytes b, std::size_t o) { return std::int16_t(u16(b, o)); }
inline std::uint32_t u32(Bytes b, std::size_t o) {
  return fits(b.size(), o, 4) ? (std::uint32_t(b[o]) << 24) | (std::uint32_t(b[o + 1]) << 16) |
                                    (std::uint32_t(b[o + 2]) << 8) | std::uint32_t(b[o + 3])
                              : 0;
}
inline std::int32_t i32(Bytes b, std::size_t o) { return std::int32_t(u32(b, o)); }
// The sub-range [off, off + len), empty when it does not fit.
inline Bytes sub(Bytes b, std::uint64_t off, std::uint64_t len) {
  return fits(b.size(), off, len) ? b.subspan(std::size_t(off), std::size_t(len)) : Bytes{};
}
// Fixed 16.16 to float.
inline float fixed_to_float(std::int32_t v) { return float(v) / 65536.0f; }

// Number of faces the file header announces: numFonts of a collection whose
// offset array is complete, 1 for a plain font with a known sfnt version,
// else 0. Not capped.
std::uint32_t face_count(Bytes file);

// One face's table directory inside a whole file.
class Face {
 public:
  // Opens face `index`; none when the header, the collection offset or the
  // table directory is not inside the file.
  static std::optional<Face> open(Bytes file, std::uint32_t index);
  // The table's bytes; empty when absent or not inside the file.
  Bytes table(std::uint32_t tag) const;
  bool has_table(std::uint32_t tag) const { return !table(tag).empty(); }
  Bytes file() const { return file_; }

 private:
  Bytes file_;
  std::size_t dir_ = 0;
  std::uint16_t num_tables_ = 0;
};

// A name record's text (UTF-16 and Mac Roman records; empty for others).
std::string decode_name(std::uint16_t platform, std::uint16_t encoding, Bytes s);
// Name lookup by ID: first US English, then exactly "en", then a record whose
// language is unknown, then the first; an empty text counts as missing.
std::optional<std::string> find_name(Bytes name, std::uint16_t name_id);

// Character-map walk of the subtable the lookup uses (symbol, then full
// Unicode, then BMP; formats 4, 12, 13). `fn(code point, glyph)` for every
// mapping; glyph ids of formats 12/13 are limited to the glyph count.
template <class Fn>
void walk_cmap(const Face& face, Fn&& fn);

// Implementation detail of walk_cmap (kept out of line).
struct CmapSubtable {
  Bytes data;
  int format = 0;
};
CmapSubtable best_cmap_subtable(Bytes cmap);
void walk_cmap_subtable(const CmapSubtable& st, std::uint32_t glyph_count, void* ctx,
                        void (*cb)(void*, std::uint32_t, std::uint32_t));

template <class Fn>
void walk_cmap(const Face& face, Fn&& fn) {
  Bytes cmap = face.table(tag("cmap"));
  if (cmap.size() < 4) return;
  CmapSubtable st = best_cmap_subtable(cmap);
  if (st.format == 0) return;
  std::uint32_t glyphs = u16(face.table(tag("maxp")), 4);
  walk_cmap_subtable(st, glyphs, &fn, [](void* c, std::uint32_t cp, std::uint32_t g) {
    (*static_cast<std::remove_reference_t<Fn>*>(c))(cp, g);
  });
}

}  // namespace pm::sfnt
