// The program as a user and a driving program meet it: started as a process
// with its window on SDL's offscreen driver, driven over a real loopback
// socket.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "base/json/value.h"
#include "base/json/writer.h"
#include "base/strings.h"
#include "engine/args.h"
#include "platform/loopback.h"
#include "platform/process.h"

extern char** environ;

namespace pm {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A scratch folder that is the program's settings, state and temporary folder.
struct Scratch {
  fs::path dir;
  Scratch() {
    dir = fs::temp_directory_path() /
          ("kestrova-test-" + std::to_string(::getpid()) + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// The program running with its stderr in a file.
struct Program {
  pid_t pid = -1;
  fs::path err_file;

  Program(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& err) {
    err_file = err;
    std::vector<std::string> argv{PM_KESTROVA};
    argv.insert(argv.end(), args.begin(), args.end());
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
    EXPECT_EQ(posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, cargv.data(), cenv.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
  }
  // Waits for the line in its stderr; false after `seconds`, or as soon as
  // `unless` (when given) shows that the line will not come.
  bool wait_for_stderr(const std::string& text, double seconds = 30, const std::string& unless = {}) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      const std::string err = read_file(err_file);
      if (err.find(text) != std::string::npos) return true;
      if (!unless.empty() && err.find(unless) != std::string::npos) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string stderr_text() const { return read_file(err_file); }
  // The exit status once it ended by itself; -1 after `seconds` or a signal.
  int wait_exit(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
  // SDL turns the signal into a close request: the normal exit path.
  // A signal to end is answered at once, idle window or not: -1 when the
  // program has not exited within seconds (the destructor then kills it).
  int stop() {
    if (pid <= 0) return -1;
    ::kill(pid, SIGTERM);
    return wait_exit(10);
  }
  ~Program() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

std::vector<std::string> base_env(const Scratch& s) {
  std::vector<std::string> env{"APPDATA=" + s.dir.string(), "TMPDIR=" + s.dir.string(),
                               "SDL_VIDEODRIVER=offscreen", "HOME=" + s.dir.string(), "LP_NUM_THREADS=2"};
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  return env;
}

std::uint16_t free_port() {
  auto l = platform::LoopbackListener::bind(0);
  return l ? l->port() : 0;
}

// One connection to the running program.
struct Client {
  platform::LoopbackSocket socket;
  std::string pending;

  explicit Client(std::uint16_t port) {
    auto s = platform::connect_loopback(port);
    EXPECT_TRUE(s.has_value());
    if (s) socket = std::move(*s);
  }
  // The next line; none once the program closed the connection.
  std::optional<std::string> line() {
    char buf[65536];
    for (;;) {
      auto nl = pending.find('\n');
      if (nl != std::string::npos) {
        std::string l = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        return l;
      }
      auto n = socket.read(std::span<char>(buf, sizeof buf));
      if (!n || *n == 0) return std::nullopt;
      pending.append(buf, *n);
    }
  }
  std::optional<std::string> ask(const std::string& request) {
    EXPECT_TRUE(socket.write_all(request + "\n").has_value());
    return line();
  }
  json::Value call(const std::string& request) {
    auto l = ask(request);
    if (!l) return json::Value();
    auto v = json::parse(*l);
    return v ? std::move(*v) : json::Value();
  }
};

// The pixel size in a PNG's header.
std::pair<std::uint32_t, std::uint32_t> png_size(std::string_view png) {
  if (png.size() < 24 || png.substr(1, 3) != "PNG") return {0, 0};
  auto be = [&](std::size_t at) {
    return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
  };
  return {be(16), be(20)};
}

TEST(Program, VersionAndStartupLog) {
  Scratch s;
  platform::ProgramRun run;
  run.argv = {"env",       "-i", "APPDATA=" + s.dir.string(), PM_KESTROVA, "a.pressmere", "--version",
              "--control", "1"};
  auto out = platform::run_program(run);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->exit_code, 0);
  EXPECT_EQ(out->out, "Kestrova Dive Ridider 0.4.1\n");
  std::string log = read_file(s.dir / "Kestrova Dive Ridider" / "Logs" / "startup.log");
  // "--- 0.4.1 (unix {secs}) ---\nStarting application\n\n"
  ASSERT_EQ(log.rfind("--- 0.4.1 (unix ", 0), 0u) << log;
  auto close = log.find(") ---\n");
  ASSERT_NE(close, std::string::npos);
  EXPECT_EQ(log.substr(close), ") ---\nStarting application\n\n");
  EXPECT_TRUE(std::all_of(log.begin() + 16, log.begin() + static_cast<std::ptrdiff_t>(close),
                          [](char c) { return c >= '0' && c <= '9'; }));
}

TEST(Program, PortFromEnvironmentAndCommandLine) {
  Scratch s;
  struct Case {
    std::string env_port;  // "-" for unset
    std::vector<std::string> args;
    std::optional<std::uint16_t> listens;
  };
  const std::uint16_t a = free_port(), b = free_port();
  std::vector<Case> cases = {
      {"8080", {}, 8080},
      {"80a", {}, std::nullopt},
      {std::to_string(a), {"--control", "abc"}, std::nullopt},
      {"-", {"--control", std::to_string(a), "--control", std::to_string(b)}, b},
  };
  for (const auto& c : cases) {
    auto env = base_env(s);
    if (c.env_port != "-") env.push_back("PRESSMERE_CONTROL_PORT=" + c.env_port);
    Program p(c.args, env, s.dir / "err.txt");
    // The status bar's first frame follows the server's start: wait for a
    // frame by asking the window something that needs one.
    if (c.listens) {
      std::string line =
          "pressmere: control server listening on 127.0.0.1:" + std::to_string(*c.listens) + "\n";
      const std::string bind_failed = "failed to bind 127.0.0.1:" + std::to_string(*c.listens);
      bool said = p.wait_for_stderr(line, 30, *c.listens == 8080 ? bind_failed : std::string());
      if (!said && *c.listens == 8080 &&
          p.stderr_text().find("failed to bind 127.0.0.1:8080") != std::string::npos) {
        p.stop();
        GTEST_LOG_(INFO) << "port 8080 is taken on this machine; its case was not run";
        continue;
      }
      EXPECT_TRUE(said) << p.stderr_text();
      Client client(*c.listens);
      EXPECT_EQ(client.ask(R"({"method":"command","params":{"command":"document.list"},"id":1})"),
                R"({"id":1,"ok":true,"result":[]})");
    } else {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      EXPECT_EQ(p.stderr_text().find("control server"), std::string::npos) << c.env_port;
    }
    EXPECT_EQ(p.stop(), 0);
  }
}

TEST(Program, SecondInstanceReportsTheBindFailure) {
  Scratch s;
  const std::uint16_t port = free_port();
  Program first({"--control", std::to_string(port)}, base_env(s), s.dir / "err1.txt");
  ASSERT_TRUE(first.wait_for_stderr("listening on 127.0.0.1:" + std::to_string(port)));
  Program second({"--control", std::to_string(port)}, base_env(s), s.dir / "err2.txt");
  EXPECT_TRUE(second.wait_for_stderr("pressmere: control server failed to bind 127.0.0.1:" +
                                     std::to_string(port) + ": Address already in use\n"))
      << second.stderr_text();
  // A program nobody can drive stops at once, before its window opens.
  EXPECT_EQ(second.wait_exit(20), 1);
  EXPECT_EQ(first.stop(), 0);
}

// Commands sent back to back are answered without a frame between them
// (before the first one, where no window is shown), but a request about the
// window still sees the frame drawn after them.
TEST(Program, WindowRequestsAfterBackToBackCommandsSeeTheirFrame) {
  Scratch s;
  const std::uint16_t port = free_port();
  auto env = base_env(s);
  env.push_back("PRESSMERE_NO_PREFS=1");
  Program p({"--control", std::to_string(port)}, env, s.dir / "err.txt");
  std::optional<platform::LoopbackSocket> socket;
  for (int i = 0; i < 3000 && !socket; ++i) {
    if (auto c = platform::connect_loopback(port))
      socket = std::move(*c);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(socket) << p.stderr_text();
  Client c(port);
  auto made = c.call(R"({"method":"command","params":{"command":"file.new","params":{"preset":"A4"}}})");
  ASSERT_TRUE(made.find("ok") && made.find("ok")->as_bool()) << json::to_compact(made);
  auto framed = c.call(
      R"({"method":"command","params":{"command":"frame.create","params":{"rect":[72,72,400,300],"content":"text","text":"x"}}})");
  ASSERT_TRUE(framed.find("ok") && framed.find("ok")->as_bool()) << json::to_compact(framed);
  auto ui = c.call(R"({"method":"ui.inspect"})");
  const json::Value* rect = ui.find("result") ? ui.find("result")->find("canvasRect") : nullptr;
  EXPECT_TRUE(rect && rect->is_array()) << json::to_compact(ui);
  EXPECT_EQ(c.ask(R"({"method":"app.quit","id":2})"), R"({"id":2,"ok":true,"result":null})");
  EXPECT_EQ(p.wait_exit(20), 0);
}

TEST(Program, RestartOnTheSamePortBinds) {
  Scratch s;
  const std::uint16_t port = free_port();
  for (int run = 0; run < 2; ++run) {
    Program p({"--control", std::to_string(port)}, base_env(s),
              s.dir / ("err" + std::to_string(run) + ".txt"));
    ASSERT_TRUE(p.wait_for_stderr("listening on 127.0.0.1:" + std::to_string(port)))
        << run << p.stderr_text();
    // A connection still open when the program ends leaves the port in
    // TIME_WAIT on the program's side.
    Client c(port);
    EXPECT_EQ(c.ask(R"({"method":"command","params":{"command":"document.list"},"id":1})"),
              R"({"id":1,"ok":true,"result":[]})");
    EXPECT_EQ(p.stop(), 0);
  }
}

TEST(Program, CommandLineOptionsOpenNoWindow) {
  Scratch s;
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out_starts, err_starts;
  } cases[] = {
      {{"--help"}, 0, "Usage: kestrova ", ""},
      {{"x.pressmere", "--help"}, 0, "Usage: kestrova ", ""},
      {{"--bogus"}, 2, "", "kestrova-book-edition: unknown option --bogus\nUsage: kestrova "},
      {{"-v", "x.pressmere"}, 2, "", "kestrova-book-edition: unknown option -v\nUsage: kestrova "},
      {{"--version"}, 0, "Kestrova Dive Ridider 0.4.1\n", ""},
  };
  for (const auto& c : cases) {
    platform::ProgramRun run;
    // A window would not open on this driver: the exit would be 1.
    run.argv = {"timeout",
                "30",
                "env",
                "-i",
                "HOME=" + s.dir.string(),
                "TMPDIR=" + s.dir.string(),
                "SDL_VIDEODRIVER=no-such-driver",
                PM_KESTROVA};
    run.argv.insert(run.argv.end(), c.args.begin(), c.args.end());
    auto out = platform::run_program(run);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->exit_code, c.status) << c.args[0] << out->err;
    EXPECT_EQ(out->out.rfind(c.out_starts, 0), 0u) << c.args[0] << ": " << out->out;
    EXPECT_EQ(out->err.rfind(c.err_starts, 0), 0u) << c.args[0] << ": " << out->err;
    if (c.out_starts.empty()) {
      EXPECT_EQ(out->out, "");
    }
    if (c.err_starts.empty()) {
      EXPECT_EQ(out->err, "");
    }
  }
}

TEST(Program, AFileThatCannotBeOpenedIsNamedOnce) {
  Scratch s;
  const std::uint16_t port = free_port();
  const std::string missing = (s.dir / "gone.pressmere").string();
  Program p({"--control", std::to_string(port), missing}, base_env(s), s.dir / "err.txt");
  ASSERT_TRUE(p.wait_for_stderr("gone.pressmere")) << p.stderr_text();
  Client c(port);
  (void)c.ask(R"({"method":"command","params":{"command":"document.list"},"id":1})");
  const std::string err = p.stderr_text();
  EXPECT_NE(err.find("kestrova-book-edition: " + missing + ": No such file or directory\n"),
            std::string::npos)
      << err;
  std::size_t count = 0;
  for (auto at = err.find("gone.pressmere"); at != std::string::npos; at = err.find("gone.pressmere", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << err;
  EXPECT_EQ(p.stop(), 0);
}

TEST(Program, SettingsFilesThatAreNoRegularFilesDoNotStopTheStart) {
  const struct {
    const char* name;
    void (*make)(const fs::path& file);
  } cases[] = {
      {"a folder", [](const fs::path& f) { fs::create_directories(f); }},
      {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
      {"a named pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    Scratch s;
    const fs::path settings = s.dir / "Kestrova Dive Ridider";
    fs::create_directories(settings);
    c.make(settings / "prefs.json");
    c.make(settings / "ui.json");
    const std::uint16_t port = free_port();
    Program p({"--control", std::to_string(port)}, base_env(s), s.dir / "err.txt");
    ASSERT_TRUE(p.wait_for_stderr("listening on", 20)) << c.name << p.stderr_text();
    Client client(port);
    EXPECT_EQ(client.ask(R"({"method":"command","params":{"command":"document.list"},"id":1})"),
              R"({"id":1,"ok":true,"result":[]})")
        << c.name;
    const fs::file_type was = fs::symlink_status(settings / "ui.json").type();
    EXPECT_EQ(p.stop(), 0) << c.name;
    // None of the program's: left where it is, under its name, and named.
    for (const char* file : {"prefs.json", "ui.json"}) {
      EXPECT_EQ(fs::symlink_status(settings / file).type(), was) << c.name << file;
      EXPECT_FALSE(fs::exists(fs::symlink_status(settings / (std::string(file) + ".unreadable"))))
          << c.name << file;
      EXPECT_NE(p.stderr_text().find(cat(file, ": left in place (")), std::string::npos)
          << c.name << p.stderr_text();
    }
  }
}

// The settings folder a link to a folder of the user's (a dotfiles set-up
// is followed): another program's ui.json and a text of the user's named
// prefs.json stay as they were, in place, after a start, a setting and a
// quit, and the quit says it left them; ui.json a link to a user's JSON
// file that holds no settings, the same.
TEST(Program, SettingsFilesTheProgramDidNotWriteStayAsTheyWere) {
  const auto slurp = [](const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string theirs = R"({"theme": "dark", "window": {"width": 800}})", text = "font size = 12\n";
  for (const bool folder_link : {true, false}) {
    SCOPED_TRACE(folder_link ? "the settings folder a link" : "ui.json a link");
    Scratch s;
    const fs::path users = s.dir / "users", settings = s.dir / "config" / "Kestrova Dive Ridider";
    fs::create_directories(users);
    fs::create_directories(settings.parent_path());
    // The settings apart from the state (the log), as on a desktop.
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + (s.dir / "config").string(),
                                    "XDG_STATE_HOME=" + (s.dir / "state").string()};
    for (std::string& e : base_env(s))
      if (!e.starts_with("APPDATA=")) env.push_back(std::move(e));
    std::ofstream(users / "ui.json", std::ios::binary) << theirs;
    std::ofstream(users / "prefs.json", std::ios::binary) << text;
    if (folder_link) {
      fs::create_directory_symlink(users, settings);
    } else {
      fs::create_directories(settings);
      fs::create_symlink(users / "ui.json", settings / "ui.json");
    }
    const std::uint16_t port = free_port();
    Program p({"--control", std::to_string(port)}, env, s.dir / "err.txt");
    ASSERT_TRUE(p.wait_for_stderr("listening on", 20)) << p.stderr_text();
    Client c(port);
    auto set = c.call(R"({"method":"command","params":{"command":"prefs.set","params":{"polygonSides":9}}})");
    ASSERT_TRUE(set.find("ok") && set.find("ok")->as_bool()) << json::to_compact(set);
    EXPECT_EQ(c.ask(R"({"method":"app.quit","id":7})"), R"({"id":7,"ok":true,"result":null})");
    EXPECT_EQ(p.wait_exit(20), 0) << p.stderr_text();
    EXPECT_EQ(slurp(users / "ui.json"), theirs);
    EXPECT_EQ(slurp(users / "prefs.json"), text);
    // Nothing else moved in beside them but the window's place, at a name
    // that was free in the folder followed.
    for (const auto& e : fs::directory_iterator(users))
      EXPECT_TRUE(e.path().filename() == "ui.json" || e.path().filename() == "prefs.json" ||
                  (folder_link && e.path().filename() == "window.json"))
          << e.path();
    EXPECT_NE(p.stderr_text().find("ui.json: left in place ("), std::string::npos) << p.stderr_text();
    if (!folder_link) {
      EXPECT_EQ(fs::read_symlink(settings / "ui.json"), users / "ui.json");
      // prefs.json had nothing at its name: written, with the setting.
      EXPECT_NE(slurp(settings / "prefs.json").find(R"("polygonSides": 9)"), std::string::npos);
    }
  }
}

TEST(Program, UnsavedWorkComesBackAfterAKillUnderTheXdgFolders) {
  Scratch s;
  const fs::path home = s.dir / "home";
  fs::create_directories(home / ".config" / "Kestrova Dive Ridider");
  // The shortest recovery interval, five seconds.
  std::ofstream(home / ".config" / "Kestrova Dive Ridider" / "prefs.json") << R"({"recoveryMinutes": 0})";
  std::vector<std::string> env{"HOME=" + home.string(), "TMPDIR=" + s.dir.string(),
                               "SDL_VIDEODRIVER=offscreen", "LP_NUM_THREADS=2"};
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  const fs::path recovery = home / ".local" / "state" / "Pressmere" / "Recovery";
  const std::uint16_t port = free_port();
  {
    Program p({"--control", std::to_string(port)}, env, s.dir / "err1.txt");
    ASSERT_TRUE(p.wait_for_stderr("listening on")) << p.stderr_text();
    Client c(port);
    auto made = c.call(R"({"method":"command","params":{"command":"file.new","params":{"preset":"A4"}}})");
    ASSERT_TRUE(made.find("ok") && made.find("ok")->as_bool()) << json::to_compact(made);
    auto framed = c.call(
        R"({"method":"command","params":{"command":"frame.create","params":{"rect":[72,72,400,300],"content":"text","text":"Words nobody saved"}}})");
    ASSERT_TRUE(framed.find("ok") && framed.find("ok")->as_bool()) << json::to_compact(framed);
    // Frames keep coming while someone asks; the save is due five seconds on.
    bool written = false;
    for (int i = 0; i < 200 && !written; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      (void)c.call(R"({"method":"command","params":{"command":"document.list"}})");
      std::error_code ec;
      for (fs::directory_iterator it(recovery, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".pressmere") written = true;
    }
    ASSERT_TRUE(written) << p.stderr_text();
    EXPECT_EQ(fs::status(recovery).permissions() & fs::perms::all, fs::perms::owner_all);
    ::kill(p.pid, SIGKILL);
    ::waitpid(p.pid, nullptr, 0);
    p.pid = -1;
  }
  {
    // Killed again at once, long before the next recovery save: the
    // recovered work is still in the folder for the start after.
    Program again({"--control", std::to_string(port)}, env, s.dir / "err2.txt");
    ASSERT_TRUE(again.wait_for_stderr("listening on")) << again.stderr_text();
    Client c(port);
    auto list = c.call(R"({"method":"command","params":{"command":"document.list"}})");
    ASSERT_TRUE(list.find("result") && list.find("result")->is_array()) << json::to_compact(list);
    EXPECT_EQ(list.find("result")->as_array().size(), 1u) << json::to_compact(list);
    ::kill(again.pid, SIGKILL);
    ::waitpid(again.pid, nullptr, 0);
    again.pid = -1;
  }
  Program again({"--control", std::to_string(port)}, env, s.dir / "err3.txt");
  ASSERT_TRUE(again.wait_for_stderr("listening on")) << again.stderr_text();
  Client c(port);
  auto list = c.call(R"({"method":"command","params":{"command":"document.list"}})");
  ASSERT_TRUE(list.find("result") && list.find("result")->is_array()) << json::to_compact(list);
  EXPECT_EQ(list.find("result")->as_array().size(), 1u) << json::to_compact(list);
  auto inspected = c.call(R"({"method":"command","params":{"command":"document.inspect"}})");
  EXPECT_NE(json::to_compact(inspected).find("Words nobody saved"), std::string::npos)
      << json::to_compact(inspected);
  // It comes back as a document with unsaved changes.
  auto ui = c.call(R"({"method":"ui.inspect"})");
  const json::Value* docs = ui.find("result") ? ui.find("result")->find("documents") : nullptr;
  ASSERT_TRUE(docs && docs->is_array() && docs->as_array().size() == 1) << json::to_compact(ui);
  EXPECT_TRUE(docs->as_array()[0].find("dirty")->as_bool());
  // Quitting would ask about the unsaved document; close it first.
  (void)c.call(R"({"method":"command","params":{"command":"file.close"}})");
  EXPECT_EQ(again.stop(), 0);
  // Everything the program keeps lives in the XDG folders of the fresh home.
  EXPECT_TRUE(fs::is_regular_file(home / ".config" / "Kestrova Dive Ridider" / "prefs.json"));
  EXPECT_TRUE(fs::is_regular_file(home / ".config" / "Kestrova Dive Ridider" / "ui.json"));
  EXPECT_TRUE(
      fs::is_regular_file(home / ".local" / "state" / "Kestrova Dive Ridider" / "Logs" / "startup.log"));
  std::set<std::string> top;
  for (const auto& e : fs::directory_iterator(home)) top.insert(e.path().filename().string());
  EXPECT_EQ(top, (std::set<std::string>{".config", ".local"}));
}

TEST(Program, ASignalToEndKeepsUnsavedWorkAndExits) {
  Scratch s;
  const fs::path home = s.dir / "home";
  fs::create_directories(home);
  std::vector<std::string> env{"HOME=" + home.string(), "TMPDIR=" + s.dir.string(),
                               "SDL_VIDEODRIVER=offscreen", "LP_NUM_THREADS=2"};
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  const fs::path recovery = home / ".local" / "state" / "Pressmere" / "Recovery";
  const std::uint16_t port = free_port();
  Program p({"--control", std::to_string(port)}, env, s.dir / "err.txt");
  ASSERT_TRUE(p.wait_for_stderr("listening on")) << p.stderr_text();
  Client c(port);
  auto made = c.call(R"({"method":"command","params":{"command":"file.new","params":{"preset":"A4"}}})");
  ASSERT_TRUE(made.find("ok") && made.find("ok")->as_bool()) << json::to_compact(made);
  (void)c.call(
      R"({"method":"command","params":{"command":"frame.create","params":{"rect":[72,72,400,300],"content":"text","text":"Kept"}}})");
  // Long before the recovery timer: the signal itself must keep the work.
  ::kill(p.pid, SIGTERM);
  EXPECT_EQ(p.wait_exit(20), 0) << p.stderr_text();
  std::size_t kept = 0;
  std::error_code ec;
  for (fs::directory_iterator it(recovery, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".pressmere") ++kept;
  EXPECT_EQ(kept, 1u) << p.stderr_text();
}

// The program ends without tearing down its memory, but not before the
// reply to the request that ended it is sent and the settings are written.
TEST(Program, QuitThroughAutomationAnswersAndWritesTheSettings) {
  Scratch s;
  const std::uint16_t port = free_port();
  Program p({"--control", std::to_string(port)}, base_env(s), s.dir / "err.txt");
  ASSERT_TRUE(p.wait_for_stderr("listening on")) << p.stderr_text();
  Client c(port);
  auto made = c.call(R"({"method":"command","params":{"command":"file.new","params":{"preset":"A4"}}})");
  ASSERT_TRUE(made.find("ok") && made.find("ok")->as_bool()) << json::to_compact(made);
  (void)c.call(R"({"method":"command","params":{"command":"file.close","params":{"save":false}}})");
  EXPECT_EQ(c.ask(R"({"method":"app.quit","id":7})"), R"({"id":7,"ok":true,"result":null})");
  EXPECT_EQ(p.wait_exit(20), 0) << p.stderr_text();
  std::size_t settings = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(s.dir, ec), end; !ec && it != end; it.increment(ec))
    settings += it->path().filename() == "ui.json" || it->path().filename() == "prefs.json";
  EXPECT_EQ(settings, 2u) << p.stderr_text();
}

TEST(Program, WindowFailure) {
  Scratch s;
  // A stand-in for the message box program records what it was asked.
  fs::path bin = s.dir / "bin";
  fs::create_directories(bin);
  {
    std::ofstream stub(bin / "zenity");
    stub << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << (s.dir / "box.txt").string()
         << "\"\n";
  }
  fs::permissions(bin / "zenity", fs::perms::owner_all);
  auto env = base_env(s);
  for (auto& e : env)
    if (e.rfind("PATH=", 0) == 0) e = "PATH=" + bin.string() + ":" + e.substr(5);
  for (auto& e : env)
    if (e.rfind("SDL_VIDEODRIVER=", 0) == 0) e = "SDL_VIDEODRIVER=no-such-driver";
  // The name the report once had in the shared temporary folder, planted as
  // a link to a file of the user's: it stays as it was.
  std::ofstream(s.dir / "precious.txt") << "the user's";
  fs::create_symlink(s.dir / "precious.txt", s.dir / "Kestrova-Book-Edition-startup-error.txt");
  Program p({}, env, s.dir / "err.txt");
  int status = 0;
  ::waitpid(p.pid, &status, 0);
  p.pid = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(read_file(s.dir / "precious.txt"), "the user's");
  const fs::path own = s.dir / ("Kestrova-Book-Edition-" + std::to_string(::geteuid()));
  EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
  const std::string report = read_file(own / "Kestrova-Book-Edition-startup-error.txt");
  EXPECT_EQ(report.rfind("Kestrova Dive Ridider 0.4.1\nOS: linux / ", 0), 0u) << report;
  EXPECT_NE(report.find("\nStartup error: WindowSystem { driver: \"no-such-driver\""), std::string::npos)
      << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 3);
  const std::string log = read_file(s.dir / "Kestrova Dive Ridider" / "Logs" / "startup.log");
  EXPECT_NE(log.find(") ---\n" + report + "\n\n"), std::string::npos) << log;
  const std::string box = read_file(s.dir / "box.txt");
  EXPECT_EQ(box,
            "--error\n--no-markup\n--title\nKestrova Dive Ridider\n--text\n"
            "Le logiciel n\u2019a pas pu démarrer.\nthe window system could not start\n\n"
            "Détails / details: " +
                (s.dir / "Kestrova Dive Ridider" / "Logs" / "startup.log").string() + "\n");
  const std::string err = read_file(s.dir / "err.txt");
  EXPECT_NE(err.find(report + "\n"), std::string::npos);
  EXPECT_NE(err.find("Error: WindowSystem {"), std::string::npos);
}

class Automation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new Scratch;
    port_ = free_port();
    auto env = base_env(*scratch_);
    env.push_back("PRESSMERE_NO_PREFS=1");
    program_ = new Program({"--control", std::to_string(port_)}, env, scratch_->dir / "err.txt");
    ASSERT_TRUE(program_->wait_for_stderr("listening on")) << program_->stderr_text();
  }
  static void TearDownTestSuite() {
    EXPECT_EQ(program_->stop(), 0);
    delete program_;
    delete scratch_;
  }
  static inline Scratch* scratch_ = nullptr;
  static inline Program* program_ = nullptr;
  static inline std::uint16_t port_ = 0;
};

TEST_F(Automation, LineProtocolAgainstTheProgram) {
  Client c(port_);
  // A blank line gets no reply: the next reply is the list's.
  ASSERT_TRUE(c.socket.write_all("\n   \n").has_value());
  EXPECT_EQ(c.ask(R"({"method":"command","params":{"command":"document.list"},"id":1})"),
            R"({"id":1,"ok":true,"result":[]})");
  EXPECT_EQ(c.ask(R"({"method":"no.such","id":"x"})"),
            R"({"error":"unknown method `no.such`","id":"x","ok":false})");
  // A line of exactly the limit.
  std::string head = R"({"method":"command","params":{"command":"document.list"},"id":2})";
  EXPECT_EQ(c.ask(head + std::string(4194304 - head.size(), ' ')), R"({"id":2,"ok":true,"result":[]})");
  EXPECT_EQ(
      c.ask("[1]"),
      R"({"error":"not a control request (expected a JSON object); closing the connection","ok":false})");
  EXPECT_EQ(c.line(), std::nullopt);
}

TEST_F(Automation, LastRequestWithoutLineFeedIsAnswered) {
  Client c(port_);
  ASSERT_TRUE(
      c.socket.write_all(R"({"method":"command","params":{"command":"document.list"},"id":9})").has_value());
  c.socket.shutdown_write();
  EXPECT_EQ(c.line(), R"({"id":9,"ok":true,"result":[]})");
  EXPECT_EQ(c.line(), std::nullopt);
}

TEST_F(Automation, SeventeenthConnectionIsRefused) {
  std::vector<std::unique_ptr<Client>> open;
  for (int i = 0; i < 16; ++i) {
    open.push_back(std::make_unique<Client>(port_));
    const json::Value selected =
        open.back()->call(R"({"method":"ui.tool.select","params":{"tool":"selection"}})");
    ASSERT_TRUE(selected.find("ok") && selected.find("ok")->as_bool()) << json::to_compact(selected);
  }
  Client extra(port_);
  EXPECT_EQ(extra.line(), R"({"error":"too many control connections","ok":false})");
  EXPECT_EQ(extra.line(), std::nullopt);
  // The server sees the sixteen go before the next test connects: a new
  // connection is answered again, however long a busy machine takes.
  open.clear();
  bool answered = false;
  for (int i = 0; i < 600 && !answered; ++i) {
    Client probe(port_);
    std::optional<std::string> reply;
    if (probe.socket.write_all(R"({"method":"command","params":{"command":"document.list"},"id":1})"
                               "\n"))
      reply = probe.line();
    answered = reply && reply->starts_with(R"({"id":1,"ok":true)");
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(answered) << "the server still counts the sixteen connections";
}

TEST_F(Automation, ClientOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "running a client as another user needs root";
  platform::ProgramRun run;
  run.argv = {"setpriv",
              "--reuid=nobody",
              "--regid=nogroup",
              "--clear-groups",
              "bash",
              "-c",
              "exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(port_) +
                  "; printf '%s\\n' '{\"method\":\"document.inspect\"}' >&3; head -n 2 <&3"};
  auto out = platform::run_program(run);
  if (!out || out->exit_code == 127) GTEST_SKIP() << "setpriv or bash is not available";
  EXPECT_EQ(out->out,
            "{\"error\":\"control connection refused: the client runs as another user\",\"ok\":false}\n")
      << out->err;
}

TEST_F(Automation, RenderScreenshotAndKeys) {
  Client c(port_);
  auto made = c.call(R"({"method":"command","params":{"command":"file.new","params":{"preset":"A4"}}})");
  ASSERT_TRUE(made.find("ok") && made.find("ok")->as_bool()) << json::to_compact(made);
  const json::Value set = c.call(R"({"method":"ui.set","params":{"status":"Prêt"}})");
  ASSERT_TRUE(set.find("ok") && set.find("ok")->as_bool()) << json::to_compact(set);

  auto render = c.call(R"({"method":"ui.render","params":{"page":0,"scale":1}})");
  ASSERT_TRUE(render.find("ok") && render.find("ok")->as_bool()) << json::to_compact(render);
  const json::Value& r = *render.find("result");
  EXPECT_EQ(r.find("width")->as_u64(), 595u);
  EXPECT_EQ(r.find("height")->as_u64(), 842u);
  EXPECT_EQ(png_size(base64_decode(r.find("pngBase64")->as_string())),
            (std::pair<std::uint32_t, std::uint32_t>{595, 842}));
  EXPECT_EQ(json::to_compact(c.call(R"({"method":"ui.render","params":{"page":9}})")),
            R"({"error":"no such page","id":null,"ok":false})");

  const fs::path shot = scratch_->dir / "window.png";
  auto taken = c.call(R"({"method":"ui.screenshot","params":{"path":")" + shot.string() + "\"}}");
  ASSERT_TRUE(taken.find("ok") && taken.find("ok")->as_bool()) << json::to_compact(taken);
  EXPECT_EQ(taken.find("result")->find("width")->as_u64(), 1440u);
  EXPECT_EQ(taken.find("result")->find("height")->as_u64(), 900u);
  EXPECT_EQ(png_size(read_file(shot)), (std::pair<std::uint32_t, std::uint32_t>{1440, 900}));
  // Kept for a person to look at.
  if (const char* keep = std::getenv("PM_KEEP_SCREENSHOT"))
    fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);

  EXPECT_EQ(json::to_compact(c.call(R"({"method":"ui.key","params":{"key":"enterr"}})")),
            R"({"error":"unknown or missing `key`","id":null,"ok":false})");
  EXPECT_EQ(json::to_compact(c.call(R"({"method":"ui.key","params":{"key":"Escape"}})")),
            R"({"id":null,"ok":true,"result":null})");
}

}  // namespace
}  // namespace pm
