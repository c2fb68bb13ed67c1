#include "compose/support.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "base/utf8.h"
#include "compose/linebreak.h"
#include "compose/word_spacing.h"
#include "doc/document.h"
#include "fonts/glyphs.h"

namespace pm {

namespace {

std::u32string decode_all(std::string_view text) {
  std::u32string out;
  for (auto [offset, c] : utf8::chars(text)) {
    (void)offset;
    out.push_back(c);
  }
  return out;
}

bool contains(std::u32string_view set, std::uint32_t c) {
  return set.find(char32_t(c)) != std::u32string_view::npos;
}

// Dashes and dots whose pairs bunri-kinshi keeps together.
bool is_bunri_char(std::uint32_t c) {
  return c == 0x2014 || c == 0x2015 || c == 0x2025 || c == 0x2026 || c == 0x2D || c == 0x2E;
}

}  // namespace

bool is_hyphenation_letter(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return c >= 0xAA && u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}

bool is_numeral(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  if (c < 0xB2) return false;
  const auto t = u_charType(UChar32(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

void adjust_paragraph_clusters(std::vector<ShapedCluster>& clusters, const ParaProps& para) {
  std::u32string no_start, no_end, inseparable, hanging;
  if (para.kinsoku) {
    no_start = decode_all(para.kinsoku->noStart);
    no_end = decode_all(para.kinsoku->noEnd);
    inseparable = decode_all(para.kinsoku->inseparable);
    hanging = decode_all(para.kinsoku->hanging);
  }
  const bool hangs = para.kinsoku && para.kinsokuHang != KinsokuHang::None;
  const std::size_t n = clusters.size();
  // Without kinsoku or bunri-kinshi (most text) only numerals may lose a
  // break between them.
  const bool cjk_rules = para.kinsoku || para.bunriKinshi;
  // Read once, as is the clusters' address: a store into a cluster's flags
  // might otherwise change them.
  const bool ideographic_space = para.treatIdeographicSpaceAsSpace;
  const bool rensuuji = para.rensuuji;
  ShapedCluster* const cl = clusters.data();
  for (std::size_t i = 0; i < n && !cjk_rules; ++i) {
    ShapedCluster& c = cl[i];
    c.ideographicSpaceIsSpace = ideographic_space;
    if (ideographic_space && c.ch == 0x3000) c.spaceWidth = c.advance;
    if (rensuuji && is_numeral(c.ch) && c.breakClass != 0 && i + 1 < n && is_numeral(cl[i + 1].ch))
      c.breakClass = 0;
  }
  for (std::size_t i = 0; i < n && cjk_rules; ++i) {
    ShapedCluster& c = clusters[i];
    if (hangs && contains(hanging, c.ch)) c.hang = c.advance;
    c.ideographicSpaceIsSpace = para.treatIdeographicSpaceAsSpace;
    if (c.ideographicSpaceIsSpace && c.ch == 0x3000) c.spaceWidth = c.advance;
    if (i + 1 == n) break;
    const ShapedCluster& next = clusters[i + 1];
    const std::uint32_t a = c.ch, b = next.ch;
    if (c.breakClass != 0 && para.kinsoku) {
      if (contains(no_end, a) || contains(no_start, b)) {
        c.breakClass = 0;
      } else {
        const std::uint8_t g = (a == b && contains(inseparable, a)) ? 0 : 1;
        if (g == 0 || cjk_break_allowed(c, next, para.koreanCharBreaks)) c.breakClass = g;
      }
    }
    if (c.breakClass != 0 && para.bunriKinshi && a == b && is_bunri_char(a)) c.breakClass = 0;
    if (c.breakClass != 0 && para.rensuuji && is_numeral(a) && is_numeral(b)) c.breakClass = 0;
  }

  const double ws = para.wordSpaceDesired - 1.0;
  const double ls = para.letterSpaceDesired;
  const double gs = std::max(para.glyphScaleDesired, 0.01);
  if (std::abs(ws) < 1e-9 && std::abs(ls) < 1e-9 && std::abs(gs - 1.0) < 1e-9) return;
  for (ShapedCluster& c : clusters) {
    if (c.fixedWidth) continue;
    if (c.ch == 0x20 || (c.ch == 0x3000 && c.ideographicSpaceIsSpace)) {
      c.advance += c.spaceWidth * ws;
    } else if (c.ch >= 0x2002 && c.ch <= 0x200A) {
      // Fixed spaces keep their width.
    } else if (c.advance > 0) {
      c.advance = c.advance * gs + c.spaceWidth * ls;
      c.unitsScale *= gs;
      c.xOffset *= gs;
    }
  }
}

StoryShapeContext new_marker_context() { return StoryShapeContext{}; }

std::vector<std::string> hidden_condition_names(const Document& doc) {
  std::vector<std::string> out;
  for (const Condition& c : doc.conditions)
    if (!c.visible) out.push_back(c.name);
  return out;
}

std::vector<std::size_t> column_lines(const ComposedFrame& frame, std::uint32_t column) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < frame.lines.size(); ++i)
    if (frame.lines[i].column == column) out.push_back(i);
  return out;
}

std::vector<std::uint32_t> paragraph_columns(const ComposedFrame& frame, std::uint64_t paragraph) {
  std::vector<std::uint32_t> out;
  for (const ComposedLine& l : frame.lines)
    if (l.paragraphIndex == paragraph) out.push_back(l.column);
  return out;
}

std::vector<std::size_t> paragraph_lines_in_column(const ComposedFrame& frame, std::uint64_t paragraph,
                                                   std::uint32_t column) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < frame.lines.size(); ++i)
    if (frame.lines[i].paragraphIndex == paragraph && frame.lines[i].column == column) out.push_back(i);
  return out;
}

