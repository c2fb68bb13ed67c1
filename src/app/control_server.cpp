#include "app/control_server.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "platform/thread_name.h"

namespace pm::app {

namespace {

// Requests passed to the window whose replies are not written yet: the
// process waits for them before it ends.
std::atomic<unsigned> g_requests_in_flight{0};

struct RequestInFlight {
  RequestInFlight() { g_requests_in_flight.fetch_add(1); }
  ~RequestInFlight() { g_requests_in_flight.fetch_sub(1); }
  RequestInFlight(const RequestInFlight&) = delete;
  RequestInFlight& operator=(const RequestInFlight&) = delete;
};

using platform::LoopbackListener;
using platform::LoopbackSocket;

using Counter = std::shared_ptr<std::atomic<unsigned>>;

constexpr std::size_t kReadBuffer = 8192;

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Valid UTF-8 without white space at either end.
std::string_view trim_unicode(std::string_view s) {
  while (!s.empty()) {
    utf8::Decoded d = utf8::decode(s, 0);
    if (!is_unicode_space(d.cp)) break;
    s.remove_prefix(d.size);
  }
  while (!s.empty()) {
    std::size_t prev = utf8::prev_char(s, s.size());
    if (!is_unicode_space(utf8::decode(s, prev).cp)) break;
    s.remove_suffix(s.size() - prev);
  }
  return s;
}

// Reads lines from one connection through a fixed buffer.
class LineReader {
 public:
  LineReader(LoopbackSocket& socket, std::chrono::milliseconds idle) : socket_(socket), idle_(idle) {}

  enum class Status { Line, End, TooLong, Failed, Idle };
  struct Next {
    Status status;
    std::string text;  // the line, or the read failure's description
  };

  // The idle time bounds a whole line, not each read: a client sending a
  // byte now and then would otherwise hold its slot for ever.
  Next next() {
    const auto deadline = std::chrono::steady_clock::now() + idle_;
    for (;;) {
      std::size_t nl = pending_.find('\n', scanned_);
      if (nl != std::string::npos) {
        // The limit counts every byte before the line feed, a carriage return too.
        if (nl > kMaxControlLine) return {Status::TooLong, {}};
        std::string line = pending_.substr(0, nl);
        pending_.erase(0, nl + 1);
        scanned_ = 0;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return {Status::Line, std::move(line)};
      }
      scanned_ = pending_.size();
      if (pending_.size() > kMaxControlLine) return {Status::TooLong, {}};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return {Status::Idle, {}};
      auto got = socket_.read_within(std::span<char>(buffer_, kReadBuffer), left);
      if (!got) return {Status::Failed, got.error().message};
      if (!*got) return {Status::Idle, {}};
      const std::size_t n = **got;
      if (n == 0) {
        if (pending_.empty()) return {Status::End, {}};
        // The stream's last line may end without a line feed.
        std::string line = std::move(pending_);
        pending_.clear();
        scanned_ = 0;
        return {Status::Line, std::move(line)};
      }
      pending_.append(buffer_, n);
    }
  }

