// The JSON forms of points, anchors, paths, transforms and corners.

#include "base/strings.h"
#include "geom/corners.h"
#include "geom/path.h"
#include "geom/path_node.h"
#include "geom/transform.h"

namespace pm::json {

namespace {
constexpr std::string_view kPointExpect = R"(a point as [x, y] or {"x": x, "y": y})";
}  // namespace

Result<Point> Codec<Point>::read(Value&& v, const Ctx& c) {
  if (v.is_array()) {
    Array& a = v.as_array();
    double xy[2] = {0, 0};
    for (std::size_t i = 0; i < 2; ++i) {
      if (i >= a.size()) return Err(invalid_length(a.size(), kPointExpect));
      xy[i] = PM_TRY(Codec<double>::read(std::move(a[i]), c));
    }
    if (a.size() > 2) return Err(too_many_elements(a.size(), 2, c));
    return Point{xy[0], xy[1]};
  }
  if (v.is_object()) {
    std::optional<double> x, y;
    for (auto& [key, val] : v.as_object()) {
      if (key == "x")
        x = PM_TRY(Codec<double>::read(std::move(val), c));
      else if (key == "y")
        y = PM_TRY(Codec<double>::read(std::move(val), c));
    }
    if (!x) return Err(missing_field("x"));
    if (!y) return Err(missing_field("y"));
    return Point{*x, *y};
  }
  return Err(invalid_type(v, kPointExpect));
}

void Codec<Point>::write(JsonWriter& w, const Point& p) {
  w.begin_array();
  w.f64(p.x);
  w.f64(p.y);
  w.end_array();
}

Value Codec<Point>::to_value(const Point& p) {
  return Value(Array{Codec<double>::to_value(p.x), Codec<double>::to_value(p.y)});
}

Result<Anchor> Codec<Anchor>::read(Value&& v, const Ctx& c) {
  AnchorRepr r = PM_TRY(Codec<AnchorRepr>::read(std::move(v), c));
  return anchor_from_repr(r);
}

void Codec<Anchor>::write(JsonWriter& w, const Anchor& a) { Codec<AnchorRepr>::write(w, anchor_to_repr(a)); }

Value Codec<Anchor>::to_value(const Anchor& a) { return Codec<AnchorRepr>::to_value(anchor_to_repr(a)); }

using AffineArray = std::array<double, 6>;

Result<Affine> Codec<Affine>::read(Value&& v, const Ctx& c) {
  AffineArray m = PM_TRY(Codec<AffineArray>::read(std::move(v), c));
  return Affine{m[0], m[1], m[2], m[3], m[4], m[5]};
}

void Codec<Affine>::write(JsonWriter& w, const Affine& m) {
  Codec<AffineArray>::write(w, AffineArray{m.a, m.b, m.c, m.d, m.e, m.f});
}

Value Codec<Affine>::to_value(const Affine& m) {
  return Codec<AffineArray>::to_value(AffineArray{m.a, m.b, m.c, m.d, m.e, m.f});
}

// The same three read from parsed tapes.

Result<Point> NodeReader<Codec<Point>>::read(const Node& n, const Ctx& c) {
  if (n.is_array()) {
    const std::size_t size = n.element_count();
    double xy[2] = {0, 0};
    std::size_t i = 0;
    Result<void> failed;
    n.for_each_element([&](const Node& e) {
      if (i >= 2) return false;
      auto d = NodeReader<Codec<double>>::read(e, c);
      if (!d) {
        failed = Err(std::move(d).error());
        return false;
      }
      xy[i++] = *d;
      return true;
    });
    if (!failed) return Err(std::move(failed).error());
    if (size < 2) return Err(invalid_length(size, kPointExpect));
    if (size > 2) return Err(too_many_elements(size, 2, c));
    return Point{xy[0], xy[1]};
  }
  if (n.is_object()) {
    std::vector<Node> values;
    std::vector<NodeMember> members;
    n.members(values, members);
    std::optional<double> x, y;
    for (const NodeMember& m : members) {
      if (m.key == "x")
        x = PM_TRY(NodeReader<Codec<double>>::read(*m.value, c));
      else if (m.key == "y")
        y = PM_TRY(NodeReader<Codec<double>>::read(*m.value, c));
    }
    if (!x) return Err(missing_field("x"));
    if (!y) return Err(missing_field("y"));
    return Point{*x, *y};
  }
  return Err(invalid_type(n, kPointExpect));
}

Result<Anchor> NodeReader<Codec<Anchor>>::read(const Node& n, const Ctx& c) {
  AnchorRepr r = PM_TRY(NodeReader<Codec<AnchorRepr>>::read(n, c));
  return anchor_from_repr(r);
}

Result<Affine> NodeReader<Codec<Affine>>::read(const Node& n, const Ctx& c) {
  AffineArray m = PM_TRY(NodeReader<Codec<AffineArray>>::read(n, c));
  return Affine{m[0], m[1], m[2], m[3], m[4], m[5]};
}

}  // namespace pm::json

PM_JSON_INSTANTIATE_RECORD(pm::AnchorRepr)
PM_JSON_INSTANTIATE_RECORD(pm::SubPath)
PM_JSON_INSTANTIATE_RECORD(pm::PathData)
PM_JSON_INSTANTIATE_RECORD(pm::Corner)
PM_JSON_INSTANTIATE_RECORD(pm::CornerOptions)
