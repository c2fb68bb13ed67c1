#include "fonts/sfnt.h"

#include <algorithm>
#include <utility>

#include "base/utf8.h"

namespace pm::sfnt {

namespace {
bool known_sfnt_version(std::uint32_t v) { return v == 0x00010000u || v == tag("OTTO") || v == tag("true"); }
}  // namespace

std::uint32_t face_count(Bytes file) {
  if (file.size() < 12) return 0;
  std::uint32_t v = u32(file, 0);
  if (v == tag("ttcf")) {
    std::uint64_t n = u32(file, 8);
    return fits(file.size(), 12, 4 * n) ? std::uint32_t(n) : 0;
  }
  return known_sfnt_version(v) ? 1 : 0;
}

std::optional<Face> Face::open(Bytes file, std::uint32_t index) {
  if (file.size() < 12) return std::nullopt;
  std::uint64_t off = 0;
  if (u32(file, 0) == tag("ttcf")) {
    std::uint64_t n = u32(file, 8);
    if (index >= n || !fits(file.size(), 12, 4 * n)) return std::nullopt;
    off = u32(file, 12 + 4 * std::size_t(index));
  } else if (index != 0) {
    return std::nullopt;
  }
  if (!fits(file.size(), off, 12) || !known_sfnt_version(u32(file, off))) return std::nullopt;
  std::uint16_t n = u16(file, off + 4);
  if (!fits(file.size(), off + 12, 16ull * n)) return std::nullopt;
  Face f;
  f.file_ = file;
  f.dir_ = std::size_t(off);
  f.num_tables_ = n;
  return f;
}

Bytes Face::table(std::uint32_t t) const {
  for (std::size_t i = 0; i < num_tables_; ++i) {
    std::size_t r = dir_ + 12 + 16 * i;
    if (u32(file_, r) == t) return sub(file_, u32(file_, r + 8), u32(file_, r + 12));
  }
  return {};
}

std::string decode_name(std::uint16_t platform, std::uint16_t encoding, Bytes s) {
  std::string out;
  bool utf16 = platform == 0 || (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10));
  if (utf16) {
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
      char32_t c = u16(s, i);
      if (c >= 0xD800 && c < 0xDC00 && i + 3 < s.size()) {
        char32_t lo = u16(s, i + 2);
        if (lo >= 0xDC00 && lo < 0xE000) {
          c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
          i += 2;
        } else {
          c = utf8::kReplacement;
        }
      } else if (c >= 0xD800 && c < 0xE000) {
        c = utf8::kReplacement;
      }
      utf8::append(out, c);
    }
    return out;
  }
  if (platform == 1 && encoding == 0) {
    // Mac Roman: ASCII is all the names we need from it in practice.
    for (std::uint8_t b : s) utf8::append(out, b < 0x80 ? char32_t(b) : utf8::kReplacement);
    return out;
  }
  return out;
}

namespace {
enum class Lang { EnUs, En, Unknown, Other };
Lang record_language(std::uint16_t platform, std::uint16_t language) {
  if (platform == 3) {
    if (language == 0x0409) return Lang::EnUs;
    if (language >= 0x8000) return Lang::Unknown;  // language-tag records
    return Lang::Other;
  }
  if (platform == 1) {
    if (language == 0) return Lang::En;
    return language < 151 ? Lang::Other : Lang::Unknown;
  }
  return Lang::Unknown;
}
}  // namespace

std::optional<std::string> find_name(Bytes name, std::uint16_t name_id) {
  if (name.size() < 6) return std::nullopt;
  std::size_t count = u16(name, 2);
  std::size_t storage = u16(name, 4);
  if (!fits(name.size(), 6, 12 * count)) return std::nullopt;
  std::optional<std::size_t> best[4];
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t r = 6 + 12 * i;
    if (u16(name, r + 6) != name_id) continue;
    auto lang = record_language(u16(name, r), u16(name, r + 4));
    auto& slot = best[int(lang)];
    if (!slot) slot = r;
    if (lang == Lang::EnUs) break;
  }
  std::optional<std::size_t> chosen;
  for (int k : {0, 1, 2}) {
    if (best[k]) {
      chosen = best[k];
      break;
    }
  }
  if (!chosen) {
    // The first record with that ID, whatever its language.
    for (std::size_t i = 0; i < count && !chosen; ++i) {
      if (u16(name, 6 + 12 * i + 6) == name_id) chosen = 6 + 12 * i;
    }
  }
  if (!chosen) return std::nullopt;
  std::size_t r = *chosen;
  Bytes s = sub(name, std::uint64_t(storage) + u16(name, r + 10), u16(name, r + 8));
  std::string text = decode_name(u16(name, r), u16(name, r + 2), s);
  if (text.empty()) return std::nullopt;
  return text;
}