 private:
  LoopbackSocket& socket_;
  std::chrono::milliseconds idle_;
  std::string pending_;
  std::size_t scanned_ = 0;  // bytes of pending_ known to hold no line feed
  char buffer_[kReadBuffer];
};

// How often a connection waiting for its reply looks whether the window
// still holds the request.
constexpr auto kDroppedRequestCheck = std::chrono::milliseconds(200);

// The reply comes when the command ends, however long it runs (the export of
// a large merge takes minutes): a caller given up on would lose the result
// and its warnings while the command went on. Only a request the window let
// go of unanswered ends the wait without one.
std::optional<json::Value> wait_for_reply(const control::ReplyChannel& reply) {
  for (;;) {
    if (std::optional<json::Value> answer = reply->recv_timeout(kDroppedRequestCheck)) return answer;
    if (reply.use_count() > 1) continue;
    // Nobody else holds the channel: whatever was sent before the request
    // was let go of is in it now.
    std::atomic_thread_fence(std::memory_order_acquire);
    return reply->try_recv();
  }
}

void serve_control_connection(LoopbackSocket socket, const RequestChannel& requests, const WakeWindow& wake,
                              const ControlServerOptions& options) {
  // A client that connected and closed again asks nothing: its slot is free
  // at once, without looking it up in the kernel's tables (slow with
  // thousands of connections just closed).
  if (socket.peer_left_without_a_word()) return;
  // Anyone on the machine can reach the loopback port; only the user who
  // runs the program may drive it.
  if (!socket.peer_is_same_user()) {
    (void)socket.write_all(control_error_line("control connection refused: the client runs as another user"));
    return;
  }
  auto reading = socket.duplicate();
  if (!reading) return;
  const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::duration<double>(options.idle_timeout_seconds));
  LineReader reader(*reading, idle);
  for (;;) {
    LineReader::Next next = reader.next();
    switch (next.status) {
      case LineReader::Status::End:
        return;
      case LineReader::Status::Idle:
        (void)socket.write_all(control_error_line("idle for too long; closing the connection"));
        return;
      case LineReader::Status::TooLong:
        (void)socket.write_all(control_error_line(
            cat("request line longer than ", kMaxControlLine, " bytes; closing the connection")));
        return;
      case LineReader::Status::Failed:
        (void)socket.write_all(control_error_line(next.text));
        return;
      case LineReader::Status::Line:
        break;
    }
    if (!utf8::is_valid(next.text)) {
      (void)socket.write_all(
          control_error_line("not a control request (invalid UTF-8); closing the connection"));
      return;
    }
    std::string_view text = trim_unicode(next.text);
    if (text.empty()) continue;
    auto parsed = json::parse(text);
    if (!parsed) {
      (void)socket.write_all(
          control_error_line(cat("bad JSON (", parsed.error().message,
                                 "); expected one JSON request object per line; closing the connection")));
      return;
    }
    if (!parsed->is_object()) {
      (void)socket.write_all(
          control_error_line("not a control request (expected a JSON object); closing the connection"));
      return;
    }
    const json::Value* method = parsed->find("method");
    if (!method || !method->is_string()) {
      (void)socket.write_all(
          control_error_line("not a control request (missing string `method`); closing the connection"));
      return;
    }
    const json::Value* id_member = parsed->find("id");
    json::Value id = id_member ? *id_member : json::Value();
    const json::Value* params = parsed->find("params");
    auto reply = make_channel<json::Value>();
    control::ControlRequest request{method->as_string(), params ? *params : json::Value(json::Object{}),
                                    reply};
    const RequestInFlight counted;
    if (!requests->send(std::move(request))) return;
    if (wake) wake();
    std::optional<json::Value> answer = wait_for_reply(reply);
    reply->close();
    json::Value out = answer ? std::move(*answer) : control::reply_error("timeout");
    if (out.is_object()) out["id"] = std::move(id);
    if (!socket.write_all(json::to_compact(out) + "\n")) return;
  }
}

void accept_control_connections(LoopbackListener listener, RequestChannel requests, WakeWindow wake,
                                ControlServerOptions options) {
  Counter active = std::make_shared<std::atomic<unsigned>>(0);
  for (;;) {
    auto accepted = listener.accept();
    if (!accepted) continue;
    if (active->fetch_add(1) >= kMaxControlConnections) {
      active->fetch_sub(1);
      (void)accepted->write_all(control_error_line("too many control connections"));
      continue;
    }
    try {
      std::thread([socket = std::move(*accepted), requests, wake, options, active]() mutable {
        platform::set_current_thread_name("pm-control-conn");
        try {
          serve_control_connection(std::move(socket), requests, wake, options);
        } catch (...) {
          // A bug in one connection ends that connection only.
        }
        active->fetch_sub(1);
      }).detach();
    } catch (...) {
      // No thread could be started: stop accepting.
      active->fetch_sub(1);
      return;
    }
  }
}

}  // namespace

void wait_for_control_replies(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (g_requests_in_flight.load() != 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string control_error_line(std::string_view message) {
  json::Object o;
  o.emplace("error", json::Value(std::string(message)));
  o.emplace("ok", json::Value(false));
  return json::to_compact(json::Value(std::move(o))) + "\n";
}

RequestChannel serve_control_listener(LoopbackListener listener, WakeWindow wake,
                                      ControlServerOptions options) {
  RequestChannel requests = make_channel<control::ControlRequest>();
  std::thread([listener = std::move(listener), requests, wake = std::move(wake), options]() mutable {
    platform::set_current_thread_name("pm-control");
    try {
      accept_control_connections(std::move(listener), requests, std::move(wake), options);
    } catch (...) {
    }
  }).detach();
  return requests;
}

std::optional<LoopbackListener> bind_control_port(std::uint16_t port, std::ostream& err) {
  auto listener = LoopbackListener::bind(port);
  if (!listener) {
    err << "pressmere: control server failed to bind 127.0.0.1:" << port << ": " << listener.error().message
        << "\n";
    err.flush();
    return std::nullopt;
  }
  return std::move(*listener);
}

RequestChannel start_control_server(LoopbackListener listener, WakeWindow wake, std::ostream& err) {
  err << "pressmere: control server listening on 127.0.0.1:" << listener.port() << "\n";
  err.flush();
  return serve_control_listener(std::move(listener), std::move(wake));
}

RequestChannel start_control_server(std::uint16_t port, WakeWindow wake, std::ostream& err) {
  auto listener = bind_control_port(port, err);
  if (!listener) {
    RequestChannel closed = make_channel<control::ControlRequest>();
    closed->close();
    return closed;
  }
  return start_control_server(std::move(*listener), std::move(wake), err);
}

}  // namespace pm::app
