#include <algorithm>
#include <string>
#include <utility>

#include "doc/text/outside_text.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/dialogs/argument_help.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/document/close_prompt.h"
#include "ui/dialogs/document/document_dialogs.h"
#include "ui/shared/panel_helpers.h"
#include "ui/state/action_table.h"

namespace pm {

namespace {

// Select All takes the items of the spread in view only: a Delete after it
// must not remove what the user cannot see.
void select_all_in_view(UiApp& app) {
  json::Object args;
  const DocSlot* slot = app.engine.active_slot();
  if (slot && !slot->show_parents)
    if (std::optional<std::size_t> page = page_at_view_centre(app)) {
      std::size_t first = 0;
      for (std::size_t s = 0; s < slot->document->spreads.size(); ++s) {
        const std::size_t pages = slot->document->spreads[s]->pages.size();
        if (*page < first + pages) {
          args.insert_or_assign("spread", static_cast<std::uint64_t>(s));
          break;
        }
        first += pages;
      }
    }
  (void)run_ui_command(app, "edit.selectAll", json::Value(std::move(args)));
}

// A command chosen from a menu that did what it could but left something
// out (captions cut at their bound, say) says so, unless it said so itself;
// `also`, what the way in changed before the command saw it, is said with
// its warnings.
void run_and_say_warnings(UiApp& app, std::string_view id, json::Value args, std::string also = {}) {
  const std::string before = app.status_message;
  CommandResult r = run_ui_command(app, id, std::move(args));
  // A message of its own is one the line did not hold before: the earlier
  // message, which the command's success clears, is none.
  if (!r || (!app.status_message.empty() && app.status_message != before)) return;
  if (!also.empty()) {
    if (r->is_null()) *r = json::Value(json::Object{});
    if (r->is_object()) {
      json::Value& list = r->as_object()["warnings"];
      if (!list.is_array()) list = json::Value(json::Array{});
      list.as_array().emplace_back(std::move(also));
    }
  }
  if (std::string warnings = said_warnings(app, *r); !warnings.empty())
    set_status_message(app, std::move(warnings));
}

// Whether another program put something other than text on the clipboard:
// told by the paste's read of the clipboard where it can be, otherwise
// whether another program took it after the last copy here.
bool clipboard_holds_other_content(const UiApp& app, const ClipboardContent& read) {
  if (!app.services.read_clipboard) return false;
  if (read.other_content) return *read.other_content;
  return app.services.clipboard_taken_count &&
         app.services.clipboard_taken_count() != app.clipboard_taken_at_copy;
}

}  // namespace

bool entry_allowed_over_start_screen(const UiApp& app, std::string_view id) {
  if (!start_screen_shown(app) || !active_document_index(app)) return true;
  static constexpr std::string_view kAllowed[] = {
      // Opening, making and choosing a document.
      "app.newDocumentDialog", "app.templates", "app.openDialog", "app.openIdml", "app.importImages",
      "app.importImageFolder", "file.new", "file.newSample", "file.open", "file.activate",
      "window.nextDocument", "window.previousDocument",
      // The interface alone.
      "app.preferences", "app.language", "app.keyboardShortcuts", "app.menus", "app.flattener",
      "edit.dynamicSpelling", "window.brightness", "window.uiScale", "window.workspace",
      "window.newWorkspace", "window.deleteWorkspace", "window.resetWorkspace", "window.hidePanels",
      "window.hidePanelsExceptTools", "window.toolsDoubleColumn", "window.controlBar", "window.taskBar",
      "window.richBlack", "window.setShortcut", "window.resetShortcuts", "window.hideMenuItem"};
  return id.starts_with("help.") ||
         std::find(std::begin(kAllowed), std::end(kAllowed), id) != std::end(kAllowed);
}

void activate_menu_entry(UiApp& app, std::string_view id, const json::Value& args) {
  // Over the start screen nothing acts on the document hidden under it.
  if (!entry_allowed_over_start_screen(app, id)) return;
  if (args.is_null()) {
    // A dialog whose OK could only refuse is not opened (its entry is
    // greyed out; this stops its shortcut).
    if (std::optional<std::string> dialog = dialog_opened_by(app, id);
        dialog && !dialog_available(app, *dialog))
      return;
    // Closing asks first when there are unsaved changes.
    if (id == "file.close") return request_close_document(app, active_document_index(app));
  }
  if (!args.is_null()) return run_and_say_warnings(app, id, args);
  if (id == "edit.cut" || id == "edit.copy") {
    CommandResult r = run_ui_command(app, id, json::Object{});
    if (!r) return;
    // The system clipboard takes every copy, objects' too (as no text), so
    // that a later copy in another program is seen to come after it.
    app.pending_clipboard_text = std::string();
    if (r->is_object())
      if (const json::Value* text = r->find("text"); text != nullptr && text->is_string())
        app.pending_clipboard_text = text->as_string();
    if (app.services.clipboard_taken_count)
      app.clipboard_taken_at_copy = app.services.clipboard_taken_count();
    return;
  }
  if (id == "edit.paste" || id == "edit.pasteWithoutFormatting" || id == "edit.pasteInPlace" ||
      id == "edit.pasteInto") {
    json::Object paste;
    // A copy made since the last frame has not reached the system clipboard
    // yet: it is what was copied last. The clipboard is read once, for its
    // text and for who holds it.
    ClipboardContent read;
    const bool copy_pending = app.pending_clipboard_text.has_value();
    if (copy_pending)
      read.text = app.pending_clipboard_text;
    else if (app.services.read_clipboard)
      read = app.services.read_clipboard();
    std::string mended;
    if (read.text && !read.text->empty()) {
      paste.emplace("text", std::move(*read.text));
      if (read.replaced_controls > 0) mended = control_characters_warning(read.replaced_controls);
    } else if (!copy_pending && clipboard_holds_other_content(app, read)) {
      // No text, and another program holds the clipboard: a picture, say.
      // Nobody holding it, nothing was copied at all.
      paste.emplace("otherContent", true);
    }
    // Text pasted without an insertion point goes onto the page in view,
    // at the view's centre.
    if (id == "edit.paste")
      if (std::optional<ViewCentre> centre = view_centre_page(app)) {
        paste.emplace("page", static_cast<std::uint64_t>(centre->page + 1));
        if (centre->at)
          paste.emplace("at", json::Array{json::Value(centre->at->x), json::Value(centre->at->y)});
      }
    return run_and_say_warnings(app, id, json::Value(std::move(paste)), std::move(mended));
  }
  if (id == "file.print") return open_print_dialog(app);
  // Preflight Document shows what the checks found, in the Preflight panel.
  if (id == "preflight.run") return open_preflight_panel(app);
  if (id == "edit.selectAll") return select_all_in_view(app);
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
    return run_and_say_warnings(app, id, json::Object{});
  }
  // Not known anywhere: the runner reports the unknown command.
  (void)run_ui_command(app, id, json::Object{});
}

}  // namespace pm
