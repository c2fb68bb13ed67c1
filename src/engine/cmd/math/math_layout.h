#pragma once
// Math layout: a node tree set at a size into positioned glyph runs, rules
// and polylines around a baseline, by fixed proportions of the size.

#include <array>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/cmd/math/math_reader.h"
#include "fonts/face.h"

namespace pm {

// Serif regular, serif italic, sans regular: the faces the layout measures
// with and the SVG names.
struct MathFonts {
  std::array<FaceRef, 3> faces;
};

struct MathGlyphs {
  std::string text;
  double x = 0, y = 0;  // baseline start of the first character
  double size = 0;
  int face = 0;  // the requested face, not the fallback
};
struct MathRule {
  double x = 0, y = 0, width = 0, height = 0;
};
struct MathPolyline {
  std::vector<std::pair<double, double>> points;
  double stroke_width = 0;
};
using MathDraw = std::variant<MathGlyphs, MathRule, MathPolyline>;

// y runs down from the baseline.
struct MathBox {
  std::vector<MathDraw> elements;
  double width = 0, ascent = 0, descent = 0;
};

// The face that draws `ch` when `face` is asked for: that face when it has
// the character, else the sans face.
int math_face_for(const MathFonts& fonts, int face, char32_t ch);
// The advance of `ch` in face `face` at size `s`.
double math_advance(const MathFonts& fonts, int face, char32_t ch, double s);

MathBox layout_math_node(const MathNode& node, const MathFonts& fonts, double s);
MathBox layout_glyph_run(const MathFonts& fonts, const std::string& text, double s, int face);
MathBox pack_math_row(std::vector<std::pair<MathBox, double>> entries);
void move_math_box(MathBox& box, double dx, double dy);

}  // namespace pm
