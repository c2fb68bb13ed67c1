#include "compose/lines.h"

#include <unicode/ubidi.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/panic.h"
#include "base/utf8.h"
#include "compose/font_runs.h"
#include "compose/support.h"
#include "compose/word_spacing.h"
#include "doc/story_marks.h"
#include "fonts/glyphs.h"

namespace pm {

namespace {

constexpr std::uint32_t kTab = 0x09;
constexpr std::uint32_t kTatweel = 0x0640;
constexpr std::size_t kMaxLeaderCopies = 2000;

bool is_visible(const ShapedCluster& c) { return c.advance > 0 && !is_word_space(c); }

bool is_drawable(std::uint32_t ch) {
  if (ch >= 0x20 && ch < 0xAD) return true;  // most text, at two tests
  return !(ch == kTab || ch == 0x0A || (ch >= kMarkColumnBreak && ch <= kMarkRightIndentTab) ||
           ch == kMarkTable || ch == 0xAD || ch == 0x2028 || ch == 0x2060);
}

bool is_justified_kind(Align a) {
  return a == Align::LeftJustified || a == Align::CenterJustified || a == Align::RightJustified ||
         a == Align::FullyJustified;
}

Align effective_alignment(Align a, bool left_hand_page) {
  if (a == Align::TowardsSpine) return left_hand_page ? Align::Right : Align::Left;
  if (a == Align::AwayFromSpine) return left_hand_page ? Align::Left : Align::Right;
  return a;
}

// Sizes in total order: NaN sorts above every number.
bool size_at_least(double a, double b) {
  if (std::isnan(a)) return true;
  if (std::isnan(b)) return false;
  return a >= b;
}

struct EmParts {
  double em = 0;
  double top = 0;  // part above the baseline
  double bottom = 0;
};

EmParts em_parts(const ShapedCluster& c) {
  const double em = std::abs(c.unitsScaleY) * (c.face ? c.face->units_per_em : 1.0);
  const double top = c.ascent * em / std::max(c.ascent + c.descent, 1e-9);
  return {em, top, em - top};
}

void align_characters(std::vector<ShapedCluster>& w) {
  std::size_t r = 0;
  for (std::size_t i = 1; i < w.size(); ++i)
    if (size_at_least(w[i].fontSize, w[r].fontSize)) r = i;
  const ShapedCluster R = w[r];
  const EmParts rp = em_parts(R);
  for (ShapedCluster& c : w) {
    const EmParts cp = em_parts(c);
    switch (CharacterAlignment(c.characterAlignment)) {
      case CharacterAlignment::Baseline:
        break;
      case CharacterAlignment::EmTop:
        c.baselineShift += rp.top - cp.top;
        break;
      case CharacterAlignment::EmCenter:
        c.baselineShift += ((cp.em - 2 * cp.top) - (rp.em - 2 * rp.top)) / 2;
        break;
      case CharacterAlignment::EmBottom:
        c.baselineShift += cp.bottom - rp.bottom;
        break;
      case CharacterAlignment::IcfTop:
        c.baselineShift += R.ascent - c.ascent;
        break;
      case CharacterAlignment::IcfBottom:
        c.baselineShift += c.descent - R.descent;
        break;
    }
  }
}

struct TabResult {
  bool hasTab = false;
  std::vector<std::pair<std::size_t, std::string>> leaders;  // tab index, leader text
};

TabResult size_tabs(std::vector<ShapedCluster>& w, const LineGeometry& g, const ParaProps& para) {
  TabResult out;
  double passed = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    ShapedCluster& c = w[i];
    if (c.ch == kTab) {
      out.hasTab = true;
      const double x = g.left + passed - g.tabOrigin;
      const TabStop* stop = nullptr;
      for (const TabStop& t : para.tabs) {
        if (t.position > x + 0.01) {
          stop = &t;
          break;
        }
      }
      const double T = stop ? stop->position : (std::floor(x / 36.0) + 1.0) * 36.0;
      const TabAlign align = stop ? stop->align : TabAlign::Left;
      std::size_t seg_end = i + 1;
      while (seg_end < w.size() && w[seg_end].ch != kTab) ++seg_end;
      double S = 0;
      for (std::size_t k = i + 1; k < seg_end; ++k) S += w[k].advance;
      double width = 0;
      switch (align) {
        case TabAlign::Left:
          width = T - x;
          break;
        case TabAlign::Center:
          width = T - x - S / 2;
          break;
        case TabAlign::Right:
          width = T - x - S;
          break;
        case TabAlign::Char: {
          char32_t on = U'.';
          if (!stop->alignOn.empty()) on = utf8::decode(stop->alignOn, 0).cp;
          double P = S, before = 0;
          for (std::size_t k = i + 1; k < seg_end; ++k) {
            if (w[k].ch == std::uint32_t(on)) {
              P = before;
              break;
            }
            before += w[k].advance;
          }
          width = T - x - P;
          break;
        }
      }
      c.advance = std::max(width, 0.0);
      if (stop && !stop->leader.empty()) out.leaders.emplace_back(i, stop->leader);
    } else if (c.ch == kMarkRightIndentTab) {
      out.hasTab = true;
      double after = 0;
      for (std::size_t k = i + 1; k < w.size(); ++k) after += w[k].advance;
      c.advance = std::max((g.right - g.left) - passed - after, 0.0);
    }
    passed += c.advance;
  }
  return out;
}

// L1 of the bidi algorithm: segment separators and the white space before
// them, and white space at the line end, take the paragraph level.
void reset_trailing_levels(std::span<const ShapedCluster> w, const std::vector<std::size_t>& group_first,
                           std::vector<UBiDiLevel>& levels, UBiDiLevel para_level) {
  auto cls = [&](std::size_t g) { return bidi_class(char32_t(w[group_first[g]].ch)); };
  auto is_ws = [](BidiClass b) {
    return b == BidiClass::WS || b == BidiClass::FSI || b == BidiClass::LRI || b == BidiClass::RLI ||
           b == BidiClass::PDI || b == BidiClass::BN;
  };
  bool trailing = true;
  for (std::size_t g = levels.size(); g-- > 0;) {
    const BidiClass b = cls(g);
    if (b == BidiClass::S || b == BidiClass::B) {
      levels[g] = para_level;
      trailing = true;
    } else if (trailing && is_ws(b)) {
      levels[g] = para_level;
    } else {
      trailing = false;
    }
  }
}

// Characters that hang into the margins with optical margin alignment, with
// the fraction of their width that hangs on the left and the right side.
struct OpticalHang {
  std::u32string_view chars;
  double left;
  double right;
};
constexpr OpticalHang kOpticalHangs[] = {
    {U"\"'\u00AB\u00BB\u2018\u2019\u201A\u201C\u201D\u201E\u2039\u203A", 1.0, 1.0},
    {U",.", 0, 1.0},
    {U"-\u00AD\u2010\u2011", 0.75, 0.75},
    {U"\u2013\u2014", 0.5, 0.5},
    {U":;", 0, 0.5},
    {U"*", 0.3, 0.3},
    {U"!?", 0, 0.2},
    {U"([{", 0.1, 0},
    {U")]}", 0, 0.1},
    {U"ATVWYvwy", 0.05, 0.05},
    {U"CGOQco", 0.03, 0.03},
};

const OpticalHang* optical_hang(std::uint32_t ch) {
  for (const OpticalHang& h : kOpticalHangs)
    if (h.chars.find(char32_t(ch)) != std::u32string_view::npos) return &h;
  return nullptr;
}

}  // namespace

