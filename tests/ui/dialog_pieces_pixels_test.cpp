// Color Settings, Menu Customization, New Workspace and the IDML guide drawn
// at 1440 × 900 on SDL's offscreen driver, in English and in French.

#include <gtest/gtest.h>

#include <string>

#include "offscreen_window.h"
#include "screenshot_golden.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/place/indesign_guide.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/lib/palette.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

// Pixels of exactly this colour.
std::size_t pieces_pixels_of(const ui::Screenshot& shot, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4)
    n += shot.rgba[i] == r && shot.rgba[i + 1] == g && shot.rgba[i + 2] == b;
  return n;
}

class DialogPiecesPixels : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  void SetUp() override {
    auto w = test::open_offscreen_ui_window();
    if (!w) GTEST_SKIP() << "no offscreen GL: " << w.error().message;
    window = std::move(*w);
  }
  const ui::Screenshot& draw(const std::function<void()>& body) {
    for (int frame = 0; frame < 3; ++frame) {
      window->capture_frames(frame == 2);
      window->begin_frame();
      body();
      window->end_frame();
    }
    return window->last_frame();
  }
  void language(const std::string& l) {
    app.state.language = l;
    sync_interface_language(app);
    ui::setup_ui_fonts(window->context(), l);
    window->reload_fonts();
  }
  std::unique_ptr<ui::GlWindow> window;
};

TEST_F(DialogPiecesPixels, ColorSettingsMenusAndWorkspaceWithTheAccentFilledOk) {
  struct Shot {
    const char* name;
    const char* id;
    const char* fields;
  };
  const Shot shots[] = {
      {"color_settings", "colorSettings",
       R"({"rgb": "sRGB IEC61966-2.1", "cmyk": "Coated FOGRA39", "intent": "perceptual", "bpc": true,
           "profiles": [{"name": "sRGB IEC61966-2.1", "kind": "rgb", "builtin": true}]})"},
      {"menus", "menus", R"({"query": "exp"})"},
      {"new_workspace", "newWorkspace", R"({"name": "Layout"})"},
  };
  for (const std::string l : {"", "fr"}) {
    language(l);
    for (const Shot& s : shots) {
      SCOPED_TRACE(std::string(s.name) + " " + l);
      open_ui_dialog(app, s.id, *json::parse(s.fields));
      const ui::Screenshot& shot = draw([&] { show_dialog(app); });
      ASSERT_EQ(shot.width, 1440);
      ui::testing::write_screenshot(shot,
                                    std::string("b47b_") + s.name + (l.empty() ? "_en" : "_fr") + ".png");
      // The OK button is filled with the palette's accent colour.
      const std::optional<UiPalette> palette = ui::ui_palette(window->context());
      ASSERT_TRUE(palette);
      const Rgba8 accent = (*palette)[palette_slot::accent];
      EXPECT_GT(pieces_pixels_of(shot, accent.r, accent.g, accent.b), 300u);
      ASSERT_TRUE(app.open_dialog);
    }
  }
}

TEST_F(DialogPiecesPixels, IdmlGuideInBothLanguages) {
  app.indesign_guide_open = true;
  app.indesign_notice = "\u201cBrochure.indd\u201d is an InDesign document: open its IDML export instead.";
  for (const std::string l : {"", "fr"}) {
    language(l);
    const ui::Screenshot& shot = draw([&] { show_indesign_guide(app); });
    ui::testing::write_screenshot(shot, std::string("b47b_idml_help") + (l.empty() ? "_en" : "_fr") + ".png");
    EXPECT_TRUE(app.indesign_guide_open);
  }
}

}  // namespace
}  // namespace pm
