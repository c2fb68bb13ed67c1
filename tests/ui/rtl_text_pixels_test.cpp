// Draws an Arabic workspace name through the offscreen window (SDL's
// offscreen driver, GL over EGL, no display) and compares the screenshot
// with a golden image.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "images/pixmap.h"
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

// Share of pixels whose channels differ by more than 64.
double differing_share(const Screenshot& shot, const PaintImage& golden) {
  std::size_t differing = 0;
  for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int(shot.rgba[i + std::size_t(c)]) - int(golden.pixels[i + std::size_t(c)])) > 64) {
        ++differing;
        break;
      }
    }
  }
  return double(differing) / double(shot.rgba.size() / 4);
}

TEST(RtlTextPixels, ArabicWorkspaceNameIsJoinedAndRightToLeft) {
  auto opened = GlWindow::open({480, 150, true, "rtl"});
  if (!opened) GTEST_SKIP() << "no GL context: " << opened.error().message;
  Screenshot shot = draw_workspace_name(**opened);
  if (!resolve_font((*opened)->context(), "arabic", 13).shaped)
    GTEST_SKIP() << "no Arabic face (DejaVu Sans) on this machine";
  ASSERT_EQ(shot.width, 480);
  ASSERT_EQ(shot.height, 150);

  Pixmap pixmap;
  pixmap.width = std::uint32_t(shot.width);
  pixmap.height = std::uint32_t(shot.height);
  pixmap.pixels = PixelBytes(shot.rgba);
  std::vector<std::uint8_t> png = encode_png(pixmap);
  ASSERT_FALSE(png.empty());
  fs::path out = fs::temp_directory_path() / "pm_ui_rtl_workspace_name.png";
  std::ofstream(out, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  std::cout << "screenshot: " << out << "\n";

  // Ink: the name's right edge lies at the right margin.
  int rightmost = -1;
  for (int y = 20; y < 70; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.rgba[(std::size_t(y) * std::size_t(shot.width) + std::size_t(x)) * 4] > 128)
        rightmost = std::max(rightmost, x);
  EXPECT_GE(rightmost, 440);
  EXPECT_LE(rightmost, 462);

  if (std::getenv("PM_UPDATE_GOLDEN")) {
    fs::create_directories(kGolden.parent_path());
    fs::copy_file(out, kGolden, fs::copy_options::overwrite_existing);
  }
  std::ifstream in(kGolden, std::ios::binary);
  ASSERT_TRUE(in) << "golden image missing: " << kGolden;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::optional<PaintImage> golden = pixmap_from_image(ByteView(bytes.data(), bytes.size()), 0);
  ASSERT_TRUE(golden);
  ASSERT_EQ(golden->width, shot.width);
  ASSERT_EQ(golden->height, shot.height);
  EXPECT_LT(differing_share(shot, *golden), 0.01) << "compare " << out << " with " << kGolden;
}

}  // namespace
}  // namespace pm::ui
