#include "tools/pen/path_json.h"

#include <utility>

#include "tools/lib/services.h"

namespace pm {

json::Value anchor_to_json(const PenAnchor& anchor) {
  return json::Value(json::Object::from_members({{"in", point_to_json(anchor.in)},
                                                 {"out", point_to_json(anchor.out)},
                                                 {"p", point_to_json(anchor.p)}}));
}

json::Value anchors_to_json(std::span<const PenAnchor> anchors) {
  json::Array out;
  out.reserve(anchors.size());
  for (const PenAnchor& a : anchors) out.push_back(anchor_to_json(a));
  return json::Value(std::move(out));
}

json::Value geom_anchors_to_json(std::span<const Anchor> anchors) {
  json::Array out;
  out.reserve(anchors.size());
  for (const Anchor& a : anchors) out.push_back(anchor_to_json(PenAnchor{a.p, a.in, a.out}));
  return json::Value(std::move(out));
}

json::Value points_to_json(std::span<const Point> points) {
  json::Array out;
  out.reserve(points.size());
  for (const Point& p : points) out.push_back(point_to_json(p));
  return json::Value(std::move(out));
}

}  // namespace pm
