// The Buttons and Forms, Track Changes and Liquid Layout panels with content,
// floating beside the canvas in the whole frame at 1440 × 900 on SDL's
// offscreen driver, in English and in French. The screenshots are written to
// the temporary folder; each panel must show where it was floated, its rows
// drawn, in each language its own labels.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "offscreen_window.h"
#include "screenshot_golden.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/frame/frame_layout.h"
#include "ui/i18n/translate.h"
#include "ui/lib/canvas_texture.h"
#include "ui/lib/gl_window.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

using test::obj;

json::Value tracked_change_row(int story, int start, int end, const char* kind, const char* text) {
  return obj({{"story", story}, {"start", start}, {"end", end}, {"kind", kind}, {"text", text}});
}

class InteractivePanelsPixelsTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  void SetUp() override {
    auto w = test::open_offscreen_app_window();
    if (!w) GTEST_SKIP() << "no offscreen GL: " << w.error().message;
    window = std::move(*w);
    test::attach_gl_canvas_host(app, host);
    for (const char* id : {"tool.select", "button.set", "form.set", "liquid.object", "changes.track"})
      command(id);
    command("changes.list",
            json::Value(json::Array{
                tracked_change_row(3, 0, 12, "inserted", "New opening "),
                tracked_change_row(3, 40, 52, "deleted", "two lines\nhere"),
                tracked_change_row(
                    3, 80, 180, "deleted",
                    "A deleted run of a hundred characters that the panel cuts after forty of them, "
                    "as it should."),
                tracked_change_row(7, 5, 20, "inserted", "\u00e9t\u00e9 \u00e0 la plage"),
            }));
    open_document(3, "Form");
    Document d = *engine.docs[0].document;
    d.settings.trackChanges = true;
    Item rect;
    rect.path = rect_path(Rect{60, 60, 160, 90});
    rect.button = ButtonAction{GoToPage{1}};
    FormField field;
    field.kind = FieldKind::ComboBox;
    field.name = "colour";
    field.value = "green";
    field.options = {"red", "green", "blue"};
    field.required = true;
    rect.formField = field;
    rect.liquid = ObjectLiquid{true, false, true, false, false, false};
    const Id id = insert_item(d, SpreadList::Doc, 0, std::move(rect)).value();
    Spread s = *d.spreads[0];
    s.pages[0].liquid = LiquidRule::ObjectBased;
    Guide across;
    across.position = 144;
    Guide down;
    down.orientation = Orientation::Vertical;
    down.position = 36;
    down.liquid = true;
    s.pages[0].guides = {across, down};
    d.spreads[0] = share(std::move(s));
    engine.docs[0].document = share(std::move(d));
    engine.docs[0].selection.items = {id};
  }
  void TearDown() override { ui::install_text_hook({}); }

  void shoot(const std::string& panel) {
    std::optional<ui::Screenshot> english;
    for (const std::string language : {"", "fr"}) {
      SCOPED_TRACE(panel + " " + language);
      app.state.language = language;
      sync_interface_language(app);
      app.state.floating.clear();
      frame::float_panel(app, panel, 1000, 110);
      frame::FrameRects rects;
      for (int f = 0; f < 4; ++f) {
        window->capture_frames(f == 3);
        window->begin_frame();
        rects = frame::show_ui_frame(app, host, frame::FrameHooks{});
        window->end_frame();
      }
      const ui::Screenshot& shot = window->last_frame();
      (void)ui::testing::write_screenshot(shot, "t50b_" + panel + (language.empty() ? "_en.png" : "_fr.png"));
      // The panel where it was floated, with its title and rows drawn.
      ASSERT_EQ(rects.floating.size(), 1u);
      const frame::FrameRect& r = rects.floating.front();
      EXPECT_NEAR(r.x0, 1000, 1);
      EXPECT_NEAR(r.y0, 110, 1);
      const int x0 = int(r.x0) + 4, y0 = int(r.y0) + 4, x1 = int(r.x1) - 4, y1 = int(r.y1) - 4;
      EXPECT_GT(ui::testing::ink_pixels(shot, x0, y0, x1, y1), 300u);
      if (!english)
        english = shot;
      else
        EXPECT_TRUE(ui::testing::area_differs(*english, shot, x0, y0, x1, y1))
            << "the French panel shows the English labels";
    }
  }

  std::unique_ptr<ui::GlWindow> window;
  canvas::CanvasHost host;
};

TEST_F(InteractivePanelsPixelsTest, ButtonsTrackChangesAndLiquidLayout) {
  shoot("buttons");
  shoot("trackChanges");
  shoot("liquid");
}

}  // namespace
}  // namespace pm
