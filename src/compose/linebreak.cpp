#include "compose/linebreak.h"

#include <compare>
#include <cstdlib>

#include "compose/cluster.h"
#include "compose/linebreak_impl.h"

namespace pm {
namespace linebreak_detail {

double hyphen_advance_units(const FontFace* face) {
  if (face == nullptr) return 0;
  std::uint32_t glyph = 0;
  for (std::uint32_t ch : HYPHEN_CHARS) {
    glyph = glyph_for_char(*face, ch);
    if (glyph != 0) break;
  }
  return glyph_advance(*face, glyph);
}

MarginFactors margin_factors(std::uint32_t ch) {
  switch (ch) {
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
    default: return {0, 0};
  }
}

namespace {

constexpr double kEps = 1e-9;

}  // namespace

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
  std::vector<std::size_t> active{0}, next_active;
  struct Slot {
    bool filled = false;
    double total = 0;
    std::size_t from = 0;
  };
  std::vector<Slot> slots(4 * S);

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

    for (Slot& s : slots) s.filled = false;
    next_active.clear();
    bool dropped = false;
    std::size_t last_dropped = 0;
    bool any_filled = false;

    for (std::size_t ai : active) {
      const BreakNode& a = nodes[ai];
      const double L = line_width_at(lw, a.line);
      const double natural = sums.width[b] - a.totalWidth + pw;
      const double shortfall = L + h - natural;
      double r = 0;
      bool overfull = false;
      if (std::fabs(shortfall) >= kEps) {
        const bool stretching = shortfall > 0;
        double F[3];
        for (int d = 0; d < 3; ++d)
          F[d] = stretching ? sums.stretch[d][b] - a.totalStretch[d] : sums.shrink[d][b] - a.totalShrink[d];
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
          if (rem > 1e-6) overfull = true;
          else r = -r;
        } else if (rem > 1e-6) {
          const double D = F[0] > kEps ? F[0] : F[0] + F[1] + F[2];
          if (D > kEps) r += rem / D;
          else r = 10000;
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
        next_active.push_back(ai);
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
      if (p >= 0) d += p * p;
      else if (p > -kInfPenalty) d -= p * p;
      if (flagged && a.flagged) d += 3000;
      const std::uint8_t c = r < -0.5 ? 0 : r <= 0.5 ? 1 : r <= 1 ? 2 : 3;
      if (std::abs(int(c) - int(a.fitness)) > 1) d += 3000;
      const std::size_t hslot = flagged ? std::min<std::size_t>(a.hyphenCount + 1, S - 1) : 0;
      Slot& slot = slots[c * S + hslot];
      const double total = a.demerits + d;
      if (!slot.filled || slot.total > total) {
        slot.filled = true;
        slot.total = total;
        slot.from = ai;
        any_filled = true;
      }
    }

    if (last_pass && next_active.empty() && !any_filled && dropped) {
      slots[0] = Slot{true, nodes[last_dropped].demerits + 1e8, last_dropped};
      any_filled = true;
    }
    if (any_filled) {
      double dmin = std::numeric_limits<double>::infinity();
      for (const Slot& s : slots)
        if (s.filled) dmin = std::min(dmin, s.total);
      // Totals after the items a new line discards at its start.
      BreakNode proto;
      proto.totalWidth = sums.width[b];
      for (int d = 0; d < 3; ++d) {
        proto.totalStretch[d] = sums.stretch[d][b];
        proto.totalShrink[d] = sums.shrink[d][b];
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
      for (std::size_t si = 0; si < slots.size(); ++si) {
        const Slot& s = slots[si];
        if (!s.filled || s.total > dmin + 3000) continue;
        const BreakNode& prev = nodes[s.from];
        BreakNode nn = proto;
        nn.previous = static_cast<std::int64_t>(s.from);
        nn.position = b;
        nn.line = prev.line + 1;
        nn.demerits = s.total;
        nn.hyphenCount = flagged ? prev.hyphenCount + 1 : 0;
        nn.flagged = flagged;
        nn.fitness = static_cast<std::uint8_t>(si / S);
        nodes.push_back(nn);
        next_active.push_back(nodes.size() - 1);
      }
    }
    std::swap(active, next_active);
    if (!any_filled && active.empty()) return std::nullopt;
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

}  // namespace linebreak_detail

using namespace linebreak_detail;

bool is_forced_break_char(std::uint32_t ch) { return forced_break(ch); }
bool is_word_space(const BreakCluster& c) { return word_space(c); }
bool cjk_break_allowed(const BreakCluster& before, const BreakCluster& after, bool koreanCharBreaks) {
  return cjk_allowed(before, after, koreanCharBreaks);
}
double hyphen_width(const BreakCluster& c) { return c.unitsScale * hyphen_advance_units(c.face); }
double left_protrusion(const BreakCluster& c) { return left_protrusion_of(c); }
double right_protrusion(const BreakCluster& c, bool opticalMargin) { return right_protrusion_of(c, opticalMargin); }

std::vector<LineBreak> break_lines_single(std::span<const BreakCluster> clusters,
                                          std::span<const std::uint8_t> hyphens, const BreakParams& params,
                                          LineWidth line_width) {
  return single(clusters, hyphens, params, line_width);
}
std::vector<LineBreak> break_lines_total_fit(std::span<const BreakCluster> clusters,
                                             std::span<const std::uint8_t> hyphens,
                                             const BreakParams& params, LineWidth line_width) {
  return total_fit(clusters, hyphens, params, line_width);
}
std::vector<LineBreak> break_lines_balanced(std::span<const BreakCluster> clusters,
                                            std::span<const std::uint8_t> hyphens, const BreakParams& params,
                                            LineWidth line_width) {
  return balanced(clusters, hyphens, params, line_width);
}


bool is_word_space(const ShapedCluster& c) { return word_space(c); }
bool cjk_break_allowed(const ShapedCluster& before, const ShapedCluster& after, bool koreanCharBreaks) {
  return cjk_allowed(before, after, koreanCharBreaks);
}
double hyphen_width(const ShapedCluster& c) { return c.unitsScale * hyphen_advance_units(c.face); }
double left_protrusion(const ShapedCluster& c) { return left_protrusion_of(c); }
double right_protrusion(const ShapedCluster& c, bool opticalMargin) { return right_protrusion_of(c, opticalMargin); }

std::vector<LineBreak> break_lines_single(std::span<const ShapedCluster> clusters,
                                          std::span<const std::uint8_t> hyphens, const BreakParams& params,
                                          LineWidth line_width) {
  return single(clusters, hyphens, params, line_width);
}
std::vector<LineBreak> break_lines_total_fit(std::span<const ShapedCluster> clusters,
                                             std::span<const std::uint8_t> hyphens,
                                             const BreakParams& params, LineWidth line_width) {
  return total_fit(clusters, hyphens, params, line_width);
}
std::vector<LineBreak> break_lines_balanced(std::span<const ShapedCluster> clusters,
                                            std::span<const std::uint8_t> hyphens, const BreakParams& params,
                                            LineWidth line_width) {
  return balanced(clusters, hyphens, params, line_width);
}

}  // namespace pm
