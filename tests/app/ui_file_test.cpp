// "ui.json": the default file byte for byte, the record's own rules, the
// workspaces, printer profiles and colour records nested in it.

#include "app/settings/ui_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/settings/color_settings_json.h"
#include "app/settings/window_file.h"
#include "base/json/writer.h"
#include "ui/state/ui_state_defaults.h"

namespace pm {
namespace {

constexpr std::string_view kDefaultUi = R"({
  "brightness": "Dark",
  "screenMode": "normal",
  "frameEdges": true,
  "rulers": true,
  "guides": true,
  "baselineGrid": false,
  "documentGrid": false,
  "textThreads": false,
  "hiddenCharacters": false,
  "taggedFrames": false,
  "hiddenMenuItems": [],
  "showFullMenus": false,
  "scripts": [
    [
      "Number the pages",
      "# A page-number frame at the bottom of the current page.\nframe.create {\"rect\": [288, 740, 324, 760], \"content\": \"text\", \"text\": \"\"}\ntext.select {\"story\": \"$0.story\", \"anchor\": 0, \"focus\": 0}\ntext.insert {\"text\": \"\\ue000\", \"raw\": true, \"special\": true}"
    ],
    [
      "Two-column grid",
      "# Four text frames in a 2 × 2 grid.\nframe.grid {\"rect\": [36, 36, 576, 756], \"cols\": 2, \"rows\": 2, \"gutter\": 12}"
    ]
  ],
  "tagMarkers": false,
  "hiddenPanels": 0,
  "colorSettings": null,
  "proofColors": false,
  "proofSetup": {
    "target": {
      "kind": "workingCmyk"
    },
    "intent": "relativeColorimetric",
    "simulatePaper": false
  },
  "dynamicSpelling": false,
  "storyEditorSize": 14.0,
  "language": "fr",
  "flattener": "",
  "displayQuality": "high",
  "uiScale": 1.0,
  "richBlack": false,
  "overprintPreview": false,
  "shortcuts": {},
  "controlBar": false,
  "toolsDoubleColumn": false,
  "dockTab": "properties",
  "openPanel": null,
  "floating": [],
  "dockExpanded": true,
  "units": "millimeters",
  "workspace": "Essentials",
  "customWorkspaces": [],
  "refPoint": 0,
  "alignTo": "selection",
  "textStyleTab": 0,
  "guidesLocked": false,
  "smartGuides": true,
  "snapToGuides": true,
  "snapToDocumentGrid": false,
  "alignEdges": true,
  "alignCenters": true,
  "smartDimensions": true,
  "smartSpacing": true,
  "snapZone": 4.0,
  "taskBar": true,
  "about": false,
  "pendingUrls": [],
  "imageEditors": {},
  "printerProfiles": []
})";

Result<UiState> read(std::string_view text) { return read_ui_state(text); }

TEST(UiFile, DefaultFileByteForByte) {
  EXPECT_EQ(write_ui_state(default_ui_state()), kDefaultUi);
  // The example scripts, byte for byte.
  const UiState d = default_ui_state();
  ASSERT_EQ(d.scripts.size(), 2u);
  EXPECT_EQ(d.scripts[0].second.size(), 251u);
  EXPECT_EQ(d.scripts[1].second.size(), 112u);
  for (std::string_view text : {kDefaultUi, std::string_view("{}"), std::string_view("  { }  \n")}) {
    auto back = read(text);
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(*back, d);
  }
  auto english = read(R"({"language": ""})");
  ASSERT_TRUE(english.has_value());
  EXPECT_EQ(english->language, "");
  EXPECT_EQ(english->scripts, d.scripts);
}

// A file written before text.insert needed `special` keeps its page-number
// line a page number.
TEST(UiFile, AnEarlierPageNumberLineStillMakesOne) {
  auto back = read(
      R"({"scripts": [["Mine", "text.select {\"story\": 1}\ntext.insert {\"text\": \"\\ue000\", \"raw\": true}"]]})");
  ASSERT_TRUE(back.has_value()) << back.error().message;
  ASSERT_EQ(back->scripts.size(), 1u);
  EXPECT_EQ(
      back->scripts[0].second,
      "text.select {\"story\": 1}\ntext.insert {\"text\": \"\\ue000\", \"raw\": true, \"special\": true}");
}

