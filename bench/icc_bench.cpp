// The ICC profile description reader, through the registration that reads
// it: a profile whose description tag holds N records (the en-US one last),
// and one whose one record holds N characters (past 1,024 refused, after
// the tag is read). Each size in a process of its own gives its peak memory
// (VmHWM, in the counters).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench_memory.h"
#include "color/cms/profiles.h"
#include "support/icc_profiles.h"

namespace {

using pm::test::append_be32;
using pm::test::append_text;
using pm::test::rgb_profile;

// An mluc tag of `records` records, each naming the same text of `units`
// characters ("P", "r", "e", …); the last one en-US.
std::vector<std::uint8_t> mluc(std::uint32_t records, std::uint32_t units) {
  std::vector<std::uint8_t> t;
  append_text(t, "mluc");
  append_be32(t, 0);
  append_be32(t, records);
  append_be32(t, 12);
  const std::uint32_t text_at = 16 + 12 * records;
  for (std::uint32_t i = 0; i < records; ++i) {
    append_text(t, i + 1 == records ? "enUS" : "frFR");
    append_be32(t, 2 * units);
    append_be32(t, text_at);
  }
  static constexpr std::string_view kWord = "Press ";
  for (std::uint32_t i = 0; i < units; ++i) {
    t.push_back(0);
    t.push_back(static_cast<std::uint8_t>(kWord[i % kWord.size()]));
  }
  return t;
}

// The answer as a label: the name, or the refusal.
[[gnu::noinline]] std::string registered(const std::vector<std::uint8_t>& icc) {
  auto r = pm::register_color_profile(
      icc, [](const std::string& given, std::vector<std::string>&) { return given; });
  return r ? r->info.name.substr(0, 16) : r.error().message;
}

void run(benchmark::State& state, const std::vector<std::uint8_t>& icc) {
  std::string answer;
  for (auto _ : state) {
    answer = registered(icc);
    benchmark::DoNotOptimize(answer);
  }
  state.SetLabel(answer);
  state.counters["peakMB"] = pm::bench::status_mb("VmHWM");
}

void BM_IccDescriptionRecords(benchmark::State& state) {
  run(state, rgb_profile(mluc(static_cast<std::uint32_t>(state.range(0)), 5)));
}
BENCHMARK(BM_IccDescriptionRecords)->RangeMultiplier(4)->Range(1024, 65536)->Unit(benchmark::kMicrosecond);

void BM_IccDescriptionCharacters(benchmark::State& state) {
  run(state, rgb_profile(mluc(1, static_cast<std::uint32_t>(state.range(0)))));
}
BENCHMARK(BM_IccDescriptionCharacters)->RangeMultiplier(4)->Range(1024, 65536)->Unit(benchmark::kMicrosecond);

// The tag of 1,053,056 bytes holding 1,024 characters: the answer, on this build.
void BM_IccDescriptionTagOverTheBound(benchmark::State& state) {
  std::vector<std::uint8_t> tag = mluc(1, 1024);
  tag.resize(1053056);
  run(state, rgb_profile(tag));
}
BENCHMARK(BM_IccDescriptionTagOverTheBound)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
