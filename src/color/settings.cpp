#include "color/settings.h"

#include "base/strings.h"

namespace pm {

Result<RenderingIntent> parse_rendering_intent(std::string_view text) {
  std::string s;
  for (char ch : text) {
    if (ch == ' ' || ch == '-' || ch == '_') continue;
    s += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
  }
  if (s == "perceptual") return RenderingIntent::Perceptual;
  if (s == "saturation") return RenderingIntent::Saturation;
  if (s == "relative" || s == "relativecolorimetric") return RenderingIntent::RelativeColorimetric;
  if (s == "absolute" || s == "absolutecolorimetric") return RenderingIntent::AbsoluteColorimetric;
  return Err(cat("unknown intent `", text, "`"));
}

std::optional<ProofTarget> proof_target_from_id(std::string_view id) {
  if (id.starts_with("cmyk:")) return ProofCmyk{std::string(id.substr(5))};
  if (id == "cmyk" || id == "workingCmyk") return ProofWorkingCmyk{};
  if (id == "srgb" || id == "sRGB") return ProofSrgb{};
  if (id == "macRgb" || id == "legacyMacRgb") return ProofLegacyMacRgb{};
  if (id == "monitor" || id == "monitorRgb") return ProofMonitorRgb{};
  if (id == "protanopia") return ProofProtanopia{};
  if (id == "deuteranopia") return ProofDeuteranopia{};
  return std::nullopt;
}

namespace {
constexpr std::array<std::string_view, 7> kTargetIds{"workingCmyk", "cmyk",       "legacyMacRgb", "srgb",
                                                     "monitorRgb",  "protanopia", "deuteranopia"};
}  // namespace

std::string proof_target_id(const ProofTarget& t) {
  if (const auto* c = std::get_if<ProofCmyk>(&t)) return cat("cmyk:", c->profile);
  return std::string(kTargetIds[t.index()]);
}

}  // namespace pm

namespace pm::json {

namespace {

// The settings-file kinds, in declaration order ("cmyk" carries "profile").
constexpr std::array<std::string_view, 7> kKinds = kTargetIds;
constexpr std::string_view kExpecting = "internally tagged enum ProofTarget";

ProofTarget unit_target(std::size_t i) {
  switch (i) {
    case 0:
      return ProofWorkingCmyk{};
    case 2:
      return ProofLegacyMacRgb{};
    case 3:
      return ProofSrgb{};
    case 4:
      return ProofMonitorRgb{};
    case 5:
      return ProofProtanopia{};
    default:
      return ProofDeuteranopia{};
  }
}

Result<ProofTarget> make_target(std::size_t kind, Value* profile) {
  if (kind == 1) {
    if (!profile) return Err(missing_field("profile"));
    if (!profile->is_string()) return Err(invalid_type(*profile, "a string"));
    return ProofTarget(ProofCmyk{std::move(profile->as_string())});
  }
  if (profile && !profile->is_null()) return Err(invalid_type(*profile, "null"));
  return unit_target(kind);
}

Result<std::size_t> match_kind(const Value& v) {
  if (!v.is_string()) return Err(invalid_type(v, "variant identifier"));
  auto i = match_name(kKinds, v.as_string());
  if (!i) return Err(unknown_variant(v.as_string(), kKinds));
  return *i;
}

}  // namespace

Result<ProofTarget> Codec<ProofTarget>::read(Value&& v, const Ctx&) {
  if (v.is_object()) {
    Object& o = v.as_object();
    auto kind = o.find("kind");
    if (kind == o.end()) return Err(missing_field("kind"));
    std::size_t i = PM_TRY(match_kind(kind->second));
    auto profile = o.find("profile");
    return make_target(i, profile == o.end() ? nullptr : &profile->second);
  }
  if (v.is_array()) {
    Array& a = v.as_array();
    if (a.size() < 2) return Err(invalid_length(a.size(), cat(kExpecting, " with 2 elements")));
    if (a.size() > 2) return Err(invalid_length(a.size(), "2 elements in sequence"));
    std::size_t i = PM_TRY(match_kind(a[0]));
    return make_target(i, &a[1]);
  }
  return Err(invalid_type(v, kExpecting));
}

void Codec<ProofTarget>::write(JsonWriter& w, const ProofTarget& t) {
  w.begin_object();
  w.key("kind");
  w.string(kKinds[t.index()]);
  if (const auto* c = std::get_if<ProofCmyk>(&t)) {
    w.key("profile");
    w.string(c->profile);
  }
  w.end_object();
}

Value Codec<ProofTarget>::to_value(const ProofTarget& t) {
  Object o;
  o.emplace("kind", Value(kKinds[t.index()]));
  if (const auto* c = std::get_if<ProofCmyk>(&t)) o.emplace("profile", Value(c->profile));
  return Value(std::move(o));
}

}  // namespace pm::json
