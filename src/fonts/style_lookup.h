#pragma once
// The face for a family and a style name, with variation settings written
// after the style ("Regular {wght: 600}"), and the face a run falls back on.

#include <string>
#include <string_view>

#include "fonts/catalogue.h"

namespace pm {

FaceRef face_for_style(const FontSet& set, std::string_view family, std::string_view style);
FaceRef face_or_fallback(const FontSet& set, std::string_view family, std::string_view style);
// The style name without its variation settings.
std::string style_base_name(std::string_view style);

}  // namespace pm
