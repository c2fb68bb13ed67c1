#include "app/application.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <utility>

#include "app/control_server.h"
#include "app/host.h"
#include "app/settings/prefs_file.h"
#include "app/settings/settings_store.h"
#include "app/settings/ui_file.h"
#include "app/settings/window_file.h"
#include "app/startup.h"
#include "base/joined_threads.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "color/cms/engine.h"
#include "engine/engine.h"
#include "engine/kestrova/image_files.h"
#include "engine/recovery.h"
#include "engine/recovery_entry.h"
#include "engine/runner.h"
#include "platform/dirs.h"
#include "ui/app_state.h"
#include "ui/bars/app_bar.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/document/close_prompt.h"
#include "ui/dialogs/place/indesign_guide.h"
#include "ui/edition/edition_fields.h"
#include "ui/edition/import_images_dialog.h"
#include "ui/frame/frame_layout.h"
#include "ui/i18n/translate.h"
#include "ui/input/shortcuts.h"
#include "ui/lib/fonts.h"
#include "ui/lib/palette.h"
#include "ui/lib/toolkit.h"
#include "ui/menus/menu_bar.h"
#include "ui/shared/natural_order.h"
#include "ui/shared/panel_helpers.h"

namespace pm::app {

namespace {

// What a write of the program's own files left alone, named on the status line.
constexpr std::string_view kLeftInPlace = "Left in place, not a file of the program's: {}";
constexpr std::string_view kNoAutomaticCopies =
    "No automatic copies of unsaved documents are made this session: the recovery folder was left in place, "
    "not a file of the program's: {}";

double system_clock_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

json::Value path_args(const std::string& path) {
  json::Object o;
  o.emplace("path", json::Value(path));
  return o;
}

json::Value blank_document_args(const std::string& language) {
  json::Object o;
  o.emplace("lang", json::Value(language));
  o.emplace("layout", json::Value(false));
  o.emplace("template", json::Value("vierge"));
  return o;
}

bool no_prefs() { return platform::env("PRESSMERE_NO_PREFS").has_value(); }

// "{file}: {message}" and a line feed; a message that already begins with
// the file's name keeps it once.
std::string file_error_line(std::string_view file, std::string_view message) {
  if (message.size() > file.size() + 1 && message.starts_with(file) && message.substr(file.size(), 2) == ": ")
    return cat(message, "\n");
  return cat(file, ": ", message, "\n");
}

}  // namespace

Application::Application(AppWindow& window) : wall_clock_ms(system_clock_ms), window_(window) {}

Application::~Application() {
  forget_field_paste_waiting();
  stop_threads();
  set_crash_save({});
  keep_save_notes_in(std::nullopt);
  // A recovery save still writing ends before its folder may go.
  if (recovery_) recovery_->wait();
  release_recovery_folders();
}

void Application::stop_threads() {
  // The status line's count, the renders and the font scan read the
  // engine's documents and fonts: they end before those go.
  stop_preflight_count();
  join_threads_at_quit();
  if (recovery_) recovery_->wait();
}

Engine& Application::engine() { return *engine_; }
UiApp& Application::ui() { return *ui_; }

std::unique_ptr<Application> Application::create(const LaunchSettings& launch, AppWindow& window,
                                                 std::ostream& err,
                                                 std::optional<platform::LoopbackListener> control,
                                                 std::shared_ptr<SettingsFolder> settings) {
  set_app_started();
  std::unique_ptr<Application> a(new Application(window));
  a->engine_ = std::make_unique<Engine>(engine_new());
  Engine& engine = *a->engine_;
  // The writer wakes the window when a save ends, so that a failure shows
  // and a save that came due meanwhile starts.
  a->recovery_ = std::make_unique<RecoveryWriter>(window.toolkit_window().repaint_function());
  // The session's own folders, opened from the program's folder down: one
  // that fails is passed over, and said where the user reads.
  const RecoveryFolders folders = open_recovery_folders();
  for (const std::string& why : folders.passed_over) {
    err << "passed over the program's folder: " << why << "\n";
    a->passed_over_at_start_.push_back(why);
  }
  if (std::string log = startup_log_passed_over(); !log.empty())
    a->passed_over_at_start_.push_back(std::move(log));
  if (folders.saving) {
    // A save killed halfway left its temporary file beside the user's file:
    // the note it kept in the notes' folder names it.
    const InterruptedSaves left = remove_interrupted_saves(*folders.saving);
    for (const std::filesystem::path& part : left.removed) {
      err << "removed what an interrupted save left: " << utf8_from_path(part) << "\n";
      a->removed_at_start_.push_back(utf8_from_path(part));
    }
    for (const std::string& why : left.passed_over) {
      err << "passed over a note of the saves: " << why << "\n";
      a->passed_over_at_start_.push_back(why);
    }
    keep_save_notes_in(*folders.saving);
  }
  if (const auto& folder = folders.recovery) {
    use_recovery_folder(engine, *folder);
    // What the last session left in the folder itself: copies half written,
    // and the documents whose changes ended before their first copy.
    RecoveryLeftovers tidied = tidy_recovery_folder(*folder);
    for (const std::filesystem::path& part : tidied.removed) {
      err << "removed what an interrupted save left: " << utf8_from_path(part) << "\n";
      a->removed_at_start_.push_back(utf8_from_path(part));
    }
    for (const std::string& title : tidied.lost)
      err << "the unsaved changes of \"" << title << "\" ended before their first automatic copy\n";
    a->lost_at_start_ = std::move(tidied.lost);
    // The unsaved documents of the last session come back once the window
    // shows, with their progress over it (they take a moment each).
    a->recovery_pending_ = !list_recovery_entries(*folder, false).empty();
  }
  // An exception nothing caught still leaves the unsaved documents for the
  // next start.
  set_crash_save([&engine] {
    if (engine.recovery_dir) (void)save_recovery_entries(engine, *engine.recovery_dir);
  });
  a->dialogs_ = std::make_shared<FileDialogs>(window.toolkit_window().repaint_function());
  // A paste that waits for another program's clipboard draws the window,
  // which the user can stop, while it waits.
  auto clipboard_waiting = [app = a.get()](float spent) {
    if (!app->window_.shown()) return true;
    const bool french = french_interface();
    // The user may type on meanwhile: what they type runs after the paste.
    return app->window_.toolkit_window().show_progress(localize_text(french, "Reading the clipboard\u2026"),
                                                       spent, "", localize_text(french, "Stop"),
                                                       ui::GlWindow::ProgressInput::Kept);
  };
  read_field_pastes_through_x(window.toolkit_window().context(), clipboard_waiting);
  a->ui_ =
      std::make_unique<UiApp>(new_ui_app(engine, make_host_services(
                                                     engine, a->dialogs_,
                                                     [&engine] {
                                                       const DocSlot* slot = engine.active_slot();
                                                       return slot != nullptr && slot->path
                                                                  ? utf8_from_path(slot->path->parent_path())
                                                                  : std::string();
                                                     },
                                                     std::move(clipboard_waiting))));
  a->ui_->services.after_this_frame = [app = a.get()](std::function<void()> work) {
    app->after_this_frame_.push_back(std::move(work));
    app->window_.repaint();
  };
  // A long command draws its progress over the window, which stays alive
  // (and can stop it) while the command holds this thread.
  engine.progress = [app = a.get()](std::string_view what, std::uint64_t done, std::uint64_t total) {
    if (!app->window_.shown()) return true;
    const bool french = french_interface();
    return app->window_.toolkit_window().show_progress(
        localize_text(french, what), total ? static_cast<float>(static_cast<double>(done) / total) : 0.0f,
        cat(done, " / ", total), localize_text(french, "Stop"));
  };
  UiApp& ui = *a->ui_;
  if (!no_prefs()) {
    if (!settings)
      if (auto dir = settings_dir()) settings = settings_folder(*dir);
    if (settings) {
      // One folder, opened once, for both files.
      const std::filesystem::path& dir = settings->path;
      a->ui_file_ = SettingsFile{dir / "ui.json", ui_state_keys(), false, false, settings};
      if (auto state = load_settings<UiState>(*a->ui_file_, read_ui_state)) ui.state = std::move(*state);
      a->prefs_file_ = SettingsFile{dir / "prefs.json", prefs_keys(), false, false, settings};
      if (auto prefs = load_settings<Prefs>(*a->prefs_file_, read_prefs)) engine.prefs = std::move(*prefs);
      // A file that could not be read leaves the defaults: the user hears
      // of it, and of where exit keeps it, before the defaults replace it.
      const bool french = !ui.state.language.empty();
      std::string notice = unreadable_settings_notice(*a->prefs_file_, french);
      for (const std::string& more : {unreadable_settings_notice(*a->ui_file_, french), ui.status_message})
        if (!more.empty()) notice = notice.empty() ? more : cat(notice, "\n", more);
      ui.status_message = std::move(notice);
    }
  }
  if (!a->lost_at_start_.empty()) {
    const bool french = !ui.state.language.empty();
    std::string names;
    for (const std::string& title : a->lost_at_start_)
      names += cat(names.empty() ? "" : ", ", french ? "\u00ab\u00a0" : "\u201c", title,
                   french ? "\u00a0\u00bb" : "\u201d");
    const std::string lost = localize_format(
        french, "Not recovered: {}; the program ended before their first automatic copy", std::array{names});
    ui.status_message = ui.status_message.empty() ? lost : cat(ui.status_message, "; ", lost);
  }
  // Every file the start removed is named where the user reads.
  if (!a->removed_at_start_.empty()) {
    std::string names;
    for (const std::string& name : a->removed_at_start_) names += cat(names.empty() ? "" : ", ", name);
    const std::string removed = localize_format(
        !ui.state.language.empty(), "Removed what an interrupted save left: {}", std::array{names});
    ui.status_message = ui.status_message.empty() ? removed : cat(ui.status_message, "; ", removed);
  }
  if (!a->passed_over_at_start_.empty()) {
    std::string names;
    for (const std::string& why : a->passed_over_at_start_) names += cat(names.empty() ? "" : ", ", why);
    const std::string said = localize_format(!ui.state.language.empty(), kLeftInPlace, std::array{names});
    ui.status_message = ui.status_message.empty() ? said : cat(ui.status_message, "; ", said);
  }
  // Without its recovery folder the session makes no automatic copies: the
  // user reads that until reading it, not until the next message.
  if (!folders.recovery && !folders.passed_over.empty())
    ui.kept_notices.push_back(KeptNotice{std::string(kNoAutomaticCopies), {folders.passed_over.front()}});
  if (a->recovery_pending_) {
    const std::string_view recovering =
        localize_text(!ui.state.language.empty(), "Recovering unsaved documents…");
    ui.status_message =
        ui.status_message.empty() ? std::string(recovering) : cat(ui.status_message, "; ", recovering);
  }
  auto wake = [w = &window] { w->repaint(); };
  if (control)
    a->control_requests = start_control_server(std::move(*control), wake, err);
  else if (launch.port)
    a->control_requests = start_control_server(*launch.port, wake, err);
  for (const std::string& file : launch.files) {
    CommandResult opened = run_ui_command(ui, "file.open", path_args(file));
    // What the open left out reads in the window too, as for a file opened
    // from the menu.
    if (opened && is_idml_name(file))
      report_idml_opened(ui, *opened);
    else if (opened)
      show_open_warnings(ui, *opened);
    if (!opened) err << "kestrova-book-edition: " << file_error_line(file, fmt_command_error(opened.error()));
  }
  err.flush();
  return a;
}

void Application::recover_unsaved_documents() {
  if (!std::exchange(recovery_pending_, false)) return;
  UiApp& ui = *ui_;
  Engine& engine = *engine_;
  const std::optional<std::size_t> active = engine.active;
  CommandResult recovered = run_command(engine, "file.recovery.open", json::Object{});
  if (!recovered) {
    ui.status_message = fmt_command_error(recovered.error());
    std::cerr << ui.status_message << "\n";
    return;
  }
  const bool french = !ui.state.language.empty();
  const std::string_view separator = french ? " ; " : "; ";
  // One line: the status bar shows the first alone. It names the documents
  // and what they may lack; the warnings read whole in its list.
  std::string said;
  if (const json::Value* opened = recovered->find("opened"); opened && opened->is_array()) {
    std::string titles;
    for (const json::Value& index : opened->as_array())
      if (index.is_integer() && index.as_u64() < engine.docs.size())
        titles += cat(titles.empty() ? "" : ", ", french ? "\u00ab\u00a0" : "\u201c",
                      document_name(engine.docs[index.as_u64()]), french ? "\u00a0\u00bb" : "\u201d");
    if (!titles.empty())
      said =
          localize_format(french,
                          "Recovered from the last session: {}; edits made after their last automatic copy "
                          "may be missing",
                          std::array{titles});
  }
  std::vector<std::string> warnings = localized_warnings(ui, *recovered);
  for (const std::string& w : warnings) std::cerr << w << "\n";
  if (!warnings.empty()) {
    std::string listed;
    for (std::size_t i = 0; i < warnings.size() && i < 3; ++i) listed += cat(i ? separator : "", warnings[i]);
    if (warnings.size() > 3) listed += cat(" (+", warnings.size() - 3, ")");
    listed = localize_format(french, "Warnings: {}", std::array{listed});
    said = said.empty() ? listed : cat(said, separator, listed);
  }
  // The line loses its "Recovering…" and keeps whatever else it says (a
  // settings file that could not be read, a file of the command line).
  std::string kept = ui.status_message;
  for (const bool in_french : {true, false}) {
    const std::string_view recovering = localize_text(in_french, "Recovering unsaved documents…");
    if (const auto at = kept.find(recovering); at != std::string::npos) kept.erase(at, recovering.size());
  }
  while (kept.starts_with("; ")) kept.erase(0, 2);
  while (kept.ends_with("; ")) kept.resize(kept.size() - 2);
  if (const auto at = kept.find("; ; "); at != std::string::npos) kept.erase(at, 2);
  ui.status_message = kept.empty() ? said : said.empty() ? kept : cat(kept, separator, said);
  if (!warnings.empty())
    keep_document_report(ui, std::string(localize_text(french, "Recovered, with warnings")),
                         std::move(warnings));
  // A file named on the command line stays the document in front.
  if (active) set_active_document(engine, *active);
}

void Application::save_settings() {
  // The files as start-up found them: one that could not be read is copied
  // aside before it is replaced.
  if (no_prefs() || !ui_file_ || !prefs_file_) return;
  std::string prefs_text;
  write_prefs(engine_->prefs, prefs_text);
  // The window is gone by now: a file that could not be written is named
  // where the user who started the program reads.
  for (auto [file, text] :
       {std::pair{&*ui_file_, write_ui_state(ui_->state)}, std::pair{&*prefs_file_, prefs_text}})
    if (auto stored = store_settings(*file, text); !stored)
      std::cerr << "the settings were not saved: " << stored.error().message << "\n";
}

std::vector<ui::InputEvent> Application::filter_raw_input() {
  return control::take_injected_batch(ui_->held_input);
}

control::ControlContext Application::control_context() {
  control::ControlContext ctx;
  ctx.window = &window_;
  ctx.render = &render_;
  ctx.frame_rate = frame_rate;
  return ctx;
}

void Application::apply_theme() {
  const UiPalette palette = palette_for_theme(UiTheme::Dark);
  ImGuiContext& ctx = window_.context();
  ui::set_ui_palette(ctx, palette);
  ImGuiStyle& style = ImGui::GetStyle();
  auto col = [&](std::size_t slot) {
    const Rgba8& c = palette.colors[slot];
    return ImVec4(c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f);
  };
  style.Colors[ImGuiCol_WindowBg] = col(1);
  style.Colors[ImGuiCol_PopupBg] = col(1);
  style.Colors[ImGuiCol_MenuBarBg] = col(2);
  style.Colors[ImGuiCol_Text] = col(palette_slot::text);
  style.Colors[ImGuiCol_TextDisabled] = col(palette_slot::text_disabled);
  style.Colors[ImGuiCol_FrameBg] = col(palette_slot::field_fill);
  style.Colors[ImGuiCol_Button] = col(5);
  style.Colors[ImGuiCol_ButtonHovered] = col(palette_slot::hover_fill);
  style.Colors[ImGuiCol_HeaderHovered] = col(palette_slot::hover_fill);
  style.Colors[ImGuiCol_Border] = col(palette_slot::border);
  style.WindowRounding = style.FrameRounding = palette.corner_radius;
}

void Application::apply_settings() {
  UiApp& ui = *ui_;
  // 1. Colour settings kept with the interface state, once.
  if (!color_settings_applied) {
    color_settings_applied = true;
    if (ui.state.colorSettings) (void)load_color_profile(*ui.state.colorSettings);
  }
  // 3. Language flag.
  sync_interface_language(ui);
}

void Application::prepare_frame() {
  UiApp& ui = *ui_;
  ImGuiContext& ctx = window_.context();
  ImGui::SetCurrentContext(&ctx);
  apply_settings();
  // 2. Interface zoom.
  const float scale = std::min(std::max(0.5f, ui.state.uiScale), 3.0f);
  if (std::fabs(window_.zoom() - scale) > 0.001f) window_.set_zoom(scale);
  // 4. Fonts, text hook and theme.
  if (fonts_installed) {
    if (ui.state.language != font_language) {
      ui::setup_ui_fonts(ctx, ui.state.language);
      window_.reload_fonts();
      font_language = ui.state.language;
    }
    ui.interface_ready = true;
    if (ui.style_dirty) {
      apply_theme();
      ui.style_dirty = false;
    }
  } else {
    ui::install_text_hook([](std::string_view text) { return ui_text_hook(text); });
    ui::setup_ui_fonts(ctx, ui.state.language);
    window_.reload_fonts();
    font_language = ui.state.language;
    fonts_installed = true;
    apply_theme();
    ui.style_dirty = false;
  }
}

void Application::run_frame_step(const FrameInput& input) {
  UiApp& ui = *ui_;
  ImGuiContext& ctx = window_.context();
  // Work held until the last frame was drawn: its status line is on screen.
  for (std::function<void()>& work : std::exchange(after_this_frame_, {})) work();
  // Once the window has shown itself.
  if (recovery_pending_ && ready_frames > 0) recover_unsaved_documents();
  // 5, 6. Recovery saves on the frame clock.
  const double now = input.time;
  if (engine_->recovery_dir) {
    // Marked as soon as they change: a document whose changes the program
    // ends with before their first copy is named at the next start.
    for (const std::string& why : mark_unsaved_documents(*engine_, *engine_->recovery_dir, marked_unsaved_)) {
      std::cerr << "left in place, not a file of the program's: " << why << "\n";
      ui.status_message =
          localize_format(!ui.state.language.empty(), kLeftInPlace, std::array<std::string, 1>{why});
    }
    report_recovery_outcome();
    const double interval = std::max(engine_->prefs.recoveryMinutes * 60.0, 5.0);
    if (now - last_recovery_time > interval) {
      last_recovery_time = now;
      recovery_due = true;
    }
    // Only what changed since the last write is written, on the writer's
    // thread; a save still writing is never doubled: the next one waits.
    // Written here, not through the command: a command that changes state
    // ends a data-merge preview, and this save on the frame clock would
    // switch the user's preview off every half minute. A document under
    // preview writes its template, not the record filled in.
    if (recovery_due && !recovery_->running()) {
      recovery_due = false;
      if (std::any_of(engine_->docs.begin(), engine_->docs.end(),
                      [](const DocSlot& s) { return s.unsaved(); }))
        recovery_->start(*engine_, *engine_->recovery_dir);
    }
    // The window sleeps while nothing happens: wake it for the next save.
    const double left = std::max(interval - (now - last_recovery_time), 0.0);
    window_.repaint_after(std::chrono::milliseconds(static_cast<long long>(left * 1000) + 1));
  }
  // 7. Frame rate.
  const double dt = now - last_frame_time;
  if (dt > 0) frame_rate = frame_rate * 0.9 + std::min(1.0 / dt, 240.0) * 0.1;
  last_frame_time = now;
  // 8. Automation requests, all of them, in the order they were sent.
  answer_control_requests(false);
  // 9. Synthetic input drains over the coming frames.
  if (!ui.held_input.empty()) window_.repaint();
  // 10. Screenshots that arrived.
  if (!pending_capture_replies.empty()) {
    for (const auto& [id, image] : input.screenshots) {
      auto it = std::find_if(pending_capture_replies.begin(), pending_capture_replies.end(),
                             [id = id](const PendingCaptureReply& p) { return p.capture_id == id; });
      if (it == pending_capture_replies.end()) continue;
      PendingCaptureReply pending = std::move(*it);
      pending_capture_replies.erase(it);
      (void)control::send_control_reply(pending.reply, control::image_export_reply(ui, image, pending.path));
    }
    const double t = wall_clock_ms();
    std::erase_if(pending_capture_replies, [&](PendingCaptureReply& p) {
      if (p.deadline_ms > t) return false;
      (void)control::send_control_reply(p.reply, control::reply_error(std::string(kNoFrameMessage)));
      return true;
    });
  }
  // 11. Screenshots that are due: two frames after the request's own at the
  // earliest, and not before 120 ms.
  {
    const double t = wall_clock_ms();
    std::erase_if(capture_requests, [&](CaptureRequest& c) {
      ++c.passes;
      if (c.passes < 3 || c.due_ms > t) return false;
      window_.request_screenshot(c.capture_id);
      return true;
    });
  }
  // 12. Frames keep coming while captures are pending.
  if (!capture_requests.empty() || !pending_capture_replies.empty())
    window_.repaint_after(std::chrono::milliseconds(16));
  // File dialogs the user answered since the last frame.
  dialogs_->deliver(ui);
  // 13. Keyboard shortcuts, from the second frame on.
  if (ui.interface_ready) dispatch_shortcuts(ui, ctx);
  // The window's close button: unsaved documents are asked about first.
  if (window_.take_close_request()) request_quit(ui);
  // A signal to end: nobody can answer, so unsaved work goes to the
  // recovery folder, where the next start finds it, and the window closes.
  if (window_.take_terminate_request()) {
    keep_unsaved_work();
    window_.close();
  }
  if (ui.quit_confirmed) window_.close();
  // 14. Dropped files.
  handle_dropped_files(input.dropped);
}

void Application::answer_control_requests(bool commands_only, std::optional<control::ControlRequest> first) {
  // A driving program sends its next command as soon as a reply comes:
  // while one comes within a moment, engine commands are answered back to
  // back and the window draws when the driver pauses (at least four times a
  // second, unless nobody sees it yet), instead of a frame between every two
  // commands.
  UiApp& ui = *ui_;
  if (control_requests) {
    RequestChannel requests = std::move(control_requests);
    control::ControlContext cctx = control_context();
    const double draw_by = wall_clock_ms() + 250;
    // What waits for a frame waits until the interface has drawn two (the
    // first ones lay out less), and what came after it waits with it.
    if (deferred_request && ready_frames < 2) {
      window_.repaint();
      control_requests = std::move(requests);
      return;
    }
    std::optional<control::ControlRequest> request =
        deferred_request ? std::exchange(deferred_request, std::nullopt) : std::move(first);
    if (!request) request = requests->try_recv();
    // Anything but a command, or the request to quit, may look at what the
    // window shows.
    const auto without_frame = [](const control::ControlRequest& r) {
      return r.method == "command" || r.method == "app.quit";
    };
    // The window draws nothing while commands run: where it is seen, the
    // pointer (the display server's) shows that work goes on until the
    // window draws again.
    bool busy = false;
    while (request) {
      if (!without_frame(*request) && (commands_only || ready_frames < 2)) {
        deferred_request = std::exchange(request, std::nullopt);
        window_.repaint();
        break;
      }
      // A driver sees the recovered documents from its first request on.
      recover_unsaved_documents();
      const bool command = request->method == "command";
      if (command && !busy && window_.shown() && ui.services.show_busy) {
        ui.services.show_busy(true);
        busy = true;
      }
      control::ControlOutcome outcome = control::execute_control_request(ui, cctx, *request);
      if (auto* reply = std::get_if<json::Value>(&outcome)) {
        (void)control::send_control_reply(request->reply, std::move(*reply));
      } else {
        auto& shot = std::get<control::PendingScreenshot>(outcome);
        const std::uint64_t id = ++capture_counter;
        capture_requests.push_back(CaptureRequest{id, wall_clock_ms() + 120, 0});
        pending_capture_replies.push_back(
            PendingCaptureReply{request->reply, std::move(shot.path), id, wall_clock_ms() + 8000});
      }
      request = requests->try_recv();
      // Not before the interface has drawn once: its first frame lays out
      // less than the others.
      if (request || !command || !ui.held_input.empty() || !capture_requests.empty() || window_.closing() ||
          (!commands_only && (!ui.interface_ready || wall_clock_ms() > draw_by)))
        continue;
      // Before the first frame nobody sees the window: a driver held up for
      // a moment (a loaded machine) still gets its next command answered
      // without the interface's fonts and first frame made in between.
      request = requests->recv_timeout(std::chrono::milliseconds(commands_only ? 100 : 2));
      if (request && !without_frame(*request)) {
        deferred_request = std::exchange(request, std::nullopt);
        window_.repaint();
      }
    }
    if (busy) ui.services.show_busy(false);
    control_requests = std::move(requests);
  }
}

void Application::answer_commands_before_first_frame() {
  if (!control_requests) return;
  ImGui::SetCurrentContext(&window_.context());
  apply_settings();
  // A driver connected while the window opened; its first request is read
  // only now that the server runs.
  answer_control_requests(true, control_requests->recv_timeout(std::chrono::milliseconds(100)));
}

void Application::end_session() {
  if (!engine_->recovery_dir || keep_recovery_entries) return;
  // A save still writing finishes first, so that no entry comes back after
  // its removal.
  recovery_->wait();
  for (const DocSlot& slot : engine_->docs) clear_recovery_entry(*engine_->recovery_dir, slot.uid);
}

void Application::report_recovery_outcome() {
  std::optional<Result<std::size_t, CommandError>> outcome = recovery_->take_outcome();
  if (!outcome || *outcome) return;
  ui_->status_message = "Couldn't write recovery data: " + fmt_command_error(outcome->error());
  std::cerr << ui_->status_message << "\n";
}

void Application::finish_recovery_save() {
  recovery_->wait();
  report_recovery_outcome();
}

void Application::keep_unsaved_work() {
  keep_recovery_entries = true;
  if (!engine_->recovery_dir) return;
  finish_recovery_save();
  const bool unsaved =
      std::any_of(engine_->docs.begin(), engine_->docs.end(), [](const DocSlot& s) { return s.unsaved(); });
  if (!unsaved) return;
  // Not through the command, which would end a data-merge preview; a
  // document under preview writes its template, not the record filled in.
  auto saved = recovery_->write_now(*engine_, *engine_->recovery_dir);
  if (!saved) {
    ui_->status_message = "Couldn't write recovery data: " + fmt_command_error(saved.error());
    std::cerr << ui_->status_message << "\n";
  }
}

void Application::handle_dropped_files(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  UiApp& ui = *ui_;
  std::vector<std::string> images;
  for (const auto& p : paths)
    if (is_placeable_image_name(p)) images.push_back(p);
  // Several images go through the one-page-per-image dialog when this
  // version has its import; otherwise each is placed like any other file.
  if (images.size() >= 2 && dialog_available(ui, "kvImportImages")) {
    std::stable_sort(images.begin(), images.end(), [](const std::string& a, const std::string& b) {
      return natural_less(file_name_of(a), file_name_of(b));
    });
    open_import_images_dialog(ui, images, "");
  }
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    if (is_placeable_image_name(path) && ui.open_dialog && ui.open_dialog->dialog == "kvImportImages")
      continue;
    // A folder becomes an image book: one page per image it holds.
    if (std::error_code ec; std::filesystem::is_directory(path_from_utf8(path), ec)) {
      auto listed = list_folder_images(path);
      if (!listed)
        set_status_message(ui, listed.error().message);
      else if (listed->empty())
        set_status_message(ui, std::string(localize_text(ui.french, "No images in this folder.")));
      else
        open_import_images_dialog(ui, *listed, path_display_name(path));
      continue;
    }
    const std::string lower = to_lower_ascii(path);
    if (is_indesign_document_name(path)) {
      explain_indesign_document(ui, path);
      continue;
    }
    const bool open = lower.ends_with(".pressmere") || lower.ends_with(".idml") || lower.ends_with(".kvbe");
    // Over the start screen a drop is what the menus allow there: it opens,
    // and places nothing in the document hidden under it.
    if (!open && !entry_allowed_over_start_screen(ui, "file.place")) continue;
    if (!open && !active_document_index(ui))
      (void)run_ui_command(ui, "kestrova.newFromTemplate", blank_document_args(ui.state.language));
    if (!open) {
      CommandResult result = place_file(ui, path_args(path));
      if (!result) set_status_message(ui, fmt_command_error(result.error()));
      continue;
    }
    const std::string status =
        localize_format(ui.french, "Opening {}…", std::array{std::string(file_name_of(path))});
    (void)run_after_status(ui, status, [path](UiApp& a) {
      CommandResult result = while_busy(a, [&] { return run_ui_command(a, "file.open", path_args(path)); });
      if (result && is_idml_name(path))
        report_idml_opened(a, *result);
      else if (result)
        show_open_warnings(a, *result);
      return result;
    });
  }
}

