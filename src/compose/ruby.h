#pragma once
// Ruby (a reading set over its base text) and kenten (an emphasis mark over
// each base character): annotation glyphs appended to a composed line. They
// stand for no text, so carets and hit tests pass over them, and they leave
// the line's metrics and spacing alone.

#include <string_view>
#include <vector>

#include "compose/composed.h"
#include "fonts/catalogue.h"

namespace pm {

// Sizes relative to the base run's size.
inline constexpr double kAnnotationScale = 0.5;
inline constexpr double kRubyRise = 0.88;    // of the base size, plus 0.2 of the annotation size
inline constexpr double kKentenRise = 0.92;  // where the mark's ink ends, above the baseline
inline constexpr std::string_view kDefaultKenten = "\xEF\xB9\x85";   // U+FE45 sesame dot
inline constexpr std::string_view kFallbackKenten = "\xE2\x80\xA2";  // U+2022 bullet

// Appends the ruby and kenten glyphs of the line's clusters (after all of
// the line's own glyphs). Clusters whose style has neither leave it as is.
void apply_ruby_and_kenten(const FontSet& fonts, const std::vector<RunStyle>& run_styles,
                           std::vector<GlyphCluster>& line, bool glyph_fallback);

struct AnnotationGlyphs {
  std::vector<GlyphCluster> glyphs;  // pen starting at 0
  double advance = 0;                // total
};
// The text shaped left to right in the base cluster's face at the
// annotation size, raised to ruby height above the baseline.
AnnotationGlyphs shape_annotation_text(const GlyphCluster& base, std::string_view text, double size,
                                       double base_size);

// The kenten mark of one base cluster, centred over it. With fallback a
// face lacking the mark borrows one that has it, and a mark no face draws
// becomes a bullet.
std::vector<GlyphCluster> place_kenten_marks(const FontSet& fonts, const GlyphCluster& base, double base_size,
                                             std::string_view kenten_character, bool fallback);

// CJK characters that stay upright in vertical text.
bool is_cjk_upright(char32_t c);

}  // namespace pm
