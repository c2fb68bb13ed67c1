#pragma once
// Menu paths that several command families file their entries under.

#include <string_view>

namespace pm {

inline constexpr std::string_view kFileMenu[] = {"File"};
inline constexpr std::string_view kEditMenu[] = {"Edit"};
inline constexpr std::string_view kTypeMenu[] = {"Type"};

}  // namespace pm