double optical_hang_left(std::uint32_t ch) {
  const OpticalHang* h = optical_hang(ch);
  return h ? h->left : 0;
}

double optical_hang_right(std::uint32_t ch) {
  const OpticalHang* h = optical_hang(ch);
  return h ? h->right : 0;
}

namespace {

bool kashida_before_ok(std::uint32_t c) {
  return c == 0x626 || c == 0x628 || (c >= 0x62A && c <= 0x62E) || (c >= 0x633 && c <= 0x63F) ||
         (c >= 0x641 && c <= 0x647) || c == 0x649 || c == 0x64A || c == 0x66E || c == 0x66F ||
         (c >= 0x678 && c <= 0x687) || (c >= 0x69A && c <= 0x6BF) || c == 0x6C1 || c == 0x6CC || c == 0x6CE ||
         c == 0x6D0 || c == 0x6D1 || (c >= 0x6FA && c <= 0x6FC);
}

bool kashida_after_ok(std::uint32_t c) {
  return (c >= 0x622 && c <= 0x63F) || (c >= 0x641 && c <= 0x64A) || c == 0x66E || c == 0x66F ||
         (c >= 0x671 && c <= 0x673) || (c >= 0x675 && c <= 0x6C1) || (c >= 0x6C3 && c <= 0x6D3) ||
         (c >= 0x6FA && c <= 0x6FC);
}

// Seen, sheen, sad and dad take the kashida of their word before any other.
bool preferred_kashida_base(std::uint32_t c) { return c >= 0x633 && c <= 0x636; }

template <class Line>
bool kashida_position(const Line& w, std::size_t i) {
  if (i + 1 >= w.size()) return false;
  const ShapedCluster& a = w[i];
  const ShapedCluster& b = w[i + 1];
  // The shaper's flag first: it is clear for most text.
  if (!b.safeToInsertTatweel || !a.allowKashidas || !b.allowKashidas) return false;
  if (a.textOffset == b.textOffset) return false;
  if (!a.face || a.face != b.face) return false;
  if (glyph_for_char(*a.face, kTatweel) == 0) return false;
  if (!kashida_before_ok(a.ch) || !kashida_after_ok(b.ch)) return false;
  if (a.ch == 0x644 && (b.ch == 0x622 || b.ch == 0x623 || b.ch == 0x625 || b.ch == 0x627)) return false;
  return true;
}

double range_for(double sign, double lo, double desired, double hi) {
  return std::max(sign > 0 ? hi - desired : desired - lo, 0.0);
}

// Whether setting the line changes a cluster: character alignment shifts
// baselines, tabs take their widths.
bool changes_when_set(const ShapedCluster& c) {
  return CharacterAlignment(c.characterAlignment) != CharacterAlignment::Baseline || c.ch == kTab ||
         c.ch == kMarkRightIndentTab;
}

// A line that ends in an added hyphen and needs no other change, read as
// its clusters in the paragraph followed by the hyphen: copying the line
// only to append one glyph cost more than setting it.
struct HyphenatedLine {
  std::span<const ShapedCluster> body;  // not empty
  ShapedCluster hyphen;
  std::size_t size() const { return body.size() + 1; }
  const ShapedCluster& operator[](std::size_t i) const { return i < body.size() ? body[i] : hyphen; }
};

std::vector<std::size_t> line_letter_spacing_gaps(std::span<const ShapedCluster> w) {
  return letter_spacing_gaps(w);
}
std::vector<std::size_t> line_letter_spacing_gaps(const HyphenatedLine& w) {
  // The gaps of the body, and the one between its last glyph and the hyphen.
  std::vector<std::size_t> out = letter_spacing_gaps(w.body);
  const ShapedCluster& last = w.body.back();
  if (!(last.fixedWidth && last.breakClass == 0)) out.push_back(w.body.size() - 1);
  return out;
}

// Buffers a thread reuses from line to line: a book sets tens of thousands
// of lines, and allocating these afresh for each cost about as much as the
// setting itself.
struct LineScratch {
  std::vector<ShapedCluster> working;
  std::vector<double> scale, extra, penAt, letterCaps, glyphCaps, wordCaps;
  std::vector<std::size_t> gaps;
};

// Steps 5 to 14 of setting a line: its clusters as set (tabs sized).
template <class Line>
BuiltLine set_line(const Line& w, const TabResult& tabs, LineScratch& scratch, const LineGeometry& geometry,
                   const ParaProps& para, const BreakParams& params, bool last_line, bool left_hand_page,
                   [[maybe_unused]] const ParagraphBidi& bidi) {
  const std::size_t n = w.size();
  std::vector<double>& scale = scratch.scale;
  std::vector<double>& extra = scratch.extra;
  scale.assign(n, 1.0);
  extra.assign(n, 0.0);
  std::vector<std::pair<std::size_t, double>> kashidas;

  // 5. Hanging into the margins.
  double left_hang = 0, grow = 0;
  std::size_t last_visible = n;
  for (std::size_t i = n; i-- > 0;) {
    if (is_visible(w[i])) {
      last_visible = i;
      break;
    }
  }
  if (!tabs.hasTab && (params.opticalMargin || para.kinsokuHang != KinsokuHang::None) && last_visible < n) {
    std::size_t first_visible = 0;
    while (!is_visible(w[first_visible])) ++first_visible;
    const ShapedCluster& F = w[first_visible];
    const ShapedCluster& L = w[last_visible];
    double right_hang = 0;
    if (params.opticalMargin) {
      left_hang = F.advance * optical_hang_left(F.ch);
      right_hang = L.advance * optical_hang_right(L.ch);
    }
    double H = L.hang;
    if (para.kinsokuHang == KinsokuHang::Regular) {
      double total = 0;
      for (std::size_t i = 0; i < n; ++i) total += w[i].advance;
      H = std::min(H, std::max(total - (geometry.right - geometry.left), 0.0));
    }
    grow = left_hang + std::max(right_hang, H);
  }

  // 6. Free space and what to do with it; the word spaces justification
  // may widen.
  double natural = 0;
  double magnitude = 0;        // bounds every advance and spacing unit
  bool tatweel_after = false;  // whether the shaper allows a tatweel anywhere
  std::vector<std::size_t>& gaps = scratch.gaps;
  gaps.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const ShapedCluster& c = w[i];
    natural += c.advance;
    magnitude += std::abs(c.advance) + std::abs(c.spaceWidth);
    tatweel_after = tatweel_after || c.safeToInsertTatweel;
    if (is_word_space(c) && !c.noBreak) gaps.push_back(i);
  }
  double free = (geometry.right - geometry.left) + grow - natural;
  const Align align = effective_alignment(para.align, left_hand_page);
  const bool justified_kind = is_justified_kind(align);
  const bool justify = justified_kind && !tabs.hasTab && (!last_line || align == Align::FullyJustified);
  const bool compress = justified_kind && !justify && !tabs.hasTab && free < 0 && !gaps.empty();

