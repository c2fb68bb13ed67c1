#include "ui/canvas/pointer/keyboard_home.h"

#include <imgui_internal.h>

#include <optional>
#include <string_view>

#include "ui/lib/toolkit.h"

namespace pm::canvas {

namespace {

ImGuiID keys_home_key() { return ImHashStr("canvas_keys_home"); }

bool is_story_editor(const ImGuiWindow& root) {
  return std::string_view(root.Name).ends_with("###story_editor");
}

}  // namespace

void note_canvas_has_keys(ImGuiContext& ctx, const ImGuiWindow& window) {
  ui::memory_insert_temp(ctx, keys_home_key(), window.RootWindow->ID);
}

void return_keys_to_canvas(ImGuiContext& ctx) {
  const ImGuiWindow* focused = ctx.NavWindow;
  if (focused == nullptr) return;
  const ImGuiWindow& root = *focused->RootWindow;
  const std::optional<ImGuiID> home = ui::memory_get_temp<ImGuiID>(ctx, keys_home_key());
  if (!home || root.ID == *home) return;
  if (is_story_editor(root)) {
    // Typing moved to the story editor: a click elsewhere leaves it be.
    ui::memory_remove_temp(ctx, keys_home_key());
    return;
  }
  // Something is being edited or chosen, or the click has not ended.
  if (!ctx.OpenPopupStack.empty() || ctx.ActiveId != 0 || ctx.IO.WantTextInput) return;
  for (bool down : ctx.IO.MouseDown)
    if (down) return;
  if ((root.Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Modal)) != 0) return;
  ImGuiWindow* canvas = ImGui::FindWindowByID(*home);
  if (canvas == nullptr || !canvas->WasActive) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(&ctx);
  ImGui::FocusWindow(canvas);
  ImGui::SetCurrentContext(previous);
}

}  // namespace pm::canvas
