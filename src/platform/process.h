#pragma once
// Running another program with an argument list (never through a shell):
// the arguments reach it exactly as given, so no text in them can change
// what is run.

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace pm::platform {

struct ProgramRun {
  std::vector<std::string> argv;     // argv[0] is the program, looked up in PATH without a "/"
  std::optional<std::string> input;  // written to its standard input, which is then closed
  bool c_locale = false;             // LC_ALL=C, for output that is parsed
};

struct ProgramOutput {
  int exit_code = 0;  // -1 when a signal ended it
  std::string out;
  std::string err;
};

// Runs the program to its end and captures both outputs. Fails only when it
// could not be started at all (not found, not executable): "{program}: {OS
// error text}". A program that runs and fails is an output with its code.
Result<ProgramOutput> run_program(const ProgramRun& run);

}  // namespace pm::platform
