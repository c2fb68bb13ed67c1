#pragma once
// The application object the window drives: it owns the engine and the
// interface, answers automation requests between frames, saves unsaved
// documents on a timer, opens dropped files, and keeps the settings files.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app_window.h"
#include "app/control_server.h"
#include "app/host.h"
#include "app/launch.h"
#include "app/settings/settings_store.h"
#include "ui/control/control.h"
#include "ui/control/render_state.h"
#include "ui/frame/frame_layout.h"

namespace pm {
struct Engine;
struct UiApp;
class RecoveryWriter;
}  // namespace pm

namespace pm::app {

// One screenshot still to be asked of the window.
struct CaptureRequest {
  std::uint64_t capture_id = 0;
  double due_ms = 0;  // wall clock
  std::uint32_t passes = 0;
};

// One automation reply that waits for a screenshot.
struct PendingCaptureReply {
  control::ReplyChannel reply;
  std::optional<std::string> path;
  std::uint64_t capture_id = 0;
  double deadline_ms = 0;  // wall clock
};

inline constexpr std::string_view kNoFrameMessage =
    "no frame was presented (screen locked or window hidden); use ui.render";

class Application {
 public:
  // The start-up of the application object: engine, recovered documents,
  // interface, settings files, automation server, files of the command line.
  // Failures are absorbed; a file that cannot be opened gets a line on `err`.
  // `control` is the automation port bound before the window opened; without
  // it a port of the launch settings is bound here.
  static std::unique_ptr<Application> create(const LaunchSettings& launch, AppWindow& window,
                                             std::ostream& err,
                                             std::optional<platform::LoopbackListener> control = {},
                                             std::shared_ptr<SettingsFolder> settings = {});
  ~Application();

  // The raw-input hook: this frame's share of the injected events.
  std::vector<ui::InputEvent> filter_raw_input();
  // The first steps of a frame, before the toolkit's frame begins (its font
  // atlas cannot change inside a frame): colour settings, zoom, language,
  // fonts and theme.
  void prepare_frame();
  // The rest, once the frame's input is in.
  void run_frame_step(const FrameInput& input);
  // Where nobody sees the window: a driving program's commands that came
  // before the first frame are answered before it is drawn (its fonts and
  // shaders are most of the start-up); the rest wait for the frame.
  void answer_commands_before_first_frame();
  // Writes every unsaved document to the recovery folder (when there is
  // one), on this thread, after the recovery save running; a failure goes
  // to the status line and stderr.
  void keep_unsaved_work();
  // Waits for the recovery save of the frame clock, which writes on a
  // thread of its own, and reports its outcome as a frame would.
  void finish_recovery_save();
  // Once the window has closed: a close the user or a driving program asked
  // for lets the open documents go, so their recovery entries leave the
  // folder; after a signal to end they stay for the next start.
  void end_session();
  // Stops and joins every thread that reads the documents or their fonts
  // (the status line's count, renders, thumbnails, the font scan, the
  // recovery save): at quit, before the process ends.
  void stop_threads();
  void show_frame();
  // Writes "ui.json" and "prefs.json" unless PRESSMERE_NO_PREFS is set.
  void save_settings();

  Engine& engine();
  UiApp& ui();

  // Replaceable clock of the screenshot deadlines (milliseconds since 1970).
  std::function<double()> wall_clock_ms;

  RequestChannel control_requests;  // none without a port
  // Answers the automation requests waiting (step 8 of a frame), `first`
  // before them. `commands_only`: anything else waits for a frame.
  void answer_control_requests(bool commands_only, std::optional<control::ControlRequest> first = {});
  // The colour settings once, and the interface language.
  void apply_settings();
  // A request that came while commands were answered back to back, but that
  // wants the frame drawn first: the next frame answers it before the others.
  std::optional<control::ControlRequest> deferred_request;
  bool keep_recovery_entries = false;  // a signal to end kept the unsaved work
  int ready_frames = 0;                // frames drawn with the interface ready, up to 2
  std::vector<CaptureRequest> capture_requests;
  std::vector<PendingCaptureReply> pending_capture_replies;
  std::uint64_t capture_counter = 0;
  std::string font_language;
  double frame_rate = 0;
  double frame_ms = 0;
  double last_frame_time = 0;
  double last_recovery_time = 0;
  bool recovery_due = false;  // the interval passed while a save was still writing
  bool color_settings_applied = false;
  bool fonts_installed = false;
  frame::FrameRects last_frame_rects;  // where the last frame put the bars and panels

 private:
  explicit Application(AppWindow& window);
  void apply_theme();
  void handle_dropped_files(const std::vector<std::string>& paths);
  control::ControlContext control_context();

  void report_recovery_outcome();
  // Opens the unsaved documents the last session left, once; the status line
  // names them, and what they may lack.
  void recover_unsaved_documents();

  AppWindow& window_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<RecoveryWriter> recovery_;
  bool recovery_pending_ = false;                  // the last session left unsaved documents, not yet opened
  std::vector<std::string> removed_at_start_;      // what the start removed of interrupted saves
  std::vector<std::string> passed_over_at_start_;  // notes of saves the start left, and why
  std::vector<std::string> lost_at_start_;         // documents whose changes had no copy
  std::set<std::uint64_t> marked_unsaved_;         // documents marked as changed in the recovery folder
  std::shared_ptr<FileDialogs> dialogs_;
  std::vector<std::function<void()>> after_this_frame_;  // run as the next frame starts
  std::unique_ptr<UiApp> ui_;
  control::RenderState render_;
  std::optional<SettingsFile> ui_file_;  // none without a settings folder or with PRESSMERE_NO_PREFS
  std::optional<SettingsFile> prefs_file_;
};

// The window's whole life: open it, build the application, run frames until
// it closes, save the settings. Answers the exit status (1 when the window
// could not be opened, after the start-up failure report, or when the
// automation port could not be bound: then no window opens).
int run_application(const LaunchSettings& launch, const WindowOptions& options = {});

}  // namespace pm::app
