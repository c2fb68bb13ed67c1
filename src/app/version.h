#pragma once
#include <string_view>

namespace pm::app {
inline constexpr std::string_view kAppName = "Kestrova Dive Ridider";
inline constexpr std::string_view kVersion = "0.4.1";
}  // namespace pm::app
