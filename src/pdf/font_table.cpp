#include "pdf/font_table.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "base/utf8.h"
#include "fonts/sfnt.h"

namespace pm::pdf {

namespace {

constexpr hb_tag_t kGlyf = HB_TAG('g', 'l', 'y', 'f');
constexpr hb_tag_t kCff = HB_TAG('C', 'F', 'F', ' ');
constexpr hb_tag_t kCff2 = HB_TAG('C', 'F', 'F', '2');

// A table's bytes, released with the blob.
class Table {
 public:
  Table(hb_face_t* face, hb_tag_t tag) : blob_(hb_face_reference_table(face, tag)) {
    unsigned n = 0;
    const char* p = hb_blob_get_data(blob_, &n);
    data_ = {reinterpret_cast<const std::uint8_t*>(p), n};
  }
  ~Table() { hb_blob_destroy(blob_); }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  bool empty() const { return data_.empty(); }
  std::uint16_t u16(std::size_t o) const {
    return o + 2 <= data_.size() ? std::uint16_t((data_[o] << 8) | data_[o + 1]) : 0;
  }
  std::int16_t i16(std::size_t o) const { return std::int16_t(u16(o)); }
  std::uint32_t u32(std::size_t o) const { return (std::uint32_t(u16(o)) << 16) | u16(o + 2); }

