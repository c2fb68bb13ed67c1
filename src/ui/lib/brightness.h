#pragma once
// The interface colour themes, kept in "ui.json" as the interface state's
// "brightness"; the position selects the palette (ui/lib/themes.h).

#include <cstdint>
#include <string_view>

#include "base/enum_names.h"
#include "base/json/mapping.h"

namespace pm {

enum class Brightness : std::uint8_t { Dark, MediumDark, MediumLight, Light, HighContrast };

}  // namespace pm

namespace pm::json {
template <>
struct EnumInfo<Brightness> {
  static constexpr std::string_view name = "Brightness";
  static constexpr auto wire =
      enum_names<Brightness>("Dark", "MediumDark", "MediumLight", "Light", "HighContrast");
};
}  // namespace pm::json
