#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/strings.h"
#include "platform/process_wait.h"

extern char** environ;

namespace pm::platform {

StartedProgram::StartedProgram(StartedProgram&& other) noexcept
    : process_(std::exchange(other.process_, kNone)),
      thread_(std::exchange(other.thread_, kNone)),
      id_(std::exchange(other.id_, 0)) {}

StartedProgram& StartedProgram::operator=(StartedProgram&& other) noexcept {
  if (this != &other) {
    release();
    process_ = std::exchange(other.process_, kNone);
    thread_ = std::exchange(other.thread_, kNone);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

StartedProgram::~StartedProgram() { release(); }

// A pid holds nothing open in this process; forgetting it is the release.
void StartedProgram::release() {
  process_ = kNone;
  thread_ = kNone;
  id_ = 0;
}

Result<StartedProgram> start_program(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return Err("no program to run");
  const std::string& program = argv.front();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The program starts with no signal blocked and SIGPIPE at its default,
  // whatever this thread holds back.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) return Err(cat(program, ": ", std::strerror(spawned)));
  StartedProgram started;
  started.process_ = pid;
  started.id_ = std::uint64_t(pid);
  return started;
}

Result<int> wait_for_exit(StartedProgram& program) {
  if (!program.running()) return Err("no program is running");
  const pid_t pid = pid_t(program.process_);
  int status = 0;
  pid_t got = -1;
  do {
    got = ::waitpid(pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  const int error = got < 0 ? errno : 0;
  program.release();
  if (got < 0) return Err(cat("waiting for the program failed: ", std::strerror(error)));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace pm::platform
#endif
