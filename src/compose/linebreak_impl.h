#pragma once
// The line-break rules and both breakers written once for any cluster record
// that has the fields of BreakCluster; linebreak.cpp instantiates them for
// the cluster types the breakers accept. Not for inclusion elsewhere.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "compose/kinsoku.h"
#include "compose/linebreak.h"
#include "doc/list_number.h"
#include "fonts/face.h"
#include "fonts/glyphs.h"

namespace pm::linebreak_detail {

// --- field access that differs between cluster records ------------------------

template <class C>
const FontFace* face_of(const C& c) {
  if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(c.face)>>) {
    return c.face;
  } else {
    return &static_cast<const FontFace&>(c.face);
  }
}

template <class C>
std::string_view language_of(const C& c) {
  using L = std::remove_cvref_t<decltype(c.language)>;
  if constexpr (std::is_convertible_v<L, std::string_view>) {
    return std::string_view(c.language);
  } else {
    return c.language ? std::string_view(*c.language) : std::string_view();
  }
}

// --- character classes ----------------------------------------------------------

inline bool forced_break(std::uint32_t ch) { return ch == 0x2028 || (ch >= 0xE002 && ch <= 0xE004); }

template <class C>
bool word_space(const C& c) {
  return c.ch == 0x20 || (c.ch >= 0x2002 && c.ch <= 0x200A) || (c.ch == 0x3000 && c.ideographicSpaceIsSpace);
}

// Only U+0020 and an ideographic space counted as a space take word spacing.
template <class C>
bool takes_word_spacing(const C& c) {
  return c.ch == 0x20 || (c.ch == 0x3000 && c.ideographicSpaceIsSpace);
}

template <class C>
bool allows_break(const C& c) {
  return !c.noBreak && c.breakClass != 0;
}

inline bool hyphen_char(std::uint32_t ch) { return ch == 0x2D || ch == 0x2010; }
inline bool break_after_char(std::uint32_t ch) {
  return hyphen_char(ch) || ch == 0x2F || ch == 0x2013 || ch == 0x2014;
}

template <class C>
bool korean_bound_language(const C& c) {
  std::string_view lang = language_of(c);
  return !lang.empty() && primary_language_subtag(lang) == "ko";
}

template <class C>
bool cjk_allowed(const C& a, const C& b, bool korean) {
  return cjk_break_allowed_chars(a.ch, korean_bound_language(a), b.ch, korean_bound_language(b), korean);
}

// The CJK rule with the kinsoku sets on both sides.
template <class C>
bool cjk_allowed_with_kinsoku(const C& a, const C& b, bool korean) {
  return cjk_allowed(a, b, korean) && !in_kinsoku_no_start(b.ch) && !in_kinsoku_no_end(a.ch);
}

// --- measures -------------------------------------------------------------------------

double hyphen_advance_units(const FontFace* face);

