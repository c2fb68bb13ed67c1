#include "ui/input/shortcuts.h"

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
#include "ui/menus/menu_activate.h"
#include "ui/state/action_table.h"

namespace pm {

namespace {

std::vector<std::string_view> split_plus(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t plus = text.find('+', start);
    if (plus == std::string_view::npos) plus = text.size();
    if (plus > start) words.push_back(text.substr(start, plus - start));
    start = plus + 1;
  }
  return words;
}

bool holds(const std::vector<std::string_view>& words, std::string_view word) {
  for (std::string_view w : words)
    if (w == word) return true;
  return false;
}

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

std::optional<KeyShortcut> parse_shortcut(std::string_view text) {
  KeyShortcut out;
  std::optional<ui::Key> key;
  for (std::string_view word : split_plus(text)) {
    if (word == "Cmd") {
      out.command = true;
    } else if (word == "Ctrl") {
      out.ctrl = true;
    } else if (word == "Alt") {
      out.alt = true;
    } else if (word == "Shift") {
      out.shift = true;
    } else {
      key = ui::key_from_name(word);
    }
  }
  // "+" separates words, so a trailing "+-" can only mean the minus key.
  if (text == "-" || text.ends_with("+-")) key = ui::Key::Minus;
  if (!key) return std::nullopt;
  out.key = *key;
  return out;
}

std::string format_shortcut(const KeyShortcut& shortcut) {
  std::string out;
  if (shortcut.command) out += "Cmd+";
  if (shortcut.alt) out += "Alt+";
  if (shortcut.shift) out += "Shift+";
  out += ui::key_name(shortcut.key);
  return out;
}

std::string shortcut_display_text(std::string_view text) {
  std::string_view key, modifiers;
  if (text.ends_with('+')) {
    std::size_t end = text.find_last_not_of('+');
    modifiers = end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
    key = "+";
  } else if (std::size_t plus = text.rfind('+'); plus != std::string_view::npos) {
    modifiers = text.substr(0, plus);
    key = text.substr(plus + 1);
  } else {
    key = text;
  }
  std::vector<std::string_view> words = split_plus(modifiers);
  std::string out;
  if (holds(words, "Ctrl")) out += "Ctrl+";
  if (holds(words, "Alt")) out += "Alt+";
  if (holds(words, "Shift")) out += "Shift+";
  if (holds(words, "Cmd") && !holds(words, "Ctrl")) out += "Ctrl+";
  out += key;
  return out;
}

std::optional<std::string> effective_shortcut(const UiApp& app, std::string_view id) {
  const auto& overrides = app.state.shortcuts;
  if (auto it = overrides.find(std::string(id)); it != overrides.end()) {
    if (it->second.empty()) return std::nullopt;
    return it->second;
  }
  if (const CommandSpec* c = find_command_in(app.engine.commands, id); c != nullptr && c->shortcut)
    return std::string(*c->shortcut);
  if (const UiActionInfo* a = find_ui_action(id); a != nullptr && a->shortcut)
    return std::string(*a->shortcut);
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> shortcut_table(const UiApp& app) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const UiActionInfo& a : ui_action_table())
    if (std::optional<std::string> s = effective_shortcut(app, a.id))
      rows.emplace_back(std::string(a.id), *s);
  for (const CommandSpec& c : app.engine.commands)
    if (std::optional<std::string> s = effective_shortcut(app, c.id))
      rows.emplace_back(std::string(c.id), *s);
  return rows;
}

void dispatch_shortcuts(UiApp& app, ImGuiContext& ctx) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(&ctx);
  const bool focused = ImGui::GetIO().WantTextInput;
  ImGui::SetCurrentContext(previous);
  dispatch_key_events(app, ui::frame_key_events(ctx), focused);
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
    const ui::KeyModifiers& mods = event.modifiers;
    std::optional<std::string> matched;
    for (const auto& [id, text] : shortcut_table(app)) {
      // Delete belongs to the canvas and the text, never to "edit.clear";
      // while typing, the text editor keeps plain keys and its clipboard.
      if (id == "edit.clear") continue;
      if (typing &&
          (id == "edit.cut" || id == "edit.copy" || id == "edit.paste" || id == "edit.pasteInPlace"))
        continue;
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
