// The frame, shape and line tools: a drag draws one item, replaced on each
// step of one gesture and committed on release; arrow keys during the drag
// make it a grid; a click asks for the frame-size dialog.

#include "tools/frame/frame_tool.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

#include "geom/finite.h"
#include "tools/layout/canvas_layout.h"
#include "tools/lib/json_number.h"
#include "tools/lib/services.h"
#include "tools/lib/tool.h"
#include "tools/lib/tool_kinds.h"
#include "tools/snap/snap.h"

namespace pm {

FrameKind frame_kind_for_tool(std::string_view tool_id) {
  if (tool_id == "rectangleFrame") return {"rectangle", "graphic"};
  if (tool_id == "ellipseFrame") return {"ellipse", "graphic"};
  if (tool_id == "polygonFrame") return {"polygon", "graphic"};
  if (tool_id == "rectangle") return {"rectangle", "unassigned"};
  if (tool_id == "ellipse") return {"ellipse", "unassigned"};
  if (tool_id == "polygon") return {"polygon", "unassigned"};
  return {"line", "unassigned"};
}

Rect drag_rect(Point start, Point pointer, bool square, bool from_centre) {
  Point d = pointer - start;
  if (square) {
    const double s = std::fmax(std::fabs(d.x), std::fabs(d.y));
    // copysign keeps a NaN component NaN.
    d = {std::isnan(d.x) ? d.x : std::copysign(s, d.x), std::isnan(d.y) ? d.y : std::copysign(s, d.y)};
  }
  if (from_centre) {
    const double hx = std::fabs(d.x);
    const double hy = std::fabs(d.y);
    return {start.x - hx, start.y - hy, start.x + hx, start.y + hy};
  }
  const double ex = std::isnan(start.x + d.x) ? start.x : start.x + d.x;
  const double ey = std::isnan(start.y + d.y) ? start.y : start.y + d.y;
  return {std::fmin(start.x, ex), std::fmin(start.y, ey), std::fmax(start.x, ex), std::fmax(start.y, ey)};
}

namespace {

constexpr double kDialogSize = 72;  // the frame-size dialog's start width and height

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

Affine placement_transform(const ToolContext& ctx, SpreadRef spread) {
  const SpreadPlacement* p = find_placement(ctx.placements, spread);
  return p ? p->transform : Affine{};
}

Point to_spread(const ToolContext& ctx, SpreadRef spread, Point canvas) {
  const auto inverse = affine_invert(placement_transform(ctx, spread));
  return inverse ? inverse->apply(canvas) : canvas;
}

// The toolbox label without its " Tool" endings, for the undo step's name.
std::string tool_name(std::string_view id) {
  const auto info = find_tool_info(id);
  if (!info) return "Frame";
  std::string_view label = info->label;
  constexpr std::string_view suffix = " Tool";
  while (label.ends_with(suffix)) label.remove_suffix(suffix.size());
  return std::string(label);
}

// Which edges of a drawn rectangle may snap on one axis: those the pointer
// moves, never the one held at the press point.
SnapEdges axis_edges(double lo, double hi, double start, double pointer, bool from_centre) {
  SnapEdges e;
  if (from_centre) {
    if (!(std::fabs(pointer - start) > 1e-9)) return e;
    (pointer >= start ? e.end : e.start) = true;
    return e;
  }
  const double to_lo = std::fabs(lo - start);
  const double to_hi = std::fabs(hi - start);
  const bool at_lo = to_lo <= 1e-4;
  const bool at_hi = to_hi <= 1e-4;
  if (at_lo && at_hi) return e;
  if (at_lo) {
    e.end = true;
  } else if (at_hi) {
    e.start = true;
  } else {
    (to_lo > to_hi ? e.start : e.end) = true;
  }
  return e;
}

void apply_edge_offsets(Rect& r, SnapEdges x, SnapEdges y, double dx, double dy) {
  if (std::isfinite(dx)) {
    if (x.start) r.x0 += dx;
    if (x.end) r.x1 += dx;
  }
  if (std::isfinite(dy)) {
    if (y.start) r.y0 += dy;
    if (y.end) r.y1 += dy;
  }
}

// After snapping moved one side of a square, make it square again about the
// dominant axis.
Rect resquare_rect(Rect r, Point start, Point pointer, bool x_dominant, bool from_centre) {
  const double s = x_dominant ? start.x : start.y;
  const double p = x_dominant ? pointer.x : pointer.y;
  const double lo = x_dominant ? r.x0 : r.y0;
  const double hi = x_dominant ? r.x1 : r.y1;
  if (from_centre) {
    const double h = std::fabs((p >= s ? hi : lo) - s);
    return {start.x - h, start.y - h, start.x + h, start.y + h};
  }
  const double w = hi - lo;
  const double os = x_dominant ? start.y : start.x;
  const double op = x_dominant ? pointer.y : pointer.x;
  const double olo = op >= os ? os : os - w;
  const double ohi = op >= os ? os + w : os;
  return x_dominant ? Rect{r.x0, olo, r.x1, ohi} : Rect{olo, r.y0, ohi, r.y1};
}

class FrameTool final : public Tool {
 public:
  explicit FrameTool(std::string_view id)
      : id_(find_tool_info(id) ? std::string(id) : std::string("rectangleFrame")),
        kind_(frame_kind_for_tool(id_)),
        label_("Create " + tool_name(id_)) {}

