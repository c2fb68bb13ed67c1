// The selection and direct-selection tools: click, Shift-click and marquee
// selection, moving (or copying) the selection, resizing by its handles,
// rotating it from just outside a corner, nudging with the arrow keys, and,
// with the direct flag, dragging single anchor points and direction handles.
// Every drag step sends the whole change since the press.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "geom/finite.h"
#include "tools/layout/canvas_layout.h"
#include "tools/lib/json_number.h"
#include "tools/lib/services.h"
#include "tools/lib/tool.h"
#include "tools/lib/tool_kinds.h"
#include "tools/select/handles.h"
#include "tools/select/path_points.h"
#include "tools/snap/snap.h"

namespace pm {
namespace {

constexpr double kDragThresholdPixels = 3;
constexpr double kDegreesPerRadian = 57.29577951308232;

json::Value ids_json(std::span<const Id> ids) {
  json::Array out;
  out.reserve(ids.size());
  for (const Id id : ids) out.emplace_back(id);
  return json::Value(std::move(out));
}

json::Value object(std::initializer_list<std::pair<std::string_view, json::Value>> members) {
  json::Object o;
  for (const auto& [key, value] : members) o.insert_or_assign(std::string(key), value);
  return json::Value(std::move(o));
}

tool_cmd::Run run(std::string id, json::Value args) { return {std::move(id), std::move(args)}; }

const Affine& transform_or_identity(const SpreadPlacement* placement) {
  static const Affine identity{};
  return placement ? placement->transform : identity;
}

// The bounding box of a canvas rectangle's corners in a spread's coordinates.
Rect canvas_rect_in_spread(std::span<const SpreadPlacement> placements, SpreadRef spread, const Rect& r) {
  Rect box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const Point c : {Point{r.x0, r.y0}, Point{r.x1, r.y0}, Point{r.x0, r.y1}, Point{r.x1, r.y1}}) {
    const Point p = canvas_to_spread_point_by_ref(placements, spread, c.x, c.y);
    box.x0 = std::fmin(box.x0, p.x);
    box.y0 = std::fmin(box.y0, p.y);
    box.x1 = std::fmax(box.x1, p.x);
    box.y1 = std::fmax(box.y1, p.y);
  }
  return box;
}

Rect mapped_box(const Affine& m, const Rect& r) {
  Rect box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const Point c : {Point{r.x0, r.y0}, Point{r.x1, r.y0}, Point{r.x0, r.y1}, Point{r.x1, r.y1}}) {
    const Point p = m.apply(c);
    box.x0 = std::fmin(box.x0, p.x);
    box.y0 = std::fmin(box.y0, p.y);
    box.x1 = std::fmax(box.x1, p.x);
    box.y1 = std::fmax(box.y1, p.y);
  }
  return box;
}

std::optional<SpreadRef> item_spread(const Document& doc, Id id) {
  const std::optional<ItemLocation> loc = find_item_location(doc, id);
  if (!loc) return std::nullopt;
  return SpreadRef{loc->list, loc->spread};
}

// Items on a hidden or locked layer cannot be picked; an item naming no
// layer of the document can.
bool layer_blocks(const Document& doc, Id layer) {
  const auto it =
      std::find_if(doc.layers.begin(), doc.layers.end(), [&](const Layer& l) { return l.id == layer; });
  return it != doc.layers.end() && (!it->visible || it->locked);
}

struct Pressed {
  Point press;
  bool on_item = false;
};
struct Moving {
  SpreadRef start_spread;
  std::optional<Rect> start_bounds;  // canvas
  std::vector<Id> ids;
  Point press;
};
struct Resizing {
  SpreadRef spread;
  SelectionHandle handle = SelectionHandle::TopLeft;  // as seen by the spread
  Point press;
  Rect start;  // spread coordinates
};
struct Rotating {
  std::optional<double> item_angle;
  Point centre;
  double start_angle = 0;  // radians
};
struct Marquee {
  Point start;
  Point current;
};
struct DraggingPoint {
  std::optional<SpreadRef> spread;
  Point anchor;  // spread coordinates
  PathPointHit hit;
  Point press;
};
using Mode = std::variant<std::monostate, Pressed, Moving, Resizing, Rotating, Marquee, DraggingPoint>;

