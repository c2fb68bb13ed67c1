// Moving, resizing, rotating, scaling, shearing, flipping and clearing the
// transforms of page items; the transform panel's values; Transform Again.

#include <algorithm>
#include <cmath>

#include "base/json/mapping.h"
#include "doc/edit/doc_geometry.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/object/object_common.h"
#include "engine/cmd/object/object_handlers.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/transfer.h"
#include "geom/path.h"

namespace pm {

using namespace object_cmd;

namespace {

using json::Value;

constexpr double kRad = 0.017453292519943295;
constexpr double kDeg = 57.29577951308232;

// A new transform is kept only when finite and invertible.
bool sound(const Affine& m) {
  const double det = m.determinant();
  return affine_finite(m) && std::isfinite(det) && det != 0.0;
}

Affine rotation(double degrees) {
  const double t = degrees * kRad;
  return {std::cos(t), -std::sin(t), std::sin(t), std::cos(t), 0, 0};
}
Affine shearing(double degrees) { return {1, 0, std::tan(degrees * kRad), 1, 0, 0}; }
Affine linear_part(const Affine& m) { return {m.a, m.b, m.c, m.d, 0, 0}; }
Affine about(const Affine& linear, Point p) {
  return linear_about(linear.a, linear.b, linear.c, linear.d, p);
}

std::optional<SpreadRef> to_spread_arg(const Value& args) {
  const Value* v = json_object_get(args, "toSpread");
  if (!v) return std::nullopt;
  auto ref = spread_ref_from_json(*v);
  if (!ref) return std::nullopt;
  return *ref;
}

// Applies T∘xf to every target naming an item, T the linear map about the
// centre of the targets' union box.
CommandResult apply_linear(Engine& engine, std::string_view id, const Value& args, const Affine& linear) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const Affine t = about(linear, rect_centre(union_item_bounds(doc, *ids)));
    for (Id target : *ids) {
      if (!item_by_id(doc, target)) continue;
      Item* item = item_by_id_mut(doc, target);
      const Affine xf = affine_multiply(t, item->xf);
      if (!sound(xf)) return Err(bad_transform(id));
      item->xf = xf;
    }
    return Value();
  });
}

struct Values {
  double sx = 0, sy = 0, rotation = 0, shear = 0;
};

Values transform_parts(const Affine& t) {
  Values v;
  v.sx = std::hypot(t.a, t.b);
  if (v.sx < 1e-12) return Values{};
  v.rotation = std::atan2(-t.b, t.a) * kDeg;
  if (v.rotation <= -179.999999999) v.rotation = 180.0;
  const double det = t.determinant();
  v.sy = det / v.sx;
  v.shear = std::atan((t.a * t.c + t.b * t.d) / det) * kDeg;
  return v;
}

Value round4(double v) {
  if (!std::isfinite(v)) return Value();
  return Value(std::round(v * 10000.0) / 10000.0 + 0.0);  // + 0.0: no negative zero
}

Value transform_values(const Affine& t) {
  const Values v = transform_parts(t);
  json::Object out;
  out.insert_or_assign("scaleX", round4(v.sx * 100.0));
  out.insert_or_assign("scaleY", round4(v.sy * 100.0));
  out.insert_or_assign("rotation", round4(v.rotation));
  out.insert_or_assign("shear", round4(v.shear));
  return Value(std::move(out));
}

struct Measured {
  Affine p;  // the frame the values are measured in
  Affine t;  // the item's transform into that frame
};

std::optional<Measured> measured_transform(const Document& doc, Id id, bool totals) {
  auto placed = item_world_placement(doc, id);
  Shared<Item> item = item_by_id(doc, id);
  if (!placed || !item) return std::nullopt;
  if (!totals) return Measured{Affine{}, item->xf};
  return Measured{item_world_transform(doc, *find_item_location(doc, id)), placed->world};
}

Rect corners_box(const Rect& r, const Affine& m) {
  const Point pts[] = {m.apply({r.x0, r.y0}), m.apply({r.x1, r.y0}), m.apply({r.x1, r.y1}),
                       m.apply({r.x0, r.y1})};
  Rect out{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const Point& p : pts) {
    out.x0 = std::min(out.x0, p.x);
    out.y0 = std::min(out.y0, p.y);
    out.x1 = std::max(out.x1, p.x);
    out.y1 = std::max(out.y1, p.y);
  }
  return out;
}