 private:
  hb_blob_t* blob_;
  std::span<const std::uint8_t> data_;
};

bool private_use(char32_t c) { return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000; }

// Glyph id to the lowest character the face's own character map gives it
// (0 for none). Private-use characters say nothing to a reader, so they do
// not count.
std::vector<char32_t> glyph_chars(ByteSpan bytes, std::uint32_t face_index, std::uint32_t glyph_count) {
  std::vector<char32_t> out(glyph_count, 0);
  const auto sf = sfnt::Face::open(bytes, face_index);
  if (!sf) return out;
  std::vector<std::pair<char32_t, std::uint32_t>> map;
  sfnt::walk_cmap(*sf, [&](std::uint32_t cp, std::uint32_t g) {
    if (cp <= 0x10FFFF && g != 0 && g < glyph_count && !private_use(char32_t(cp)))
      map.emplace_back(char32_t(cp), g);
  });
  // A character listed twice goes to the glyph of its first listing, the
  // one a lookup finds.
  std::stable_sort(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  map.erase(
      std::unique(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
      map.end());
  for (const auto& [cp, g] : map)
    if (out[g] == 0) out[g] = cp;
  return out;
}

struct Font {
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;  // at the variation coordinates, scaled to font units; read-only once made
  std::vector<FontVariation> variations;
  std::uint32_t glyph_count = 0;
  std::uint32_t face_index = 0;
  double units_per_em = 1000;
  bool cff = false;
  std::string postscript_name;
  std::vector<char32_t> chars;  // see glyph_chars
  std::vector<float> widths;    // per glyph id, as width() gives them

  // Set while pages are drawn on several threads, read once they are done:
  // a relaxed store is a plain one, and no lock is taken per glyph.
  std::unique_ptr<std::atomic<std::uint8_t>[]> used_mask =
      std::make_unique<std::atomic<std::uint8_t>[]>(0x10000);
  std::mutex mutex;  // guards texts
  // For glyphs the character map does not reach: the least text (in byte
  // order) each stood for, so that the choice does not depend on which
  // page showed it first.
  std::map<std::uint32_t, std::string> texts;

  std::set<std::uint32_t> used;  // filled from the mask when finishing

  Font() = default;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font() {
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }

  // The glyph's advance in thousandths of an em, as the /W array gives it.
  double width(std::uint32_t gid) const {
    if (gid < widths.size()) return double(widths[gid]);
    return double(float(hb_font_get_glyph_h_advance(font, gid) * 1000.0 / units_per_em));
  }

  // Every glyph's width at once: pages ask for one per glyph they show.
  void read_widths() {
    std::vector<hb_codepoint_t> gids(glyph_count);
    for (std::uint32_t g = 0; g < glyph_count; ++g) gids[g] = g;
    std::vector<hb_position_t> advances(glyph_count, 0);
    if (glyph_count > 0)
      hb_font_get_glyph_h_advances(font, glyph_count, gids.data(), sizeof(hb_codepoint_t), advances.data(),
                                   sizeof(hb_position_t));
    widths.resize(glyph_count);
    for (std::uint32_t g = 0; g < glyph_count; ++g) widths[g] = float(advances[g] * 1000.0 / units_per_em);
  }

  // The text the Unicode map gives a glyph; empty for none.
  std::string map_text(std::uint32_t gid) const {
    if (gid < chars.size() && chars[gid] != 0) return utf8::encode(chars[gid]);
    auto it = texts.find(gid);
    return it == texts.end() ? std::string() : it->second;
  }
};

struct SubsetInput {
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  ~SubsetInput() { hb_subset_input_destroy(input); }
  SubsetInput() = default;
  SubsetInput(const SubsetInput&) = delete;
  SubsetInput& operator=(const SubsetInput&) = delete;
};

// Prepares a subset of `font` to `glyphs`; variable fonts are pinned at
// their coordinates (other axes at their defaults) so a static instance is
// embedded. False when HarfBuzz refuses.
bool prepare_subset(const Font& font, const std::set<std::uint32_t>& glyphs, SubsetInput& in) {
  if (!in.input) return false;
  hb_set_t* gids = hb_subset_input_glyph_set(in.input);
  for (std::uint32_t g : glyphs)
    if (g < font.glyph_count) hb_set_add(gids, g);
  // Layout tables are of no use in a PDF, and dropping them keeps the
  // subset to the glyphs drawn instead of everything they could become.
  hb_set_t* drop = hb_subset_input_set(in.input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t t : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                     HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H'),
                     HB_TAG('k', 'e', 'r', 'n')})
    hb_set_add(drop, t);
  unsigned flags = HB_SUBSET_FLAGS_NOTDEF_OUTLINE;
  // CFF glyphs are addressed by their own index in the embedded program, so
  // they keep their numbers; TrueType subsets are renumbered and mapped.
  if (font.cff) flags |= HB_SUBSET_FLAGS_RETAIN_GIDS;
  hb_subset_input_set_flags(in.input, flags);

  unsigned count = hb_ot_var_get_axis_infos(font.face, 0, nullptr, nullptr);
  std::vector<hb_ot_var_axis_info_t> axes(count);
  hb_ot_var_get_axis_infos(font.face, 0, &count, axes.data());
  for (const hb_ot_var_axis_info_t& axis : axes) {
    auto v = std::find_if(font.variations.begin(), font.variations.end(),
                          [&](const FontVariation& fv) { return fv.tag == axis.tag; });
    bool ok = false;
    if (v != font.variations.end() && std::isfinite(v->value))
      ok = hb_subset_input_pin_axis_location(in.input, font.face, axis.tag,
                                             std::clamp(v->value, axis.min_value, axis.max_value));
    else
      ok = hb_subset_input_pin_axis_to_default(in.input, font.face, axis.tag);
    if (!ok) return false;
  }
  return true;
}

std::string postscript_name(hb_face_t* face) {
  char buf[128];
  unsigned n = sizeof buf;
  hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &n, buf);
  std::string raw(buf, n);
  if (raw.empty()) {
    n = sizeof buf;
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_FONT_FAMILY, HB_LANGUAGE_INVALID, &n, buf);
    raw.assign(buf, n);
  }
  // Only printable ASCII other than PDF delimiters stays, so that every
  // reader takes the name the same way.
  std::string out;
  for (char c : raw)
    if (c > 32 && c < 127 && std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos)
      out.push_back(c);
  if (out.empty()) out = "Font";
  if (out.size() > 100) out.resize(100);
  return out;
}

void append_hex4(std::string& out, std::uint32_t v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char digits[4] = {kHex[(v >> 12) & 0xF], kHex[(v >> 8) & 0xF], kHex[(v >> 4) & 0xF], kHex[v & 0xF]};
  out.append(digits, 4);
}

// UTF-16BE code units of a UTF-8 text (invalid sequences become U+FFFD).
std::vector<std::uint16_t> utf16_units(std::string_view text) {
  std::vector<std::uint16_t> units;
  for (auto [offset, cp] : utf8::chars(text)) {
    (void)offset;
    const std::uint32_t c = std::uint32_t(cp);
    if (c >= 0x10000) {
      units.push_back(std::uint16_t(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(std::uint16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(std::uint16_t(c));
    }
  }
  return units;
}

// Six capital letters naming the subset, the same for the same glyphs.
std::string subset_tag(const Font& font) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  };
  // Only what the font shows goes in, so the name does not depend on the
  // order in which pages made their fonts.
  for (char c : font.postscript_name) mix(std::uint8_t(c));
  mix(font.face_index);
  for (const FontVariation& v : font.variations)
    mix((std::uint64_t(v.tag) << 32) | std::bit_cast<std::uint32_t>(v.value));
  for (std::uint32_t g : font.used) mix(g);
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    tag.push_back(char('A' + h % 26));
    h /= 26;
  }
  return tag;
}

// The /W array: runs of consecutive CIDs with their widths.
std::string widths_array(const Font& font) {
  std::string out = "[";
  std::optional<std::uint32_t> prev;
  for (std::uint32_t g : font.used) {
    if (!prev || g != *prev + 1) {
      if (prev) out += "]";
      out += cat(g, " [");
    } else {
      out += " ";
    }
    out += pdf_number(font.width(g));
    prev = g;
  }
  if (prev) out += "]";
  out += "]";
  return out;
}

}  // namespace

