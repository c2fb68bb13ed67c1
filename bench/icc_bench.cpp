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

namespace {

void put_be32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (std::size_t k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
}
void append_be32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.resize(b.size() + 4);
  put_be32(b, b.size() - 4, v);
}
void append(std::vector<std::uint8_t>& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

// An mluc tag of `records` records, each naming the same text of `units`
// characters ("P", "r", "e", …); the last one en-US.
std::vector<std::uint8_t> mluc(std::uint32_t records, std::uint32_t units) {
  std::vector<std::uint8_t> t;
  append(t, "mluc");
  append_be32(t, 0);
  append_be32(t, records);
  append_be32(t, 12);
  const std::uint32_t text_at = 16 + 12 * records;
  for (std::uint32_t i = 0; i < records; ++i) {
    append(t, i + 1 == records ? "enUS" : "frFR");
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

// A small RGB profile (three primaries, one linear curve) with that tag.
std::vector<std::uint8_t> profile(const std::vector<std::uint8_t>& description) {
  std::vector<std::uint8_t> out(128);
  put_be32(out, 8, 0x04300000);
  const auto sig = [&](std::size_t at, std::string_view s) {
    std::copy(s.begin(), s.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
  };
  sig(12, "mntr");
  sig(16, "RGB ");
  sig(20, "XYZ ");
  sig(36, "acsp");
  put_be32(out, 68, 0x0000F6D6);
  put_be32(out, 72, 0x00010000);
  put_be32(out, 76, 0x0000D32D);
  const auto xyz = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    std::vector<std::uint8_t> t;
    append(t, "XYZ ");
    append_be32(t, 0);
    append_be32(t, x);
    append_be32(t, y);
    append_be32(t, z);
    return t;
  };
  std::vector<std::uint8_t> curve;
  append(curve, "curv");
  append_be32(curve, 0);
  append_be32(curve, 0);
  const std::vector<std::pair<std::string_view, std::vector<std::uint8_t>>> tags{
      {"desc", description},
      {"wtpt", xyz(0x0000F6D6, 0x00010000, 0x0000D32D)},
      {"rXYZ", xyz(0x00006FA2, 0x000038F5, 0x00000390)},
      {"gXYZ", xyz(0x00006299, 0x0000B785, 0x000018DA)},
      {"bXYZ", xyz(0x000024A0, 0x00000F84, 0x0000B6CF)},
      {"rTRC", curve},
      {"gTRC", curve},
      {"bTRC", curve},
  };
  append_be32(out, static_cast<std::uint32_t>(tags.size()));
  const std::size_t table = out.size();
  out.resize(table + 12 * tags.size());
  for (std::size_t i = 0; i < tags.size(); ++i) {
    while (out.size() % 4 != 0) out.push_back(0);
    sig(table + 12 * i, tags[i].first);
    put_be32(out, table + 12 * i + 4, static_cast<std::uint32_t>(out.size()));
    put_be32(out, table + 12 * i + 8, static_cast<std::uint32_t>(tags[i].second.size()));
    out.insert(out.end(), tags[i].second.begin(), tags[i].second.end());
  }
  put_be32(out, 0, static_cast<std::uint32_t>(out.size()));
  return out;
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
  run(state, profile(mluc(static_cast<std::uint32_t>(state.range(0)), 5)));
}
BENCHMARK(BM_IccDescriptionRecords)->RangeMultiplier(4)->Range(1024, 65536)->Unit(benchmark::kMicrosecond);

void BM_IccDescriptionCharacters(benchmark::State& state) {
  run(state, profile(mluc(1, static_cast<std::uint32_t>(state.range(0)))));
}
BENCHMARK(BM_IccDescriptionCharacters)->RangeMultiplier(4)->Range(1024, 65536)->Unit(benchmark::kMicrosecond);

// The tag of 1,053,056 bytes holding 1,024 characters: the answer, on this build.
void BM_IccDescriptionTagOverTheBound(benchmark::State& state) {
  std::vector<std::uint8_t> tag = mluc(1, 1024);
  tag.resize(1053056);
  run(state, profile(tag));
}
BENCHMARK(BM_IccDescriptionTagOverTheBound)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
