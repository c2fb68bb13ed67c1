#pragma once
// Working colour settings, the soft-proof set-up and the known profiles.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/enum_names.h"
#include "base/json/mapping.h"
#include "base/result.h"

namespace pm {

// Declared in the order of the ICC intents, so the position is the ICC code.
enum class RenderingIntent : std::uint8_t {
  Perceptual,
  RelativeColorimetric,
  Saturation,
  AbsoluteColorimetric
};

// Built-in profile names.
inline constexpr std::string_view kSrgbProfileName = "sRGB IEC61966-2.1";
inline constexpr std::string_view kGenericCmykProfileName = "Pressmere Generic CMYK (SWOP-like)";
// Device CMYK without a profile: (1 − c)(1 − k) and its naive inverse.
inline constexpr std::string_view kUncalibratedCmykProfileName = "Uncalibrated CMYK";

struct ColorSettings {
  std::string rgb{kSrgbProfileName};
  std::string cmyk{kGenericCmykProfileName};
  RenderingIntent intent = RenderingIntent::RelativeColorimetric;
  bool bpc = true;  // black-point compensation
  static constexpr std::string_view type_name = "ColorSettings";
  template <class V>
  static void fields(V& v) {
    v("rgb", &ColorSettings::rgb, json::required);
    v("cmyk", &ColorSettings::cmyk, json::required);
    v("intent", &ColorSettings::intent, json::required);
    v("bpc", &ColorSettings::bpc, json::required);
  }
  friend bool operator==(const ColorSettings&, const ColorSettings&) = default;
};

// What a soft proof simulates.
struct ProofWorkingCmyk {
  friend bool operator==(const ProofWorkingCmyk&, const ProofWorkingCmyk&) = default;
};
// A registered CMYK profile; colours pass unchanged when none bears the name.
struct ProofCmyk {
  std::string profile;
  friend bool operator==(const ProofCmyk&, const ProofCmyk&) = default;
};
// An unmanaged RGB display of gamma 1.8.
struct ProofLegacyMacRgb {
  friend bool operator==(const ProofLegacyMacRgb&, const ProofLegacyMacRgb&) = default;
};
struct ProofSrgb {
  friend bool operator==(const ProofSrgb&, const ProofSrgb&) = default;
};
struct ProofMonitorRgb {
  friend bool operator==(const ProofMonitorRgb&, const ProofMonitorRgb&) = default;
};
struct ProofProtanopia {
  friend bool operator==(const ProofProtanopia&, const ProofProtanopia&) = default;
};
struct ProofDeuteranopia {
  friend bool operator==(const ProofDeuteranopia&, const ProofDeuteranopia&) = default;
};
using ProofTarget = std::variant<ProofWorkingCmyk, ProofCmyk, ProofLegacyMacRgb, ProofSrgb, ProofMonitorRgb,
                                 ProofProtanopia, ProofDeuteranopia>;

struct ProofSetup {
  ProofTarget target;
  RenderingIntent intent = RenderingIntent::RelativeColorimetric;
  bool simulatePaper = false;
  std::optional<std::vector<std::string>> separations;  // ink names to show
  static constexpr std::string_view type_name = "ProofSetup";
  template <class V>
  static void fields(V& v) {
    v("target", &ProofSetup::target, json::required);
    v("intent", &ProofSetup::intent, json::required);
    v("simulatePaper", &ProofSetup::simulatePaper);
    v("separations", &ProofSetup::separations, json::optional).when(json::if_some);
  }
  friend bool operator==(const ProofSetup&, const ProofSetup&) = default;
};

// The lenient form commands accept: case, spaces, hyphens and underscores
// ignored; "perceptual", "saturation", "relative[colorimetric]",
// "absolute[colorimetric]".
Result<RenderingIntent> parse_rendering_intent(std::string_view text);

// "workingCmyk" or "cmyk", "cmyk:{name}", "srgb" or "sRGB", "legacyMacRgb" or
// "macRgb", "monitorRgb" or "monitor", "protanopia", "deuteranopia".
std::optional<ProofTarget> proof_target_from_id(std::string_view id);
// The text id of a target; a named CMYK profile gives "cmyk:{name}".
std::string proof_target_id(const ProofTarget& t);

enum class ColorProfileKind : std::uint8_t { Rgb, Cmyk };

struct ColorProfileInfo {
  std::string name;
  ColorProfileKind kind = ColorProfileKind::Rgb;
  bool builtin = false;
  static constexpr std::string_view type_name = "ColorProfileInfo";
  template <class V>
  static void fields(V& v) {
    v("name", &ColorProfileInfo::name, json::required);
    v("kind", &ColorProfileInfo::kind, json::required);
    v("builtin", &ColorProfileInfo::builtin, json::required);
  }
  friend bool operator==(const ColorProfileInfo&, const ColorProfileInfo&) = default;
};

}  // namespace pm

namespace pm::json {

template <>
struct EnumInfo<RenderingIntent> {
  static constexpr std::string_view name = "RenderingIntent";
  static constexpr auto wire =
      enum_names<RenderingIntent>("perceptual", "relativeColorimetric", "saturation", "absoluteColorimetric");
};

template <>
struct EnumInfo<ColorProfileKind> {
  static constexpr std::string_view name = "ColorProfileKind";
  static constexpr auto wire = enum_names<ColorProfileKind>("rgb", "cmyk");
};

// {"kind": "cmyk", "profile": "..."} or {"kind": "srgb"}; the array form is
// [kind, profile-or-null]. The six kinds without a profile accept an absent
// or null "profile" only.
template <>
struct Codec<ProofTarget> {
  static Result<ProofTarget> read(Value&& v, const Ctx& c);
  static void write(JsonWriter& w, const ProofTarget& t);
  static Value to_value(const ProofTarget& t);
};

}  // namespace pm::json

PM_JSON_EXTERN_RECORD(pm::ColorSettings)
PM_JSON_EXTERN_RECORD(pm::ProofSetup)
PM_JSON_EXTERN_RECORD(pm::ColorProfileInfo)
