// Editing single anchor points, cutting paths with the scissors, and the
// erase and smooth tools' stretches of path.

#include <algorithm>
#include <cmath>

#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/object/object_common.h"
#include "engine/cmd/object/object_handlers.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "geom/edit.h"
#include "geom/measure.h"
#include "geom/path.h"

namespace pm {

using namespace object_cmd;

namespace {

using json::Value;

CommandError no_such_item(Id id) { return command_error_from_doc_error(DocError::no_such_item(id)); }

std::optional<Affine> item_inverse_world_transform(const Document& doc, Id id) {
  auto placed = item_world_placement(doc, id);
  if (!placed) return std::nullopt;
  return affine_invert(placed->world);
}

double tolerance_scale(const Affine& inverse) {
  return std::max(std::sqrt(std::abs(inverse.determinant())), 1e-9);
}

void promote_shape(Item& item) {
  if (item.shape == Shape::Rectangle || item.shape == Shape::Oval || item.shape == Shape::Polygon)
    item.shape = Shape::Path;
}

bool handle_set(Point handle, Point p) { return length(handle - p) > 1e-9; }

void retract_in(Anchor& a) { a.in = a.p; }
void retract_out(Anchor& a) { a.out = a.p; }

// The item for an anchor command: found, placed and inverted; a refusal
// otherwise (a transform that cannot be inverted has no local positions).
struct Target {
  Item* item;
  Affine inverse;
};
Result<Target, CommandError> target_for(Document& doc, std::string_view command, Id id) {
  if (!item_world_placement(doc, id) || !item_by_id(doc, id)) return Err(no_such_item(id));
  auto inverse = item_inverse_world_transform(doc, id);
  if (!inverse) return Err(bad_transform(command));
  return Target{item_by_id_mut(doc, id), *inverse};
}

Result<std::pair<std::size_t, std::size_t>, CommandError> anchor_index(const Item& item, const Value& args,
                                                                       std::string_view command) {
  const std::size_t sub = arg_u64(args, "subpath").value_or(0);
  const std::size_t anchor = *arg_u64(args, "anchor");
  if (sub >= item.path.subpaths.size()) return Err(invalid_params_error(command, "no such subpath"));
  if (anchor >= item.path.subpaths[sub].anchors.size())
    return Err(invalid_params_error(command, "no such anchor"));
  return std::pair{sub, anchor};
}

void auto_smooth(SubPath& sub, std::size_t k) {
  const std::size_t n = sub.anchors.size();
  Anchor& a = sub.anchors[k];
  std::optional<Point> prev, next;
  if (k > 0)
    prev = sub.anchors[k - 1].p;
  else if (sub.closed)
    prev = sub.anchors[n - 1].p;
  if (k + 1 < n)
    next = sub.anchors[k + 1].p;
  else if (sub.closed)
    next = sub.anchors[0].p;
  const Point p = prev.value_or(a.p), q = next.value_or(a.p);
  const double span = length(q - p);
  if (span < 1e-9) return;
  const Point u = (q - p) * (1.0 / span);
  const double in_len = prev ? length(a.p - *prev) / 3 : length(*next - a.p) / 3;
  const double out_len = next ? length(*next - a.p) / 3 : in_len;
  a.in = a.p - u * in_len;
  a.out = a.p + u * out_len;
  a.smooth = true;
}

std::vector<Point> drag_points(const Value& args) {
  std::vector<Point> out;
  const Value* list = json_object_get(args, "points");
  if (!list || !list->is_array()) return out;
  for (const Value& e : list->as_array()) {
    if (!e.is_array() || e.as_array().size() < 2 || !e.as_array()[0].is_number() ||
        !e.as_array()[1].is_number())
      continue;
    out.push_back({e.as_array()[0].as_f64(), e.as_array()[1].as_f64()});
  }
  return out;
}

CommandResult erase_or_smooth(Engine& engine, const Value& args, std::string_view command, bool erase) {
  auto id = arg_u64(args, "id");
  if (!id) return Err(invalid_params_error(command, "missing id"));
  const double tolerance = arg_f64(args, "tolerance").value_or(4.0);
  const std::vector<Point> points = drag_points(args);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    auto target = target_for(doc, command, *id);
    if (!target) return Err(target.error());
    Item& item = *target->item;
    const double accepted = tolerance * tolerance_scale(target->inverse);
    struct Hit {
      std::size_t subpath;
      double at;
      SegmentPos pos;
    };
    std::vector<Hit> hits;
    for (const Point& p : points)
      if (auto pos = nearest_path_position(item.path, target->inverse.apply(p));
          pos && pos->distance <= accepted)
        hits.push_back({pos->subpath, static_cast<double>(pos->segment) + pos->t, {pos->segment, pos->t}});
    if (item.path.subpaths.empty() || hits.empty())
      return Err(invalid_params_error(command, "the drag didn't touch the path"));
    std::vector<std::size_t> counts(item.path.subpaths.size());
    for (const Hit& h : hits) ++counts[h.subpath];
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < counts.size(); ++i)
      if (counts[i] >= counts[chosen]) chosen = i;
    const Hit* first = nullptr;
    const Hit* last = nullptr;
    for (const Hit& h : hits) {
      if (h.subpath != chosen) continue;
      if (!first || h.at < first->at) first = &h;
      if (!last || h.at >= last->at) last = &h;
    }
    auto& subs = item.path.subpaths;
    if (erase) {
      const auto pieces = erase_subpath_stretch(subs[chosen], first->pos, last->pos);
      subs.erase(subs.begin() + static_cast<std::ptrdiff_t>(chosen));
      subs.insert(subs.begin() + static_cast<std::ptrdiff_t>(chosen), pieces.begin(), pieces.end());
    } else {
      subs[chosen] = smooth_subpath_stretch(subs[chosen], first->pos, last->pos, accepted);
    }
    promote_shape(item);
    if (!subs.empty()) return count_result("subpaths", subs.size());
    if (auto removed = remove_item(doc, *id); !removed)
      return Err(command_error_from_doc_error(removed.error()));
    json::Object out;
    out.insert_or_assign("deleted", Value(true));
    return Value(std::move(out));
  });
}

}  // namespace

