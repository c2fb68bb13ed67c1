// The properties panel and its small panels in the whole frame at 1440 × 900
// on SDL's offscreen driver, in English and in French: every selection kind,
// the Stroke, Character (with its OpenType menu), Effects, Links and
// Preflight panels. Three are kept as goldens.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <chrono>
#include <map>
#include <thread>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "offscreen_window.h"
#include "screenshot_golden.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/frame/frame_layout.h"
#include "ui/i18n/translate.h"
#include "ui/lib/canvas_texture.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/lib/palette.h"
#include "ui/shared/panel_support.h"
#include "ui/widgets/widgets.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

class PropertiesPixelsTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  void SetUp() override {
    auto w = test::open_offscreen_ui_window();
    if (!w) GTEST_SKIP() << "no offscreen GL: " << w.error().message;
    window = std::move(*w);
    host.make_texture = make_gl_canvas_texture;
    host.render->worker_started = true;
    app.interface_ready = true;
    app.state.controlBar = true;
    command("tool.select");
    command("type.selectionAttrs",
            *json::parse(R"({"paragraphStyle":"[Basic Paragraph]","characterStyle":"[None]","paraOverrides":1,
              "chars":{"fontFamily":"Inter","fontStyle":"Regular","size":12,"leading":{"kind":"auto"},
                       "tracking":0,"fill":"[Black]","stroke":"[None]","underline":true,"otfFeatures":["ss03"]},
              "para":{"align":"left","autoLeading":1.2,"listType":"bullets"}})"));
    command("story.links", *json::parse(R"([{"story":41,"parent":7,"outOfDate":true}])"));
    command(
        "links.list",
        *json::parse(
            R"([{"asset":1,"name":"cover.jpg","status":"ok","uses":[{"id":5,"page":"3","ppi":120},{"id":6,"page":"4","ppi":300}]},
                           {"asset":2,"name":"map.tif","status":"missing","uses":[{"id":7,"page":null,"ppi":null}]},
                           {"asset":3,"name":"logo.png","status":"modified","uses":[]}])"));
    open_document(2, "Booklet");
    Document& d = make_mut(engine.docs[*engine.active].document);
    d.settings.horizontalUnits = Unit::Points;
    text_frame = new_text_frame(d, SpreadList::Doc, 0, {40, 60, 260, 200}, d.layers.front().id, "Text",
                                para_format_default())
                     ->first;
    auto add = [&](Shape shape, PathData path) {
      const Id id = issue_id(d);
      EXPECT_TRUE(
          insert_item(d, SpreadList::Doc, 0, new_item(id, d.layers.front().id, shape, std::move(path))));
      return id;
    };
    rect = add(Shape::Rectangle, rect_path({40, 240, 160, 320}));
    line = add(Shape::GraphicLine, line_path({40, 340}, {160, 360}));
    Item img = new_item(issue_id(d), d.layers.front().id, Shape::Rectangle, rect_path({180, 240, 260, 320}));
    img.content = Graphic{};
    image = img.id;
    EXPECT_TRUE(insert_item(d, SpreadList::Doc, 0, std::move(img)));
    props::install_control_rect_recorder([this](std::string_view salt, ImVec2 min, ImVec2 max) {
      rects[std::string(salt)] = ImRect(min, max);
    });
    // As the application does: widget texts pass the translation.
    ui::install_text_hook([](std::string_view text) { return ui_text_hook(text); });
  }
  void TearDown() override {
    props::install_control_rect_recorder({});
    ui::install_text_hook({});
  }

  Selection& selection() { return engine.docs[*engine.active].selection; }

  // Runs frames (the last one captured) with the given input in the first.
  const ui::Screenshot& frames(int n, std::vector<ui::InputEvent> input = {}) {
    for (int k = 0; k < n; ++k) {
      window->capture_frames(k == n - 1);
      window->begin_frame([&](ui::RawInput& raw) {
        raw.events.insert(raw.events.end(), input.begin(), input.end());
        input.clear();
      });
      frame::show_ui_frame(app, host, frame::FrameHooks{});
      window->end_frame();
    }
    return window->last_frame();
  }
  void click(const std::string& salt) {
    ASSERT_TRUE(rects.count(salt)) << salt;
    const ImVec2 c = rects[salt].GetCenter();
    frames(1, {ui::PointerMoved{c.x, c.y}});
    frames(1, {ui::PointerButton{c.x, c.y, 0, true, {}}});
    frames(1, {ui::PointerButton{c.x, c.y, 0, false, {}}});
  }

  std::unique_ptr<ui::GlWindow> window;
  canvas::CanvasHost host;
  std::map<std::string, ImRect> rects;
  Id text_frame = 0, rect = 0, line = 0, image = 0;
};

