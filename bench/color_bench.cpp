// Colour conversion of a whole image: an 8-megapixel RGBA picture to CMYK,
// and a soft-proof pass over it through the proof table.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "color/cms/engine.h"
#include "color/cms/proof.h"

namespace {

constexpr std::size_t kWidth = 3264, kHeight = 2448;  // 7.99 megapixels

const std::vector<std::uint8_t>& image() {
  static const std::vector<std::uint8_t>* img = [] {
    auto* v = new std::vector<std::uint8_t>(kWidth * kHeight * 4);
    std::uint32_t seed = 12345;
    for (std::size_t y = 0; y < kHeight; ++y)
      for (std::size_t x = 0; x < kWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        std::uint8_t* p = v->data() + (y * kWidth + x) * 4;
        p[0] = static_cast<std::uint8_t>(x * 255 / kWidth);
        p[1] = static_cast<std::uint8_t>(y * 255 / kHeight);
        p[2] = static_cast<std::uint8_t>(seed >> 24);
        p[3] = 255;
      }
    return v;
  }();
  return *img;
}

void BM_Rgba8ToCmyka8(benchmark::State& state) {
  const auto& img = image();
  auto engine = pm::color_engine();
  std::vector<std::uint8_t> out(kWidth * kHeight * 5);
  for (auto _ : state) {
    engine->srgba8_to_cmyka8(img.data(), out.data(), kWidth * kHeight);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kWidth * kHeight));
}
BENCHMARK(BM_Rgba8ToCmyka8)->Unit(benchmark::kMillisecond);

// The per-pixel proof of premultiplied pixels: un-premultiply, look up,
// premultiply again.
void BM_SoftProofPass(benchmark::State& state) {
  std::vector<std::uint8_t> img = image();
  auto engine = pm::color_engine();
  const pm::ProofSetup setup{pm::ProofWorkingCmyk{}, pm::RenderingIntent::Perceptual, true, std::nullopt};
  auto lut = pm::proof_lut(*engine, setup);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kWidth * kHeight; ++i) {
      std::uint8_t* p = img.data() + i * 4;
      const int a = p[3];
      if (a == 0) continue;
      pm::Rgb3 c;
      for (int k = 0; k < 3; ++k) c[k] = static_cast<float>(std::min(255, (p[k] * 255 + a / 2) / a)) / 255.0f;
      pm::Rgb3 o = pm::apply_proof_lut(*lut, c);
      for (int k = 0; k < 3; ++k) {
        const int v = static_cast<int>(std::lround(std::clamp(o[k], 0.0f, 1.0f) * 255.0f));
        p[k] = static_cast<std::uint8_t>((a * v + 127) / 255);
      }
    }
    benchmark::DoNotOptimize(img.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kWidth * kHeight));
}
BENCHMARK(BM_SoftProofPass)->Unit(benchmark::kMillisecond);

void BM_ProofLutBuild(benchmark::State& state) {
  auto engine = pm::color_engine();
  int n = 0;
  for (auto _ : state) {
    // A new separations list each time defeats the cache.
    const pm::ProofSetup setup{pm::ProofWorkingCmyk{}, pm::RenderingIntent::Perceptual, false,
                               std::vector<std::string>{"Cyan", "Black", std::to_string(n++)}};
    benchmark::DoNotOptimize(pm::proof_lut(*engine, setup));
  }
}
BENCHMARK(BM_ProofLutBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
