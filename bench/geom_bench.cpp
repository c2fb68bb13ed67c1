// Geometry: boolean unions of curved shapes, mask tracing, freehand fitting.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geom/boolean.h"
#include "geom/freehand.h"
#include "geom/shapes.h"
#include "geom/trace.h"

namespace {

using namespace pm;

// 1000 unions of two four-curve circles (r = 100, centres 100 apart).
void BM_UnionTwoCircles(benchmark::State& state) {
  std::vector<PathData> two{ellipse_path({-100, -100, 100, 100}), ellipse_path({0, -100, 200, 100})};
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(pathfinder(PathfinderOp::Add, two));
  }
}
BENCHMARK(BM_UnionTwoCircles)->Unit(benchmark::kMillisecond);

// A 10,000-sided polygon with a slight wobble, so that no side lies on
// another polygon's side.
PathData wobbly_polygon(Point centre, double radius) {
  const int n = 10000;
  SubPath sub;
  sub.closed = true;
  for (int k = 0; k < n; ++k) {
    double t = 2 * std::numbers::pi * k / n;
    double r = radius * (1 + 0.01 * std::sin(37 * t));
    sub.anchors.push_back(Anchor::corner({centre.x + r * std::cos(t), centre.y + r * std::sin(t)}));
  }
  return PathData{{std::move(sub)}};
}

// Each operation on two overlapping 10,000-point polygons.
void BM_PathfinderPolygons(benchmark::State& state) {
  auto op = static_cast<PathfinderOp>(state.range(0));
  std::vector<PathData> two{wobbly_polygon({0, 0}, 1000), wobbly_polygon({700, 300}, 1000)};
  for (auto _ : state) benchmark::DoNotOptimize(pathfinder(op, two));
}
BENCHMARK(BM_PathfinderPolygons)
    ->Arg(static_cast<int>(PathfinderOp::Add))
    ->Arg(static_cast<int>(PathfinderOp::Subtract))
    ->Arg(static_cast<int>(PathfinderOp::Exclude))
    ->Unit(benchmark::kMillisecond);

// Exclude folded over 500 circles of radius 10 laid out like sunflower seeds,
// each overlapping its neighbours.
void BM_ExcludeCircles(benchmark::State& state) {
  std::vector<PathData> circles;
  for (int i = 0; i < 500; ++i) {
    double a = i * 2.39996322972865332, r = 9 * std::sqrt(static_cast<double>(i));
    double cx = r * std::cos(a), cy = r * std::sin(a);
    circles.push_back(ellipse_path({cx - 10, cy - 10, cx + 10, cy + 10}));
  }
  for (auto _ : state) benchmark::DoNotOptimize(pathfinder(PathfinderOp::Exclude, circles));
}
BENCHMARK(BM_ExcludeCircles)->Unit(benchmark::kMillisecond)->Iterations(1);

// Tracing a 2000 × 2000 mask: a disc with a ring of holes and some noise.
void BM_TraceMask(benchmark::State& state) {
  const std::size_t n = 2000;
  std::vector<std::uint8_t> mask(n * n, 0);
  for (std::size_t y = 0; y < n; ++y) {
    for (std::size_t x = 0; x < n; ++x) {
      double dx = static_cast<double>(x) - 1000, dy = static_cast<double>(y) - 1000;
      double r = std::hypot(dx, dy);
      bool in = r < 900 && std::fmod(r, 100) > 10;
      if ((x * 7919 + y * 104729) % 97 == 0) in = !in;
      mask[y * n + x] = in ? 255 : 0;
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(trace_alpha_outline(mask, n, n, 1.0, 4.0));
}
BENCHMARK(BM_TraceMask)->Unit(benchmark::kMillisecond);

// Fitting a 10,000-point freehand stroke (a wobbly spiral).
void BM_FitFreehand(benchmark::State& state) {
  std::vector<Point> stroke;
  for (int i = 0; i < 10000; ++i) {
    double t = i * 0.01;
    stroke.push_back({(50 + t * 10) * std::cos(t) + std::sin(i * 0.7) * 0.3,
                      (50 + t * 10) * std::sin(t) + std::cos(i * 1.3) * 0.3});
  }
  for (auto _ : state) benchmark::DoNotOptimize(fit_freehand(stroke, 1.0, false));
}
BENCHMARK(BM_FitFreehand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