class SelectionTool final : public Tool {
 public:
  explicit SelectionTool(bool direct) : direct_(direct) {}

  std::string_view id() const override { return direct_ ? "directSelection" : "selection"; }
  bool is_active() const override { return !std::holds_alternative<std::monostate>(mode_); }

  ToolCommands pointer(const ToolContext& ctx, const PointerEvent& e) override {
    const Point at{e.x, e.y};
    if (!finite(at)) return {};
    switch (e.kind) {
      case PointerKind::Press:
        return press(ctx, at, e.mods);
      case PointerKind::Drag:
        return drag(ctx, at, e.mods);
      case PointerKind::Release:
        return release(ctx, e.mods);
      case PointerKind::DoubleClick:
        return double_click(ctx, at);
      case PointerKind::Hover:
        return {};
    }
    return {};
  }

  ToolCommands key(const ToolContext& ctx, ToolKey key, Mods mods) override {
    if (ctx.selection.items.empty()) return {};
    const double step = ctx.document.settings.keyboardIncrement * (mods.shift ? 10 : 1);
    const auto nudge = [&](double dx, double dy) -> ToolCommands {
      return {run("transform.move",
                  object({{"dx", number_or_null(dx)}, {"dy", number_or_null(dy)}, {"copy", mods.alt}}))};
    };
    switch (key) {
      case ToolKey::Escape:
        return {run("selection.set", object({{"ids", json::Array{}}}))};
      case ToolKey::Backspace:
      case ToolKey::Delete:
        return {run("edit.clear", json::Object{})};
      case ToolKey::Up:
        return nudge(0, -step);
      case ToolKey::Down:
        return nudge(0, step);
      case ToolKey::Left:
        return nudge(-step, 0);
      case ToolKey::Right:
        return nudge(step, 0);
      default:
        return {};
    }
  }

  OverlayShapes overlay(const ToolContext&) const override {
    if (const auto* m = std::get_if<Marquee>(&mode_)) {
      return {
          overlay::MarqueeRect{{std::fmin(m->start.x, m->current.x), std::fmin(m->start.y, m->current.y)},
                               {std::fmax(m->start.x, m->current.x), std::fmax(m->start.y, m->current.y)}}};
    }
    if (std::holds_alternative<std::monostate>(mode_) || std::holds_alternative<Pressed>(mode_)) return {};
    return guides_;
  }

  ToolCursor cursor(const ToolContext& ctx, double x, double y, Mods) const override {
    if (direct_) return ToolCursor::DirectArrow;
    if (std::holds_alternative<Moving>(mode_)) return ToolCursor::Move;
    if (std::holds_alternative<Rotating>(mode_)) return ToolCursor::Rotate;
    if (const auto* r = std::get_if<Resizing>(&mode_)) return handle_cursor(r->handle);
    if (const auto h = handle_at(ctx, {x, y})) return handle_cursor(*h);
    if (rotation_zone_at(ctx, {x, y})) return ToolCursor::Rotate;
    return ToolCursor::Arrow;
  }

  ToolCommands pointer_lost(const ToolContext&) override {
    ToolCommands out;
    if (in_gesture()) out.emplace_back(tool_cmd::CancelGesture{});
    reset();
    return out;
  }

 private:
  bool in_gesture() const {
    return std::holds_alternative<Moving>(mode_) || std::holds_alternative<Resizing>(mode_) ||
           std::holds_alternative<Rotating>(mode_) || std::holds_alternative<DraggingPoint>(mode_);
  }

  void reset() {
    mode_ = std::monostate{};
    pending_toggle_.reset();
    guides_.clear();
  }

  // --- Press ------------------------------------------------------------------

  ToolCommands press(const ToolContext& ctx, Point at, Mods mods) {
    // A press can only come in the middle of a drag when its release was
    // lost; that drag is abandoned rather than left open.
    ToolCommands out;
    if (in_gesture()) out.emplace_back(tool_cmd::CancelGesture{});
    reset();
    press_commands(ctx, at, mods, out);
    return out;
  }

