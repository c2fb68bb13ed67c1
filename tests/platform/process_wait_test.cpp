// Starting a program beside this one and waiting for it: exit codes, the
// argument list reaching it unsplit, the errors, and the detached waiter
// that reaps an external editor.

#include "platform/process_wait.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace pm::platform {
namespace {

TEST(ProcessWait, ExitCodesAndArgumentsAsGiven) {
  struct Case {
    std::vector<std::string> argv;
    int code;
  };
  const Case cases[] = {
      {{"true"}, 0},
      {{"false"}, 1},
      // One argument each, spaces, quotes and a command substitution
      // included: no shell reads them.
      {{"test", "a b; $(exit 7) 'x'", "=", "a b; $(exit 7) 'x'"}, 0},
      {{"test", "a", "=", "a b"}, 1},
  };
  for (const Case& c : cases) {
    Result<StartedProgram> started = start_program(c.argv);
    ASSERT_TRUE(started.has_value()) << started.error().message;
    EXPECT_TRUE(started->running());
    EXPECT_GT(started->id(), 0u);
    Result<int> code = wait_for_exit(*started);
    ASSERT_TRUE(code.has_value()) << code.error().message;
    EXPECT_EQ(*code, c.code) << c.argv.back();
    EXPECT_FALSE(started->running());
    EXPECT_FALSE(wait_for_exit(*started).has_value());  // released
  }
}

TEST(ProcessWait, ProgramsThatCannotStart) {
  EXPECT_EQ(start_program({}).error().message, "no program to run");
  Result<StartedProgram> missing = start_program({"pm-no-such-program-here"});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "pm-no-such-program-here: No such file or directory");
}

TEST(ProcessWait, TheEditorsWaiterReapsItWhenItEnds) {
  Result<StartedProgram> started = start_program({"sleep", "0.2"});
  ASSERT_TRUE(started.has_value());
  const pid_t pid = pid_t(started->id());
  wait_for_external_editor(std::move(*started));
  // A child that ended but was not reaped stays as a zombie that signals
  // still reach; once the waiter has reaped it, there is no such process.
  bool reaped = false;
  for (int i = 0; i < 150 && !reaped; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    reaped = ::kill(pid, 0) < 0 && errno == ESRCH;
  }
  EXPECT_TRUE(reaped);
}

}  // namespace
}  // namespace pm::platform
