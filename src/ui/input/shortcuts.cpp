#include "ui/input/shortcuts.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "base/log.h"
#include "base/strings.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/tool_bridge.h"
#include "platform/dirs.h"
#include "tools/lib/tool.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/document/close_prompt.h"
#include "ui/widgets/widget_core.h"

namespace pm {

namespace {

std::string modifier_text(const ui::KeyModifiers& m) {
  return cat("alt=", m.alt ? "1" : "0", " ctrl=", m.ctrl ? "1" : "0", " shift=", m.shift ? "1" : "0",
             " command=", m.command ? "1" : "0");
}

void select_tool_by_key(UiApp& app, std::string_view tool) {
  json::Object args;
  args.emplace("tool", std::string(tool));
  (void)run_ui_command(app, "tool.select", json::Value(std::move(args)));
}

}  // namespace

bool close_top_popup_on_escape(ImGuiContext& ctx, std::vector<ui::KeyEvent>& events) {
  if (ctx.OpenPopupStack.empty()) return false;
  const auto escape = std::find_if(events.begin(), events.end(), [](const ui::KeyEvent& e) {
    return e.pressed && !e.repeat && e.key == ui::Key::Escape;
  });
  if (escape == events.end()) return false;
  // Dialogs, the about box and the close question answer Escape themselves.
  const ImGuiWindow* top = ctx.OpenPopupStack.back().Window;
  if (top != nullptr && (top->Flags & ImGuiWindowFlags_Modal) != 0) return false;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(&ctx);
  ImGui::ClosePopupToLevel(ctx.OpenPopupStack.Size - 1, true);
  // Nor does the toolkit report the press this frame (a dialog under a
  // list it opened would take it as Cancel).
  (void)widget::take_key_press(ImGuiKey_Escape);
  ImGui::SetCurrentContext(previous);
  events.erase(escape);
  return true;
}

void dispatch_shortcuts(UiApp& app, ImGuiContext& ctx) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(&ctx);
  const bool focused = ImGui::GetIO().WantTextInput;
  ImGui::SetCurrentContext(previous);
  std::vector<ui::KeyEvent> events = ui::frame_key_events(ctx);
  // The pick list or menu on top takes Escape before the text, the tool, a
  // dialog or a shortcut does; the rest of the frame no longer sees it.
  if (close_top_popup_on_escape(ctx, events)) ui::set_frame_key_events(ctx, events);
  dispatch_key_events(app, events, focused);
}

void dispatch_key_events(UiApp& app, const std::vector<ui::KeyEvent>& events, bool text_field_focused) {
  // Escape answers the close question with Cancel and closes any dialog,
  // whatever has the keyboard; while either is up no shortcut runs.
  if (cancel_close_prompt_on_escape(app, events) || app.close_prompt) return;
  if (close_dialog_on_escape(app, events)) return;
  if (text_field_focused || app.open_dialog || app.palette_query) return;
  const bool typing = tool_edits_text(app.engine);
  for (const ui::KeyEvent& event : events) {
    if (!event.pressed || event.repeat) continue;
    // A key that typed into the story is text, not a shortcut (AltGr comes
    // as Ctrl+Alt on some layouts: its "@" or "#" must not also run one).
    if (typing && !event.typed.empty()) continue;
    const ui::KeyModifiers& mods = event.modifiers;
    std::optional<std::string> matched;
    for (const auto& [id, text] : shortcut_table(app)) {
      // Delete belongs to the canvas and the text, never to "edit.clear";
      // while typing, the text keeps plain keys, and the clipboard's
      // shortcuts take its selection as their menu entries do.
      if (id == "edit.clear") continue;
      std::optional<KeyShortcut> s = parse_shortcut(text);
      if (!s) continue;
      if (typing && !s->command && !s->alt) continue;
      if (s->key == event.key && s->command == mods.command && s->shift == mods.shift && s->alt == mods.alt) {
        matched = id;
        break;
      }
    }
    if (matched) {
      activate_menu_entry(app, *matched, json::Value());
      continue;
    }
    if (mods.command || mods.alt || typing) continue;
    std::string text = cat(mods.shift ? "Shift+" : "", ui::key_name(event.key));
    if (std::optional<std::string_view> tool = default_tool_shortcuts(text)) {
      log::debug("pressmere_ui::menus", cat("tool shortcut ", text, " -> ", *tool));
      if (platform::env("PRESSMERE_DEBUG_KEYS")) {
        std::string line = cat("tool shortcut ", text, " (", ui::key_name(event.key), ", ",
                               modifier_text(mods), ") -> ", *tool, "\n");
        std::fputs(line.c_str(), stderr);
      }
      select_tool_by_key(app, *tool);
    } else if (event.key == ui::Key::Escape) {
      Tool* tool = app.engine.tool.get();
      if (tool != nullptr && tool->id() != "selection" && !tool->is_active())
        select_tool_by_key(app, "selection");
    }
  }
}

}  // namespace pm
