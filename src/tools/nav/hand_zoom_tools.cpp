// The hand and zoom tools: they move the canvas view and never the document.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "geom/finite.h"
#include "tools/lib/services.h"
#include "tools/lib/tool.h"
#include "tools/lib/tool_kinds.h"

namespace pm {
namespace {

ToolCommand view(std::string_view key, json::Value value,
                 std::optional<std::pair<std::string_view, json::Value>> extra = std::nullopt) {
  json::Object request;
  request.insert_or_assign(std::string(key), std::move(value));
  if (extra) request.insert_or_assign(std::string(extra->first), std::move(extra->second));
  return tool_cmd::View{json::Value(std::move(request))};
}

ToolCommand power_zoom(std::string_view phase, Point at) {
  return view("powerZoom", json::Value(phase), std::pair{std::string_view("at"), point_to_json(at)});
}

class HandTool final : public Tool {
 public:
  std::string_view id() const override { return "hand"; }

  ToolCommands pointer(const ToolContext& ctx, const PointerEvent& event) override {
    const Point at{event.x, event.y};
    if (!finite(at)) return event.kind == PointerKind::Release ? pointer_lost(ctx) : ToolCommands{};
    switch (event.kind) {
      case PointerKind::Press:
        anchor_ = at;
        power_zoom_ = event.mods.alt;
        if (power_zoom_) return {power_zoom("start", at)};
        return {};
      case PointerKind::Drag:
        if (power_zoom_) return {power_zoom("move", at)};
        // The view follows the pointer, so the anchor stays the press point.
        if (anchor_) return {view("pan", point_to_json((at - *anchor_) * ctx.zoom))};
        return {};
      case PointerKind::Release:
        anchor_.reset();
        if (power_zoom_) {
          power_zoom_ = false;
          return {power_zoom("end", at)};
        }
        return {};
      case PointerKind::Hover:
      case PointerKind::DoubleClick:
        break;
    }
    return {};
  }

  ToolCursor cursor(const ToolContext&, double, double, Mods) const override {
    return anchor_ ? ToolCursor::HandGrabbing : ToolCursor::Hand;
  }
  bool is_active() const override { return anchor_.has_value(); }

  ToolCommands pointer_lost(const ToolContext&) override {
    const std::optional<Point> anchor = std::exchange(anchor_, std::nullopt);
    if (!std::exchange(power_zoom_, false) || !anchor) return {};
    return {power_zoom("end", *anchor)};
  }

 private:
  std::optional<Point> anchor_;  // canvas: the press point during a drag
  bool power_zoom_ = false;
};

class ZoomTool final : public Tool {
 public:
  std::string_view id() const override { return "zoom"; }

  ToolCommands pointer(const ToolContext& ctx, const PointerEvent& event) override {
    const Point at{event.x, event.y};
    if (!finite(at)) return event.kind == PointerKind::Release ? pointer_lost(ctx) : ToolCommands{};
    switch (event.kind) {
      case PointerKind::Press:
        press_point_ = at;
        start_zoom_ = ctx.zoom;
        phase_ = Phase::Pressed;
        return {};
      case PointerKind::Drag:
        return scrub(ctx, at);
      case PointerKind::Release: {
        const Phase was = std::exchange(phase_, Phase::Idle);
        if (was == Phase::Scrubbing) return {};
        return {zoom_at(at, event.mods.alt ? 0.5 : 2.0)};
      }
      case PointerKind::Hover:
      case PointerKind::DoubleClick:
        break;
    }
    return {};
  }

  ToolCursor cursor(const ToolContext&, double, double, Mods mods) const override {
    return mods.alt ? ToolCursor::ZoomOut : ToolCursor::ZoomIn;
  }
  bool is_active() const override { return phase_ == Phase::Scrubbing; }

  ToolCommands pointer_lost(const ToolContext&) override {
    phase_ = Phase::Idle;
    return {};
  }

 private:
  enum class Phase : std::uint8_t { Idle, Pressed, Scrubbing };
  static constexpr double kMinZoom = 0.05;
  static constexpr double kMaxZoom = 40;
  static constexpr double kPixelsPerE = 150;  // scrub distance that multiplies the zoom by e

  static ToolCommand zoom_at(Point at, double factor) {
    return view("zoomAt", point_to_json(at),
                std::pair{std::string_view("factor"),
                          std::isfinite(factor) ? json::Value(factor) : json::Value(nullptr)});
  }

  ToolCommands scrub(const ToolContext& ctx, Point at) {
    if (phase_ == Phase::Idle) return {};
    // Screen pixels right of the press; the canvas keeps the press point
    // fixed while it zooms, so the current zoom measures it.
    const double f = (at.x - press_point_.x) * ctx.zoom;
    if (phase_ == Phase::Pressed && std::fabs(f) < 3) return {};
    phase_ = Phase::Scrubbing;
    const double target = std::min(kMaxZoom, std::max(kMinZoom, start_zoom_ * std::exp(f / kPixelsPerE)));
    return {zoom_at(press_point_, target / std::max(ctx.zoom, 1e-9))};
  }

  Point press_point_;  // canvas
  double start_zoom_ = 1;
  Phase phase_ = Phase::Idle;
};

}  // namespace

std::unique_ptr<Tool> make_hand_tool() { return std::make_unique<HandTool>(); }
std::unique_ptr<Tool> make_zoom_tool() { return std::make_unique<ZoomTool>(); }

}  // namespace pm