  // 7. Kashidas, one per word at most (none where the shaper allows no
  // tatweel).
  if (justify && free > 0 && para.kashidas && tatweel_after &&
      para.arabicJustification != "DefaultJustification") {
    std::vector<std::size_t> chosen;
    std::optional<std::size_t> word_choice;
    bool preferred = false;
    auto close_word = [&] {
      if (word_choice) chosen.push_back(*word_choice);
      word_choice.reset();
      preferred = false;
    };
    for (std::size_t i = 0; i < n; ++i) {
      if (is_word_space(w[i])) {
        close_word();
        continue;
      }
      if (!kashida_position(w, i)) continue;
      const bool pref = preferred_kashida_base(w[i].ch);
      if (preferred && !pref) continue;
      word_choice = i;
      preferred = preferred || pref;
    }
    close_word();
    if (!chosen.empty()) {
      double wanted = 0;
      for (std::size_t i : chosen) wanted += 1.5 * w[i].fontSize;
      const double total = std::min(free, wanted);
      for (const auto& [i, share] : spread_amount_pairs(chosen, total / double(chosen.size()))) {
        extra[i] += share;
        kashidas.emplace_back(i, share);
      }
      free -= total;
    }
  }

  // 8. Distribution over word spaces, letters and glyph widths.
  double offset = 0;
  if ((justify || compress) && !gaps.empty()) {
    const double sign = free >= 0 ? 1.0 : -1.0;
    const double F = std::abs(free);
    const double word_range =
        range_for(sign, params.wordSpaceMin, params.wordSpaceDesired, params.wordSpaceMax);
    const double letter_range =
        range_for(sign, params.letterSpaceMin, params.letterSpaceDesired, params.letterSpaceMax);
    const double glyph_range =
        range_for(sign, params.glyphScaleMin, params.glyphScaleDesired, params.glyphScaleMax);
    std::vector<double>& wcap = scratch.wordCaps;
    wcap.assign(gaps.size(), 0.0);
    std::vector<double>& lcap = scratch.letterCaps;
    std::vector<double>& gcap = scratch.glyphCaps;
    double Wc = 0, Lc = 0, Gc = 0;
    for (std::size_t k = 0; k < gaps.size(); ++k) {
      const ShapedCluster& c = w[gaps[k]];
      if (takes_word_spacing(c)) wcap[k] = c.spaceWidth * word_range;
      Wc += wcap[k];
    }
    const double desired_scale = std::max(params.glyphScaleDesired, 0.01);
    // Without letter or glyph ranges (most paragraphs) every cap below is
    // zero, given finite measures, and neither is read: Lc and Gc stay 0.
    const bool no_caps = letter_range == 0 && glyph_range == 0 && magnitude < 1e300;
    if (!no_caps) {
      lcap.assign(n, 0.0);
      gcap.assign(n, 0.0);
    }
    for (std::size_t i = 0; i < n && !no_caps; ++i) {
      const ShapedCluster& c = w[i];
      if (is_word_space(c) || !(c.advance > 0)) continue;
      const bool in_jidori_group = c.fixedWidth && c.breakClass == 0;
      if (i < last_visible && !in_jidori_group) lcap[i] = c.spaceWidth * letter_range;
      if (!c.fixedWidth) gcap[i] = c.advance / desired_scale * glyph_range;
      Lc += lcap[i];
      Gc += gcap[i];
    }
    const double Ws = std::min(Wc, F);
    const double Ls = std::min(Lc, F - Ws);
    const double Gs = std::min(Gc, F - Ws - Ls);
    const double rest = (F - Ws - Ls - Gs) / double(gaps.size());
    for (std::size_t k = 0; k < gaps.size(); ++k) {
      if (Wc <= 1e-9)
        extra[gaps[k]] += rest * sign;
      else
        extra[gaps[k]] += (wcap[k] * Ws / Wc + rest) * sign;
    }
    if (Lc > 1e-9 && Ls > 0)
      for (std::size_t i = 0; i < n; ++i) extra[i] += lcap[i] * Ls * sign / Lc;
    if (Gc > 1e-9 && Gs > 0)
      for (std::size_t i = 0; i < n; ++i)
        if (gcap[i] > 0) scale[i] = (gcap[i] * Gs * sign / Gc + w[i].advance) / w[i].advance;
  } else if (justify && gaps.empty() && !last_line && n >= 2) {
    // 9. A single word.
    switch (para.singleWordJustify) {
      case Align::FullyJustified: {
        const std::vector<std::size_t> positions = line_letter_spacing_gaps(w);
        if (!positions.empty())
          for (const auto& [i, share] : spread_amount_pairs(positions, free / double(positions.size())))
            extra[i] += share;
        break;
      }
      case Align::Right:
        offset = free;
        break;
      case Align::Center:
        offset = free / 2;
        break;
      default:
        break;
    }
  } else {
    if (align == Align::Center || align == Align::CenterJustified)
      offset = free / 2;
    else if (align == Align::Right || align == Align::RightJustified)
      offset = free;
    offset = std::max(offset, 0.0);
  }

