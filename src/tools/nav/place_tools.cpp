// The place gun, which drops loaded content into a frame or a drawn
// rectangle, and the content collector and placer, which move objects
// through the conveyor.

#include <cmath>
#include <memory>
#include <utility>
#include <variant>

#include "doc/edit/doc_items.h"
#include "tools/layout/canvas_layout.h"
#include "tools/lib/services.h"
#include "tools/lib/tool.h"
#include "tools/lib/tool_kinds.h"

namespace pm {
namespace {

json::Value number(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(nullptr); }

class PlaceGunTool final : public Tool {
 public:
  std::string_view id() const override { return "placeGun"; }

  ToolCommands pointer(const ToolContext& ctx, const PointerEvent& event) override {
    const Point at{event.x, event.y};
    switch (event.kind) {
      case PointerKind::Press:
        if (!std::isfinite(at.x) || !std::isfinite(at.y)) return {};
        pressed_ = true;
        start_ = current_ = at;
        return {};
      case PointerKind::Drag:
        if (pressed_ && std::isfinite(at.x) && std::isfinite(at.y)) current_ = at;
        return {};
      case PointerKind::Release:
        if (!pressed_) return {};
        pressed_ = false;
        // A release at no real position drops nothing.
        if (!std::isfinite(at.x) || !std::isfinite(at.y)) return {};
        return drop(ctx, at);
      case PointerKind::Hover:
      case PointerKind::DoubleClick:
        break;
    }
    return {};
  }

  OverlayShapes overlay(const ToolContext&) const override {
    if (!pressed_) return {};
    return {overlay::MarqueeRect{start_, current_}};
  }
  ToolCursor cursor(const ToolContext&, double, double, Mods) const override { return ToolCursor::Place; }
  ToolCommands pointer_lost(const ToolContext&) override {
    pressed_ = false;
    return {};
  }

 private:
  ToolCommands drop(const ToolContext& ctx, Point at) const {
    const auto sp = point_to_spread(ctx.placements, start_.x, start_.y);
    if (!sp) return {};
    // A click on an empty or graphic frame fills that frame.
    if (distance(at, start_) < ctx.px(3)) {
      if (const auto hit = tool_item_at(ctx, start_.x, start_.y)) {
        const Shared<Item> item = item_by_id(ctx.document, hit->item);
        if (item && (std::holds_alternative<Unassigned>(item->content) ||
                     std::holds_alternative<Graphic>(item->content))) {
          json::Object args;
          args.insert_or_assign("frame", json::Value(hit->item));
          return {tool_cmd::Run{"place.drop", json::Value(std::move(args))}};
        }
      }
    }
    const Point a = sp->point;
    const SpreadPlacement* placement = find_placement(ctx.placements, sp->spread);
    const auto inverse = affine_invert(placement ? placement->transform : Affine{});
    Point b = inverse ? inverse->apply(at) : at;
    if (!std::isfinite(b.x)) b.x = a.x;
    if (!std::isfinite(b.y)) b.y = a.y;
    json::Object args;
    args.insert_or_assign("spread", spread_ref_to_json(sp->spread));
    args.insert_or_assign("x", number(a.x));
    args.insert_or_assign("y", number(a.y));
    args.insert_or_assign("rect", rect_to_json(normalized(Rect{a.x, a.y, b.x, b.y})));
    return {tool_cmd::Run{"place.drop", json::Value(std::move(args))}};
  }

  bool pressed_ = false;
  Point start_;    // canvas
  Point current_;  // canvas
};

class ConveyorTool final : public Tool {
 public:
  explicit ConveyorTool(bool placer) : placer_(placer) {}

  std::string_view id() const override { return placer_ ? "contentPlacer" : "contentCollector"; }

  ToolCommands pointer(const ToolContext& ctx, const PointerEvent& event) override {
    if (event.kind != PointerKind::Press || !std::isfinite(event.x) || !std::isfinite(event.y)) return {};
    json::Object args;
    if (!placer_) {
      const auto hit = tool_item_at(ctx, event.x, event.y);
      if (!hit) return {};
      args.insert_or_assign("ids", json::Value(json::Array{json::Value(hit->item)}));
      return {tool_cmd::Run{"conveyor.collect", json::Value(std::move(args))}};
    }
    const auto sp = point_to_spread(ctx.placements, event.x, event.y);
    if (!sp) return {};
    args.insert_or_assign("spread", spread_ref_to_json(sp->spread));
    args.insert_or_assign("x", number(sp->point.x));
    args.insert_or_assign("y", number(sp->point.y));
    args.insert_or_assign("keep", json::Value(event.mods.alt));  // Alt keeps it on the conveyor
    return {tool_cmd::Run{"conveyor.place", json::Value(std::move(args))}};
  }

  ToolCursor cursor(const ToolContext&, double, double, Mods) const override { return ToolCursor::Crosshair; }

 private:
  bool placer_;
};

}  // namespace

std::unique_ptr<Tool> make_place_gun_tool() { return std::make_unique<PlaceGunTool>(); }
std::unique_ptr<Tool> make_conveyor_tool(bool placer) { return std::make_unique<ConveyorTool>(placer); }

}  // namespace pm