  std::string_view id() const override { return id_; }

  ToolCommands pointer(const ToolContext& ctx, const PointerEvent& event) override {
    switch (event.kind) {
      case PointerKind::Press:
        return press(ctx, event);
      case PointerKind::Drag:
        return drag(ctx, event);
      case PointerKind::Release:
        return release(ctx);
      case PointerKind::Hover:
      case PointerKind::DoubleClick:
        break;
    }
    return {};
  }

  ToolCommands key(const ToolContext&, ToolKey key, Mods) override {
    if (!dragging_ || is_line()) return {};
    switch (key) {
      case ToolKey::Up:
        if (rows_ < kMaxCount) ++rows_;
        break;
      case ToolKey::Down:
        rows_ = rows_ > 1 ? rows_ - 1 : 1;
        break;
      case ToolKey::Left:
        cols_ = cols_ > 1 ? cols_ - 1 : 1;
        break;
      case ToolKey::Right:
        if (cols_ < kMaxCount) ++cols_;
        break;
      default:
        return {};
    }
    if (!last_spread_) return {};
    return {frame_command(*last_spread_, last_rect_)};
  }

  OverlayShapes overlay(const ToolContext&) const override {
    if (!dragging_ || !pressed_) return {};
    OverlayShapes shapes = guides_;
    const std::string text = "W: " + whole(std::fabs(pointer_.x - start_.x)) +
                             " pt  H: " + whole(std::fabs(pointer_.y - start_.y)) + " pt";
    shapes.emplace_back(overlay::Label{text, pointer_});
    return shapes;
  }

  ToolCursor cursor(const ToolContext&, double, double, Mods) const override { return ToolCursor::Crosshair; }
  bool is_active() const override { return dragging_; }

  ToolCommands pointer_lost(const ToolContext&) override {
    const bool was_dragging = dragging_;
    pressed_ = dragging_ = false;
    guides_.clear();
    if (was_dragging) return {tool_cmd::CancelGesture{}};
    return {};
  }

 private:
  static constexpr std::uint32_t kMaxCount = std::numeric_limits<std::uint32_t>::max();

  bool is_line() const { return kind_.shape == "line"; }

  // Whole points, ties to even, as the size label shows them.
  static std::string whole(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", std::nearbyint(v));
    return buf;
  }

  ToolCommands press(const ToolContext& ctx, const PointerEvent& event) {
    const Point at{event.x, event.y};
    if (!finite(at)) return {};  // a broken event must not start a drawing
    Point start = at;
    if (const auto sp = point_to_spread(ctx.placements, at.x, at.y); sp && ctx.snapping()) {
      SnapQuery q;
      q.spread = sp->spread;
      q.rect = {sp->point.x, sp->point.y, sp->point.x, sp->point.y};
      q.x_edges = q.y_edges = SnapEdges::all();
      q.label_point = sp->point;
      q.mode = SnapMode::Point;
      const SnapOutcome out = snap_rect(ctx, q);
      const Point local{sp->point.x + finite_or_zero(out.dx), sp->point.y + finite_or_zero(out.dy)};
      start = placement_transform(ctx, sp->spread).apply(local);
    }
    pressed_ = true;
    start_ = start;
    pointer_ = at;
    dragging_ = false;
    cols_ = rows_ = 1;
    last_spread_.reset();
    return {};
  }

  ToolCommands drag(const ToolContext& ctx, const PointerEvent& event) {
    if (!pressed_) return {};
    const Point at{event.x, event.y};
    if (!finite(at)) return {};
    pointer_ = at;
    if (!dragging_ && distance(pointer_, start_) < ctx.px(3)) return {};
    const auto sp = point_to_spread(ctx.placements, start_.x, start_.y);
    if (!sp) return {};
    guides_.clear();
    ToolCommands out;
    if (!dragging_) {
      dragging_ = true;
      out.emplace_back(tool_cmd::BeginGesture{label_});
    }
    out.push_back(is_line() ? line_step(ctx, *sp, event.mods) : rect_step(ctx, *sp, event.mods));
    return out;
  }

