#pragma once
// An Xvfb server of the test's own for real X input through xdotool, stopped
// by its process id. Tests skip when Xvfb or xdotool is missing.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace pm::test {

// The display a test's own Xvfb takes: PM_TEST_XVFB_DISPLAY when set (so that
// people sharing a machine keep to their own), else one picked from `base`
// and the process id.
inline std::string xvfb_display_for(int base, int offset = 0) {
  if (const char* fixed = std::getenv("PM_TEST_XVFB_DISPLAY"); fixed && *fixed) return fixed;
  return ":" + std::to_string(base + (getpid() + offset) % 50);
}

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

class XvfbServer {
 public:
  // `offset` keeps servers of different test files on different displays.
  explicit XvfbServer(const char* screen = "1024x768x24", int offset = 0) {
    display_ = xvfb_display_for(140, offset);
    pid_ = fork();
    if (pid_ == 0) {
      execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
             (char*)nullptr);
      _exit(127);
    }
    for (int i = 0; i < 100 && !ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~XvfbServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  bool ready() const {
    return pid_ > 0 &&
           std::system(("DISPLAY=" + display_ + " xdotool getdisplaygeometry >/dev/null 2>&1").c_str()) == 0;
  }
  const std::string& display() const { return display_; }

 private:
  std::string display_;
  pid_t pid_ = -1;
};

}  // namespace pm::test
