#pragma once
// The typesetter's entry point: math source and a size in points give a
// self-contained SVG document with its size.

#include <string>
#include <string_view>

#include "engine/cmd/math/math_layout.h"
#include "fonts/catalogue.h"

namespace pm {

struct MathSvg {
  std::string svg;
  double width = 0;   // points
  double height = 0;  // points
};

// The three faces, looked up in `set` with fallback.
MathFonts math_fonts(const FontSet& set);
// With the process-wide catalogue alone, so that a formula looks the same in
// every document whatever fonts sit beside it.
MathSvg typeset_math_svg(std::string_view source, double size);
MathSvg typeset_math_svg_with(const MathFonts& fonts, std::string_view source, double size);
// The SVG text of a laid-out box.
MathSvg write_math_svg(const MathFonts& fonts, const MathBox& box, double size);

}  // namespace pm
