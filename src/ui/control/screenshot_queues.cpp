#include "ui/control/screenshot_queues.h"

#include <algorithm>

#include "ui/records/control_replies.h"

namespace pm {

void expire_pending_screenshots(std::vector<PendingScreenshot>& pending, double now_ms) {
  std::erase_if(pending, [&](PendingScreenshot& p) {
    if (p.deadline > now_ms) return false;
    if (p.reply) control::send_control_reply(p.reply, control_error_reply_text(kNoFramePresented));
    return true;
  });
}

void dispatch_screenshot_requests(std::vector<ScreenshotRequest>& requests, double now_ms,
                                  const std::function<void(std::uint64_t token)>& ask_window) {
  std::erase_if(requests, [&](ScreenshotRequest& r) {
    ++r.frames;
    if (r.frames < 3 || now_ms < r.due) return false;
    if (ask_window) ask_window(r.token);
    return true;
  });
}

}  // namespace pm