constexpr std::string_view kSet = "transform.set";

// Rotation, shear and scale of each target about its own reference point.
CommandResult set_angles_and_scale(Engine& engine, const std::vector<Id>& ids, const Value& args) {
  const bool totals = engine.prefs.transformationsAreTotals;
  const bool scale_strokes = engine.prefs.scaleStrokes;
  const std::uint64_t ref = arg_u64(args, "ref").value_or(4);
  const auto rotation_arg = arg_f64(args, "rotation");
  auto shear_arg = arg_f64(args, "shear");
  if (shear_arg) shear_arg = std::clamp(*shear_arg, -85.0, 85.0);
  const auto scale_x = arg_f64(args, "scaleX");
  const auto scale_y = arg_f64(args, "scaleY");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : ids) {
      auto measured = measured_transform(doc, id, totals);
      Shared<Item> found = item_by_id(doc, id);
      if (!measured || !found) continue;
      const ItemLocation loc = *find_item_location(doc, id);
      const Affine g = item_world_transform(doc, loc);
      const Rect box = corners_box(path_bounds(found->path).value_or(Rect{}), affine_multiply(g, found->xf));
      Point r = reference_point(box, ref);
      if (!totals) {
        auto inv = affine_invert(g);
        if (!inv) return Err(bad_transform(kSet));
        r = inv->apply(r);
      }
      const Values v = transform_parts(measured->t);
      const double rot = rotation_arg.value_or(v.rotation);
      const double sh = shear_arg.value_or(v.shear);
      auto p_inv = affine_invert(measured->p);
      auto t_inv = affine_invert(linear_part(measured->t));
      if (!p_inv || !t_inv) return Err(bad_transform(kSet));
      const Affine a = affine_multiply(rotation(rot), shearing(sh));
      const Affine n = affine_multiply(a, Affine::scale(v.sx, v.sy));
      const Affine m = about(affine_multiply(n, *t_inv), r);
      Item* item = item_by_id_mut(doc, id);
      const Affine xf = affine_multiply(*p_inv, affine_multiply(m, affine_multiply(measured->p, item->xf)));
      if (!sound(xf)) return Err(bad_transform(kSet));
      item->xf = xf;
      if (scale_x || scale_y) {
        const double fx = scale_x ? (*scale_x / 100.0) / v.sx : 1.0;
        const double fy = scale_y ? (*scale_y / 100.0) / v.sy : 1.0;
        auto a_inv = affine_invert(a);
        if (!a_inv || !std::isfinite(fx) || !std::isfinite(fy)) return Err(bad_transform(kSet));
        const Affine ms = about(affine_multiply(a, affine_multiply(Affine::scale(fx, fy), *a_inv)), r);
        const Affine local = affine_multiply(*p_inv, affine_multiply(ms, measured->p));
        if (!sound(local) ||
            !scale_item_with_content(*item, local, std::sqrt(std::abs(fx * fy)), scale_strokes))
          return Err(bad_transform(kSet));
      }
    }
    return Value();
  });
}

