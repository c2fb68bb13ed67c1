#pragma once
// Hand-made shaped clusters for tests of line setting and the cluster rules:
// one cluster per character of a text, with fixed advances, in the default
// face at 10 pt.

#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "compose/cluster.h"
#include "fonts/catalogue.h"

namespace pm::test {

inline const FontFace& default_face() { return static_face_ref(compiled_in_default_face()); }

struct ClusterWidths {
  double glyph = 10;  // every other character
  double space = 5;   // U+0020 and U+2002 to U+200A; also each cluster's space width
};

// One cluster per character; TAB, U+E006, soft hyphen and U+2028 take no
// room. Each cluster's bidi position is its text offset.
inline std::vector<ShapedCluster> clusters_of(std::string_view text, ClusterWidths widths = {}) {
  std::vector<ShapedCluster> out;
  const FontFace& face = default_face();
  for (auto [offset, cp] : utf8::chars(text)) {
    ShapedCluster c;
    c.face = &face;
    c.textOffset = offset;
    c.textLength = utf8::encode(cp).size();
    c.bidiStart = offset;
    c.bidiEnd = offset + c.textLength;
    c.ch = c.displayChar = std::uint32_t(cp);
    c.fontSize = 10;
    c.unitsScale = c.unitsScaleY = 10 / face.units_per_em;
    c.ascent = 8;
    c.descent = 2;
    c.leading = 12;
    c.spaceWidth = widths.space;
    const bool space = cp == U' ' || (cp >= 0x2002 && cp <= 0x200A);
    const bool empty = cp == U'\t' || cp == 0xE006 || cp == 0xAD || cp == 0x2028;
    c.advance = space ? widths.space : empty ? 0 : widths.glyph;
    out.push_back(c);
  }
  return out;
}

}  // namespace pm::test
