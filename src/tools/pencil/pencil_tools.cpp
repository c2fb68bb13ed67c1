// Freehand tools: the pencil draws a new path through a stroke; smooth and
// erase send a stroke over an existing path to the engine, which re-fits or
// removes the stretch it ran along. Each stroke ends in one command.

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/edit/doc_items.h"
#include "geom/freehand.h"
#include "tools/layout/canvas_layout.h"
#include "tools/lib/services.h"
#include "tools/lib/tool.h"
#include "tools/lib/tool_kinds.h"
#include "tools/pen/path_json.h"

namespace pm {
namespace {

bool finite_event(const PointerEvent& event) { return std::isfinite(event.x) && std::isfinite(event.y); }

// A canvas point into a spread through the inverse of its placement; the
// point unchanged when the placement cannot be inverted.
Point to_spread(const Affine& placement, Point canvas) {
  const std::optional<Affine> inverse = affine_invert(placement);
  return inverse ? inverse->apply(canvas) : canvas;
}

overlay::Trail trail_through(std::span<const Point> points,
                             std::optional<std::array<std::uint8_t, 3>> color) {
  overlay::Trail trail;
  trail.color = color;
  trail.segments.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) trail.segments.push_back({points[i], i == 0});
  return trail;
}

class PencilTool final : public Tool {
 public:
  std::string_view id() const override { return "pencil"; }

  ToolCommands pointer(const ToolContext& ctx, const PointerEvent& event) override {
    if (!finite_event(event)) return {};
    const Point at{event.x, event.y};
    switch (event.kind) {
      case PointerKind::Press: {
        const std::optional<SpreadPoint> under = point_to_spread(ctx.placements, at.x, at.y);
        if (!under) return {};
        const SpreadPlacement* placement = find_placement(ctx.placements, under->spread);
        stroke_ = Stroke{under->spread, placement ? placement->transform : Affine{}, {at}};
        return {};
      }
      case PointerKind::Drag:
        if (stroke_ && distance(stroke_->points.back(), at) >= ctx.px(1)) stroke_->points.push_back(at);
        return {};
      case PointerKind::Release:
        return release(ctx, at, event.mods.alt);
      default:
        return {};
    }
  }

  OverlayShapes overlay(const ToolContext&) const override {
    if (!stroke_) return {};
    return {trail_through(stroke_->points, std::nullopt)};
  }

  ToolCommands pointer_lost(const ToolContext&) override {
    stroke_.reset();
    return {};
  }

  ToolCursor cursor(const ToolContext&, double, double, Mods) const override { return ToolCursor::Pen; }
  bool is_active() const override { return stroke_.has_value(); }

 private:
  struct Stroke {
    SpreadRef spread;
    Affine transform;
    std::vector<Point> points;  // canvas coordinates
  };

  ToolCommands release(const ToolContext& ctx, Point at, bool close) {
    if (!stroke_) return {};
    Stroke stroke = std::move(*stroke_);
    stroke_.reset();
    stroke.points.push_back(at);
    const std::optional<Affine> inverse = affine_invert(stroke.transform);
    for (Point& p : stroke.points)
      if (inverse) p = inverse->apply(p);
    const std::vector<Anchor> anchors = fit_freehand(stroke.points, ctx.px(2), close);
    if (anchors.size() < 2) return {};
    return {tool_cmd::Run{"path.create", json::Value(json::Object::from_members({
                                             {"anchors", geom_anchors_to_json(anchors)},
                                             {"closed", close},
                                             {"spread", spread_ref_to_json(stroke.spread)},
                                         }))}};
  }

  std::optional<Stroke> stroke_;
};

class SmoothEraseTool final : public Tool {
 public:
  explicit SmoothEraseTool(bool erase) : erase_(erase) {}
  std::string_view id() const override { return erase_ ? "erase" : "smooth"; }

  ToolCommands pointer(const ToolContext& ctx, const PointerEvent& event) override {
    if (!finite_event(event)) return {};
    const Point at{event.x, event.y};
    switch (event.kind) {
      case PointerKind::Press:
        press(ctx, at);
        return {};
      case PointerKind::Drag:
        if (stroke_) stroke_->points.push_back(to_spread(stroke_->transform, at));
        return {};
      case PointerKind::Release:
        return release(ctx, at);
      default:
        return {};
    }
  }

  OverlayShapes overlay(const ToolContext&) const override {
    if (!stroke_) return {};
    std::vector<Point> canvas;
    canvas.reserve(stroke_->points.size());
    for (const Point& p : stroke_->points) canvas.push_back(stroke_->transform.apply(p));
    const std::array<std::uint8_t, 3> color =
        erase_ ? std::array<std::uint8_t, 3>{220, 60, 60} : std::array<std::uint8_t, 3>{60, 120, 220};
    return {trail_through(canvas, color)};
  }

  ToolCommands pointer_lost(const ToolContext&) override {
    stroke_.reset();
    return {};
  }

  ToolCursor cursor(const ToolContext&, double, double, Mods) const override { return ToolCursor::Pen; }
  bool is_active() const override { return stroke_.has_value(); }

 private:
  struct Stroke {
    Affine transform;
    Id target = 0;
    std::vector<Point> points;  // in the target's spread
  };

  // The first selected item, or else the item under the pointer; whether it
  // is a path is for the engine to judge.
  void press(const ToolContext& ctx, Point at) {
    std::optional<Id> target;
    if (!ctx.selection.items.empty())
      target = ctx.selection.items.front();
    else if (const std::optional<ToolHit> hit = tool_item_at(ctx, at.x, at.y))
      target = hit->item;
    if (!target) return;
    const std::optional<ItemLocation> loc = find_item_location(ctx.document, *target);
    if (!loc) return;
    const SpreadPlacement* placement = find_placement(ctx.placements, SpreadRef{loc->list, loc->spread});
    const Affine transform = placement ? placement->transform : Affine{};
    stroke_ = Stroke{transform, *target, {to_spread(transform, at)}};
  }

  ToolCommands release(const ToolContext& ctx, Point at) {
    if (!stroke_) return {};
    Stroke stroke = std::move(*stroke_);
    stroke_.reset();
    stroke.points.push_back(to_spread(stroke.transform, at));
    return {
        tool_cmd::Run{erase_ ? "path.erase" : "path.smooth", json::Value(json::Object::from_members({
                                                                 {"id", stroke.target},
                                                                 {"points", points_to_json(stroke.points)},
                                                                 {"tolerance", ctx.px(6)},
                                                             }))}};
  }

  bool erase_;
  std::optional<Stroke> stroke_;
};

}  // namespace

std::unique_ptr<Tool> make_pencil_tool() { return std::make_unique<PencilTool>(); }
std::unique_ptr<Tool> make_smooth_erase_tool(std::string_view id) {
  return std::make_unique<SmoothEraseTool>(id == "erase");
}

}  // namespace pm