std::string to_unicode_cmap(const std::map<std::uint32_t, std::string>& texts) {
  struct Entry {
    std::uint32_t cid;
    std::vector<std::uint16_t> units;
  };
  std::vector<Entry> entries;
  for (const auto& [cid, text] : texts) {
    if (cid > 0xFFFF) continue;
    auto units = utf16_units(text);
    if (!units.empty()) entries.push_back({cid, std::move(units)});
  }

  // Runs of consecutive codes mapped to consecutive single characters become
  // ranges; a range stays within one high byte of the code and of the
  // destination, as readers require.
  std::string chars, ranges;
  std::size_t char_count = 0, range_count = 0;
  std::string char_block, range_block;
  auto flush_chars = [&] {
    if (char_count == 0) return;
    chars += cat(char_count, " beginbfchar\n", char_block, "endbfchar\n");
    char_block.clear();
    char_count = 0;
  };
  auto flush_ranges = [&] {
    if (range_count == 0) return;
    ranges += cat(range_count, " beginbfrange\n", range_block, "endbfrange\n");
    range_block.clear();
    range_count = 0;
  };
  auto single = [](const Entry& e) {
    return e.units.size() == 1 && (e.units[0] < 0xD800 || e.units[0] > 0xDFFF);
  };

  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i + 1;
    if (single(entries[i]))
      while (j < entries.size() && single(entries[j]) && entries[j].cid == entries[j - 1].cid + 1 &&
             (entries[j].cid >> 8) == (entries[i].cid >> 8) &&
             entries[j].units[0] == entries[j - 1].units[0] + 1 &&
             (entries[j].units[0] >> 8) == (entries[i].units[0] >> 8))
        ++j;
    if (j - i >= 2) {
      range_block += "<";
      append_hex4(range_block, entries[i].cid);
      range_block += "> <";
      append_hex4(range_block, entries[j - 1].cid);
      range_block += "> <";
      append_hex4(range_block, entries[i].units[0]);
      range_block += ">\n";
      if (++range_count == 100) flush_ranges();
    } else {
      char_block += "<";
      append_hex4(char_block, entries[i].cid);
      char_block += "> <";
      for (std::uint16_t u : entries[i].units) append_hex4(char_block, u);
      char_block += ">\n";
      if (++char_count == 100) flush_chars();
    }
    i = j;
  }
  flush_chars();
  flush_ranges();

  return cat(
      "/CIDInit /ProcSet findresource begin\n"
      "12 dict begin\n"
      "begincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n"
      "/CMapType 2 def\n"
      "1 begincodespacerange\n"
      "<0000> <FFFF>\n"
      "endcodespacerange\n",
      chars, ranges,
      "endcmap\n"
      "CMapName currentdict /CMap defineresource pop\n"
      "end\n"
      "end\n");
}

