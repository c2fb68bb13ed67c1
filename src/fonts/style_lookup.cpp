#include "fonts/style_lookup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/strings.h"
#include "fonts/fallback.h"
#include "fonts/sfnt.h"
#include "fonts/text.h"

namespace pm {

namespace {

// A decimal number in the usual floating-point syntax, read as f32; the
// textual infinities and not-a-number are refused like any unusable value.
std::optional<float> parse_value(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::string text(s);
  if (text.front() == '+') text.erase(0, 1);
  float v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Out of f32 range: as the standard parse, which gives an infinity or 0.
    double d = std::strtod(text.c_str(), nullptr);
    v = float(d);
  } else if (ec != std::errc() || ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// The set's faces of a family: its folder faces, then the loaded ones.
FaceList candidates(const FontSet& set, const FaceList& loaded, std::string_view family) {
  FaceList out;
  if (set.folder_faces) {
    for (const auto& f : *set.folder_faces)
      if (equals_ascii_ci(f->family, family)) out.push_back(f);
  }
  for (const auto& f : loaded)
    if (equals_ascii_ci(f->family, family)) out.push_back(f);
  return out;
}

// The exact style, else the only face, else the nearest weight and slant.
FaceRef best_face_for_style(const FaceList& cands, std::string_view style) {
  if (cands.empty()) return nullptr;
  std::string key = style_key(style);
  for (const auto& f : cands)
    if (style_key(f->style) == key) return f;
  if (cands.size() == 1) return cands.front();
  float w = style_weight(style);
  bool it = style_is_italic(style);
  FaceRef best;
  float best_score = 0;
  for (const auto& f : cands) {
    float score = std::fabs(f->weight - w) + (f->italic != it ? 1000.0f : 0.0f);
    // Total order of floats: a NaN score never wins over a number.
    bool better = !best || (std::isnan(best_score) ? !std::isnan(score) : score < best_score);
    if (better) {
      best = f;
      best_score = score;
    }
  }
  return best;
}

FaceRef plain_face_for_style(const FontSet& set, std::string_view family, std::string_view style) {
  return set.catalogue->loaded_faces.read(
      [&](const FaceList& loaded) { return best_face_for_style(candidates(set, loaded, family), style); });
}

// Whether a face of the set's family has the style itself (its variation
// settings aside), not only a near one; `found` is the face the look-up gave.
bool holds_style(const FontSet& set, std::string_view family, std::string_view style, const FontFace& found) {
  const std::size_t brace = style.find('{');
  const std::string key = style_key(fonttext::trim(style.substr(0, brace)));
  // The look-up gives the style itself wherever a face has it.
  if (brace == std::string_view::npos) return style_key(found.style) == key;
  return set.catalogue->loaded_faces.read([&](const FaceList& loaded) {
    const FaceList cands = candidates(set, loaded, family);
    return std::any_of(cands.begin(), cands.end(),
                       [&](const FaceRef& f) { return style_key(f->style) == key; });
  });
}

}  // namespace

std::string style_base_name(std::string_view style) {
  return std::string(fonttext::trim(style.substr(0, style.find('{'))));
}

FaceRef face_for_style(const FontSet& set, std::string_view family, std::string_view style) {
  std::size_t brace = style.find('{');
  if (brace == std::string_view::npos) return plain_face_for_style(set, family, style);

  FaceRef base = plain_face_for_style(set, family, fonttext::trim(style.substr(0, brace)));
  if (!base) return nullptr;
  auto sf = sfnt::Face::open(base->data.bytes(), base->face_index);
  if (!sf) return base;
  auto fvar = sf->table(font_tag("fvar"));
  if (fvar.size() < 16 || sfnt::u16(fvar, 8) == 0) return base;

  FontCatalogue& cat = *set.catalogue;
  std::pair<std::uint32_t, std::string> key{base->face_id, std::string(style)};
  FaceRef known = cat.variation_faces.read([&](const auto& faces) -> FaceRef {
    auto it = faces.find(key);
    return it != faces.end() ? it->second : nullptr;
  });
  if (known) return known;
  std::string_view settings = style.substr(brace + 1);
  while (!settings.empty() && settings.back() == '}') settings.remove_suffix(1);
  std::vector<VariationSetting> vars = base->variations;
  std::size_t pos = 0;
  while (true) {
    std::size_t comma = settings.find(',', pos);
    std::string_view part =
        settings.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    std::size_t colon = part.find(':');
    if (colon == std::string_view::npos) return nullptr;
    std::string_view tag = fonttext::trim(part.substr(0, colon));
    if (tag.size() != 4) return nullptr;
    auto value = parse_value(fonttext::trim(part.substr(colon + 1)));
    if (!value) return nullptr;
    std::uint32_t t = (std::uint32_t(std::uint8_t(tag[0])) << 24) |
                      (std::uint32_t(std::uint8_t(tag[1])) << 16) |
                      (std::uint32_t(std::uint8_t(tag[2])) << 8) | std::uint32_t(std::uint8_t(tag[3]));
    bool replaced = false;
    for (auto& v : vars) {
      if (v.tag == t) {
        v.value = *value;
        replaced = true;
      }
    }
    if (!replaced) vars.push_back({t, *value});
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  FaceRef made = build_face(base->data, base->source, base->face_index, base->family, std::string(style),
                            std::move(vars));
  if (!made) return nullptr;
  return cat.variation_faces.write(
      [&](auto& faces) { return faces.emplace(std::move(key), made).first->second; });
}

FaceRef face_or_fallback(const FontSet& set, std::string_view family, std::string_view style) {
  FontCatalogue& cat = *set.catalogue;
  FaceRef nearest = face_for_style(set, family, style);
  if (nearest && holds_style(set, family, style, *nearest)) return nearest;
  // A fallback search loads one file of a family, so the loaded faces may
  // lack the style the family has installed: the family's files are loaded
  // (once) before the nearest loaded face stands in, or a run's face, and
  // its line, would depend on what the session had set before.
  bool loaded = false;
  if (!nearest)
    loaded = load_catalogued_family(cat, family);
  else
    cat.fallback_memory.write([&](auto& memory) {
      if (memory.tried_fallback_families.insert(std::string(family)).second)
        loaded = load_catalogued_family(cat, family);
    });
  if (loaded) {
    if (FaceRef f = face_for_style(set, family, style)) return f;
  }
  if (nearest) return nearest;
  if (FaceRef f = face_for_style(set, "Source Sans 3", style)) return f;
  if (FaceRef f = face_for_style(set, "Source Sans 3", "Regular")) return f;
  FaceRef first = set.catalogue->loaded_faces.read(
      [](const FaceList& loaded) { return loaded.empty() ? nullptr : loaded.front(); });
  return first ? first : compiled_in_default_face();
}

}  // namespace pm
