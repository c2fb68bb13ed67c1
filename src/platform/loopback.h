#pragma once
// TCP on the loopback interface: a listener on 127.0.0.1, its accepted
// sockets, and who is on the other end of one. Sockets are move-only and
// close themselves.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"

namespace pm::platform {

class LoopbackSocket {
 public:
  LoopbackSocket() = default;
  explicit LoopbackSocket(int fd) : fd_(fd) {}
  LoopbackSocket(LoopbackSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  LoopbackSocket& operator=(LoopbackSocket&& other) noexcept;
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;
  ~LoopbackSocket() { close(); }

  bool valid() const { return fd_ >= 0; }
  // Some bytes, 0 at the end of the stream; interruptions are retried. The
  // error is the system's description of the failure.
  Result<std::size_t> read(std::span<char> buffer);
  // The same, waiting at most `timeout` for the first byte: none when
  // nothing came in that time.
  Result<std::optional<std::size_t>> read_within(std::span<char> buffer, std::chrono::milliseconds timeout);
  Result<void> write_all(std::string_view bytes);
  // A second handle to the same connection.
  Result<LoopbackSocket> duplicate() const;
  // No more writes from this side (the peer reads the end of the stream).
  void shutdown_write();
  void close();

  // True when the process on the other end runs as this process's user. The
  // kernel's tables are asked; a peer that cannot be found counts as another
  // user.
  bool peer_is_same_user() const;
  // True when the peer has already closed its end and sent nothing: the
  // stream's end is all there is to read now. Does not wait.
  bool peer_left_without_a_word() const;

 private:
  friend class LoopbackListener;
  int fd_ = -1;
};

class LoopbackListener {
 public:
  // Binds 127.0.0.1:port (0 picks a free port) and listens. The address is
  // reused, so a restart binds while connections of the last run linger in
  // TIME_WAIT; a port another process listens on is still refused. The
  // error is the system's description of the failure.
  static Result<LoopbackListener> bind(std::uint16_t port);
  Result<LoopbackSocket> accept();
  std::uint16_t port() const { return port_; }

 private:
  LoopbackSocket socket_;
  std::uint16_t port_ = 0;
};

// A client connection to 127.0.0.1:port.
Result<LoopbackSocket> connect_loopback(std::uint16_t port);

// The owner of the socket whose local end is `local` and remote end `remote`
// (IPv4 addresses in network order, ports in host order), read from the
// text of the kernel's TCP tables ("/proc/net/tcp" and "/proc/net/tcp6"
// rows; IPv4-mapped IPv6 rows count as IPv4). None when no row matches.
struct TcpEndpoint {
  std::uint32_t address = 0;
  std::uint16_t port = 0;
};
std::optional<std::uint32_t> tcp_table_owner(std::string_view table, TcpEndpoint local, TcpEndpoint remote);

}  // namespace pm::platform
