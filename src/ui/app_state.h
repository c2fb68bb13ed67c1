#pragma once
// The interface's application object and the records it keeps: the
// persisted interface state ("ui.json"), the palette of the current theme,
// the open dialog and the per-document canvas views. Every interface
// function is handed the `UiApp`; it changes documents only by running
// commands through `run_ui_command`.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/mapping.h"
#include "base/json/value.h"
#include "base/result.h"
#include "engine/command_error.h"
#include "tools/layout/canvas_layout.h"
#include "ui/lib/canvas_texture.h"
#include "ui/lib/key_events.h"
#include "ui/lib/palette.h"
#include "ui/state/app_records.h"
#include "ui/state/ui_state.h"

namespace pm {

struct Engine;
struct DocSlot;
namespace canvas {
struct CanvasHost;
}

// The themes are the interface state's brightness values.
using UiTheme = Brightness;

// The theme's palette (`palette_for_brightness`); a value outside the five
// themes gives Dark.
UiPalette palette_for_theme(Brightness theme);

// The dialog on screen and its field values by key.
struct OpenDialog {
  std::string dialog;                   // "frameSize"
  json::Value values = json::Object{};  // {"width": 72, ...}
  // The fields as the dialog opened with them: a field still equal to its
  // start is untouched, and OK leaves it out. A start of null is a field
  // whose values differ across the selection, shown as mixed and empty.
  json::Value start = json::Object{};
};

struct UiApp;

// What a dialog shown without waiting hands back, on the frame the user
// answered: the path, or none when the dialog was cancelled.
using PathAnswer = std::function<void(UiApp&, std::optional<std::string>)>;

// The system clipboard as a paste reads it, in one read.
struct ClipboardContent {
  std::optional<std::string> text;
  // With no text: whether another program holds the clipboard with
  // something other than text (true), nobody or text holds it (false), or
  // it cannot be told (none: the count of takings below decides).
  std::optional<bool> other_content;
  // Characters the text's form does not carry (the C1 controls of a
  // Latin-1 form), replaced by U+FFFD.
  std::size_t replaced_controls = 0;
};

// The platform's services, each optional (an empty function is a missing
// service). The two pickers block the interface thread until the user
// answers; their `start_` forms, used in their place when set, do not.
struct HostServices {
  // A file to open for a purpose ("open", "place", "idml", "swatches"…).
  std::function<std::optional<std::string>(std::string_view purpose)> pick_file;
  // Where to save, given a suggested file name.
  std::function<std::optional<std::string>(std::string_view suggested)> pick_save_path;
  // Writes the file; answers the error's text, which names the path, or
  // none. A file the program holds open is refused.
  std::function<std::optional<std::string>(std::string_view path, std::string_view bytes)> write_file_bytes;
  std::function<Result<std::string>(std::string_view path)> read_file_bytes;
  std::function<ClipboardContent()> read_clipboard;
  // How many times another program took the clipboard from this one (to
  // put text or anything else there); empty: not known.
  std::function<std::uint64_t()> clipboard_taken_count;
  // A second way to obtain a file, used only without `pick_file`.
  std::function<void(std::string_view purpose)> request_file;
  std::function<void(std::string_view purpose, PathAnswer done)> start_pick_file;
  std::function<void(std::string_view suggested, PathAnswer done)> start_pick_save_path;
  // Several files for a purpose, and a folder; both block until answered
  // (the empty list, none: cancelled).
  std::function<std::vector<std::string>(std::string_view purpose)> pick_files;
  std::function<std::optional<std::string>()> pick_folder;
  // The pointer shows that work is going on (true) until called with false:
  // around a long placing or opening, which holds the interface thread.
  std::function<void(bool)> show_busy;
  // Runs the work at the start of the next frame, once this one is drawn,
  // so that a long open shows first what it is doing; without it the work
  // runs at once.
  std::function<void(std::function<void()>)> after_this_frame;
  // A file's last change and size, for the images another program edits;
  // without it they are read from the file system.
  std::function<std::optional<FileStamp>(const std::string& path)> file_stamp;
};

// The question asked before a document with unsaved changes closes: for
// that document alone, or as one step of quitting (every unsaved document
// in turn).
struct ClosePrompt {
  std::uint64_t document = 0;  // the slot's uid
  bool quitting = false;
};

// What one opening or export of a document said: where the file went (or
// that it was opened) and each of its warnings whole, in the interface's
// language as it was then.
struct DocumentReport {
  std::string said;
  std::vector<std::string> warnings;

