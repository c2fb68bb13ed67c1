#pragma once
// The automation server: TCP on 127.0.0.1, one JSON request object a line,
// one compact JSON reply a line. Its threads only read, check and pass
// requests on; the interface thread answers them between frames.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "base/channel.h"
#include "platform/loopback.h"
#include "ui/control/control.h"

namespace pm::app {

inline constexpr std::size_t kMaxControlLine = 4194304;
inline constexpr unsigned kMaxControlConnections = 16;
// A connection that sends no whole line for this long is closed, so idle or
// trickling clients cannot hold every connection slot.
inline constexpr double kControlIdleSeconds = 60;

using RequestChannel = std::shared_ptr<Channel<control::ControlRequest>>;
// Asks the window for a frame; safe from any thread.
using WakeWindow = std::function<void()>;

struct ControlServerOptions {
  double idle_timeout_seconds = kControlIdleSeconds;
};

// Binds 127.0.0.1:port; says on `err` when it cannot.
std::optional<platform::LoopbackListener> bind_control_port(std::uint16_t port, std::ostream& err);

// Serves a listener `bind_control_port` made for the life of the process,
// and says on `err` that it listens.
RequestChannel start_control_server(platform::LoopbackListener listener, WakeWindow wake, std::ostream& err);
// Binds and serves. When the port cannot be bound the channel it answers
// is closed and never carries a request.
RequestChannel start_control_server(std::uint16_t port, WakeWindow wake, std::ostream& err);

// Serves an already bound listener (tests bind port 0).
RequestChannel serve_control_listener(platform::LoopbackListener listener, WakeWindow wake,
                                      ControlServerOptions options = {});

// Waits, at most `limit`, until every request passed to the window has had
// its reply written (the program ends right after).
void wait_for_control_replies(std::chrono::milliseconds limit);
// A connection-level error line: {"error": message, "ok": false} and a line feed.
std::string control_error_line(std::string_view message);

}  // namespace pm::app
