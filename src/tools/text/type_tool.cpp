// The type tools: put the caret into text frames, select text with the
// pointer, drag whole selected table rows or columns, draw new text frames,
// and turn the editing keys into text commands.

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "doc/edit/doc_items.h"
#include "doc/story.h"
#include "geom/finite.h"
#include "tools/frame/frame_tool.h"
#include "tools/layout/canvas_layout.h"
#include "tools/lib/services.h"
#include "tools/lib/tool.h"
#include "tools/lib/tool_kinds.h"

namespace pm {
namespace {

json::Value args_of(std::initializer_list<std::pair<std::string_view, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(std::string(k), v);
  return json::Value(std::move(o));
}

// Whole rows or whole columns of an existing table are selected.
bool whole_rows_or_columns(const Document& doc, const Selection& selection) {
  if (!selection.cells) return false;
  const CellSelection& cells = *selection.cells;
  const Shared<Story> story = story_by_id(doc, cells.story);
  if (!story) return false;
  const auto found = story->tables.find(cells.table);
  if (found == story->tables.end() || !found->second) return false;
  const Table& table = *found->second;
  const CellRange& r = cells.range;
  return (r.c0 == 0 && r.c1 + 1 == table.columns.size()) || (r.r0 == 0 && r.r1 + 1 == table.rows.size());
}

class TypeTool final : public Tool {
 public:
  explicit TypeTool(bool vertical) : vertical_(vertical) {}

  std::string_view id() const override { return vertical_ ? "verticalType" : "type"; }

  ToolCommands pointer(const ToolContext& ctx, const PointerEvent& event) override {
    const Point at{event.x, event.y};
    if (!finite(at)) {
      // Ignored, but a release must still end what the press began.
      return event.kind == PointerKind::Release ? pointer_lost(ctx) : ToolCommands{};
    }
    switch (event.kind) {
      case PointerKind::Press:
      case PointerKind::DoubleClick:
        return press(ctx, at, event.kind == PointerKind::DoubleClick, event.mods);
      case PointerKind::Drag:
        return drag(ctx, at, event.mods);
      case PointerKind::Release:
        return release(ctx, at, event.mods);
      case PointerKind::Hover:
        break;
    }
    return {};
  }

  ToolCommands key(const ToolContext& ctx, ToolKey key, Mods mods) override {
    if (!ctx.selection.text) return {};
    const bool word = mods.alt || mods.ctrl;
    const auto move = [&](std::string_view dir) -> ToolCommands {
      return {tool_cmd::Run{"text.move", args_of({{"dir", dir}, {"extend", mods.shift}, {"word", word}})}};
    };
    switch (key) {
      case ToolKey::Enter:
        // A new paragraph, or with Shift a forced line break (U+2028).
        return {tool_cmd::Run{"text.insert", args_of({{"text", mods.shift ? "\u2028" : "\n"}})}};
      case ToolKey::Escape:
        return {tool_cmd::SwitchTool{"selection"},
                tool_cmd::Run{"text.exitToFrame", json::Value(json::Object{})}};
      case ToolKey::Backspace:
        return {tool_cmd::Run{"text.delete", args_of({{"forward", false}, {"word", mods.alt}})}};
      case ToolKey::Delete:
        return {tool_cmd::Run{"text.delete", args_of({{"forward", true}, {"word", mods.alt}})}};
      case ToolKey::Up:
        return move("up");
      case ToolKey::Down:
        return move("down");
      case ToolKey::Left:
        return move("left");
      case ToolKey::Right:
        return move("right");
      case ToolKey::Home:
        return move("lineStart");
      case ToolKey::End:
        return move("lineEnd");
      case ToolKey::Tab:
        return {tool_cmd::Run{"text.insert", args_of({{"text", "\t"}})}};
    }
    return {};
  }

  ToolCursor cursor(const ToolContext&, double, double, Mods) const override { return ToolCursor::Text; }
  bool is_active() const override { return drawing_; }
  bool edits_text(const ToolContext& ctx) const override { return ctx.selection.text.has_value(); }

  ToolCommands pointer_lost(const ToolContext&) override {
    const bool was_drawing = drawing_;
    pressed_ = in_text_ = rows_drag_ = drawing_ = false;
    if (was_drawing) return {tool_cmd::CancelGesture{}};
    return {};
  }