  void press_commands(const ToolContext& ctx, Point at, Mods mods, ToolCommands& out) {
    if (direct_) {
      if (const std::optional<PathPointHit> hit = path_point_at(ctx, at)) {
        start_point_drag(ctx, *hit, at, out);
        return;
      }
    } else {
      const std::optional<SelectionHandle> handle = handle_at(ctx, at);
      if (handle && start_resize(ctx, *handle, at, out)) return;
      // A handle that cannot start a resize does not fall back to rotating.
      const std::optional<Point> centre = handle ? std::nullopt : rotation_zone_at(ctx, at);
      if (centre) {
        mode_ =
            Rotating{selection_rotation_angle(ctx), *centre, std::atan2(at.y - centre->y, at.x - centre->x)};
        out.emplace_back(tool_cmd::BeginGesture{"Rotate"});
        return;
      }
    }

    const std::optional<ToolHit> hit = tool_item_at(ctx, at.x, at.y);
    if (mods.shift && mods.cmd && !hit) {
      if (const std::optional<ParentHit> parent = parent_item_at(ctx, at.x, at.y)) {
        mode_ = Pressed{at, true};
        out.emplace_back(run("layout.overrideParentItems", object({{"page", json::Value(parent->page)},
                                                                   {"ids", ids_json({&parent->item, 1})}})));
        return;
      }
    }
    if (!hit) {
      mode_ = Pressed{at, false};
      if (!mods.shift) out.emplace_back(run("selection.set", object({{"ids", json::Array{}}})));
      return;
    }
    const auto& selected = ctx.selection.items;
    const bool is_selected = std::find(selected.begin(), selected.end(), hit->item) != selected.end();
    if (mods.shift) {
      // Taking a selected item out waits for the release: a drag moves it.
      if (is_selected)
        pending_toggle_ = hit->item;
      else
        out.emplace_back(run("selection.toggle", object({{"id", json::Value(hit->item)}})));
    } else if (!is_selected) {
      out.emplace_back(
          run("selection.set", object({{"ids", ids_json({&hit->item, 1})}, {"content", direct_}})));
    }
    mode_ = Pressed{at, true};
  }

  bool start_resize(const ToolContext& ctx, SelectionHandle handle, Point at, ToolCommands& out) {
    const std::optional<Rect> bounds = selection_canvas_bounds(ctx);
    const std::optional<SpreadRef> spread = item_spread(ctx.document, ctx.selection.items.front());
    if (!bounds || !spread) return false;
    const SpreadPlacement* placement = find_placement(ctx.placements, *spread);
    const std::uint8_t turns = placement ? placement->rotation : 0;
    mode_ = Resizing{*spread, turn_handle(handle, turns), at,
                     canvas_rect_in_spread(ctx.placements, *spread, *bounds)};
    out.emplace_back(tool_cmd::BeginGesture{"Resize"});
    return true;
  }

  void start_point_drag(const ToolContext& ctx, const PathPointHit& hit, Point at, ToolCommands& out) {
    DraggingPoint drag{.spread = std::nullopt, .anchor = {}, .hit = hit, .press = at};
    const Shared<Item> item = item_by_id(ctx.document, hit.item);
    const std::optional<ItemLocation> loc = find_item_location(ctx.document, hit.item);
    if (loc) drag.spread = SpreadRef{loc->list, loc->spread};
    if (item) {
      const Affine world = loc ? item_world_transform(ctx.document, *loc) : Affine{};
      const Anchor& anchor = item->path.subpaths[hit.subpath].anchors[hit.anchor];
      drag.anchor = affine_multiply(world, item->xf).apply(anchor.p);
    }
    mode_ = drag;
    out.emplace_back(
        tool_cmd::BeginGesture{hit.part == PathPart::Point ? "Move Anchor" : "Move Direction Handle"});
  }

  // --- Drag -------------------------------------------------------------------

  ToolCommands drag(const ToolContext& ctx, Point at, Mods mods) {
    return std::visit(
        [&](auto& m) -> ToolCommands {
          using M = std::decay_t<decltype(m)>;
          if constexpr (std::is_same_v<M, Pressed>) {
            return drag_from_press(ctx, m, at, mods);
          } else if constexpr (std::is_same_v<M, Moving>) {
            return move_step(ctx, m, at, mods);
          } else if constexpr (std::is_same_v<M, Resizing>) {
            return resize_step(ctx, m, at, mods);
          } else if constexpr (std::is_same_v<M, Rotating>) {
            return rotate_step(ctx, m, at, mods);
          } else if constexpr (std::is_same_v<M, Marquee>) {
            m.current = at;
            return {};
          } else if constexpr (std::is_same_v<M, DraggingPoint>) {
            return point_step(ctx, m, at);
          } else {
            return {};
          }
        },
        mode_);
  }

