#include "engine/progress.h"

#include <utility>

#include "engine/engine.h"

namespace pm {

namespace {
constexpr std::chrono::milliseconds kReportEvery{50};
}  // namespace

ProgressReport::ProgressReport(const Engine& engine, std::string what, std::uint64_t total)
    : hook_(engine.progress ? &engine.progress : nullptr),
      what_(std::move(what)),
      total_(total),
      next_(std::chrono::steady_clock::now()) {}

bool ProgressReport::step(std::uint64_t done) {
  if (stopped_ || !hook_) return !stopped_;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_) return true;
  stopped_ = !(*hook_)(what_, done, total_);
  // The hook's own time (a frame drawn) is not counted against the work.
  next_ = std::chrono::steady_clock::now() + kReportEvery;
  return !stopped_;
}

}  // namespace pm
