#pragma once
// Where typed keys go after a click outside the canvas. A click on a
// panel's button, checkbox or list leaves the keys with the canvas the user
// was working in, as a layout program does; a text field keeps them while
// it is edited, and a popup or a dialog while it is open.

#include <imgui.h>

struct ImGuiWindow;

namespace pm::canvas {

// The canvas drawn in `window` has the keys this frame.
void note_canvas_has_keys(ImGuiContext& ctx, const ImGuiWindow& window);

// Once a frame, after every window is drawn: when another window took the
// keys with a click that left nothing being edited and no popup open, they
// go back to the canvas that had them. Not from the story editor, which
// edits text of its own.
void return_keys_to_canvas(ImGuiContext& ctx);

}  // namespace pm::canvas
