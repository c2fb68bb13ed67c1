#pragma once
// The automation server: TCP on 127.0.0.1, one JSON request object a line,
// one compact JSON reply a line. Its threads only read, check and pass
// requests on; the interface thread answers them between frames.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "base/channel.h"
#include "platform/loopback.h"
#include "ui/control/control.h"

namespace pm::app {

inline constexpr std::size_t kMaxControlLine = 4194304;
inline constexpr unsigned kMaxControlConnections = 16;

using RequestChannel = std::shared_ptr<Channel<control::ControlRequest>>;
// Asks the window for a frame; safe from any thread.
using WakeWindow = std::function<void()>;

struct ControlServerOptions {
  double reply_timeout_seconds = 60;
};

// Binds 127.0.0.1:port and serves it for the life of the process. Says on
// `err` whether it listens or could not bind; in the second case the channel
// it answers is closed and never carries a request.
RequestChannel start_control_server(std::uint16_t port, WakeWindow wake, std::ostream& err);

// Serves an already bound listener (tests bind port 0).
RequestChannel serve_control_listener(platform::LoopbackListener listener, WakeWindow wake,
                                      ControlServerOptions options = {});

// A connection-level error line: {"error": message, "ok": false} and a line feed.
std::string control_error_line(std::string_view message);

}  // namespace pm::app
