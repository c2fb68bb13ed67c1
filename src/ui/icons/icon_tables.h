#pragma once
// The drawings of the icon set by name (the painter's own lookup).

#include <string_view>

namespace pm {

struct IconCanvas;
using IconDraw = void (*)(IconCanvas&);

// The drawing of a known name, compared byte for byte; none otherwise.
IconDraw find_icon(std::string_view name);

}  // namespace pm
