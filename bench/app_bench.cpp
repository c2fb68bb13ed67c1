// The automation server's round trip, the idle window's frame rate, the
// CPU an idle window with a document open takes, the time from a typed key
// to its glyph on screen, 1,000 keys typed into a 500-page story, and keys
// typed into it at a typist's pace (CPU by thread, memory).
// On two cores: taskset -c 0,1 env LP_NUM_THREADS=2 ./app_bench

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <stdlib.h>
#include <sys/resource.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/control_server.h"
#include "bench_text.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/lib/key_events.h"

namespace pm::app {
namespace {

// Requests over one connection, each answered by an interface thread that
// runs the method executor, as the per-frame step does.
void BM_DocumentListRoundTrips(benchmark::State& state) {
  auto listener = platform::LoopbackListener::bind(0);
  if (!listener) {
    state.SkipWithError("no loopback port");
    return;
  }
  const std::uint16_t port = listener->port();
  RequestChannel requests = serve_control_listener(std::move(*listener), nullptr);
  std::atomic<bool> stop{false};
  std::thread interface([&] {
    Engine engine = engine_new();
    UiApp app = new_ui_app(engine, HostServices{});
    (void)run_ui_command(app, "file.new", json::Object{});
    control::ControlContext ctx;
    while (!stop) {
      auto r = requests->recv_timeout(std::chrono::milliseconds(20));
      if (!r) continue;
      auto outcome = control::execute_control_request(app, ctx, *r);
      if (auto* reply = std::get_if<json::Value>(&outcome))
        (void)control::send_control_reply(r->reply, *reply);
    }
  });
  auto socket = platform::connect_loopback(port);
  const std::string line = R"({"method":"command","params":{"command":"document.list"},"id":1})"
                           "\n";
  std::string pending;
  char buf[4096];
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      (void)socket->write_all(line);
      while (pending.find('\n') == std::string::npos) {
        auto n = socket->read(std::span<char>(buf, sizeof buf));
        if (!n || *n == 0) break;
        pending.append(buf, *n);
      }
      pending.erase(0, pending.find('\n') + 1);
    }
  }
  state.counters["requests_per_second"] =
      benchmark::Counter(10000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  socket->close();
  stop = true;
  interface.join();
}
BENCHMARK(BM_DocumentListRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames of the idle window, 1440 × 900 on the offscreen driver, with one
// A4 document open.
void BM_IdleWindowFrames(benchmark::State& state) {
  ::setenv("PRESSMERE_NO_PREFS", "1", 1);
  WindowOptions options;
  options.video_driver = "offscreen";
  auto window = AppWindow::open(options);
  if (!window) {
    state.SkipWithError("no offscreen window");
    return;
  }
  std::ostringstream err;
  auto app = Application::create(LaunchSettings{}, **window, err);
  (void)run_ui_command(app->ui(), "file.new", json::Object{});
  (*window)->set_continuous(true);
  static constexpr float kClear[4] = {8 / 255.f, 8 / 255.f, 8 / 255.f, 180 / 255.f};
  FrameInput input;
  auto frame = [&] {
    app->prepare_frame();
    (*window)->begin_frame(input, [&] { return app->filter_raw_input(); });
    app->run_frame_step(input);
    app->show_frame();
    (*window)->end_frame(kClear);
  };
  for (int i = 0; i < 5; ++i) frame();  // fonts and theme
  for (auto _ : state) frame();
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  app.reset();
}
BENCHMARK(BM_IdleWindowFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// CPU seconds of this process so far, user and system.
double cpu_seconds() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// CPU milliseconds of the calling thread so far.
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct ProgramWindow {
  std::unique_ptr<AppWindow> window;
  std::unique_ptr<Application> app;
  FrameInput input;
  // Every frame drawn whole, as before the window compared its frames: the
  // clear colour changes from frame to frame (invisibly).
  bool draw_whole = false;
  // Called once a frame is asked for, before its input is read: may hand
  // over keys that are due by then (held input, as the automation server's).
  std::function<void()> before_input;
  bool open() {
    ::setenv("PRESSMERE_NO_PREFS", "1", 1);
    WindowOptions options;
    options.video_driver = "offscreen";
    auto w = AppWindow::open(options);
    if (!w) return false;
    window = std::move(*w);
    std::ostringstream err;
    app = Application::create(LaunchSettings{}, *window, err);
    return true;
  }
  // One frame as the program runs it: it waits until something asks for it.
  // `drawing_ms` adds up the wall time of the drawing.
  void frame(double* drawing_ms = nullptr) {
    static constexpr float kClear[4] = {8 / 255.f, 8 / 255.f, 8 / 255.f, 180 / 255.f};
    static constexpr float kOtherClear[4] = {8 / 255.f, 8 / 255.f, 8 / 255.f, 181 / 255.f};
    other_clear_ = draw_whole && !other_clear_;
    app->prepare_frame();
    window->begin_frame(input, [&] {
      if (before_input) before_input();
      return app->filter_raw_input();
    });
    app->run_frame_step(input);
    app->show_frame();
    const auto t0 = std::chrono::steady_clock::now();
    window->end_frame(other_clear_ ? kOtherClear : kClear);
    if (drawing_ms)
      *drawing_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  void settle() {
    for (int i = 0; i < 20; ++i) {
      window->repaint();
      frame();
    }
  }

 private:
  bool other_clear_ = false;
};

// The window with one A4 document open and nothing happening, for 20 s of
// wall time: the share of one core it takes (the goal: under 2 %), and the
// frames it draws meanwhile. Before, it drew about 4 frames a second.
void BM_IdleCpuWithADocumentOpen(benchmark::State& state) {
  ProgramWindow p;
  if (!p.open()) {
    state.SkipWithError("no offscreen window");
    return;
  }
  (void)run_ui_command(p.app->ui(), "file.new", json::Object{});
  p.settle();
  ui::GlWindow& gl = p.window->toolkit_window();
  double cpu_share = 0, frames = 0;
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    std::function<void()> wake = gl.repaint_function();
    std::thread timer([&] {
      std::this_thread::sleep_for(std::chrono::seconds(20));
      stop = true;
      wake();
    });
    const std::uint64_t drawn = gl.full_frames() + gl.partial_frames();
    const double cpu0 = cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    while (!stop) p.frame();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu_share = (cpu_seconds() - cpu0) / wall * 100;
    frames = double(gl.full_frames() + gl.partial_frames() - drawn);
    timer.join();
  }
  state.counters["cpu_percent_of_a_core"] = cpu_share;
  state.counters["frames_in_20s"] = frames;
}
BENCHMARK(BM_IdleCpuWithADocumentOpen)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// `pages` A4 pages, a full-page frame on each threaded into one story that
// fills them, open in the window with the caret on page 1 and the Type tool.
// Returns the story.
Id open_threaded_story(ProgramWindow& p, std::size_t pages) {
  NewDocumentOptions o;
  o.width = bench::kA4Width;
  o.height = bench::kA4Height;
  o.pages = pages;
  o.margins = {36, 36, 36, 36};
  Document doc = document_new(o);
  ParaFormat f = para_format_default();
  f.chars.size = 10.0;
  f.chars.leading = LeadingPoints{12.0};
  const std::string text = bench::body_text(pages * 6700);
  Id story = 0, previous = 0;
  for (std::size_t i = 0; i < o.pages; ++i) {
    const auto r =
        new_text_frame(doc, SpreadList::Doc, i, Rect{36, 36, bench::kA4Width - 36, bench::kA4Height - 36},
                       doc.layers.front().id, i == 0 ? std::string_view(text) : "", f);
    if (!r) break;
    if (i == 0) story = r->second;
    if (previous) (void)thread_frames(doc, previous, r->first);
    previous = r->first;
  }
  add_document(p.app->engine(), doc_slot_new(std::move(doc)));
  UiApp& ui = p.app->ui();
  p.settle();
  json::Object select;
  select.emplace("story", json::Value(story));
  select.emplace("anchor", json::Value(std::uint64_t{120}));
  (void)run_ui_command(ui, "text.select", json::Value(std::move(select)));
  (void)run_ui_command(ui, "tool.select", *json::parse(R"({"tool": "type"})"));
  // The keys go to the canvas once its window has the focus (a click).
  ImGui::SetCurrentContext(&p.window->context());
  ImGui::SetWindowFocus("central_panel");
  p.settle();
  return story;
}

// The caret 40 bytes into the page's frame (0-based) of the story, and the
// view on that page.
void caret_and_view_on_page(ProgramWindow& p, Id story, std::size_t page) {
  Engine& engine = p.app->engine();
  UiApp& ui = p.app->ui();
  const Shared<ComposedStory> c =
      compose_story_cached(*engine.cache, *engine.docs[*engine.active].document, story);
  json::Object select;
  select.emplace("story", json::Value(story));
  select.emplace("anchor", json::Value(std::uint64_t{c->frames.at(page).textStart + 40}));
  (void)run_ui_command(ui, "text.select", json::Value(std::move(select)));
  json::Object go;
  go.emplace("page", json::Value(std::uint64_t{page + 1}));
  (void)run_ui_command(ui, "view.goToPage", json::Value(std::move(go)));
  p.settle();
}

// A character typed into a text frame (as the automation server hands it
// over, with a repaint request) until the frame that shows it has been
// drawn: the text command, the render thread's new page image, its upload.
// Was 22 to 44 ms when every frame drew the whole window; the frames after
// a key draw only what changed. The arguments: 0 for one small frame in a
// new document, else a story threaded through that many pages; 1 to draw
// every frame whole (the peer).
// The frames from a key handed over until its glyph is on screen (a
// function of its own for callgrind's --toggle-collect).
[[gnu::noinline]] bool frames_until_shown(ProgramWindow& p, std::uint64_t revision, double& drawing_ms,
                                          double& interface_ms, double& sent_pixels) {
  const Engine& engine = p.app->engine();
  const canvas::CanvasHost& host = p.window->canvas();
  for (int i = 0; i < 200; ++i) {
    p.window->repaint_after(std::chrono::milliseconds(200));  // never wait for ever
    const double c0 = thread_cpu_ms();
    p.frame(&drawing_ms);
    interface_ms += thread_cpu_ms() - c0;
    sent_pixels += double(p.window->toolkit_window().last_frame_sent_pixels());
    const DocSlot& now = engine.docs[*engine.active];
    if (now.revision != revision && host.render->shown_document &&
        same(host.render->shown_document, now.document))
      return true;
  }
  return false;
}

void BM_KeyPressToGlyphOnScreen(benchmark::State& state) {
  ProgramWindow p;
  if (!p.open()) {
    state.SkipWithError("no offscreen window");
    return;
  }
  UiApp& ui = p.app->ui();
  Engine& engine = p.app->engine();
  if (state.range(0) > 0) {
    const Id story = open_threaded_story(p, std::size_t(state.range(0)));
    // A long story: the caret and the view on page 3, where a key moves
    // every later page once a line.
    if (state.range(0) >= 100) {
      caret_and_view_on_page(p, story, 2);
    }
  } else {
    (void)run_ui_command(ui, "file.new", json::Object{});
    p.settle();
    auto frame_made =
        run_command(engine, "frame.create",
                    *json::parse(R"({"rect": [80, 80, 500, 300], "content": "text", "text": "A"})"));
    if (!frame_made || !frame_made->find("id")) {
      state.SkipWithError("no text frame");
      return;
    }
    json::Object place;
    place.emplace("frame", *frame_made->find("id"));
    place.emplace("point", json::Value(json::Array{json::Value(120.0), json::Value(100.0)}));
    (void)run_ui_command(ui, "text.placeCaret", json::Value(std::move(place)));
    (void)run_ui_command(ui, "tool.select", *json::parse(R"({"tool": "type"})"));
    // The keys go to the canvas once its window has the focus (a click).
    ImGui::SetCurrentContext(&p.window->context());
    ImGui::SetWindowFocus("central_panel");
    p.settle();
  }
  p.draw_whole = state.range(1) != 0;
  ui::GlWindow& gl = p.window->toolkit_window();
  double frames = 0, drawing_ms = 0, interface_ms = 0, pixels = 0, sent = 0;
  std::vector<double> per_key;
  for (auto _ : state) {
    const std::uint64_t drawn = gl.full_frames() + gl.partial_frames();
    const std::uint64_t drawn_pixels = gl.drawn_pixels();
    const DocSlot& slot = engine.docs[*engine.active];
    const std::uint64_t revision = slot.revision;
    const auto t0 = std::chrono::steady_clock::now();
    ui.held_input.push_back(ui::TextTyped{"x"});
    p.window->repaint();
    const bool shown = frames_until_shown(p, revision, drawing_ms, interface_ms, sent);
    if (!shown) {
      state.SkipWithError("the typed character never showed");
      return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(seconds);
    per_key.push_back(seconds * 1e3);
    frames += double(gl.full_frames() + gl.partial_frames() - drawn);
    pixels += double(gl.drawn_pixels() - drawn_pixels);
    state.PauseTiming();
    p.settle();
    state.ResumeTiming();
  }
  const double keys = double(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["frames_per_key"] = frames / keys;
  std::sort(per_key.begin(), per_key.end());
  state.counters["median_ms_per_key"] = per_key.empty() ? 0.0 : per_key[per_key.size() / 2];
  // The wall time of the frames' drawing (the software GL driver's share,
  // waited for) and the interface thread's CPU time.
  state.counters["drawing_ms_per_key"] = drawing_ms / keys;
  state.counters["interface_cpu_ms_per_key"] = interface_ms / keys;
  // The pixels those frames drew (the window has 1440 × 900), and sent to
  // the screen (offscreen: the whole window, as a window system without a
  // rectangle copy takes it).
  state.counters["pixels_drawn_per_key"] = pixels / keys;
  state.counters["pixels_sent_per_key"] = sent / keys;
}

BENCHMARK(BM_KeyPressToGlyphOnScreen)
    ->Args({0, 0})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({500, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40);

// Resident memory of this process, megabytes.
double resident_mb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * 4096.0 / 1e6;
}

// The peak resident memory since it was last reset, megabytes.
double peak_resident_mb() {
  double kb = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
    std::fclose(f);
  }
  return kb * 1024.0 / 1e6;
}

// Starts the peak resident memory again from what is resident now.
void reset_peak_resident() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// Bytes the heap has handed out and not taken back, megabytes.
double heap_in_use_mb() {
#if defined(__GLIBC__)
  return double(mallinfo2().uordblks) / 1e6;
#else
  return 0;
#endif
}

// 500 A4 pages, a full-page frame on each threaded into one story that
// fills them, the caret on page 1 and the window's frame loop: 1,000 keys
// typed one a frame (as the automation hands them over), each until the
// frame that shows it. The resident memory they add, and the interface
// thread's time per key (the frames from the key to its glyph on screen).
void BM_Type1000KeysInto500PageStory(benchmark::State& state) {
  ProgramWindow p;
  if (!p.open()) {
    state.SkipWithError("no offscreen window");
    return;
  }
  const Id story = open_threaded_story(p, 500);
  Engine& engine = p.app->engine();
  UiApp& ui = p.app->ui();
  canvas::CanvasHost& host = p.window->canvas();
  std::vector<double> per_key, cpu_per_key;
  std::vector<bool> moved_pages;
  std::vector<long long> key_start, key_end;
  // Resident memory and the heap in use after each key, above their start
  // (for PM_BENCH_KEYS; the heap's figure costs a walk of its bins).
  const bool trace = std::getenv("PM_BENCH_KEYS") != nullptr;
  std::vector<double> rss_after, heap_after, peak_after;
  double grown = 0, heap_grown = 0, most_grown = 0, peak_grown = 0;
  // Where the text of page 400 begins: a key that moves every later page
  // moves it by more than the key's own byte.
  const auto far_page_start = [&] {
    const Shared<ComposedStory> c =
        compose_story_cached(*engine.cache, *engine.docs[*engine.active].document, story);
    return c->frames.size() > 400 ? c->frames[400].textStart : 0;
  };
  for (auto _ : state) {
    const double rss0 = resident_mb(), heap0 = heap_in_use_mb();
    reset_peak_resident();
    std::uint64_t far = far_page_start();
    for (int k = 0; k < 1000; ++k) {
      const std::uint64_t revision = engine.docs[*engine.active].revision;
      ui.held_input.push_back(ui::TextTyped{k % 7 == 6 ? " " : "e"});
      p.window->repaint();
      double ms = 0, cpu = 0;
      bool shown = false;
      key_start.push_back(std::chrono::steady_clock::now().time_since_epoch().count());
      for (int i = 0; i < 50 && !shown; ++i) {
        p.window->repaint_after(std::chrono::milliseconds(200));
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = thread_cpu_ms();
        p.frame();
        cpu += thread_cpu_ms() - c0;
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        const DocSlot& now = engine.docs[*engine.active];
        shown = now.revision != revision && host.render->shown_document &&
                same(host.render->shown_document, now.document);
      }
      key_end.push_back(std::chrono::steady_clock::now().time_since_epoch().count());
      per_key.push_back(ms);
      cpu_per_key.push_back(cpu);
      most_grown = std::max(most_grown, resident_mb() - rss0);
      if (trace) {
        rss_after.push_back(resident_mb() - rss0);
        heap_after.push_back(heap_in_use_mb() - heap0);
        peak_after.push_back(peak_resident_mb() - rss0);
      }
      const std::uint64_t now = far_page_start();
      moved_pages.push_back(now - far != 1);
      far = now;
    }
    grown = resident_mb() - rss0;
    heap_grown = heap_in_use_mb() - heap0;
    peak_grown = peak_resident_mb() - rss0;
  }
  const auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  // PM_BENCH_KEYS names a file for every key's wall and interface time (ms),
  // whether it moved every later page, and its start and end on the steady
  // clock (ns; `perf record -k CLOCK_MONOTONIC` samples can be matched),
  // then the resident memory, the heap in use and the peak resident memory
  // so far above their start (MB).
  if (const char* dump = std::getenv("PM_BENCH_KEYS"))
    if (FILE* f = std::fopen(dump, "w")) {
      for (std::size_t k = 0; k < per_key.size(); ++k)
        std::fprintf(f, "%zu %.2f %.2f %d %lld %lld %.2f %.2f %.2f\n", k, per_key[k], cpu_per_key[k],
                     int(moved_pages[k]), key_start[k], key_end[k], rss_after[k], heap_after[k],
                     peak_after[k]);
      std::fclose(f);
    }
  // The keys that moved every later page, told by where page 400 begins
  // (before the medians below sort the lists).
  std::vector<double> moving_cpu;
  for (std::size_t k = 0; k < moved_pages.size(); ++k)
    if (moved_pages[k]) moving_cpu.push_back(cpu_per_key[k]);
  const double slowest_cpu =
      cpu_per_key.empty() ? 0.0 : *std::max_element(cpu_per_key.begin(), cpu_per_key.end());
  // The keys whose paragraph gained or lost a line and moved every later
  // page: the interface thread's time in them.
  std::vector<double> slow_cpu;
  for (std::size_t k = 0; k < per_key.size(); ++k)
    if (per_key[k] > 50) slow_cpu.push_back(cpu_per_key[k]);
  // Wall time of the frames from the key to its glyph, and the interface
  // thread's own CPU time in them.
  state.counters["median_ms_per_key"] = median(per_key);
  state.counters["median_interface_cpu_ms_per_key"] = median(cpu_per_key);
  state.counters["keys_over_50_ms"] = static_cast<double>(slow_cpu.size());
  state.counters["median_interface_cpu_ms_per_slow_key"] = median(slow_cpu);
  state.counters["page_moving_keys"] = static_cast<double>(moving_cpu.size());
  state.counters["max_interface_cpu_ms_per_key"] = slowest_cpu;
  state.counters["median_interface_cpu_ms_per_page_moving_key"] = median(moving_cpu);
  state.counters["max_interface_cpu_ms_per_page_moving_key"] = moving_cpu.empty() ? 0.0 : moving_cpu.back();
  // Resident memory above its level before the first key: the most after
  // any key, and the peak of the typing (VmHWM, reset before it).
  state.counters["rss_growth_most_after_a_key_mb"] = most_grown;
  state.counters["rss_peak_growth_mb"] = peak_grown;
  state.counters["rss_growth_mb"] = grown;
  // Of which the heap's allocated bytes (the rest: freed room still resident).
  state.counters["heap_in_use_growth_mb"] = heap_grown;
}
BENCHMARK(BM_Type1000KeysInto500PageStory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// CPU milliseconds each live thread of this process has run, summed by
// thread name ("compose finish", "compose free", ...; the interface thread
// under the program's name).
std::map<std::string, double> cpu_ms_by_thread() {
  std::map<std::string, double> out;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return out;
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const std::string task = std::string("/proc/self/task/") + e->d_name;
    char name[64] = "?";
    if (FILE* f = std::fopen((task + "/comm").c_str(), "r")) {
      if (std::fgets(name, sizeof name, f)) name[std::strcspn(name, "\n")] = 0;
      std::fclose(f);
    }
    unsigned long long ns = 0;
    if (FILE* f = std::fopen((task + "/schedstat").c_str(), "r")) {
      if (std::fscanf(f, "%llu", &ns) != 1) ns = 0;
      std::fclose(f);
    }
    out[name] += double(ns) / 1e6;
  }
  closedir(dir);
  return out;
}

// The 500-page story open with the caret and the view on page 3, and keys
// typed at a steady pace through the window's path (range(0) ms apart, a
// fast typist or a held key's repeat, range(1) keys), each handed over when
// it is due whatever the window is doing, as the automation server hands
// over `ui.text`; between keys the window draws the frames it asks for (the
// background finish, the preflight's schedule), and for two seconds after
// the last key. Per key: the wall time until its frame and the interface
// thread's CPU in those frames; over the run, the whole process's CPU by
// thread, per key; resident memory above its level before the first key,
// the most at any key or frame, the peak (VmHWM), and two seconds after the
// last key.
void BM_KeysAtAPaceInto500PageStory(benchmark::State& state) {
  ProgramWindow p;
  if (!p.open()) {
    state.SkipWithError("no offscreen window");
    return;
  }
  const Id story = open_threaded_story(p, 500);
  Engine& engine = p.app->engine();
  UiApp& ui = p.app->ui();
  canvas::CanvasHost& host = p.window->canvas();
  caret_and_view_on_page(p, story, 2);
  engine.cache->wait_for_finishing();
  p.settle();
  using clock = std::chrono::steady_clock;
  const auto pace = std::chrono::milliseconds(state.range(0));
  const int keys = int(state.range(1));
  // Where page 4 begins, in what the view holds now (never waited for):
  // a key that moves every later page moves it by more than its own byte.
  const auto page4_start = [&] {
    const DocSlot& slot = engine.docs[*engine.active];
    const Shared<ComposedStory> c = compose_story_shown(*engine.cache, *slot.document, story);
    return c->frames.size() > 3 ? c->frames[3].textStart : 0;
  };
  std::vector<double> wall, cpu, process, ordinary_wall, ordinary_process, ordinary_cpu;
  int moving = 0;
  double most_grown = 0, after_last = 0, peak_grown = 0;
  std::map<std::string, double> threads;
  double process_ms = 0, interface_ms = 0;
  for (auto _ : state) {
    const double rss0 = resident_mb();
    reset_peak_resident();
    const std::map<std::string, double> threads0 = cpu_ms_by_thread();
    const double process0 = cpu_seconds(), interface0 = thread_cpu_ms();
    clock::time_point due = clock::now();
    bool handed = false;
    int typed = 0;
    p.before_input = [&] {
      if (!handed && clock::now() >= due) {
        ui.held_input.push_back(ui::TextTyped{typed++ % 7 == 6 ? " " : "e"});
        handed = true;
      }
    };
    // Frames the window asks for until `until`, a key's due time: the one
    // drawn then hands the key over. `last_cpu`: the latest frame's
    // interface CPU.
    double last_cpu = 0;
    const auto idle_until = [&](clock::time_point until) {
      for (clock::time_point now = clock::now(); now < until && !handed; now = clock::now()) {
        p.window->repaint_after(std::chrono::ceil<std::chrono::milliseconds>(until - now));
        const double c0 = thread_cpu_ms();
        p.frame();
        last_cpu = thread_cpu_ms() - c0;
        most_grown = std::max(most_grown, resident_mb() - rss0);
      }
    };
    std::uint64_t page4 = page4_start();
    std::uint64_t revision = engine.docs[*engine.active].revision;
    double key_process0 = cpu_seconds();
    for (int k = 0; k < keys; ++k) {
      if (!handed) {
        // Due already: the frames of the key before took longer than the pace.
        p.window->repaint();
        const double c0 = thread_cpu_ms();
        p.frame();
        last_cpu = thread_cpu_ms() - c0;
      }
      double c = last_cpu;
      bool shown = false;
      for (int i = 0; i < 50; ++i) {
        const DocSlot& now = engine.docs[*engine.active];
        shown = now.revision != revision && host.render->shown_document &&
                same(host.render->shown_document, now.document);
        if (shown) break;
        p.window->repaint_after(std::chrono::milliseconds(200));
        const double c0 = thread_cpu_ms();
        p.frame();
        c += thread_cpu_ms() - c0;
      }
      const double ms = std::chrono::duration<double, std::milli>(clock::now() - due).count();
      most_grown = std::max(most_grown, resident_mb() - rss0);
      const std::uint64_t now = page4_start();
      const bool moved = now - page4 != 1;
      page4 = now;
      revision = engine.docs[*engine.active].revision;
      due += pace;
      handed = k + 1 == keys;  // no key after the last
      idle_until(due);
      // The key's share of the process: from its hand-over to the next one.
      const double process_now = cpu_seconds();
      const double key_process = (process_now - key_process0) * 1e3;
      key_process0 = process_now;
      wall.push_back(ms);
      cpu.push_back(c);
      process.push_back(key_process);
      if (moved) {
        ++moving;
      } else {
        ordinary_wall.push_back(ms);
        ordinary_cpu.push_back(c);
        ordinary_process.push_back(key_process);
      }
    }
    p.before_input = nullptr;
    const clock::time_point end = clock::now() + std::chrono::seconds(2);
    while (clock::now() < end) {
      p.window->repaint_after(std::chrono::milliseconds(100));
      p.frame();
      most_grown = std::max(most_grown, resident_mb() - rss0);
    }
    after_last = resident_mb() - rss0;
    peak_grown = peak_resident_mb() - rss0;
    process_ms = (cpu_seconds() - process0) * 1e3;
    interface_ms = thread_cpu_ms() - interface0;
    threads = cpu_ms_by_thread();
    for (auto& [name, ms] : threads)
      if (const auto was = threads0.find(name); was != threads0.end()) ms -= was->second;
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (const double x : v) sum += x;
    return v.empty() ? 0.0 : sum / double(v.size());
  };
  state.counters["page_moving_keys"] = moving;
  state.counters["median_ms_per_key"] = median(wall);
  state.counters["median_interface_cpu_ms_per_key"] = median(cpu);
  state.counters["max_interface_cpu_ms_per_key"] =
      cpu.empty() ? 0.0 : *std::max_element(cpu.begin(), cpu.end());
  // The keys that moved no page: wall time to their frame, and the whole
  // process's CPU from each to the next.
  state.counters["ordinary_median_ms"] = median(ordinary_wall);
  state.counters["ordinary_mean_ms"] = mean(ordinary_wall);
  state.counters["ordinary_median_interface_cpu_ms"] = median(ordinary_cpu);
  state.counters["ordinary_mean_process_cpu_ms"] = mean(ordinary_process);
  state.counters["ordinary_median_process_cpu_ms"] = median(ordinary_process);
  // The whole run, the two seconds after the last key included.
  state.counters["process_cpu_ms_per_key"] = process_ms / keys;
  state.counters["interface_cpu_ms_per_key"] = interface_ms / keys;
  state.counters["finish_thread_cpu_s"] = threads["compose finish"] / 1e3;
  state.counters["free_thread_cpu_s"] = threads["compose free"] / 1e3;
  double others = process_ms - interface_ms - threads["compose finish"] - threads["compose free"];
  state.counters["other_threads_cpu_s"] = others / 1e3;
  state.counters["rss_growth_most_mb"] = most_grown;
  state.counters["rss_peak_growth_mb"] = peak_grown;
  state.counters["rss_growth_2s_after_last_mb"] = after_last;
  if (std::getenv("PM_BENCH_THREADS"))
    for (const auto& [name, ms] : threads) std::fprintf(stderr, "thread %-16s %9.1f ms\n", name.c_str(), ms);
}
BENCHMARK(BM_KeysAtAPaceInto500PageStory)
    ->Args({30, 320})
    ->Args({50, 320})
    ->Args({150, 320})
    ->Args({30, 1000})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

// A key handed over until the frame that shows what it did: the commands
// it runs and the frames after it (wall and interface thread's time, ms).
void run_key(ProgramWindow& p, const ui::InputEvent& key, double& ms, double& cpu_ms) {
  const Engine& engine = p.app->engine();
  const std::uint64_t revision = engine.docs[*engine.active].revision;
  p.app->ui().held_input.push_back(key);
  if (const auto* press = std::get_if<ui::KeyEvent>(&key)) {
    ui::KeyEvent release = *press;
    release.pressed = false;
    p.app->ui().held_input.push_back(release);
  }
  p.window->repaint();
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) {
    p.window->repaint_after(std::chrono::milliseconds(200));
    const double c0 = thread_cpu_ms();
    p.frame();
    cpu_ms += thread_cpu_ms() - c0;
    if (engine.docs[*engine.active].revision != revision) break;
  }
  ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The measured keys (a function of its own for callgrind's --toggle-collect).
[[gnu::noinline]] void measured_caret_key(ProgramWindow& p, const ui::InputEvent& key, double& ms,
                                          double& cpu_ms) {
  run_key(p, key, ms, cpu_ms);
}

// The caret keys (a line down, a line up, a character right and left) in
// the 500-page story: the caret on page 3 (0) or on page 400 (1), or on
// page 3 each right after a key that moved every later page (2, the rest
// of the story still being composed). Wall and interface time per key,
// which should not grow with the story.
void BM_CaretKeysIn500PageStory(benchmark::State& state) {
  ProgramWindow p;
  if (!p.open()) {
    state.SkipWithError("no offscreen window");
    return;
  }
  const Id story = open_threaded_story(p, 500);
  Engine& engine = p.app->engine();
  caret_and_view_on_page(p, story, state.range(0) == 1 ? 399 : 2);
  const auto key = [](ui::Key k) {
    ui::KeyEvent e;
    e.key = k;
    return ui::InputEvent{e};
  };
  const ui::InputEvent keys[] = {key(ui::Key::ArrowDown), key(ui::Key::ArrowDown), key(ui::Key::ArrowRight),
                                 key(ui::Key::ArrowUp),   key(ui::Key::ArrowUp),   key(ui::Key::ArrowLeft)};
  std::vector<double> wall, cpu, first_wall, first_cpu, typed_keys;
  const auto part_shown = [&] {
    const DocSlot& slot = engine.docs[*engine.active];
    return compose_story_shown(*engine.cache, *slot.document, story)->stoppedAfter.has_value();
  };
  for (auto _ : state)
    for (int k = 0; k < 60; ++k) {
      if (state.range(0) == 2 && k % 6 == 0) {
        // Typed on until a key moves every later page.
        int typed = 0;
        while (typed < 400) {
          double ms = 0, c = 0;
          run_key(p, ui::TextTyped{"e"}, ms, c);
          ++typed;
          if (part_shown()) break;
        }
        typed_keys.push_back(typed);
      }
      double ms = 0, c = 0;
      measured_caret_key(p, keys[k % 6], ms, c);
      wall.push_back(ms);
      cpu.push_back(c);
      if (k % 6 == 0) {
        first_wall.push_back(ms);
        first_cpu.push_back(c);
      }
    }
  const auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["median_ms_per_key"] = median(wall);
  state.counters["max_ms_per_key"] = wall.empty() ? 0.0 : wall.back();
  state.counters["median_interface_cpu_ms_per_key"] = median(cpu);
  state.counters["max_interface_cpu_ms_per_key"] = cpu.empty() ? 0.0 : cpu.back();
  // The first key of each six: right after the page-moving key in (2).
  state.counters["median_ms_first_of_six"] = median(first_wall);
  state.counters["median_interface_cpu_ms_first_of_six"] = median(first_cpu);
  // Keys typed before one left a part shown: 400 when none did, and the
  // first key of six then did not follow a page-moving key.
  if (state.range(0) == 2) state.counters["median_keys_typed_until_a_part"] = median(typed_keys);
}
BENCHMARK(BM_CaretKeysIn500PageStory)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace pm::app
BENCHMARK_MAIN();