struct FontTable::Impl {
  explicit Impl(ObjectWriter& o) : objects(o) {}
  ObjectWriter& objects;
  mutable std::mutex mutex;
  std::vector<std::unique_ptr<Font>> fonts;

  Font* get(FontRef ref) const { return ref.index < fonts.size() ? fonts[ref.index].get() : nullptr; }
  Result<bool> put_font(Font& font, std::uint32_t object);
};

FontTable::FontTable(ObjectWriter& objects) : impl_(std::make_unique<Impl>(objects)) {}
FontTable::~FontTable() = default;

Result<FontRef> FontTable::make_font(ByteSpan font_bytes, std::uint32_t face_index,
                                     std::span<const FontVariation> variations) {
  if (font_bytes.empty()) return Err("no font data");
  if (font_bytes.size() > 0x7FFFFFFFu) return Err("the font file is too large");
  auto font = std::make_unique<Font>();
  font->blob =
      hb_blob_create_or_fail(reinterpret_cast<const char*>(font_bytes.data()), unsigned(font_bytes.size()),
                             HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
  if (!font->blob) return Err("out of memory reading the font");
  if (face_index >= hb_face_count(font->blob)) return Err("not a font HarfBuzz can read");
  font->face = hb_face_create(font->blob, face_index);
  font->face_index = face_index;
  font->glyph_count = hb_face_get_glyph_count(font->face);
  if (font->glyph_count == 0) return Err("the font has no glyphs");
  const bool glyf = !Table(font->face, kGlyf).empty();
  if (!Table(font->face, kCff2).empty() && !glyf) return Err("CFF2 outlines cannot be embedded");
  font->cff = !glyf && !Table(font->face, kCff).empty();
  if (!glyf && !font->cff) return Err("the font has no outlines");
  {
    // The embedding permissions of the OS/2 table: a restricted licence
    // forbids embedding, and bitmap-only embedding rules out outlines.
    Table os2(font->face, HB_TAG('O', 'S', '/', '2'));
    const std::uint16_t fs_type = os2.u16(8);
    if ((fs_type & 0x000F) == 0x0002) return Err("the font's licence does not allow embedding");
    if (fs_type & 0x0200) return Err("the font's licence allows only bitmap embedding");
  }
  font->units_per_em = std::max(1u, hb_face_get_upem(font->face));
  font->font = hb_font_create(font->face);
  for (const FontVariation& v : variations)
    if (std::isfinite(v.value)) font->variations.push_back(v);
  if (!font->variations.empty()) {
    std::vector<hb_variation_t> hv;
    for (const FontVariation& v : font->variations) hv.push_back({v.tag, v.value});
    hb_font_set_variations(font->font, hv.data(), unsigned(hv.size()));
  }
  {
    // A trial subset now, so that a font HarfBuzz cannot subset is refused
    // here (and drawn as outlines) instead of failing the whole file later.
    SubsetInput in;
    if (!prepare_subset(*font, {0}, in)) return Err("the font cannot be subset");
    hb_face_t* trial = hb_subset_or_fail(font->face, in.input);
    if (!trial) return Err("the font cannot be subset");
    hb_face_destroy(trial);
  }
  font->postscript_name = postscript_name(font->face);
  font->chars = glyph_chars(font_bytes, face_index, font->glyph_count);
  font->read_widths();
  // Pages read the font from several threads from now on.
  hb_font_make_immutable(font->font);

  std::lock_guard lock(impl_->mutex);
  impl_->fonts.push_back(std::move(font));
  return FontRef{std::uint32_t(impl_->fonts.size() - 1)};
}

bool FontTable::contains(FontRef font) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->get(font) != nullptr;
}

std::size_t FontTable::font_count() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->fonts.size();
}

namespace {

// The text ranges earlier glyphs of a run gave. A run goes mostly forward
// through its text, so a new range usually lands at the end: a sorted
// vector beats a tree node per glyph.
class TextRangesSeen {
 public:
  explicit TextRangesSeen(std::size_t expected) { seen_.reserve(expected); }
  // False when the range was seen before.
  bool insert(std::pair<std::uint32_t, std::uint32_t> range) {
    if (seen_.empty() || seen_.back() < range) {
      seen_.push_back(range);
      return true;
    }
    const auto at = std::lower_bound(seen_.begin(), seen_.end(), range);
    if (at != seen_.end() && *at == range) return false;
    seen_.insert(at, range);
    return true;
  }

