#include "compose/cluster.h"

#include <variant>

#include "doc/text/language.h"
#include "fonts/glyphs.h"

namespace pm {

ScriptSize script_size(const CharProps& props, const TextShapingSettings& settings) {
  switch (props.position) {
    case Position::Superscript:
      return {props.size * settings.superscriptSize / 100.0,
              props.size * settings.superscriptPosition / 100.0 + props.baselineShift};
    case Position::Subscript:
      return {props.size * settings.subscriptSize / 100.0,
              props.baselineShift - props.size * settings.subscriptPosition / 100.0};
    default:
      return {props.size, props.baselineShift};
  }
}

ShapedCluster run_cluster(const FontFace& face, const CharProps& p, const TextShapingSettings& settings,
                          std::uint32_t styleIndex) {
  ScriptSize eff = script_size(p, settings);
  double scale = eff.size / face.units_per_em;
  ShapedCluster c;
  c.face = &face;
  c.styleIndex = styleIndex;
  c.unitsScale = scale * p.hScale;
  c.unitsScaleY = scale * p.vScale;
  c.capHeight = face.cap_height * c.unitsScaleY;
  c.xHeight = face.x_height * c.unitsScaleY;
  c.leading = std::holds_alternative<LeadingPoints>(p.leading) ? std::get<LeadingPoints>(p.leading).value
                                                               : settings.autoLeadingFactor * p.size;
  c.fontSize = eff.size;
  c.baselineShift = eff.baselineShift;
  c.spaceWidth = glyph_advance(face, glyph_for_char(face, 0x20)) * c.unitsScale;
  c.tcyXOffset = p.tateChuYokoXOffset;
  c.tcyYOffset = p.tateChuYokoYOffset;
  c.noBreak = p.noBreak;
  c.allowKashidas = p.allowKashidas;
  c.characterDirection = std::uint8_t(p.characterDirection);
  c.leadingModel = std::uint8_t(p.leadingModel);
  c.characterAlignment = std::uint8_t(p.characterAlignment);
  c.fixedWidth = p.jidori != 0;
  c.language = language_to_bcp47(p.language);
  if (p.tateChuYoko) c.tcy = TcyPlacement{};
  return c;
}

}  // namespace pm
