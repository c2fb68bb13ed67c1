#include "engine/cmd/shared/item_scale.h"

#include <array>
#include <cmath>
#include <optional>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "geom/path.h"

namespace pm::object_cmd {

bool affine_finite(const Affine& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.e) && std::isfinite(m.f);
}

namespace {

bool path_finite(const PathData& path) {
  for (const SubPath& sub : path.subpaths)
    for (const Anchor& a : sub.anchors)
      for (Point p : {a.p, a.in, a.out})
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

std::optional<Affine> local_form(const Item& item, const Affine& m) {
  auto inv = affine_invert(item.xf);
  if (!inv) return std::nullopt;
  Affine l = affine_multiply(*inv, affine_multiply(m, item.xf));
  if (!affine_finite(l)) return std::nullopt;
  return l;
}

// The path and gradient vector through `l`; false (unchanged) when the
// result is not finite.
bool reshape_by(Item& item, const Affine& l) {
  PathData path = transformed_path(item.path, l);
  if (!path_finite(path)) return false;
  std::optional<std::array<double, 4>> vector = item.fill.gradientVector;
  if (vector) {
    const Point p = l.apply({(*vector)[0], (*vector)[1]});
    const Point q = l.apply({(*vector)[2], (*vector)[3]});
    *vector = {p.x, p.y, q.x, q.y};
    for (double v : *vector)
      if (!std::isfinite(v)) return false;
  }
  item.path = std::move(path);
  item.fill.gradientVector = vector;
  return true;
}

}  // namespace

bool reshape_item(Item& item, const Affine& m) {
  auto l = local_form(item, m);
  return l && reshape_by(item, *l);
}

double scale_stroke_weights(Item& item, double factor) {
  item.stroke.weight *= factor;
  double last = item.stroke.weight;
  if (auto* group = std::get_if<Group>(&item.content))
    for (auto& member : group->items) last = scale_stroke_weights(item_make_mut(member), factor);
  return last;
}

bool scale_item_with_content(Item& item, const Affine& m, double k, bool scale_strokes) {
  if (!affine_finite(m)) return false;
  if (std::holds_alternative<Unassigned>(item.content) || std::holds_alternative<Graphic>(item.content)) {
    auto l = local_form(item, m);
    if (!l) return false;
    if (auto* graphic = std::get_if<Graphic>(&item.content)) {
      const Affine image = affine_multiply(*l, graphic->xf);
      if (!affine_finite(image)) return false;
      if (!reshape_by(item, *l)) return false;
      std::get<Graphic>(item.content).xf = image;
    } else if (!reshape_by(item, *l)) {
      return false;
    }
    if (scale_strokes) item.stroke.weight *= k;
    return true;
  }
  const Affine xf = affine_multiply(m, item.xf);
  if (!affine_finite(xf)) return false;
  item.xf = xf;
  if (!scale_strokes && k > 1e-9) scale_stroke_weights(item, 1.0 / k);
  return true;
}

}  // namespace pm::object_cmd