TEST(UiFile, RefusedFiles) {
  const char* cases[] = {
      R"({"brightness": "dark"})",
      R"({"brightness": {"Dark": 1}})",
      R"({"hiddenPanels": 256})",
      R"({"hiddenPanels": -1})",
      R"({"proofSetup": null})",
      R"({"storyEditorSize": null})",
      R"({"scripts": [["only a name"]]})",
      R"({"scripts": [["a", "b", "c"]]})",
      R"({"units": "mm"})",
      // Workspaces and printer profiles.
      R"({"floating": [["tools", [1, 2], 3]]})",
      R"({"floating": [["tools", [1]]]})",
      R"({"floating": [["tools", null]]})",
      R"({"customWorkspaces": [{"floating": [["tools"]]}]})",
      R"({"customWorkspaces": [{"name": null}]})",
      R"({"printerProfiles": [["a", 1, 2, 3, false, false, 4, 5, 6]]})",
      // Colour settings and proof set-up.
      R"({"colorSettings": {"rgb": "a", "cmyk": "b", "intent": "perceptual"}})",
      R"({"colorSettings": ["a", "b", "perceptual"]})",
      R"({"colorSettings": {"rgb": "a", "cmyk": "b", "intent": "Perceptual", "bpc": true}})",
      R"({"colorSettings": {"rgb": "a", "cmyk": "b", "intent": "relative", "bpc": true}})",
      R"({"colorSettings": {"rgb": "a", "cmyk": "b", "intent": "relative-colorimetric", "bpc": true}})",
      R"({"proofSetup": {"target": {"kind": "srgb"}}})",
      R"({"proofSetup": {"target": {"kind": "srgb", "profile": "x"}, "intent": "perceptual"}})",
      R"({"proofSetup": {"target": {"kind": "cmyk"}, "intent": "perceptual"}})",
      R"({"proofSetup": {"target": {"kind": "cmyk", "profile": null}, "intent": "perceptual"}})",
      R"({"proofSetup": {"target": {"profile": "x"}, "intent": "perceptual"}})",
      R"({"proofSetup": {"target": {"kind": "cmyk:Press"}, "intent": "perceptual"}})",
      R"({"proofSetup": {"target": ["srgb"], "intent": "perceptual"}})",
      R"({"proofSetup": {"target": [{"srgb": null}, null], "intent": "perceptual"}})",
      R"({"proofSetup": {"target": ["srgb", null, null], "intent": "perceptual"}})",
      R"({"proofSetup": [{"kind": "srgb"}]})",
  };
  for (const char* text : cases) EXPECT_FALSE(read(text).has_value()) << text;
}

TEST(UiFile, AcceptedFiles) {
  auto a = read(R"({"rulers": false, "Rulers": true, "scripts": [], "hiddenPanels": 2, "storyEditorSize": 12,
                    "colorSettings": null, "shortcuts": {"a": "Cmd+A", "a": "Cmd+B"},
                    "brightness": {"Light": null}})");
  ASSERT_TRUE(a.has_value()) << a.error().message;
  EXPECT_FALSE(a->rulers);
  EXPECT_TRUE(a->scripts.empty());
  EXPECT_EQ(a->hiddenPanels, 2);
  EXPECT_EQ(a->storyEditorSize, 12.0f);
  EXPECT_FALSE(a->colorSettings.has_value());
  EXPECT_EQ(a->shortcuts.at("a"), "Cmd+B");
  EXPECT_EQ(a->brightness, Brightness::Light);

  // A repeated key holds its last value, in a nested record too.
  auto twice = read(R"({"rulers": true, "rulers": false, "printerProfiles": [{"name": "a", "name": "b"}]})");
  ASSERT_TRUE(twice.has_value()) << twice.error().message;
  EXPECT_FALSE(twice->rulers);
  ASSERT_EQ(twice->printerProfiles.size(), 1u);
  EXPECT_EQ(twice->printerProfiles[0].name, "b");

  auto arr = read(R"(["Light", "preview", false])");
  ASSERT_TRUE(arr.has_value());
  UiState expected = default_ui_state();
  expected.brightness = Brightness::Light;
  expected.screenMode = ScreenMode::Preview;
  expected.frameEdges = false;
  EXPECT_EQ(*arr, expected);
}