CommandResult handle_path_add_anchor(Engine& engine, Value args) {
  constexpr std::string_view kId = "path.addAnchor";
  auto id = arg_u64(args, "id");
  if (!id) return Err(invalid_params_error(kId, "missing id"));
  auto at = arg_point(args, "at");
  if (!at) return Err(invalid_params_error(kId, "missing at"));
  const double tolerance = arg_f64(args, "tolerance").value_or(4.0);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    auto target = target_for(doc, kId, *id);
    if (!target) return Err(target.error());
    Item& item = *target->item;
    auto pos = nearest_path_position(item.path, target->inverse.apply(*at));
    if (!pos) return Err(invalid_params_error(kId, "the object has no path"));
    if (!(pos->distance <= tolerance * tolerance_scale(target->inverse)))
      return Err(invalid_params_error(kId, "not on the path"));
    const double t = std::clamp(pos->t, 0.0001, 0.9999);
    const std::size_t anchor = insert_anchor(item.path.subpaths[pos->subpath], pos->segment, t);
    promote_shape(item);
    json::Object out;
    out.insert_or_assign("subpath", Value(pos->subpath));
    out.insert_or_assign("anchor", Value(anchor));
    return Value(std::move(out));
  });
}

CommandResult handle_path_delete_anchor(Engine& engine, Value args) {
  constexpr std::string_view kId = "path.deleteAnchor";
  auto id = arg_u64(args, "id");
  if (!id) return Err(invalid_params_error(kId, "missing id"));
  if (!arg_u64(args, "anchor")) return Err(invalid_params_error(kId, "missing anchor"));
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    Item* item = item_by_id_mut(doc, *id);
    if (!item) return Err(no_such_item(*id));
    auto index = anchor_index(*item, args, kId);
    if (!index) return Err(index.error());
    auto& subs = item->path.subpaths;
    SubPath& sub = subs[index->first];
    if (sub.anchors.size() >= 3) {
      sub.anchors.erase(sub.anchors.begin() + static_cast<std::ptrdiff_t>(index->second));
      if (sub.anchors.size() == 2) sub.closed = false;
    } else {
      subs.erase(subs.begin() + static_cast<std::ptrdiff_t>(index->first));
    }
    promote_shape(*item);
    bool deleted = false;
    if (subs.empty()) {
      if (auto removed = remove_item(doc, *id); !removed)
        return Err(command_error_from_doc_error(removed.error()));
      // An item that is gone cannot stay selected.
      std::erase(selection.items, *id);
      if (selection.keyObject == *id) selection.keyObject.reset();
      std::erase_if(selection.points, [&](const PathPoint& p) { return p.item == *id; });
      deleted = true;
    }
    json::Object out;
    out.insert_or_assign("deleted", Value(deleted));
    return Value(std::move(out));
  });
}