std::vector<std::size_t> justification_spaces(std::span<const ShapedCluster> line) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (is_word_space(line[i]) && !line[i].noBreak) out.push_back(i);
  return out;
}

std::vector<std::size_t> letter_spacing_gaps(std::span<const ShapedCluster> line) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i + 1 < line.size(); ++i)
    if (!(line[i].fixedWidth && line[i].breakClass == 0)) out.push_back(i);
  return out;
}

std::vector<std::pair<std::size_t, double>> spread_amount_pairs(std::span<const std::size_t> positions,
                                                                double amount) {
  std::vector<std::pair<std::size_t, double>> out;
  out.reserve(positions.size());
  for (std::size_t p : positions) out.emplace_back(p, amount);
  return out;
}

std::vector<std::uint8_t> cluster_levels(std::span<const ShapedCluster> clusters,
                                         std::span<const std::size_t> indices,
                                         std::span<const std::uint8_t> levels, std::uint8_t fallback) {
  std::vector<std::uint8_t> out;
  out.reserve(indices.size());
  for (std::size_t i : indices) {
    const std::uint64_t at = clusters[i].bidiStart;
    out.push_back(at < levels.size() ? levels[at] : fallback);
  }
  return out;
}

std::vector<std::pair<std::uint32_t, double>> plain_glyphs(const ShapedCluster& cluster,
                                                           std::string_view text) {
  std::vector<std::pair<std::uint32_t, double>> out;
  for (auto [offset, c] : utf8::chars(text)) {
    (void)offset;
    std::uint32_t g = cluster.face ? glyph_for_char(*cluster.face, std::uint32_t(c)) : 0;
    double advance = cluster.face ? glyph_advance(*cluster.face, g) * cluster.unitsScale : 0;
    out.emplace_back(g, advance);
  }
  return out;
}

std::vector<ComposedLine> fitting_cell_lines(std::span<const ComposedLine> lines, double cell_height) {
  std::vector<ComposedLine> out;
  for (const ComposedLine& l : lines)
    if (l.baseline + l.descent <= cell_height + 0.01) out.push_back(l);
  return out;
}

std::vector<GlyphCluster> text_clusters(const ComposedLine& line) {
  std::vector<GlyphCluster> out;
  for (const GlyphCluster& g : line.clusters)
    if (g.textLength != 0) out.push_back(g);
  return out;
}

std::vector<std::size_t> frame_column_notes(const ComposedFrame& frame, std::uint32_t column) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < frame.footnotes.size(); ++i)
    if (frame.footnotes[i].column == column) out.push_back(i);
  return out;
}

std::vector<std::uint64_t> marker_offsets(std::string_view text, char32_t marker) {
  const std::string needle = utf8::encode(marker);
  std::vector<std::uint64_t> out;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + needle.size()))
    out.push_back(at);
  return out;
}

std::vector<RunningHeaderVariable> running_header_variables(const Document& doc) {
  std::vector<RunningHeaderVariable> out;
  for (const TextVariable& v : doc.textVariables)
    if (const auto* rh = std::get_if<VarRunningHeader>(&v.kind)) out.push_back({rh->style, rh->character});
  return out;
}

std::vector<CharPosition> character_positions(std::string_view text, std::uint64_t start, std::uint64_t end) {
  std::vector<CharPosition> out;
  end = std::min<std::uint64_t>(end, text.size());
  for (std::uint64_t o = start; o < end;) {
    auto d = utf8::decode(text, o);
    out.push_back({o, d.cp});
    o += d.size;
  }
  return out;
}

std::vector<std::size_t> hyphen_break_filter(std::span<const std::size_t> candidates,
                                             std::u32string_view word, std::size_t offset) {
  std::vector<std::size_t> out;
  for (std::size_t p : candidates) {
    if (p == 0 || p >= word.size()) continue;
    if (word[p - 1] == U'\'' || word[p] == U'\'') continue;
    out.push_back(p + offset);
  }
  return out;
}

std::vector<std::size_t> mask_positions(std::uint64_t mask, std::size_t start, std::size_t end) {
  std::vector<std::size_t> out;
  for (std::size_t i = start; i < end; ++i)
    if ((mask >> (i % 64)) & 1) out.push_back(i);
  return out;
}

std::vector<std::size_t> odd_value_positions(std::span<const std::uint8_t> values, std::size_t start,
                                             std::size_t end) {
  std::vector<std::size_t> out;
  end = std::min(end, values.size());
  for (std::size_t i = start; i < end; ++i)
    if (values[i] % 2 == 1) out.push_back(i);
  return out;
}

std::vector<bool> vowel_flags(std::u32string_view word) {
  std::vector<bool> out;
  out.reserve(word.size());
  for (char32_t c : word) {
    switch (c) {
      case U'a':
      case U'e':
      case U'i':
      case U'o':
      case U'u':
      case U'y':
      case U'A':
      case U'E':
      case U'I':
      case U'O':
      case U'U':
      case U'Y':
        out.push_back(true);
        break;
      default:
        out.push_back(c >= 0xAA && is_hyphenation_letter(c));
    }
  }
  return out;
}

std::vector<std::size_t> text_cluster_positions(std::span<const ShapedCluster> clusters, std::size_t base) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < clusters.size(); ++i)
    if (clusters[i].textLength != 0) out.push_back(base + i);
  return out;
}

std::vector<std::uint64_t> run_cut_points(std::span<const ByteRange> ranges, std::uint64_t lo,
                                          std::uint64_t hi) {
  std::vector<std::uint64_t> out;
  for (const auto& [s, e] : ranges) {
    if (lo < s && s < hi) out.push_back(s);
    if (lo < e && e < hi) out.push_back(e);
  }
  return out;
}

}  // namespace pm
