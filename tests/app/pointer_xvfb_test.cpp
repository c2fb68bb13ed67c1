// The canvas under real X input: the program runs under Xvfb and xdotool
// moves and clicks the pointer over its window. A guide dragged out of the
// top ruler onto the page is added and dragged back is removed; rectangles
// drawn with the frame and type tools become frames; two clicks 0.15 s apart
// are one double click (the selection tool turns into the type tool on a
// text frame), two clicks 0.6 s apart are not. While a file dialog is open
// the window goes on drawing and answering. Skipped without Xvfb or xdotool.
//
// X input and the control connection reach the program by two ways, so
// nothing sent through one is known to have arrived when the other answers:
// after each gesture the test waits for the program's own answer (the undo
// step a drag ends with), never for time to pass.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/json/value.h"
#include "base/json/writer.h"
#include "platform/loopback.h"
#include "ui/xvfb_server.h"

namespace pm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

pid_t spawn(std::vector<std::string> argv, const std::vector<std::string>& env, const fs::path& err) {
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  std::vector<std::string> envs = env;
  std::vector<char*> cenv;
  for (auto& e : envs) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0].c_str(), &fa, nullptr, cargv.data(), cenv.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

void stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(50ms);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

struct Client {
  platform::LoopbackSocket socket;
  std::string pending;
  explicit Client(std::uint16_t port) {
    auto s = platform::connect_loopback(port);
    if (s) socket = std::move(*s);
  }
  json::Value call(const std::string& request) {
    if (!socket.write_all(request + "\n")) return json::Value();
    char buf[65536];
    for (;;) {
      if (auto nl = pending.find('\n'); nl != std::string::npos) {
        std::string l = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        auto v = json::parse(l);
        return v ? std::move(*v) : json::Value();
      }
      auto n = socket.read(std::span<char>(buf, sizeof buf));
      if (!n || *n == 0) return json::Value();
      pending.append(buf, *n);
    }
  }
  const json::Value* result(const std::string& request) {
    last = call(request);
    return last.find("result");
  }
  json::Value last;
};

double num(const json::Value* v) { return v && v->is_number() ? v->as_f64() : NAN; }

// The widest gap between the program's frames, as a second connection sees
// them: it asks for the interface state again as soon as each answer comes.
class FrameGaps {
 public:
  explicit FrameGaps(std::uint16_t port) : client_(port) {
    thread_ = std::thread([this] {
      auto last = std::chrono::steady_clock::now();
      while (!done_) {
        if (client_.call(R"({"method":"ui.inspect"})").is_null()) break;
        const auto now = std::chrono::steady_clock::now();
        widest_ = std::max(widest_.load(), std::chrono::duration<double>(now - last).count());
        last = now;
      }
    });
  }
  ~FrameGaps() { stop(); }
  // Ends the measure; the widest gap in seconds.
  double stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return widest_;
  }

 private:
  Client client_;
  std::atomic<bool> done_{false};
  std::atomic<double> widest_{0};
  std::thread thread_;
};

