#pragma once
// Keyboard shortcuts as texts ("Cmd+Shift+S": modifiers first, then one key;
// "Cmd" is the Ctrl key here): how a text is read, written and shown, and
// which shortcut an id has now (the user's override, else the command's
// default, else the interface action's).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/lib/key_events.h"

namespace pm {

struct UiApp;

struct KeyShortcut {
  ui::Key key = ui::Key::A;
  bool command = false;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  friend bool operator==(const KeyShortcut&, const KeyShortcut&) = default;
};

// None when the text names no key.
std::optional<KeyShortcut> parse_shortcut(std::string_view text);
// "Cmd+Alt+Shift+" as set, then the key's name; Ctrl is never written.
std::string format_shortcut(const KeyShortcut& shortcut);
// What a menu shows: "Cmd+Shift+S" as "Shift+Ctrl+S". Does not parse.
std::string shortcut_display_text(std::string_view text);

// The override when the user set one ("" meaning none), else the engine
// command's default, else the action table's; none without any.
std::optional<std::string> effective_shortcut(const UiApp& app, std::string_view id);
// (id, effective shortcut) of every action, then every command, leaving out
// those without one.
std::vector<std::pair<std::string, std::string>> shortcut_table(const UiApp& app);

}  // namespace pm
