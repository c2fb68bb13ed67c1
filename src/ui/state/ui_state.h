#pragma once
// The interface state kept between runs ("ui.json"): one record, read and
// written through the generic record mapping. Its 53 stored members are
// declared in the file's key order; the automation report is the same
// record as a value (keys sorted).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/enum_names.h"
#include "base/json/mapping.h"
#include "base/out_of_line.h"
#include "color/settings.h"
#include "geom/units.h"
#include "ui/lib/brightness.h"

namespace pm {

enum class ScreenMode : std::uint8_t { Normal, Preview, Bleed, Slug, Presentation };
enum class DisplayQuality : std::uint8_t { Fast, Typical, High };

// A panel in a window of its own: its id and the window's top-left corner
// in interface points. Stored as [panel, [x, y]].
struct FloatingPanel {
  std::string panel{};
  float x = 0;
  float y = 0;
  friend bool operator==(const FloatingPanel&, const FloatingPanel&) = default;
};

// One script of the Scripts panel: (name, text), stored as a pair.
using ScriptEntry = std::pair<std::string, std::string>;

// A named arrangement of bars and panels. A missing key takes the empty
// value of its type.
// The seven workspaces every installation has, in menu order.
std::span<const std::string_view> builtin_workspace_names();
bool is_builtin_workspace(std::string_view name);

struct SavedWorkspace {
  std::string name{};
  bool controlBar = false;
  bool taskBar = false;
  bool toolsDoubleColumn = false;
  std::string dockTab{};
  bool dockExpanded = false;
  std::optional<std::string> openPanel{};
  std::vector<FloatingPanel> floating{};

  friend bool operator==(const SavedWorkspace&, const SavedWorkspace&) = default;
  static constexpr std::string_view type_name = "SavedWorkspace";
  template <class V>
  static void fields(V& v) {
    v("name", &SavedWorkspace::name);
    v("controlBar", &SavedWorkspace::controlBar);
    v("taskBar", &SavedWorkspace::taskBar);
    v("toolsDoubleColumn", &SavedWorkspace::toolsDoubleColumn);
    v("dockTab", &SavedWorkspace::dockTab);
    v("dockExpanded", &SavedWorkspace::dockExpanded);
    v("openPanel", &SavedWorkspace::openPanel, json::optional);
    v("floating", &SavedWorkspace::floating);
  }
};

// One printer's requirements, lengths in millimetres. A missing key takes
// the empty value of its type.
struct PrinterProfile {
  std::string name{};
  double trimWidth = 0;
  double trimHeight = 0;
  double bleed = 0;
  bool noSpine = false;
  bool singlePages = false;
  double safe = 0;
  double minPpi = 0;

  friend bool operator==(const PrinterProfile&, const PrinterProfile&) = default;
  static constexpr std::string_view type_name = "PrinterProfile";
  template <class V>
  static void fields(V& v) {
    v("name", &PrinterProfile::name);
    v("trimWidth", &PrinterProfile::trimWidth);
    v("trimHeight", &PrinterProfile::trimHeight);
    v("bleed", &PrinterProfile::bleed);
    v("noSpine", &PrinterProfile::noSpine);
    v("singlePages", &PrinterProfile::singlePages);
    v("safe", &PrinterProfile::safe);
    v("minPpi", &PrinterProfile::minPpi);
  }
};

// One printer profile as the interface state reports it: every member, in
// the file's names; a non-finite length as null.
json::Value printer_profile_to_json(const PrinterProfile& profile);

// The two example scripts a new installation has.
std::vector<ScriptEntry> builtin_scripts();

// The interface state kept between runs. Members are named by their keys.
struct UiState {
  Brightness brightness = Brightness::Dark;
  ScreenMode screenMode = ScreenMode::Normal;
  bool frameEdges = true;
  bool rulers = true;
  bool guides = true;
  bool baselineGrid = false;
  bool documentGrid = false;
  bool textThreads = false;
  bool hiddenCharacters = false;
  bool taggedFrames = false;
  std::vector<std::string> hiddenMenuItems{};  // "{menu path}/{English label}"
  bool showFullMenus = false;                  // hidden entries are shown all the same
  std::vector<ScriptEntry> scripts = builtin_scripts();
  bool tagMarkers = false;
  std::uint8_t hiddenPanels = 0;  // 0 shown, 1 all hidden, 2 all but the tools
  std::optional<ColorSettings> colorSettings{};
  bool proofColors = false;
  ProofSetup proofSetup{};
  bool dynamicSpelling = false;
  float storyEditorSize = 14;
  std::string language = "fr";  // "fr", or empty for English
  std::string flattener{};      // "", "high", "medium" or "low"
  DisplayQuality displayQuality = DisplayQuality::High;
  float uiScale = 1;
  bool richBlack = false;
  bool overprintPreview = false;
  std::map<std::string, std::string> shortcuts{};  // id to shortcut text; "" for none
  bool controlBar = false;
  bool toolsDoubleColumn = false;
  std::string dockTab = "properties";
  std::optional<std::string> openPanel{};
  std::vector<FloatingPanel> floating{};
  bool dockExpanded = true;
  Unit units = Unit::Millimeters;
  std::string workspace = "Essentials";
  std::vector<SavedWorkspace> customWorkspaces{};  // in the order they were saved
  std::uint8_t refPoint = 0;                       // 3 × 3 grid, row by row from the top left
  std::string alignTo = "selection";
  std::uint8_t textStyleTab = 0;  // 0 paragraph styles, 1 character styles
  bool guidesLocked = false;
  bool smartGuides = true;
  bool snapToGuides = true;
  bool snapToDocumentGrid = false;
  bool alignEdges = true;
  bool alignCenters = true;
  bool smartDimensions = true;
  bool smartSpacing = true;
  double snapZone = 4;  // screen pixels
  bool taskBar = true;
  bool about = false;
  std::vector<std::string> pendingUrls{};
  std::map<std::string, std::string> imageEditors{};  // lower-case extension to application
  std::optional<std::size_t> tool_flyout{};           // the tool box slot whose flyout is open; not saved
  std::vector<PrinterProfile> printerProfiles{};

