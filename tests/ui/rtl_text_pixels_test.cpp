// Draws an Arabic workspace name through the offscreen window (SDL's
// offscreen driver, GL over EGL, no display) and compares the screenshot
// with a golden image.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "images/pixmap.h"
#include "screenshot_golden.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/rtl/rtl_text.h"

namespace pm::ui {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = "tests/data/ui/rtl_workspace_name.png";

Screenshot draw_workspace_name(GlWindow& window) {
  setup_ui_fonts(window.context(), "fr");
  window.reload_fonts();
  TextFormat format;
  format.size = 32;
  format.color = IM_COL32(233, 231, 224, 255);
  for (int frame = 0; frame < 2; ++frame) {
    window.capture_frames(frame == 1);
    window.begin_frame();
    // "Design workspace", then a Latin name beside it for scale.
    GalleyRef name = layout_ui_label(window.context(), "مساحة عمل التصميم", format);
    GalleyRef latin = layout_ui_label(window.context(), "Espace (2)", format);
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    painter_galley(list, ImVec2(460 - name->size().x, 20), *name);
    painter_galley(list, ImVec2(20, 90), *latin);
    GalleyRef brackets = layout_ui_label(window.context(), "(دعم)", format);
    painter_galley(list, ImVec2(460 - brackets->size().x, 90), *brackets);
    window.end_frame();
  }
  return window.last_frame();
}

TEST(RtlTextPixels, ArabicWorkspaceNameIsJoinedAndRightToLeft) {
  auto opened = GlWindow::open({480, 150, true, "rtl"});
  if (!opened) GTEST_SKIP() << "no GL context: " << opened.error().message;
  Screenshot shot = draw_workspace_name(**opened);
  if (!resolve_font((*opened)->context(), "arabic", 13).shaped)
    GTEST_SKIP() << "no Arabic face (DejaVu Sans) on this machine";
  ASSERT_EQ(shot.width, 480);
  ASSERT_EQ(shot.height, 150);

  const fs::path out = testing::write_screenshot(shot, "pm_ui_rtl_workspace_name.png");

  // Ink: the name's right edge lies at the right margin.
  int rightmost = -1;
  for (int y = 20; y < 70; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.rgba[(std::size_t(y) * std::size_t(shot.width) + std::size_t(x)) * 4] > 128)
        rightmost = std::max(rightmost, x);
  EXPECT_GE(rightmost, 440);
  EXPECT_LE(rightmost, 462);

  testing::expect_matches_golden(shot, out, kGolden);
}

}  // namespace
}  // namespace pm::ui