  ToolCommands release(const ToolContext& ctx) {
    guides_.clear();
    const bool was_dragging = dragging_;
    const bool was_pressed = pressed_;
    dragging_ = pressed_ = false;
    if (was_dragging) return {tool_cmd::EndGesture{}};
    if (!was_pressed) return {};
    const auto sp = point_to_spread(ctx.placements, start_.x, start_.y);
    if (!sp) return {};
    json::Object fields;
    fields.insert_or_assign("spread", spread_ref_to_json(sp->spread));
    fields.insert_or_assign("shape", json::Value(kind_.shape));
    fields.insert_or_assign("content", json::Value(kind_.content));
    fields.insert_or_assign("x", number_or_null(sp->point.x));
    fields.insert_or_assign("y", number_or_null(sp->point.y));
    fields.insert_or_assign("width", json::Value(kDialogSize));
    fields.insert_or_assign("height", json::Value(kDialogSize));
    return {tool_cmd::ShowDialog{"frameSize", json::Value(std::move(fields))}};
  }

  ToolCommand rect_step(const ToolContext& ctx, const SpreadPoint& sp, Mods mods) {
    const Point a = sp.point;
    const Point p = to_spread(ctx, sp.spread, pointer_);
    const Point d = p - a;
    Rect rect = drag_rect(a, p, mods.shift, mods.alt);
    if (ctx.snapping()) {
      SnapEdges xe = axis_edges(rect.x0, rect.x1, a.x, p.x, mods.alt);
      SnapEdges ye = axis_edges(rect.y0, rect.y1, a.y, p.y, mods.alt);
      const bool x_dominant = std::fabs(d.x) >= std::fabs(d.y);
      if (mods.shift) (x_dominant ? ye : xe) = SnapEdges{};
      SnapQuery q;
      q.spread = sp.spread;
      q.rect = rect;
      q.x_edges = xe;
      q.y_edges = ye;
      if (xe.any() && std::isfinite(rect.width())) q.wanted_width = rect.width();
      if (ye.any() && std::isfinite(rect.height())) q.wanted_height = rect.height();
      q.label_point = p;
      q.mode = SnapMode::Draw;
      SnapOutcome outcome = snap_rect(ctx, q);
      apply_edge_offsets(rect, xe, ye, outcome.dx, outcome.dy);
      if (mods.shift) rect = resquare_rect(rect, a, p, x_dominant, mods.alt);
      guides_ = std::move(outcome.overlays);
    }
    last_spread_ = spread_ref_to_json(sp.spread);
    last_rect_ = rect;
    return frame_command(*last_spread_, rect);
  }

  ToolCommand frame_command(const json::Value& spread, const Rect& rect) const {
    json::Object args;
    args.insert_or_assign("spread", spread);
    args.insert_or_assign("shape", json::Value(kind_.shape));
    args.insert_or_assign("content", json::Value(kind_.content));
    args.insert_or_assign("rect", rect_to_json(rect));
    if (std::uint64_t{cols_} * rows_ < 2) return tool_cmd::Step{"frame.create", json::Value(std::move(args))};
    args.insert_or_assign("cols", json::Value(cols_));
    args.insert_or_assign("rows", json::Value(rows_));
    return tool_cmd::Step{"frame.grid", json::Value(std::move(args))};
  }

  ToolCommand line_step(const ToolContext& ctx, const SpreadPoint& sp, Mods mods) {
    const Point a = sp.point;
    Point e = canvas_to_spread_point_by_ref(ctx.placements, sp.spread, pointer_.x, pointer_.y);
    if (mods.shift) {
      const double len = distance(a, e);
      if (len >= 1e-9) {
        constexpr double kStep = std::numbers::pi / 4;
        const double theta = std::round(std::atan2(e.y - a.y, e.x - a.x) / kStep) * kStep;
        e = {a.x + len * std::cos(theta), a.y + len * std::sin(theta)};
      }
      if (ctx.snapping()) e = snap_line_end_along(ctx, sp.spread, a, e);
    } else if (ctx.snapping()) {
      e = snap_line_end(ctx, sp.spread, a, e);
    }
    json::Object args;
    args.insert_or_assign("spread", spread_ref_to_json(sp.spread));
    args.insert_or_assign("a", point_to_json(a));
    args.insert_or_assign("b", point_to_json(e));
    return tool_cmd::Step{"line.create", json::Value(std::move(args))};
  }

