#pragma once
// The known colour profiles as color/cms uses them: looked up by name and
// opened. Not for other folders: it brings in lcms2.h.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "color/cms/lcms_p.h"
#include "color/settings.h"

namespace pm::cms {

// A known profile: built in or registered.
struct ProfileEntry {
  enum class Source : std::uint8_t { Srgb, Icc, Uncalibrated };
  std::string name;
  ColorProfileKind kind = ColorProfileKind::Rgb;
  bool builtin = false;
  Source source = Source::Icc;
  std::shared_ptr<const std::vector<std::uint8_t>> icc;  // Source::Icc only
  // A registered profile's description as it gave it (IccDescription::given).
  std::string given;
};

std::optional<ProfileEntry> find_profile(std::string_view name);
// Opens a profile; the uncalibrated one has no handle (nullptr).
Result<ProfilePtr> open_profile(const ProfileEntry& e);

// Looks the name up, checks its kind and opens it (nullptr for the
// uncalibrated CMYK).
Result<ProfilePtr> open_working_profile(std::string_view name, ColorProfileKind kind);

}  // namespace pm::cms