CmapSubtable best_cmap_subtable(Bytes cmap) {
  std::size_t n = u16(cmap, 2);
  auto find = [&](std::uint16_t pid, int eid) -> CmapSubtable {
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t r = 4 + 8 * i;
      if (!fits(cmap.size(), r, 8)) break;
      if (u16(cmap, r) != pid || (eid >= 0 && u16(cmap, r + 2) != eid)) continue;
      std::size_t off = u32(cmap, r + 4);
      if (!fits(cmap.size(), off, 4)) continue;
      int format = u16(cmap, off);
      std::uint64_t len = 0;
      if (format == 4) {
        len = u16(cmap, off + 2);
      } else if (format == 12 || format == 13) {
        len = u32(cmap, off + 4);
      } else {
        continue;
      }
      Bytes d = sub(cmap, off, len);
      if (d.empty()) d = cmap.subspan(off);  // tolerate a short length field
      return {d, format};
    }
    return {};
  };
  for (auto [pid, eid] : {std::pair{3, 0}, {3, 10}, {0, 6}, {0, 4}, {3, 1}}) {
    auto st = find(std::uint16_t(pid), eid);
    if (st.format) return st;
  }
  for (int eid : {3, 2, 1, 0, 5}) {
    auto st = find(0, eid);
    if (st.format) return st;
  }
  return {};
}

void walk_cmap_subtable(const CmapSubtable& st, std::uint32_t glyph_count, void* ctx,
                        void (*cb)(void*, std::uint32_t, std::uint32_t)) {
  Bytes d = st.data;
  if (st.format == 4) {
    std::size_t segx2 = u16(d, 6);
    std::size_t ends = 14, starts = 16 + segx2, deltas = 16 + 2 * segx2, ranges = 16 + 3 * segx2;
    if (!fits(d.size(), 14, 4 * segx2 + 2)) return;
    // Segments must ascend without overlap; others are skipped, which also
    // bounds the walk at 65,536 code points for any input.
    std::int64_t last_end = -1;
    for (std::size_t s = 0; s < segx2; s += 2) {
      std::uint32_t start = u16(d, starts + s), end = u16(d, ends + s);
      std::uint16_t delta = u16(d, deltas + s);
      std::size_t ro = u16(d, ranges + s);
      if (start > end || std::int64_t(start) <= last_end) continue;
      last_end = end;
      for (std::uint32_t c = start; c <= end; ++c) {
        std::uint32_t g;
        if (ro == 0) {
          g = (c + delta) & 0xFFFF;
        } else {
          std::size_t at = ranges + s + ro + 2 * (c - start);
          if (!fits(d.size(), at, 2)) break;
          g = u16(d, at);
          if (g != 0) g = (g + delta) & 0xFFFF;
        }
        if (c == 0xFFFF) break;
        cb(ctx, c, g);
      }
    }
    return;
  }
  // Formats 12 and 13.
  std::int64_t last_end = -1;
  std::uint64_t groups = u32(d, 12);
  if (!fits(d.size(), 16, 12 * groups)) groups = (d.size() >= 16 ? (d.size() - 16) / 12 : 0);
  for (std::uint64_t i = 0; i < groups; ++i) {
    std::size_t r = 16 + 12 * std::size_t(i);
    std::uint32_t start = u32(d, r), end = std::min<std::uint32_t>(u32(d, r + 4), 0x10FFFF);
    std::uint32_t gid = u32(d, r + 8);
    // Groups must ascend without overlap (this bounds the walk).
    if (start > end || std::int64_t(start) <= last_end) continue;
    last_end = end;
    for (std::uint64_t c = start; c <= end; ++c) {
      std::uint32_t g = st.format == 12 ? std::uint32_t(gid + (c - start)) : gid;
      if (g >= glyph_count) {
        if (st.format == 12) break;
        continue;
      }
      cb(ctx, std::uint32_t(c), g);
    }
  }
}

}  // namespace pm::sfnt