// Position and size of the targets' box taken together.
CommandResult set_position_and_size(Engine& engine, const std::vector<Id>& ids, const Value& args) {
  const bool with_stroke = engine.prefs.dimensionsIncludeStroke;
  const std::uint64_t ref = arg_u64(args, "ref").value_or(0);
  const auto x = arg_f64(args, "x");
  const auto y = arg_f64(args, "y");
  const auto width = arg_f64(args, "width");
  const auto height = arg_f64(args, "height");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::vector<Id> found;
    for (Id id : ids)
      if (item_by_id(doc, id)) found.push_back(id);
    if (found.empty()) return Value();
    const Rect b = union_item_bounds(doc, found);
    Rect s = b;
    if (with_stroke) {
      bool first = true;
      for (Id id : found) {
        const Rect r = item_stroke_bounds(*item_by_id(doc, id));
        if (first) {
          s = r;
          first = false;
          continue;
        }
        s = {std::fmin(s.x0, r.x0), std::fmin(s.y0, r.y0), std::fmax(s.x1, r.x1), std::fmax(s.y1, r.y1)};
      }
    }
    const double w = std::max(width.value_or(s.x1 - s.x0), 0.01);
    const double h = std::max(height.value_or(s.y1 - s.y0), 0.01);
    double ux = 0, uy = 0;
    const Point r = reference_point(s, ref, &ux, &uy);
    Rect n{r.x - ux * w, r.y - uy * h, 0, 0};
    n.x1 = n.x0 + w;
    n.y1 = n.y0 + h;
    double page_x = 0;
    if (auto loc = find_item_location(doc, ids.front())) {
      const auto& spreads = spread_list(doc, loc->list);
      if (loc->spread < spreads.size())
        if (auto page = page_index_at_x(*spreads[loc->spread], (s.x0 + s.x1) * 0.5))
          page_x = spreads[loc->spread]->pages[*page].x;
    }
    if (x) {
      const double dx = page_x + *x - r.x;
      n.x0 += dx;
      n.x1 += dx;
    }
    if (y) {
      const double dy = *y - r.y;
      n.y0 += dy;
      n.y1 += dy;
    }
    Rect nb{n.x0 + (b.x0 - s.x0), n.y0 + (b.y0 - s.y0), n.x1 - (s.x1 - b.x1), n.y1 - (s.y1 - b.y1)};
    nb.x1 = std::max(nb.x1, nb.x0 + 0.01);
    nb.y1 = std::max(nb.y1, nb.y0 + 0.01);
    const double kx = (nb.x1 - nb.x0) / std::max(b.x1 - b.x0, 1e-9);
    const double ky = (nb.y1 - nb.y0) / std::max(b.y1 - b.y0, 1e-9);
    const Affine m{kx, 0, 0, ky, nb.x0 - kx * b.x0, nb.y0 - ky * b.y0};
    if (!sound(m)) return Err(bad_transform(kSet));
    for (Id id : found) {
      Item* item = item_by_id_mut(doc, id);
      if (item->shape == Shape::Group || std::holds_alternative<Group>(item->content)) {
        const Affine xf = affine_multiply(m, item->xf);
        if (!sound(xf)) return Err(bad_transform(kSet));
        item->xf = xf;
      } else if (!reshape_item(*item, m)) {
        return Err(bad_transform(kSet));
      }
    }
    return Value();
  });
}

}  // namespace

CommandResult handle_transform_move(Engine& engine, Value args) {
  constexpr std::string_view kId = "transform.move";
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  const double dx = arg_f64(args, "dx").value_or(0.0);
  const double dy = arg_f64(args, "dy").value_or(0.0);
  const bool copy = arg_bool(args, "copy").value_or(false);
  const auto to_spread = to_spread_arg(args);
  // Locked items stay where they are: moving nothing but them is no edit
  // (no undo step, the document not changed).
  if (!copy && !to_spread)
    if (const DocSlot* slot = engine.active_slot(); slot && std::all_of(ids->begin(), ids->end(), [&](Id id) {
                                                      const Shared<Item> item =
                                                          item_by_id(*slot->document, id);
                                                      return item && item->locked;
                                                    }))
      return count_result("moved", 0);
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    std::vector<Id> targets = *ids;
    if (copy) {
      const Document snapshot = clone_document(doc);
      std::vector<Id> copies;
      for (Id id : *ids) {
        auto loc = find_item_location(doc, id);
        if (!loc) continue;
        const SpreadRef dest = to_spread.value_or(SpreadRef{loc->list, loc->spread});
        auto made = duplicate_items(doc, snapshot, {id}, dest, 0, 0);
        if (!made) return Err(command_error_from_doc_error(made.error()));
        copies.insert(copies.end(), made->begin(), made->end());
      }
      select_only(selection, copies);
      targets = std::move(copies);
    }
    for (Id id : targets) {
      if (to_spread && !copy)
        if (auto loc = find_item_location(doc, id);
            loc && loc->path.size() == 1 &&
            (loc->list != to_spread->kind || loc->spread != to_spread->index)) {
          auto item = detach_item(doc, id);
          if (!item) return Err(command_error_from_doc_error(item.error()));
          auto put = insert_item(doc, to_spread->kind, to_spread->index, **item);
          if (!put) return Err(command_error_from_doc_error(put.error()));
        }
      Item* item = item_by_id_mut(doc, id);
      if (!item) return Err(command_error_from_doc_error(DocError::no_such_item(id)));
      if (item->locked) continue;
      Affine xf = item->xf;
      xf.e += dx;
      xf.f += dy;
      if (!sound(xf)) return Err(bad_transform(kId));
      item->xf = xf;
    }
    return count_result("moved", targets.size());
  });
}

