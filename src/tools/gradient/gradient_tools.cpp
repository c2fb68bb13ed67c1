// The gradient swatch and gradient feather tools: a drag sets the direction
// and extent of the targets' fill gradient or gradient feather, the press
// point being its start and the pointer its end. The drag is one gesture; a
// drag that ends within two screen pixels of its start changes nothing.

#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/edit/doc_items.h"
#include "tools/layout/canvas_layout.h"
#include "tools/lib/services.h"
#include "tools/lib/tool.h"
#include "tools/lib/tool_kinds.h"
#include "tools/pen/pen_tool.h"

namespace pm {
namespace {

class GradientTool final : public Tool {
 public:
  explicit GradientTool(bool feather) : feather_(feather) {}
  std::string_view id() const override { return feather_ ? "gradientFeather" : "gradientSwatch"; }

  ToolCommands pointer(const ToolContext& ctx, const PointerEvent& event) override {
    if (!std::isfinite(event.x) || !std::isfinite(event.y)) return {};
    const Point at{event.x, event.y};
    switch (event.kind) {
      case PointerKind::Press:
        return press(ctx, at);
      case PointerKind::Drag:
        return drag(ctx, at, event.mods.shift);
      case PointerKind::Release:
        return release(ctx);
      default:
        return {};
    }
  }

  OverlayShapes overlay(const ToolContext&) const override {
    if (!targets_ || !dragging_) return {};
    return {overlay::Line{start_, current_, {0, 0, 0}, false}};
  }

  ToolCommands pointer_lost(const ToolContext&) override {
    if (!targets_) return {};
    targets_.reset();
    dragging_ = false;
    return {tool_cmd::CancelGesture{}};
  }

  ToolCursor cursor(const ToolContext&, double, double, Mods) const override { return ToolCursor::Crosshair; }
  bool is_active() const override { return targets_.has_value(); }

 private:
  // The selected items; with none, the top-level item under the pointer, so
  // that a click inside a group takes the whole group.
  static std::vector<Id> press_targets(const ToolContext& ctx, Point at) {
    if (!ctx.selection.items.empty()) return ctx.selection.items;
    const std::optional<ToolHit> hit = tool_item_at(ctx, at.x, at.y);
    if (!hit) return {};
    return {top_level_item_id(ctx.document, hit->item).value_or(hit->item)};
  }

  ToolCommands press(const ToolContext& ctx, Point at) {
    std::vector<Id> targets = press_targets(ctx, at);
    const std::optional<SpreadPoint> under = point_to_spread(ctx.placements, at.x, at.y);
    if (!under || targets.empty()) return {};
    targets_ = std::move(targets);
    spread_ = under->spread;
    start_ = at;
    start_local_ = under->point;
    current_ = at;
    dragging_ = false;
    return {tool_cmd::BeginGesture{feather_ ? "Gradient Feather" : "Gradient"}};
  }

  ToolCommands drag(const ToolContext& ctx, Point at, bool shift) {
    if (!targets_) return {};
    dragging_ = true;
    current_ = shift ? constrain_to_45(start_, at) : at;
    if (distance(current_, start_) < ctx.px(2)) return {};
    json::Array ids(targets_->begin(), targets_->end());
    const Point to = canvas_to_spread_point_by_ref(ctx.placements, spread_, current_.x, current_.y);
    return {tool_cmd::Step{feather_ ? "object.gradientFeather" : "object.gradient",
                           json::Value(json::Object::from_members({
                               {"from", point_to_json(start_local_)},
                               {"ids", json::Value(std::move(ids))},
                               {"to", point_to_json(to)},
                           }))}};
  }

  ToolCommands release(const ToolContext& ctx) {
    if (!targets_) return {};
    const bool commit = dragging_ && distance(current_, start_) >= ctx.px(2);
    targets_.reset();
    dragging_ = false;
    if (commit) return {tool_cmd::EndGesture{}};
    return {tool_cmd::CancelGesture{}};
  }

  bool feather_;
  std::optional<std::vector<Id>> targets_;
  SpreadRef spread_;  // the spread under the press
  bool dragging_ = false;
  Point start_;
  Point start_local_;
  Point current_;
};

}  // namespace

std::unique_ptr<Tool> make_gradient_tool(std::string_view id) {
  return std::make_unique<GradientTool>(id == "gradientFeather");
}

}  // namespace pm
