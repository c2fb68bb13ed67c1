#pragma once
// The Keyboard Shortcuts dialog: every command with a menu entry or a
// default shortcut and every interface action, searchable, each with a
// button that records a new key chord. Changes take effect at once through
// "window.setShortcut"; OK and Cancel only close the dialog.

#include <string>
#include <vector>

namespace pm {

struct UiApp;
struct OpenDialog;

// One entry of the list, rebuilt every frame.
struct ShortcutRow {
  std::string id;
  std::string title;  // as stored, in English
  std::string menu;   // the menu path joined with " › "; empty for actions
};

// The entries the query keeps, sorted by title (stable: commands before
// actions of the same title).
std::vector<ShortcutRow> shortcut_rows(const UiApp& app, const std::string& query);

void keyboard_shortcuts_body(UiApp& app, OpenDialog& dialog);

}  // namespace pm