class PointerUnderXvfb : public ::testing::Test {
 protected:
  struct ImVecLike {
    double x, y;
  };
  void SetUp() override {
    if (!test::have_program("Xvfb") || !test::have_program("xdotool"))
      GTEST_SKIP() << "Xvfb or xdotool is not installed";
    dir_ = fs::temp_directory_path() / ("kestrova-pointer-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    xvfb_ = std::make_unique<test::XvfbServer>("1440x900x24");
    if (!xvfb_->ready()) GTEST_SKIP() << xvfb_->failure();
    display_ = xvfb_->display();
    {
      auto listener = platform::LoopbackListener::bind(0);
      ASSERT_TRUE(listener.has_value());
      port_ = listener->port();
    }
    // A stand-in for the file dialog program: it notes its arguments, waits
    // until the test lets it answer, then gives a path.
    fs::create_directories(dir_ / "bin");
    {
      std::ofstream script(dir_ / "bin" / "zenity");
      script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir_ / "zenity-args.txt").string() << "'\n"
             << "i=0; while [ ! -e '" << (dir_ / "release").string()
             << "' ] && [ $i -lt 400 ]; do sleep 0.05; "
             << "i=$((i+1)); done\n"
             << "echo '" << (dir_ / "saved.kvbe").string() << "'\n";
    }
    fs::permissions(dir_ / "bin" / "zenity", fs::perms::owner_all);
    std::vector<std::string> env{"DISPLAY=" + display_,
                                 "SDL_VIDEODRIVER=x11",
                                 "APPDATA=" + dir_.string(),
                                 "HOME=" + dir_.string(),
                                 "TMPDIR=" + dir_.string(),
                                 "PRESSMERE_NO_PREFS=1",
                                 "PRESSMERE_SYNC_RENDER=1",
                                 "LP_NUM_THREADS=2",
                                 "XDG_DOCUMENTS_DIR=" + (dir_ / "Documents").string()};
    fs::create_directories(dir_ / "Documents");
    if (const char* path = std::getenv("PATH")) env.push_back("PATH=" + (dir_ / "bin").string() + ":" + path);
    program_ = spawn({PM_KESTROVA, "--control", std::to_string(port_)}, env, dir_ / "err.txt");
    ASSERT_GT(program_, 0);
    for (int i = 0; i < 300 && read_file(dir_ / "err.txt").find("listening on") == std::string::npos; ++i)
      std::this_thread::sleep_for(100ms);
    ASSERT_NE(read_file(dir_ / "err.txt").find("listening on"), std::string::npos)
        << read_file(dir_ / "err.txt");
    client_ = std::make_unique<Client>(port_);
  }
  void TearDown() override {
    client_.reset();
    stop(program_);
    xvfb_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void xdotool(const std::string& args) {
    ASSERT_EQ(std::system(("DISPLAY=" + display_ + " xdotool " + args + " >/dev/null 2>&1").c_str()), 0)
        << args;
  }
  // Until the program has drawn a frame after what was sent: each answer
  // comes from a frame, and the second from one that began after the
  // events had reached the server.
  void settle() {
    for (int i = 0; i < 2; ++i) client_->call(R"({"method":"ui.inspect"})");
  }
  // Asks `now` until it gives `want`, for at most ten seconds.
  template <class T, class F>
  T poll_for(const T& want, F now) {
    T got = now();
    for (auto until = std::chrono::steady_clock::now() + 10s;
         got != want && std::chrono::steady_clock::now() < until; got = now())
      settle();
    return got;
  }
  // The screen point of a fraction of the fitted page, in window pixels.
  ImVecLike page_point(double fx, double fy) const {
    return {cx_ + (fx - 0.5) * 595 * zoom_, cy_ + (fy - 0.5) * 842 * zoom_};
  }
  void move(ImVecLike p) {
    // Screen coordinates: a move relative to the window is not seen while
    // the window holds the pointer with a button down.
    xdotool("mousemove " + std::to_string(int(std::lround(p.x + wx_))) + " " +
            std::to_string(int(std::lround(p.y + wy_))));
    pace(80ms);
    settle();
  }
  // Press, move in a few steps, release, at a hand's pace: the time between
  // the events is part of what is sent (a busy machine's X server may hand
  // over events sent at once in one go), not a wait for the program. Each
  // drag here ends as one undo step: the program's answer that it saw the
  // release, without which the next request (a tool chosen) could reach it
  // while the button is still down for it, and end the drag unfinished.
  void drag(ImVecLike from, ImVecLike to) {
    const std::size_t steps = undo_steps();
    move(from);
    xdotool("mousedown 1");
    pace(150ms);
    settle();
    for (int i = 1; i <= 4; ++i) move({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
    xdotool("mouseup 1");
    ASSERT_EQ(poll_for(steps + 1, [&] { return undo_steps(); }), steps + 1)
        << "the drag did not end as one undo step: " << json::to_compact(client_->last);
  }
  std::size_t undo_steps() {
    const json::Value* r = client_->result(R"({"method":"command","params":{"command":"document.history"}})");
    const json::Value* undo = r ? r->find("undo") : nullptr;
    return undo && undo->is_array() ? undo->as_array().size() : 0;
  }
  static void pace(std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }
  // Opens an A4 document and reads where its page lies.
  void open_page() {
    // No answer (a program that did not start) fails here, not as a null.
    const json::Value made =
        client_->call(R"({"method":"command","params":{"command":"file.new","params":{"preset":"A4"}}})");
    ASSERT_TRUE(made.find("ok") && made.find("ok")->as_bool()) << json::to_compact(made);
    for (int i = 0; i < 100; ++i) {
      const json::Value* r = client_->result(R"({"method":"ui.inspect"})");
      const json::Value* rect = r ? r->find("canvasRect") : nullptr;
      const json::Value* view = r ? r->find("view") : nullptr;
      if (rect && rect->is_array() && view && view->is_object() && view->find("fitted")->as_bool()) {
        const auto& a = rect->as_array();
        rx_ = num(&a[0]), ry_ = num(&a[1]);
        cx_ = rx_ + num(&a[2]) / 2;
        cy_ = ry_ + num(&a[3]) / 2;
        zoom_ = num(view->find("zoom"));
        break;
      }
      settle();
    }
    ASSERT_TRUE(zoom_ > 0) << json::to_compact(client_->last);
    window_ = test::run_output("DISPLAY=" + display_ + " xdotool search --name 'Kestrova' | head -1");
    ASSERT_FALSE(window_.empty());
    const std::string geometry =
        test::run_output("DISPLAY=" + display_ + " xdotool getwindowgeometry --shell " + window_);
    if (auto x = geometry.find("X="); x != std::string::npos) wx_ = std::atof(geometry.c_str() + x + 2);
    if (auto y = geometry.find("Y="); y != std::string::npos) wy_ = std::atof(geometry.c_str() + y + 2);
    settle();
  }
  std::size_t guide_count() {
    const json::Value* r = client_->result(
        R"({"method":"command","params":{"command":"guide.list","params":{"spread":{"kind":"doc","index":0}}}})");
    return r && r->is_array() ? r->as_array().size() : 999;
  }
  std::size_t item_count() {
    const std::string doc = json::to_compact(client_->call(R"({"method":"document.inspect"})"));
    std::size_t n = 0;
    for (std::size_t at = doc.find("\"kind\":\"<"); at != std::string::npos;
         at = doc.find("\"kind\":\"<", at + 1))
      ++n;
    return n;
  }
  bool selection_holds_items() {
    const json::Value* r = client_->result(R"({"method":"document.inspect"})");
    const json::Value* selection = r ? r->find("selection") : nullptr;
    const json::Value* items = selection ? selection->find("items") : nullptr;
    return items && items->is_array() && !items->as_array().empty();
  }
  std::string tool() {
    const json::Value* r = client_->result(R"({"method":"ui.inspect"})");
    return r && r->find("tool") ? r->find("tool")->as_string() : "";
  }
  void select_tool(const std::string& id) {
    client_->call(R"({"method":"ui.tool.select","params":{"tool":")" + id + "\"}}");
    settle();
  }

  fs::path dir_;
  std::string display_, window_;
  std::unique_ptr<test::XvfbServer> xvfb_;
  pid_t program_ = -1;
  std::uint16_t port_ = 0;
  std::unique_ptr<Client> client_;
  double wx_ = 0, wy_ = 0;
  double rx_ = 0, ry_ = 0, cx_ = 0, cy_ = 0, zoom_ = 0;
};

TEST_F(PointerUnderXvfb, RulerGuidesFramesAndDoubleClicks) {
  open_page();
  // A guide out of the top ruler onto the page, then back onto the ruler.
  const ImVecLike on_page = page_point(0.5, 0.3);
  drag({cx_, ry_ - 7}, on_page);
  ASSERT_EQ(poll_for<std::size_t>(1, [&] { return guide_count(); }), 1u) << json::to_compact(client_->last);
  EXPECT_EQ(json::to_compact(*client_->last.find("result")->as_array()[0].find("orientation")),
            "\"horizontal\"");
  drag(on_page, {cx_, ry_ - 7});
  EXPECT_EQ(poll_for<std::size_t>(0, [&] { return guide_count(); }), 0u) << json::to_compact(client_->last);

  // Rectangles drawn with the frame tool and the type tool become frames.
  select_tool("rectangleFrame");
  drag(page_point(0.15, 0.55), page_point(0.45, 0.7));
  EXPECT_EQ(poll_for<std::size_t>(1, [&] { return item_count(); }), 1u);
  select_tool("type");
  drag(page_point(0.55, 0.55), page_point(0.85, 0.7));
  EXPECT_EQ(poll_for<std::size_t>(2, [&] { return item_count(); }), 2u);

  // Two clicks 0.6 s apart are two clicks; 0.15 s apart one double click.
  // Here the meaning of the input is its timing: the program tells a double
  // click by the frames that see the two presses (0.3 s apart at most), so
  // where it draws no frame for longer than the margin (0.15 s) the two
  // pairs may be seen otherwise. A second connection measures the gaps
  // between frames meanwhile; a wrong answer beside a gap past the margin
  // skips, naming it, as the machine did not keep the timing.
  select_tool("selection");
  client_->call(R"({"method":"command","params":{"command":"edit.deselectAll"}})");
  move(page_point(0.7, 0.62));
  FrameGaps gaps(port_);
  xdotool("click --repeat 2 --delay 600 1");
  // The first click selects the frame: the program has seen the clicks.
  EXPECT_TRUE(poll_for(true, [&] { return selection_holds_items(); })) << json::to_compact(client_->last);
  // A gap longer than a double click's, so that the last click above and
  // the first below stay apart: part of what is sent, not a wait.
  pace(600ms);
  const std::string after_two = tool();
  xdotool("click --repeat 2 --delay 150 1");
  const std::string after_double = poll_for<std::string>("type", [&] { return tool(); });
  const double widest = gaps.stop();
  if ((after_two != "selection" || after_double != "type") && widest > 0.15)
    GTEST_SKIP() << "the machine did not keep a double click's timing: frames " << std::lround(widest * 1000)
                 << " ms apart while the clicks were sent (margin 150 ms)";
  EXPECT_EQ(after_two, "selection") << "two clicks 0.6 s apart; frames at most " << widest << " s apart";
  EXPECT_EQ(after_double, "type") << "two clicks 0.15 s apart; frames at most " << widest << " s apart";
}

// A press and a 100-pixel drag sent in one go (xdotool gives them within
// microseconds, so one frame takes them all): the rectangle starts where the
// button went down, not one motion step further on.
TEST_F(PointerUnderXvfb, ARectangleDraggedAtOnceStartsAtThePress) {
  open_page();
  select_tool("rectangle");
  const ImVecLike press = page_point(0.3, 0.3);
  const long sx = std::lround(press.x + wx_), sy = std::lround(press.y + wy_);
  xdotool("mousemove " + std::to_string(sx) + " " + std::to_string(sy) + " mousedown 1 mousemove " +
          std::to_string(sx + 100) + " " + std::to_string(sy + 60) + " mouseup 1");
  poll_for<std::size_t>(1, [&] { return item_count(); });
  const json::Value* r = client_->result(R"({"method":"document.inspect"})");
  const json::Value* spreads = r ? r->find("spreads") : nullptr;
  ASSERT_TRUE(spreads && spreads->is_array() && !spreads->as_array().empty())
      << json::to_compact(client_->last);
  const json::Value* items = spreads->as_array()[0].find("items");
  ASSERT_TRUE(items && items->is_array() && items->as_array().size() == 1u)
      << json::to_compact(client_->last);
  const json::Value* bounds = items->as_array()[0].find("bounds");
  ASSERT_TRUE(bounds && bounds->is_array() && bounds->as_array().size() == 4u);
  const auto& b = bounds->as_array();
  // Window pixels to page points: the page's centre sits at (cx_, cy_).
  const double px = (double(sx) - wx_ - cx_) / zoom_ + 595 / 2.0,
               py = (double(sy) - wy_ - cy_) / zoom_ + 842 / 2.0;
  EXPECT_NEAR(num(&b[0]), px, 1.0 / zoom_ + 0.01);
  EXPECT_NEAR(num(&b[1]), py, 1.0 / zoom_ + 0.01);
  EXPECT_NEAR(num(&b[2]) - num(&b[0]), 100 / zoom_, 1.0 / zoom_ + 0.01);
}

TEST_F(PointerUnderXvfb, TheWindowGoesOnWhileAFileDialogIsOpen) {
  open_page();
  const json::Value* invoked =
      client_->result(R"({"method":"ui.menu.invoke","params":{"id":"app.saveDialog"}})");
  ASSERT_NE(invoked, nullptr) << json::to_compact(client_->last);
  poll_for(true, [&] { return fs::exists(dir_ / "zenity-args.txt"); });
  ASSERT_TRUE(fs::exists(dir_ / "zenity-args.txt")) << "the dialog program was not started";
  // The dialog is open: automation answers, and the window draws frames.
  EXPECT_NE(client_->result(R"({"method":"ui.inspect"})"), nullptr) << json::to_compact(client_->last);
  EXPECT_NE(client_->result(R"({"method":"ui.screenshot","params":{"focus":false}})"), nullptr)
      << json::to_compact(client_->last);
  EXPECT_FALSE(fs::exists(dir_ / "saved.kvbe"));
  // The user answers: the document is saved where the dialog said.
  std::ofstream(dir_ / "release") << "";
  poll_for(true, [&] { return fs::exists(dir_ / "saved.kvbe"); });
  EXPECT_TRUE(fs::exists(dir_ / "saved.kvbe"));
  // The dialog's title is in the interface language, French at first; a
  // new document's dialog starts in the documents folder, not in the
  // program's working folder.
  const std::string args = read_file(dir_ / "zenity-args.txt");
  EXPECT_NE(args.find("--title=Enregistrer sous\n"), std::string::npos) << args;
  EXPECT_NE(args.find("--filename=" + (dir_ / "Documents").string() + "/"), std::string::npos) << args;
  // Once saved, the next one starts in the document's folder.
  fs::remove(dir_ / "zenity-args.txt");
  ASSERT_NE(client_->result(R"({"method":"ui.menu.invoke","params":{"id":"app.saveCopyDialog"}})"), nullptr)
      << json::to_compact(client_->last);
  poll_for(true, [&] { return fs::exists(dir_ / "zenity-args.txt"); });
  const std::string again = read_file(dir_ / "zenity-args.txt");
  EXPECT_NE(again.find("--filename=" + dir_.string() + "/saved"), std::string::npos) << again;
}

}  // namespace
}  // namespace pm
