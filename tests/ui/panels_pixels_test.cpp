// The tool box, control bar, task bar, Pages panel, story editor and the
// colour, table and data-merge panels drawn in the whole frame at
// 1440 × 900 on SDL's offscreen driver, in English and in French. The
// screenshots are written to the temporary folder; the bars, the Pages
// panel, the Swatches panel and the story editor are also kept as goldens.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <chrono>
#include <functional>
#include <thread>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "offscreen_window.h"
#include "screenshot_golden.h"
#include "tools/lib/tool.h"
#include "ui/bars/task_bar.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/frame/frame_layout.h"
#include "ui/i18n/translate.h"
#include "ui/lib/canvas_texture.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/lib/palette.h"
#include "ui/panels/pages/page_thumbnails.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

using test::obj;

class PanelsPixelsTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  void SetUp() override {
    auto w = test::open_offscreen_app_window();
    if (!w) GTEST_SKIP() << "no offscreen GL: " << w.error().message;
    window = std::move(*w);
    test::attach_gl_canvas_host(app, host);
    app.state.controlBar = true;
    for (const char* id : {"tool.select", "transform.set", "type.char", "table.options"}) command(id);
    command("transform.info", obj({{"rotation", 12.34}, {"scaleX", 100}, {"scaleY", 100}, {"shear", 0}}));
    command("type.selectionAttrs", obj({{"chars", obj({{"fontFamily", "Inter"},
                                                       {"fontStyle", "Regular"},
                                                       {"size", 10},
                                                       {"tracking", 0},
                                                       {"hScale", 1},
                                                       {"fill", "[Black]"}})},
                                        {"para", obj({{"align", "left"},
                                                      {"leftIndent", 0},
                                                      {"spaceBefore", 0},
                                                      {"firstLineIndent", 0},
                                                      {"spaceAfter", 6}})}}));
    command("table.get", obj({{"rows", json::Value(json::Array{obj({}), obj({}), obj({})})},
                              {"columns", json::Value(json::Array{obj({}), obj({})})},
                              {"range", obj({{"r0", 1}, {"c0", 0}})},
                              {"headerRows", 1},
                              {"footerRows", 0},
                              {"options", obj({{"repeatHeader", true}})}}));
    command("data.fields",
            json::Value(json::Array{obj({{"name", "Name"}, {"kind", "text"}, {"uses", 2}}),
                                    obj({{"name", "Photo"}, {"kind", "image"}, {"uses", 0}})}));
    open_document(12, "Booklet");
    Document d = *engine.docs[0].document;
    const auto ids = new_text_frame(d, SpreadList::Doc, 0, Rect{72, 72, 372, 272}, std::nullopt,
                                    "One two three.\nA second paragraph of the story \xF0\x9F\x98\x80 here.",
                                    ParaFormat{});
    frame_id = ids->first;
    story_id = ids->second;
    Gradient g;
    g.stops = {GradientStop{0, Rgb{1, 0.8f, 0}, 1, 0.5f}, GradientStop{1, Cmyk{0.9f, 0.3f, 0, 0}, 1, 0.5f}};
    d.swatches.push_back(Swatch{"Sunset", SwatchGradient{g}});
    d.swatches.push_back(Swatch{"Brand Red", SwatchColor{Cmyk{0, 1, 1, 0}, ColorType::Spot}});
    d.swatches.push_back(Swatch{"Brand Red 40%", SwatchTint{"Brand Red", 0.4f}});
    d.colorGroups.push_back(ColorGroup{"Brand", {"Brand Red", "Brand Red 40%"}});
    Item rect;
    rect.path = rect_path(Rect{100, 320, 300, 420});
    rect.fill.swatch = "Sunset";
    rect_id = insert_item(d, SpreadList::Doc, 0, std::move(rect)).value();
    engine.docs[0].document = share(std::move(d));
    engine.docs[0].selection.items = {rect_id};
  }
  void TearDown() override { ui::install_text_hook({}); }
  void frames(int n = 3, const std::function<void(UiApp&)>& above = {}) {
    frame::FrameHooks hooks;
    hooks.windows_above = above;
    for (int f = 0; f < n; ++f) {
      window->capture_frames(f == n - 1);
      window->begin_frame();
      frame::show_ui_frame(app, host, hooks);
      window->end_frame();
    }
  }
  // Both languages; the English one is compared with the golden when given.
  void shoot(const std::string& name, const std::function<void()>& setup, const char* golden = nullptr,
             const std::function<void(UiApp&)>& above = {}) {
    for (const std::string language : {"", "fr"}) {
      SCOPED_TRACE(name + " " + language);
      app.state.language = language;
      sync_interface_language(app);
      setup();
      frames(4, above);
      const ui::Screenshot& shot = window->last_frame();
      const auto out =
          ui::testing::write_screenshot(shot, "t45_" + name + (language.empty() ? "_en.png" : "_fr.png"));
      if (golden && language.empty())
        ui::testing::expect_matches_golden(shot, out, std::string("tests/data/ui/") + golden);
    }
  }

  std::unique_ptr<ui::GlWindow> window;
  canvas::CanvasHost host;
  Id frame_id = 0, story_id = 0, rect_id = 0;
};

TEST_F(PanelsPixelsTest, ToolBoxAndControlBarInObjectMode) {
  shoot(
      "object_bars", [&] { app.state.toolsDoubleColumn = false; }, "bars_object_mode.png");
  shoot("tools_double_flyout", [&] {
    app.state.toolsDoubleColumn = true;
    app.state.tool_flyout = 8;
  });
  app.state.tool_flyout.reset();
  app.state.toolsDoubleColumn = false;
}

TEST_F(PanelsPixelsTest, ControlBarInTextModeAndTheTaskBar) {
  engine.tool = create_tool("type");
  engine.docs[0].selection.items = {frame_id};
  shoot(
      "text_bars", [] {}, "bars_text_mode.png",
      [](UiApp& a) { place_task_bar(a, ImVec4(400, 300, 700, 500), ImVec4(300, 102, 1150, 883)); });
}

TEST_F(PanelsPixelsTest, PagesPanelWithThumbnails) {
  app.state.dockTab = "pages";
  // Until the thumbnail thread has rendered the visible pages.
  for (int i = 0; i < 200; ++i) {
    frames(1);
    ThumbnailCache& cache = thumbnail_cache();
    std::lock_guard lock(cache.mutex);
    auto it = cache.documents.find(engine.docs[0].uid);
    if (it != cache.documents.end() && it->second.thumbnails.size() >= 8) break;  // the visible rows
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  shoot(
      "pages", [] {}, "pages_panel.png");
}

TEST_F(PanelsPixelsTest, StoryEditor) {
  app.story_editor_open = true;
  app.story_editor_story = story_id;
  shoot(
      "story_editor", [] {}, "story_editor.png");
}

TEST_F(PanelsPixelsTest, ColourTableAndMergePanels) {
  shoot(
      "swatches", [&] { app.state.openPanel = "swatches"; }, "swatches_panel.png");
  shoot("color", [&] { app.state.openPanel = "color"; });
  shoot("gradient", [&] { app.state.openPanel = "gradient"; });
  shoot("table", [&] { app.state.openPanel = "table"; });
  shoot("data_merge", [&] { app.state.openPanel = "dataMerge"; });
}

}  // namespace
}  // namespace pm
