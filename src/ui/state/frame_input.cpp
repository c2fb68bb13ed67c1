#include "ui/state/frame_input.h"

#include <imgui_internal.h>

#include "base/utf8.h"
#include "ui/lib/toolkit.h"

namespace pm::ui {

namespace {
const ImGuiID kDroppedId = global_id("pm.frame.dropped_files");
}

std::optional<KeyEvent> first_key_press(ImGuiContext& ctx) {
  for (const KeyEvent& e : frame_key_events(ctx))
    if (e.pressed) return e;
  return std::nullopt;
}

std::vector<KeyEvent> frame_events(ImGuiContext& ctx) { return frame_key_events(ctx); }

void set_dropped_files(ImGuiContext& ctx, std::vector<std::filesystem::path> paths) {
  memory_insert_temp(ctx, kDroppedId, std::move(paths));
}

std::vector<std::string> dropped_file_paths(ImGuiContext& ctx) {
  std::vector<std::string> out;
  auto paths = memory_get_temp<std::vector<std::filesystem::path>>(ctx, kDroppedId);
  if (paths)
    for (const std::filesystem::path& p : *paths) out.push_back(utf8_from_path(p));
  return out;
}

std::array<std::uint8_t, 4> current_modifiers(ImGuiContext& ctx) {
  const ImGuiIO& io = ctx.IO;
  auto b = [](bool on) { return static_cast<std::uint8_t>(on ? 1 : 0); };
  return {b(io.KeyShift), b(io.KeyAlt), b(io.KeyCtrl), b(io.KeyCtrl)};
}

std::array<std::uint8_t, 5> current_modifiers(ImGuiContext& ctx, std::uint8_t extra) {
  auto four = current_modifiers(ctx);
  return {four[0], four[1], four[2], four[3], extra};
}

}  // namespace pm::ui
