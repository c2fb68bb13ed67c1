#include "fonts/font_lists.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_set>

#include "base/strings.h"
#include "base/utf8.h"
#include "fonts/sfnt.h"
#include "fonts/style_lookup.h"
#include "fonts/text.h"

namespace pm {

namespace {

struct StyleRecord {
  float weight;
  bool italic;
  std::string style;
};

// IEEE total order of f32 values.
std::int32_t total_order_key(float f) {
  std::int32_t i = std::bit_cast<std::int32_t>(f);
  return i < 0 ? std::int32_t(i ^ 0x7FFFFFFF) : i;
}

// f(face) for each face the set sees, folder faces first, under the loaded
// faces' lock; then, once the system scan is done, f(entry) for each entry
// of the scan under the entries' lock.
template <class FaceFn, class EntryFn>
void visit_fonts(const FontSet& set, FaceFn&& face_fn, EntryFn&& entry_fn) {
  FontCatalogue& cat = *set.catalogue;
  cat.loaded_faces.read([&](const FaceList& loaded) {
    if (set.folder_faces)
      for (const auto& f : *set.folder_faces) face_fn(*f);
    for (const auto& f : loaded) face_fn(*f);
  });
  ensure_scanned(cat);
  cat.entries.read([&](const std::vector<CatalogEntry>& entries) {
    for (const auto& e : entries) entry_fn(e);
  });
}

}  // namespace

std::vector<std::string> family_styles(const FontSet& set, std::string_view family) {
  std::vector<StyleRecord> recs;
  visit_fonts(
      set,
      [&](const FontFace& f) {
        if (equals_ascii_ci(f.family, family) && f.style.find('{') == std::string::npos)
          recs.push_back({f.weight, f.italic, f.style});
      },
      [&](const CatalogEntry& e) {
        if (!equals_ascii_ci(e.family, family)) return;
        bool seen = std::any_of(recs.begin(), recs.end(),
                                [&](const StyleRecord& r) { return equals_ascii_ci(r.style, e.style); });
        if (!seen) recs.push_back({style_weight(e.style), style_is_italic(e.style), e.style});
      });
  std::stable_sort(recs.begin(), recs.end(), [](const StyleRecord& a, const StyleRecord& b) {
    if (a.italic != b.italic) return !a.italic;
    auto wa = total_order_key(a.weight), wb = total_order_key(b.weight);
    if (wa != wb) return wa < wb;
    return a.style < b.style;
  });
  std::vector<std::string> out;
  for (auto& r : recs) {
    if (!out.empty() && out.back() == r.style) continue;
    out.push_back(std::move(r.style));
  }
  return out;
}

std::vector<FontMenuEntry> font_menu_entries(const FontSet& set) {
  std::unordered_set<std::string> seen;
  std::vector<FontMenuEntry> out;
  visit_fonts(
      set,
      [&](const FontFace& f) {
        if (seen.insert(fonttext::lower(f.family)).second)
          out.push_back({f.family, f.localized_family(), f.script_class()});
      },
      [&](const CatalogEntry& e) {
        if (seen.insert(fonttext::lower(e.family)).second)
          out.push_back({e.family, e.localized_family, e.script_class});
      });
  return out;
}

void sort_font_menu_entries(std::vector<FontMenuEntry>& entries, bool english) {
  if (entries.size() < 2) return;
  struct Key {
    FontScriptClass cls;
    std::string name;
    std::size_t pos;
  };
  std::vector<Key> keys;
  keys.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    const std::string& shown = (english || !e.localized_family) ? e.family : *e.localized_family;
    keys.push_back({e.script_class, fonttext::lower(shown), i});
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.cls != b.cls) return a.cls < b.cls;
    if (a.name != b.name) return a.name < b.name;
    return a.pos < b.pos;
  });
  std::vector<FontMenuEntry> sorted;
  sorted.reserve(entries.size());
  for (const auto& k : keys) sorted.push_back(std::move(entries[k.pos]));
  entries = std::move(sorted);
}