 private:
  std::vector<std::pair<std::uint32_t, std::uint32_t>> seen_;
};

// Whether the glyph's character in the map is its text [begin, end).
bool map_says(const Font& font, std::uint32_t gid, std::string_view text, std::uint32_t begin,
              std::uint32_t end) {
  if (gid >= font.chars.size() || font.chars[gid] == 0) return false;
  const char32_t c = font.chars[gid];
  return c < 0x80 ? end - begin == 1 && static_cast<unsigned char>(text[begin]) == c
                  : utf8::is_encoding_of(text.substr(begin, end - begin), c);
}

// Whether the Unicode map cannot say each glyph's text: a glyph standing for
// no text, for text an earlier glyph of the run already gave, for other text
// than its character, or one the character map does not reach. Decided from
// the run and the face alone, never from what other pages recorded, so it
// does not depend on the order pages are drawn in; a glyph the character
// map does not reach always asks for actual text, as its map text is chosen
// only at the end.
std::vector<std::uint32_t> unsaid(const Font& font, std::span<const RunGlyph> glyphs, std::string_view text) {
  std::vector<std::uint32_t> out;
  // A range starting at or after every earlier range's end cannot repeat
  // one: the ranges are gathered only once a glyph goes back in the text.
  std::optional<TextRangesSeen> ranges_seen;
  std::uint32_t furthest = 0;
  const auto text_size = static_cast<std::uint32_t>(text.size());
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const RunGlyph& g = glyphs[i];
    const std::uint32_t gid = g.gid <= 0xFFFF ? g.gid : 0;
    const std::uint32_t begin = std::min(g.text_begin, text_size);
    const std::uint32_t end = std::clamp(g.text_end, begin, text_size);
    bool repeated = false;
    if (begin == end) {
      repeated = true;
    } else if (ranges_seen || begin < furthest) {
      if (!ranges_seen) {
        ranges_seen.emplace(glyphs.size());
        for (std::size_t k = 0; k < i; ++k) {
          const std::uint32_t b = std::min(glyphs[k].text_begin, text_size);
          ranges_seen->insert({b, std::clamp(glyphs[k].text_end, b, text_size)});
        }
      }
      repeated = !ranges_seen->insert({begin, end});
    }
    furthest = std::max(furthest, end);
    if (repeated || !map_says(font, gid, text, begin, end)) out.push_back(static_cast<std::uint32_t>(i));
  }
  return out;
}

}  // namespace

std::vector<std::uint32_t> FontTable::unsaid_glyphs(FontRef ref, std::span<const RunGlyph> glyphs,
                                                    std::string_view text) const {
  Font* font = nullptr;
  {
    std::lock_guard lock(impl_->mutex);
    font = impl_->get(ref);
  }
  if (!font) {
    std::vector<std::uint32_t> all(glyphs.size());
    std::iota(all.begin(), all.end(), 0u);
    return all;
  }
  return unsaid(*font, glyphs, text);
}

FontTable::Shown FontTable::show(FontRef ref, std::span<const RunGlyph> glyphs, std::string_view text,
                                 std::size_t begin, std::size_t end) {
  Shown out;
  out.tj_array = show_tj(ref, glyphs, text, begin, end);
  // Asked of a whole run only: pieces are shown where the caller already knows.
  if (begin == 0 && end >= glyphs.size() && out.tj_array != "[]")
    out.needs_actual_text = !unsaid_glyphs(ref, glyphs, text).empty();
  return out;
}

std::string FontTable::show_tj(FontRef ref, std::span<const RunGlyph> glyphs, std::string_view text,
                               std::size_t begin, std::size_t end) {
  std::string tj;
  append_tj(tj, ref, glyphs, text, begin, end);
  return tj;
}

