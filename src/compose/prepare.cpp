#include "compose/prepare.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "base/utf8.h"
#include "compose/decorations.h"
#include "compose/overlays.h"
#include "compose/run_shape.h"
#include "compose/support.h"
#include "fonts/glyphs.h"

namespace pm {

namespace {

constexpr std::size_t kMaxNestedLinePasses = 3;
constexpr std::size_t kMaxParagraphComposerClusters = 4000;

bool is_justified(Align a) {
  return a == Align::LeftJustified || a == Align::CenterJustified || a == Align::RightJustified ||
         a == Align::FullyJustified;
}

bool any_tab(std::span<const ShapedCluster> clusters) {
  return std::any_of(clusters.begin(), clusters.end(), [](const ShapedCluster& c) { return c.ch == 0x09; });
}

ShapedRun shape_paragraph(const Document& doc, const Story& story, const ParagraphText& text,
                          const ParaProps& para, const CharProps& chars, const TextShapingSettings& settings,
                          const StoryShapeContext& markers, const FontSet& fonts,
                          ClusterStyleTable& style_table, const std::vector<StyleOverlay>& overlays) {
  return shape_run(fonts, *doc.styles, story, text.start, text.end, chars, settings, markers, style_table,
                   para.nestedStyles, para.grepStyles, overlays, apply_style_overlays);
}

// Builds the paragraph's bidi text from its clusters (with direction
// overrides where the clusters' override changes), records each cluster's
// part of it and analyses it.
void analyse_bidi(const Story& story, const ParaProps& para, PreparedParagraph& out) {
  std::string& text = out.bidiText;
  std::uint8_t open = 0;  // a CharacterDirection value
  const std::string_view story_text = story.text;
  // A one-byte ASCII cluster that shows the story's own byte there.
  const auto own_ascii = [&](const ShapedCluster& c) {
    return c.textLength == 1 && c.displayChar == c.ch && c.ch < 0x80 && c.textOffset < story_text.size() &&
           std::uint8_t(story_text[c.textOffset]) == c.ch;
  };
  const std::size_t n = out.clusters.size();
  ShapedCluster* const cl = out.clusters.data();
  for (std::size_t i = 0; i < n; ++i) {
    ShapedCluster& c = cl[i];
    if (c.characterDirection == open && own_ascii(c)) {
      // A stretch of such clusters over consecutive bytes (most text): the
      // story's bytes, appended at once.
      std::size_t j = i + 1;
      while (j < n && cl[j].characterDirection == open && cl[j].textOffset == c.textOffset + (j - i) &&
             own_ascii(cl[j]))
        ++j;
      const std::uint64_t base = text.size();
      for (std::size_t k = i; k < j; ++k) {
        cl[k].bidiStart = base + (k - i);
        cl[k].bidiEnd = base + (k - i) + 1;
      }
      text.append(story_text.substr(c.textOffset, j - i));
      i = j - 1;
      continue;
    }
    if (i > 0 && c.textLength == 0 && c.textOffset == cl[i - 1].textOffset) {
      c.bidiStart = cl[i - 1].bidiStart;
      c.bidiEnd = cl[i - 1].bidiEnd;
      continue;
    }
    if (c.characterDirection != open) {
      if (open != 0) utf8::append(text, 0x202C);
      if (c.characterDirection == std::uint8_t(CharacterDirection::LeftToRight)) utf8::append(text, 0x202D);
      if (c.characterDirection == std::uint8_t(CharacterDirection::RightToLeft)) utf8::append(text, 0x202E);
      open = c.characterDirection;
    }
    c.bidiStart = text.size();
    if (c.textLength == 1 && c.displayChar == c.ch && c.ch < 0x80)
      text.push_back(char(c.ch));  // the story's own byte, without the general append
    else if (c.textLength > 0 && c.displayChar == c.ch && c.textOffset + c.textLength <= story.text.size())
      text.append(story.text, c.textOffset, c.textLength);
    else
      utf8::append(text, char32_t(c.displayChar));
    c.bidiEnd = text.size();
  }
  if (open != 0) utf8::append(text, 0x202C);
  const std::uint8_t base = para.direction == TextDirection::RightToLeft ? 1 : 0;
  BidiParagraphInfo info = bidi_paragraph(text, base);
  out.bidi.levels = std::move(info.levels);
  out.bidi.anyRightToLeft =
      std::any_of(out.bidi.levels.begin(), out.bidi.levels.end(), [](std::uint8_t l) { return l % 2 == 1; });
  out.bidi.paragraphs = std::move(info.paragraphs);
}

// Right-to-left clusters of one character show its mirror image ("(" as ")").
void mirror_glyphs(PreparedParagraph& out) {
  // Shaping mirrors no glyph: without right-to-left text none changes.
  if (!out.bidi.anyRightToLeft) return;
  auto& cl = out.clusters;
  for (std::size_t i = 0; i < cl.size(); ++i) {
    ShapedCluster& c = cl[i];
    const bool rtl = out.bidi.anyRightToLeft && c.bidiStart < out.bidi.levels.size() &&
                     out.bidi.levels[c.bidiStart] % 2 == 1;
    if (rtl == c.mirrored) continue;
    if (!c.face || utf8::encoded_size(char32_t(c.ch)) != c.textLength) continue;
    if (i + 1 < cl.size() && cl[i + 1].textOffset == c.textOffset) continue;
    const UChar32 mirror = u_charMirror(UChar32(c.ch));
    if (mirror == UChar32(c.ch)) continue;
    const std::uint32_t glyph = glyph_for_char(*c.face, rtl ? std::uint32_t(mirror) : c.ch);
    if (glyph == 0) continue;
    c.advance += (glyph_advance(*c.face, glyph) - glyph_advance(*c.face, c.glyph)) * c.unitsScale;
    c.glyph = glyph;
    c.mirrored = rtl;
  }
}

}  // namespace

BreakParams paragraph_break_params(const ParaProps& para, double s) {
  BreakParams b;
  b.wordSpaceMin = para.wordSpaceMin;
  b.wordSpaceDesired = para.wordSpaceDesired;
  b.wordSpaceMax = para.wordSpaceMax;
  b.letterSpaceDesired = para.letterSpaceDesired;
  b.letterSpaceMin = para.letterSpaceMin;
  b.letterSpaceMax = para.letterSpaceMax;
  if (!std::isnan(para.letterSpaceDesired)) {
    b.letterSpaceMin = std::min(para.letterSpaceMin, para.letterSpaceDesired);
    b.letterSpaceMax = std::max(para.letterSpaceMax, para.letterSpaceDesired);
  }
  b.glyphScaleDesired =
      std::isnan(para.glyphScaleDesired) ? para.glyphScaleDesired : std::max(para.glyphScaleDesired, 0.01);
  b.glyphScaleMin = para.glyphScaleMin;
  b.glyphScaleMax = para.glyphScaleMax;
  if (!std::isnan(para.glyphScaleDesired)) {
    b.glyphScaleMin = std::max(std::min(para.glyphScaleMin, para.glyphScaleDesired), 0.01);
    b.glyphScaleMax = std::max(para.glyphScaleMax, para.glyphScaleDesired);
  }
  b.hyphenPenalty = para.hyphWeight * 450 + 50;
  b.raggedStretch = 2 * s;
  b.justify = is_justified(para.align);
  b.hyphZone = b.justify ? 0 : para.hyphZone;
  b.hyphLimit = std::int32_t(std::min<std::uint32_t>(para.hyphLimit, 0x7FFFFFFF));
  b.opticalMargin = para.opticalMargin;
  b.koreanCharBreaks = para.koreanCharBreaks;
  return b;
}

double paragraph_leading(const ParaProps& para, const CharProps& chars) {
  if (const auto* points = std::get_if<LeadingPoints>(&chars.leading)) return points->value;
  return para.autoLeading * chars.size;
}

TextShapingSettings paragraph_shaping_settings(const Document& doc, const ParaProps& para) {
  const AdvancedType& adv = doc.settings.advancedType;
  // clang-format off
  return TextShapingSettings{para.autoLeading,  adv.superscriptSize,   adv.superscriptPosition,
                             adv.subscriptSize, adv.subscriptPosition, doc.settings.glyphFallback};
  // clang-format on
}

PreparedParagraph prepare_paragraph(const Document& doc, const Story& story, const ParagraphText& text,
                                    const ParaProps& para, const CharProps& chars,
                                    const StoryShapeContext& markers, const FontSet& fonts,
                                    ClusterStyleTable& style_table, const HyphenationExceptions& exceptions) {
  PreparedParagraph out;
  out.size = chars.size;
  out.leading = paragraph_leading(para, chars);
  out.params = paragraph_break_params(para, out.size);
  const TextShapingSettings settings = paragraph_shaping_settings(doc, para);
  const Styles& styles = *doc.styles;

  // 1. Shaping.
  std::vector<StyleOverlay> line_overlays;
  out.clusters =
      shape_paragraph(doc, story, text, para, chars, settings, markers, fonts, style_table, line_overlays)
          .clusters;

  // 2. Nested line styles: break, see which text the first lines hold, and
  // shape again with their styles until the lines hold the same text.
  if (!para.nestedLineStyles.empty() && text.column) {
    const Rect& col = *text.column;
    auto width = [&](std::size_t k) {
      return std::max(
          col.x1 - col.x0 - para.leftIndent - para.rightIndent - (k == 0 ? para.firstLineIndent : 0.0), 1.0);
    };
    for (std::size_t pass = 0; pass < kMaxNestedLinePasses; ++pass) {
      std::vector<ShapedCluster> copy = out.clusters;
      adjust_paragraph_clusters(copy, para);
      const auto ranges = paragraph_non_english_ranges(styles, chars, story.chars, text.start, text.end);
      const auto hyphens = mark_hyphenation_points(story.text, copy, para, exceptions, ranges);
      const LineBreakerFn breaker =
          choose_line_breaker(para.composer, para.align, para.balanceRagged, any_tab(copy), copy.size());
      const std::vector<LineBreak> lines = breaker(copy, hyphens, out.params, LineWidth(width));
      std::vector<std::size_t> line_ends;
      line_ends.reserve(lines.size());
      for (const LineBreak& l : lines) line_ends.push_back(l.end);
      std::vector<std::uint64_t> offsets;
      offsets.reserve(copy.size());
      for (const ShapedCluster& c : copy) offsets.push_back(c.textOffset);
      std::vector<StyleOverlay> next =
          nested_line_style_overlays(para.nestedLineStyles, line_ends, offsets, text.start, text.end);
      if (next == line_overlays) break;
      line_overlays = std::move(next);
      out.clusters =
          shape_paragraph(doc, story, text, para, chars, settings, markers, fonts, style_table, line_overlays)
              .clusters;
    }
  }

  // 3. List label, then a lead text in front of it, in the script sizes of
  // a new document.
  TextShapingSettings generated = settings;
  const TextShapingSettings defaults;
  generated.superscriptSize = defaults.superscriptSize;
  generated.superscriptPosition = defaults.superscriptPosition;
  generated.subscriptSize = defaults.subscriptSize;
  generated.subscriptPosition = defaults.subscriptPosition;
  shape_generated_text(fonts, out.clusters, text.listLabel, text.start, chars, generated, style_table);
  if (text.leadText)
    shape_generated_text(fonts, out.clusters, *text.leadText, text.start, chars, generated, style_table);

  // 4. Bidi levels and mirrored glyphs.
  analyse_bidi(story, para, out);
  mirror_glyphs(out);

  // 5. Cluster rules and hyphenation points.
  adjust_paragraph_clusters(out.clusters, para);
  const auto ranges = paragraph_non_english_ranges(styles, chars, story.chars, text.start, text.end);
  out.hyphens = mark_hyphenation_points(story.text, out.clusters, para, exceptions, ranges);
  out.hasTab = any_tab(out.clusters);
  return out;
}

LineBreakerFn choose_line_breaker(Composer composer, Align align, bool balance_ragged, bool has_tab,
                                  std::size_t remaining) {
  using Fn = LineBreakerFn;
  if (composer == Composer::SingleLine || has_tab || remaining > kMaxParagraphComposerClusters)
    return static_cast<Fn>(&break_lines_single);
  if (!is_justified(align) && balance_ragged) return static_cast<Fn>(&break_lines_balanced);
  return static_cast<Fn>(&break_lines_total_fit);
}

}  // namespace pm
