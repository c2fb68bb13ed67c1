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
// Registers an ICC profile (RGB or CMYK) under its description, as the
// profile gives it; a later profile of the same name replaces an earlier
// registered one. Built-in names cannot be taken. A description holding a
// lone surrogate has U+FFFD for it, and beside another profile of the name
// so made takes the next of "<name> 2", "<name> 3", …; one longer than 1024
// characters is refused.
Result<ColorProfileInfo> register_color_profile(std::span<const std::uint8_t> icc);

}  // namespace pm
