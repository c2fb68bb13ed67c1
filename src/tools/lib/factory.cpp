#include <string>
#include <utility>

#include "tools/lib/tool.h"
#include "tools/lib/tool_kinds.h"

namespace pm {
namespace {

// The tool-box entries without behaviour of their own, and the fallback for
// ids no tool has.
class IdOnlyTool final : public Tool {
 public:
  explicit IdOnlyTool(std::string id) : id_(std::move(id)) {}
  std::string_view id() const override { return id_; }

 private:
  std::string id_;
};

}  // namespace

std::unique_ptr<Tool> create_tool(std::string_view id) {
  if (id == "selection") return make_selection_tool(false);
  if (id == "directSelection") return make_selection_tool(true);
  if (id == "type") return make_type_tool(false);
  if (id == "verticalType") return make_type_tool(true);
  if (id == "rectangleFrame" || id == "ellipseFrame" || id == "polygonFrame" || id == "rectangle" ||
      id == "ellipse" || id == "polygon" || id == "line")
    return make_frame_tool(id);
  if (id == "pen") return make_pen_tool();
  if (id == "addAnchor" || id == "scissors" || id == "deleteAnchor" || id == "convertDirection")
    return make_anchor_tool(id);
  if (id == "pencil") return make_pencil_tool();
  if (id == "smooth" || id == "erase") return make_smooth_erase_tool(id);
  if (id == "gradientSwatch" || id == "gradientFeather") return make_gradient_tool(id);
  if (id == "rotate" || id == "scale" || id == "shear") return make_transform_tool(id);
  if (id == "eyedropper") return make_eyedropper_tool();
  if (id == "hand") return make_hand_tool();
  if (id == "zoom") return make_zoom_tool();
  if (id == "placeGun") return make_place_gun_tool();
  if (id == "page") return make_page_tool();
  if (id == "typeOnPath") return make_type_on_path_tool();
  if (id == "gap") return make_gap_tool();
  if (id == "contentCollector") return make_conveyor_tool(false);
  if (id == "contentPlacer") return make_conveyor_tool(true);
  const std::optional<ToolInfo> info = find_tool_info(id);
  return std::make_unique<IdOnlyTool>(std::string(info ? info->id : std::string_view("selection")));
}

}  // namespace pm
