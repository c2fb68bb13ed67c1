// The rotate, scale and shear tools, which transform the selection about
// the centre of its bounds by dragging, and the eyedropper, which copies a
// clicked item's look onto the selection.

#include "tools/transform/transform_tools.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "tools/layout/canvas_layout.h"
#include "tools/lib/services.h"
#include "tools/lib/tool.h"
#include "tools/lib/tool_kinds.h"
#include "tools/select/handles.h"
#include "tools/snap/snap.h"

namespace pm {
namespace {

constexpr double kTransformDegreesPerRadian = 180.0 / 3.14159265358979323846;
// A scale press this close to the centre's vertical or horizontal line
// counts as this far from it, so that a tiny drag there cannot blow the
// selection up by a factor of millions.
constexpr double kScaleMinPixels = 4;
// The shear angle grows with the travel against at least this lever.
constexpr double kShearMinLever = 20;
constexpr double kTiny = 1e-9;

json::Value number(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(); }

json::Value one_member(std::string key, json::Value v) {
  json::Object o;
  o.insert_or_assign(std::move(key), std::move(v));
  return json::Value(std::move(o));
}

double sign_of(double v) { return v < 0 ? -1.0 : 1.0; }

class TransformTool final : public Tool {
 public:
  explicit TransformTool(std::string_view id) : id_(id) {}

  std::string_view id() const override { return id_; }
  bool is_active() const override { return active_; }
  OverlayShapes overlay(const ToolContext&) const override { return guides_; }
  ToolCursor cursor(const ToolContext&, double, double, Mods) const override {
    return id_ == "rotate" ? ToolCursor::Rotate : ToolCursor::Crosshair;
  }

  ToolCommands pointer(const ToolContext& ctx, const PointerEvent& e) override {
    const Point at{e.x, e.y};
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) return {};
    switch (e.kind) {
      case PointerKind::Press:
        return press(ctx, at);
      case PointerKind::Drag:
        if (!active_) return {};
        return {drag(ctx, at, e.mods)};
      case PointerKind::Release:
        guides_.clear();
        base_angle_.reset();
        if (!std::exchange(active_, false)) return {};
        return {tool_cmd::EndGesture{}};
      case PointerKind::Hover:
      case PointerKind::DoubleClick:
        return {};
    }
    return {};
  }

  ToolCommands pointer_lost(const ToolContext&) override {
    guides_.clear();
    base_angle_.reset();
    if (!std::exchange(active_, false)) return {};
    return {tool_cmd::CancelGesture{}};
  }

 private:
  std::string_view label() const {
    if (id_ == "rotate") return "Rotate";
    if (id_ == "scale") return "Scale";
    return "Shear";
  }

  ToolCommands press(const ToolContext& ctx, Point at) {
    ToolCommands out;
    // A press during a drag means its release was lost: that drag is
    // abandoned rather than left open.
    if (std::exchange(active_, false)) out.emplace_back(tool_cmd::CancelGesture{});
    guides_.clear();
    base_angle_.reset();
    const std::optional<Rect> box = selection_canvas_bounds(ctx);
    if (!box) return out;
    if (id_ == "rotate") base_angle_ = selection_rotation_angle(ctx);
    active_ = true;
    reference_ = {(box->x0 + box->x1) / 2, (box->y0 + box->y1) / 2};
    press_ = at;
    out.emplace_back(tool_cmd::BeginGesture{std::string(label())});
    return out;
  }

