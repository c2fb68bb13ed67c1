// Paints every icon, then three names that must fall back to the square
// (an unknown name, a wrong case and a 30-byte name), through the offscreen
// window and compares the sheet with a golden image.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "images/pixmap.h"
#include "screenshot_golden.h"
#include "ui/icons/icon_painter.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"

namespace pm::ui {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = "tests/data/ui/icon_sheet.png";
constexpr int kColumns = 16;
constexpr int kCell = 48;
constexpr int kIcon = 40;

std::vector<std::string> sheet_names() {
  std::vector<std::string> names(icon_names().begin(), icon_names().end());
  names.push_back("no-such-icon");
  names.push_back("Tool-pen");
  names.push_back(std::string(30, 'x'));
  return names;
}

Screenshot draw_sheet(GlWindow& window, const std::vector<std::string>& names) {
  setup_ui_fonts(window.context(), "fr");
  window.reload_fonts();
  for (int frame = 0; frame < 2; ++frame) {
    window.capture_frames(frame == 1);
    window.begin_frame();
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    list.AddRectFilled({0, 0}, ImGui::GetIO().DisplaySize, IM_COL32(23, 29, 33, 255));
    for (std::size_t i = 0; i < names.size(); ++i) {
      const float x = float(int(i) % kColumns * kCell + (kCell - kIcon) / 2);
      const float y = float(int(i) / kColumns * kCell + (kCell - kIcon) / 2);
      paint_icon(list, {x, y}, {x + kIcon, y + kIcon}, names[i], IM_COL32(208, 210, 204, 255));
    }
    window.end_frame();
  }
  return window.last_frame();
}

// The light pixels of one cell.
std::vector<bool> cell_ink(const Screenshot& shot, std::size_t index) {
  std::vector<bool> ink;
  const int x0 = int(index) % kColumns * kCell, y0 = int(index) / kColumns * kCell;
  for (int y = y0; y < y0 + kCell; ++y)
    for (int x = x0; x < x0 + kCell; ++x)
      ink.push_back(shot.rgba[(std::size_t(y) * std::size_t(shot.width) + std::size_t(x)) * 4 + 1] > 110);
  return ink;
}

TEST(IconSheetPixels, EveryIconAndTheFallbacks) {
  const std::vector<std::string> names = sheet_names();
  const int rows = (int(names.size()) + kColumns - 1) / kColumns;
  GlWindowOptions options;
  options.width = kColumns * kCell;
  options.height = rows * kCell;
  options.offscreen = true;
  options.title = "icons";
  auto opened = GlWindow::open(options);
  if (!opened) GTEST_SKIP() << "no GL context: " << opened.error().message;
  Screenshot shot = draw_sheet(**opened, names);
  ASSERT_EQ(shot.width, kColumns * kCell);
  ASSERT_EQ(shot.height, rows * kCell);

  const fs::path out = testing::write_screenshot(shot, "pm_ui_icon_sheet.png");

  // Every icon leaves ink; the three fallbacks look exactly like the square.
  std::size_t square = 0;
  while (icon_names()[square] != "format-container") ++square;
  const std::vector<bool> square_ink = cell_ink(shot, square);
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::vector<bool> ink = cell_ink(shot, i);
    EXPECT_GT(std::count(ink.begin(), ink.end(), true), 10) << names[i];
    if (i >= icon_names().size()) {
      EXPECT_EQ(ink, square_ink) << names[i];
    }
  }

  testing::expect_matches_golden(shot, out, kGolden);
}

}  // namespace
}  // namespace pm::ui
