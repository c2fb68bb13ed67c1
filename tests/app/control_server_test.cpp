#include "app/control_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "base/json/writer.h"

namespace pm::app {
namespace {

using platform::LoopbackSocket;

// The interface thread's stand-in: answers every request with its method,
// "slow" ones late, and lets go of "silent" ones unanswered.
struct Server {
  RequestChannel requests;
  std::uint16_t port = 0;
  std::atomic<bool> stop{false};
  std::thread answering;

  explicit Server(double idle = kControlIdleSeconds) {
    auto listener = platform::LoopbackListener::bind(0);
    EXPECT_TRUE(listener.has_value());
    port = listener->port();
    requests = serve_control_listener(std::move(*listener), nullptr, ControlServerOptions{idle});
    answering = std::thread([this] {
      while (!stop) {
        auto r = requests->recv_timeout(std::chrono::milliseconds(20));
        if (!r || r->method == "silent") continue;
        // A long command: well past the time a caller was once given up on.
        if (r->method == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        json::Object result;
        result.emplace("method", json::Value(r->method));
        result.emplace("params", r->params);
        (void)control::send_control_reply(r->reply, control::reply_ok(json::Value(std::move(result))));
      }
    });
  }
  ~Server() {
    stop = true;
    answering.join();
  }
};

// Reads lines until `n` arrived or the peer closed; true when it closed.
bool read_lines(LoopbackSocket& s, std::vector<std::string>& lines, std::size_t n) {
  std::string pending;
  char buf[4096];
  for (;;) {
    while (lines.size() < n) {
      auto nl = pending.find('\n');
      if (nl == std::string::npos) break;
      lines.push_back(pending.substr(0, nl));
      pending.erase(0, nl + 1);
    }
    if (lines.size() >= n) return false;
    auto got = s.read(std::span<char>(buf, sizeof buf));
    if (!got || *got == 0) return true;
    pending.append(buf, *got);
  }
}

std::vector<std::string> exchange(std::uint16_t port, const std::string& bytes, std::size_t replies,
                                  bool* closed = nullptr) {
  auto s = platform::connect_loopback(port);
  EXPECT_TRUE(s.has_value());
  EXPECT_TRUE(s->write_all(bytes).has_value());
  std::vector<std::string> lines;
  bool c = read_lines(*s, lines, replies);
  if (closed) {
    // After the expected lines, a further request is answered unless the
    // server closed the connection.
    if (!c) {
      (void)s->write_all("{\"method\":\"probe\"}\n");
      std::vector<std::string> more;
      c = read_lines(*s, more, 1) || more.empty();
    }
    *closed = c;
  }
  return lines;
}

TEST(ControlServer, LinesAndReplies) {
  Server server;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> want;
    bool closes;
  } cases[] = {
      {"id and params echoed; members sorted",
       "{\"method\":\"m\",\"id\":7,\"params\":[1]}\n",
       {R"({"id":7,"ok":true,"result":{"method":"m","params":[1]}})"},
       false},
      {"no id gives null, no params an empty object",
       "{\"method\":\"m\"}\r\n",
       {R"({"id":null,"ok":true,"result":{"method":"m","params":{}}})"},
       false},
      {"null params stay null; a string id comes back",
       "{\"method\":\"m\",\"params\":null,\"id\":\"a\"}\n",
       {R"({"id":"a","ok":true,"result":{"method":"m","params":null}})"},
       false},
      {"blank lines get no reply",
       "\n  \t \n\u00a0\n{\"method\":\"m\",\"id\":1}\n",
       {R"({"id":1,"ok":true,"result":{"method":"m","params":{}}})"},
       false},
      {"two in one packet, in order",
       "{\"method\":\"a\",\"id\":1}\n{\"method\":\"b\",\"id\":2}\n",
       {R"({"id":1,"ok":true,"result":{"method":"a","params":{}}})",
        R"({"id":2,"ok":true,"result":{"method":"b","params":{}}})"},
       false},
      {"an array",
       "[1]\n",
       {R"({"error":"not a control request (expected a JSON object); closing the connection","ok":false})"},
       true},
      {"no method",
       "{\"method\":3}\n",
       {R"({"error":"not a control request (missing string `method`); closing the connection","ok":false})"},
       true},
      {"bad UTF-8",
       "{\"method\":\"\xff\"}\n",
       {R"({"error":"not a control request (invalid UTF-8); closing the connection","ok":false})"},
       true},
  };
  for (const auto& c : cases) {
    bool closed = false;
    auto lines = exchange(server.port, c.bytes, c.want.size(), &closed);
    EXPECT_EQ(lines, c.want) << c.name;
    EXPECT_EQ(closed, c.closes) << c.name;
  }
  // Bad JSON names the reader's complaint.
  auto lines = exchange(server.port, "{\"method\":\n", 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind(R"({"error":"bad JSON ()", 0), 0u) << lines[0];
  EXPECT_NE(
      lines[0].find("); expected one JSON request object per line; closing the connection\",\"ok\":false}"),
      std::string::npos);
}

TEST(ControlServer, LastLineWithoutLineFeedIsAnswered) {
  Server server;
  auto s = platform::connect_loopback(server.port);
  ASSERT_TRUE(s.has_value());
  ASSERT_TRUE(s->write_all("{\"method\":\"m\",\"id\":5}").has_value());
  s->shutdown_write();
  std::vector<std::string> lines;
  read_lines(*s, lines, 1);
  EXPECT_EQ(lines, (std::vector<std::string>{R"({"id":5,"ok":true,"result":{"method":"m","params":{}}})"}));
}

TEST(ControlServer, LineLimitCountsTheCarriageReturn) {
  Server server;
  std::string head = "{\"method\":\"m\",\"id\":1}";
  std::string line = head + std::string(kMaxControlLine - head.size(), ' ');
  ASSERT_EQ(line.size(), kMaxControlLine);
  auto ok = exchange(server.port, line + "\n", 1);
  EXPECT_EQ(ok, (std::vector<std::string>{R"({"id":1,"ok":true,"result":{"method":"m","params":{}}})"}));
  bool closed = false;
  auto refused = exchange(server.port, line + "\r\n", 1, &closed);
  EXPECT_EQ(refused,
            (std::vector<std::string>{
                R"({"error":"request line longer than 4194304 bytes; closing the connection","ok":false})"}));
  EXPECT_TRUE(closed);
}

// A client that connects and closes again frees its slot at once: the server
// tells it apart from one that is still there or that sent something.
TEST(ControlServer, APeerThatLeftWithoutAWordIsToldApart) {
  auto listener = platform::LoopbackListener::bind(0);
  ASSERT_TRUE(listener.has_value());
  auto accepted_from = [&](auto act) {
    auto client = platform::connect_loopback(listener->port());
    EXPECT_TRUE(client.has_value());
    auto served = listener->accept();
    EXPECT_TRUE(served.has_value());
    act(*client);
    // The peer's end reaches this side within a moment on loopback.
    bool left = false;
    for (int i = 0; i < 100 && !left; ++i) {
      left = served->peer_left_without_a_word();
      if (!left) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return left;
  };
  EXPECT_FALSE(accepted_from([](LoopbackSocket&) {}));  // still connected
  EXPECT_FALSE(accepted_from([](LoopbackSocket& c) {
    (void)c.write_all("{\"method\":\"m\"}\n");
    c.close();
  }));                                                               // a request, then gone
  EXPECT_TRUE(accepted_from([](LoopbackSocket& c) { c.close(); }));  // gone without a word
}

TEST(ControlServer, SixteenConnectionsAtOnce) {
  Server server;
  std::vector<LoopbackSocket> open;
  for (int i = 0; i < 16; ++i) {
    auto s = platform::connect_loopback(server.port);
    ASSERT_TRUE(s.has_value());
    // A round trip proves the connection is being served.
    ASSERT_TRUE(s->write_all("{\"method\":\"m\"}\n").has_value());
    std::vector<std::string> lines;
    read_lines(*s, lines, 1);
    ASSERT_EQ(lines.size(), 1u);
    open.push_back(std::move(*s));
  }
  bool closed = false;
  auto refused = exchange(server.port, "", 1, &closed);
  EXPECT_EQ(refused, (std::vector<std::string>{R"({"error":"too many control connections","ok":false})"}));
  EXPECT_TRUE(closed);
  // A slot frees when a connection ends.
  open.pop_back();
  std::vector<std::string> lines;
  for (int attempt = 0; attempt < 50 && lines.empty(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    lines = exchange(server.port, "{\"method\":\"m\"}\n", 1);
    if (!lines.empty() && lines[0].find("too many") != std::string::npos) lines.clear();
  }
  EXPECT_EQ(lines,
            (std::vector<std::string>{R"({"id":null,"ok":true,"result":{"method":"m","params":{}}})"}));
}

TEST(ControlServer, IdleConnectionsAreClosedAndFreeTheirSlots) {
  EXPECT_EQ(kControlIdleSeconds, 60);
  Server server(0.5);
  // Sixteen clients that connect and say nothing hold every slot...
  std::vector<LoopbackSocket> idle;
  for (int i = 0; i < 16; ++i) {
    auto s = platform::connect_loopback(server.port);
    ASSERT_TRUE(s.has_value());
    idle.push_back(std::move(*s));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  bool closed = false;
  EXPECT_EQ(exchange(server.port, "", 1, &closed),
            (std::vector<std::string>{R"({"error":"too many control connections","ok":false})"}));
  // ...until the idle time is over: each is told why and closed.
  const auto start = std::chrono::steady_clock::now();
  for (auto& s : idle) {
    std::vector<std::string> lines;
    EXPECT_TRUE(read_lines(s, lines, 2));
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{R"({"error":"idle for too long; closing the connection","ok":false})"}));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  std::vector<std::string> lines;
  for (int attempt = 0; attempt < 50 && lines.empty(); ++attempt) {
    lines = exchange(server.port, "{\"method\":\"m\"}\n", 1);
    if (!lines.empty() && lines[0].find("too many") != std::string::npos) lines.clear();
    if (lines.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(lines,
            (std::vector<std::string>{R"({"id":null,"ok":true,"result":{"method":"m","params":{}}})"}));
}

TEST(ControlServer, AClientTricklingOneLineIsClosedWhenTheIdleTimeIsOver) {
  Server server(0.5);
  auto s = platform::connect_loopback(server.port);
  ASSERT_TRUE(s.has_value());
  const auto start = std::chrono::steady_clock::now();
  bool closed = false;
  for (int i = 0; i < 20 && !closed; ++i) {
    closed = !s->write_all("{").has_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(900)) break;
  }
  std::vector<std::string> lines;
  EXPECT_TRUE(read_lines(*s, lines, 2));
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{R"({"error":"idle for too long; closing the connection","ok":false})"}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// Asking twenty times within each idle time, longer in all than one: on a
// busy machine a pause between two requests stays far below the limit.
TEST(ControlServer, AClientThatKeepsAskingIsNotIdle) {
  constexpr double kIdle = 1.0;
  Server server(kIdle);
  auto s = platform::connect_loopback(server.port);
  ASSERT_TRUE(s.has_value());
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; std::chrono::steady_clock::now() - start < std::chrono::duration<double>(kIdle * 1.5);
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(s->write_all("{\"method\":\"m\",\"id\":" + std::to_string(i) + "}\n").has_value());
    std::vector<std::string> lines;
    EXPECT_FALSE(read_lines(*s, lines, 1));
    ASSERT_EQ(lines, (std::vector<std::string>{"{\"id\":" + std::to_string(i) +
                                               R"(,"ok":true,"result":{"method":"m","params":{}}})"}));
  }
}

// A request the window lets go of unanswered still gets its reply, and the
// connection goes on.
TEST(ControlServer, ARequestDroppedUnansweredIsAnsweredAndTheConnectionGoesOn) {
  Server server;
  auto lines =
      exchange(server.port, "{\"method\":\"silent\",\"id\":{\"k\":1}}\n{\"method\":\"m\",\"id\":2}\n", 2);
  EXPECT_EQ(lines, (std::vector<std::string>{R"({"error":"timeout","id":{"k":1},"ok":false})",
                                             R"({"id":2,"ok":true,"result":{"method":"m","params":{}}})"}));
}

// A command that runs long (the export of a large merge) is answered when it
// ends, with its result, however long that takes; the next request waits
// for it.
TEST(ControlServer, ALongCommandIsAnsweredWhenItEnds) {
  Server server;
  const auto started = std::chrono::steady_clock::now();
  auto lines = exchange(server.port, "{\"method\":\"slow\",\"id\":1}\n{\"method\":\"m\",\"id\":2}\n", 2);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
  EXPECT_EQ(lines, (std::vector<std::string>{R"({"id":1,"ok":true,"result":{"method":"slow","params":{}}})",
                                             R"({"id":2,"ok":true,"result":{"method":"m","params":{}}})"}));
}

TEST(ControlServer, SecondBindFailsAndSaysSo) {
  auto first = platform::LoopbackListener::bind(0);
  ASSERT_TRUE(first.has_value());
  std::ostringstream err;
  RequestChannel ch = start_control_server(first->port(), nullptr, err);
  EXPECT_EQ(
      err.str().rfind(
          "pressmere: control server failed to bind 127.0.0.1:" + std::to_string(first->port()) + ": ", 0),
      0u)
      << err.str();
  EXPECT_TRUE(ch->closed());
}

TEST(ControlServer, TcpTableOwner) {
  // 127.0.0.1:40000 -> 127.0.0.1:8080 owned by uid 1000, once as IPv4 and
  // once as an IPv4-mapped IPv6 row; a TIME_WAIT row of another pair.
  const std::string v4 =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1 1\n"
      "   1: 0100007F:9C40 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1000        0 2 1\n"
      "   2: 0100007F:9C41 0100007F:1F90 06 00000000:00000000 00:00000000 00000000     0        0 0 3\n";
  const std::string v6 =
      "  sl  local_address                         remote_address                        st tx_queue "
      "rx_queue tr "
      "tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0000000000000000FFFF00000100007F:9C40 0000000000000000FFFF00000100007F:1F90 01 "
      "00000000:00000000 "
      "00:00000000 00000000    33        0 5 1\n";
  const std::uint32_t lo = htonl(0x7F000001);
  platform::TcpEndpoint client{lo, 40000}, server{lo, 8080};
  EXPECT_EQ(platform::tcp_table_owner(v4, client, server), 1000u);
  EXPECT_EQ(platform::tcp_table_owner(v4, server, client), std::nullopt);  // the listener row has no peer
  EXPECT_EQ(platform::tcp_table_owner(v4, platform::TcpEndpoint{lo, 40001}, server), 0u);
  EXPECT_EQ(platform::tcp_table_owner(v6, client, server), 33u);
  EXPECT_EQ(platform::tcp_table_owner("", client, server), std::nullopt);
}

}  // namespace
}  // namespace pm::app
