#pragma once
// The book's style rules: a fixed header, then one rule per paragraph style
// and one per character style, sizes in em of "[Basic Paragraph]".

#include <optional>
#include <string>
#include <string_view>

namespace pm {

struct Document;

std::string build_stylesheet(const Document& doc);

// "color: #rrggbb; " for a swatch at a tint, in display sRGB; none when the
// name is no colour (an unknown swatch, "[None]").
std::optional<std::string> css_color_declaration(const Document& doc, std::string_view swatch, float tint);
// Fixed notation with three decimals; what is not finite writes "0.000".
std::string css_number(double value);

}  // namespace pm
