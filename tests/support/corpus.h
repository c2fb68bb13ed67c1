#pragma once
// Real files made by other programs live beside the project in
// ../shared/corpus. Tests that read them skip when that folder is absent.

#include <filesystem>
#include <optional>
#include <string>

namespace pm::test {

// The corpus folder, or none when it is not there.
std::optional<std::filesystem::path> corpus_dir();

// Reads a whole file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& p);

}  // namespace pm::test

// Skips the current test with a message when the corpus is missing; binds
// `var` to the corpus folder otherwise.
// clang-format off
#define PM_REQUIRE_CORPUS(var)                                               \
  auto var##_opt = ::pm::test::corpus_dir();                                 \
  if (!var##_opt) GTEST_SKIP() << "../shared/corpus not found; skipping";    \
  const std::filesystem::path var = *var##_opt
// clang-format on
