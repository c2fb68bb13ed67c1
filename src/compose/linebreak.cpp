#include "compose/linebreak.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "compose/cluster.h"
#include "compose/kinsoku.h"
#include "compose/word_spacing.h"
#include "doc/story_marks.h"
#include "doc/text/language.h"
#include "fonts/face.h"
#include "fonts/glyphs.h"

namespace pm {

// --- rules -----------------------------------------------------------------------

bool is_forced_break_char(std::uint32_t ch) {
  return ch == 0x2028 || (ch >= kMarkColumnBreak && ch <= kMarkPageBreak);
}

namespace {

bool allows_break(const ShapedCluster& c) { return !c.noBreak && c.breakClass != 0; }

bool hyphen_char(std::uint32_t ch) { return ch == 0x2D || ch == 0x2010; }
bool break_after_char(std::uint32_t ch) {
  return hyphen_char(ch) || ch == 0x2F || ch == 0x2013 || ch == 0x2014;
}

bool korean_bound_language(const ShapedCluster& c) {
  return c.language && !c.language->empty() && primary_language_subtag(*c.language) == "ko";
}

}  // namespace

bool cjk_break_allowed(const ShapedCluster& before, const ShapedCluster& after, bool koreanCharBreaks) {
  // Most text has no CJK on either side: skip reading the languages.
  if (!is_cjk_char(before.ch) && !is_cjk_char(after.ch)) return false;
  return cjk_break_allowed_chars(before.ch, korean_bound_language(before), after.ch,
                                 korean_bound_language(after), koreanCharBreaks);
}

namespace {

// Below the first character `is_cjk_char` accepts.
constexpr std::uint32_t kFirstCjkChar = 0x1100;

// The CJK rule with the kinsoku sets on both sides.
bool cjk_allowed_with_kinsoku(const ShapedCluster& a, const ShapedCluster& b, bool korean) {
  if (a.ch < kFirstCjkChar && b.ch < kFirstCjkChar) return false;  // most text, without a call
  return cjk_break_allowed(a, b, korean) && !in_kinsoku_no_start(b.ch) && !in_kinsoku_no_end(a.ch);
}

// --- measures -------------------------------------------------------------------------

double hyphen_advance_units(const FontFace* face) {
  if (face == nullptr) return 0;
  std::uint32_t glyph = 0;
  for (std::uint32_t ch : HYPHEN_CHARS) {
    glyph = glyph_for_char(*face, ch);
    if (glyph != 0) break;
  }
  return glyph_advance(*face, glyph);
}

// Hyphen advances per face, for the length of one breaker call.
class HyphenWidths {
 public:
  double operator()(const ShapedCluster& c) {
    const FontFace* face = c.face;
    for (const auto& [f, units] : seen_)
      if (f == face) return c.unitsScale * units;
    double units = hyphen_advance_units(face);
    seen_.emplace_back(face, units);
    return c.unitsScale * units;
  }

