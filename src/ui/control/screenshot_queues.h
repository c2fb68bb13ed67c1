#pragma once
// The two queues behind a deferred automation screenshot: requests still to
// be sent to the window, and replies still waiting for their picture. The
// window only captures frames it presents, so a request waits at least three
// frames and its due time, and a reply gives up after its deadline. Times
// are milliseconds since 1970.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/control/control.h"

namespace pm {

struct ScreenshotRequest {
  std::uint64_t token = 0;
  double due = 0;
  std::int32_t frames = 0;  // sweeps that have seen it
};

struct PendingScreenshot {
  control::ReplyChannel reply;
  std::optional<std::string> path;
  std::uint64_t token = 0;
  double deadline = 0;
};

inline constexpr std::string_view kNoFramePresented =
    "no frame was presented (screen locked or window hidden); use ui.render";

// Answers every reply whose deadline has come with the error above (a client
// that has gone is ignored) and removes it; the rest keep their order.
void expire_pending_screenshots(std::vector<PendingScreenshot>& pending, double now_ms);

// Counts one more sweep for every request; a request seen by three sweeps
// or more whose due time has come is handed to `ask_window` (which asks the
// window for a screenshot of its next presented frame carrying the token)
// and removed.
void dispatch_screenshot_requests(std::vector<ScreenshotRequest>& requests, double now_ms,
                                  const std::function<void(std::uint64_t token)>& ask_window);

}  // namespace pm
