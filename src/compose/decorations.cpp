#include "compose/decorations.h"

#include <algorithm>

#include "compose/hyphen_points.h"
#include "compose/run_shape.h"
#include "doc/edit/style_ops.h"
#include "doc/text/language.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"

namespace pm {

namespace {

// Generated text is resolved against the style sheets of a new document,
// which never change.
const Styles& generated_text_styles() {
  static const Styles* styles = new Styles(default_styles());
  return *styles;
}

bool english(std::string_view language) {
  if (language.substr(0, 7) == "English") return true;
  auto tag = language_to_bcp47(language);
  return tag && primary_language_subtag(*tag) == "en";
}

struct Piece {
  std::size_t frame = 0;
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

}  // namespace

void shape_generated_text(const FontSet& fonts, std::vector<ShapedCluster>& clusters, std::string_view text,
                          std::uint64_t offset, const CharProps& para_chars,
                          const TextShapingSettings& settings, ClusterStyleTable& style_table) {
  if (text.empty()) return;
  Story scratch = story_new(0);
  story_insert_text(scratch, 0, text);
  const auto ranges = story_paragraph_ranges(scratch);
  ShapedRun run =
      shape_run(fonts, generated_text_styles(), scratch, ranges.front().first, ranges.front().second,
                para_chars, settings, new_marker_context(), style_table, {}, {}, {});
  for (ShapedCluster& c : run.clusters) {
    c.textOffset = offset;
    c.textLength = 0;
  }
  clusters.insert(clusters.begin(), run.clusters.begin(), run.clusters.end());
}

std::vector<ByteRange> paragraph_non_english_ranges(const Styles& styles, const CharProps& para_chars,
                                                    std::span<const CharRun> runs, std::uint64_t start,
                                                    std::uint64_t end) {
  bool plain = english(para_chars.language);
  std::uint64_t at = 0;
  bool any = false;
  for (const CharRun& run : runs) {
    const std::uint64_t rs = at, re = at + run.len;
    at = re;
    if (rs >= end) break;
    if (!(start < re)) continue;
    any = true;
    const auto& lang = run.format.over.language;
    plain = plain && run.format.style == "[None]" && (!lang || english(*lang));
  }
  if (!any || plain) return {};
  return non_english_ranges(styles, para_chars, runs, start, end);
}

void add_paragraph_shading_and_borders(std::span<ComposedFrame> frames, std::uint64_t paragraph,
                                       const ParaProps& para) {
  if (!para.shadingOn && !para.borderOn) return;
  std::vector<Piece> pieces;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const ComposedFrame& frame = frames[f];
    std::vector<std::uint32_t> columns = paragraph_columns(frame, paragraph);
    std::vector<std::uint32_t> seen;
    for (std::uint32_t col : columns) {
      if (std::find(seen.begin(), seen.end(), col) != seen.end()) continue;
      seen.push_back(col);
      const std::vector<std::size_t> lines = paragraph_lines_in_column(frame, paragraph, col);
      const ComposedLine& first = frame.lines[lines.front()];
      const ComposedLine& last = frame.lines[lines.back()];
      pieces.push_back(
          {f, first.leftX, first.baseline - first.ascent, first.rightX, last.baseline + last.descent});
    }
  }
  if (pieces.empty()) return;

  if (para.shadingOn) {
    const auto& o = para.shadingOffsets;  // top, left, bottom, right
    std::vector<std::size_t> inserted(frames.size(), 0);
    for (const Piece& p : pieces) {
      auto& decorations = frames[p.frame].decorations;
      // clang-format off
      FrameDecoration d{para.shadingColor, p.left - o[1],   p.top - o[0],
                        p.right + o[3],    p.bottom + o[2], para.shadingTint};
      // clang-format on
      // In front of everything else, the pieces of one frame in order.
      decorations.insert(decorations.begin() + std::ptrdiff_t(inserted[p.frame]++), std::move(d));
    }
  }
  if (para.borderOn) {
    const auto& o = para.borderOffsets;
    const double wt = std::max(para.borderWeights[0], 0.0), wl = std::max(para.borderWeights[1], 0.0);
    const double wb = std::max(para.borderWeights[2], 0.0), wr = std::max(para.borderWeights[3], 0.0);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      const Piece& p = pieces[k];
      const double L = p.left - o[1], T = p.top - o[0], R = p.right + o[3], B = p.bottom + o[2];
      auto& decorations = frames[p.frame].decorations;
      auto bar = [&](double x0, double y0, double x1, double y1) {
        decorations.push_back({para.borderColor, x0, y0, x1, y1, para.borderTint});
      };
      if (k == 0 && wt > 0) bar(L - wl, T - wt, R + wr, T);
      if (k + 1 == pieces.size() && wb > 0) bar(L - wl, B, R + wr, B + wb);
      if (wl > 0) bar(L - wl, T, L, B);
      if (wr > 0) bar(R, T, R + wr, B);
    }
  }
}

}  // namespace pm
