// Running programs by argument list: output, exit codes, input, and the
// failure to start.

#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>

#ifndef _WIN32

namespace pm::platform {
namespace {

ProgramRun program(std::vector<std::string> argv, std::optional<std::string> input = std::nullopt,
                   bool c_locale = false) {
  return {std::move(argv), std::move(input), c_locale};
}

TEST(RunProgram, ArgumentsReachTheProgramUnchanged) {
  // Shell syntax in an argument is only text: nothing is expanded or run.
  auto r = run_program(program({"printf", "%s|", "a b", "$(echo hi)", ";", "'q'"}));
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_EQ(r->exit_code, 0);
  EXPECT_EQ(r->out, "a b|$(echo hi)|;|'q'|");
}

TEST(RunProgram, InputOutputAndExitCodes) {
  std::string big(1 << 20, 'x');  // larger than a pipe holds
  auto cat_run = run_program(program({"cat"}, big));
  ASSERT_TRUE(cat_run.has_value());
  EXPECT_EQ(cat_run->out.size(), big.size());

  auto failing = run_program(program({"sh", "-c", "echo oops >&2; exit 3"}));
  ASSERT_TRUE(failing.has_value());
  EXPECT_EQ(failing->exit_code, 3);
  EXPECT_EQ(failing->err, "oops\n");

  // A program that ignores its input must not stop this process.
  auto deaf = run_program(program({"true"}, big));
  ASSERT_TRUE(deaf.has_value());
  EXPECT_EQ(deaf->exit_code, 0);

  auto locale = run_program(program({"sh", "-c", "echo $LC_ALL"}, std::nullopt, true));
  ASSERT_TRUE(locale.has_value());
  EXPECT_EQ(locale->out, "C\n");
}

TEST(RunProgram, AProgramPastItsTimeLimitIsKilled) {
  // The child's own child holds the output open too: the whole group goes.
  ProgramRun run = program({"sh", "-c", "echo started; sleep 30 & sleep 30"});
  run.time_limit = std::chrono::milliseconds(300);
  const auto start = std::chrono::steady_clock::now();
  auto r = run_program(run);
  ASSERT_TRUE(r.has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(r->timed_out);
  EXPECT_EQ(r->exit_code, -1);
  EXPECT_EQ(r->out, "started\n");

  run = program({"sh", "-c", "echo quick"});
  run.time_limit = std::chrono::seconds(20);
  auto quick = run_program(run);
  ASSERT_TRUE(quick.has_value());
  EXPECT_FALSE(quick->timed_out);
  EXPECT_EQ(quick->out, "quick\n");
}

TEST(RunProgram, AMissingProgramIsAnError) {
  auto r = run_program(program({"pm-no-such-program-here"}));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "pm-no-such-program-here: No such file or directory");
  EXPECT_FALSE(run_program(program({})).has_value());
}

}  // namespace
}  // namespace pm::platform

#endif
