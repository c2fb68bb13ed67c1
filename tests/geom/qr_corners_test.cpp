#include <gtest/gtest.h>

#include <cmath>

#include "geom/corners.h"
#include "geom/measure.h"
#include "geom/qr.h"
#include "geom/shapes.h"

namespace pm {
namespace {

// The dark modules of a code, rebuilt from the run rectangles.
std::vector<std::vector<bool>> modules_of(const PathData& path, Rect square, int n) {
  double m = (square.x1 - square.x0) / (n + 4);
  std::vector<std::vector<bool>> grid(n, std::vector<bool>(n, false));
  for (const SubPath& s : path.subpaths) {
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.anchors.size(), 4u);
    Point a = s.anchors[0].p, c = s.anchors[2].p;
    EXPECT_EQ(s.anchors[1].p, (Point{c.x, a.y}));
    EXPECT_EQ(s.anchors[3].p, (Point{a.x, c.y}));
    int row = static_cast<int>(std::lround((a.y - square.y0) / m)) - 2;
    int i = static_cast<int>(std::lround((a.x - square.x0) / m)) - 2;
    int j = static_cast<int>(std::lround((c.x - square.x0) / m)) - 2;
    EXPECT_NEAR(c.y - a.y, m, 1e-9);
    for (int x = i; x < j; ++x) grid[row][x] = true;
  }
  return grid;
}

// Reads the codewords of a version-1 code: the format bits give the mask,
// then the modules are taken in the standard zigzag order.
std::vector<int> read_version1(const std::vector<std::vector<bool>>& g, int* ecl) {
  auto at = [&](int x, int y) { return g[y][x]; };
  int bits = 0;
  for (int i = 0; i <= 5; ++i) bits |= at(8, i) << i;
  bits |= at(8, 7) << 6;
  bits |= at(8, 8) << 7;
  bits |= at(7, 8) << 8;
  for (int i = 9; i < 15; ++i) bits |= at(14 - i, 8) << i;
  int data = (bits ^ 0x5412) >> 10;
  *ecl = data >> 3;
  int mask = data & 7;
  auto masked = [&](int x, int y) {
    switch (mask) {
      case 0:
        return (x + y) % 2 == 0;
      case 1:
        return y % 2 == 0;
      case 2:
        return x % 3 == 0;
      case 3:
        return (x + y) % 3 == 0;
      case 4:
        return (x / 3 + y / 2) % 2 == 0;
      case 5:
        return x * y % 2 + x * y % 3 == 0;
      case 6:
        return (x * y % 2 + x * y % 3) % 2 == 0;
      default:
        return ((x + y) % 2 + x * y % 3) % 2 == 0;
    }
  };
  auto function = [](int x, int y) {
    return (x < 9 && y < 9) || (x >= 13 && y < 9) || (x < 9 && y >= 13) || x == 6 || y == 6;
  };
  std::vector<int> words(26, 0);
  int i = 0;
  for (int right = 20; right >= 1; right -= 2) {
    if (right == 6) right = 5;
    for (int vert = 0; vert < 21; ++vert) {
      for (int j = 0; j < 2; ++j) {
        int x = right - j;
        bool upward = ((right + 1) & 2) == 0;
        int y = upward ? 20 - vert : vert;
        if (function(x, y) || i >= 26 * 8) continue;
        if (at(x, y) != masked(x, y)) words[i / 8] |= 1 << (7 - i % 8);
        ++i;
      }
    }
  }
  return words;
}

TEST(Qr, HelloWorldCodewords) {
  // "HELLO WORLD" fits version 1 at level Q, so medium is raised to Q; its
  // data and error-correction codewords are the textbook ones.
  Rect r{100, 50, 300, 300};  // the code is a 200 pt square centred in it
  auto path = qr_code_path("HELLO WORLD", r);
  ASSERT_TRUE(path);
  Rect square{100, 75, 300, 275};
  auto grid = modules_of(*path, square, 21);
  // Finder pattern rows: a run of seven at each top corner.
  EXPECT_EQ(path->subpaths[0].anchors[0].p, (Point{100 + 2 * 200.0 / 25, 75 + 2 * 200.0 / 25}));
  EXPECT_EQ(path->subpaths[0].anchors[1].p.x, 100 + 9 * 200.0 / 25);
  int ecl = -1;
  std::vector<int> words = read_version1(grid, &ecl);
  EXPECT_EQ(ecl, 3);  // Q
  EXPECT_EQ(words, (std::vector<int>{32,  91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17,  236,
                                     168, 72, 22, 82,  217, 54,  156, 0,  46, 15, 180, 122, 16}));
  // Runs are maximal and ordered: rows from the top, runs from the left.
  for (std::size_t k = 1; k < path->subpaths.size(); ++k) {
    Point prev = path->subpaths[k - 1].anchors[1].p, cur = path->subpaths[k].anchors[0].p;
    EXPECT_TRUE(cur.y > prev.y || (cur.y == prev.y && cur.x > prev.x));
  }
}

TEST(Qr, SizesAndFailures) {
  // Byte mode, embedded NUL included: the text is encoded whole.
  auto with_nul = qr_code_path(std::string_view("a\0b", 3), {0, 0, 100, 100});
  ASSERT_TRUE(with_nul);
  auto without = qr_code_path("a", {0, 0, 100, 100});
  EXPECT_NE(with_nul->subpaths, without->subpaths);
  EXPECT_EQ(qr_code_path(std::string(3000, 'x'), {0, 0, 100, 100}).error().message,
            "too much content for a QR code");
  EXPECT_TRUE(qr_code_path(std::string(2331, 'x'), {0, 0, 100, 100}));  // version 40 at level M
  EXPECT_TRUE(qr_code_path("", {0, 0, 10, 10}));
}

int count_moves(const BezPath& els) {
  int n = 0;
  for (const PathEl& e : els) n += std::holds_alternative<MoveTo>(e);
  return n;
}

double drawn_length(const BezPath& els) {
  double t = 0;
  for (const PathSegment& s : collect_path_segments(els)) t += s.length;
  return t;
}

TEST(Corners, Shapes) {
  PathData sq = rect_path({0, 0, 100, 100});
  CornerOptions none;
  EXPECT_EQ(apply_corner_options(sq, none), path_elements(sq));
  CornerOptions zero{{Corner{CornerShape::Rounded, 0}, Corner{CornerShape::Bevel, -5}, Corner{}, Corner{}}};
  EXPECT_FALSE(has_corner_effect(zero));
  EXPECT_EQ(apply_corner_options(sq, zero), path_elements(sq));

  auto all = [](CornerShape s, double size) {
    return CornerOptions{{Corner{s, size}, Corner{s, size}, Corner{s, size}, Corner{s, size}}};
  };
  // Perimeters of a 100 pt square with 10 pt corners of each shape.
  const double q = 2 * M_PI * 10 / 4;  // a quarter circle of radius 10
  struct Case {
    CornerShape shape;
    double perimeter;
    double tolerance;
  };
  const Case cases[] = {
      {CornerShape::Bevel, 4 * 80 + 4 * 10 * std::sqrt(2.0), 1e-6},
      {CornerShape::Inset, 400, 1e-6},
      {CornerShape::Rounded, 4 * 80 + 4 * q, 0.05},
      {CornerShape::InverseRounded, 4 * 80 + 4 * q, 0.05},
  };
  for (const Case& c : cases) {
    BezPath els = apply_corner_options(sq, all(c.shape, 10));
    EXPECT_EQ(count_moves(els), 1);
    EXPECT_TRUE(std::holds_alternative<ClosePath>(els.back()));
    EXPECT_NEAR(drawn_length(els), c.perimeter, c.tolerance) << static_cast<int>(c.shape);
  }
  BezPath bevel = apply_corner_options(sq, all(CornerShape::Bevel, 10));
  EXPECT_NEAR(std::get<MoveTo>(bevel.front()).p.x, 10, 1e-6);
  // The corners take turns: only anchor 1 (top right) shaped here.
  CornerOptions second{{Corner{}, Corner{CornerShape::Bevel, 10}, Corner{}, Corner{}}};
  EXPECT_NEAR(drawn_length(apply_corner_options(sq, second)), 380 + 10 * std::sqrt(2.0), 1e-6);
  // Sizes stop at half a side.
  EXPECT_NEAR(drawn_length(apply_corner_options(sq, all(CornerShape::Bevel, 500))), 4 * 50 * std::sqrt(2.0),
              1e-6);
  // Fancy draws something closed within the square's corner.
  BezPath fancy = apply_corner_options(sq, all(CornerShape::Fancy, 10));
  EXPECT_GT(drawn_length(fancy), 380);

  // Untouched: open subpaths, two-point subpaths, anchors with handles.
  PathData open = sq;
  open.subpaths[0].closed = false;
  EXPECT_EQ(apply_corner_options(open, all(CornerShape::Bevel, 10)), path_elements(open));
  PathData circle = ellipse_path({0, 0, 100, 100});
  EXPECT_EQ(apply_corner_options(circle, all(CornerShape::Bevel, 10)), path_elements(circle));
  PathData two = line_path({0, 0}, {10, 0});
  two.subpaths[0].closed = true;
  EXPECT_EQ(apply_corner_options(two, all(CornerShape::Bevel, 1)), path_elements(two));
}

TEST(Corners, WireNames) {
  EXPECT_EQ(json::wire_name(CornerShape::InverseRounded), "inverseRounded");
  EXPECT_EQ(json::to_text(Corner{CornerShape::Bevel, 6}, json::JsonWriter::Style::Compact),
            R"({"shape":"bevel","size":6.0})");
}

}  // namespace
}  // namespace pm
