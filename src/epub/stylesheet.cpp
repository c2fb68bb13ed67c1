#include "epub/stylesheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/strings.h"
#include "color/convert.h"
#include "doc/document.h"
#include "doc/text/resolve.h"
#include "doc/text/text_unicode.h"
#include "epub/markup.h"

namespace pm {

namespace {

std::string_view css_text_align(Align align) {
  switch (align) {
    case Align::Center:
      return "center";
    case Align::Right:
    case Align::AwayFromSpine:
      return "right";
    case Align::LeftJustified:
    case Align::CenterJustified:
    case Align::RightJustified:
    case Align::FullyJustified:
      return "justify";
    case Align::Left:
    case Align::TowardsSpine:
      break;
  }
  return "left";
}

std::string em(double points, double unit) { return css_number(points / unit) + "em"; }

}  // namespace

std::string css_number(double value) {
  if (!std::isfinite(value)) value = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", value);
  std::string out = buf;
  if (out == "-0.000") out = "0.000";
  return out;
}

std::optional<std::string> css_color_declaration(const Document& doc, std::string_view swatch, float tint) {
  const std::optional<Color> color = resolve_swatch_color(doc.swatches, swatch, tint);
  if (!color) return std::nullopt;
  const Rgb3 rgb = color_to_srgb(*color);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "color: #";
  for (float channel : rgb) {
    const double c = std::isnan(channel) ? 0.0 : std::clamp<double>(channel, 0.0, 1.0);
    const int byte = std::clamp(static_cast<int>(std::round(c * 255)), 0, 255);
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  out += "; ";
  return out;
}

std::string build_stylesheet(const Document& doc) {
  const Styles& styles = *doc.styles;
  const double base_size = resolve_paragraph_style(styles, "[Basic Paragraph]").chars.size;
  const double u = base_size >= 1.0 ? base_size : 1.0;  // NaN fails the test too
  std::string css =
      "body { margin: 0 5%; font-size: 1em; }\n"
      "figure { margin: 1em 0; text-align: center; }\n"
      "figure img { max-width: 100%; }\n"
      "h1, h2, h3 { font-size: inherit; margin: 0; }\n";
  const ClassMap paragraph_classes = assign_style_class_names(styles.paragraph);
  const ClassMap character_classes = assign_style_class_names(styles.character);

  for (const ParagraphStyle& style : styles.paragraph) {
    if (style.name == "[No Paragraph Style]") continue;
    const ResolvedPara resolved = resolve_paragraph_style(styles, style.name);
    const ParaProps& p = resolved.para;
    const CharProps& c = resolved.chars;
    double line_height = p.autoLeading;
    if (const auto* fixed = std::get_if<LeadingPoints>(&c.leading))
      line_height = fixed->value / (c.size >= 1.0 ? c.size : 1.0);
    std::string d = cat("text-align: ", css_text_align(p.align), "; ");
    d += cat("margin: ", em(p.spaceBefore, u), ' ', em(p.rightIndent, u), ' ', em(p.spaceAfter, u), ' ',
             em(p.leftIndent, u), "; text-indent: ", em(p.firstLineIndent, u),
             "; line-height: ", css_number(line_height), "; ");
    d += p.hyphenate ? "hyphens: auto; -webkit-hyphens: auto; " : "hyphens: manual; ";
    d += cat("font-family: ", css_string(c.fontFamily), ", serif; ");
    const std::string font_style = unicode_lower(c.fontStyle);
    if (font_style.find("semibold") != std::string::npos)
      d += "font-weight: 600; ";
    else if (font_style.find("bold") != std::string::npos)
      d += "font-weight: bold; ";
    if (font_style.find("italic") != std::string::npos) d += "font-style: italic; ";
    d += cat("font-size: ", em(c.size, u), "; ");
    if (c.tracking != 0) d += cat("letter-spacing: ", css_number(c.tracking / 1000), "em; ");
    if (c.capitalization == Capitalization::SmallCaps ||
        c.capitalization == Capitalization::OpenTypeAllSmallCaps)
      d += "font-variant: small-caps; ";
    else if (c.capitalization == Capitalization::AllCaps)
      d += "text-transform: uppercase; ";
    if (c.underline) d += "text-decoration: underline; ";
    if (c.strikethrough) d += "text-decoration: line-through; ";
    if (auto color = css_color_declaration(doc, c.fill, c.fillTint)) d += *color;
    css += cat("p.", paragraph_classes.at(style.name), " { ", d, "}\n");
  }

  for (const CharacterStyle& style : styles.character) {
    if (style.name == "[None]") continue;
    const CharAttrs& own = style.chars;
    std::string d;
    if (own.fontStyle) {
      const std::string lower = unicode_lower(*own.fontStyle);
      if (lower.find("bold") != std::string::npos) d += "font-weight: bold; ";
      if (lower.find("italic") != std::string::npos) d += "font-style: italic; ";
    }
    if (own.fill)
      if (auto color = css_color_declaration(doc, *own.fill, own.fillTint.value_or(1.0f))) d += *color;
    if (own.size) d += cat("font-size: ", em(*own.size, u), "; ");
    css += cat("span.", character_classes.at(style.name), " { ", d, "}\n");
  }
  // Tables and notes, after the style rules: their selectors meet none of them.
  css +=
      "table.table { border-collapse: collapse; margin: 0.5em 0; }\n"
      "table.table td, table.table th { border: 1px solid #808080; padding: 0.2em 0.4em; vertical-align: "
      "top; }\n"
      "aside.note, div.note { font-size: 0.9em; margin: 0.5em 0; }\n"
      "a.note-back { float: left; margin-right: 0.5em; }\n";
  return css;
}

}  // namespace pm