  friend bool operator==(const DocumentReport&, const DocumentReport&) = default;
};

// A notice the status line keeps until the user reads it (a click on it),
// while the messages after it come and go: an English template and the
// values of its "{}" marks, shown in the interface's language.
struct KeptNotice {
  std::string text;
  std::vector<std::string> values;

  friend bool operator==(const KeptNotice&, const KeptNotice&) = default;
};

// How many reports a document keeps, the oldest dropped first.
inline constexpr std::size_t kKeptDocumentReports = 8;

// The application object of the interface.
struct UiApp {
  explicit UiApp(Engine& e) : engine(e) {}

  Engine& engine;
  UiState state;
  HostServices services;
  std::string status_message;
  std::vector<KeptNotice> kept_notices;  // oldest first
  // The last openings and exports of each document, by slot uid, newest
  // last: the status line's list shows them after the line moved on.
  std::map<std::uint64_t, std::vector<DocumentReport>> document_reports;
  std::map<std::uint64_t, CanvasViewRecord> canvas_views;  // by document slot uid
  std::optional<std::string> palette_query;                // Quick Apply is open
  std::optional<OpenDialog> open_dialog;
  std::optional<ClosePrompt> close_prompt;
  bool quit_confirmed = false;                 // every document was saved or let go: the window may close
  std::optional<std::string> requested_panel;  // "window.panel" asked for it
  bool menu_bar_hidden = false;
  bool french = true;  // this frame's language, from `state.language`

