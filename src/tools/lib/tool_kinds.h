#pragma once
// The makers of each tool kind, which `create_tool` dispatches to. Each
// returns a tool in its starting state for an id of its own kind.

#include <memory>
#include <string_view>

#include "tools/lib/tool.h"

namespace pm {

std::unique_ptr<Tool> make_selection_tool(bool direct);      // select/
std::unique_ptr<Tool> make_type_tool(bool vertical);         // text/
std::unique_ptr<Tool> make_frame_tool(std::string_view id);  // frame/: frames, shapes, line
std::unique_ptr<Tool> make_pen_tool();                       // pen/
std::unique_ptr<Tool> make_anchor_tool(
    std::string_view id);                  // pen/: addAnchor, scissors, deleteAnchor, convertDirection
std::unique_ptr<Tool> make_pencil_tool();  // pencil/
std::unique_ptr<Tool> make_smooth_erase_tool(std::string_view id);  // pencil/: smooth, erase
std::unique_ptr<Tool> make_gradient_tool(std::string_view id);   // gradient/: gradientSwatch, gradientFeather
std::unique_ptr<Tool> make_transform_tool(std::string_view id);  // transform/: rotate, scale, shear
std::unique_ptr<Tool> make_eyedropper_tool();                    // transform/
std::unique_ptr<Tool> make_hand_tool();                          // nav/
std::unique_ptr<Tool> make_zoom_tool();                          // nav/
std::unique_ptr<Tool> make_place_gun_tool();                     // nav/
std::unique_ptr<Tool> make_page_tool();                          // nav/
std::unique_ptr<Tool> make_type_on_path_tool();                  // nav/
std::unique_ptr<Tool> make_gap_tool();                           // nav/
std::unique_ptr<Tool> make_conveyor_tool(bool placer);           // nav/

}  // namespace pm
