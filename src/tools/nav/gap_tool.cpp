// The gap tool: dragging in the gap between objects (or between an object
// and the page edge) moves that gap, as one undo step.

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "tools/layout/canvas_layout.h"
#include "tools/lib/json_number.h"
#include "tools/lib/services.h"
#include "tools/lib/tool.h"
#include "tools/lib/tool_kinds.h"

namespace pm {
namespace {

class GapTool final : public Tool {
 public:
  std::string_view id() const override { return "gap"; }

  ToolCommands pointer(const ToolContext& ctx, const PointerEvent& event) override {
    const bool finite = std::isfinite(event.x) && std::isfinite(event.y);
    switch (event.kind) {
      case PointerKind::Press:
        if (!finite) return {};
        dragging_ = false;
        if (const auto sp = point_to_spread(ctx.placements, event.x, event.y)) {
          const SpreadPlacement* placement = find_placement(ctx.placements, sp->spread);
          press_ = Press{sp->spread, placement ? placement->transform : Affine{}, sp->point};
        }
        return {};
      case PointerKind::Drag:
        if (!finite) return {};
        return drag(ctx, Point{event.x, event.y});
      case PointerKind::Release:
        return pointer_lost_or_release(false);
      case PointerKind::Hover:
      case PointerKind::DoubleClick:
        break;
    }
    return {};
  }

  ToolCursor cursor(const ToolContext&, double, double, Mods) const override { return ToolCursor::Crosshair; }
  bool is_active() const override { return dragging_; }
  ToolCommands pointer_lost(const ToolContext&) override { return pointer_lost_or_release(true); }

 private:
  struct Press {
    SpreadRef spread;
    Affine transform;  // spread to canvas
    Point at;          // spread
  };

  ToolCommands drag(const ToolContext& ctx, Point at) {
    if (!press_) return {};
    const auto inverse = affine_invert(press_->transform);
    if (!inverse) return {};
    const Point d = inverse->apply(at) - press_->at;
    ToolCommands out;
    if (!dragging_) {
      if (length(d) < ctx.px(2)) return {};
      dragging_ = true;
      out.emplace_back(tool_cmd::BeginGesture{"Move Gap"});
    }
    json::Object args;
    args.insert_or_assign("spread", spread_ref_to_json(press_->spread));
    args.insert_or_assign("at", point_to_json(press_->at));
    args.insert_or_assign("dx", number_or_null(d.x));
    args.insert_or_assign("dy", number_or_null(d.y));
    out.emplace_back(tool_cmd::Step{"gap.move", json::Value(std::move(args))});
    return out;
  }

  ToolCommands pointer_lost_or_release(bool lost) {
    press_.reset();
    if (!std::exchange(dragging_, false)) return {};
    if (lost) return {tool_cmd::CancelGesture{}};
    return {tool_cmd::EndGesture{}};
  }

  std::optional<Press> press_;  // none while idle
  bool dragging_ = false;
};

}  // namespace

std::unique_ptr<Tool> make_gap_tool() { return std::make_unique<GapTool>(); }

}  // namespace pm
