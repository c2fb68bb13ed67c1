#pragma once
// The three web addresses about the program, settings of the build: the
// command "app.links" answers them and the Help menu opens them, both from
// here.

#include <string_view>

namespace pm {

// The course website; "help.app" builds on it.
inline constexpr std::string_view kCourseWebsite = "https://kestrova.org";
// The product family's download page.
inline constexpr std::string_view kTindraPage = "https://kestrova.org/tindra";
// The source repository of the program this one is based on.
inline constexpr std::string_view kSourceRepository = "https://github.com/pressmere/pressmere";

}  // namespace pm
