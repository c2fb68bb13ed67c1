#include "engine/cmd/object/object_common.h"

#include <algorithm>
#include <cmath>

#include "doc/edit/doc_geometry.h"
#include "engine/args.h"
#include "geom/path.h"

namespace pm::object_cmd {

std::optional<std::uint64_t> arg_u64(const json::Value& args, std::string_view key) {
  const json::Value* v = json_object_get(args, key);
  if (!v || v->kind() != json::Kind::U64) return std::nullopt;
  return v->as_u64();
}

std::optional<double> arg_f64(const json::Value& args, std::string_view key) {
  const json::Value* v = json_object_get(args, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->as_f64();
}

json::Value id_result(Id id) { return count_result("id", id); }

json::Value ids_result(const std::vector<Id>& ids) {
  json::Array list;
  list.reserve(ids.size());
  for (Id id : ids) list.emplace_back(id);
  json::Object out;
  out.insert_or_assign("ids", json::Value(std::move(list)));
  return json::Value(std::move(out));
}

json::Value count_result(std::string_view key, std::uint64_t n) {
  json::Object out;
  out.insert_or_assign(std::string(key), json::Value(n));
  return json::Value(std::move(out));
}

void select_only(Selection& selection, std::vector<Id> items) {
  selection = Selection{};
  selection.items = std::move(items);
}

Rect union_item_bounds(const Document& doc, const std::vector<Id>& ids) {
  std::optional<Rect> out;
  for (Id id : ids) {
    Shared<Item> item = item_by_id(doc, id);
    if (!item) continue;
    const Rect b = item_bounds(*item);
    if (!out) {
      out = b;
      continue;
    }
    // fmin/fmax keep the number when one side is NaN.
    out->x0 = std::fmin(out->x0, b.x0);
    out->y0 = std::fmin(out->y0, b.y0);
    out->x1 = std::fmax(out->x1, b.x1);
    out->y1 = std::fmax(out->y1, b.y1);
  }
  return out.value_or(Rect{});
}

Point rect_centre(const Rect& r) { return {(r.x0 + r.x1) * 0.5, (r.y0 + r.y1) * 0.5}; }

Affine linear_about(double a, double b, double c, double d, Point p) {
  return {a, b, c, d, p.x - (a * p.x + c * p.y), p.y - (b * p.x + d * p.y)};
}

bool affine_finite(const Affine& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.e) && std::isfinite(m.f);
}

CommandError bad_transform(std::string_view id) {
  return invalid_params_error(id, "the transform is singular or not finite");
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

std::optional<WorldPlacement> item_world_placement(const Document& doc, Id id) {
  auto loc = find_item_location(doc, id);
  if (!loc) return std::nullopt;
  const auto& spreads = spread_list(doc, loc->list);
  if (loc->spread >= spreads.size()) return std::nullopt;
  Affine world = item_world_transform(doc, *loc);
  const std::vector<Shared<Item>>* items = &spreads[loc->spread]->items;
  for (std::size_t step = 0; step < loc->path.size(); ++step) {
    if (loc->path[step] >= items->size()) return std::nullopt;
    const Item& item = *(*items)[loc->path[step]];
    if (step + 1 == loc->path.size()) {
      world = affine_multiply(world, item.xf);
      break;
    }
    const auto* group = std::get_if<Group>(&item.content);
    if (!group) return std::nullopt;
    items = &group->items;
  }
  return WorldPlacement{SpreadRef{loc->list, loc->spread}, world};
}

Point reference_point(const Rect& box, std::uint64_t ref, double* ux, double* uy) {
  static constexpr double kPlace[] = {0.0, 0.5, 1.0};
  const double fx = kPlace[ref % 3];
  const double fy = kPlace[std::min<std::uint64_t>(ref / 3, 2)];
  if (ux) *ux = fx;
  if (uy) *uy = fy;
  return {box.x0 + fx * (box.x1 - box.x0), box.y0 + fy * (box.y1 - box.y0)};
}

}  // namespace pm::object_cmd
