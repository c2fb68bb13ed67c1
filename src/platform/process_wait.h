#pragma once
// Starting another program that runs beside this one, and waiting for it to
// end. The arguments go to the program as a list, never through a shell, so
// no text in them can change what is run.

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace pm::platform {

// A started program's handles. Dropping it releases them without waiting
// for the program or stopping it; `wait_for_exit` releases them after the
// program ended.
class StartedProgram {
 public:
  StartedProgram() = default;
  StartedProgram(StartedProgram&& other) noexcept;
  StartedProgram& operator=(StartedProgram&& other) noexcept;
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;
  ~StartedProgram();

  bool running() const { return process_ != kNone; }
  // The operating system's process id; 0 once released.
  std::uint64_t id() const { return id_; }

 private:
  friend Result<StartedProgram> start_program(const std::vector<std::string>& argv);
  friend Result<int> wait_for_exit(StartedProgram& program);
  void release();
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t process_ = kNone;  // a pid, or a process handle on Windows
  std::intptr_t thread_ = kNone;   // Windows: the main thread's handle
  std::uint64_t id_ = 0;
};

// Starts argv[0] (looked up in PATH when it holds no "/") with the other
// arguments; its standard input is empty, its outputs are this process's.
// Fails when it could not be started: "{program}: {system error text}".
Result<StartedProgram> start_program(const std::vector<std::string>& argv);

// Waits until the program ends and releases its handles: its exit code, or
// -1 when a signal ended it. Fails when nothing is running or the wait
// itself failed (the handles are released all the same).
Result<int> wait_for_exit(StartedProgram& program);

// For an external editor the user opened on a placed file: a detached thread
// of its own waits until the editor ends (a failed wait is ignored), then
// releases its handles. Nothing is reported back.
void wait_for_external_editor(StartedProgram program);

}  // namespace pm::platform