  ToolCommand drag(const ToolContext& ctx, Point at, Mods mods) {
    guides_.clear();
    const Point d = at - reference_;
    const Point p = press_ - reference_;
    if (id_ == "rotate") {
      double delta = (std::atan2(d.y, d.x) - std::atan2(p.y, p.x)) * kTransformDegreesPerRadian;
      if (mods.shift)
        delta = std::round(delta / 45) * 45;
      else if (base_angle_)
        delta = snap_rotation(ctx, at, delta);
      return tool_cmd::Step{"transform.rotate", one_member("angle", number(-delta))};
    }
    if (id_ == "scale") {
      const double lever = ctx.px(kScaleMinPixels);
      double sx = sign_of(p.x) * d.x / std::fmax(std::fabs(p.x), lever);
      double sy = sign_of(p.y) * d.y / std::fmax(std::fabs(p.y), lever);
      const bool x_dominant = std::fabs(sx) >= std::fabs(sy);
      if (mods.shift) sx = sy = std::fmax(std::fabs(sx), std::fabs(sy));
      if (ctx.snapping() && std::isfinite(sx) && std::isfinite(sy))
        snap_scale(ctx, at, mods.shift, x_dominant, sx, sy);
      json::Object args;
      args.insert_or_assign("sx", number(sx));
      args.insert_or_assign("sy", number(sy));
      return tool_cmd::Step{"transform.scale", json::Value(std::move(args))};
    }
    const double angle =
        std::atan((at.x - press_.x) / std::fmax(std::fabs(p.y), kShearMinLever)) * kTransformDegreesPerRadian;
    return tool_cmd::Step{"transform.shear", one_member("angle", number(angle))};
  }

  // Answers the turn, clockwise on screen, after snapping the angle the
  // first item would end with.
  double snap_rotation(const ToolContext& ctx, Point at, double delta) {
    const std::optional<double> target = normalize_angle(*base_angle_ - delta);
    if (!target) return delta;
    const SpreadRef spread = first_item_spread(ctx);
    SnapQuery q;
    q.spread = spread;
    q.angle = *target;
    q.ids = ctx.selection.items;
    q.rect = {0, 0, 1, 1};
    q.radius = std::hypot(at.x - reference_.x, at.y - reference_.y);
    q.label_point = canvas_to_spread_point_by_ref(ctx.placements, spread, at.x, at.y);
    q.mode = SnapMode::Rotate;
    SnapOutcome outcome = snap_rect(ctx, q);
    if (outcome.kind == SnapOutcome::Kind::Angle) {
      if (const std::optional<double> v = rotation_to_reach(*base_angle_, outcome.angle, -delta)) delta = -*v;
    }
    guides_ = std::move(outcome.overlays);
    return delta;
  }

