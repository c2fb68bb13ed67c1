#pragma once
// The contextual task bar: a framed floating row that follows the selection
// on the canvas with the text controls (while text is edited or a single
// text frame is selected) or the object controls.

#include <imgui.h>

namespace pm {

struct UiApp;

inline constexpr float kTaskBarRowHeight = 36;
inline constexpr double kTaskBarSizeMin = 0.1;  // points
inline constexpr double kTaskBarSizeMax = 1296;

// Where the bar's top-left corner goes for a selection and canvas
// rectangle (x0, y0, x1, y1 on screen) and the bar's width.
ImVec2 task_bar_position(ImVec4 selection, ImVec4 canvas, float width);

// Draws the bar by the selection when the "taskBar" flag is on and there
// is something selected.
void place_task_bar(UiApp& app, ImVec4 selection, ImVec4 canvas);
// The row inside the bar's frame.
void task_bar_row(UiApp& app, ImU32 icon_color, bool editing);
// The three dots at the row's end and their menu.
void task_bar_more_button(UiApp& app);
// The text controls; `editing`: a caret or text range rather than a frame.
void show_task_bar(UiApp& app, bool editing);
// The object controls.
void show_graphic_task_bar(UiApp& app);

}  // namespace pm
