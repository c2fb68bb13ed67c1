#pragma once
// The colour profiles a working space may name: the built-in ones and the
// ICC profiles registered while the program runs.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "color/icc_description.h"
#include "color/settings.h"

namespace pm {

// The built-in profiles, then the registered ones in registration order.
std::vector<ColorProfileInfo> list_color_profiles();
struct RegisteredProfile {
  ColorProfileInfo info;
  // What the name's mend replaced, and a name another profile holds.
  std::vector<std::string> warnings;
};
// The name a description as given makes (a name of outside text, mended as
// every reader's names are), each replacement named in `warnings`.
using ProfileNameMend =
    std::function<std::string(const std::string& given, std::vector<std::string>& warnings)>;
// Registers an ICC profile (RGB or CMYK) under its description. A profile
// whose description is given exactly as an earlier registered one's
// replaces it, under that one's name; any other keeps a record of its own:
// its name mended, and beside another profile of the name so made it takes
// the first free of "<name> 2", "<name> 3", …, said in the warnings.
// Built-in names cannot be taken. A description longer than 1024
// characters is refused.
Result<RegisteredProfile> register_color_profile(std::span<const std::uint8_t> icc,
                                                 const ProfileNameMend& mend);

}  // namespace pm