CommandResult handle_transform_resize(Engine& engine, Value args) {
  constexpr std::string_view kId = "transform.resize";
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  auto from = arg_rect(args, "from");
  if (!from) return Err(invalid_params_error(kId, "missing from"));
  auto to = arg_rect(args, "to");
  if (!to) return Err(invalid_params_error(kId, "missing to"));
  const bool content = arg_bool(args, "content").value_or(false);
  const bool distribute = arg_bool(args, "distribute").value_or(false);
  if (std::abs(from->x1 - from->x0) < 1e-9 || std::abs(from->y1 - from->y0) < 1e-9)
    return Err(invalid_params_error(kId, "degenerate source rect"));
  auto floor_factor = [](double f) { return std::abs(f) < 0.001 ? std::copysign(0.001, f) : f; };
  const double sx = floor_factor((to->x1 - to->x0) / (from->x1 - from->x0));
  const double sy = floor_factor((to->y1 - to->y0) / (from->y1 - from->y0));
  const Affine m{sx, 0, 0, sy, to->x0 - sx * from->x0, to->y0 - sy * from->y0};
  if (!sound(m)) return Err(bad_transform(kId));
  const double k = std::sqrt(std::abs(sx * sy));
  const bool scale_strokes = engine.prefs.scaleStrokes;
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids) {
      Item* item = item_by_id_mut(doc, id);
      if (!item) return Err(command_error_from_doc_error(DocError::no_such_item(id)));
      if (item->locked) continue;
      if (distribute) {
        const Point c = rect_centre(item_bounds(*item));
        const Point moved = m.apply(c);
        Affine xf = item->xf;
        xf.e += moved.x - c.x;
        xf.f += moved.y - c.y;
        if (!sound(xf)) return Err(bad_transform(kId));
        item->xf = xf;
      } else if (content) {
        if (!scale_item_with_content(*item, m, k, scale_strokes)) return Err(bad_transform(kId));
      } else if (item->shape == Shape::Group || std::holds_alternative<Group>(item->content)) {
        const Affine xf = affine_multiply(m, item->xf);
        if (!sound(xf)) return Err(bad_transform(kId));
        item->xf = xf;
      } else {
        if (!reshape_item(*item, m)) return Err(bad_transform(kId));
        if (auto* graphic = std::get_if<Graphic>(&item->content))
          if (auto fit = fit_content(*graphic, path_bounds(item->path).value_or(Rect{}), graphic->autoFit))
            graphic->xf = *fit;
      }
    }
    return count_result("resized", ids->size());
  });
}

CommandResult handle_transform_rotate(Engine& engine, Value args) {
  return apply_linear(engine, "transform.rotate", args, rotation(arg_f64(args, "angle").value_or(0.0)));
}

CommandResult handle_transform_shear(Engine& engine, Value args) {
  const double angle = std::clamp(arg_f64(args, "angle").value_or(0.0), -85.0, 85.0);
  return apply_linear(engine, "transform.shear", args, shearing(angle));
}

CommandResult handle_transform_flip(Engine& engine, Value args) {
  const bool vertical = json_get_str(args, "axis") == std::optional<std::string_view>("vertical");
  return apply_linear(engine, "transform.flip", args, vertical ? Affine::scale(1, -1) : Affine::scale(-1, 1));
}

CommandResult handle_transform_scale(Engine& engine, Value args) {
  constexpr std::string_view kId = "transform.scale";
  const double sx = arg_f64(args, "sx").value_or(1.0);
  const double sy = arg_f64(args, "sy").value_or(sx);
  if (std::abs(sx) < 1e-4 || std::abs(sy) < 1e-4) return Err(invalid_params_error(kId, "scale too small"));
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  const bool scale_strokes = engine.prefs.scaleStrokes;
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const Point c = rect_centre(union_item_bounds(doc, *ids));
    const Affine m{sx, 0, 0, sy, c.x - sx * c.x, c.y - sy * c.y};
    if (!sound(m)) return Err(bad_transform(kId));
    const double k = std::sqrt(std::abs(sx * sy));
    for (Id id : *ids) {
      if (!item_by_id(doc, id)) continue;
      if (!scale_item_with_content(*item_by_id_mut(doc, id), m, k, scale_strokes))
        return Err(bad_transform(kId));
    }
    return Value();
  });
}