CommandResult handle_path_convert_anchor(Engine& engine, Value args) {
  constexpr std::string_view kId = "path.convertAnchor";
  auto id = arg_u64(args, "id");
  if (!id) return Err(invalid_params_error(kId, "missing id"));
  if (!arg_u64(args, "anchor")) return Err(invalid_params_error(kId, "missing anchor"));
  const auto to = arg_point(args, "to");
  const auto corner = arg_bool(args, "corner");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (!item_by_id(doc, *id)) return Err(no_such_item(*id));
    auto index = anchor_index(*item_by_id(doc, *id), args, kId);
    if (!index) return Err(index.error());
    auto target = target_for(doc, kId, *id);
    if (!target) return Err(target.error());
    SubPath& sub = target->item->path.subpaths[index->first];
    Anchor& a = sub.anchors[index->second];
    if (to) {
      a.out = target->inverse.apply(*to);
      a.in = a.p - (a.out - a.p);
      a.smooth = true;
    } else {
      const bool make_corner = corner ? *corner : (handle_set(a.in, a.p) || handle_set(a.out, a.p));
      if (make_corner) {
        a.in = a.out = a.p;
        a.smooth = false;
      } else {
        auto_smooth(sub, index->second);
      }
    }
    const bool smooth = sub.anchors[index->second].smooth;
    promote_shape(*target->item);
    json::Object out;
    out.insert_or_assign("kind", Value(smooth ? "smooth" : "corner"));
    return Value(std::move(out));
  });
}

CommandResult handle_path_move_anchors(Engine& engine, Value args) {
  constexpr std::string_view kId = "path.moveAnchors";
  auto id = arg_u64(args, "id");
  if (!id) return Err(invalid_params_error(kId, "missing id"));
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  if (const Value* list = json_object_get(args, "anchors"); list && list->is_array()) {
    for (const Value& e : list->as_array()) {
      const bool pair = e.is_array() && e.as_array().size() == 2 &&
                        e.as_array()[0].kind() == json::Kind::U64 &&
                        e.as_array()[1].kind() == json::Kind::U64;
      if (!pair) {  // one malformed pair moves nothing at all
        pairs.clear();
        break;
      }
      pairs.emplace_back(e.as_array()[0].as_u64(), e.as_array()[1].as_u64());
    }
  }
  const double dx = arg_f64(args, "dx").value_or(0.0);
  const double dy = arg_f64(args, "dy").value_or(0.0);
  const std::string handle(json_get_str(args, "handle").value_or(""));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    auto target = target_for(doc, kId, *id);
    if (!target) return Err(target.error());
    const Point delta = target->inverse.apply({dx, dy}) - target->inverse.apply({0, 0});
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y)) return Err(bad_transform(kId));
    auto& subs = target->item->path.subpaths;
    for (auto [s, k] : pairs) {
      if (s >= subs.size() || k >= subs[s].anchors.size()) continue;
      Anchor& a = subs[s].anchors[k];
      if (handle == "in") {
        a.in = a.in + delta;
        if (a.smooth) a.out = a.p - (a.in - a.p);
      } else if (handle == "out") {
        a.out = a.out + delta;
        if (a.smooth) a.in = a.p - (a.out - a.p);
      } else {
        a.p = a.p + delta;
        a.in = a.in + delta;
        a.out = a.out + delta;
      }
    }
    promote_shape(*target->item);
    return Value();
  });
}

