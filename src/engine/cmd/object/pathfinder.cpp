// Boolean combinations of shapes, compound paths, and the hole rule that
// makes inner outlines run against outer ones.

#include <algorithm>
#include <cmath>
#include <set>

#include "base/json/mapping.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/object/object_common.h"
#include "engine/cmd/object/object_handlers.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "geom/boolean.h"
#include "geom/path.h"

namespace pm {

using namespace object_cmd;

namespace {

using json::Value;

// The subpath's drawn segments (no closing side for an open one).
std::vector<CubicBez> drawn_segments(const SubPath& sub) {
  std::vector<CubicBez> out;
  const std::size_t n = sub.anchors.size();
  if (n < 2) return out;
  const std::size_t count = sub.closed ? n : n - 1;
  for (std::size_t k = 0; k < count; ++k) out.push_back(subpath_segment(sub, k));
  return out;
}

Point cubic_at(const CubicBez& c, double t) {
  const double u = 1 - t;
  return c.p0 * (u * u * u) + c.p1 * (3 * u * u * t) + c.p2 * (3 * u * t * t) + c.p3 * (t * t * t);
}

Point cubic_deriv(const CubicBez& c, double t) {
  const double u = 1 - t;
  return (c.p1 - c.p0) * (3 * u * u) + (c.p2 - c.p1) * (6 * u * t) + (c.p3 - c.p2) * (3 * t * t);
}

// ½∫(x·dy − y·dx): the integrand is of degree 5, which three Gauss points
// integrate exactly.
double signed_area_of(const SubPath& sub) {
  static constexpr double kNodes[] = {0.1127016653792583, 0.5, 0.8872983346207417};
  static constexpr double kWeights[] = {5.0 / 18.0, 8.0 / 18.0, 5.0 / 18.0};
  double area = 0;
  for (const CubicBez& c : drawn_segments(sub))
    for (int i = 0; i < 3; ++i) {
      const Point p = cubic_at(c, kNodes[i]);
      const Point d = cubic_deriv(c, kNodes[i]);
      area += 0.5 * kWeights[i] * (p.x * d.y - p.y * d.x);
    }
  return area;
}

// Crossings of the flattened outline with the ray to the right of p.
int winding_number(const SubPath& sub, Point p) {
  int winding = 0;
  for (const CubicBez& c : drawn_segments(sub)) {
    constexpr int steps = 32;
    Point a = c.p0;
    for (int i = 1; i <= steps; ++i) {
      const Point b = cubic_at(c, static_cast<double>(i) / steps);
      if (a.y <= p.y) {
        if (b.y > p.y && cross(b - a, p - a) > 0) ++winding;
      } else if (b.y <= p.y && cross(b - a, p - a) < 0) {
        --winding;
      }
      a = b;
    }
  }
  return winding;
}

void reverse_subpath(SubPath& sub) {
  std::reverse(sub.anchors.begin(), sub.anchors.end());
  for (Anchor& a : sub.anchors) std::swap(a.in, a.out);
}

std::optional<PathfinderOp> op_from(std::string_view name) { return json::from_wire<PathfinderOp>(name); }

bool is_group(const Item& item) { return std::holds_alternative<Group>(item.content); }

}  // namespace

void orient_subpaths_for_holes(PathData& path) {
  const std::vector<SubPath> original = path.subpaths;
  for (std::size_t i = 0; i < path.subpaths.size(); ++i) {
    SubPath& sub = path.subpaths[i];
    if (sub.anchors.empty()) continue;
    const Point p = sub.anchors.front().p;
    int depth = 0;
    for (std::size_t j = 0; j < original.size(); ++j)
      if (j != i && winding_number(original[j], p) != 0) ++depth;
    const double area = signed_area_of(sub);
    const bool positive = area > 0;  // NaN counts as not positive
    if ((depth % 2 == 0) != positive) reverse_subpath(sub);
  }
}

CommandResult handle_object_pathfinder(Engine& engine, Value args) {
  constexpr std::string_view kId = "object.pathfinder";
  PathfinderOp op = PathfinderOp::Add;
  if (auto name = json_get_str(args, "op")) {
    auto read = op_from(*name);
    if (!read) return Err(invalid_params_error(kId, "unknown op `" + std::string(*name) + "`"));
    op = *read;
  }
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  if (ids->size() < 2) return Err(invalid_params_error(kId, "select two or more shapes"));
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    auto first = item_world_placement(doc, ids->front());
    if (!first) return Err(command_error_from_doc_error(DocError::no_such_item(ids->front())));
    const std::set<Id> wanted(ids->begin(), ids->end());
    std::vector<Id> operands;
    for (const auto& item : spread_list(doc, first->spread.kind)[first->spread.index]->items)
      if (wanted.contains(item->id) && !is_group(*item) && !std::holds_alternative<TextFrame>(item->content))
        operands.push_back(item->id);
    if (operands.size() < 2)
      return Err(
          invalid_params_error(kId, "select two or more shapes on one spread (not text frames or groups)"));
    const Id kept = op == PathfinderOp::MinusBack ? operands.back() : operands.front();
    std::vector<PathData> paths;
    for (Id id : operands)
      if (auto placed = item_world_placement(doc, id))
        paths.push_back(transformed_path(item_by_id(doc, id)->path, placed->world));
    auto result = pathfinder(op, paths);
    if (!result || result->subpaths.empty())
      return Err(invalid_params_error(kId, "the shapes don't overlap: nothing is left"));
    auto placed = item_world_placement(doc, kept);
    if (!placed) return Err(command_error_from_doc_error(DocError::no_such_item(kept)));
    auto inverse = affine_invert(placed->world);
    if (!inverse) return Err(bad_transform(kId));
    for (Id id : operands)
      if (id != kept)
        if (auto removed = remove_item(doc, id); !removed)
          return Err(command_error_from_doc_error(removed.error()));
    Item* item = item_by_id_mut(doc, kept);
    item->path = transformed_path(*result, *inverse);
    orient_subpaths_for_holes(item->path);
    item->shape = Shape::Path;
    for (Corner& corner : item->corners.corners) corner = Corner{CornerShape::None, 0};
    select_only(selection, {kept});
    return id_result(kept);
  });
}

