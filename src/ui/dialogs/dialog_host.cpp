#include "ui/dialogs/dialog_host.h"

#include <utility>

#include "engine/engine.h"
#include "engine/registry.h"
#include "ui/actions/action_table.h"
#include "ui/app_state.h"
#include "ui/menus/menu_activate.h"

namespace pm {

namespace {

struct DialogEntry {
  std::string_view id;
  std::string_view dialog;
};

// The entries that open a dialog of their own when chosen without
// arguments (the actions and the few commands the menus give a dialog).
constexpr DialogEntry kDialogEntries[] = {
    {"app.newDocumentDialog", "newDocument"},
    {"app.findChange", "findChange"},
    {"app.qrCode", "qrCode"},
    {"app.menus", "menus"},
    {"app.userDictionary", "userDictionary"},
    {"app.keyboardShortcuts", "keyboardShortcuts"},
    {"app.insertTableDialog", "insertTable"},
    {"app.insertXrefDialog", "insertXref"},
    {"app.findFontDialog", "findFont"},
    {"app.rubyDialog", "ruby"},
    {"app.footnoteOptionsDialog", "footnoteOptions"},
    {"app.fittingOptions", "fittingOptions"},
    {"app.layerOptions", "layerOptions"},
    {"app.colorSettings", "colorSettings"},
    {"app.preferences", "preferences"},
    {"app.templates", "kvTemplate"},
    {"app.tocDialog", "kvToc"},
    {"app.bleedDialog", "kvBleed"},
    {"app.exportFolded", "kvFolded"},
    {"app.foldedTest", "kvFolded"},
    {"view.goToPage", "goToPage"},
    {"window.newWorkspace", "newWorkspace"},
    {"file.print", "print"},
    {"layout.documentSetup", "documentSetup"},
    {"object.textFrameOptions", "textFrameOptions"},
};

}  // namespace

bool dialog_drawable(const UiApp& app, std::string_view dialog) {
  return app.dialog_bodies.find(dialog) != app.dialog_bodies.end();
}

std::optional<std::string> dialog_opened_by(const UiApp& app, std::string_view id) {
  for (const DialogEntry& e : kDialogEntries)
    if (e.id == id) return std::string(e.dialog);
  if (find_ui_action(id) != nullptr) return std::nullopt;
  if (const CommandSpec* command = find_command_in(app.engine.commands, id))
    if (command_needs_input(command->title, command->help)) return "cmd:" + std::string(id);
  return std::nullopt;
}

void show_open_dialog(UiApp& app) {
  if (!app.open_dialog) return;
  auto it = app.dialog_bodies.find(app.open_dialog->dialog);
  if (it == app.dialog_bodies.end() || !it->second) return;
  // The body may close the dialog or open another: it gets its own copy.
  const auto body = it->second;
  body(app);
}

bool close_dialog_on_escape(UiApp& app, const std::vector<ui::KeyEvent>& events) {
  if (!app.open_dialog) return false;
  for (const ui::KeyEvent& e : events)
    if (e.pressed && e.key == ui::Key::Escape) {
      app.open_dialog.reset();
      return true;
    }
  return false;
}

}  // namespace pm
