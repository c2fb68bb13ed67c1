#include "engine/cmd/math/math_svg.h"

#include <cstdio>

#include "base/utf8.h"
#include "fonts/style_lookup.h"

namespace pm {

namespace {

// Plain decimal with `decimals` places; a value that rounds to zero loses
// its sign.
void put_number(std::string& out, double v, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  std::string_view text = buffer;
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string_view::npos) text.remove_prefix(1);
  out += text;
}

// XML 1.0 cannot carry C0 or C1 controls, and a formula never needs one.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void write_glyphs(std::string& out, const MathFonts& fonts, const MathGlyphs& g, double dx, double dy) {
  double x = g.x;
  for (const auto [offset, c] : utf8::chars(g.text)) {
    const int used = math_face_for(fonts, g.face, c);
    if (!is_control(c)) {
      const bool sans = fonts.faces[static_cast<std::size_t>(used)] == fonts.faces[2];
      out += "<text x=\"";
      put_number(out, dx + x, 3);
      out += "\" y=\"";
      put_number(out, dy + g.y, 3);
      out += sans ? "\" font-family=\"'Source Sans 3'\" font-size=\""
                  : "\" font-family=\"'Source Serif 4'\" font-size=\"";
      put_number(out, g.size, 3);
      out += '"';
      if (!sans && g.face == 1) out += " font-style=\"italic\"";
      out += '>';
      if (c == '&')
        out += "&amp;";
      else if (c == '<')
        out += "&lt;";
      else if (c == '>')
        out += "&gt;";
      else
        utf8::append(out, c);
      out += "</text>";
    }
    // A dropped control still moves the pen, as the layout measured it.
    x += math_advance(fonts, g.face, c, g.size);
  }
}

}  // namespace

MathFonts math_fonts(const FontSet& set) {
  return MathFonts{{face_or_fallback(set, "Source Serif 4", "Regular"),
                    face_or_fallback(set, "Source Serif 4", "Italic"),
                    face_or_fallback(set, "Source Sans 3", "Regular")}};
}

MathSvg write_math_svg(const MathFonts& fonts, const MathBox& box, double size) {
  const double b = 0.1 * size;
  MathSvg result;
  result.width = box.width + 2 * b;
  result.height = box.ascent + box.descent + 2 * b;
  const double dx = b, dy = b + box.ascent;
  std::string& out = result.svg;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  put_number(out, result.width, 2);
  out += "pt\" height=\"";
  put_number(out, result.height, 2);
  out += "pt\" viewBox=\"0 0 ";
  put_number(out, result.width, 3);
  out += ' ';
  put_number(out, result.height, 3);
  out += "\">";
  for (const MathDraw& d : box.elements) {
    if (const auto* g = std::get_if<MathGlyphs>(&d)) {
      write_glyphs(out, fonts, *g, dx, dy);
    } else if (const auto* r = std::get_if<MathRule>(&d)) {
      out += "<rect x=\"";
      put_number(out, dx + r->x, 3);
      out += "\" y=\"";
      put_number(out, dy + r->y, 3);
      out += "\" width=\"";
      put_number(out, r->width, 3);
      out += "\" height=\"";
      put_number(out, r->height, 3);
      out += "\"/>";
    } else if (const auto* p = std::get_if<MathPolyline>(&d)) {
      out += "<polyline points=\"";
      bool first = true;
      for (const auto& [x, y] : p->points) {
        if (!first) out += ' ';
        first = false;
        put_number(out, dx + x, 3);
        out += ',';
        put_number(out, dy + y, 3);
      }
      out += "\" fill=\"none\" stroke=\"black\" stroke-width=\"";
      put_number(out, p->stroke_width, 3);
      out += "\" stroke-linejoin=\"round\"/>";
    }
  }
  out += "</svg>";
  return result;
}

MathSvg typeset_math_svg_with(const MathFonts& fonts, std::string_view source, double size) {
  const MathNode root{parse_math_text(source)};
  const MathBox box = layout_math_node(root, fonts, size);
  return write_math_svg(fonts, box, size);
}

MathSvg typeset_math_svg(std::string_view source, double size) {
  FontSet set;
  set.catalogue = &font_catalogue();
  return typeset_math_svg_with(math_fonts(set), source, size);
}

}  // namespace pm