CommandResult handle_transform_clear(Engine& engine, Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids) {
      Shared<Item> found = item_by_id(doc, id);
      if (!found || found->shape == Shape::Group || std::holds_alternative<Group>(found->content)) continue;
      const Point b = rect_centre(item_bounds(*found));
      const Point p = rect_centre(path_bounds(found->path).value_or(Rect{}));
      const Affine xf{1, 0, 0, 1, b.x - p.x, b.y - p.y};
      if (!sound(xf)) return Err(bad_transform("transform.clear"));
      item_by_id_mut(doc, id)->xf = xf;
    }
    return Value();
  });
}

CommandResult handle_transform_set(Engine& engine, Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  const bool angles = arg_f64(args, "rotation") || arg_f64(args, "shear") || arg_f64(args, "scaleX") ||
                      arg_f64(args, "scaleY");
  const bool geometry =
      arg_f64(args, "x") || arg_f64(args, "y") || arg_f64(args, "width") || arg_f64(args, "height");
  if (angles) {
    for (std::string_view key : {"scaleX", "scaleY"})
      if (auto s = arg_f64(args, key); s && std::abs(*s) < 0.01)
        return Err(invalid_params_error(kSet, "scale too small"));
    auto done = set_angles_and_scale(engine, *ids, args);
    if (!done || !geometry) return done;
  }
  return set_position_and_size(engine, *ids, args);
}

CommandResult handle_transform_info(Engine& engine, Value args) {
  constexpr std::string_view kId = "transform.info";
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  if (ids->empty()) return Err(invalid_params_error(kId, "nothing selected"));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const bool totals = engine.prefs.transformationsAreTotals;
  auto measured = measured_transform(*slot->document, ids->front(), totals);
  if (!measured) return Err(invalid_params_error(kId, "no such object"));
  Value out = transform_values(measured->t);
  Shared<Item> item = item_by_id(*slot->document, ids->front());
  if (const auto* graphic = item ? std::get_if<Graphic>(&item->content) : nullptr)
    out.as_object().insert_or_assign(
        "content", transform_values(totals ? affine_multiply(measured->t, graphic->xf) : graphic->xf));
  return out;
}

CommandResult handle_transform_again(Engine& engine, Value args) {
  constexpr std::string_view kId = "transform.again";
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  if (engine.transform_memory.sequence.empty())
    return Err(invalid_params_error(kId, "no transform to repeat"));
  const bool sequence = arg_bool(args, "sequence").value_or(false);
  const bool individually = arg_bool(args, "individually").value_or(false);
  const TransformMemory kept = engine.transform_memory;
  std::vector<JournalEntry> steps =
      sequence ? kept.sequence : std::vector<JournalEntry>{kept.sequence.back()};
  std::vector<std::vector<Id>> groups;
  if (individually)
    for (Id id : *ids) groups.push_back({id});
  else
    groups.push_back(*ids);
  auto finish = [&](CommandResult result) {
    engine.transform_memory = kept;
    return result;
  };
  for (const JournalEntry& step : steps) {
    const CommandSpec* spec = find_command_in(engine.commands, step.id);
    if (!spec) return finish(Err(invalid_params_error(kId, "unknown transform")));
    for (const auto& group : groups) {
      json::Array list;
      for (Id id : group) list.emplace_back(id);
      auto done = spec->run(engine, json_object_with(step.args, "ids", Value(std::move(list))));
      if (!done) return finish(Err(done.error()));
    }
    if (const Value* copy = step.args.find("copy"); copy && copy->is_bool() && copy->as_bool()) {
      const DocSlot* slot = engine.active_slot();
      if (!slot) return finish(Err(CommandError::no_active_document()));
      groups = {slot->selection.items};
    }
  }
  return finish(count_result("repeated", steps.size()));
}

}  // namespace pm
