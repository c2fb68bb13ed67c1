#include "ui/app_state.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "fonts/catalogue.h"
#include "images/picture_kinds.h"
#include "ui/i18n/translate.h"
#include "ui/lib/themes.h"
#include "ui/state/ui_state_defaults.h"

namespace pm {

UiPalette palette_for_theme(Brightness theme) { return palette_for_brightness(theme); }

std::optional<std::size_t> active_document_index(const UiApp& app) {
  const auto& active = app.engine.active;
  if (active && *active < app.engine.docs.size()) return active;
  return std::nullopt;
}

bool start_screen_shown(const UiApp& app) {
  const std::optional<std::size_t> index = active_document_index(app);
  return !index || (app.home_over && *app.home_over == app.engine.docs[*index].uid);
}

std::string document_display_name(const DocSlot& slot) {
  if (slot.path && slot.path->has_stem()) return utf8::sanitize(utf8_from_path(slot.path->stem()));
  return slot.document->title;
}

void set_status_message(UiApp& app, std::string text) { app.status_message = std::move(text); }

CommandResult while_busy(UiApp& app, const std::function<CommandResult()>& work) {
  if (app.services.show_busy) app.services.show_busy(true);
  CommandResult result = work();
  if (app.services.show_busy) app.services.show_busy(false);
  return result;
}

CommandResult run_after_status(UiApp& app, std::string status, std::function<CommandResult(UiApp&)> work) {
  if (!app.services.after_this_frame) return work(app);
  set_status_message(app, std::move(status));
  app.services.after_this_frame([&app, work = std::move(work)] {
    CommandResult result = work(app);
    if (!result) set_status_message(app, fmt_command_error(result.error()));
  });
  return json::Value();
}

void sync_interface_language(UiApp& app) {
  app.french = !app.state.language.empty();
  set_french_interface(app.french);
}

UiApp new_ui_app(Engine& engine, HostServices services) {
  // The interface never waits for the scan; the window opens meanwhile.
  start_font_scan(font_catalogue());
  UiApp app(engine);
  app.state = default_ui_state();
  app.services = std::move(services);
  return app;
}

CommandResult run_ui_command(UiApp& app, std::string_view id, json::Value args) {
  // A message stays only while it is true: the next command that succeeds
  // without saying anything of its own clears it.
  const std::string before = app.status_message;
  auto clear_stale = [&](const CommandResult& r) {
    if (r && app.status_message == before) app.status_message.clear();
  };
  // An interface action answers for itself: it sets the status line when it
  // wants to, and it leaves no engine requests to serve.
  if (std::optional<CommandResult> action = run_ui_action(app, id, args)) {
    clear_stale(*action);
    return std::move(*action);
  }
  CommandResult result = run_command(app.engine, id, std::move(args));
  clear_stale(result);
  // Pages the reflow could not add are said where the user looks.
  if (result && !app.engine.reflow_warning.empty())
    set_status_message(app, localize_warning(!app.state.language.empty(), app.engine.reflow_warning));
  after_command(app);
  // After the requests, so that none of them overwrites the error.
  if (!result) set_status_message(app, fmt_command_error(result.error()));
  return result;
}

namespace {

// The answer comes on a later frame, when another document may be active:
// what was asked for the active document goes to that document, or nowhere
// once it is closed.
PathAnswer run_when_answered(UiApp& app, WithPath then, bool for_active_document) {
  std::optional<std::uint64_t> uid;
  if (std::optional<std::size_t> index = active_document_index(app); index && for_active_document)
    uid = app.engine.docs[*index].uid;
  return [then = std::move(then), uid](UiApp& app, std::optional<std::string> path) {
    if (!path) return;
    if (uid) {
      auto& docs = app.engine.docs;
      auto it = std::find_if(docs.begin(), docs.end(), [&](const DocSlot& d) { return d.uid == *uid; });
      if (it == docs.end()) {
        set_status_message(app, "The document was closed before the file was chosen: nothing was done.");
        return;
      }
      const auto index = static_cast<std::size_t>(it - docs.begin());
      if (app.engine.active != index) set_active_document(app.engine, index);
    }
    CommandResult result = while_busy(app, [&] { return then(app, *path); });
    if (!result) set_status_message(app, fmt_command_error(result.error()));
  };
}

}  // namespace

void show_open_warnings(UiApp& app, const json::Value& result) {
  std::vector<std::string> list = localized_warnings(app, result);
  if (list.empty()) return;
  // The line names the first three; the list the line opens holds them all.
  const bool french = !app.state.language.empty();
  std::string text = french ? "Ouvert, avec des avertissements : " : "Opened, with warnings: ";
  for (std::size_t i = 0; i < list.size() && i < 3; ++i) text += (i ? "; " : "") + list[i];
  if (list.size() > 3) text += cat(" (+", list.size() - 3, ")");
  set_status_message(app, std::move(text));
  keep_document_report(app, std::string(localize_text(french, "Opened, with warnings")), std::move(list));
}

std::vector<std::string> localized_warnings(const UiApp& app, const json::Value& result) {
  const json::Value* list = result.is_object() ? result.find("warnings") : nullptr;
  if (!list || !list->is_array()) return {};
  const bool french = !app.state.language.empty();
  std::vector<std::string> out;
  for (const json::Value& w : list->as_array())
    if (w.is_string()) out.push_back(localize_warning(french, w.as_string()));
  return out;
}

std::string said_warnings(const UiApp& app, const json::Value& result) {
  const bool french = !app.state.language.empty();
  std::string warnings;
  for (const std::string& w : localized_warnings(app, result))
    warnings += (warnings.empty() ? "" : french ? " ; " : "; ") + w;
  return warnings.empty() ? warnings : localize_format(french, "Warnings: {}", std::span(&warnings, 1));
}

void keep_document_report(UiApp& app, std::string said, std::vector<std::string> warnings) {
  const std::optional<std::size_t> active = active_document_index(app);
  if (!active) return;
  auto& reports = app.document_reports;
  std::erase_if(reports, [&](const auto& entry) {
    return std::none_of(app.engine.docs.begin(), app.engine.docs.end(),
                        [&](const DocSlot& slot) { return slot.uid == entry.first; });
  });
  std::vector<DocumentReport>& kept = reports[app.engine.docs[*active].uid];
  kept.push_back(DocumentReport{std::move(said), std::move(warnings)});
  if (kept.size() > kKeptDocumentReports)
    kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(kKeptDocumentReports));
}