  friend bool operator==(const UiState&, const UiState&) = default;

  PM_OUT_OF_LINE_COPY(UiState)
  static constexpr std::string_view type_name = "UiState";
  template <class V>
  static void fields(V& v) {
    v("brightness", &UiState::brightness);
    v("screenMode", &UiState::screenMode);
    v("frameEdges", &UiState::frameEdges);
    v("rulers", &UiState::rulers);
    v("guides", &UiState::guides);
    v("baselineGrid", &UiState::baselineGrid);
    v("documentGrid", &UiState::documentGrid);
    v("textThreads", &UiState::textThreads);
    v("hiddenCharacters", &UiState::hiddenCharacters);
    v("taggedFrames", &UiState::taggedFrames);
    v("hiddenMenuItems", &UiState::hiddenMenuItems);
    v("showFullMenus", &UiState::showFullMenus);
    v("scripts", &UiState::scripts);
    v("tagMarkers", &UiState::tagMarkers);
    v("hiddenPanels", &UiState::hiddenPanels);
    v("colorSettings", &UiState::colorSettings, json::optional);
    v("proofColors", &UiState::proofColors);
    v("proofSetup", &UiState::proofSetup);
    v("dynamicSpelling", &UiState::dynamicSpelling);
    v("storyEditorSize", &UiState::storyEditorSize);
    v("language", &UiState::language);
    v("flattener", &UiState::flattener);
    v("displayQuality", &UiState::displayQuality);
    v("uiScale", &UiState::uiScale);
    v("richBlack", &UiState::richBlack);
    v("overprintPreview", &UiState::overprintPreview);
    v("shortcuts", &UiState::shortcuts);
    v("controlBar", &UiState::controlBar);
    v("toolsDoubleColumn", &UiState::toolsDoubleColumn);
    v("dockTab", &UiState::dockTab);
    v("openPanel", &UiState::openPanel, json::optional);
    v("floating", &UiState::floating);
    v("dockExpanded", &UiState::dockExpanded);
    v("units", &UiState::units);
    v("workspace", &UiState::workspace);
    v("customWorkspaces", &UiState::customWorkspaces);
    v("refPoint", &UiState::refPoint);
    v("alignTo", &UiState::alignTo);
    v("textStyleTab", &UiState::textStyleTab);
    v("guidesLocked", &UiState::guidesLocked);
    v("smartGuides", &UiState::smartGuides);
    v("snapToGuides", &UiState::snapToGuides);
    v("snapToDocumentGrid", &UiState::snapToDocumentGrid);
    v("alignEdges", &UiState::alignEdges);
    v("alignCenters", &UiState::alignCenters);
    v("smartDimensions", &UiState::smartDimensions);
    v("smartSpacing", &UiState::smartSpacing);
    v("snapZone", &UiState::snapZone);
    v("taskBar", &UiState::taskBar);
    v("about", &UiState::about);
    v("pendingUrls", &UiState::pendingUrls);
    v("imageEditors", &UiState::imageEditors);
    v("printerProfiles", &UiState::printerProfiles);
  }
};

inline constexpr std::size_t kUiStateKeyCount = 53;

}  // namespace pm

namespace pm::json {
template <>
struct EnumInfo<ScreenMode> {
  static constexpr std::string_view name = "ScreenMode";
  static constexpr auto wire = enum_names<ScreenMode>("normal", "preview", "bleed", "slug", "presentation");
};
template <>
struct EnumInfo<DisplayQuality> {
  static constexpr std::string_view name = "DisplayQuality";
  static constexpr auto wire = enum_names<DisplayQuality>("fast", "typical", "high");
};

// [panel, [x, y]], the same form as a pair of a text and two floats.
template <>
struct Codec<FloatingPanel> {
  using Form = std::pair<std::string, std::array<float, 2>>;
  static Result<FloatingPanel> read(Value&& v, const Ctx& c);
  static void write(JsonWriter& w, const FloatingPanel& p);
  static Value to_value(const FloatingPanel& p);
};
}  // namespace pm::json

PM_JSON_EXTERN_RECORD(pm::SavedWorkspace)
PM_JSON_EXTERN_RECORD(pm::PrinterProfile)
PM_JSON_EXTERN_RECORD(pm::UiState)
