#ifdef _WIN32
#include "base/strings.h"
#include "platform/process.h"

namespace pm::platform {

// The programs this is used for (the print system) do not exist on Windows.
Result<ProgramOutput> run_program(const ProgramRun& run) {
  if (run.argv.empty()) return Err("no program to run");
  return Err(cat(run.argv.front(), ": not available on this system"));
}

std::optional<std::string> running_program_path() { return std::nullopt; }

// Nothing on Windows reads files in a helper yet.
void limit_this_process(std::optional<std::uint64_t>, unsigned) {}

}  // namespace pm::platform
#endif
