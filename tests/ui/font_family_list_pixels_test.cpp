// The font menu's family list open at 1440 × 900 on SDL's offscreen driver,
// in English and in French: stars, names and "Sample" previews drawn.

#include <gtest/gtest.h>

#include <string>

#include "offscreen_window.h"
#include "screenshot_golden.h"
#include "ui/lib/canvas_texture.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/shared/font_family_list.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

std::size_t family_menu_pixels_of(const ui::Screenshot& shot, std::uint8_t r, std::uint8_t g,
                                  std::uint8_t b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4)
    n += shot.rgba[i] == r && shot.rgba[i + 1] == g && shot.rgba[i + 2] == b;
  return n;
}

TEST(FontFamilyListPixels, TheOpenMenuInBothLanguages) {
  auto w = test::open_offscreen_ui_window();
  if (!w) GTEST_SKIP() << "no offscreen GL: " << w.error().message;
  std::unique_ptr<ui::GlWindow> window = std::move(*w);
  test::UiCommandsFixture f;
  const std::vector<FontFamilyEntry> entries = *font_family_entries(f.app);
  ASSERT_GE(entries.size(), 2u) << "the machine's fonts";
  std::vector<std::string> favourites{entries[0].family};
  const std::string current = entries[1].family;
  for (const std::string language : {"", "fr"}) {
    f.app.state.language = language;
    sync_interface_language(f.app);
    ui::setup_ui_fonts(window->context(), language);
    window->reload_fonts();
    std::string search;
    bool favourites_only = false;
    bool changed = false;
    std::optional<std::string> result;
    bool opened = false;
    for (int frame = 0; frame < 4; ++frame) {
      window->capture_frames(frame == 3);
      window->begin_frame();
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1440, 900));
      ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
      if (!opened) ImGui::OpenPopup("font_menu");
      opened = true;
      ImGui::SetNextWindowPos(ImVec2(200, 120));
      ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, 420));
      if (ImGui::BeginPopup("font_menu")) {
        FontFamilyMenu menu{search,
                            favourites_only,
                            entries,
                            favourites,
                            false,
                            current,
                            font_family_menu_colors(),
                            changed,
                            0,
                            active_font_set(f.app),
                            make_gl_canvas_texture,
                            result};
        font_family_menu_list(menu);
        ImGui::EndPopup();
      }
      ImGui::End();
      window->end_frame();
    }
    const ui::Screenshot& shot = window->last_frame();
    ASSERT_EQ(shot.width, 1440);
    ui::testing::write_screenshot(
        shot, std::string("p44c_font_menu") + (language.empty() ? "_en" : "_fr") + ".png");
    // The favourite's filled star in the accent, the current family's row.
    EXPECT_GT(family_menu_pixels_of(shot, 0xFF, 0x00, 0xBA), 15u);
    EXPECT_GT(family_menu_pixels_of(shot, 0x6B, 0x0A, 0x52), 24u * 100);
  }
}

}  // namespace
}  // namespace pm
