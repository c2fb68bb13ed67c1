#pragma once
// The interface's application object and the records it keeps: the
// persisted interface state ("ui.json"), the palette of the current theme,
// the open dialog and the per-document canvas views. Every interface
// function is handed the `UiApp`; it changes documents only by running
// commands through `run_ui_command`.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/mapping.h"
#include "base/json/value.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

struct SavedWorkspace {
  std::string name;

  friend bool operator==(const SavedWorkspace&, const SavedWorkspace&) = default;
  static constexpr std::string_view type_name = "SavedWorkspace";
  template <class V>
  static void fields(V& v) {
    v("name", &SavedWorkspace::name, json::required);
  }
};

// The interface state kept between runs.
struct UiState {
  std::string language = "fr";  // "fr", or empty for English
  std::string workspace = "Essentials";
  std::vector<SavedWorkspace> customWorkspaces;  // in the order they were saved
  bool taskBar = true;                           // the contextual task bar is shown
  std::vector<std::string> hiddenMenuItems;      // "{menu}/{entry label}"
  bool showFullMenus = false;                    // hidden entries are shown all the same

  friend bool operator==(const UiState&, const UiState&) = default;
  static constexpr std::string_view type_name = "UiState";
  template <class V>
  static void fields(V& v) {
    v("language", &UiState::language);
    v("workspace", &UiState::workspace);
    v("customWorkspaces", &UiState::customWorkspaces);
    v("taskBar", &UiState::taskBar);
    v("hiddenMenuItems", &UiState::hiddenMenuItems);
    v("showFullMenus", &UiState::showFullMenus);
  }
};

// The seven workspaces every installation has, in menu order.
std::span<const std::string_view> builtin_workspace_names();
bool is_builtin_workspace(std::string_view name);

struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// Palette slots that widgets read by name.
namespace palette_slot {
inline constexpr std::size_t panel_fill = 1;
inline constexpr std::size_t field_fill = 3;
inline constexpr std::size_t swatch_frame = 4;
inline constexpr std::size_t text = 6;
inline constexpr std::size_t text_strong = 7;
inline constexpr std::size_t text_muted = 8;
inline constexpr std::size_t text_disabled = 9;
inline constexpr std::size_t icon = 10;
inline constexpr std::size_t hover_fill = 11;
inline constexpr std::size_t accent = 13;
inline constexpr std::size_t border = 22;
inline constexpr std::size_t selected_fill = 23;
inline constexpr std::size_t selected_border = 24;
inline constexpr std::size_t separator = 26;
}  // namespace palette_slot

inline constexpr std::size_t kPaletteColorCount = 31;

// The interface colours of one theme.
struct UiPalette {
  std::array<Rgba8, kPaletteColorCount> colors{};
  std::uint8_t corner_radius = 2;
  bool dark = true;

  const Rgba8& operator[](std::size_t slot) const { return colors[slot]; }
  friend bool operator==(const UiPalette&, const UiPalette&) = default;
};

enum class UiTheme : std::uint8_t { Dark };

UiPalette palette_for_theme(UiTheme theme);

// The dialog on screen and its field values by key.
struct OpenDialog {
  std::string dialog;                   // "frameSize"
  json::Value values = json::Object{};  // {"width": 72, ...}
};

// Where one document's canvas looks.
struct CanvasViewRecord {
  double x = -100.0;  // canvas point at the area's top-left corner
  double y = -100.0;
  double zoom = 0.5;  // screen pixels per point
  friend bool operator==(const CanvasViewRecord&, const CanvasViewRecord&) = default;
};

// The application object of the interface.
struct UiApp {
  explicit UiApp(Engine& e) : engine(e) {}

  Engine& engine;
  UiState state;
  std::string status_message;
  std::map<std::uint64_t, CanvasViewRecord> canvas_views;  // by document slot uid
  std::optional<std::string> palette_query;                // Quick Apply is open
  std::optional<OpenDialog> open_dialog;
  std::optional<std::string> requested_panel;  // "window.panel" asked for it
  bool menu_bar_hidden = false;
  bool french = true;  // this frame's language, from `state.language`
};

// The active document's index, when it names an open slot.
std::optional<std::size_t> active_document_index(const UiApp& app);
// The active document's canvas view; none without an active document.
CanvasViewRecord* active_canvas_view(UiApp& app);
// The same, made with the default origin and zoom when the document has none.
CanvasViewRecord* active_canvas_view_or_new(UiApp& app);

void set_status_message(UiApp& app, std::string text);

// Sets the frame's French flag, here and process-wide, from the language.
void sync_interface_language(UiApp& app);

// An interface action: an id that changes only the interface.
struct UiActionInfo {
  std::string_view id;
  std::string_view title;
  std::string_view help;
  std::optional<std::string_view> shortcut;
};
std::span<const UiActionInfo> ui_action_table();
const UiActionInfo* find_ui_action(std::string_view id);

// Runs an interface action; none when the id is not one.
std::optional<CommandResult> run_ui_action(UiApp& app, std::string_view id, json::Value args);

// Runs an interface action or else the engine command; a failure's text
// becomes the status message; then the engine's interface requests are
// handled.
CommandResult run_ui_command(UiApp& app, std::string_view id, json::Value args);

// Handles the requests the engine left for the interface, in order.
void after_command(UiApp& app);

// Moves the active document's view: {"pan": [dx, dy]} in screen pixels, or
// {"zoomAt": [x, y], "factor": f} keeping that canvas point in place.
void canvas_zoom_pan(UiApp& app, const json::Value& request);

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::SavedWorkspace)
PM_JSON_EXTERN_RECORD(pm::UiState)
