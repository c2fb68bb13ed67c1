#include "tools/select/path_points.h"

#include <cmath>

#include "doc/edit/doc_items.h"
#include "tools/lib/services.h"

namespace pm {
namespace {

constexpr double kPointPixels = 5;
constexpr double kHandleOffPoint = 1e-9;

}  // namespace

std::optional<PathPointHit> path_point_at(const ToolContext& ctx, std::span<const Id> candidates,
                                          Point point) {
  const double r = ctx.px(kPointPixels);
  for (const Id id : candidates) {
    const Shared<Item> item = item_by_id(ctx.document, id);
    if (!item) continue;
    const std::optional<Affine> parent = item_canvas_transform(ctx, id);
    if (!parent) continue;
    const Affine to_canvas = affine_multiply(*parent, item->xf);
    const auto near = [&](Point p) { return distance(to_canvas.apply(p), point) <= r; };
    const auto& subpaths = item->path.subpaths;
    for (std::size_t s = 0; s < subpaths.size(); ++s) {
      const auto& anchors = subpaths[s].anchors;
      for (std::size_t a = 0; a < anchors.size(); ++a) {
        const Anchor& anchor = anchors[a];
        // A handle lying on its point is reached through the point only.
        if (near(anchor.p)) return PathPointHit{id, s, a, PathPart::Point};
        if (distance(anchor.in, anchor.p) > kHandleOffPoint && near(anchor.in))
          return PathPointHit{id, s, a, PathPart::In};
        if (distance(anchor.out, anchor.p) > kHandleOffPoint && near(anchor.out))
          return PathPointHit{id, s, a, PathPart::Out};
      }
    }
  }
  return std::nullopt;
}

std::optional<PathPointHit> path_point_at(const ToolContext& ctx, Point point) {
  return path_point_at(ctx, ctx.selection.items, point);
}

}  // namespace pm