// Hyphen advances per face, for the length of one breaker call.
class HyphenWidths {
 public:
  template <class C>
  double operator()(const C& c) {
    const FontFace* face = face_of(c);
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
MarginFactors margin_factors(std::uint32_t ch);

template <class C>
double left_protrusion_of(const C& c) {
  return margin_factors(c.ch).left * c.advance;
}

template <class C>
double right_protrusion_of(const C& c, bool optical) {
  double p = (optical ? margin_factors(c.ch).right : 0.0) * c.advance;
  if (std::isnan(p)) return c.hang;
  return std::max(c.hang, p);
}

inline double line_width_at(LineWidth lw, std::size_t k) {
  double w = lw(k);
  return w >= 1 ? w : 1.0;  // also turns NaN into 1
}

inline bool hyphen_flag(std::span<const std::uint8_t> flags, std::size_t i) {
  return i < flags.size() && flags[i] != 0;
}

inline std::vector<LineBreak> empty_paragraph() { return {LineBreak{0, 0, 0, false, true}}; }

// --- single-line breaker -------------------------------------------------------------

template <class C>
std::vector<LineBreak> single(std::span<const C> cl, std::span<const std::uint8_t> hyph, const BreakParams& pr,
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
    double x = pr.opticalMargin ? -left_protrusion_of(cl[s]) : 0.0;
    double S = 0;
    enum class Kind { None, Plain, Hyphen } kind = Kind::None;
    std::size_t P = 0;
    bool met_space = false;
    std::size_t last_space = 0;
    double xs = 0;

    std::size_t e = n;       // where the line ends
    bool forced = false;
    bool hyphenated = false;

    auto fits = [&](const C& c) { return x - right_protrusion_of(c, pr.opticalMargin) <= W + S; };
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
      const C& c = cl[i];
      if (forced_break(c.ch)) {
        e = i + 1;
        forced = true;
        break;
      }
      if (word_space(c) && allows_break(c)) {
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
      const C& b = cl[i + 1];
      if (!word_space(b) && allows_break(c)) {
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
    while (end > s && word_space(cl[end - 1])) --end;
    std::size_t next = e;
    while (next < n && word_space(cl[next])) ++next;
    next = std::max(next, s + 1);
    if (e == n) forced = true;
    lines.push_back(LineBreak{s, end, next, hyphenated, forced});
    hyphenated_run = hyphenated ? hyphenated_run + 1 : 0;
    s = next;
  }
  if (forced_break(cl[n - 1].ch)) lines.push_back(LineBreak{n, n, n, false, true});
  return lines;
}

// --- total-fit breaker -------------------------------------------------------------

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
  double totalWidth = 0;
  double totalStretch[3] = {0, 0, 0};
  double totalShrink[3] = {0, 0, 0};
  double demerits = 0;
  std::uint32_t hyphenCount = 0;
  bool flagged = false;
  std::uint8_t fitness = 1;
};

inline constexpr double kInfPenalty = 10000;

struct ItemList {
  std::vector<BreakItem> items;
  std::vector<std::size_t> origin;  // cluster index of each item
  void push(const BreakItem& it, std::size_t o) {
    items.push_back(it);
    origin.push_back(o);
  }
};

inline BreakItem glue(double width, double word_stretch, double hang = 0) {
  BreakItem g;
  g.kind = ItemKind::Glue;
  g.width = width;
  g.stretch[0] = word_stretch;
  g.hang = hang;
  return g;
}

inline BreakItem penalty_item(double penalty, double hang = 0) {
  BreakItem p;
  p.kind = ItemKind::Penalty;
  p.penalty = penalty;
  p.hang = hang;
  return p;
}

template <class C>
ItemList build_items(std::span<const C> cl, std::span<const std::uint8_t> hyph, const BreakParams& pr,
                     HyphenWidths& hyphen_width) {
  const std::size_t n = cl.size();
  const bool om = pr.opticalMargin;
  const double gdiv = std::max(pr.glyphScaleDesired, 0.01);
  ItemList out;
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

  for (std::size_t k = 0; k < n; ++k) {
    const C& c = cl[k];
    const double bg = k == 0 ? 0.0 : right_protrusion_of(cl[k - 1], om);
    if (forced_break(c.ch)) {
      // The glue before a break penalty is a breakpoint of its own; it gets the
      // penalty's hang so that a line protruding into the margin is not
      // dropped as overfull there before the penalty is reached.
      out.push(glue(0, kInfPenalty, bg), k);
      out.push(penalty_item(-kInfPenalty, bg), k + 1);
      word_start = -1;
      continue;
    }
    if (word_space(c) && allows_break(c)) {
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
    }
    if (c.ch == 0xAD) {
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
    BreakItem box;
    box.width = c.advance;
    box.hang = om ? left_protrusion_of(c) : 0.0;
    if (pr.justify && !c.fixedWidth) {
      const double g = c.advance / gdiv;
      box.stretch[1] = c.spaceWidth * std::max(pr.letterSpaceMax - pr.letterSpaceDesired, 0.0);
      box.shrink[1] = c.spaceWidth * std::max(pr.letterSpaceDesired - pr.letterSpaceMin, 0.0);
      box.stretch[2] = g * std::max(pr.glyphScaleMax - pr.glyphScaleDesired, 0.0);
      box.shrink[2] = g * std::max(pr.glyphScaleDesired - pr.glyphScaleMin, 0.0);
    }
    out.push(box, k);

    if (k + 1 == n || word_space(cl[k + 1]) || !allows_break(c)) continue;
    const C& b = cl[k + 1];
    if (hyphen_char(c.ch)) {
      BreakItem p = penalty_item(50, right_protrusion_of(c, om));
      p.flagged = true;
      push_break_penalty(p, k + 1);
    } else if (break_after_char(c.ch) || c.breakClass == 1 || cjk_allowed_with_kinsoku(c, b, pr.koreanCharBreaks)) {
      push_break_penalty(penalty_item(0, right_protrusion_of(c, om)), k + 1);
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
  const double last_hang = right_protrusion_of(cl[n - 1], om);
  out.push(glue(0, kInfPenalty, last_hang), n);
  out.push(penalty_item(-kInfPenalty, last_hang), n);
  return out;
}

// Prefix sums of width, stretch and shrink over the items before index i.
struct Sums {
  std::vector<double> width;
  std::vector<double> stretch[3];
  std::vector<double> shrink[3];
  explicit Sums(const std::vector<BreakItem>& items) {
    const std::size_t m = items.size();
    width.assign(m + 1, 0);
    for (auto& v : stretch) v.assign(m + 1, 0);
    for (auto& v : shrink) v.assign(m + 1, 0);
    for (std::size_t i = 0; i < m; ++i) {
      const BreakItem& it = items[i];
      const bool counts = it.kind != ItemKind::Penalty;
      width[i + 1] = width[i] + (counts ? it.width : 0);
      for (int d = 0; d < 3; ++d) {
        stretch[d][i + 1] = stretch[d][i] + (counts ? it.stretch[d] : 0);
        shrink[d][i + 1] = shrink[d][i] + (counts ? it.shrink[d] : 0);
      }
    }
  }
};

// One pass at tolerance tau; the chosen break items in paragraph order, or
// none when the pass fails.
std::optional<std::vector<std::size_t>> total_fit_pass(const std::vector<BreakItem>& items, const Sums& sums,
                                                       const BreakParams& pr, LineWidth lw, double tau);

template <class C>
std::vector<LineBreak> lines_from_breaks(std::span<const C> cl, const ItemList& il,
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
    if (w > 0 && forced_break(cl[w - 1].ch)) forced = true;
    std::size_t end = w;
    while (end > start && word_space(cl[end - 1])) --end;
    std::size_t next = w;
    while (next < n && word_space(cl[next])) ++next;
    lines.push_back(LineBreak{start, std::max(end, start), next, hyphenated, forced});
    start = next;
  }
  if (lines.empty()) return {LineBreak{0, n, n, false, true}};
  const bool ends_forced = forced_break(cl[n - 1].ch);
  std::erase_if(lines, [&](const LineBreak& l) { return l.start > n || (l.start == n && !ends_forced); });
  return lines;
}

template <class C>
std::vector<LineBreak> total_fit(std::span<const C> cl, std::span<const std::uint8_t> hyph, const BreakParams& pr,
                                 LineWidth lw) {
  if (cl.empty()) return empty_paragraph();
  HyphenWidths hyphen_width;
  const ItemList il = build_items(cl, hyph, pr, hyphen_width);
  const Sums sums(il.items);
  for (double tau : {2.5, 12.0, std::numeric_limits<double>::infinity()}) {
    if (auto breaks = total_fit_pass(il.items, sums, pr, lw, tau)) return lines_from_breaks(cl, il, *breaks);
  }
  return single(cl, hyph, pr, lw);
}

template <class C>
std::vector<LineBreak> balanced(std::span<const C> cl, std::span<const std::uint8_t> hyph, const BreakParams& pr,
                                LineWidth lw) {
  std::vector<LineBreak> first = total_fit(cl, hyph, pr, lw);
  if (first.size() < 2 || cl.size() >= 3001) return first;
  for (std::size_t k = 0; k + 1 < first.size(); ++k)
    if (first[k].forced) return first;
  std::vector<LineBreak> answer = first;
  double lo = 0.3, hi = 1.0;
  for (int step = 0; step < 14; ++step) {
    const double f = (lo + hi) / 2;
    auto scaled_line_width = [&](std::size_t k) { return lw(k) * f; };
    std::vector<LineBreak> trial = total_fit(cl, hyph, pr, LineWidth(scaled_line_width));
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

}  // namespace pm::linebreak_detail