// Pixels inside a rectangle of the shot that pass the test (small text is
// anti-aliased, so its colour shows as a hue rather than an exact value).
template <class Test>
int count_pixels(const ui::Screenshot& shot, ImRect r, Test&& test) {
  int n = 0;
  for (int y = std::max(0, int(r.Min.y)); y < std::min(shot.height, int(r.Max.y)); ++y)
    for (int x = std::max(0, int(r.Min.x)); x < std::min(shot.width, int(r.Max.x)); ++x) {
      const std::uint8_t* p = &shot.rgba[(std::size_t(y) * shot.width + x) * 4];
      n += test(int(p[0]), int(p[1]), int(p[2]));
    }
  return n;
}
bool reddish(int r, int g, int b) { return r > 120 && r > g + 50 && r > b + 50; }
bool amberish(int r, int g, int b) { return r > 120 && g > 80 && r > b + 70 && g > b + 40; }

TEST_F(PropertiesPixelsTest, EverySelectionKindInBothLanguages) {
  struct Kind {
    const char* name;
    std::vector<Id> items;
    bool caret;
  };
  const std::vector<Kind> kinds{
      {"none", {}, false},
      {"caret", {text_frame}, true},
      {"text_frame", {text_frame}, false},
      {"rectangle", {rect}, false},
      {"line", {line}, false},
      {"image", {image}, false},
      {"multiple", {text_frame, image}, false},
  };
  for (const std::string language : {"", "fr"}) {
    app.state.language = language;
    sync_interface_language(app);
    for (const Kind& k : kinds) {
      SCOPED_TRACE(k.name);
      selection().items = k.items;
      selection().text = k.caret ? std::optional<TextSelection>(TextSelection{}) : std::nullopt;
      rects.clear();
      const ui::Screenshot& shot = frames(3);
      const std::string file =
          std::string("properties_") + k.name + (language.empty() ? "_en" : "_fr") + ".png";
      const auto out = ui::testing::write_screenshot(shot, file);
      // The panel drew its controls in the dock, at the window's right.
      EXPECT_FALSE(rects.empty());
      for (const auto& [salt, r] : rects) {
        if (!salt.starts_with("status_")) {  // the status bar's are below it
          EXPECT_GT(r.Min.x, 1000) << salt;
        }
      }
      if (std::string(k.name) == "text_frame" && language.empty())
        ui::testing::expect_matches_golden(shot, out, "tests/data/ui/properties_text_frame.png");
    }
  }
}

