#pragma once
// The colour profiles a working space may name: the built-in ones and the
// ICC profiles registered while the program runs.

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"
#include "color/settings.h"

namespace pm {

// The built-in profiles, then the registered ones in registration order.
std::vector<ColorProfileInfo> list_color_profiles();
// Registers an ICC profile (RGB or CMYK) under its description; a later
// profile of the same name replaces an earlier registered one. Built-in
// names cannot be taken.
Result<ColorProfileInfo> register_color_profile(std::span<const std::uint8_t> icc);

}  // namespace pm