  // 10. Word-space ratio.
  BuiltLine out;
  {
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i : gaps) {
      if (w[i].ch != 0x20 || !(w[i].spaceWidth > 0)) continue;
      sum += (w[i].advance + extra[i]) / w[i].spaceWidth;
      ++count;
    }
    out.wordSpaceRatio = count ? sum / double(count) : 1.0;
  }

  // 11. Glyph clusters.
  const double pen_start = geometry.left - left_hang + offset;
  std::vector<double>& pen_at = scratch.penAt;
  pen_at.resize(n + 1);  // every entry is written below
  out.clusters.reserve(n);
  double pen = pen_start;
  for (std::size_t i = 0; i < n; ++i) {
    const ShapedCluster& c = w[i];
    const double s = scale[i], e = extra[i];
    std::uint32_t tcy_group = 0;
    if (c.tcy) {
      out.tcyGroups.push_back(*c.tcy);
      tcy_group = static_cast<std::uint32_t>(out.tcyGroups.size());
    }
    // Made at once, so that the flags sharing a word take one store.
    out.clusters.push_back(GlyphCluster{c.face, pen + c.xOffset * s, c.yOffset - c.baselineShift,
                                        c.advance * s + e, c.unitsScale * s, c.unitsScaleY, c.textOffset,
                                        static_cast<std::uint32_t>(c.textLength), c.glyph, c.styleIndex,
                                        tcy_group, is_drawable(c.ch), c.verticalGlyph, false});
    pen_at[i] = pen;
    pen += c.advance * s + e;
  }
  pen_at[n] = pen;
  out.endX = pen;
  // The gap a kashida makes opens on the left of the text it follows.
  for (const auto& [i, k] : kashidas) {
    for (std::size_t j = 0; j < n; ++j)
      if (w[j].textOffset == w[i].textOffset) out.clusters[j].x += k;
    out.clusters[i].width -= k;
  }

  // 12. Bidi reordering of groups of clusters standing for the same text
  // (a hyphenated line read in place has no right-to-left text).
  if constexpr (std::is_same_v<Line, std::span<const ShapedCluster>>) {
    if (n > 0 && bidi.anyRightToLeft) {
      std::vector<std::size_t> group_first;
      for (std::size_t i = 0; i < n; ++i)
        if (i == 0 || w[i].bidiStart != w[i - 1].bidiStart || w[i].textOffset != w[i - 1].textOffset)
          group_first.push_back(i);
      std::uint8_t para_level = 0;
      for (const BidiParagraph& p : bidi.paragraphs) {
        if (p.start <= w[0].bidiStart && w[0].bidiStart < std::max(p.end, p.start + 1)) {
          para_level = p.level;
          break;
        }
      }
      const std::vector<std::uint8_t> group_levels = cluster_levels(w, group_first, bidi.levels, para_level);
      std::vector<UBiDiLevel> levels(group_levels.begin(), group_levels.end());
      reset_trailing_levels(w, group_first, levels, UBiDiLevel(para_level));
      std::vector<std::int32_t> visual(levels.size());
      ubidi_reorderVisual(levels.data(), std::int32_t(levels.size()), visual.data());
      double running = pen_start;
      for (std::int32_t gi : visual) {
        const std::size_t g = std::size_t(gi);
        const std::size_t a = group_first[g];
        const std::size_t b = g + 1 < group_first.size() ? group_first[g + 1] : n;
        const double shift = running - pen_at[a];
        for (std::size_t j = a; j < b; ++j) {
          out.clusters[j].x += shift;
          out.clusters[j].rtl = levels[g] % 2 == 1;
        }
        running += pen_at[b] - pen_at[a];
      }
    }
  }

  // 13. Leaders, lined up from the tab origin so that lines agree.
  for (const auto& [i, leader] : tabs.leaders) {
    const GlyphCluster tab = out.clusters[i];
    const auto glyphs = plain_glyphs(w[i], leader);
    double W = 0;
    for (const auto& [glyph, advance] : glyphs) W += advance;
    if (W <= 0.01 || W > tab.width) continue;
    double x = std::ceil((tab.x - geometry.tabOrigin) / W) * W + geometry.tabOrigin;
    for (std::size_t copies = 0; copies < kMaxLeaderCopies && x + W <= tab.x + tab.width + 0.01; ++copies) {
      double gx = x;
      for (const auto& [glyph, advance] : glyphs) {
        GlyphCluster lg;
        lg.face = tab.face;
        lg.x = gx;
        lg.yOffset = tab.yOffset;
        lg.width = 0;
        lg.xScale = tab.xScale;
        lg.yScale = tab.yScale;
        lg.textStart = tab.textStart;
        lg.textLength = 0;
        lg.glyph = glyph;
        lg.styleIndex = tab.styleIndex;
        lg.drawable = true;
        out.clusters.push_back(lg);
        gx += advance;
      }
      x += W;
    }
  }

  // 14. Tatweel glyphs stretched over the kashida gaps.
  for (const auto& [i, k] : kashidas) {
    const ShapedCluster& c = w[i];
    const std::uint32_t tatweel = glyph_for_char(*c.face, kTatweel);
    const double t = glyph_advance(*c.face, tatweel) * out.clusters[i].xScale;
    if (tatweel == 0 || !(t > 0)) continue;
    std::size_t base = i;
    while (base > 0 && w[base - 1].textOffset == c.textOffset) --base;
    const GlyphCluster& G = out.clusters[base];
    GlyphCluster kg;
    kg.face = c.face;
    kg.x = G.x - w[base].xOffset * scale[base] - k - 0.2;
    kg.yOffset = -c.baselineShift;
    kg.width = 0;
    kg.xScale = out.clusters[i].xScale * (k + 0.4) / t;
    kg.yScale = c.unitsScaleY;
    kg.textStart = c.textOffset;
    kg.textLength = 0;
    kg.glyph = tatweel;
    kg.styleIndex = c.styleIndex;
    kg.drawable = is_drawable(c.ch);
    out.clusters.push_back(kg);
  }
  return out;
}

}  // namespace