TEST_F(PropertiesPixelsTest, TheAlignmentButtonsShowTheParagraphsAlignment) {
  selection().items = {text_frame};
  const Rgba8 fill = widget_palette()[palette_slot::selected_fill];
  auto selected_fill = [&](int r, int g, int b) {
    return std::abs(r - fill.r) < 4 && std::abs(g - fill.g) < 4 && std::abs(b - fill.b) < 4;
  };
  for (const char* align : {"fullyJustified", "center"}) {
    SCOPED_TRACE(align);
    test::fake_answers()[1] = *json::parse(
        std::string(R"({"paragraphStyle":"[Basic Paragraph]","para":{"align":")") + align + R"("}})");
    engine.docs[*engine.active].revision += 1;
    rects.clear();
    const ui::Screenshot& shot = frames(3);
    (void)ui::testing::write_screenshot(shot, std::string("properties_align_") + align + ".png");
    const std::string on = std::string(align) == "center" ? "palign-center" : "palign-justify-all";
    ASSERT_TRUE(rects.count(on) && rects.count("palign-left"));
    EXPECT_GT(count_pixels(shot, rects[on], selected_fill), 20);
    EXPECT_EQ(count_pixels(shot, rects["palign-left"], selected_fill), 0);
  }
}

TEST_F(PropertiesPixelsTest, SmallPanelsInTheFlyout) {
  selection().items = {rect};
  for (const std::string language : {"", "fr"}) {
    app.state.language = language;
    sync_interface_language(app);
    for (const char* panel : {"stroke", "effects", "links", "preflight", "character", "align", "info"}) {
      SCOPED_TRACE(panel);
      app.state.openPanel = panel;
      if (std::string(panel) == "character") {
        selection().text = TextSelection{};
        rects.clear();
        frames(3);
        click("opentype");  // its menu open in the shot
      } else {
        selection().text.reset();
      }
      // Five findings while the Preflight panel is shown, in a document of
      // their own, so that the other shots stay as their goldens have them.
      // They come from the checks' thread: frames run until it answered.
      const std::size_t first = *engine.active;
      std::optional<std::size_t> checked;
      if (std::string(panel) == "preflight") {
        checked = open_document(1, "Checks");
        Document& d = make_mut(engine.docs[*checked].document);
        for (int i = 0; i < 5; ++i) {
          Item picture = new_item(issue_id(d), d.layers.front().id, Shape::Rectangle,
                                  rect_path({20, 20 + 40.0 * i, 60, 50 + 40.0 * i}));
          picture.content = Graphic{};  // without its image: an error
          EXPECT_TRUE(insert_item(d, SpreadList::Doc, 0, std::move(picture)));
        }
        for (int i = 0; i < 2000 && !rects.count("issue4"); ++i) {
          rects.clear();
          frames(1);
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
      }
      engine.docs[*engine.active].revision += 1;
      rects.clear();
      const ui::Screenshot& shot = frames(3);
      const std::string file = std::string("panel_") + panel + (language.empty() ? "_en" : "_fr") + ".png";
      const auto out = ui::testing::write_screenshot(shot, file);
      if (std::string(panel) == "links") {
        // "⚠ Missing" in the missing red, "3 · 120 ppi (+1)" in amber.
        ASSERT_TRUE(rects.count("status:map.tif"));
        EXPECT_GT(count_pixels(shot, rects["status:map.tif"], reddish), 5);
        EXPECT_GT(count_pixels(shot, rects["page:cover.jpg"], amberish), 5);
        EXPECT_EQ(count_pixels(shot, rects["page:map.tif"], amberish), 0);
        if (language.empty()) ui::testing::expect_matches_golden(shot, out, "tests/data/ui/panel_links.png");
      }
      if (std::string(panel) == "preflight") {
        // Two errors: the dot before "2 errors, 3 warnings" is red.
        ASSERT_TRUE(rects.count("preflight_dot"));
        EXPECT_GT(count_pixels(shot, rects["preflight_dot"], reddish), 20);
        EXPECT_TRUE(rects.count("issue4"));
      }
      if (checked) {
        close_document(engine, *checked);
        set_active_document(engine, first);
      }
      if (std::string(panel) == "character" && language.empty())
        ui::testing::expect_matches_golden(shot, out, "tests/data/ui/panel_character.png");
    }
  }
}

TEST_F(PropertiesPixelsTest, FloatingPanelTitleBarAndDockTabs) {
  selection().items = {rect};
  frame::float_panel(app, "stroke", 420, 160);
  for (const std::string language : {"", "fr"}) {
    app.state.language = language;
    sync_interface_language(app);
    rects.clear();
    const ui::Screenshot& shot = frames(3);
    ui::testing::write_screenshot(
        shot, std::string("panel_floating_stroke") + (language.empty() ? "_en" : "_fr") + ".png");
    // The floating Stroke panel drew its rows where the window was put.
    ASSERT_TRUE(rects.count("sw"));
    EXPECT_LT(rects["sw"].Min.x, 1000);
  }
}

}  // namespace
}  // namespace pm