 private:
  std::vector<std::pair<const FontFace*, double>> seen_;
};

struct MarginFactors {
  double right = 0, left = 0;
};
MarginFactors margin_factors(std::uint32_t ch) {
  switch (ch) {
    // clang-format off
    case 0x21: case 0x3F: return {0.2, 0};
    case 0x22: case 0x27: case 0xAB: case 0xBB: return {1.0, 1.0};
    case 0x2C: case 0x2E: return {1.0, 0};
    case 0x28: case 0x5B: case 0x7B: return {0, 0.1};
    case 0x29: case 0x5D: case 0x7D: return {0.1, 0};
    case 0x2A: return {0.3, 0.3};
    case 0x2D: case 0xAD: case 0x2010: case 0x2011: return {0.75, 0.75};
    case 0x3A: case 0x3B: return {0.5, 0};
    case 'A': case 'T': case 'V': case 'W': case 'Y': case 'v': case 'w': case 'y': return {0.05, 0.05};
    case 'C': case 'G': case 'O': case 'Q': case 'c': case 'o': return {0.03, 0.03};
    case 0x2013: case 0x2014: return {0.5, 0.5};
    case 0x2018: case 0x2019: case 0x201A: case 0x201C: case 0x201D: case 0x201E: case 0x2039: case 0x203A:
      return {1.0, 1.0};
    // clang-format on
    default:
      return {0, 0};
  }
}

}  // namespace

double hyphen_width(const ShapedCluster& c) { return c.unitsScale * hyphen_advance_units(c.face); }

double left_protrusion(const ShapedCluster& c) { return margin_factors(c.ch).left * c.advance; }

double right_protrusion(const ShapedCluster& c, bool opticalMargin) {
  double p = (opticalMargin ? margin_factors(c.ch).right : 0.0) * c.advance;
  if (std::isnan(p)) return c.hang;
  return std::max(c.hang, p);
}

namespace {

double line_width_at(LineWidth lw, std::size_t k) {
  double w = lw(k);
  return w >= 1 ? w : 1.0;  // also turns NaN into 1
}

bool hyphen_flag(std::span<const std::uint8_t> flags, std::size_t i) {
  return i < flags.size() && flags[i] != 0;
}

std::vector<LineBreak> empty_paragraph() { return {LineBreak{0, 0, 0, false, true}}; }

}  // namespace

// --- single-line breaker -------------------------------------------------------------

std::vector<LineBreak> break_lines_single(std::span<const ShapedCluster> cl,
                                          std::span<const std::uint8_t> hyph, const BreakParams& pr,
                                          LineWidth lw) {
  const std::size_t n = cl.size();
  if (n == 0) return empty_paragraph();
  const double sw = std::max(pr.wordSpaceDesired - pr.wordSpaceMin, 0.0);
  const double sl = std::max(pr.letterSpaceDesired - pr.letterSpaceMin, 0.0);
  const double sg = std::max(pr.glyphScaleDesired - pr.glyphScaleMin, 0.0);
  const double gdiv = std::max(pr.glyphScaleDesired, 0.01);
  const bool zone = pr.hyphZone > 0 && !pr.justify;
  HyphenWidths hyphen_width;
  std::vector<LineBreak> lines;
  std::uint32_t hyphenated_run = 0;

  std::size_t s = 0;
  for (std::size_t k = 0; s < n; ++k) {
    const double W = line_width_at(lw, k);
    double x = pr.opticalMargin ? -left_protrusion(cl[s]) : 0.0;
    double S = 0;
    enum class Kind { None, Plain, Hyphen } kind = Kind::None;
    std::size_t P = 0;
    bool met_space = false;
    std::size_t last_space = 0;
    double xs = 0;

    std::size_t e = n;  // where the line ends
    bool forced = false;
    bool hyphenated = false;

    auto fits = [&](const ShapedCluster& c) { return x - right_protrusion(c, pr.opticalMargin) <= W + S; };
    // Steps 2 and 3 as one loop: i is the cluster to handle next; `test` says
    // whether a cluster added now is tested against the measure.
    std::size_t i = s;
    bool test = false;
    for (;;) {
      if (i >= n) {  // a word space was the last cluster
        e = n;
        forced = true;
        break;
      }
      const ShapedCluster& c = cl[i];
      if (is_forced_break_char(c.ch)) {
        e = i + 1;
        forced = true;
        break;
      }
      if (is_word_space(c) && allows_break(c)) {
        xs = x;
        if (pr.justify && takes_word_spacing(c)) S += c.spaceWidth * sw;
        x += c.advance;
        last_space = i;
        met_space = true;
        P = i;
        kind = Kind::Plain;
        ++i;
        test = true;
        continue;
      }
      x += c.advance;
      if (test && !fits(c) && (kind != Kind::None || allows_break(cl[i - 1]))) {
        // Cluster i does not fit. Without any opportunity after a cluster that
        // may not break, the line runs on past the measure instead.
        const std::size_t j = i - 1;  // the cluster before, which fitted
        if (kind == Kind::Plain) {
          e = P;
        } else if (kind == Kind::Hyphen) {
          if (zone && met_space && pr.hyphZone > W - xs) {
            e = last_space;
          } else {
            e = P;
            hyphenated = true;
          }
        } else {
          // Emergency: the last position that fits and that kinsoku allows.
          std::size_t p = j + 1;
          bool found = false;
          for (std::size_t q = j + 1; q >= s + 2; --q) {
            if (!in_kinsoku_no_start(cl[q].ch) && !in_kinsoku_no_end(cl[q - 1].ch)) {
              p = q;
              found = true;
              break;
            }
          }
          if (!found && !in_kinsoku_no_start(cl[s + 1].ch) && !in_kinsoku_no_end(cl[s].ch)) p = s + 1;
          e = p;
        }
        break;
      }
      // Cluster i is on the line: its shrink, then a break opportunity after it.
      if (pr.justify && !c.fixedWidth) S += c.spaceWidth * sl + c.advance / gdiv * sg;
      if (i + 1 == n) {
        e = n;
        forced = true;
        break;
      }
      const ShapedCluster& b = cl[i + 1];
      if (!is_word_space(b) && allows_break(c)) {
        if (break_after_char(c.ch) || c.breakClass == 1) {
          P = i + 1;
          kind = Kind::Plain;
        } else if (cjk_allowed_with_kinsoku(c, b, pr.koreanCharBreaks)) {
          P = i + 1;
          kind = Kind::Plain;
        } else if (hyphen_flag(hyph, i) &&
                   (pr.hyphLimit <= 0 || hyphenated_run < static_cast<std::uint32_t>(pr.hyphLimit))) {
          double h = hyphen_width(c) * (pr.opticalMargin ? 0.25 : 1.0);
          if (W + S >= x + h) {
            P = i + 1;
            kind = Kind::Hyphen;
          }
        }
      }
      ++i;
      test = true;
    }

    // End the line at e.
    std::size_t end = e;
    while (end > s && is_word_space(cl[end - 1])) --end;
    std::size_t next = e;
    while (next < n && is_word_space(cl[next])) ++next;
    next = std::max(next, s + 1);
    if (e == n) forced = true;
    lines.push_back(LineBreak{s, end, next, hyphenated, forced});
    hyphenated_run = hyphenated ? hyphenated_run + 1 : 0;
    s = next;
  }
  if (is_forced_break_char(cl[n - 1].ch)) lines.push_back(LineBreak{n, n, n, false, true});
  return lines;
}

// --- total-fit breaker -------------------------------------------------------------

namespace {

enum class ItemKind : std::uint8_t { Box = 0, Glue = 1, Penalty = 2 };

struct BreakItem {
  double width = 0;
  double stretch[3] = {0, 0, 0};  // word, letter, glyph
  double shrink[3] = {0, 0, 0};
  double penalty = 0;
  double hang = 0;
  std::int64_t wordStart = -1;
  ItemKind kind = ItemKind::Box;
  bool flagged = false;
  bool autoHyphen = false;
};

struct BreakNode {
  std::int64_t previous = -1;  // none for the start node
  std::uint64_t position = 0;
  std::uint64_t line = 0;
  double lineWidth = 0;  // of the line the node starts
  double totalWidth = 0;
  double totalStretch[3] = {0, 0, 0};
  double totalShrink[3] = {0, 0, 0};
  double demerits = 0;
  std::uint32_t hyphenCount = 0;
  bool flagged = false;
  std::uint8_t fitness = 1;
};

constexpr double kInfPenalty = 10000;

struct ItemList {
  std::vector<BreakItem> items;
  std::vector<std::size_t> origin;  // cluster index of each item
  // No box stretches or shrinks its letter spacing or glyph widths (their
  // ranges are zero, as in most paragraphs): those sums are left out.
  bool rigid = false;
  void push(const BreakItem& it, std::size_t o) {
    items.push_back(it);
    origin.push_back(o);
  }
};

BreakItem glue(double width, double word_stretch, double hang = 0) {
  BreakItem g;
  g.kind = ItemKind::Glue;
  g.width = width;
  g.stretch[0] = word_stretch;
  g.hang = hang;
  return g;
}

BreakItem penalty_item(double penalty, double hang = 0) {
  BreakItem p;
  p.kind = ItemKind::Penalty;
  p.penalty = penalty;
  p.hang = hang;
  return p;
}

// Fills `out`, emptied first (its buffers are kept). `may_be_rigid` lets it
// leave out letter and glyph elasticity that comes to zero.
void build_items(std::span<const ShapedCluster> cl, std::span<const std::uint8_t> hyph, const BreakParams& pr,
                 HyphenWidths& hyphen_width, ItemList& out, bool may_be_rigid = true) {
  const std::size_t n = cl.size();
  const bool om = pr.opticalMargin;
  const double gdiv = std::max(pr.glyphScaleDesired, 0.01);
  out.items.clear();
  out.origin.clear();
  out.items.reserve(n * (pr.justify ? 2 : 4) + 2);
  out.origin.reserve(out.items.capacity());
  std::int64_t word_start = -1;

  auto push_break_penalty = [&](const BreakItem& p, std::size_t o) {
    if (!pr.justify) {
      out.push(penalty_item(kInfPenalty), o);
      out.push(glue(0, pr.raggedStretch), o);
      out.push(p, o);
      out.push(glue(0, -pr.raggedStretch), o);
    } else {
      out.push(p, o);
    }
  };

  // What a box adds per unit of its letter space and of its glyph width.
  const double letter_stretch = std::max(pr.letterSpaceMax - pr.letterSpaceDesired, 0.0);
  const double letter_shrink = std::max(pr.letterSpaceDesired - pr.letterSpaceMin, 0.0);
  const double glyph_stretch = std::max(pr.glyphScaleMax - pr.glyphScaleDesired, 0.0);
  const double glyph_shrink = std::max(pr.glyphScaleDesired - pr.glyphScaleMin, 0.0);
  // Zero ranges give every box zero letter and glyph elasticity, as long as
  // the measures they multiply are finite; `magnitude` bounds those.
  out.rigid =
      may_be_rigid && letter_stretch == 0 && letter_shrink == 0 && glyph_stretch == 0 && glyph_shrink == 0;
  double magnitude = 0;
  // The previous cluster's protrusion into the right margin, where a glue or
  // a penalty takes it as its hang.
  const auto before_hang = [&](std::size_t k) { return k == 0 ? 0.0 : right_protrusion(cl[k - 1], om); };

  for (std::size_t k = 0; k < n; ++k) {
    const ShapedCluster& c = cl[k];
    // Printable ASCII but the space, '-' and '/' (most clusters) is no
    // forced break, no space and no soft hyphen, and allows no break after
    // it by its own character.
    const bool plain = c.ch - 0x21 < 0x5E && c.ch != 0x2D && c.ch != 0x2F;
    if (plain) {
      // A box, below.
    } else if (is_forced_break_char(c.ch)) {
      // The glue before a break penalty is a breakpoint of its own; it gets the
      // penalty's hang so that a line protruding into the margin is not
      // dropped as overfull there before the penalty is reached.
      const double bg = before_hang(k);
      out.push(glue(0, kInfPenalty, bg), k);
      out.push(penalty_item(-kInfPenalty, bg), k + 1);
      word_start = -1;
      continue;
    } else if (is_word_space(c) && allows_break(c)) {
      const double bg = before_hang(k);
      if (pr.justify) {
        BreakItem g = glue(c.advance, 0, bg);
        if (takes_word_spacing(c)) {
          g.stretch[0] = c.spaceWidth * std::max(pr.wordSpaceMax - pr.wordSpaceDesired, 0.0);
          g.shrink[0] = c.spaceWidth * std::max(pr.wordSpaceDesired - pr.wordSpaceMin, 0.0);
        }
        word_start = static_cast<std::int64_t>(out.items.size());
        out.push(g, k);
      } else {
        out.push(glue(0, pr.raggedStretch, bg), k);
        word_start = static_cast<std::int64_t>(out.items.size());
        out.push(penalty_item(0, bg), k);
        out.push(glue(c.advance, -pr.raggedStretch), k);
      }
      continue;
    } else if (c.ch == 0xAD) {
      BreakItem p = penalty_item(pr.hyphenPenalty);
      std::size_t q = k;
      while (q > 0 && cl[q - 1].ch == 0xAD) --q;
      p.width = q > 0 ? hyphen_width(cl[q - 1]) : 0.33 * c.fontSize;
      p.flagged = true;
      p.autoHyphen = true;
      p.wordStart = word_start;
      p.hang = om ? 0.75 * p.width : 0.0;
      push_break_penalty(p, k + 1);
      continue;
    }
    // Boxes with no break between them act as one: the breaker sees a word
    // (or the part of one up to a hyphenation point) instead of each glyph.
    // The hang is the first glyph's, the one that can start a line. A glyph
    // without stretch or shrink adds none.
    bool elastic = pr.justify && !c.fixedWidth;
    if (elastic && out.rigid) {
      magnitude += std::abs(c.advance) + std::abs(c.spaceWidth);
      elastic = false;
    }
    if (out.items.empty() || out.items.back().kind != ItemKind::Box) {
      BreakItem box;
      box.width = c.advance;
      box.hang = om ? left_protrusion(c) : 0.0;
      if (elastic) {
        const double g = c.advance / gdiv;
        box.stretch[1] = c.spaceWidth * letter_stretch;
        box.shrink[1] = c.spaceWidth * letter_shrink;
        box.stretch[2] = g * glyph_stretch;
        box.shrink[2] = g * glyph_shrink;
      }
      out.push(box, k);
    } else {
      BreakItem& word = out.items.back();
      word.width += c.advance;
      if (elastic) {
        const double g = c.advance / gdiv;
        word.stretch[1] += c.spaceWidth * letter_stretch;
        word.shrink[1] += c.spaceWidth * letter_shrink;
        word.stretch[2] += g * glyph_stretch;
        word.shrink[2] += g * glyph_shrink;
      }
    }

    if (k + 1 == n || is_word_space(cl[k + 1]) || !allows_break(c)) continue;
    const ShapedCluster& b = cl[k + 1];
    if (!plain && hyphen_char(c.ch)) {
      BreakItem p = penalty_item(50, right_protrusion(c, om));
      p.flagged = true;
      push_break_penalty(p, k + 1);
    } else if ((!plain && break_after_char(c.ch)) || c.breakClass == 1 ||
               ((c.ch >= kFirstCjkChar || b.ch >= kFirstCjkChar) &&
                cjk_allowed_with_kinsoku(c, b, pr.koreanCharBreaks))) {
      push_break_penalty(penalty_item(0, right_protrusion(c, om)), k + 1);
    } else if (hyphen_flag(hyph, k)) {
      BreakItem p = penalty_item(pr.hyphenPenalty);
      p.width = hyphen_width(c);
      p.flagged = true;
      p.autoHyphen = true;
      p.wordStart = word_start;
      p.hang = om ? 0.75 * p.width : 0.0;
      push_break_penalty(p, k + 1);
    }
  }
  const double last_hang = right_protrusion(cl[n - 1], om);
  out.push(glue(0, kInfPenalty, last_hang), n);
  out.push(penalty_item(-kInfPenalty, last_hang), n);
  if (out.rigid && !(magnitude < 1e300)) build_items(cl, hyph, pr, hyphen_width, out, false);
}

// Prefix sums of width, stretch and shrink over the items before index i.
struct Sums {
  std::vector<double> width;
  std::vector<double> stretch[3];
  std::vector<double> shrink[3];
  // Refills the sums for `items`, keeping the buffers; for rigid items only
  // the width and the word spaces' sums.
  void fill(const std::vector<BreakItem>& items, bool rigid) {
    const int kinds = rigid ? 1 : 3;
    const std::size_t m = items.size();
    // Every entry is written below: resizing spares zeroing them first.
    width.resize(m + 1);
    width[0] = 0;
    for (auto* sums : {stretch, shrink})
      for (int d = 0; d < kinds; ++d) {
        sums[d].resize(m + 1);
        sums[d][0] = 0;
      }
    for (std::size_t i = 0; i < m; ++i) {
      const BreakItem& it = items[i];
      const bool counts = it.kind != ItemKind::Penalty;
      width[i + 1] = width[i] + (counts ? it.width : 0);
      for (int d = 0; d < kinds; ++d) {
        stretch[d][i + 1] = stretch[d][i] + (counts ? it.stretch[d] : 0);
        shrink[d][i + 1] = shrink[d][i] + (counts ? it.shrink[d] : 0);
      }
    }
  }
};

constexpr double kEps = 1e-9;

// One pass at tolerance tau; the chosen break items in paragraph order, or
// none when the pass fails. kRigid: the items have no letter or glyph
// elasticity, whose sums then count as zero (the signs of zeros change no
// test below).
template <bool kRigid>
std::optional<std::vector<std::size_t>> total_fit_pass(const std::vector<BreakItem>& items, const Sums& sums,
                                                       const BreakParams& pr, LineWidth lw, double tau) {
  const std::size_t m = items.size();
  const bool last_pass = std::isinf(tau);
  const std::size_t S = pr.hyphLimit <= 0 ? 2 : static_cast<std::size_t>(std::min(pr.hyphLimit, 7)) + 1;

  std::vector<BreakNode> nodes;
  nodes.reserve(64);
  {
    BreakNode start;
    for (const BreakItem& it : items)
      if (it.kind == ItemKind::Box) {
        start.totalWidth = it.hang;
        break;
      }
    nodes.push_back(start);
  }
  std::vector<std::size_t> active{0};  // kept in place: those that stay move to the front
  // A slot is filled for the breakpoint its stamp names (b + 1), so that no
  // breakpoint has to clear them all.
  struct Slot {
    std::size_t stamp = 0;
    double total = 0;
    std::size_t from = 0;
  };
  std::vector<Slot> slots(4 * S);  // at most 32, a bit each in `filled`
  // Line widths by line number, asked of the caller once each.
  std::vector<double> widths;
  const auto width_of_line = [&](std::size_t line) {
    while (widths.size() <= line) widths.push_back(line_width_at(lw, widths.size()));
    return widths[line];
  };
  nodes[0].lineWidth = width_of_line(0);
  // Whether each active node has no less width behind it, no less stretch
  // and a line no narrower than the one before it in the list.
  const auto no_less = [](const BreakNode& x, const BreakNode& y) {
    return x.lineWidth >= y.lineWidth && x.totalWidth >= y.totalWidth &&
           x.totalStretch[0] >= y.totalStretch[0] && x.totalStretch[1] >= y.totalStretch[1] &&
           x.totalStretch[2] >= y.totalStretch[2];
  };
  bool ordered = true;

  for (std::size_t b = 0; b < m; ++b) {
    const BreakItem& it = items[b];
    double p = 0, pw = 0;
    bool flagged = false;
    if (it.kind == ItemKind::Penalty) {
      if (it.penalty >= kInfPenalty) continue;
      p = it.penalty;
      pw = it.width;
      flagged = it.flagged;
    } else if (it.kind == ItemKind::Glue) {
      if (b == 0 || items[b - 1].kind != ItemKind::Box) continue;
    } else {
      continue;
    }
    const double h = it.hang;
    const bool auto_hyphen = it.kind == ItemKind::Penalty && it.autoHyphen;

    const std::size_t stamp = b + 1;
    const double width_b = sums.width[b];
    double stretch_b[3] = {sums.stretch[0][b], 0, 0};
    double shrink_b[3] = {sums.shrink[0][b], 0, 0};
    if constexpr (!kRigid) {
      for (int d = 1; d < 3; ++d) {
        stretch_b[d] = sums.stretch[d][b];
        shrink_b[d] = sums.shrink[d][b];
      }
    }
    bool dropped = false;
    std::size_t last_dropped = 0;
    std::uint32_t filled = 0;  // the slots filled for this breakpoint, by bit

    const std::size_t active_count = active.size();
    // Whether a line far too short may be passed over without its ratio.
    const bool may_pass_short = !last_pass && p > -kInfPenalty;
    // The latest node found far too short. A node with no less width behind
    // it, no less stretch and a line no narrower comes out far too short as
    // well (every step of the test below keeps the order of its operands),
    // so it is not measured again; in an ordered list, neither is any node
    // after it.
    const BreakNode* short_node = nullptr;
    std::size_t kept = 0;
    for (std::size_t read = 0; read < active_count; ++read) {
      const std::size_t ai = active[read];
      const BreakNode& a = nodes[ai];
      const double L = a.lineWidth;
      if (short_node && no_less(a, *short_node)) {
        active[kept++] = ai;
        short_node = &a;
        continue;
      }
      const double natural = width_b - a.totalWidth + pw;
      const double shortfall = L + h - natural;
      double r = 0;
      bool overfull = false;
      if (std::fabs(shortfall) >= kEps) {
        const bool stretching = shortfall > 0;
        double F[3];
        if (stretching) {
          F[0] = stretch_b[0] - a.totalStretch[0];
          F[1] = kRigid ? 0 : stretch_b[1] - a.totalStretch[1];
          F[2] = kRigid ? 0 : stretch_b[2] - a.totalStretch[2];
          // A line far too short to reach the tolerance: r is at least 0.75
          // of the shortfall over all the stretch (less what the tests below
          // let go unaccounted), so it is no candidate and stays active. Most
          // pairs of a breakpoint and an active node are such lines.
          if (may_pass_short &&
              0.75 * (shortfall - 2e-6) >
                  tau * (std::max(F[0], 0.0) + std::max(F[1], 0.0) + std::max(F[2], 0.0)) * (1 + 1e-9)) {
            active[kept++] = ai;
            if (ordered) {
              kept = static_cast<std::size_t>(
                  std::copy(active.begin() + static_cast<std::ptrdiff_t>(read) + 1,
                            active.begin() + static_cast<std::ptrdiff_t>(active_count),
                            active.begin() + static_cast<std::ptrdiff_t>(kept)) -
                  active.begin());
              break;
            }
            short_node = &a;
            continue;
          }
        } else {
          F[0] = shrink_b[0] - a.totalShrink[0];
          F[1] = kRigid ? 0 : shrink_b[1] - a.totalShrink[1];
          F[2] = kRigid ? 0 : shrink_b[2] - a.totalShrink[2];
        }
        double rem = std::fabs(shortfall);
        if (F[0] > kEps && rem > kEps) {
          double t = std::min(rem, F[0]);
          rem -= t;
          r = t / F[0];
        }
        if (F[1] > kEps && rem > kEps) {
          double t = std::min(rem, F[1]);
          rem -= t;
          r += 0.75 * t / F[1];
        }
        if (F[2] > kEps && rem > kEps) {
          double t = std::min(rem, F[2]);
          rem -= t;
          r += t / F[2];
        }
        if (!stretching) {
          if (rem > 1e-6)
            overfull = true;
          else
            r = -r;
        } else if (rem > 1e-6) {
          const double D = F[0] > kEps ? F[0] : F[0] + F[1] + F[2];
          if (D > kEps)
            r += rem / D;
          else
            r = 10000;
        }
      }
      if (overfull) {
        dropped = true;
        last_dropped = ai;
        continue;
      }
      bool candidate;
      if (p <= -kInfPenalty) {
        dropped = true;
        last_dropped = ai;
        candidate = true;
      } else {
        active[kept++] = ai;
        candidate = r <= tau;
      }
      if (!candidate) continue;
      if (flagged && pr.hyphLimit > 0 && a.hyphenCount >= static_cast<std::uint32_t>(pr.hyphLimit)) continue;
      if (auto_hyphen && !pr.justify && pr.hyphZone > 0 && it.wordStart != -1 &&
          static_cast<std::uint64_t>(it.wordStart) > a.position) {
        const auto w = static_cast<std::size_t>(it.wordStart);
        const double left = L + items[w].hang - (sums.width[w] - a.totalWidth);
        if (left < pr.hyphZone) continue;
      }
      const double base = 100 * std::fabs(r * r * r) + 10;
      double d = base * base;
      if (p >= 0)
        d += p * p;
      else if (p > -kInfPenalty)
        d -= p * p;
      if (flagged && a.flagged) d += 3000;
      const std::uint8_t c = r < -0.5 ? 0 : r <= 0.5 ? 1 : r <= 1 ? 2 : 3;
      if (std::abs(int(c) - int(a.fitness)) > 1) d += 3000;
      const std::size_t hslot = flagged ? std::min<std::size_t>(a.hyphenCount + 1, S - 1) : 0;
      Slot& slot = slots[c * S + hslot];
      const double total = a.demerits + d;
      if (slot.stamp != stamp || slot.total > total) {
        slot.stamp = stamp;
        slot.total = total;
        slot.from = ai;
        filled |= std::uint32_t{1} << (c * S + hslot);
      }
    }

    active.resize(kept);
    if (last_pass && active.empty() && filled == 0 && dropped) {
      slots[0] = Slot{stamp, nodes[last_dropped].demerits + 1e8, last_dropped};
      filled = 1;
    }
    if (filled != 0) {
      double dmin = std::numeric_limits<double>::infinity();
      for (std::uint32_t f = filled; f != 0; f &= f - 1)
        dmin = std::min(dmin, slots[static_cast<std::size_t>(std::countr_zero(f))].total);
      // Totals after the items a new line discards at its start.
      BreakNode proto;
      proto.totalWidth = sums.width[b];
      for (int d = 0; d < 3; ++d) {
        proto.totalStretch[d] = stretch_b[d];
        proto.totalShrink[d] = shrink_b[d];
      }
      for (std::size_t i = b; i < m; ++i) {
        const BreakItem& x = items[i];
        if (x.kind == ItemKind::Glue) {
          proto.totalWidth += x.width;
          for (int d = 0; d < 3; ++d) {
            proto.totalStretch[d] += x.stretch[d];
            proto.totalShrink[d] += x.shrink[d];
          }
        } else if (x.kind == ItemKind::Box) {
          proto.totalWidth += x.hang;
          break;
        } else if (i > b && x.penalty <= -kInfPenalty) {
          break;
        }
      }
      for (std::uint32_t f = filled; f != 0; f &= f - 1) {
        const std::size_t si = static_cast<std::size_t>(std::countr_zero(f));
        const Slot& s = slots[si];
        if (s.total > dmin + 3000) continue;
        const BreakNode& prev = nodes[s.from];
        BreakNode nn = proto;
        nn.previous = static_cast<std::int64_t>(s.from);
        nn.position = b;
        nn.line = prev.line + 1;
        nn.demerits = s.total;
        nn.hyphenCount = flagged ? prev.hyphenCount + 1 : 0;
        nn.flagged = flagged;
        nn.fitness = static_cast<std::uint8_t>(si / S);
        nn.lineWidth = width_of_line(nn.line);
        ordered = active.empty() || (ordered && no_less(nn, nodes[active.back()]));
        nodes.push_back(nn);
        active.push_back(nodes.size() - 1);
      }
    }
    if (filled == 0 && active.empty()) return std::nullopt;
  }

  std::optional<std::size_t> best;
  for (std::size_t ai : active) {
    const BreakNode& a = nodes[ai];
    if (a.position + 1 != m) continue;
    if (!best || std::strong_order(a.demerits, nodes[*best].demerits) < 0) best = ai;
  }
  if (!best) return std::nullopt;
  std::vector<std::size_t> breaks;
  for (std::int64_t i = static_cast<std::int64_t>(*best); nodes[i].previous >= 0; i = nodes[i].previous)
    breaks.push_back(nodes[i].position);
  std::reverse(breaks.begin(), breaks.end());
  return breaks;
}

std::vector<LineBreak> lines_from_breaks(std::span<const ShapedCluster> cl, const ItemList& il,
                                         const std::vector<std::size_t>& breaks) {
  const std::size_t n = cl.size();
  std::vector<LineBreak> lines;
  std::size_t start = 0;
  for (std::size_t b : breaks) {
    const BreakItem& it = il.items[b];
    const std::size_t w = std::min(il.origin[b], n);
    bool forced = false, hyphenated = false;
    if (it.kind == ItemKind::Penalty) {
      forced = it.penalty <= -kInfPenalty;
      if (w == 0) {
        hyphenated = it.flagged && it.width > 0;
      } else {
        const std::uint32_t q = cl[w - 1].ch;
        hyphenated = it.flagged && !hyphen_char(q) && (it.width > 0 || q == 0xAD);
      }
    }
    if (w > 0 && is_forced_break_char(cl[w - 1].ch)) forced = true;
    std::size_t end = w;
    while (end > start && is_word_space(cl[end - 1])) --end;
    std::size_t next = w;
    while (next < n && is_word_space(cl[next])) ++next;
    lines.push_back(LineBreak{start, std::max(end, start), next, hyphenated, forced});
    start = next;
  }
  if (lines.empty()) return {LineBreak{0, n, n, false, true}};
  const bool ends_forced = is_forced_break_char(cl[n - 1].ch);
  std::erase_if(lines, [&](const LineBreak& l) { return l.start > n || (l.start == n && !ends_forced); });
  return lines;
}

}  // namespace

std::vector<LineBreak> break_lines_total_fit(std::span<const ShapedCluster> cl,
                                             std::span<const std::uint8_t> hyph, const BreakParams& pr,
                                             LineWidth lw) {
  if (cl.empty()) return empty_paragraph();
  HyphenWidths hyphen_width;
  // Every paragraph needs these buffers for a moment: reusing them per thread
  // spares the allocator a few hundred kilobytes per paragraph.
  struct Scratch {
    ItemList items;
    Sums sums;
  };
  thread_local Scratch scratch;
  struct Shed {  // a very long paragraph's buffers are not kept
    Scratch& s;
    ~Shed() {
      if (s.items.items.capacity() > (std::size_t{1} << 16)) s = Scratch{};
    }
  } shed{scratch};
  ItemList& il = scratch.items;
  build_items(cl, hyph, pr, hyphen_width, il);
  scratch.sums.fill(il.items, il.rigid);
  for (double tau : {2.5, 12.0, std::numeric_limits<double>::infinity()}) {
    auto breaks = il.rigid ? total_fit_pass<true>(il.items, scratch.sums, pr, lw, tau)
                           : total_fit_pass<false>(il.items, scratch.sums, pr, lw, tau);
    if (breaks) return lines_from_breaks(cl, il, *breaks);
  }
  return break_lines_single(cl, hyph, pr, lw);
}

std::vector<LineBreak> break_lines_balanced(std::span<const ShapedCluster> cl,
                                            std::span<const std::uint8_t> hyph, const BreakParams& pr,
                                            LineWidth lw) {
  std::vector<LineBreak> first = break_lines_total_fit(cl, hyph, pr, lw);
  if (first.size() < 2 || cl.size() >= 3001) return first;
  for (std::size_t k = 0; k + 1 < first.size(); ++k)
    if (first[k].forced) return first;
  std::vector<LineBreak> answer = first;
  double lo = 0.3, hi = 1.0;
  for (int step = 0; step < 14; ++step) {
    const double f = (lo + hi) / 2;
    auto scaled_line_width = [&](std::size_t k) { return lw(k) * f; };
    std::vector<LineBreak> trial = break_lines_total_fit(cl, hyph, pr, LineWidth(scaled_line_width));
    bool ok = trial.size() == first.size();
    for (std::size_t k = 0; ok && k < trial.size(); ++k) {
      const LineBreak& l = trial[k];
      double used = 0;
      for (std::size_t i = l.start; i < l.end && i < cl.size(); ++i) used += cl[i].advance;
      if (l.hyphenated && l.end > 0) used += 0.33 * cl[l.end - 1].fontSize;
      ok = lw(k) * f + 0.01 >= used;
    }
    if (ok) {
      hi = f;
      answer = std::move(trial);
    } else {
      lo = f;
    }
  }
  return answer;
}

}  // namespace pm