  static SnapQuery line_end_query(SpreadRef spread, Point e) {
    SnapQuery q;
    q.spread = spread;
    q.rect = {e.x, e.y, e.x, e.y};
    q.x_edges = q.y_edges = SnapEdges::all();
    q.label_point = e;
    q.mode = SnapMode::Draw;
    return q;
  }

  // The end snaps freely; an equal-length match keeps the snapped y (or the
  // direction) and sets the length.
  Point snap_line_end(const ToolContext& ctx, SpreadRef spread, Point a, Point e) {
    const double len = distance(a, e);
    SnapQuery q = line_end_query(spread, e);
    if (std::isfinite(len)) q.wanted_width = len;
    SnapOutcome out = snap_rect(ctx, q);
    guides_ = std::move(out.overlays);
    const std::optional<double> change = out.width_change;
    if (!change || !std::isfinite(*change))
      return {e.x + finite_or_zero(out.dx), e.y + finite_or_zero(out.dy)};
    const double c = *change;
    const double y = e.y + finite_or_zero(out.dy);
    const double matched = len + c;
    Point end = e;
    if (std::isfinite(out.dy) && std::fabs(out.dy) > 1e-9) {
      const double sign = (std::fabs(e.x - a.x) <= 1e-9 || e.x - a.x > 0) ? 1.0 : -1.0;
      const double radicand = matched * matched - (y - a.y) * (y - a.y);
      const double x =
          (std::isfinite(matched) && matched >= 0 && radicand >= 0) ? a.x + sign * std::sqrt(radicand) : e.x;
      end = {x, y};
    } else if (len > 1e-9 && std::isfinite(matched) && matched >= 0 && std::isfinite(matched / len)) {
      end = a + (e - a) * (matched / len);
    }
    replace_size_overlay(guides_, placement_transform(ctx, spread), a, e, end, c);
    return end;
  }

  // With the angle held, the end slides along its direction to whichever
  // snapped coordinate is nearer, or else to an equal length.
  Point snap_line_end_along(const ToolContext& ctx, SpreadRef spread, Point a, Point e) {
    const double len = distance(a, e);
    if (len > 1e-9 && std::isfinite(len)) {
      SnapOutcome out = snap_rect(ctx, line_end_query(spread, e));
      const Point u = (e - a) * (1 / len);
      const double dx = out.dx;
      const double dy = out.dy;
      const bool x_ok = std::fabs(dx) > 1e-9 && std::fabs(u.x) > 1e-9 && std::isfinite(dx / u.x);
      const bool y_ok =
          std::isfinite(dy) && std::fabs(dy) > 1e-9 && std::fabs(u.y) > 1e-9 && std::isfinite(dy / u.y);
      std::optional<double> t;
      if (x_ok && y_ok) {
        t = std::fabs(dx) <= std::fabs(dy) ? dx / u.x : dy / u.y;
      } else if (x_ok) {
        t = dx / u.x;
      } else if (y_ok) {
        t = dy / u.y;
      }
      if (t && std::isfinite(len + *t)) {
        guides_ = std::move(out.overlays);
        return a + u * (len + *t);
      }
    }
    SnapQuery q = line_end_query(spread, e);
    if (std::isfinite(len)) q.wanted_width = len;
    SnapOutcome out = snap_rect(ctx, q);
    guides_ = std::move(out.overlays);
    if (!out.width_change || !std::isfinite(*out.width_change)) return e;
    const double c = *out.width_change;
    const double ratio = (len + c) / len;
    Point end = e;
    if (len > 1e-9 && std::isfinite(len + c) && len + c >= 0 && std::isfinite(ratio))
      end = a + (e - a) * ratio;
    replace_size_overlay(guides_, placement_transform(ctx, spread), a, e, end, c);
    return end;
  }

  std::string id_;
  FrameKind kind_;
  std::string label_;
  bool pressed_ = false;
  bool dragging_ = false;
  Point start_;    // canvas, snapped at the press
  Point pointer_;  // canvas, never snapped
  OverlayShapes guides_;
  std::optional<json::Value> last_spread_;
  Rect last_rect_;
  std::uint32_t cols_ = 1;
  std::uint32_t rows_ = 1;
};

}  // namespace

std::unique_ptr<Tool> make_frame_tool(std::string_view id) { return std::make_unique<FrameTool>(id); }

}  // namespace pm