CommandResult handle_object_make_compound_path(Engine& engine, Value args) {
  constexpr std::string_view kId = "object.makeCompoundPath";
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  if (ids->size() < 2) return Err(invalid_params_error(kId, "select two or more paths"));
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    auto first = item_world_placement(doc, ids->front());
    if (!first) return Err(command_error_from_doc_error(DocError::no_such_item(ids->front())));
    const std::set<Id> wanted(ids->begin(), ids->end());
    std::vector<Id> listed;
    for (const auto& item : spread_list(doc, first->spread.kind)[first->spread.index]->items)
      if (wanted.contains(item->id)) listed.push_back(item->id);
    if (listed.empty()) return Err(invalid_params_error(kId, "the paths must be on one spread"));
    const Id kept = listed.front();
    auto placed = item_world_placement(doc, kept);
    if (!placed) return Err(command_error_from_doc_error(DocError::no_such_item(kept)));
    auto inverse = affine_invert(placed->world);
    PathData compound = item_by_id(doc, kept)->path;
    for (std::size_t i = 1; i < listed.size(); ++i) {
      auto other = item_world_placement(doc, listed[i]);
      Shared<Item> item = item_by_id(doc, listed[i]);
      if (!other || !item || is_group(*item)) continue;
      if (!inverse) return Err(bad_transform(kId));
      const PathData local = transformed_path(item->path, affine_multiply(*inverse, other->world));
      compound.subpaths.insert(compound.subpaths.end(), local.subpaths.begin(), local.subpaths.end());
      if (auto removed = remove_item(doc, listed[i]); !removed)
        return Err(command_error_from_doc_error(removed.error()));
    }
    Item* item = item_by_id_mut(doc, kept);
    item->path = std::move(compound);
    orient_subpaths_for_holes(item->path);
    item->shape = Shape::Path;
    select_only(selection, {kept});
    return id_result(kept);
  });
}

CommandResult handle_object_release_compound_path(Engine& engine, Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    std::vector<Id> result;
    for (Id id : *ids) {
      Shared<Item> found = item_by_id(doc, id);
      if (!found) continue;
      if (found->path.subpaths.size() < 2 || is_group(*found)) {
        result.push_back(id);
        continue;
      }
      if (!item_world_placement(doc, id))
        return Err(command_error_from_doc_error(DocError::no_such_item(id)));
      const auto loc = *find_item_location(doc, id);
      const Item original = *found;
      if (auto ok = require_ids(doc, original.path.subpaths.size() - 1); !ok)
        return Err(command_error_from_doc_error(ok.error()));
      Item* item = item_by_id_mut(doc, id);
      item->path.subpaths.resize(1);
      result.push_back(id);
      for (std::size_t j = 1; j < original.path.subpaths.size(); ++j) {
        Item part = original;
        part.id = issue_id(doc);
        part.content = Unassigned{};
        part.path.subpaths = {original.path.subpaths[j]};
        std::optional<std::size_t> at;
        if (loc.path.size() == 1) at = loc.path.front() + j;
        auto put = insert_item(doc, loc.list, loc.spread, std::move(part), at);
        if (!put) return Err(command_error_from_doc_error(put.error()));
        result.push_back(*put);
      }
    }
    select_only(selection, result);
    return ids_result(result);
  });
}

}  // namespace pm