 private:
  // The point in the coordinates of the spread under it; the canvas point
  // itself when no spread is there.
  static Point spread_point(const ToolContext& ctx, Point at) {
    const auto sp = point_to_spread(ctx.placements, at.x, at.y);
    return sp ? sp->point : at;
  }

  bool moved(const ToolContext& ctx, Point at, bool was_pressed) const {
    return was_pressed && distance(at, press_point_) >= ctx.px(3);
  }

  ToolCommands press(const ToolContext& ctx, Point at, bool double_click, Mods mods) {
    pressed_ = true;
    press_point_ = at;
    drawing_ = in_text_ = rows_drag_ = false;
    const auto hit = tool_item_at(ctx, at.x, at.y);
    if (!hit) return {};
    const Shared<Item> item = item_by_id(ctx.document, hit->item);
    if (!item || std::holds_alternative<Graphic>(item->content) ||
        std::holds_alternative<Group>(item->content))
      return {};
    const Point p = spread_point(ctx, at);
    if (!double_click && !mods.shift && whole_rows_or_columns(ctx.document, ctx.selection)) {
      rows_drag_ = true;
      rows_drag_frame_ = hit->item;
      rows_drag_from_ = p;
      return {};
    }
    in_text_ = true;
    frame_ = hit->item;
    const std::string_view command = double_click ? "text.selectWord"
                                     : mods.shift ? "text.extendTo"
                                                  : "text.placeCaret";
    return {tool_cmd::Run{std::string(command), args_of({{"frame", frame_}, {"point", point_to_json(p)}})}};
  }

  ToolCommands drag(const ToolContext& ctx, Point at, Mods mods) {
    if (!pressed_ || rows_drag_) return {};
    if (in_text_) {
      return {tool_cmd::Run{"text.extendTo",
                            args_of({{"frame", frame_}, {"point", point_to_json(spread_point(ctx, at))}})}};
    }
    if (!drawing_ && distance(at, press_point_) < ctx.px(3)) return {};
    const auto sp = point_to_spread(ctx.placements, press_point_.x, press_point_.y);
    if (!sp) return {};
    const Point b = canvas_to_spread_point_by_ref(ctx.placements, sp->spread, at.x, at.y);
    const Rect rect = drag_rect(sp->point, b, mods.shift, mods.alt);
    ToolCommands out;
    if (!drawing_) {
      drawing_ = true;
      out.emplace_back(tool_cmd::BeginGesture{"Create Text Frame"});
    }
    out.emplace_back(tool_cmd::Step{"frame.create", args_of({{"spread", spread_ref_to_json(sp->spread)},
                                                             {"shape", "rectangle"},
                                                             {"content", "text"},
                                                             {"rect", rect_to_json(rect)},
                                                             {"caret", true},
                                                             {"vertical", vertical_}})});
    return out;
  }

  ToolCommands release(const ToolContext& ctx, Point at, Mods mods) {
    const bool was_pressed = pressed_;
    const bool was_rows_drag = rows_drag_;
    pressed_ = rows_drag_ = false;
    if (was_rows_drag) {
      if (moved(ctx, at, was_pressed)) {
        return {tool_cmd::Run{"table.dropCells", args_of({{"frame", rows_drag_frame_},
                                                          {"from", point_to_json(rows_drag_from_)},
                                                          {"to", point_to_json(spread_point(ctx, at))}})}};
      }
      return {tool_cmd::Run{"text.placeCaret", args_of({{"frame", rows_drag_frame_},
                                                        {"point", point_to_json(rows_drag_from_)}})}};
    }
    if (drawing_) {
      drawing_ = in_text_ = false;
      return {tool_cmd::EndGesture{}};
    }
    if (in_text_) {
      in_text_ = false;
      return {tool_cmd::Run{"text.release", args_of({{"frame", frame_},
                                                     {"point", point_to_json(spread_point(ctx, at))},
                                                     {"moved", moved(ctx, at, was_pressed)},
                                                     {"copy", mods.alt}})}};
    }
    return {};
  }

  bool vertical_;
  bool pressed_ = false;
  Point press_point_;  // canvas
  bool in_text_ = false;
  Id frame_ = 0;
  bool rows_drag_ = false;
  Id rows_drag_frame_ = 0;
  Point rows_drag_from_;  // spread
  bool drawing_ = false;
};

}  // namespace

std::unique_ptr<Tool> make_type_tool(bool vertical) { return std::make_unique<TypeTool>(vertical); }

}  // namespace pm
