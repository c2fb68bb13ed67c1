#pragma once
// Queries of the input of the frame being drawn: the first key pressed,
// the files dropped on the window, the key events in order and the
// modifier bytes of pointer events. Each returns a copy; none consumes the
// input.

#include <imgui.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ui/lib/key_events.h"

namespace pm::ui {

// The first key event of the frame that is a press (a repeat counts).
std::optional<KeyEvent> first_key_press(ImGuiContext& ctx);
// The frame's key events, in order.
std::vector<KeyEvent> frame_events(ImGuiContext& ctx);

// The window stores what was dropped on it this frame; readers get the
// paths as text, invalid sequences replaced by U+FFFD.
void set_dropped_files(ImGuiContext& ctx, std::vector<std::filesystem::path> paths);
std::vector<std::string> dropped_file_paths(ImGuiContext& ctx);

// Shift, alt, command, ctrl: 1 while held. The command modifier is the Ctrl
// key on this platform.
std::array<std::uint8_t, 4> current_modifiers(ImGuiContext& ctx);
// The same four followed by the caller's byte.
std::array<std::uint8_t, 5> current_modifiers(ImGuiContext& ctx, std::uint8_t extra);

}  // namespace pm::ui
