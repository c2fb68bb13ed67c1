// The automation server's round trip and the idle window's frame rate.
// For the frame rate on two cores: taskset -c 0,1 env LP_NUM_THREADS=2 ./app_bench

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "app/application.h"
#include "app/control_server.h"
#include "engine/engine.h"
#include "ui/app_state.h"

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

}  // namespace
}  // namespace pm::app
BENCHMARK_MAIN();