Shared<std::vector<FontMenuEntry>> sorted_font_menu_entries(const FontSet& set, bool english) {
  FontCatalogue& cat = *set.catalogue;
  ensure_scanned(cat);
  // Read before the lists: a change while they are made leaves a list that
  // is remade next time, never one kept as current when it is not.
  const std::uint64_t generation = cat.generation();
  const auto matches = [&](const FontCatalogue::FontMenuMemo& m) {
    return m.folder_faces == set.folder_faces && m.english == english;
  };
  Shared<std::vector<FontMenuEntry>> kept = cat.font_menu_memo.read([&](const auto& memo) {
    const auto it = std::find_if(memo.begin(), memo.end(), matches);
    return it != memo.end() && it->generation == generation ? it->entries : nullptr;
  });
  if (kept) return kept;
  std::vector<FontMenuEntry> entries = font_menu_entries(set);
  sort_font_menu_entries(entries, english);
  kept = share(std::move(entries));
  cat.font_menu_memo.write([&](auto& memo) {
    std::erase_if(memo, matches);
    // Folder face lists of documents closed since go with the oldest.
    constexpr std::size_t kMenuMemos = 8;
    if (memo.size() >= kMenuMemos) memo.erase(memo.begin());
    memo.push_back({set.folder_faces, english, generation, kept});
  });
  return kept;
}

bool font_menu_entry_matches(const FontMenuEntry& entry, std::string_view query) {
  if (query.empty()) return true;
  if (fonttext::lower(entry.family).find(query) != std::string::npos) return true;
  return entry.localized_family && fonttext::lower(*entry.localized_family).find(query) != std::string::npos;
}

// --- face queries ---------------------------------------------------------------

std::vector<VariationAxisInfo> font_variation_axes(const FontSet& set, std::string_view family,
                                                   std::string_view style) {
  FaceRef face = face_or_fallback(set, family, style_base_name(style));
  std::vector<VariationAxisInfo> out;
  auto sf = sfnt::Face::open(face->data.bytes(), face->face_index);
  if (!sf) return out;
  auto fvar = sf->table(font_tag("fvar"));
  if (fvar.size() < 16) return out;
  std::size_t axes_off = sfnt::u16(fvar, 4), count = sfnt::u16(fvar, 8), size = sfnt::u16(fvar, 10);
  auto name = sf->table(font_tag("name"));
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t r = axes_off + i * size;
    if (!sfnt::fits(fvar.size(), r, 20)) continue;
    char tag_bytes[4];
    for (int k = 0; k < 4; ++k) tag_bytes[k] = char(fvar[r + k]);
    std::string tag = utf8::sanitize(std::string_view(tag_bytes, 4));
    auto axis_name = sfnt::find_name(name, sfnt::u16(fvar, r + 18));
    out.push_back({tag, axis_name ? *axis_name : tag, sfnt::fixed_to_float(sfnt::i32(fvar, r + 4)),
                   sfnt::fixed_to_float(sfnt::i32(fvar, r + 8)),
                   sfnt::fixed_to_float(sfnt::i32(fvar, r + 12))});
  }
  return out;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> face_character_map(const FontFace& face) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  auto sf = sfnt::Face::open(face.data.bytes(), face.face_index);
  if (!sf) return out;
  sfnt::walk_cmap(*sf, [&](std::uint32_t cp, std::uint32_t g) {
    if (g != 0 && cp < 0x110000 && !(cp >= 0xD800 && cp <= 0xDFFF)) out.emplace_back(cp, g);
  });
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out.erase(
      std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
      out.end());
  return out;
}

bool face_embedding_restricted(const FontFace& face) {
  auto sf = sfnt::Face::open(face.data.bytes(), face.face_index);
  if (!sf) return false;
  auto os2 = sf->table(font_tag("OS/2"));
  if (os2.size() < 78) return false;
  return (sfnt::u16(os2, 8) & 0x000E) == 0x0002;
}

}  // namespace pm