  ToolCommands drag_from_press(const ToolContext& ctx, const Pressed pressed, Point at, Mods mods) {
    if (std::hypot(at.x - pressed.press.x, at.y - pressed.press.y) < ctx.px(kDragThresholdPixels)) return {};
    pending_toggle_.reset();
    if (!pressed.on_item || ctx.selection.items.empty()) {
      mode_ = Marquee{pressed.press, at};
      return {};
    }
    const SpreadRef start_spread =
        item_spread(ctx.document, ctx.selection.items.front()).value_or(SpreadRef{SpreadList::Doc, 0});
    mode_ = Moving{start_spread, selection_visual_bounds(ctx), ctx.selection.items, pressed.press};
    ToolCommands out{tool_cmd::BeginGesture{mods.alt ? "Duplicate" : "Move"}};
    ToolCommands step = move_step(ctx, std::get<Moving>(mode_), at, mods);
    out.insert(out.end(), std::make_move_iterator(step.begin()), std::make_move_iterator(step.end()));
    return out;
  }

  ToolCommands move_step(const ToolContext& ctx, const Moving& m, Point at, Mods mods) {
    Point d{at.x - m.press.x, at.y - m.press.y};
    bool lock_x = false;
    bool lock_y = false;
    if (mods.shift) {
      if (std::fabs(d.x) > std::fabs(d.y)) {
        d.y = 0;
        lock_y = true;
      } else {
        d.x = 0;
        lock_x = true;
      }
    }
    SpreadRef target = m.start_spread;
    if (const std::optional<SpreadPoint> sp = point_to_spread(ctx.placements, at.x, at.y))
      target = sp->spread;
    const SpreadPlacement* target_placement = find_placement(ctx.placements, target);
    // The lock follows the spread's own axes.
    if (target_placement && target_placement->rotation % 2 == 1) std::swap(lock_x, lock_y);
    const SnapEdges x_edges = lock_x ? SnapEdges{} : SnapEdges::all();
    const SnapEdges y_edges = lock_y ? SnapEdges{} : SnapEdges::all();
    guides_.clear();

    Point ds = canvas_to_spread_vector_by_ref(ctx.placements, m.start_spread, d.x, d.y);
    const Rect start_box =
        m.start_bounds ? canvas_rect_in_spread(ctx.placements, m.start_spread, *m.start_bounds) : Rect{};
    const Point start_canvas = transform_or_identity(find_placement(ctx.placements, m.start_spread))
                                   .apply({start_box.x0 + ds.x, start_box.y0 + ds.y});
    Point corner = canvas_to_spread_point_by_ref(ctx.placements, target, start_canvas.x, start_canvas.y);
    const bool same_spread = target == m.start_spread;

    if (!mods.cmd && ctx.snapping() && m.start_bounds) {
      const Point moved = same_spread ? Point{start_box.x0 + ds.x, start_box.y0 + ds.y} : corner;
      SnapQuery q;
      q.spread = target;
      q.ids = m.ids;
      q.rect = {moved.x, moved.y, moved.x + start_box.width(), moved.y + start_box.height()};
      q.label_point = canvas_to_spread_point_by_ref(ctx.placements, target, at.x, at.y);
      q.x_edges = x_edges;
      q.y_edges = y_edges;
      q.ignore_selection = mods.alt;
      q.mode = SnapMode::Move;
      SnapOutcome outcome = snap_rect(ctx, q);
      Point& corrected = same_spread ? ds : corner;
      if (!lock_x && std::isfinite(outcome.dx)) corrected.x += outcome.dx;
      if (!lock_y && std::isfinite(outcome.dy)) corrected.y += outcome.dy;
      guides_ = std::move(outcome.overlays);
    }

    if (same_spread)
      return {tool_cmd::Step{
          "transform.move",
          object({{"dx", number_or_null(ds.x)}, {"dy", number_or_null(ds.y)}, {"copy", mods.alt}})}};
    return {tool_cmd::Step{"transform.move", object({{"dx", number_or_null(corner.x - start_box.x0)},
                                                     {"dy", number_or_null(corner.y - start_box.y0)},
                                                     {"copy", mods.alt},
                                                     {"toSpread", spread_ref_to_json(target)}})}};
  }

