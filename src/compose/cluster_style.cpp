#include "compose/cluster_style.h"

#include <cmath>
#include <variant>

#include "fonts/folder_fonts.h"

namespace pm {

std::uint32_t cluster_style_index(ClusterStyleTable& table, const FontSet& fonts, const CharProps& p) {
  ClusterStyle s;
  s.fill = p.fill;
  s.stroke = p.stroke;
  bool own_underline = !p.underlineColor.empty();
  s.underlineColor = own_underline ? p.underlineColor : p.fill;
  s.underlineOffset = p.underlineOffset.value_or(0.12 * p.size);
  s.underlineWeight = p.underlineWeight.value_or(p.size / 14.0);
  s.underlineTint = own_underline ? p.underlineTint : p.fillTint;
  bool own_strike = !p.strikethroughColor.empty();
  s.strikethroughColor = own_strike ? p.strikethroughColor : p.fill;
  s.strikethroughOffset = -p.strikethroughOffset.value_or(0.3 * p.size);
  s.strikethroughWeight = p.strikethroughWeight.value_or(p.size / 14.0);
  s.strikethroughTint = own_strike ? p.strikethroughTint : p.fillTint;
  s.kentenCharacter = p.kentenCharacter;
  if (!p.conditions.empty()) s.condition = p.conditions.front();
  if (!p.xmlTag.empty()) s.tag = p.xmlTag;
  if (!p.ruby.empty()) s.ruby = p.ruby;
  s.strokeWeight = p.strokeWeight;
  s.skew = p.skew;
  s.size = p.size;
  s.fillTint = p.fillTint;
  s.strokeTint = p.strokeTint;
  s.underline = p.underline;
  s.strikethrough = p.strikethrough;
  if (!p.fontFamily.empty()) {
    auto it = table.family_missing.find(p.fontFamily);
    if (it == table.family_missing.end()) {
      it = table.family_missing.emplace(p.fontFamily, !family_available(fonts, p.fontFamily)).first;
    }
    s.familyMissing = it->second;
  }
  s.letterSpaced = std::abs(p.tracking) > 1e-9 || std::holds_alternative<KerningManual>(p.kerning);
  s.inserted = p.change == ChangeMark::Inserted;
  s.kenten = std::uint8_t(p.kenten);

  return intern_cluster_style(table, std::move(s));
}

std::uint32_t intern_cluster_style(ClusterStyleTable& table, ClusterStyle style) {
  for (std::size_t i = table.styles.size(); i-- > 0;) {
    if (table.styles[i] == style) return std::uint32_t(i);
  }
  table.styles.push_back(std::move(style));
  return std::uint32_t(table.styles.size() - 1);
}

}  // namespace pm
