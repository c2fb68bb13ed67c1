#include "geom/flatten.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pm {
namespace {

std::vector<PathEl> flatten(const BezPath& path, double tolerance) {
  std::vector<PathEl> out;
  flatten_elements(path, tolerance, [&](const PathEl& e) { out.push_back(e); });
  return out;
}

TEST(FlattenTest, StraightStepsPassUnchanged) {
  BezPath path = {MoveTo{{0, 0}}, LineTo{{10, 0}}, ClosePath{}, MoveTo{{5, 5}}, LineTo{{6, 6}}};
  EXPECT_EQ(flatten(path, 0.1), path);
  EXPECT_TRUE(flatten({}, 0.1).empty());
}

// Every step ends on the curve, the last one exactly at its end, and no
// chord strays from the curve by more than the tolerance.
TEST(FlattenTest, CurvesStayWithinTheTolerance) {
  struct Case {
    CubicBez curve;
    PathEl element;
  };
  const Case cases[] = {
      {CubicBez{{0, 0}, {0, 100}, {100, 100}, {100, 0}}, CurveTo{{0, 100}, {100, 100}, {100, 0}}},
      {CubicBez{{0, 0}, {300, 0}, {-200, 40}, {100, 40}},
       CurveTo{{300, 0}, {-200, 40}, {100, 40}}},  // S-bend
      {CubicBez::quad({0, 0}, {50, 80}, {100, 0}), QuadTo{{50, 80}, {100, 0}}},
  };
  for (double tolerance : {1.0, 0.25, 0.01}) {
    for (const Case& c : cases) {
      auto steps = flatten({MoveTo{c.curve.p0}, c.element}, tolerance);
      ASSERT_GE(steps.size(), 2u);
      EXPECT_EQ(std::get<LineTo>(steps.back()).p, c.curve.p3);
      Point prev = c.curve.p0;
      std::size_t n = steps.size() - 1;
      for (std::size_t i = 1; i <= n; ++i) {
        Point p = std::get<LineTo>(steps[i]).p;
        // The steps are equal in parameter: compare chord midpoints with the curve.
        Point on_curve = c.curve.eval((static_cast<double>(i) - 0.5) / static_cast<double>(n));
        Point mid = (prev + p) * 0.5;
        EXPECT_LE(std::hypot(mid.x - on_curve.x, mid.y - on_curve.y), tolerance) << i << " of " << n;
        prev = p;
      }
    }
  }
  // Finer tolerances take more steps.
  auto coarse = flatten({MoveTo{{0, 0}}, cases[0].element}, 1.0);
  auto fine = flatten({MoveTo{{0, 0}}, cases[0].element}, 0.01);
  EXPECT_GT(fine.size(), coarse.size() * 5);
}

TEST(FlattenTest, DegenerateInputStaysBounded) {
  // A flat curve is one step; non-finite numbers and tolerances do not loop.
  EXPECT_EQ(flatten({MoveTo{{0, 0}}, CurveTo{{1, 0}, {2, 0}, {3, 0}}}, 0.1).size(), 2u);
  EXPECT_EQ(flatten({MoveTo{{0, 0}}, CurveTo{{NAN, 0}, {2, 0}, {3, 0}}}, 0.1).size(), 2u);
  EXPECT_LE(flatten({MoveTo{{0, 0}}, CurveTo{{1e300, 0}, {-1e300, 0}, {3, 0}}}, 0.1).size(), 16385u);
  EXPECT_GT(flatten({MoveTo{{0, 0}}, CurveTo{{0, 100}, {100, 100}, {100, 0}}}, 0.0).size(), 100u);
  EXPECT_GT(flatten({MoveTo{{0, 0}}, CurveTo{{0, 100}, {100, 100}, {100, 0}}}, NAN).size(), 100u);
}

}  // namespace
}  // namespace pm
