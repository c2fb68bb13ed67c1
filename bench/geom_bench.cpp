// Geometry: boolean unions of curved shapes, mask tracing, freehand fitting.

#include <benchmark/benchmark.h>

#include <cmath>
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