BuiltLine build_paragraph_lines(std::span<const ShapedCluster> clusters, std::size_t first, std::size_t end,
                                bool ends_with_hyphen, const LineGeometry& geometry, const ParaProps& para,
                                const BreakParams& params, bool last_line, bool left_hand_page,
                                const ParagraphBidi& bidi) {
  if (first > end || end > clusters.size()) panic("line cluster range outside the paragraph");
  thread_local LineScratch scratch;
  struct Shed {  // a very long line's buffers are not kept
    LineScratch& s;
    ~Shed() {
      constexpr std::size_t kKept = std::size_t{1} << 12;
      if (s.working.capacity() > kKept || s.scale.capacity() > kKept) s = LineScratch{};
    }
  } shed{scratch};

  // 1. The clusters as set, with a scale and an extra width per cluster.
  // Most lines change none of them and are read in place; the others get a
  // working copy.
  const std::span<const ShapedCluster> source = clusters.subspan(first, end - first);
  std::span<const ShapedCluster> w = source;
  TabResult tabs;
  const bool changes = std::any_of(source.begin(), source.end(), changes_when_set);
  if (ends_with_hyphen && !changes && !source.empty() && !bidi.anyRightToLeft) {
    // Character alignment and tabs leave such a line as it is.
    const HyphenatedLine line{source, hyphen_cluster(source.back())};
    return set_line(line, tabs, scratch, geometry, para, params, last_line, left_hand_page, bidi);
  }
  if (ends_with_hyphen || changes) {
    std::vector<ShapedCluster>& copy = scratch.working;
    copy.reserve(source.size() + 1);  // room for the hyphen, so adding it copies nothing
    copy.assign(source.begin(), source.end());
    if (!copy.empty()) {
      // 2, 3. Character alignment, then the hyphen on the shifted baseline.
      align_characters(copy);
      if (ends_with_hyphen) copy.push_back(hyphen_cluster(copy.back()));
    }
    // 4. Tabs.
    tabs = size_tabs(copy, geometry, para);
    w = copy;
  }
  return set_line(w, tabs, scratch, geometry, para, params, last_line, left_hand_page, bidi);
}

}  // namespace pm
