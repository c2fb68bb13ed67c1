#include "ui/menus/menu_activate.h"

#include <algorithm>
#include <utility>

#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "ui/actions/action_table.h"
#include "ui/app_state.h"
#include "ui/dialogs/close_prompt.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/document_dialogs.h"

namespace pm {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<HelpParameter> parse_argument_help(std::string_view help) {
  std::vector<HelpParameter> out;
  std::size_t open = help.find('{');
  if (open == std::string_view::npos) return out;
  int depth = 0;
  std::size_t start = open + 1;
  auto take = [&](std::size_t end) {
    std::string_view piece = trim(help.substr(start, end - start));
    std::size_t stop = piece.find_first_of(": (=");
    std::string_view name = trim(piece.substr(0, stop));
    if (name.empty()) return;
    bool optional = name.back() == '?';
    if (optional) name.remove_suffix(1);
    out.push_back({name, optional});
  };
  for (std::size_t i = open; i < help.size(); ++i) {
    char c = help[i];
    if (c == '{' || c == '[' || c == '(') {
      ++depth;
    } else if (c == '}' || c == ']' || c == ')') {
      if (--depth == 0) {
        take(i);
        break;
      }
    } else if (c == ',' && depth == 1) {
      take(i);
      start = i + 1;
    }
  }
  return out;
}

bool command_needs_input(std::string_view title, std::string_view help) {
  std::vector<HelpParameter> params = parse_argument_help(help);
  return !params.empty() &&
         (title.ends_with("\u2026") ||
          std::any_of(params.begin(), params.end(), [](const HelpParameter& p) { return !p.optional; }));
}

void activate_menu_entry(UiApp& app, std::string_view id, const json::Value& args) {
  if (args.is_null()) {
    // A dialog whose OK could only refuse is not opened (its entry is
    // greyed out; this stops its shortcut).
    if (std::optional<std::string> dialog = dialog_opened_by(app, id);
        dialog && !dialog_available(app, *dialog))
      return;
    // Closing asks first when there are unsaved changes.
    if (id == "file.close") return request_close_document(app, active_document_index(app));
  }
  if (!args.is_null()) {
    (void)run_ui_command(app, id, args);
    return;
  }
  if (id == "edit.cut" || id == "edit.copy") {
    CommandResult r = run_ui_command(app, id, json::Object{});
    if (r && r->is_object())
      if (const json::Value* text = r->find("text"); text != nullptr && text->is_string())
        app.pending_clipboard_text = text->as_string();
    return;
  }
  if (id == "edit.paste" || id == "edit.pasteWithoutFormatting") {
    json::Object paste;
    if (app.services.read_clipboard_text)
      if (std::optional<std::string> text = app.services.read_clipboard_text()) paste.emplace("text", *text);
    (void)run_ui_command(app, id, json::Value(std::move(paste)));
    return;
  }
  if (id == "file.print") return open_print_dialog(app);
  if (id == "layout.documentSetup") return open_document_setup_dialog(app);
  if (id == "object.textFrameOptions") return open_ui_dialog(app, "textFrameOptions");
  if (find_ui_action(id) != nullptr) {
    // What the user chose and could not be done is said, unless the action
    // said so itself.
    const std::string before = app.status_message;
    CommandResult r = run_ui_command(app, id, json::Object{});
    if (!r && app.status_message == before) set_status_message(app, fmt_command_error(r.error()));
    return;
  }
  if (const CommandSpec* command = find_command_in(app.engine.commands, id)) {
    if (command_needs_input(command->title, command->help))
      return open_ui_dialog(app, "cmd:" + std::string(id));
    (void)run_ui_command(app, id, json::Object{});
    return;
  }
  // Not known anywhere: the runner reports the unknown command.
  (void)run_ui_command(app, id, json::Object{});
}

}  // namespace pm