std::span<const DocumentReport> active_document_reports(const UiApp& app) {
  const std::optional<std::size_t> active = active_document_index(app);
  if (!active) return {};
  const auto it = app.document_reports.find(app.engine.docs[*active].uid);
  if (it == app.document_reports.end()) return {};
  return it->second;
}

CommandResult with_picked_file(UiApp& app, std::string_view purpose, WithPath then,
                               bool for_active_document) {
  if (app.services.start_pick_file) {
    app.services.start_pick_file(purpose, run_when_answered(app, std::move(then), for_active_document));
    return json::Value();
  }
  if (!app.services.pick_file) return json::Value();
  std::optional<std::string> path = app.services.pick_file(purpose);
  if (!path) return json::Value();
  return then(app, *path);
}

CommandResult with_save_path(UiApp& app, const std::string& suggested, WithPath then) {
  if (app.services.start_pick_save_path) {
    app.services.start_pick_save_path(suggested, run_when_answered(app, std::move(then), true));
    return json::Value();
  }
  if (!app.services.pick_save_path) return json::Value();
  std::optional<std::string> path = app.services.pick_save_path(suggested);
  if (!path) return json::Value();
  return then(app, *path);
}

CommandResult open_or_place_file(UiApp& app, std::string_view purpose) {
  const bool place = purpose == "place";
  if (!app.services.start_pick_file && !app.services.pick_file) {
    if (app.services.request_file) app.services.request_file(purpose);
    return json::Value();
  }
  return with_picked_file(
      app, purpose,
      [purpose = std::string(purpose)](UiApp& a, const std::string& path) {
        return open_or_place_path(a, purpose, path);
      },
      place);
}

std::string with_default_extension(std::string_view path) {
  std::string_view name = file_name_of(path);
  // ".." names a folder, not a file; a leading dot is a hidden name, not an
  // extension.
  bool has_extension = name != ".." && name.size() > 1 && name.find('.', 1) != std::string_view::npos;
  if (has_extension) return std::string(path);
  return cat(path, ".kvbe");
}

std::string_view file_name_of(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool is_placeable_image_name(std::string_view name) {
  name = file_name_of(name);
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name == "..") return false;
  if (!utf8::is_valid(name.substr(dot + 1))) return false;
  // The picture table's image kinds (not the documents of pages).
  const PictureKind* kind = picture_kind_named(name);
  return kind && !kind->pages;
}

void after_command(UiApp& app) {
  // Requests queued while these are served (a picked file's own command)
  // wait for that command's own call.
  std::vector<InterfaceRequest> requests = std::move(app.engine.requests);
  app.engine.requests.clear();
  for (auto& request : requests) {
    if (auto* dialog = std::get_if<DialogRequest>(&request)) {
      app.open_dialog.reset();
      open_ui_dialog(app, dialog->dialog, std::move(dialog->values));
    } else if (auto* view = std::get_if<ViewRequest>(&request)) {
      canvas_zoom_pan(app, view->value);
    } else if (auto* file = std::get_if<FileRequest>(&request)) {
      // Cancelling the picker is no failure: nothing is reported.
      (void)open_or_place_file(app, file->purpose);
    }
  }
  // A document that has just been created or opened gets the first pane's
  // default view, which the next frame fits.
  if (std::optional<std::size_t> index = active_document_index(app))
    app.canvas_views.try_emplace(app.engine.docs[*index].uid);
}

void invalidate_canvas_render(UiApp& app) { app.canvas_render_stale = true; }

}  // namespace pm