  ToolCommands resize_step(const ToolContext& ctx, const Resizing& m, Point at, Mods mods) {
    guides_.clear();
    const Point p = canvas_to_spread_point_by_ref(ctx.placements, m.spread, at.x, at.y);
    Rect r = resize_rect(m.start, m.handle, p, mods.shift, mods.alt);
    const bool distribute = mods.space && ctx.selection.items.size() >= 2;
    if (!distribute && ctx.snapping()) {
      const EdgeSnapFlags edges = handle_snap_edges(m.handle);
      SnapEdges x_edges = edges.x();
      SnapEdges y_edges = edges.y();
      const bool follows_width =
          resize_follows_width(m.handle, m.start, resize_rect(m.start, m.handle, p, false, false));
      if (mods.shift) (follows_width ? y_edges : x_edges) = SnapEdges{};
      const auto [aw, ah] = stroke_allowance(ctx.document, ctx.selection);
      SnapQuery q;
      q.spread = m.spread;
      if (x_edges.any() && std::isfinite(std::fabs(r.width()) + aw))
        q.wanted_width = std::fabs(r.width()) + aw;
      if (y_edges.any() && std::isfinite(std::fabs(r.height()) + ah))
        q.wanted_height = std::fabs(r.height()) + ah;
      q.ids = ctx.selection.items;
      q.rect = normalized(r);
      q.label_point = p;
      q.x_edges = x_edges;
      q.y_edges = y_edges;
      q.mode = SnapMode::Resize;
      SnapOutcome outcome = snap_rect(ctx, q);
      r = apply_resize_snap(r, m.start, m.handle, mods.shift, mods.alt, follows_width, x_edges, y_edges,
                            outcome);
      update_size_overlays(outcome.overlays, transform_or_identity(find_placement(ctx.placements, m.spread)),
                           q.rect, r, x_edges, y_edges, outcome.width_change, outcome.height_change);
      guides_ = std::move(outcome.overlays);
    }
    return {tool_cmd::Step{"transform.resize", object({{"from", rect_to_json(m.start)},
                                                       {"to", rect_to_json(r)},
                                                       {"content", mods.cmd},
                                                       {"distribute", distribute}})}};
  }

  ToolCommands rotate_step(const ToolContext& ctx, const Rotating& m, Point at, Mods mods) {
    guides_.clear();
    double a = (std::atan2(at.y - m.centre.y, at.x - m.centre.x) - m.start_angle) * kDegreesPerRadian;
    if (mods.shift) {
      a = std::round(a / 45) * 45;
    } else if (m.item_angle) {
      if (const std::optional<double> t = normalize_angle(*m.item_angle - a)) {
        const SpreadRef spread =
            item_spread(ctx.document, ctx.selection.items.empty() ? 0 : ctx.selection.items.front())
                .value_or(SpreadRef{SpreadList::Doc, 0});
        SnapQuery q;
        q.spread = spread;
        q.angle = *t;
        q.ids = ctx.selection.items;
        q.rect = {0, 0, 1, 1};
        q.radius = std::hypot(at.x - m.centre.x, at.y - m.centre.y);
        q.label_point = canvas_to_spread_point_by_ref(ctx.placements, spread, at.x, at.y);
        q.mode = SnapMode::Rotate;
        SnapOutcome outcome = snap_rect(ctx, q);
        if (outcome.kind == SnapOutcome::Kind::Angle) {
          if (const std::optional<double> v = rotation_to_reach(*m.item_angle, outcome.angle, -a)) a = -*v;
        }
        guides_ = std::move(outcome.overlays);
      }
    }
    return {tool_cmd::Step{"transform.rotate", object({{"angle", number_or_null(-a)}})}};
  }