  void snap_scale(const ToolContext& ctx, Point at, bool shift, bool x_dominant, double& sx, double& sy) {
    const auto found = selection_bounds_in_spread(ctx.document, ctx.selection.items);
    if (!found) return;
    const auto& [spread, box] = *found;
    const double w = box.width();
    const double h = box.height();
    if (w <= kTiny || h <= kTiny) return;
    const Point c{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
    const Rect scaled{c.x - std::fabs(sx) * w / 2, c.y - std::fabs(sy) * h / 2, c.x + std::fabs(sx) * w / 2,
                      c.y + std::fabs(sy) * h / 2};
    const Point p = canvas_to_spread_point_by_ref(ctx.placements, spread, at.x, at.y);

    // Both sides move; only the one on the pointer's side snaps.
    SnapEdges x_edges;
    SnapEdges y_edges;
    if (!(shift && !x_dominant)) (p.x >= c.x ? x_edges.end : x_edges.start) = true;
    if (!(shift && x_dominant)) (p.y < c.y ? y_edges.start : y_edges.end) = true;
    const auto [aw, ah] = stroke_allowance(ctx.document, ctx.selection);

    SnapQuery q;
    q.spread = spread;
    if (x_edges.any() && std::isfinite(std::fabs(sx) * w + aw)) q.wanted_width = std::fabs(sx) * w + aw;
    if (y_edges.any() && std::isfinite(std::fabs(sy) * h + ah)) q.wanted_height = std::fabs(sy) * h + ah;
    q.ids = ctx.selection.items;
    q.rect = scaled;
    q.label_point = p;
    q.x_edges = x_edges;
    q.y_edges = y_edges;
    q.mode = SnapMode::Resize;
    SnapOutcome outcome = snap_rect(ctx, q);

    const auto change = [](const std::optional<double>& matched, double offset, SnapEdges edges) {
      if (matched) return *matched;
      if (!std::isfinite(offset)) return 0.0;
      if (edges.end) return 2 * offset;
      if (edges.start) return -2 * offset;
      return 0.0;
    };
    double new_w = std::fabs(sx) * w + change(outcome.width_change, outcome.dx, x_edges);
    double new_h = std::fabs(sy) * h + change(outcome.height_change, outcome.dy, y_edges);
    if (shift) {
      if (x_dominant)
        new_h = new_w / w * h;
      else
        new_w = new_h / h * w;
    }
    if (std::isfinite(new_w) && std::isfinite(new_h)) {
      const Rect snapped{c.x - new_w / 2, c.y - new_h / 2, c.x + new_w / 2, c.y + new_h / 2};
      const SpreadPlacement* placement = find_placement(ctx.placements, spread);
      update_size_overlays(outcome.overlays, placement ? placement->transform : Affine{}, scaled, snapped,
                           x_edges, y_edges, outcome.width_change, outcome.height_change);
      if (std::fabs(new_w) > kTiny && std::fabs(new_h) > kTiny) {
        sx = std::copysign(new_w / w, sx);
        sy = std::copysign(new_h / h, sy);
      }
    }
    guides_ = std::move(outcome.overlays);
  }

  static SpreadRef first_item_spread(const ToolContext& ctx) {
    if (!ctx.selection.items.empty()) {
      if (const std::optional<ItemLocation> loc =
              find_item_location(ctx.document, ctx.selection.items.front()))
        return {loc->list, loc->spread};
    }
    return {SpreadList::Doc, 0};
  }

  std::string id_;
  bool active_ = false;
  Point reference_;
  Point press_;
  std::optional<double> base_angle_;
  OverlayShapes guides_;
};

class EyedropperTool final : public Tool {
 public:
  std::string_view id() const override { return "eyedropper"; }
  ToolCursor cursor(const ToolContext&, double, double, Mods) const override {
    return ToolCursor::Eyedropper;
  }

  ToolCommands pointer(const ToolContext& ctx, const PointerEvent& e) override {
    if (e.kind != PointerKind::Press || !std::isfinite(e.x) || !std::isfinite(e.y)) return {};
    const std::optional<ToolHit> hit = tool_item_at(ctx, e.x, e.y);
    if (!hit) return {};
    // The first click on an empty selection only picks the item to style.
    if (!ctx.selection.items.empty() || ctx.selection.text)
      return {tool_cmd::Run{"object.matchAttributes", one_member("from", json::Value(hit->item))}};
    return {
        tool_cmd::Run{"selection.set", one_member("ids", json::Value(json::Array{json::Value(hit->item)}))}};
  }
};

}  // namespace

std::optional<std::pair<SpreadRef, Rect>> selection_bounds_in_spread(const Document& doc,
                                                                     std::span<const Id> ids) {
  std::optional<std::pair<SpreadRef, Rect>> out;
  for (const Id id : ids) {
    const std::optional<ItemLocation> loc = find_item_location(doc, id);
    if (!loc || loc->path.size() != 1) return std::nullopt;
    const SpreadRef spread{loc->list, loc->spread};
    const Rect b = item_bounds(*spread_list(doc, loc->list)[loc->spread]->items[loc->path.front()]);
    if (!std::isfinite(b.x0) || !std::isfinite(b.y0) || !std::isfinite(b.x1) || !std::isfinite(b.y1))
      return std::nullopt;
    if (!out) {
      out.emplace(spread, b);
      continue;
    }
    if (out->first != spread) return std::nullopt;
    Rect& u = out->second;
    u = {std::fmin(u.x0, b.x0), std::fmin(u.y0, b.y0), std::fmax(u.x1, b.x1), std::fmax(u.y1, b.y1)};
  }
  return out;
}

std::unique_ptr<Tool> make_transform_tool(std::string_view id) { return std::make_unique<TransformTool>(id); }
std::unique_ptr<Tool> make_eyedropper_tool() { return std::make_unique<EyedropperTool>(); }

}  // namespace pm
