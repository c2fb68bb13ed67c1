// The anchor-point tools: add an anchor on a segment, split a path with the
// scissors, delete an anchor, and convert an anchor between corner and
// smooth (a click) or pull new symmetric handles out of it (a drag).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/edit/doc_items.h"
#include "geom/measure.h"
#include "tools/layout/canvas_layout.h"
#include "tools/lib/services.h"
#include "tools/lib/tool.h"
#include "tools/lib/tool_kinds.h"
#include "tools/select/path_points.h"

namespace pm {
namespace {

enum class AnchorToolMode : std::uint8_t { AddAnchor, Scissors, DeleteAnchor, ConvertDirection };

constexpr std::string_view mode_id(AnchorToolMode mode) {
  switch (mode) {
    case AnchorToolMode::AddAnchor:
      return "addAnchor";
    case AnchorToolMode::Scissors:
      return "scissors";
    case AnchorToolMode::DeleteAnchor:
      return "deleteAnchor";
    case AnchorToolMode::ConvertDirection:
      return "convertDirection";
  }
  return "addAnchor";
}

AnchorToolMode mode_from_id(std::string_view id) {
  if (id == "scissors") return AnchorToolMode::Scissors;
  if (id == "deleteAnchor") return AnchorToolMode::DeleteAnchor;
  if (id == "convertDirection") return AnchorToolMode::ConvertDirection;
  return AnchorToolMode::AddAnchor;
}

// The selected items in selection order, or else the item under the pointer.
std::vector<Id> candidate_items(const ToolContext& ctx, double x, double y) {
  if (!ctx.selection.items.empty()) return ctx.selection.items;
  if (const std::optional<ToolHit> hit = tool_item_at(ctx, x, y)) return {hit->item};
  return {};
}

// An item's own coordinates to the canvas.
std::optional<Affine> item_to_canvas(const ToolContext& ctx, const Item& item) {
  const std::optional<Affine> parent = item_canvas_transform(ctx, item.id);
  if (!parent) return std::nullopt;
  return affine_multiply(*parent, item.xf);
}

// A canvas point in the coordinates of the spread that holds `item`, so that
// the path commands read it where the item lies even when the pointer is
// nearer another spread.
Point to_item_spread(const ToolContext& ctx, Id item, Point canvas) {
  if (const std::optional<ItemLocation> loc = find_item_location(ctx.document, item))
    return canvas_to_spread_point_by_ref(ctx.placements, SpreadRef{loc->list, loc->spread}, canvas.x,
                                         canvas.y);
  return canvas;
}

// The first candidate with a segment within `r` canvas points of the
// pointer, measured in the item's own units.
std::optional<Id> segment_at(const ToolContext& ctx, const std::vector<Id>& candidates, Point at, double r) {
  for (const Id id : candidates) {
    const Shared<Item> item = item_by_id(ctx.document, id);
    if (!item) continue;
    const std::optional<Affine> m = item_to_canvas(ctx, *item);
    if (!m) continue;
    const std::optional<Affine> inverse = affine_invert(*m);
    if (!inverse) continue;
    const std::optional<PathPosition> nearest = nearest_path_position(item->path, inverse->apply(at));
    if (nearest && nearest->distance <= r * std::sqrt(std::abs(inverse->determinant()))) return id;
  }
  return std::nullopt;
}

json::Value anchor_args(Id item, std::size_t subpath, std::size_t anchor) {
  return json::Value(json::Object::from_members({{"anchor", anchor}, {"id", item}, {"subpath", subpath}}));
}

class AnchorTool final : public Tool {
 public:
  explicit AnchorTool(AnchorToolMode mode) : mode_(mode) {}
  std::string_view id() const override { return mode_id(mode_); }

  ToolCommands pointer(const ToolContext& ctx, const PointerEvent& event) override {
    if (!std::isfinite(event.x) || !std::isfinite(event.y)) return {};
    const Point at{event.x, event.y};
    switch (event.kind) {
      case PointerKind::Press:
        return press(ctx, at);
      case PointerKind::Drag:
        return drag(ctx, at);
      case PointerKind::Release:
        return release();
      default:
        return {};
    }
  }

  ToolCommands pointer_lost(const ToolContext&) override {
    const std::optional<Phase> phase = phase_;
    phase_.reset();
    if (phase == Phase::Converting) return {tool_cmd::CancelGesture{}};
    return {};
  }

  ToolCursor cursor(const ToolContext&, double, double, Mods) const override {
    return mode_ == AnchorToolMode::Scissors ? ToolCursor::Crosshair : ToolCursor::Pen;
  }
  bool is_active() const override { return phase_ == Phase::Converting; }

 private:
  enum class Phase : std::uint8_t { Pending, Converting };

  ToolCommands press(const ToolContext& ctx, Point at) {
    if (!point_to_spread(ctx.placements, at.x, at.y)) return {};
    const std::vector<Id> candidates = candidate_items(ctx, at.x, at.y);
    const double r = ctx.px(5);
    switch (mode_) {
      case AnchorToolMode::AddAnchor:
      case AnchorToolMode::Scissors: {
        const std::optional<Id> item = segment_at(ctx, candidates, at, r);
        if (!item) return {};
        json::Object args = json::Object::from_members(
            {{"at", point_to_json(to_item_spread(ctx, *item, at))}, {"id", *item}});
        if (mode_ == AnchorToolMode::Scissors)
          return {tool_cmd::Run{"path.split", json::Value(std::move(args))}};
        args.insert_or_assign("tolerance", r);
        return {tool_cmd::Run{"path.addAnchor", json::Value(std::move(args))}};
      }
      case AnchorToolMode::DeleteAnchor:
      case AnchorToolMode::ConvertDirection: {
        // Only an anchor point counts; a press on a direction handle does nothing.
        const std::optional<PathPointHit> hit = path_point_at(ctx, candidates, at);
        if (!hit || hit->part != PathPart::Point) return {};
        if (mode_ == AnchorToolMode::DeleteAnchor)
          return {tool_cmd::Run{"path.deleteAnchor", anchor_args(hit->item, hit->subpath, hit->anchor)}};
        press_ = at;
        hit_ = *hit;
        phase_ = Phase::Pending;
        return {};
      }
    }
    return {};
  }

  ToolCommands drag(const ToolContext& ctx, Point at) {
    if (!phase_) return {};
    ToolCommands out;
    if (phase_ == Phase::Pending) {
      if (distance(at, press_) < ctx.px(3)) return {};
      if (!point_to_spread(ctx.placements, at.x, at.y)) return {};
      out.push_back(tool_cmd::BeginGesture{"Convert Direction Point"});
      phase_ = Phase::Converting;
    }
    json::Value args = anchor_args(hit_.item, hit_.subpath, hit_.anchor);
    args.as_object().insert_or_assign("to", point_to_json(to_item_spread(ctx, hit_.item, at)));
    out.push_back(tool_cmd::Step{"path.convertAnchor", std::move(args)});
    return out;
  }

  ToolCommands release() {
    const std::optional<Phase> phase = phase_;
    phase_.reset();
    if (phase == Phase::Pending)
      return {tool_cmd::Run{"path.convertAnchor", anchor_args(hit_.item, hit_.subpath, hit_.anchor)}};
    if (phase == Phase::Converting) return {tool_cmd::EndGesture{}};
    return {};
  }

  AnchorToolMode mode_;
  std::optional<Phase> phase_;
  Point press_;
  PathPointHit hit_;
};

}  // namespace

std::unique_ptr<Tool> make_anchor_tool(std::string_view id) {
  return std::make_unique<AnchorTool>(mode_from_id(id));
}

}  // namespace pm