  ToolCommands point_step(const ToolContext& ctx, const DraggingPoint& m, Point at) {
    guides_.clear();
    const Point d{at.x - m.press.x, at.y - m.press.y};
    Point ds = m.spread ? canvas_to_spread_vector_by_ref(ctx.placements, *m.spread, d.x, d.y) : d;
    if (m.spread && m.hit.part == PathPart::Point) {
      const Point target{m.anchor.x + ds.x, m.anchor.y + ds.y};
      SnapQuery q;
      q.spread = *m.spread;
      q.ids = {&m.hit.item, 1};
      q.rect = {target.x, target.y, target.x, target.y};
      q.label_point = target;
      q.x_edges = SnapEdges::all();
      q.y_edges = SnapEdges::all();
      q.mode = SnapMode::Point;
      SnapOutcome outcome = snap_rect(ctx, q);
      if (std::isfinite(outcome.dx)) ds.x += outcome.dx;
      if (std::isfinite(outcome.dy)) ds.y += outcome.dy;
      guides_ = std::move(outcome.overlays);
    }
    json::Value args =
        object({{"id", json::Value(m.hit.item)},
                {"anchors", json::Array{json::Array{json::Value(m.hit.subpath), json::Value(m.hit.anchor)}}},
                {"dx", number_or_null(ds.x)},
                {"dy", number_or_null(ds.y)}});
    if (m.hit.part != PathPart::Point) args["handle"] = m.hit.part == PathPart::In ? "in" : "out";
    return {tool_cmd::Step{"path.moveAnchors", std::move(args)}};
  }

  // --- Release and double click -------------------------------------------------

  ToolCommands release(const ToolContext& ctx, Mods mods) {
    guides_.clear();
    const std::optional<Id> toggle = std::exchange(pending_toggle_, std::nullopt);
    const Mode left = std::exchange(mode_, std::monostate{});
    if (std::holds_alternative<Pressed>(left)) {
      if (toggle) return {run("selection.toggle", object({{"id", json::Value(*toggle)}}))};
      return {};
    }
    if (const auto* m = std::get_if<Marquee>(&left)) return marquee_select(ctx, *m, mods);
    if (std::holds_alternative<std::monostate>(left)) return {};
    return {tool_cmd::EndGesture{}};
  }

  static ToolCommands marquee_select(const ToolContext& ctx, const Marquee& m, Mods mods) {
    const Rect box = normalized({m.start.x, m.start.y, m.current.x, m.current.y});
    std::vector<Id> taken;
    for (const SpreadPlacement& placement : ctx.placements) {
      const auto& spreads = spread_list(ctx.document, placement.spread.kind);
      if (placement.spread.index >= spreads.size()) continue;
      for (const Shared<Item>& shared : spreads[placement.spread.index]->items) {
        const Item& item = *shared;
        if (item.locked || item.hidden || layer_blocks(ctx.document, item.layer)) continue;
        const Rect b = mapped_box(placement.transform, item_bounds(item));
        // Touching an edge is not enough: the boxes must overlap.
        if (box.x1 > b.x0 && b.x1 > box.x0 && box.y1 > b.y0 && b.y1 > box.y0) taken.push_back(item.id);
      }
    }
    return {run("selection.set", object({{"ids", ids_json(taken)}, {"add", mods.shift}}))};
  }

  static ToolCommands double_click(const ToolContext& ctx, Point at) {
    const std::optional<ToolHit> hit = tool_item_at(ctx, at.x, at.y);
    if (!hit) return {};
    const Shared<Item> item = item_by_id(ctx.document, hit->item);
    if (!item || !std::holds_alternative<TextFrame>(item->content)) return {};
    Point point = at;
    if (const std::optional<SpreadPoint> sp = point_to_spread(ctx.placements, at.x, at.y)) point = sp->point;
    return {
        tool_cmd::SwitchTool{"type"},
        run("text.placeCaret", object({{"frame", json::Value(hit->item)}, {"point", point_to_json(point)}})),
        run("edit.selectAll", json::Object{})};
  }

  bool direct_;
  std::optional<Id> pending_toggle_;
  Mode mode_;
  OverlayShapes guides_;
};

}  // namespace

std::unique_ptr<Tool> make_selection_tool(bool direct) { return std::make_unique<SelectionTool>(direct); }

}  // namespace pm
