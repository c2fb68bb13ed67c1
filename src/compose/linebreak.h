#pragma once
// Line breaking of one paragraph of shaped clusters: the settings and line
// records both breakers share, the rules they judge breaks by (character
// classes, the CJK rule with kinsoku, hyphen width, optical margins), the
// single-line breaker and the total-fit breaker with its balanced variant.
//
// Breakers name clusters by index into the paragraph's list; they never fail.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pm {

struct ShapedCluster;

struct BreakParams {
  double wordSpaceMin = 0.8, wordSpaceDesired = 1.0, wordSpaceMax = 1.33;
  double letterSpaceMin = 0, letterSpaceDesired = 0, letterSpaceMax = 0;
  double glyphScaleMin = 1, glyphScaleDesired = 1, glyphScaleMax = 1;
  double hyphenPenalty = 50;
  double raggedStretch = 0;
  double hyphZone = 0;
  std::int32_t hyphLimit = 0;  // 0: no limit
  bool justify = false;
  bool opticalMargin = false;
  bool koreanCharBreaks = false;
};

struct LineBreak {
  std::uint64_t start = 0;
  std::uint64_t end = 0;   // trailing word spaces left out
  std::uint64_t next = 0;  // first cluster of the following line
  bool hyphenated = false;
  bool forced = false;
  friend bool operator==(const LineBreak&, const LineBreak&) = default;
};

// The width available to line k (0 for the paragraph's first line), as a
// context and an operation. Widths below 1 count as 1. The callable must
// outlive the call it is passed to.
class LineWidth {
 public:
  template <class F>
  LineWidth(const F& f)  // NOLINT: implicit from any callable
      : ctx_(&f),
        fn_([](const void* ctx, std::size_t k) { return double((*static_cast<const F*>(ctx))(k)); }) {}
  LineWidth(const void* ctx, double (*fn)(const void*, std::size_t)) : ctx_(ctx), fn_(fn) {}
  double operator()(std::size_t k) const { return fn_(ctx_, k); }

 private:
  const void* ctx_;
  double (*fn_)(const void*, std::size_t);
};

// --- rules --------------------------------------------------------------------

// The hyphen characters tried, in order, for the glyph of a hyphen.
inline constexpr std::uint32_t HYPHEN_CHARS[2] = {0x002D, 0x2010};

bool is_forced_break_char(std::uint32_t ch);
bool cjk_break_allowed(const ShapedCluster& before, const ShapedCluster& after, bool koreanCharBreaks);
// Width in points of a hyphen in the cluster's face and size: the first of
// HYPHEN_CHARS the face has, else its glyph 0; 0 for a cluster without a face.
double hyphen_width(const ShapedCluster& c);
// How far the cluster may protrude into the left margin at a line start, and
// into the right margin at a line end (at least its hang).
double left_protrusion(const ShapedCluster& c);
double right_protrusion(const ShapedCluster& c, bool opticalMargin);

// --- breakers -------------------------------------------------------------------

// hyphens: one byte per cluster, non-zero where a hyphen may break the word
// after that cluster (missing entries count as 0).
std::vector<LineBreak> break_lines_single(std::span<const ShapedCluster> clusters,
                                          std::span<const std::uint8_t> hyphens, const BreakParams& params,
                                          LineWidth line_width);
std::vector<LineBreak> break_lines_total_fit(std::span<const ShapedCluster> clusters,
                                             std::span<const std::uint8_t> hyphens, const BreakParams& params,
                                             LineWidth line_width);
// Total fit at the narrowest measure that keeps the line count.
std::vector<LineBreak> break_lines_balanced(std::span<const ShapedCluster> clusters,
                                            std::span<const std::uint8_t> hyphens, const BreakParams& params,
                                            LineWidth line_width);

}  // namespace pm