CommandResult handle_path_erase(Engine& engine, Value args) {
  return erase_or_smooth(engine, args, "path.erase", true);
}
CommandResult handle_path_smooth(Engine& engine, Value args) {
  return erase_or_smooth(engine, args, "path.smooth", false);
}

CommandResult handle_path_split(Engine& engine, Value args) {
  constexpr std::string_view kId = "path.split";
  auto id = arg_u64(args, "id");
  if (!id) return Err(invalid_params_error(kId, "missing id"));
  auto at = arg_point(args, "at");
  if (!at) return Err(invalid_params_error(kId, "missing at"));
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    auto placed = item_world_placement(doc, *id);
    Shared<Item> found = item_by_id(doc, *id);
    if (!placed || !found) return Err(no_such_item(*id));
    const Item original = *found;
    if (!std::holds_alternative<Unassigned>(original.content))
      return Err(invalid_params_error(kId, "only empty paths and frames can be cut"));
    auto inverse = affine_invert(placed->world);
    if (!inverse) return Err(bad_transform(kId));
    auto pos = nearest_path_position(original.path, inverse->apply(*at));
    if (!pos) return Err(invalid_params_error(kId, "the object has no path"));
    SubPath sub = original.path.subpaths[pos->subpath];
    std::size_t n = sub.anchors.size();
    std::size_t k = 0;
    if (pos->t < 0.001) {
      k = pos->segment;
    } else if (pos->t > 0.999) {
      k = (pos->segment + 1) % n;
    } else {
      k = insert_anchor(sub, pos->segment, pos->t);
      n = sub.anchors.size();
    }
    SubPath first, second;
    if (sub.closed) {
      for (std::size_t i = k; i < n; ++i) first.anchors.push_back(sub.anchors[i]);
      for (std::size_t i = 0; i < k; ++i) first.anchors.push_back(sub.anchors[i]);
      first.anchors.push_back(sub.anchors[k]);
      retract_in(first.anchors.front());
      retract_out(first.anchors.back());
    } else {
      if (k == 0 || k >= n - 1) return Err(invalid_params_error(kId, "that's an end point"));
      first.anchors.assign(sub.anchors.begin(), sub.anchors.begin() + static_cast<std::ptrdiff_t>(k + 1));
      second.anchors.assign(sub.anchors.begin() + static_cast<std::ptrdiff_t>(k), sub.anchors.end());
      retract_out(first.anchors.back());
      retract_in(second.anchors.front());
    }
    Item* item = item_by_id_mut(doc, *id);
    item->path.subpaths[pos->subpath] = first;
    if (item->shape != Shape::GraphicLine) item->shape = Shape::Path;
    std::vector<Id> ids{*id};
    if (!sub.closed) {
      if (auto ok = require_ids(doc, 1); !ok) return Err(command_error_from_doc_error(ok.error()));
      Item piece = original;
      piece.id = issue_id(doc);
      piece.path.subpaths = {second};
      piece.shape = Shape::Path;
      auto put = insert_item(doc, placed->spread.kind, placed->spread.index, std::move(piece));
      if (!put) return Err(command_error_from_doc_error(put.error()));
      ids.push_back(*put);
    }
    select_only(selection, ids);
    return ids_result(ids);
  });
}

}  // namespace pm
