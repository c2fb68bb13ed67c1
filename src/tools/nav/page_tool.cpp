// The page tool: a click on a document page opens that page's size dialog.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "tools/layout/canvas_layout.h"
#include "tools/lib/tool.h"
#include "tools/lib/tool_kinds.h"

namespace pm {
namespace {

class PageTool final : public Tool {
 public:
  std::string_view id() const override { return "page"; }

  ToolCommands pointer(const ToolContext& ctx, const PointerEvent& event) override {
    if (event.kind != PointerKind::Release || !std::isfinite(event.x) || !std::isfinite(event.y)) return {};
    const auto sp = point_to_spread(ctx.placements, event.x, event.y);
    if (!sp || sp->spread.kind != SpreadList::Doc || !(sp->point.y >= 0)) return {};
    const auto& spreads = ctx.document.spreads;
    if (sp->spread.index >= spreads.size() || !spreads[sp->spread.index]) return {};
    std::uint64_t before = 0;  // pages of the spreads before this one
    for (std::size_t i = 0; i < sp->spread.index; ++i)
      if (spreads[i]) before += spreads[i]->pages.size();
    const auto& pages = spreads[sp->spread.index]->pages;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const Page& page = pages[i];
      if (page.x <= sp->point.x && sp->point.x < page.x + page.width && sp->point.y < page.height) {
        json::Object fields;
        fields.insert_or_assign("pages", json::Value(json::Array{json::Value(before + i + 1)}));
        fields.insert_or_assign("width", json::Value(page.width));
        fields.insert_or_assign("height", json::Value(page.height));
        return {tool_cmd::ShowDialog{"cmd:layout.pageSize", json::Value(std::move(fields))}};
      }
    }
    return {};
  }
};

}  // namespace

std::unique_ptr<Tool> make_page_tool() { return std::make_unique<PageTool>(); }

}  // namespace pm
