#include "compose/wrap_spans.h"

#include "doc/edit/doc_geometry.h"

namespace pm {

std::optional<FreeSpan> free_span_in_band(std::span<const WrapObstacle> obstacles, double left, double right,
                                          double top, double bottom, double s) {
  std::vector<FreeSpan> spans{{left, right}};
  std::vector<FreeSpan> next;
  for (const WrapObstacle& ob : obstacles) {
    if (!(ob.y0 < bottom)) continue;
    const bool across = ob.x0 < right && ob.x1 > left;
    switch (ob.mode) {
      case WrapMode::BoundingBox:
      case WrapMode::Contour:
        if (!(ob.y1 > top)) break;
        next.clear();
        for (const FreeSpan& sp : spans) {
          if (!(sp.left < ob.x1 && ob.x0 < sp.right)) {
            next.push_back(sp);
            continue;
          }
          if (sp.left < ob.x0) next.push_back({sp.left, ob.x0});
          if (sp.right > ob.x1) next.push_back({ob.x1, sp.right});
        }
        spans.swap(next);
        break;
      case WrapMode::JumpObject:
        if (across && ob.y1 > top) return std::nullopt;
        break;
      case WrapMode::JumpToNextColumn:
        // Everything below the obstacle's top moves on, whether or not the
        // obstacle reaches the band.
        if (across) return std::nullopt;
        break;
      case WrapMode::None:
        break;
    }
  }
  std::optional<FreeSpan> best;
  for (const FreeSpan& sp : spans) {
    const double w = sp.right - sp.left;
    if (w < 1.5 * s) continue;
    if (!best || w >= best->right - best->left) best = sp;
  }
  return best;
}

std::vector<Rect> frame_column_rects(const FrameSlot& frame) {
  const TextFrameOptions& o = frame.options;
  const Rect& r = frame.contentRect;
  const std::uint32_t n = o.columns == 0 ? 1 : o.columns;
  if (o.columnsKind == ColumnsKind::FixedWidth && o.columnWidth > 0) {
    std::vector<Rect> out;
    out.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      const double x = r.x0 + double(i) * (o.columnWidth + o.gutter);
      out.push_back({x, r.y0, x + o.columnWidth, r.y1});
    }
    return out;
  }
  return split_columns(r, n, o.gutter);
}

}  // namespace pm
