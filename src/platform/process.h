#pragma once
// Running another program with an argument list (never through a shell):
// the arguments reach it exactly as given, so no text in them can change
// what is run.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace pm::platform {

struct ProgramRun {
  std::vector<std::string> argv;     // argv[0] is the program, looked up in PATH without a "/"
  std::optional<std::string> input;  // written to its standard input, which is then closed
  bool c_locale = false;             // LC_ALL=C, for output that is parsed
  // Past this the program is killed and its output so far is the answer.
  std::optional<std::chrono::milliseconds> time_limit = std::nullopt;
};

struct ProgramOutput {
  int exit_code = 0;  // -1 when a signal ended it
  std::string out;
  std::string err;
  bool timed_out = false;  // killed at the time limit
};

// Runs the program to its end and captures both outputs. Fails only when it
// could not be started at all (not found, not executable): "{program}: {OS
// error text}". A program that runs and fails is an output with its code.
Result<ProgramOutput> run_program(const ProgramRun& run);

// The file of the program this process runs; none when the system does not
// tell.
std::optional<std::string> running_program_path();

// For a helper that reads untrusted files: caps the address space at
// `memory_bytes` (none: unchanged), the processor time at `cpu_seconds`,
// writes no core file and ends this process when its parent ends.
void limit_this_process(std::optional<std::uint64_t> memory_bytes, unsigned cpu_seconds);

}  // namespace pm::platform
