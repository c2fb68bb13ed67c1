#pragma once
// Screenshots of the offscreen window written under the build folder
// (test-output/screenshots beside the test program, where they stay for a
// look after the run) and compared with a golden image (PM_UPDATE_GOLDEN=1
// replaces the golden).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "images/pixmap.h"
#include "support/test_output.h"
#include "ui/lib/gl_window.h"

namespace pm::ui::testing {

// Writes the screenshot as a PNG named `name` in the screenshot folder, in
// place of what stood at that name (a link there is removed, not followed).
inline std::filesystem::path write_screenshot(const Screenshot& shot, std::string_view name) {
  Pixmap pixmap;
  pixmap.width = std::uint32_t(shot.width);
  pixmap.height = std::uint32_t(shot.height);
  pixmap.pixels = PixelBytes(shot.rgba);
  std::vector<std::uint8_t> png = encode_png(pixmap);
  EXPECT_FALSE(png.empty());
  const std::filesystem::path out = test::kept_output_file("screenshots", name);
  std::ofstream(out, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  std::cout << "screenshot: " << out << "\n";
  return out;
}

// Share of pixels whose colour channels differ by more than 64.
inline double differing_share(const Screenshot& shot, const PaintImage& golden) {
  std::size_t differing = 0;
  for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (std::abs(int(shot.rgba[i + c]) - int(golden.pixels[i + c])) > 64) {
        ++differing;
        break;
      }
    }
  }
  return double(differing) / double(shot.rgba.size() / 4);
}

// Fewer than 1 % of the pixels may differ from the golden.
inline void expect_matches_golden(const Screenshot& shot, const std::filesystem::path& out,
                                  const std::filesystem::path& golden_path) {
  if (std::getenv("PM_UPDATE_GOLDEN")) {
    std::filesystem::create_directories(golden_path.parent_path());
    std::filesystem::copy_file(out, golden_path, std::filesystem::copy_options::overwrite_existing);
  }
  std::ifstream in(golden_path, std::ios::binary);
  ASSERT_TRUE(in) << "golden image missing: " << golden_path;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::optional<PaintImage> golden = pixmap_from_image(ByteView(bytes.data(), bytes.size()), 0);
  ASSERT_TRUE(golden);
  ASSERT_EQ(golden->width, shot.width);
  ASSERT_EQ(golden->height, shot.height);
  EXPECT_LT(differing_share(shot, *golden), 0.01) << "compare " << out << " with " << golden_path;
}

// The pixels inside [x0, x1) × [y0, y1) whose colour differs by more than 64
// in a channel from the area's top-left pixel (its background): the ink of
// what was drawn there, text and marks.
inline std::size_t ink_pixels(const Screenshot& shot, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, shot.width), y1 = std::min(y1, shot.height);
  if (x0 >= x1 || y0 >= y1) return 0;
  const std::uint8_t* background =
      &shot.rgba[(std::size_t(y0) * std::size_t(shot.width) + std::size_t(x0)) * 4];
  std::size_t ink = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t* p = &shot.rgba[(std::size_t(y) * std::size_t(shot.width) + std::size_t(x)) * 4];
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - int(background[c])) > 64) {
          ++ink;
          break;
        }
    }
  return ink;
}

// Whether two screenshots of one size differ inside the area.
inline bool area_differs(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1) {
  if (a.width != b.width || a.height != b.height) return true;
  for (int y = std::max(y0, 0); y < std::min(y1, a.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, a.width); ++x)
      for (std::size_t c = 0; c < 3; ++c) {
        const std::size_t i = (std::size_t(y) * std::size_t(a.width) + std::size_t(x)) * 4 + c;
        if (a.rgba[i] != b.rgba[i]) return true;
      }
  return false;
}

}  // namespace pm::ui::testing
