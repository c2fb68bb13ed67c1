#include <gtest/gtest.h>

#include <cmath>

#include "geom/freehand.h"
#include "geom/trace.h"

namespace pm {
namespace {

std::vector<Point> points_of(const std::vector<Anchor>& as) {
  std::vector<Point> out;
  for (const Anchor& a : as) out.push_back(a.p);
  return out;
}

TEST(Simplify, DouglasPeucker) {
  std::vector<Point> line;
  for (int i = 0; i <= 10; ++i) line.push_back({i * 1.0, (i % 2) * 0.1});
  EXPECT_EQ(simplify_polyline(line, 0.2), (std::vector<Point>{{0, 0}, {10, 0}}));
  EXPECT_EQ(simplify_polyline(line, 0.01).size(), line.size());
  std::vector<Point> peak{{0, 0}, {1, 2.4}, {2, 5}, {3, 2.4}, {4, 0}};
  EXPECT_EQ(simplify_polyline(peak, 0.5), (std::vector<Point>{{0, 0}, {2, 5}, {4, 0}}));
  EXPECT_EQ(simplify_polyline(std::vector<Point>{{1, 1}}, 1), (std::vector<Point>{{1, 1}}));
  // Closed loops (first = last) measure from that point.
  std::vector<Point> loop{{0, 0}, {5, 0.2}, {10, 0}, {5, 5}, {0, 0}};
  EXPECT_EQ(simplify_polyline(loop, 1), (std::vector<Point>{{0, 0}, {10, 0}, {5, 5}, {0, 0}}));
}

TEST(Freehand, KnownFits) {
  // Two equal points give a single anchor; near-duplicates count once.
  EXPECT_EQ(fit_freehand(std::vector<Point>{{3, 3}, {3, 3}}, 1).size(), 1u);
  EXPECT_EQ(fit_freehand(std::vector<Point>{{3, 3}, {3, 3 + 1e-7}}, 1).size(), 1u);
  EXPECT_TRUE(fit_freehand({}, 1).empty());

  // A straight stroke: its two ends, a straight side.
  std::vector<Point> straight;
  for (int i = 0; i <= 20; ++i) straight.push_back({i * 0.5, 0.01 * (i % 2)});
  auto s = fit_freehand(straight, 0.5);
  EXPECT_EQ(points_of(s), (std::vector<Point>{{0, 0}, {10, 0}}));
  EXPECT_EQ(s[0], Anchor::corner({0, 0}));

  // An L: three anchors, the middle one smooth with its handles along the
  // line from the first to the last, a third of the way to each neighbour.
  std::vector<Point> ell;
  for (int i = 0; i <= 10; ++i) ell.push_back({i * 1.0, 0});
  for (int i = 1; i <= 10; ++i) ell.push_back({10, i * 1.0});
  auto l = fit_freehand(ell, 0.5);
  ASSERT_EQ(points_of(l), (std::vector<Point>{{0, 0}, {10, 0}, {10, 10}}));
  EXPECT_TRUE(l[1].smooth);
  double h = 10.0 / 3 / std::sqrt(2.0);
  EXPECT_NEAR(l[1].in.x, 10 - h, 1e-9);
  EXPECT_NEAR(l[1].in.y, -h, 1e-9);
  EXPECT_NEAR(l[1].out.x, 10 + h, 1e-9);
  EXPECT_NEAR(l[1].out.y, h, 1e-9);
  EXPECT_EQ(l[0].in, l[0].p);
  EXPECT_EQ(l[2].out, l[2].p);

  // Closing: the last point near the first is dropped; all anchors smooth.
  std::vector<Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.5}};
  auto c = fit_freehand(square, 0.5, true);
  EXPECT_EQ(points_of(c), (std::vector<Point>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  for (const Anchor& a : c) EXPECT_TRUE(a.smooth);
  // Not closing keeps it, and a tolerance below 0.001 counts as 0.001.
  EXPECT_EQ(fit_freehand(square, 0, false).size(), 5u);
}

std::vector<std::uint8_t> mask_of(const std::vector<std::string>& rows) {
  std::vector<std::uint8_t> m;
  for (const std::string& r : rows)
    for (char c : r) m.push_back(c == '#' ? 255 : 0);
  return m;
}

TEST(Trace, KnownOutlines) {
  EXPECT_TRUE(trace_alpha_outline(mask_of({"...", "..."}), 3, 2, 0, 0).empty());

  auto one = trace_alpha_outline(mask_of({"...", ".#.", "..."}), 3, 3, 0, 0);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], (std::vector<Point>{{1, 1}, {2, 1}, {2, 2}, {1, 2}}));  // clockwise on the page
  EXPECT_EQ(signed_area(one[0]), 1);

  auto ring = trace_alpha_outline(mask_of({"###", "#.#", "###"}), 3, 3, 0, 0);
  ASSERT_EQ(ring.size(), 2u);
  EXPECT_EQ(signed_area(ring[0]), 9);
  EXPECT_EQ(signed_area(ring[1]), -1);  // the hole
  EXPECT_EQ(ring[0].size(), 4u);        // straight runs are one side each

  // Diagonal neighbours stay apart.
  auto diag = trace_alpha_outline(mask_of({"#.", ".#"}), 2, 2, 0, 0);
  ASSERT_EQ(diag.size(), 2u);
  EXPECT_EQ(signed_area(diag[0]), 1);
  EXPECT_EQ(signed_area(diag[1]), 1);
  auto hole_diag = trace_alpha_outline(mask_of({
                                           "###",
                                           "#.#",
                                           "##.",
                                       }),
                                       3, 3, 0, 0);
  double total = 0;
  for (const auto& r : hole_diag) total += signed_area(r);
  EXPECT_EQ(total, 7);

  // The minimum area drops small outlines (holes by their size too).
  auto big = trace_alpha_outline(mask_of({"#..##", "...##"}), 5, 2, 0, 2);
  ASSERT_EQ(big.size(), 1u);
  EXPECT_EQ(signed_area(big[0]), 4);

  // Simplification: a staircase within tolerance 1 loses its steps.
  std::vector<std::string> stairs;
  for (int y = 0; y < 8; ++y)
    stairs.push_back(std::string(static_cast<std::size_t>(y + 1), '#') +
                     std::string(static_cast<std::size_t>(7 - y), '.'));
  auto raw = trace_alpha_outline(mask_of(stairs), 8, 8, 0, 0);
  auto simple = trace_alpha_outline(mask_of(stairs), 8, 8, 1, 0);
  ASSERT_EQ(simple.size(), 1u);
  EXPECT_LT(simple[0].size(), raw[0].size());
  EXPECT_LE(simple[0].size(), 5u);
  EXPECT_NEAR(signed_area(simple[0]), 36, 8);

  // A short mask counts its missing cells as outside.
  EXPECT_EQ(trace_alpha_outline(mask_of({"#"}), 3, 3, 0, 0).size(), 1u);
}

}  // namespace
}  // namespace pm
