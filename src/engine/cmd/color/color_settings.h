#pragma once
// The working colour settings of the process-wide colour engine, loading ICC
// profiles, and converting one colour through the working spaces.

#include <cstdint>
#include <span>
#include <vector>

#include "color/cms/profiles.h"
#include "engine/command.h"

namespace pm {

// Registers the profile (register_color_profile) with its description
// mended as the names every reader brings in are.
Result<RegisteredProfile> register_outside_color_profile(std::span<const std::uint8_t> icc);

std::vector<CommandSpec> register_color_settings_commands();

}  // namespace pm