namespace {

// std::round without the library call (a call per glyph shown): exact, as
// a double below 2^52 and its truncation differ by a representable amount.
double rounded(double x) {
  if (!(std::abs(x) < 4503599627370496.0)) return x;  // already whole, or not finite
  const double t = double(std::int64_t(x));
  const double f = x - t;
  return f >= 0.5 ? t + 1 : f <= -0.5 ? t - 1 : t;
}

// Two hex digits per byte value.
constexpr auto kHexPairs = [] {
  std::array<char, 512> out{};
  constexpr char digits[] = "0123456789ABCDEF";
  for (int i = 0; i < 256; ++i) {
    out[2 * i] = digits[i >> 4];
    out[2 * i + 1] = digits[i & 15];
  }
  return out;
}();

char* put_hex4(char* p, std::uint32_t v) {
  std::memcpy(p, &kHexPairs[2 * ((v >> 8) & 0xFF)], 2);
  std::memcpy(p + 2, &kHexPairs[2 * (v & 0xFF)], 2);
  return p + 4;
}

}  // namespace

namespace {

// The TJ operand of glyphs [begin, end), appended to `tj`. With kSaidOnly
// (a whole run) it gives up, leaving `tj` as it was, at the first glyph
// whose text the Unicode map may not say: each must have text of its own
// past every earlier glyph's, and the map's character for it (unsaid()
// then finds none). The glyphs it looked at are recorded as used either
// way: the caller shows them all.
template <bool kSaidOnly>
bool put_tj(Font& font, std::string& tj, std::span<const RunGlyph> glyphs, std::string_view text,
            std::size_t begin, std::size_t end) {
  // An adjustment is in thousandths of the size and moves the pen left: a
  // glyph's own width minus the advance wanted. An x offset shifts one
  // glyph and is taken back after it. Written through a pointer into room
  // made ahead: this runs for every glyph of the document.
  const std::size_t start = tj.size();
  std::size_t at = start;
  constexpr std::size_t kGlyphRoom = 6 + kPdfNumberRoom;  // "><0012" and an adjustment
  tj.resize(at + 16 * (end - begin) + 2 * kGlyphRoom);
  auto room = [&] {
    if (tj.size() - at < kGlyphRoom) tj.resize(2 * tj.size() + kGlyphRoom);
    return tj.data() + at;
  };
  bool in_string = false;
  auto put_adjustment = [&](double n) {
    const double thousandths = rounded(n * 1000);
    if (thousandths == 0) return;  // none to make
    char* p = room();
    if (in_string) *p++ = '>';
    in_string = false;
    at = std::size_t(put_pdf_thousandths(p, thousandths) - tj.data());
  };
  tj[at++] = '[';

  // A glyph repeating an earlier glyph's text gives the map nothing. Only
  // glyphs the character map does not reach ask (few: ligatures), so the
  // ranges seen are gathered when the first of them does.
  auto clamped = [&](const RunGlyph& g) {
    const std::uint32_t b = std::min<std::uint32_t>(g.text_begin, std::uint32_t(text.size()));
    return std::pair{b, std::clamp<std::uint32_t>(g.text_end, b, std::uint32_t(text.size()))};
  };
  std::optional<TextRangesSeen> ranges_seen;
  auto first_seen = [&](std::size_t i, std::pair<std::uint32_t, std::uint32_t> range) {
    if (!ranges_seen) {
      ranges_seen.emplace(end);
      for (std::size_t k = 0; k < i; ++k) ranges_seen->insert(clamped(glyphs[k]));
    }
    return ranges_seen->insert(range);
  };
  std::vector<std::pair<std::uint32_t, std::string_view>> unmapped;
  std::uint32_t furthest = 0;
  if (begin == 0) put_adjustment(-double(glyphs[0].dx) * 1000);
  for (std::size_t i = begin; i < end; ++i) {
    const RunGlyph& g = glyphs[i];
    const std::uint32_t gid = g.gid <= 0xFFFF ? g.gid : 0;
    const auto [b, e] = clamped(g);
    if constexpr (kSaidOnly) {
      if (!(b < e && b >= furthest && map_says(font, gid, text, b, e))) {
        tj.resize(start);
        return false;
      }
      furthest = e;
    } else if (b < e) {
      if (!(gid < font.chars.size() && font.chars[gid] != 0)) {
        if (first_seen(i, {b, e})) unmapped.emplace_back(gid, text.substr(b, e - b));
      } else if (ranges_seen) {
        ranges_seen->insert({b, e});
      }
    }
    font.used_mask[gid].store(1, std::memory_order_relaxed);

    char* p = room();
    if (!in_string) *p++ = '<';
    in_string = true;
    at = std::size_t(put_hex4(p, gid) - tj.data());
    if (i + 1 < glyphs.size())
      put_adjustment(font.width(gid) - double(g.advance) * 1000 + double(g.dx) * 1000 -
                     double(glyphs[i + 1].dx) * 1000);
  }
  char* p = room();
  if (in_string) *p++ = '>';
  *p++ = ']';
  tj.resize(std::size_t(p - tj.data()));

  if (!unmapped.empty()) {
    std::lock_guard lock(font.mutex);
    for (const auto& [gid, t] : unmapped) {
      auto [it, inserted] = font.texts.try_emplace(gid, t);
      if (!inserted && t < it->second) it->second = t;
    }
  }
  return true;
}

}  // namespace

