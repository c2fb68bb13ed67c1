// Opening the largest corpus package, jung-math-1.idml (6.1 MB of XML), as
// a validated document; beside it, when PM_BENCH_SCRIBUS_DISPLAY names a
// free X display (such as ":66"), Scribus opening the same file through
// scripts/idml_scribus_check (which starts its own Xvfb, about a second of
// the figure). Run from the project root so that ../shared/corpus is found.
// And packages of a megabyte or less whose designmap inflates to far more,
// with the peak memory they cost (main before, 6adf2990, held
// every part whole: 1 GiB of spaces took 2 GB and opened after 5.7 s).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/zip.h"
#include "bench_memory.h"
#include "idml/import/idml_import.h"
#include "idml/xml_dom_reader.h"

namespace {
using namespace pm;

const std::filesystem::path& jung_math_path() {
  static const std::filesystem::path path =
      std::filesystem::current_path() / ".." / "shared" / "corpus" / "idml" / "jung-math-1.idml";
  return path;
}

const std::string& jung_math() {
  static const std::string* bytes = [] {
    std::ifstream in(jung_math_path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return new std::string(s.str());
  }();
  return *bytes;
}

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ImportJungMath(benchmark::State& state) {
  const std::string& bytes = jung_math();
  if (bytes.empty()) {
    state.SkipWithError("../shared/corpus/idml/jung-math-1.idml not found");
    return;
  }
  std::size_t stories = 0;
  for (auto _ : state) {
    auto doc = import_idml(bytes, nullptr);
    if (!doc) {
      state.SkipWithError(doc.error().text().c_str());
      break;
    }
    stories = doc->stories.size();
    benchmark::DoNotOptimize(doc);
  }
  state.counters["stories"] = static_cast<double>(stories);
  state.counters["peak_RSS_MB"] = peak_rss_mb();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ImportJungMath)->Unit(benchmark::kMillisecond);

// The package PM_BENCH_IDML names (our own export of a long story, say),
// opened as a validated document, with the peak memory it adds.
void BM_ImportNamedPackage(benchmark::State& state) {
  const char* path = std::getenv("PM_BENCH_IDML");
  if (!path) {
    state.SkipWithError("PM_BENCH_IDML names no package");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string bytes = s.str();
  for (auto _ : state) {
    auto doc = import_idml(bytes, nullptr);
    if (!doc) {
      state.SkipWithError(doc.error().text().c_str());
      break;
    }
    benchmark::DoNotOptimize(doc);
  }
  state.counters["peak_RSS_MB"] = peak_rss_mb();
}
BENCHMARK(BM_ImportNamedPackage)->Unit(benchmark::kMillisecond);

void BM_ScribusOpensJungMath(benchmark::State& state) {
  const char* display = std::getenv("PM_BENCH_SCRIBUS_DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("set PM_BENCH_SCRIBUS_DISPLAY to a free X display to run Scribus beside");
    return;
  }
  const std::string command = "scripts/idml_scribus_check '" + std::string(display) + "' '" +
                              jung_math_path().string() + "' >/dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("scripts/idml_scribus_check failed");
}
BENCHMARK(BM_ScribusOpensJungMath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

// A designmap of `mib` MiB of `unit` repeated between its head and a spread.
std::string padded_package(std::size_t mib, std::string_view unit) {
  zip::Writer w;
  (void)w.add("mimetype", "application/vnd.adobe.indesign-idml-package", zip::Method::Store);
  zip::DeflatedEntry map;
  map.write("<?xml version=\"1.0\"?><Document Name=\"Big.indd\">");
  std::string piece;
  while (piece.size() < (std::size_t{1} << 20)) piece += unit;
  piece.resize(std::size_t{1} << 20);
  for (std::size_t i = 0; i < mib; ++i) map.write(piece);
  map.write("<Layer Self=\"l1\"/><Spread Self=\"s1\"><Page Self=\"p1\"/></Spread></Document>");
  (void)w.add_deflated("designmap.xml", std::move(map));
  return *w.finish();
}

// 0: 1 GiB of spaces, refused unread by its ratio; 1: the same read with the
// ratio bound lifted, a piece at a time, the spaces past the text bound left
// out; 2: 64 MiB of empty elements (16 M), refused at the elements' bound.
// peak_growth_MB: the peak resident memory above where it stood before.
void BM_OpenHostilePackage(benchmark::State& state) {
  const auto kind = state.range(0);
  const std::string bytes = kind == 2 ? padded_package(64, "<x/>") : padded_package(1024, " ");
  IdmlLimits limits;
  if (kind == 1) limits.max_ratio = 0;
  bool opened = false;
  double growth = 0;
  for (auto _ : state) {
    std::FILE* clear = std::fopen("/proc/self/clear_refs", "w");  // resets the peak
    if (clear) {
      std::fputs("5", clear);
      std::fclose(clear);
    }
    const double before = bench::status_mb("VmRSS");
    auto doc = import_idml(bytes, nullptr, nullptr, limits);
    growth = bench::status_mb("VmHWM") - before;
    opened = doc.has_value();
    benchmark::DoNotOptimize(doc);
  }
  state.counters["package_KB"] = static_cast<double>(bytes.size()) / 1024;
  state.counters["opened"] = opened ? 1 : 0;
  state.counters["peak_growth_MB"] = growth;
}
BENCHMARK(BM_OpenHostilePackage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// A story part of some 50 MB (150,000 paragraphs of varied words), read
// from its package into its tree: 0 as before this change (the entry
// inflated whole by libdeflate, then read), 1 a piece at a time as the
// import now reads it. For instructions: valgrind --tool=callgrind
// build/bench/bench/idml_import_bench --benchmark_filter=ReadLongStoryPart.
void BM_ReadLongStoryPart(benchmark::State& state) {
  static const std::string package = [] {
    std::string xml = "<idPkg:Story><Story Self=\"st1\">";
    const char* words[] = {"the", "of", "and", "paragraph", "story", "long", "set", "in", "frame", "text"};
    std::uint32_t seed = 1;
    for (int p = 0; p < 150'000; ++p) {
      xml +=
          "<ParagraphStyleRange AppliedParagraphStyle=\"ParagraphStyle/$ID/NormalParagraphStyle\">"
          "<CharacterStyleRange AppliedCharacterStyle=\"CharacterStyle/$ID/[No character style]\"><Content>";
      for (int w = 0; w < 20; ++w) {
        seed = seed * 1103515245 + 12345;
        xml += words[(seed >> 16) % 10];
        xml += ' ';
      }
      xml += "</Content><Br/></CharacterStyleRange></ParagraphStyleRange>";
    }
    xml += "</Story></idPkg:Story>";
    zip::Writer w;
    (void)w.add("Stories/Story_st1.xml", xml, zip::Method::Deflate);
    return *w.finish();
  }();
  auto archive = zip::Reader::borrow(package);
  std::size_t children = 0;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      auto bytes = archive->read_at(0);
      auto tree = parse_xml_dom(*bytes);
      children = tree->children.size();
    } else {
      auto stream = archive->stream_at(0);
      auto tree = parse_xml_dom_pieces([&] { return stream->next(); });
      children = tree->children.size();
    }
  }
  state.counters["children"] = static_cast<double>(children);
}
BENCHMARK(BM_ReadLongStoryPart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
