#include "compose/wrap_spans.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace pm {
namespace {

// A 100-point column and a band from y 40 to 52; s = 10, so a span must be
// at least 15 wide.
TEST(FreeSpanInBand, TextFlowsAroundObstacles) {
  using W = WrapMode;
  struct Case {
    const char* name;
    std::vector<WrapObstacle> obstacles;
    std::optional<FreeSpan> span;
  };
  const std::vector<Case> cases = {
      {"no obstacle: the whole column", {}, FreeSpan{0, 100}},
      // An ellipse wraps by its bounding box; text may stand on both sides.
      // clang-format off
      {"ellipse in the middle: of equal sides the right one",
       {{40, 20, 60, 80, W::Contour}},
       FreeSpan{60, 100}},
      {"ellipse left of centre: the wider right side", {{20, 20, 50, 80, W::Contour}}, FreeSpan{50, 100}},
      {"ellipse right of centre: the wider left side", {{50, 20, 80, 80, W::BoundingBox}}, FreeSpan{0, 50}},
      {"both sides narrower than 15: none", {{14, 20, 86, 80, W::Contour}}, std::nullopt},
      {"ellipse above the band", {{40, 0, 60, 40, W::Contour}}, FreeSpan{0, 100}},
      {"ellipse below the band", {{40, 52, 60, 90, W::Contour}}, FreeSpan{0, 100}},
      {"two ellipses leave the middle",
       {{0, 20, 30, 80, W::Contour}, {75, 30, 100, 45, W::Contour}},
       FreeSpan{30, 75}},
      {"wrap mode none casts nothing", {{0, 0, 100, 100, W::None}}, FreeSpan{0, 100}},
      {"jump object across the band", {{40, 45, 60, 50, W::JumpObject}}, std::nullopt},
      {"jump object above the band", {{40, 0, 60, 40, W::JumpObject}}, FreeSpan{0, 100}},
      {"jump object beside the column", {{100, 20, 120, 80, W::JumpObject}}, FreeSpan{0, 100}},
      {"jump to next column from above the band", {{40, 0, 60, 10, W::JumpToNextColumn}}, std::nullopt},
      {"jump to next column below the band", {{40, 60, 60, 70, W::JumpToNextColumn}}, FreeSpan{0, 100}},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(free_span_in_band(c.obstacles, 0, 100, 40, 52, 10), c.span) << c.name;
}

TEST(FrameColumnRects, EqualAndFixedWidthColumns) {
  struct Case {
    const char* name;
    std::uint32_t columns;
    ColumnsKind kind;
    double width;
    std::vector<Rect> rects;
  };
  const std::vector<Case> cases = {
      {"no column count gives one column", 0, ColumnsKind::FixedNumber, 0, {{10, 20, 110, 220}}},
      {"two equal columns", 2, ColumnsKind::FixedNumber, 0, {{10, 20, 54, 220}, {66, 20, 110, 220}}},
      {"fixed width ignored when 0", 2, ColumnsKind::FixedWidth, 0, {{10, 20, 54, 220}, {66, 20, 110, 220}}},
      // clang-format off
      {"fixed width runs past the frame",
       2,
       ColumnsKind::FixedWidth,
       60,
       {{10, 20, 70, 220}, {82, 20, 142, 220}}},
      {"gutters wider than the frame", 12, ColumnsKind::FixedNumber, 0, std::vector<Rect>(12, Rect{})},
  };
  // clang-format on
  for (const auto& c : cases) {
    FrameSlot slot;
    slot.contentRect = {10, 20, 110, 220};
    slot.options.columns = c.columns;
    slot.options.columnsKind = c.kind;
    slot.options.columnWidth = c.width;
    slot.options.gutter = 12;
    auto rects = frame_column_rects(slot);
    ASSERT_EQ(rects.size(), c.rects.size()) << c.name;
    if (c.columns == 12) {
      for (const Rect& r : rects) EXPECT_EQ(r.width(), 0) << c.name;
      continue;
    }
    EXPECT_EQ(rects, c.rects) << c.name;
  }
}

}  // namespace
}  // namespace pm