void Application::show_frame() {
  UiApp& ui = *ui_;
  frame::FrameHooks hooks;
  hooks.app_bar_content = [](UiApp& a) {
    float right_edge = 0;
    show_app_bar_home_cluster(a, right_edge, AppBarEndInputs{}, BrandArt{},
                              [](UiApp& b) { show_menu_bar(b); });
  };
  hooks.repaint = [this] { window_.repaint(); };
  hooks.repaint_after = [this](double seconds) {
    window_.repaint_after(std::chrono::milliseconds(static_cast<long long>(std::max(seconds, 0.0) * 1000)));
  };
  last_frame_rects = frame::show_ui_frame(ui, window_.canvas(), hooks);
  if (ui.interface_ready && ready_frames < 2) ++ready_frames;
}

int run_application(const LaunchSettings& launch, const WindowOptions& options) {
  // A program asked to be driven but that cannot be reached is of no use to
  // whoever drives it: stop before the window opens.
  std::optional<platform::LoopbackListener> control;
  if (launch.port) {
    control = bind_control_port(*launch.port, std::cerr);
    if (!control) return 1;
  }
  // The window opens where it was when the program last ended.
  // The settings folder, opened once for the window's place and the
  // application's files.
  std::shared_ptr<SettingsFolder> settings;
  std::optional<SettingsFile> window_file;
  if (!no_prefs())
    if (auto dir = settings_dir()) {
      settings = settings_folder(*dir);
      window_file = SettingsFile{*dir / "window.json", window_place_keys(), false, false, settings};
    }
  WindowOptions placed = options;
  if (window_file && !placed.place) {
    placed.place = load_settings<ui::WindowPlace>(*window_file, read_window_place);
    if (const std::string notice = unreadable_settings_notice(*window_file, false); !notice.empty())
      std::cerr << notice << "\n";
  }
  auto window = AppWindow::open(placed);
  if (!window) return report_startup_failure(window.error().message, window.error().detail);
  AppWindow& w = **window;
  std::unique_ptr<Application> app = Application::create(launch, w, std::cerr, std::move(control), settings);
  if (!w.shown()) app->answer_commands_before_first_frame();
  static constexpr float kClear[4] = {8 / 255.f, 8 / 255.f, 8 / 255.f, 180 / 255.f};
  FrameInput input;
  while (!w.closing()) {
    app->prepare_frame();
    if (!w.begin_frame(input, [&] { return app->filter_raw_input(); })) break;
    app->run_frame_step(input);
    // A frame that closed the window (app.quit, the last prompt answered)
    // is not drawn: on a software renderer that was most of the quitting.
    if (w.closing()) break;
    app->show_frame();
    w.end_frame(kClear);
  }
  if (w.closing()) app->end_session();
  // The process ends below without freeing anything: no thread may still
  // be at work then.
  app->stop_threads();
  app->save_settings();
  if (window_file)
    if (std::optional<ui::WindowPlace> place = w.toolkit_window().place())
      if (auto stored = store_settings(*window_file, write_window_place(*place)); !stored)
        std::cerr << "the window's place was not saved: " << stored.error().message << "\n";
  // Every file is written and closed by now. Freeing a large document piece
  // by piece took up to a second after the window had gone: the system
  // takes the memory back at once. Replies to automation are sent first.
  wait_for_control_replies(std::chrono::milliseconds(500));
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace pm::app
