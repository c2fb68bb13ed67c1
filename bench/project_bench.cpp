// Saving and opening a 1000-page document with 2 MB of text and 50 images,
// and a 1000-page book with 10,000 items and 2,100 stories (34 MB of
// document.json) whose opening is mostly JSON reading.
#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "base/json/mapping.h"
#include "base/json/node.h"
#include "bench_book.h"
#include "doc/document_node.h"
#include "doc/item.h"
#include "doc/spread.h"
#include "doc/story.h"
#include "format/project.h"
#include "geom/shapes.h"
#include "temp_names.h"

namespace {
using namespace pm;
using bench::book_document;

const Document& big_document() {
  static const Document* doc = [] {
    auto* d = new Document;
    d->title = "Big";
    Id next = 1;
    // 500 spreads of two pages, each page with a text frame of the one story.
    const Id story_id = 100000;
    std::vector<Id> frames;
    for (int s = 0; s < 500; ++s) {
      Spread spread;
      spread.id = next++;
      for (int p = 0; p < 2; ++p) {
        Page page;
        page.id = next++;
        page.width = 420;
        page.height = 595;
        page.x = 420.0 * p;
        spread.pages.push_back(page);
        Item frame = new_item(next++, std::nullopt, Shape::Rectangle, PathData{});
        frame.content = TextFrame{story_id, {}};
        frames.push_back(frame.id);
        spread.items.push_back(share(frame));
      }
      d->spreads.push_back(share(spread));
    }
    Story story;
    story.id = story_id;
    std::string para = "The quick brown fox jumps over the lazy dog while the printer warms up again. ";
    while (story.text.size() < (2u << 20)) story.text += para + para + para + "\n";
    story.text += "end";
    std::size_t paras = 1;
    for (char c : story.text) paras += c == '\n';
    story.paras.assign(paras, ParaFormat{});
    story.chars.push_back(CharRun{story.text.size(), CharFormat{}});
    story.frames = frames;
    d->stories.emplace(story_id, share(story));
    // 50 images of 64 kB of noise (stored, like real JPEG data).
    std::mt19937 rng(7);
    for (int i = 0; i < 50; ++i) {
      Asset a;
      a.id = story_id + 1 + static_cast<Id>(i);
      a.name = "image" + std::to_string(i) + ".jpg";
      a.mime = "image/jpeg";
      Bytes bytes(64 * 1024);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
      a.bytes = share(std::move(bytes));
      d->assets.emplace(a.id, share(a));
    }
    d->nextId = story_id + 50;
    return d;
  }();
  return *doc;
}

void BM_SaveProject(benchmark::State& state) {
  const Document& d = big_document();
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = write_project(d);
    size = bytes->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["file_MB"] = static_cast<double>(size) / (1 << 20);
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_OpenProject(benchmark::State& state) {
  const std::string bytes = *write_project(big_document());
  for (auto _ : state) {
    auto d = read_project(bytes);
    if (!d) state.SkipWithError(d.error().message().c_str());
    benchmark::DoNotOptimize(d);
  }
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

const std::string& book_json() {
  static const std::string text = document_to_pretty_json(book_document());
  return text;
}

void BM_SaveBook(benchmark::State& state) {
  const Document& d = book_document();
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = write_project(d);
    size = bytes->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["file_MB"] = static_cast<double>(size) / (1 << 20);
  state.counters["json_MB"] = static_cast<double>(book_json().size()) / (1 << 20);
}
BENCHMARK(BM_SaveBook)->Unit(benchmark::kMillisecond);

void BM_OpenBook(benchmark::State& state) {
  const std::string bytes = *write_project(book_document());
  auto check = read_project(bytes);
  if (!check || !(*check == book_document())) state.SkipWithError("the book does not read back equal");
  for (auto _ : state) {
    auto d = read_project(bytes);
    if (!d) state.SkipWithError(d.error().message().c_str());
    benchmark::DoNotOptimize(d);
  }
  state.counters["json_MB"] = static_cast<double>(book_json().size()) / (1 << 20);
}
BENCHMARK(BM_OpenBook)->Unit(benchmark::kMillisecond);

// Opening the book once in a fresh process, as a user opening a file does:
// the first read in a process pays for the memory it touches first (page
// faults), which a repeated open in one process no longer pays. Each
// iteration runs this program again with a child flag and takes the time
// the child measured: around read_project, or around reading the book's
// document.json into records through the value tree or straight from the
// parser's tape.
const char* const kColdChildFlag = "--cold-open-child";
const char* const kColdTreeFlag = "--cold-tree-child";
const char* const kColdTapeFlag = "--cold-tape-child";

int cold_child(const char* flag, const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  bytes.reserve(bytes.size() + json::kParseRoom);
  const auto start = std::chrono::steady_clock::now();
  std::string failure;
  if (std::strcmp(flag, kColdChildFlag) == 0) {
    auto d = read_project(bytes);
    if (!d) failure = d.error().message();
  } else if (std::strcmp(flag, kColdTreeFlag) == 0) {
    auto v = json::parse_with_room(bytes, true);
    auto d = v ? json::read<Document>(std::move(*v)) : Result<Document>(Err(v.error()));
    if (!d) failure = d.error().message;
  } else {
    auto tape = json::parse_tape(bytes, true);
    auto d = tape ? read_document_node(tape->root()) : Result<Document>(Err(Error("no tape")));
    if (!d) failure = d.error().message;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
  }
  std::printf("%.9f\n", seconds);
  std::fflush(stdout);
  std::_Exit(0);
}

void run_cold_children(benchmark::State& state, const char* child_flag, const std::string& bytes) {
  auto name = bench::temp_template("pm_cold_book");
  char* path = name.data();
  const int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  if (!written) {
    unlink(path);
    state.SkipWithError("could not write the temporary file");
    return;
  }
  char exe[] = "/proc/self/exe";
  char flag[32];
  std::strcpy(flag, child_flag);
  char* argv[] = {exe, flag, path, nullptr};
  for (auto _ : state) {
    int pipefd[2];
    if (pipe(pipefd) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipefd[1]);
    std::string out;
    char buf[64];
    for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;)
      out.append(buf, static_cast<std::size_t>(n));
    ::close(pipefd[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the child process could not open the book");
      break;
    }
    state.SetIterationTime(std::stod(out));
  }
  unlink(path);
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
}

void BM_OpenBookColdProcess(benchmark::State& state) {
  run_cold_children(state, kColdChildFlag, *write_project(book_document()));
}
BENCHMARK(BM_OpenBookColdProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_ReadBookJsonColdProcess_Tree(benchmark::State& state) {
  run_cold_children(state, kColdTreeFlag, book_json());
}
BENCHMARK(BM_ReadBookJsonColdProcess_Tree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_ReadBookJsonColdProcess_Tape(benchmark::State& state) {
  run_cold_children(state, kColdTapeFlag, book_json());
}
BENCHMARK(BM_ReadBookJsonColdProcess_Tape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The book's document.json alone: parsing, then parsing and reading records.
void BM_ParseBookJson(benchmark::State& state) {
  const std::string& text = book_json();
  for (auto _ : state) {
    auto v = json::parse(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseBookJson)->Unit(benchmark::kMillisecond);

void BM_SimdjsonDomParseBookJson(benchmark::State& state) {
  const simdjson::padded_string text(book_json());
  simdjson::dom::parser parser;
  for (auto _ : state) {
    auto doc = parser.parse(text);
    if (doc.error()) state.SkipWithError(simdjson::error_message(doc.error()));
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SimdjsonDomParseBookJson)->Unit(benchmark::kMillisecond);

void BM_ReadBookJson(benchmark::State& state) {
  const std::string& text = book_json();
  for (auto _ : state) {
    auto d = json::read_text<Document>(text);
    if (!d) state.SkipWithError(d.error().message.c_str());
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadBookJson)->Unit(benchmark::kMillisecond);

// The same records read straight from the parser's tape.
void BM_ReadBookJsonTape(benchmark::State& state) {
  const std::string& text = book_json();
  for (auto _ : state) {
    auto tape = json::parse_tape(text, false);
    if (!tape) {
      state.SkipWithError("the tape refused the text");
      return;
    }
    auto d = read_document_node(tape->root());
    if (!d) state.SkipWithError(d.error().message.c_str());
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadBookJsonTape)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3)
    for (const char* flag : {kColdChildFlag, kColdTreeFlag, kColdTapeFlag})
      if (std::strcmp(argv[1], flag) == 0) return cold_child(flag, argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
