#pragma once
// How far a long command has come: the command tells its steps to a
// `ProgressReport`, which passes the first on to the engine's hook and then
// at most one each twentieth of a second. The window's hook draws the progress and keeps the
// window alive; it answers false when the user asks to stop, and the command
// then fails without changing anything.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pm {

struct Engine;

// What is going on, the steps done and the steps in all; true to go on.
using ProgressHook = std::function<bool(std::string_view what, std::uint64_t done, std::uint64_t total)>;

class ProgressReport {
 public:
  // Without a hook on the engine every step goes on at once.
  ProgressReport(const Engine& engine, std::string what, std::uint64_t total);
  // False once the hook has answered false.
  bool step(std::uint64_t done);
  bool stopped() const { return stopped_; }

 private:
  const ProgressHook* hook_;
  std::string what_;
  std::uint64_t total_;
  std::chrono::steady_clock::time_point next_;
  bool stopped_ = false;
};

}  // namespace pm
