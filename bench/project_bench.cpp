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
#include "doc/item.h"
#include "doc/spread.h"
#include "doc/story.h"
#include "format/project.h"
#include "geom/shapes.h"

namespace {
using namespace pm;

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

// 500 spreads of two pages, each page with ten items: two or three text
// frames (2,100 in all, one story each), an image frame, rectangles and ovals.
const Document& book_document() {
  static const Document* doc = [] {
    auto* d = new Document;
    d->title = "Book";
    Id next = 1;
    const std::string sentence =
        "Stories of the sea, told again for readers who like their nights long and windy. ";
    int story_count = 0;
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
        const int frames = story_count < 200 ? 3 : 2;
        for (int k = 0; k < 10; ++k) {
          const double x = 420.0 * p + 30 + 36.0 * k, y = 40 + 50.0 * k;
          Rect r{x, y, x + 180, y + 120};
          const bool oval = k % 5 == 4;
          Item item = new_item(next++, std::nullopt, oval ? Shape::Oval : Shape::Rectangle,
                               oval ? ellipse_path(r) : rect_path(r));
          item.name = "Item " + std::to_string(item.id);
          if (k < frames) {
            Story story;
            story.id = next++;
            for (int para = 0; para < 4; ++para) {
              for (int i = 0; i < 3; ++i) story.text += sentence;
              story.text += para == 3 ? "The end." : "\n";
            }
            story.paras.assign(4, ParaFormat{});
            story.paras[0].style = "Heading";
            CharFormat italic;
            italic.style = "Emphasis";
            italic.over.size = 11.5;
            story.chars = {CharRun{40, CharFormat{}}, CharRun{25, italic},
                           CharRun{story.text.size() - 65, CharFormat{}}};
            story.frames = {item.id};
            item.content = TextFrame{story.id, {}};
            d->stories.emplace(story.id, share(story));
            ++story_count;
          } else if (k == frames) {
            Asset a;
            a.id = next++;
            a.name = "photo" + std::to_string(a.id) + ".jpg";
            a.mime = "image/jpeg";
            a.pixels = {{1200, 800}};
            item.content = Graphic{a.id, {1200, 800}, Affine::scale(0.15, 0.15), Fitting::None, 4, {}};
            d->assets.emplace(a.id, share(a));
          }
          spread.items.push_back(share(item));
        }
      }
      d->spreads.push_back(share(spread));
    }
    d->nextId = next;
    return d;
  }();
  return *doc;
}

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
// iteration runs this program again with --cold-open-child and takes the
// time the child measured around read_project.
const char* const kColdChildFlag = "--cold-open-child";

int cold_open_child(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string bytes = ss.str();
  const auto start = std::chrono::steady_clock::now();
  auto d = read_project(bytes);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!d) {
    std::fprintf(stderr, "%s\n", d.error().message().c_str());
    return 1;
  }
  std::printf("%.9f\n", seconds);
  return 0;
}

void BM_OpenBookColdProcess(benchmark::State& state) {
  char path[] = "/tmp/pm_cold_book_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  const std::string bytes = *write_project(book_document());
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  if (!written) {
    unlink(path);
    state.SkipWithError("could not write the temporary file");
    return;
  }
  char exe[] = "/proc/self/exe";
  char flag[32];
  std::strcpy(flag, kColdChildFlag);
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
BENCHMARK(BM_OpenBookColdProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kColdChildFlag) == 0) return cold_open_child(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