void FontTable::append_tj(std::string& tj, FontRef ref, std::span<const RunGlyph> glyphs,
                          std::string_view text, std::size_t begin, std::size_t end) {
  Font* font = nullptr;
  {
    // Fonts are never removed, so the pointer outlives the lock.
    std::lock_guard lock(impl_->mutex);
    font = impl_->get(ref);
  }
  end = std::min(end, glyphs.size());
  if (!font || begin >= end) {
    tj += "[]";
    return;
  }
  put_tj<false>(*font, tj, glyphs, text, begin, end);
}

bool FontTable::append_said_tj(std::string& tj, FontRef ref, std::span<const RunGlyph> glyphs,
                               std::string_view text) {
  Font* font = nullptr;
  {
    std::lock_guard lock(impl_->mutex);
    font = impl_->get(ref);
  }
  return font && !glyphs.empty() && put_tj<true>(*font, tj, glyphs, text, 0, glyphs.size());
}

Result<bool> FontTable::Impl::put_font(Font& font, std::uint32_t object) {
  font.used = {0};
  for (std::uint32_t g = 0; g < 0x10000; ++g)
    if (font.used_mask[g].load(std::memory_order_relaxed)) font.used.insert(g);

  SubsetInput in;
  if (!prepare_subset(font, font.used, in)) return Err("the font cannot be subset");
  hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(font.face, in.input);
  if (!plan) return Err("the font cannot be subset");
  hb_face_t* subset = hb_subset_plan_execute_or_fail(plan);
  if (!subset) {
    hb_subset_plan_destroy(plan);
    return Err("the font cannot be subset");
  }
  std::string cid_to_gid;
  if (!font.cff) {
    // Content streams name glyphs by their ids in the whole font; the
    // subset renumbers them.
    const hb_map_t* old_to_new = hb_subset_plan_old_to_new_glyph_mapping(plan);
    const std::uint32_t last = *font.used.rbegin();
    cid_to_gid.assign(std::size_t(last + 1) * 2, '\0');
    for (std::uint32_t g : font.used) {
      const hb_codepoint_t n = hb_map_get(old_to_new, g);
      if (n == HB_MAP_VALUE_INVALID) continue;
      cid_to_gid[2 * g] = char(n >> 8);
      cid_to_gid[2 * g + 1] = char(n & 0xFF);
    }
  }
  hb_blob_t* blob = hb_face_reference_blob(subset);
  unsigned size = 0;
  const char* data = hb_blob_get_data(blob, &size);
  const std::string program(data, size);
  hb_blob_destroy(blob);
  hb_face_destroy(subset);
  hb_subset_plan_destroy(plan);
  if (program.empty()) return Err("the font cannot be subset");

  const std::string base_name = subset_tag(font) + "+" + font.postscript_name;
  const double scale = 1000.0 / font.units_per_em;

  Table head(font.face, HB_TAG('h', 'e', 'a', 'd'));
  Table post(font.face, HB_TAG('p', 'o', 's', 't'));
  Table os2(font.face, HB_TAG('O', 'S', '/', '2'));
  hb_position_t ascent = 0, descent = 0, cap = 0;
  hb_ot_metrics_get_position_with_fallback(font.font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascent);
  hb_ot_metrics_get_position_with_fallback(font.font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descent);
  hb_ot_metrics_get_position_with_fallback(font.font, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap);
  if (descent > 0) descent = -descent;
  if (cap <= 0) cap = ascent;
  const double italic_angle = hb_style_get_value(font.font, HB_STYLE_TAG_SLANT_ANGLE);
  double weight = os2.empty() ? 400 : os2.u16(4);
  for (const FontVariation& v : font.variations)
    if (v.tag == HB_TAG('w', 'g', 'h', 't')) weight = v.value;
  weight = std::clamp(weight, 1.0, 1000.0);
  // Readers want some stem width; the usual estimate from the weight.
  const double stem_v = std::round(10 + 220 * std::pow((weight - 50) / 900, 2));
  const bool fixed_pitch = post.u32(12) != 0;
  const bool italic = italic_angle != 0 || (os2.u16(62) & 1);
  const int flags = (fixed_pitch ? 1 : 0) | 4 | (italic ? 64 : 0);

  const std::uint32_t descendant = objects.reserve();
  const std::uint32_t descriptor = objects.reserve();
  const std::uint32_t file = objects.reserve();
  const std::uint32_t to_unicode = objects.reserve();

  if (font.cff)
    objects.put_stream(file, "/Subtype/OpenType", program);
  else
    objects.put_stream(file, cat("/Length1 ", program.size()), program);

  objects.put(descriptor,
              cat("<</Type/FontDescriptor/FontName", pdf_name(base_name), "/Flags ", flags, "/FontBBox[",
                  pdf_number(head.i16(36) * scale), " ", pdf_number(head.i16(38) * scale), " ",
                  pdf_number(head.i16(40) * scale), " ", pdf_number(head.i16(42) * scale), "]/ItalicAngle ",
                  pdf_number(italic_angle), "/Ascent ", pdf_number(ascent * scale), "/Descent ",
                  pdf_number(descent * scale), "/CapHeight ", pdf_number(cap * scale), "/StemV ",
                  pdf_number(stem_v), font.cff ? "/FontFile3 " : "/FontFile2 ", pdf_ref(file), ">>"));

  std::string cid_font = cat(
      "<</Type/Font/Subtype/", font.cff ? "CIDFontType0" : "CIDFontType2", "/BaseFont", pdf_name(base_name),
      "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor ",
      pdf_ref(descriptor), "/W ", widths_array(font));
  if (!font.cff) {
    const std::uint32_t map = objects.reserve();
    objects.put_stream(map, "", cid_to_gid);
    cid_font += cat("/CIDToGIDMap ", pdf_ref(map));
  }
  cid_font += ">>";
  objects.put(descendant, std::move(cid_font));
  std::map<std::uint32_t, std::string> texts;
  for (std::uint32_t g : font.used)
    if (std::string t = font.map_text(g); !t.empty()) texts.emplace(g, std::move(t));
  objects.put_stream(to_unicode, "", to_unicode_cmap(texts));
  objects.put(object, cat("<</Type/Font/Subtype/Type0/BaseFont",
                          pdf_name(font.cff ? base_name + "-Identity-H" : base_name),
                          "/Encoding/Identity-H/DescendantFonts[", pdf_ref(descendant), "]/ToUnicode ",
                          pdf_ref(to_unicode), ">>"));
  return true;
}

Result<bool> FontTable::finish(std::span<const std::uint32_t> type0_objects) {
  std::lock_guard lock(impl_->mutex);
  // In the order of their numbers, so that the objects each font adds
  // follow the same order.
  std::vector<std::pair<std::uint32_t, Font*>> order;
  for (std::size_t i = 0; i < impl_->fonts.size() && i < type0_objects.size(); ++i)
    if (type0_objects[i] != 0) order.emplace_back(type0_objects[i], impl_->fonts[i].get());
  std::sort(order.begin(), order.end());
  for (const auto& [object, font] : order) {
    std::lock_guard font_lock(font->mutex);
    auto done = impl_->put_font(*font, object);
    if (!done) return Err(cat("font ", font->postscript_name, ": ", done.error().message));
  }
  return true;
}

}  // namespace pm::pdf
