#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "base/json/writer.h"
#include "ui/app_state.h"
#include "ui/records/ui_state_json.h"
#include "ui/state/ui_state.h"

namespace pm {
namespace {

// The 53 keys of "ui.json" in the record's declared order.
const std::vector<std::string> kKeys = {"brightness",
                                        "screenMode",
                                        "frameEdges",
                                        "rulers",
                                        "guides",
                                        "baselineGrid",
                                        "documentGrid",
                                        "textThreads",
                                        "hiddenCharacters",
                                        "taggedFrames",
                                        "hiddenMenuItems",
                                        "showFullMenus",
                                        "scripts",
                                        "tagMarkers",
                                        "hiddenPanels",
                                        "colorSettings",
                                        "proofColors",
                                        "proofSetup",
                                        "dynamicSpelling",
                                        "storyEditorSize",
                                        "language",
                                        "flattener",
                                        "displayQuality",
                                        "uiScale",
                                        "richBlack",
                                        "overprintPreview",
                                        "shortcuts",
                                        "controlBar",
                                        "toolsDoubleColumn",
                                        "dockTab",
                                        "openPanel",
                                        "floating",
                                        "dockExpanded",
                                        "units",
                                        "workspace",
                                        "customWorkspaces",
                                        "refPoint",
                                        "alignTo",
                                        "textStyleTab",
                                        "guidesLocked",
                                        "smartGuides",
                                        "snapToGuides",
                                        "snapToDocumentGrid",
                                        "alignEdges",
                                        "alignCenters",
                                        "smartDimensions",
                                        "smartSpacing",
                                        "snapZone",
                                        "taskBar",
                                        "about",
                                        "pendingUrls",
                                        "imageEditors",
                                        "printerProfiles"};

std::vector<std::string> keys_in_text_order(const std::string& text, const std::vector<std::string>& keys) {
  std::vector<std::pair<std::size_t, std::string>> found;
  for (const std::string& k : keys) {
    std::size_t at = text.find("\"" + k + "\":");
    if (at != std::string::npos) found.push_back({at, k});
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

TEST(UiStateRecord, FileListsThe53KeysInOrderAndTheReportSortsThem) {
  ASSERT_EQ(kKeys.size(), kUiStateKeyCount);
  UiState state;
  std::string declared = json::to_text(state, json::JsonWriter::Style::Compact);
  EXPECT_EQ(keys_in_text_order(declared, kKeys), kKeys);

  json::Value report = ui_state_to_json(state);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report.as_object().size(), 53u);
  std::vector<std::string> sorted = kKeys;
  std::sort(sorted.begin(), sorted.end());
  std::string text = json::to_compact(report);
  EXPECT_EQ(keys_in_text_order(text, kKeys), sorted);
  EXPECT_EQ(sorted.front(), "about");
  EXPECT_EQ(sorted.back(), "workspace");
}

TEST(UiStateRecord, DefaultReportValues) {
  json::Value report = ui_state_to_json(UiState{});
  const json::Object& o = report.as_object();
  EXPECT_EQ(json::to_compact(o.at("floating")), "[]");
  EXPECT_TRUE(o.at("openPanel").is_null());
  EXPECT_TRUE(o.at("colorSettings").is_null());
  EXPECT_EQ(o.at("brightness").as_string(), "Dark");
  EXPECT_EQ(o.at("screenMode").as_string(), "normal");
  EXPECT_EQ(o.at("displayQuality").as_string(), "high");
  EXPECT_EQ(o.at("units").as_string(), "millimeters");
  EXPECT_EQ(o.at("language").as_string(), "fr");
  EXPECT_EQ(json::to_compact(o.at("proofSetup")),
            R"({"intent":"relativeColorimetric","simulatePaper":false,"target":{"kind":"workingCmyk"}})");
  EXPECT_EQ(o.at("scripts").as_array().size(), 2u);
  EXPECT_EQ(json::to_compact(o.at("shortcuts")), "{}");

  UiState english;
  english.language = "";
  EXPECT_EQ(ui_state_to_json(english).as_object().at("language").as_string(), "");
}

TEST(UiStateRecord, FloatsKeepTheirShortestDigits) {
  UiState state;
  state.uiScale = 1.1f;
  state.storyEditorSize = 0.1f;
  state.snapZone = 4.25;
  state.floating.push_back(FloatingPanel{"stroke", 400.5f, 0.3f});
  SavedWorkspace w;
  w.name = "Plan";
  w.floating.push_back(FloatingPanel{"layers", 12.7f, 3});
  state.customWorkspaces.push_back(w);
  std::string text = json::to_compact(ui_state_to_json(state));
  EXPECT_NE(text.find(R"("uiScale":1.1,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("storyEditorSize":0.1,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("snapZone":4.25,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("floating":[["stroke",[400.5,0.3]]])"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("customWorkspaces":[{"controlBar":false,"dockExpanded":false,"dockTab":"",)"
                      R"("floating":[["layers",[12.7,3.0]]],"name":"Plan","openPanel":null,"taskBar":false,)"
                      R"("toolsDoubleColumn":false}])"),
            std::string::npos)
      << text;

  state.uiScale = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(ui_state_to_json(state).as_object().at("uiScale").is_null());
}

TEST(UiStateRecord, NewCanvasViewReport) {
  CanvasViewRecord view;
  EXPECT_EQ(json::to_compact(canvas_view_to_json(view)),
            R"({"fitted":false,"origin":{"x":-100.0,"y":-100.0},"rotation":0,"zoom":0.5})");
  view.zoom = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(canvas_view_to_json(view).as_object().at("zoom").is_null());
}

TEST(UiStateRecord, ScreenModeNames) {
  const char* names[] = {"normal", "preview", "bleed", "slug", "presentation", "normal", "normal"};
  for (std::uint8_t m = 0; m < 7; ++m) EXPECT_EQ(screen_mode_name(m == 6 ? 255 : m), names[m]);
}

TEST(UiStateRecord, ReadsBackWhatItWrites) {
  UiState state;
  state.brightness = Brightness::Light;
  state.screenMode = ScreenMode::Preview;
  state.shortcuts["app.save"] = "";
  state.openPanel = "stroke";
  state.printerProfiles.push_back(PrinterProfile{"Imprimerie", 148, 210, 3, true, false, 5, 300});
  auto back = json::read_text<UiState>(json::to_text(state));
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(*back, state);
}

}  // namespace
}  // namespace pm