TEST(UiFile, WorkspacesAndProfiles) {
  auto r = read(R"({"customWorkspaces": [{}, ["w", true, true, true, "layers", true, "pages",
                                               [["swatches", [10.5, -3]]]]],
                    "printerProfiles": [{"name": "Shop"}, ["Shop", 148, 210, 3, true]]})");
  ASSERT_TRUE(r.has_value()) << r.error().message;
  ASSERT_EQ(r->customWorkspaces.size(), 2u);
  EXPECT_EQ(r->customWorkspaces[0], SavedWorkspace{});
  EXPECT_FALSE(r->customWorkspaces[0].dockExpanded);
  const SavedWorkspace& w = r->customWorkspaces[1];
  EXPECT_EQ(w.openPanel, "pages");
  ASSERT_EQ(w.floating.size(), 1u);
  EXPECT_EQ(w.floating[0], (FloatingPanel{"swatches", 10.5f, -3.0f}));
  ASSERT_EQ(r->printerProfiles.size(), 2u);
  EXPECT_EQ(r->printerProfiles[0], PrinterProfile{"Shop"});
  EXPECT_EQ(r->printerProfiles[1].bleed, 3.0);
  EXPECT_TRUE(r->printerProfiles[1].noSpine);
  EXPECT_EQ(r->printerProfiles[1].minPpi, 0.0);

  // Written back: every key of every record, in order, "openPanel" null kept.
  const std::string out = write_ui_state(*r);
  EXPECT_NE(out.find(R"("customWorkspaces": [
    {
      "name": "",
      "controlBar": false,
      "taskBar": false,
      "toolsDoubleColumn": false,
      "dockTab": "",
      "dockExpanded": false,
      "openPanel": null,
      "floating": []
    },)"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(R"("floating": [
        [
          "swatches",
          [
            10.5,
            -3.0
          ]
        ]
      ])"),
            std::string::npos)
      << out;
  auto again = read(out);
  ASSERT_TRUE(again.has_value()) << again.error().message;
  EXPECT_EQ(*again, *r);
}

TEST(UiFile, ColourSettingsAndProofSetup) {
  auto r = read(R"({"colorSettings": ["sRGB IEC61966-2.1", "Press", "perceptual", false],
                    "proofSetup": {"intent": "saturation", "x": 1,
                                   "target": {"profile": "Press", "y": [1], "kind": "cmyk"},
                                   "separations": []}})");
  ASSERT_TRUE(r.has_value()) << r.error().message;
  ASSERT_TRUE(r->colorSettings.has_value());
  EXPECT_EQ(r->colorSettings->cmyk, "Press");
  EXPECT_EQ(r->colorSettings->intent, RenderingIntent::Perceptual);
  EXPECT_EQ(r->proofSetup.target, ProofTarget(ProofCmyk{"Press"}));
  EXPECT_EQ(r->proofSetup.separations, std::vector<std::string>{});
  const std::string out = write_ui_state(*r);
  EXPECT_NE(out.find(R"("proofSetup": {
    "target": {
      "kind": "cmyk",
      "profile": "Press"
    },
    "intent": "saturation",
    "simulatePaper": false,
    "separations": []
  },)"),
            std::string::npos)
      << out;
  auto again = read(out);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *r);

  struct Target {
    const char* json;
    ProofTarget expected;
  };
  const Target targets[] = {
      {R"({"kind": "srgb"})", ProofSrgb{}},
      {R"({"kind": "srgb", "profile": null})", ProofSrgb{}},
      {R"({"kind": {"deuteranopia": null}})", ProofDeuteranopia{}},
      {R"(["srgb", null])", ProofSrgb{}},
      {R"(["cmyk", "Press"])", ProofCmyk{"Press"}},
      // A repeated key holds its last value.
      {R"({"kind": "srgb", "kind": "cmyk", "profile": "A", "profile": "Press"})", ProofCmyk{"Press"}},
      {R"({"kind": "cmyk", "profile": "A", "kind": "srgb", "profile": null})", ProofSrgb{}},
  };
  for (const Target& t : targets) {
    auto p = read(std::string(R"({"proofSetup": {"intent": "perceptual", "target": )") + t.json + "}}");
    ASSERT_TRUE(p.has_value()) << t.json << ": " << p.error().message;
    EXPECT_EQ(p->proofSetup.target, t.expected) << t.json;
    EXPECT_FALSE(p->proofSetup.separations.has_value());
  }
  // No list is written without the key.
  auto nolist = read(R"({"proofSetup": ["workingCmyk", "perceptual", true, null]})");
  ASSERT_FALSE(nolist.has_value());  // the target in array form is an object or an array
  auto nolist2 = read(R"({"proofSetup": [{"kind": "workingCmyk"}, "perceptual", true, null]})");
  ASSERT_TRUE(nolist2.has_value()) << nolist2.error().message;
  EXPECT_TRUE(nolist2->proofSetup.simulatePaper);
  EXPECT_EQ(write_ui_state(*nolist2).find("separations"), std::string::npos);
}

