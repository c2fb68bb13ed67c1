#pragma once
// An Xvfb server of the test's own for real X input through xdotool, stopped
// by its process id. Tests skip when Xvfb or xdotool is missing.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace pm::test {

inline bool have_program(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The command's standard output without its trailing new lines and spaces.
inline std::string run_output(const std::string& command) {
  std::string out;
  if (FILE* f = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, f)) out += buf;
    pclose(f);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Points DISPLAY at a test's own server while it lives, then gives the
// variable back as it was (or unset).
class ScopedDisplay {
 public:
  explicit ScopedDisplay(const std::string& display) {
    if (const char* old = std::getenv("DISPLAY")) old_ = old, had_ = true;
    ::setenv("DISPLAY", display.c_str(), 1);
  }
  ~ScopedDisplay() {
    if (had_)
      ::setenv("DISPLAY", old_.c_str(), 1);
    else
      ::unsetenv("DISPLAY");
  }
  ScopedDisplay(const ScopedDisplay&) = delete;
  ScopedDisplay& operator=(const ScopedDisplay&) = delete;

 private:
  std::string old_;
  bool had_ = false;
};

// The server says itself which display it took and that it is ready
// (`-displayfd`); a display that answers is not proof, since another server
// may hold it. Without PM_TEST_XVFB_DISPLAY the server picks a free display,
// so two test programs never share one; with it (people sharing a machine
// keep to their own) a display another server holds fails, by its name.
class XvfbServer {
 public:
  explicit XvfbServer(const char* screen = "1024x768x24") {
    const char* fixed = std::getenv("PM_TEST_XVFB_DISPLAY");
    const std::string wanted = fixed && *fixed ? fixed : "";
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      failure_ = "Xvfb did not start: no pipe";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], 3);  // dup2 clears close-on-exec
      if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, 2);
      std::vector<const char*> argv{"Xvfb"};
      if (!wanted.empty()) argv.push_back(wanted.c_str());
      for (const char* a : {"-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"})
        argv.push_back(a);
      argv.push_back(nullptr);
      ::execvp("Xvfb", const_cast<char* const*>(argv.data()));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (bool done = pid_ < 0; !done;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd p{fds[0], POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char c = 0;
      if (::read(fds[0], &c, 1) != 1) break;  // the server ended
      if (c == '\n')
        done = true;
      else
        number.push_back(c);
    }
    ::close(fds[0]);
    if (!number.empty() && running()) {
      display_ = ":" + number;
      return;
    }
    failure_ = wanted.empty() ? std::string("Xvfb did not start")
                              : "Xvfb could not take display " + wanted +
                                    " (PM_TEST_XVFB_DISPLAY): another X "
                                    "server holds it, or it did not start there";
    stop();
  }
  ~XvfbServer() { stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  // Whether this test's own server took its display and still runs.
  bool ready() const { return !display_.empty() && running(); }
  // Why the server is not ready, naming the display asked for.
  const std::string& failure() const { return failure_; }
  const std::string& display() const { return display_; }

 private:
  bool running() const {
    if (pid_ <= 0 || exited_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
    exited_ = true;
    return false;
  }
  void stop() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    exited_ = true;
  }

  std::string display_;
  std::string failure_;
  pid_t pid_ = -1;
  mutable bool exited_ = false;
};

}  // namespace pm::test
