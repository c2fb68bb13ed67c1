#include "fonts/font_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/strings.h"
#include "base/utf8.h"
#include "fonts/sfnt.h"
#include "platform/regular_file.h"

namespace pm {

using sfnt::Bytes;
using sfnt::fits;
using sfnt::u16;
using sfnt::u32;

namespace {
constexpr std::uint32_t kMaxCollectionFaces = 1024;
}

std::vector<FaceEntry> read_font_faces(std::span<const std::uint8_t> file) {
  std::vector<FaceEntry> out;
  std::uint32_t count = std::min(sfnt::face_count(file), kMaxCollectionFaces);
  for (std::uint32_t index = 0; index < count; ++index) {
    auto face = sfnt::Face::open(file, index);
    if (!face) continue;
    Bytes name = face->table(font_tag("name"));
    auto family = sfnt::find_name(name, 16);
    if (!family) family = sfnt::find_name(name, 1);
    if (!family) continue;
    auto style = sfnt::find_name(name, 17);
    if (!style) style = sfnt::find_name(name, 2);
    if (!style) style = "Regular";

    std::vector<std::pair<std::string, std::vector<VariationSetting>>> instances;
    Bytes fvar = face->table(font_tag("fvar"));
    if (fvar.size() >= 16) {
      std::size_t axes_off = u16(fvar, 4), axis_count = u16(fvar, 8), axis_size = u16(fvar, 10);
      std::size_t inst_count = u16(fvar, 12), inst_size = u16(fvar, 14);
      std::vector<std::uint32_t> tags;
      for (std::size_t a = 0; a < axis_count; ++a) {
        std::size_t r = axes_off + a * axis_size;
        if (axis_size < 20 || !fits(fvar.size(), r, 20)) break;
        tags.push_back(u32(fvar, r));
      }
      std::size_t inst_base = axes_off + axis_count * axis_size;
      for (std::size_t i = 0; i < inst_count; ++i) {
        std::size_t r = inst_base + i * inst_size;
        if (inst_size < 4 + 4 * axis_count || !fits(fvar.size(), r, 4 + 4 * axis_count)) continue;
        auto iname = sfnt::find_name(name, u16(fvar, r));
        if (!iname) continue;
        bool dup = std::any_of(instances.begin(), instances.end(),
                               [&](const auto& k) { return equals_ascii_ci(k.first, *iname); });
        if (dup) continue;
        std::vector<VariationSetting> settings;
        for (std::size_t a = 0; a < std::min(tags.size(), axis_count); ++a) {
          settings.push_back({tags[a], sfnt::fixed_to_float(sfnt::i32(fvar, r + 4 + 4 * a))});
        }
        instances.emplace_back(std::move(*iname), std::move(settings));
      }
    }
    if (!instances.empty()) {
      for (auto& [iname, settings] : instances) {
        out.push_back({*family, std::move(iname), index, std::move(settings)});
      }
    } else {
      out.push_back({std::move(*family), std::move(*style), index, {}});
    }
  }
  return out;
}

// --- catalogue facts ---------------------------------------------------------

std::optional<std::vector<std::uint8_t>> read_file_range(std::FILE* file, std::uint64_t offset,
                                                         std::uint64_t length) {
  if (!file || offset > std::uint64_t(INT64_MAX)) return std::nullopt;
  if (fseeko(file, off_t(offset), SEEK_SET) != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  // Grow as the bytes arrive, so a lying length cannot make us allocate much.
  constexpr std::uint64_t kChunk = 1 << 16;
  while (out.size() < length) {
    std::size_t want = std::size_t(std::min<std::uint64_t>(kChunk, length - out.size()));
    std::size_t at = out.size();
    out.resize(at + want);
    std::size_t got = std::fread(out.data() + at, 1, want, file);
    if (got < want) {
      if (std::ferror(file) && errno == EINTR) {
        std::clearerr(file);
        out.resize(at + got);
        continue;
      }
      return std::nullopt;
    }
  }
  return out;
}

bool has_font_extension(const std::filesystem::path& path) {
  std::string name = utf8_from_path(path.filename());
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  std::string ext = name.substr(dot + 1);
  if (!utf8::is_valid(ext)) return false;
  ext = to_lower_ascii(ext);
  return ext == "ttf" || ext == "otf" || ext == "ttc" || ext == "otc";
}

std::optional<std::vector<std::uint8_t>> read_font_file(const std::filesystem::path& path,
                                                        std::uint64_t limit, std::string* error) {
  // Only regular files: a pipe or a device with a font's name must not
  // block the font scan or read without end.
  auto opened = platform::open_regular_file(path, UINT64_MAX);
  if (!opened) {
    if (error) *error = opened.error().message;
    return std::nullopt;
  }
  std::FILE* f = opened->get();
  std::vector<std::uint8_t> out;
  std::uint8_t buf[1 << 16];
  while (out.size() < limit) {
    std::size_t want = std::size_t(std::min<std::uint64_t>(sizeof buf, limit - out.size()));
    std::size_t got = std::fread(buf, 1, want, f);
    out.insert(out.end(), buf, buf + got);
    if (got < want) {
      if (std::ferror(f)) {
        if (error) *error = std::strerror(errno);
        return std::nullopt;
      }
      break;
    }
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> assemble_font_tables(std::vector<FontTable> tables) {
  std::stable_sort(tables.begin(), tables.end(),
                   [](const FontTable& a, const FontTable& b) { return a.first < b.first; });
  if (tables.size() > 65535) return std::nullopt;
  std::uint32_t n = std::uint32_t(tables.size());
  std::uint32_t log2 = 0;
  while (n > 1 && (2u << log2) <= n) ++log2;
  std::uint32_t search = n > 4095 ? 0xFFFF : 16u * (1u << log2);
  std::uint32_t shift = (n > 4095 || 16 * n < search) ? 0 : 16 * n - search;
  std::vector<std::uint8_t> out;
  auto put16 = [&](std::uint32_t v) {
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
  };
  auto put32 = [&](std::uint64_t v) {
    put16(std::uint32_t(v >> 16) & 0xFFFF);
    put16(std::uint32_t(v) & 0xFFFF);
  };
  put32(0x00010000);
  put16(n);
  put16(search);
  put16(log2);
  put16(shift);
  std::uint64_t offset = 12 + 16ull * n;
  for (const auto& [tag, data] : tables) {
    if (offset > 0xFFFFFFFFull || data.size() > 0xFFFFFFFFull) return std::nullopt;
    put32(tag);
    put32(0);
    put32(offset);
    put32(data.size());
    offset += (data.size() + 3) & ~std::uint64_t(3);
  }
  for (const auto& [tag, data] : tables) {
    out.insert(out.end(), data.begin(), data.end());
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

FontScriptClass language_tag_class(std::string_view tag_text) {
  // Trim ASCII and Unicode white space.
  std::string t(tag_text);
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!t.empty() && ws(t.back())) t.pop_back();
  std::size_t b = 0;
  while (b < t.size() && ws(t[b])) ++b;
  t = to_lower_ascii(t.substr(b));
  std::vector<std::string> subtags;
  std::string cur;
  for (char c : t) {
    if (c == '-' || c == '_') {
      subtags.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  subtags.push_back(cur);
  auto any = [&](std::initializer_list<std::string_view> words) {
    for (const auto& s : subtags)
      for (auto w : words)
        if (s == w) return true;
    return false;
  };
  const std::string& primary = subtags.front();
  if (any({"jpan", "hira", "kana"}) || primary == "ja") return 1;
  if (any({"kore", "hang"}) || primary == "ko") return 4;
  if (any({"hant"})) return 3;
  if (primary == "zh") return any({"tw", "hk", "mo"}) ? 3 : 2;
  if (any({"hans"})) return 2;
  return 255;
}

FontScriptClass meta_language_class(std::span<const std::uint8_t> meta, std::uint32_t tag) {
  if (meta.size() < 16) return 255;
  std::uint64_t count = u32(meta, 12);
  if (!fits(meta.size(), 16, 12 * count)) return 255;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::size_t r = 16 + 12 * std::size_t(i);
    if (u32(meta, r) != tag) continue;
    std::uint64_t off = u32(meta, r + 4), len = u32(meta, r + 8);
    if (off == 0 || off > meta.size() || len == 0 || len > meta.size() - off) return 255;
    std::string_view text(reinterpret_cast<const char*>(meta.data() + off), std::size_t(len));
    FontScriptClass best = 255;
    std::size_t items = 0, pos = 0;
    while (pos < text.size() && items < 64) {
      std::size_t comma = text.find(',', pos);
      std::size_t end = comma == std::string_view::npos ? text.size() : comma + 1;
      std::string_view item = text.substr(pos, end - pos);
      pos = end;
      ++items;
      while (!item.empty() && (item.front() == ',' || item.front() == ' ')) item.remove_prefix(1);
      while (!item.empty() && (item.back() == ',' || item.back() == ' ')) item.remove_suffix(1);
      if (!utf8::is_valid(item)) continue;
      FontScriptClass c = language_tag_class(item);
      if (c != 255) best = std::min(best, c);
    }
    return best;
  }
  return 255;
}

namespace {

FontScriptClass name_language_class(std::uint16_t platform, std::uint16_t lang) {
  if (platform == 3) {
    switch (lang) {
      case 0x0411:
        return 1;
      // clang-format off
      case 0x0804: case 0x1004: return 2;
      case 0x0404: case 0x0C04: case 0x1404: return 3;
      // clang-format on
      case 0x0412:
        return 4;
      default:
        return 255;
    }
  }
  if (platform == 1) {
    switch (lang) {
      case 11:
        return 1;
      case 33:
        return 2;
      case 19:
        return 3;
      case 23:
        return 4;
      default:
        return 255;
    }
  }
  return 255;
}

FontScriptClass script_class_of(const sfnt::Face& face) {
  Bytes meta = face.table(font_tag("meta"));
  if (meta.size() >= 16) {
    FontScriptClass c = meta_language_class(meta, font_tag("dlng"));
    if (c != 255) return c;
    c = meta_language_class(meta, font_tag("slng"));
    if (c != 255) return c;
  }
  Bytes name = face.table(font_tag("name"));
  if (name.size() >= 6) {
    std::size_t count = u16(name, 2);
    if (fits(name.size(), 6, 12 * count)) {
      FontScriptClass best = 255;
      for (std::size_t i = 0; i < std::min<std::size_t>(count, 512); ++i) {
        std::size_t r = 6 + 12 * i;
        std::uint16_t id = u16(name, r + 6);
        if (id != 1 && id != 16) continue;
        FontScriptClass c = name_language_class(u16(name, r), u16(name, r + 4));
        if (c != 255) best = std::min(best, c);
      }
      if (best != 255) return best;
    }
  }
  Bytes os2 = face.table(font_tag("OS/2"));
  if (os2.size() < 82 || u16(os2, 0) == 0) return 255;
  std::uint32_t r1 = u32(os2, 78);
  if (r1 == 0 && (os2.size() < 86 || u32(os2, 82) == 0)) return 255;
  FontScriptClass best = 255;
  static constexpr std::pair<int, FontScriptClass> bits[] = {{17, 1}, {18, 2}, {19, 4}, {20, 3}, {21, 4}};
  for (auto [bit, c] : bits) {
    if (r1 & (1u << bit)) best = std::min(best, c);
  }
  return best == 255 ? 0 : best;
}

std::pair<FontScriptClass, std::optional<std::string>> class_and_localized(const sfnt::Face& face,
                                                                           std::string_view family) {
  FontScriptClass c = script_class_of(face);
  if (c == 255) {
    Bytes cmap = face.table(font_tag("cmap"));
    if (cmap.size() < 4 || sfnt::best_cmap_subtable(cmap).format == 0) {
      c = 0;
    } else {
      bool jp = false, ko = false, zh = false;
      sfnt::walk_cmap(face, [&](std::uint32_t cp, std::uint32_t g) {
        if (g == 0) return;
        if (cp == 0x3042 || cp == 0x30A2 || cp == 0x306E) jp = true;
        if (cp == 0xAC00 || cp == 0xD55C || cp == 0xC774) ko = true;
        if (cp == 0x4E00 || cp == 0x4E2D || cp == 0x4EBA) zh = true;
      });
      c = jp ? 1 : ko ? 4 : zh ? 2 : 0;
    }
  }
  Bytes name = face.table(font_tag("name"));
  if (c == 0 || name.size() < 6) return {c, std::nullopt};
  std::size_t count = u16(name, 2), storage = u16(name, 4);
  if (!fits(name.size(), 6, 12 * count)) return {c, std::nullopt};
  for (std::uint16_t wanted : {std::uint16_t(16), std::uint16_t(1)}) {
    for (std::size_t i = 0; i < std::min<std::size_t>(count, 512); ++i) {
      std::size_t r = 6 + 12 * i;
      std::uint16_t platform = u16(name, r), enc = u16(name, r + 2);
      if (u16(name, r + 6) != wanted || platform != 3 || !(enc == 0 || enc == 1 || enc == 10)) continue;
      if (name_language_class(platform, u16(name, r + 4)) != c) continue;
      std::uint64_t off = std::uint64_t(storage) + u16(name, r + 10), len = u16(name, r + 8);
      if (!fits(name.size(), off, len)) continue;
      std::string text = sfnt::decode_name(3, 1, sfnt::sub(name, off, len));
      // Trim white space.
      std::size_t b = 0, e = text.size();
      while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\n' || text[b] == '\r')) ++b;
      while (e > b &&
             (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\n' || text[e - 1] == '\r'))
        --e;
      text = text.substr(b, e - b);
      if (text.empty()) continue;
      if (text == family) return {c, std::nullopt};
      return {c, std::move(text)};
    }
  }
  return {c, std::nullopt};
}

}  // namespace

FontScriptClass script_class_of_font(std::span<const std::uint8_t> file, std::uint32_t index) {
  auto face = sfnt::Face::open(file, index);
  return face ? script_class_of(*face) : 255;
}

std::pair<FontScriptClass, std::optional<std::string>> script_class_and_localized_family(
    std::span<const std::uint8_t> file, std::uint32_t index, std::string_view family) {
  auto face = sfnt::Face::open(file, index);
  if (!face) return {0, std::nullopt};
  return class_and_localized(*face, family);
}

std::optional<CatalogFacts> read_catalog_face(std::FILE* file, std::uint32_t o) {
  auto offset_table = read_file_range(file, o, 12);
  if (!offset_table) return std::nullopt;
  std::uint16_t n = u16(*offset_table, 4);
  auto records = read_file_range(file, std::uint64_t(o) + 12, 16ull * n);
  if (!records) return std::nullopt;
  auto find = [&](std::uint32_t t) -> std::optional<std::pair<std::uint32_t, std::uint32_t>> {
    for (std::size_t i = 0; i < n; ++i) {
      if (u32(*records, 16 * i) == t) return std::pair{u32(*records, 16 * i + 8), u32(*records, 16 * i + 12)};
    }
    return std::nullopt;
  };
  std::vector<FontTable> tables;
  auto name_rec = find(font_tag("name"));
  if (!name_rec || name_rec->second > 1048576) return std::nullopt;
  auto name = read_file_range(file, name_rec->first, name_rec->second);
  if (!name) return std::nullopt;
  tables.emplace_back(font_tag("name"), std::move(*name));
  for (auto t : {font_tag("OS/2"), font_tag("meta")}) {
    auto rec = find(t);
    if (!rec || rec->second > 65536) continue;
    if (auto data = read_file_range(file, rec->first, rec->second)) tables.emplace_back(t, std::move(*data));
  }
  auto font = assemble_font_tables(tables);
  if (!font || font->size() < 12 || !sfnt::Face::open(*font, 0)) return std::nullopt;
  auto face = *sfnt::Face::open(*font, 0);
  Bytes name_table = face.table(font_tag("name"));
  auto family = sfnt::find_name(name_table, 16);
  if (!family) family = sfnt::find_name(name_table, 1);
  if (!family) return std::nullopt;
  auto style = sfnt::find_name(name_table, 17);
  if (!style) style = sfnt::find_name(name_table, 2);
  if (!style) style = "Regular";

  if (script_class_of(face) == 255) {
    if (auto rec = find(font_tag("cmap")); rec && rec->second <= 4194304) {
      if (auto data = read_file_range(file, rec->first, rec->second))
        tables.emplace_back(font_tag("cmap"), std::move(*data));
    }
    font = assemble_font_tables(tables);
    if (!font || font->size() < 12 || !sfnt::Face::open(*font, 0)) return std::nullopt;
    face = *sfnt::Face::open(*font, 0);
  }
  auto [c, localized] = class_and_localized(face, *family);
  return CatalogFacts{std::move(*family), std::move(*style), std::move(localized), c};
}

std::vector<CatalogFacts> catalog_faces_of_file(std::FILE* file, std::span<const std::uint32_t> offsets) {
  std::vector<CatalogFacts> out;
  for (std::uint32_t o : offsets) {
    if (auto f = read_catalog_face(file, o)) out.push_back(std::move(*f));
  }
  return out;
}

}  // namespace pm
