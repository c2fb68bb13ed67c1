// EPUB export side by side in one run: the reflowable book of the 500 A4
// pages of the main-job benchmark (one threaded story of its text) in
// process, LibreOffice writing an EPUB of the same text from a fresh
// process when `soffice` is installed, and the fixed-layout book of 50 of
// those pages in a fresh process with 0 and 7 render workers (wall time and
// the child's peak resident memory).
//
// Instructions: valgrind --tool=callgrind taskset -c 0 ./epub_export_bench
//   --benchmark_filter=Reflowable

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_page.h"
#include "bench_text.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "epub/epub_writer.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFixedChild = "--fixed-layout-child";

fs::path scratch_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("pm_epub_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

void BM_Reflowable500Pages_InProcess(benchmark::State& state) {
  const Document doc = bench::threaded_a4_pages(500);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto book = export_epub_reflowable(doc, EpubOptions{});
    if (!book) {
      state.SkipWithError(book.error().message.c_str());
      return;
    }
    bytes = book->size();
    benchmark::DoNotOptimize(book->data());
  }
  state.counters["epub_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Reflowable500Pages_InProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// LibreOffice converting the same text (its own page and style) to EPUB,
// from process start to the file written.
void BM_Reflowable500Pages_LibreOffice(benchmark::State& state) {
  if (std::system("command -v soffice > /dev/null 2>&1") != 0) {
    state.SkipWithError("soffice is not installed (Debian package libreoffice-writer-nogui)");
    return;
  }
  const fs::path text = scratch_dir() / "text.txt";
  std::ofstream(text, std::ios::binary) << bench::body_text(500 * 7000);  // the whole story of the 500 pages
  const fs::path out = scratch_dir() / "soffice";
  const std::string cmd = "soffice -env:UserInstallation=file://" + (scratch_dir() / "profile").string() +
                          " --headless --convert-to epub --outdir '" + out.string() + "' '" + text.string() +
                          "' > /dev/null 2>&1";
  (void)std::system(cmd.c_str());  // the first run sets up the profile
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("soffice failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["epub_bytes"] = static_cast<double>(fs::file_size(out / "text.epub"));
}
BENCHMARK(BM_Reflowable500Pages_LibreOffice)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// The child: 50 pages exported through the command, as the menu entry does;
// prints the seconds and its peak resident kilobytes.
int fixed_layout_child() {
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(bench::threaded_a4_pages(50)));
  const auto start = std::chrono::steady_clock::now();
  auto r = run_command(engine, "file.exportFixedEpub", json::Value(json::Object{}));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!r) return 1;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.6f %ld %llu\n", seconds, usage.ru_maxrss,
              static_cast<unsigned long long>(r->find("bytes")->as_u64()));
  std::fflush(stdout);
  std::_Exit(0);
}

void BM_FixedLayout50Pages_FreshProcess(benchmark::State& state) {
  const std::string workers = std::to_string(state.range(0));
  double peak_kb = 0, bytes = 0;
  for (auto _ : state) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    std::string exe = "/proc/self/exe", flag = kFixedChild;
    char* argv[] = {exe.data(), flag.data(), nullptr};
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "PRESSMERE_RENDER_THREADS=", 25) != 0) env_text.emplace_back(*e);
    env_text.push_back("PRESSMERE_RENDER_THREADS=" + workers);
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipefd[1]);
    std::string line;
    char buf[256];
    for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;)
      line.append(buf, static_cast<std::size_t>(n));
    ::close(pipefd[0]);
    int status = 0;
    double seconds = 0;
    long peak = 0;
    unsigned long long size = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(line.c_str(), "%lf %ld %llu", &seconds, &peak, &size) != 3) {
      state.SkipWithError("the child could not export the pages");
      return;
    }
    state.SetIterationTime(seconds);
    peak_kb = static_cast<double>(peak);
    bytes = static_cast<double>(size);
  }
  state.counters["peak_rss_MB"] = peak_kb / 1024;
  state.counters["epub_MB"] = bytes / 1e6;
}
BENCHMARK(BM_FixedLayout50Pages_FreshProcess)
    ->Arg(0)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

}  // namespace
}  // namespace pm

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], pm::kFixedChild) == 0) return pm::fixed_layout_child();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
