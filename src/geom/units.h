#pragma once
// Measurement units: stored values are in points; the interface shows and
// reads them in the user's unit.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/enum_names.h"
#include "base/json/mapping.h"
#include "base/result.h"

namespace pm {

enum class Unit : std::uint8_t {
  Points,
  Picas,
  Inches,
  InchesDecimal,
  Millimeters,
  Centimeters,
  Ciceros,
  Agates,
  Pixels,
  Q,
  Ha,
};
inline constexpr std::size_t kUnitCount = 11;

// Points in one unit (a pica 12, a cicero 12.792132283464568).
double unit_points(Unit u);
// The suffix after a formatted number: " pt", " in", " mm", " cm", " ag",
// " px", " Q", " H"; empty for picas and ciceros, written as "6p0" and "2c3".
std::string_view unit_suffix(Unit u);

// The length in the unit with at most `decimals` decimals, trailing zeros and
// a trailing point dropped, "-0" written as "0", then the unit's suffix.
// Picas and ciceros: an optional "-", the whole units, "p" or "c", and the
// rest in points (didot points for ciceros).
std::string format_measurement(double points, Unit unit, int decimals);

// Reads a measurement typed by the user, in points. White space is ignored.
// Numbers may carry a unit ("pt", "p", "in", "mm", "cm", "c", "ag", "px", "Q",
// "H" and the long names such as "millimeters"; "1p6" is a pica and six
// points, "2c3" two ciceros and three didot points) and be combined with
// + - * / and parentheses; a bare number is in `default_unit`. With a base
// length, "50%" is half of it and a text starting with "*" or "/" scales it.
Result<double> parse_measurement_text(std::string_view text, Unit default_unit,
                                      std::optional<double> base = std::nullopt);

namespace json {
template <>
struct EnumInfo<Unit> {
  static constexpr std::string_view name = "Unit";
  static constexpr auto wire = enum_names<Unit>("points", "picas", "inches", "inchesDecimal", "millimeters",
                                                "centimeters", "ciceros", "agates", "pixels", "q", "ha");
};
}  // namespace json

static_assert(kUnitCount == json::EnumInfo<Unit>::wire.size(), "one unit table entry per unit");

}  // namespace pm
