// The pen: a click places a corner anchor, a drag pulls out symmetric
// handles, a click on the first anchor closes the path and Enter or Escape
// ends it. The engine creates the path item at the second anchor; later
// anchors are appended to that item.

#include "tools/pen/pen_tool.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/edit/doc_items.h"
#include "tools/layout/canvas_layout.h"
#include "tools/lib/tool.h"
#include "tools/lib/tool_kinds.h"
#include "tools/pen/path_json.h"
#include "tools/snap/snap.h"

namespace pm {

Point constrain_to_45(Point origin, Point p) {
  const Point v = p - origin;
  const double len = std::hypot(v.x, v.y);
  if (!(len >= 1e-9) || !std::isfinite(len)) return p;
  constexpr double step = std::numbers::pi / 4;
  const double angle = std::round(std::atan2(v.y, v.x) / step) * step;  // halves away from zero
  return {origin.x + len * std::cos(angle), origin.y + len * std::sin(angle)};
}

namespace {

constexpr std::array<std::uint8_t, 3> kPenBlue{79, 153, 255};

bool finite_point(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

Affine pen_placement_transform(const ToolContext& ctx, SpreadRef spread) {
  const SpreadPlacement* p = find_placement(ctx.placements, spread);
  return p ? p->transform : Affine{};
}

class PenTool final : public Tool {
 public:
  std::string_view id() const override { return "pen"; }

  ToolCommands pointer(const ToolContext& ctx, const PointerEvent& event) override {
    if (!finite_point(event.x, event.y)) return {};
    const std::optional<SpreadPoint> under = point_to_spread(ctx.placements, event.x, event.y);
    if (!under) {
      guides_.clear();
      return {};
    }
    pointer_ = {event.x, event.y};
    // A path keeps its spread however far the pointer wanders.
    SpreadRef spread = under->spread;
    Point at = under->point;
    if (spread_ && *spread_ != under->spread) {
      spread = *spread_;
      at = canvas_to_spread_point_by_ref(ctx.placements, spread, event.x, event.y);
    }
    pick_up_target(ctx);

    switch (event.kind) {
      case PointerKind::Press:
        return press(ctx, under->spread, spread, at, event.mods.shift);
      case PointerKind::Drag:
        if (!anchors_.empty()) {
          PenAnchor& last = anchors_.back();
          last.out = at;
          last.in = last.p * 2 - at;
        }
        return {};
      case PointerKind::Release:
        return release(ctx);
      case PointerKind::Hover: {
        const Point snapped = snap_point(ctx, spread, at, event.mods.shift);
        pointer_ = pen_placement_transform(ctx, spread).apply(snapped);
        return {};
      }
      case PointerKind::DoubleClick:
        return {};
    }
    return {};
  }

  ToolCommands key(const ToolContext&, ToolKey key, Mods) override {
    if (key != ToolKey::Enter && key != ToolKey::Escape) return {};
    const bool had_anchors = !anchors_.empty();
    reset();
    if (!had_anchors) return {};
    return {
        tool_cmd::Run{"selection.set", json::Value(json::Object::from_members({{"ids", json::Array{}}}))}};
  }

  OverlayShapes overlay(const ToolContext& ctx) const override {
    if (!spread_) return guides_;
    const Affine t = pen_placement_transform(ctx, *spread_);
    OverlayShapes shapes;
    if (!anchors_.empty() && !pressed_)
      shapes.push_back(overlay::Line{t.apply(anchors_.back().p), pointer_, kPenBlue, true});
    if (!target_ && anchors_.size() == 1)
      shapes.push_back(
          overlay::Line{t.apply(anchors_.front().in), t.apply(anchors_.front().out), kPenBlue, false});
    if (pressed_ && !anchors_.empty())
      shapes.push_back(
          overlay::Line{t.apply(anchors_.back().in), t.apply(anchors_.back().out), kPenBlue, false});
    shapes.insert(shapes.end(), guides_.begin(), guides_.end());
    return shapes;
  }

  // The pen opens no gesture; an anchor whose release never came was never
  // sent, so it is taken back rather than left to go out of step with the
  // path item.
  ToolCommands pointer_lost(const ToolContext&) override {
    if (!pressed_) return {};
    pressed_ = false;
    anchors_.pop_back();
    if (anchors_.empty()) reset();
    return {};
  }

  ToolCursor cursor(const ToolContext&, double, double, Mods) const override { return ToolCursor::Pen; }
  bool is_active() const override { return !anchors_.empty(); }

 private:
  // The pen learns the id of the path it is drawing from the selection that
  // "path.create" leaves behind. Only an item made after that command was
  // sent counts, so an anchor never lands on an unrelated selected item.
  void pick_up_target(const ToolContext& ctx) {
    if (target_ || anchors_.size() < 2 || !created_after_ || ctx.selection.items.empty()) return;
    const Id last = ctx.selection.items.back();
    if (last <= *created_after_) return;
    const std::optional<ItemLocation> loc = find_item_location(ctx.document, last);
    if (!loc || !spread_ || loc->list != spread_->kind || loc->spread != spread_->index) return;
    target_ = last;
  }

  ToolCommands press(const ToolContext& ctx, SpreadRef under, SpreadRef spread, Point at, bool shift) {
    if (anchors_.size() >= 2) {
      const Point first = anchors_.front().p;
      if (std::hypot(at.x - first.x, at.y - first.y) <= ctx.px(6)) {
        const std::optional<Id> target = target_;
        reset();
        if (!target) return {};
        return {tool_cmd::Run{"path.close", json::Value(json::Object::from_members({{"id", *target}}))}};
      }
    }
    const Point placed = snap_point(ctx, spread, at, shift);
    if (anchors_.empty()) spread_ = under;
    anchors_.push_back(PenAnchor::corner(placed));
    pressed_ = true;
    return {};
  }

  ToolCommands release(const ToolContext& ctx) {
    if (!pressed_) return {};
    pressed_ = false;
    if (!spread_ || anchors_.empty()) return {};
    if (target_)
      return {tool_cmd::Run{"path.appendAnchor",
                            json::Value(json::Object::from_members(
                                {{"anchor", anchor_to_json(anchors_.back())}, {"id", *target_}}))}};
    if (anchors_.size() < 2) return {};
    created_after_ = ctx.document.nextId;
    return {tool_cmd::Run{"path.create", json::Value(json::Object::from_members({
                                             {"anchors", anchors_to_json(anchors_)},
                                             {"closed", false},
                                             {"notifyPen", true},
                                             {"spread", spread_ref_to_json(*spread_)},
                                         }))}};
  }

  // The position of a new anchor: constrained to 45 degrees from the last
  // one with shift, then snapped; the snapper's guides become the pen's.
  Point snap_point(const ToolContext& ctx, SpreadRef spread, Point at, bool shift) {
    if (shift && !anchors_.empty()) at = constrain_to_45(anchors_.back().p, at);
    SnapQuery query;
    query.spread = spread;
    query.rect = Rect{at.x, at.y, at.x, at.y};
    query.label_point = at;
    query.x_edges = SnapEdges::all();
    query.y_edges = SnapEdges::all();
    query.mode = SnapMode::Point;
    SnapOutcome outcome = snap_rect(ctx, query);
    guides_ = std::move(outcome.overlays);
    if (std::isfinite(outcome.dx)) at.x += outcome.dx;
    if (std::isfinite(outcome.dy)) at.y += outcome.dy;
    return at;
  }

  void reset() {
    target_.reset();
    spread_.reset();
    created_after_.reset();
    anchors_.clear();
    guides_.clear();
    pressed_ = false;
  }

  std::optional<Id> target_;
  std::optional<SpreadRef> spread_;
  std::vector<PenAnchor> anchors_;
  OverlayShapes guides_;
  Point pointer_;
  bool pressed_ = false;
  // The document's last issued id when "path.create" was sent.
  std::optional<Id> created_after_;
};

}  // namespace

std::unique_ptr<Tool> make_pen_tool() { return std::make_unique<PenTool>(); }

}  // namespace pm