TEST(UiFile, ReportValuesOfTheColourRecords) {
  const UiState d = default_ui_state();
  EXPECT_EQ(json::to_compact(proof_setup_to_json(d.proofSetup)),
            R"({"intent":"relativeColorimetric","simulatePaper":false,"target":{"kind":"workingCmyk"}})");
  ProofSetup named{ProofCmyk{"Press"}, RenderingIntent::Perceptual, false, std::vector<std::string>{}};
  EXPECT_EQ(
      json::to_compact(proof_setup_to_json(named)),
      R"({"intent":"perceptual","separations":[],"simulatePaper":false,"target":{"kind":"cmyk","profile":"Press"}})");
  EXPECT_EQ(
      json::to_compact(color_settings_to_json(ColorSettings{})),
      R"x({"bpc":true,"cmyk":"Pressmere Generic CMYK (SWOP-like)","intent":"relativeColorimetric","rgb":"sRGB IEC61966-2.1"})x");
  EXPECT_EQ(intent_to_json(RenderingIntent::AbsoluteColorimetric), json::Value("absoluteColorimetric"));
}

TEST(UiFile, NonFiniteFloatsAreNeverWritten) {
  UiState s = default_ui_state();
  s.storyEditorSize = std::nanf("");
  s.snapZone = -std::numeric_limits<double>::infinity();
  s.printerProfiles.push_back(PrinterProfile{"p", std::nan("")});
  s.floating.push_back(FloatingPanel{"layers", std::numeric_limits<float>::infinity(), 2});
  const std::string out = write_ui_state(s);
  EXPECT_EQ(out.find("null,\n  \"language\""), std::string::npos);
  auto back = read(out);
  ASSERT_TRUE(back.has_value()) << back.error().message << "\n" << out;
  EXPECT_EQ(back->storyEditorSize, 14.0f);
  EXPECT_EQ(back->snapZone, 4.0);
  EXPECT_EQ(back->printerProfiles[0].trimWidth, 0.0);
  EXPECT_EQ(back->floating[0], (FloatingPanel{"layers", 0, 2}));
}

// "window.json", beside "ui.json": the window's place comes back as it was
// written; anything else is no place, so the window opens centred.
TEST(WindowFile, ReadsWhatItWroteAndNothingElse) {
  for (const ui::WindowPlace& place :
       {ui::WindowPlace{-1200, 40, 1000, 700, false}, ui::WindowPlace{0, 0, 1440, 852, true}}) {
    const std::optional<ui::WindowPlace> back = read_window_place(write_window_place(place));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, place);
  }
  for (const char* text : {"", "[]", "{}", R"({"x": 1, "y": 2, "width": 0, "height": 700})",
                           R"({"x": 1.5, "y": 2, "width": 900, "height": 700})",
                           R"({"x": 1, "y": 2, "width": 1e300, "height": 700})",
                           R"({"x": 1, "y": 2, "width": 900, "height": 700, "maximized": 1})",
                           R"({"x": "1", "y": 2, "width": 900, "height": 700})"})
    EXPECT_FALSE(read_window_place(text)) << text;
}

}  // namespace
}  // namespace pm