  bool indesign_guide_open = false;
  std::optional<std::string> indesign_notice;         // shown above the guide's steps
  std::optional<std::string> pending_clipboard_text;  // put on the clipboard next frame
  std::uint64_t clipboard_taken_at_copy = 0;          // `clipboard_taken_count` at the last copy here
  bool story_editor_open = false;
  std::optional<std::uint64_t> story_editor_story;
  std::optional<ScreenRect> canvas_rect;  // none until the canvas was laid out
  // The window's canvas (its panes' render states and the power-zoom
  // gesture); none until a window draws one.
  canvas::CanvasHost* canvas_host = nullptr;
  bool split_view = false;
  bool second_window = false;
  std::uint8_t current_pane = 0;
  std::uint8_t active_pane = 0;
  bool canvas_render_stale = false;  // the canvas renders its image again
  bool style_dirty = false;          // the next frame installs fonts and style again
  bool interface_ready = false;
  // The Home button put the start screen over this document (its slot
  // uid): it shows while that document stays the active one, until its tab
  // is chosen again.
  std::optional<std::uint64_t> home_over;
  double last_frame_ms = 0;
  // Automation input not yet given to the toolkit (see filter_raw_input).
  std::vector<ui::InputEvent> held_input;
  // Interface state that is not saved.
  std::uint8_t about_tab = 0;  // 0 about, 1 contributors, 2 models
  bool flattener_preview = false;
  std::vector<WatchedLink> watched_links;       // images open in another application
  std::optional<std::string> separation_plate;  // "cyan", "magenta", "yellow", "black"
  std::optional<double> ink_limit;              // 1 is 100 %
  // A dialog's start values: its own defaults joined with the given fields.
  // The dialog host sets it; without it a dialog starts from the fields.
  std::function<json::Value(std::string_view dialog, const json::Value& fields)> dialog_defaults;
};

// Builds the application object around the engine and the services: the
// default interface state, no views, no dialog. Starts the font scan.
UiApp new_ui_app(Engine& engine, HostServices services);

// The name a document goes by: its file's name without the extension once
// it was saved, else its title.
std::string document_display_name(const DocSlot& slot);

// The active document's index, when it names an open slot.
std::optional<std::size_t> active_document_index(const UiApp& app);
// Whether the start screen shows in place of the canvas: no document is
// active, or Home was chosen over the active one.
bool start_screen_shown(const UiApp& app);
// The active document's canvas view; none without an active document.
CanvasViewRecord* active_canvas_view(UiApp& app);
// The same, made with the default origin and zoom when the document has none.
CanvasViewRecord* active_canvas_view_or_new(UiApp& app);

void set_status_message(UiApp& app, std::string text);
// Runs `work` with the busy pointer shown.
CommandResult while_busy(UiApp& app, const std::function<CommandResult()>& work);
// Shows `status` and runs `work` once the status line is drawn (a failure's
// text then replaces it); at once where the host cannot wait for a frame,
// answering the work's result. Answers null when the work waits.
CommandResult run_after_status(UiApp& app, std::string status, std::function<CommandResult(UiApp&)> work);
// The warnings of an opened file ("warnings" of file.open) in the status line.
void show_open_warnings(UiApp& app, const json::Value& result);
// A command result's "warnings", each in the interface's language, as one
// "Warnings: …" text; empty when it has none.
std::string said_warnings(const UiApp& app, const json::Value& result);
// The same warnings one by one.
std::vector<std::string> localized_warnings(const UiApp& app, const json::Value& result);
// Keeps what an opening or export of the active document said for the
// status line's list (nothing without an active document). The reports of
// documents no longer open go.
void keep_document_report(UiApp& app, std::string said, std::vector<std::string> warnings);
// The active document's reports, oldest first; empty without one.
std::span<const DocumentReport> active_document_reports(const UiApp& app);

// Opens the dialog with its start values, in place of any open dialog.
void open_ui_dialog(UiApp& app, std::string_view dialog, json::Value fields = json::Object{});

// Sets the frame's French flag, here and process-wide, from the language.
void sync_interface_language(UiApp& app);

// Runs an interface action; none when the id is not one. An action's
// failure is a message-kind error whose text is the action's own.
std::optional<CommandResult> run_ui_action(UiApp& app, std::string_view id, const json::Value& args);

// Choosing a menu entry, pressing its shortcut or a tool-box option button
// (defined in ui/actions/menu_activate.cpp): the entry's id runs through
// run_ui_command, except that an entry without arguments (`args` null, as
// from a menu) first adds the interface's part of a few commands (the
// clipboard for cut, copy and paste; the print, document-setup and
// text-frame-options dialogs; a dialog for a command that needs input). Any
// other `args` runs as given, nothing added.
void activate_menu_entry(UiApp& app, std::string_view id, const json::Value& args);
// Whether the entry `id` may act while the start screen shows over a
// document (defined in ui/actions/menu_activate.cpp): only what opens or
// makes a document, switches to one, or changes the interface alone; the
// rest would change the document out of sight. True whenever a document
// shows, or none is open.
bool entry_allowed_over_start_screen(const UiApp& app, std::string_view id);

// Runs an interface action, answering it unchanged; or else the engine
// command, after which the engine's interface requests are handled and a
// failure's text becomes the status message.
CommandResult run_ui_command(UiApp& app, std::string_view id, json::Value args);

// Asks for a file and opens it ("file.open"), or places it when `purpose`
// is "place". InDesign files are explained, not opened; a PDF of several
// pages to place opens the PDF import on its first page.
CommandResult open_or_place_file(UiApp& app, std::string_view purpose);
// The same with the file already chosen.
CommandResult open_or_place_path(UiApp& app, std::string_view purpose, const std::string& path);

// Runs "file.place" with `args`. Text placed with nothing selected lands on
// the page in view, and the status line says on which page the text went
// and whether some of it does not fit.
CommandResult place_file(UiApp& app, json::Value args);

// What runs once a path was chosen.
using WithPath = std::function<CommandResult(UiApp&, const std::string& path)>;
// Asks for a file for the purpose (or a path to save the suggested name to)
// and runs `then` with it: at once when the service answers at once (`then`'s
// result is answered), else on the frame the user answers (a failure then
// goes to the status line; null is answered now). A cancelled dialog, or no
// dialog service, runs nothing and answers null. What is asked for the
// active document (saving, placing) goes to the document that was active
// when the dialog opened.
CommandResult with_picked_file(UiApp& app, std::string_view purpose, WithPath then,
                               bool for_active_document = true);
CommandResult with_save_path(UiApp& app, const std::string& suggested, WithPath then);

// The path with ".kvbe" added when its file name has no extension.
std::string with_default_extension(std::string_view path);
// Whether a file name ends in an image extension that placing accepts.
bool is_placeable_image_name(std::string_view name);
// The part of a path after its last slash or backslash.
std::string_view file_name_of(std::string_view path);

// Empties the engine's queue of interface requests and serves them in
// order (dialogs through `open_ui_dialog`, view changes through the
// canvas, file requests through the picker, their failures unreported),
// then gives the active document a default view when it has none, so that
// a new or opened document is fitted on the next frame.
void after_command(UiApp& app);

// The view operations below are the canvas's (ui/canvas/canvas_view.h),
// reached without naming the canvas pane or its page-view area: each does
// nothing without an active document or a laid-out canvas.
inline constexpr double kMinZoom = 0.05;
inline constexpr double kMaxZoom = 40;
// Applies a command result's view members ("powerZoom", "pan", "zoomAt")
// with the window canvas's power-zoom gesture.
void canvas_zoom_pan(UiApp& app, const json::Value& request);
// Multiplies the zoom by `factor` keeping the screen point (x, y) in place.
void zoom_at(UiApp& app, double x, double y, double factor);
// Sets the zoom about the centre of the view.
void set_zoom(UiApp& app, double zoom);
// Fits "page", "spread", "selection" or "all" into the page-view area.
void fit_view(UiApp& app, std::string_view mode);
// Scrolls so that the page (absolute index) is centred, keeping the zoom.
void go_to_page(UiApp& app, std::size_t page);
// Scrolls, keeping the zoom, so that the text caret lies in the page-view
// area (the canvas does so after each key that moves it); answers whether
// the view moved.
bool bring_caret_into_view(UiApp& app);
// The absolute index of the page at the centre of the view (0 for a parent
// spread); none without a document, a view or a laid-out canvas.
std::optional<std::size_t> page_at_view_centre(UiApp& app);
// That page, and the view's centre in its spread's coordinates (none on a
// parent spread).
struct ViewCentre {
  std::size_t page = 0;
  std::optional<Point> at;
};
std::optional<ViewCentre> view_centre_page(UiApp& app);
// The index, in `placements`, of the one nearest the centre of the view.
std::optional<std::size_t> spread_at_view_centre(UiApp& app, std::span<const SpreadPlacement> placements);
// The active canvas renders its image again on the next frame.
void invalidate_canvas_render(UiApp& app);
// Makes the pane (0 or 1) the one the canvas draws into, bringing back its
// render state and page-view area.
void switch_canvas_pane(UiApp& app, std::uint8_t pane);
// What the window's canvas lends the rest of the interface: its texture
// maker, the call that wakes the interface from another thread, and the
// time its last render took in milliseconds; empty, empty and 0 before a
// window drew a canvas.
CanvasTextureFactory canvas_texture_factory(const UiApp& app);
std::function<void()> canvas_repaint(const UiApp& app);
double last_canvas_render_ms(const UiApp& app);

// The menus answer this one (ui/menus/menu_states.h); the canvas asks it too.
// Interface actions need an open document, except "app." and "window." ones;
// engine commands ask their availability check. An id that is neither an
// action nor a registered command is disabled: its entry stays in the menu
// but cannot be chosen until the command exists.
// Entries whose dialog's work, and exports whose writer, are not part of
// this version are disabled too.
bool menu_item_enabled(const UiApp& app, std::string_view id);

// The edition's dialogs built so far (ui/edition/): whether `id` is one,
// its body, and its apply step (none for another id).
bool edition_dialog_built(std::string_view id);
void edition_dialog_body(UiApp& app, OpenDialog& dialog);
std::optional<CommandResult> apply_built_edition_dialog(UiApp& app, const OpenDialog& dialog);

}  // namespace pm
