// The type-on-a-path tool: a click on a path or shape without content puts
// text on it and hands over to the type tool.

#include <cmath>
#include <memory>
#include <utility>
#include <variant>

#include "doc/edit/doc_items.h"
#include "tools/lib/services.h"
#include "tools/lib/tool.h"
#include "tools/lib/tool_kinds.h"

namespace pm {
namespace {

class TypeOnPathTool final : public Tool {
 public:
  std::string_view id() const override { return "typeOnPath"; }

  ToolCommands pointer(const ToolContext& ctx, const PointerEvent& event) override {
    if (event.kind != PointerKind::Release || !std::isfinite(event.x) || !std::isfinite(event.y)) return {};
    const auto hit = tool_item_at(ctx, event.x, event.y);
    if (!hit) return {};
    const Shared<Item> item = item_by_id(ctx.document, hit->item);
    if (!item || !std::holds_alternative<Unassigned>(item->content)) return {};
    json::Object args;
    args.insert_or_assign("id", json::Value(hit->item));
    return {tool_cmd::Run{"type.onPath", json::Value(std::move(args))}, tool_cmd::SwitchTool{"type"}};
  }

  ToolCursor cursor(const ToolContext&, double, double, Mods) const override { return ToolCursor::Text; }
};

}  // namespace

std::unique_ptr<Tool> make_type_on_path_tool() { return std::make_unique<TypeOnPathTool>(); }

}  // namespace pm
