#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/loopback.h"

namespace pm::platform {

namespace {

std::string system_error_text(int code) { return std::strerror(code); }

// A hex field of the kernel's table: at most 16 digits.
std::optional<std::uint64_t> hex_value(std::string_view text) {
  if (text.empty() || text.size() > 16) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                   : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint64_t>(d);
  }
  return v;
}

// "0100007F:1F90" (IPv4) or 32 hex digits and a port (IPv6): the kernel
// prints each 32-bit word of the address as a native integer, so copying the
// words back gives the address bytes in network order.
std::optional<TcpEndpoint> parse_endpoint(std::string_view text) {
  auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view addr = text.substr(0, colon);
  auto port = hex_value(text.substr(colon + 1));
  if (!port || *port > 0xFFFF) return std::nullopt;
  if (addr.size() != 8 && addr.size() != 32) return std::nullopt;
  unsigned char bytes[16] = {};
  for (std::size_t w = 0; w < addr.size() / 8; ++w) {
    auto word = hex_value(addr.substr(w * 8, 8));
    if (!word) return std::nullopt;
    auto native = static_cast<std::uint32_t>(*word);
    std::memcpy(bytes + w * 4, &native, 4);
  }
  TcpEndpoint e;
  e.port = static_cast<std::uint16_t>(*port);
  if (addr.size() == 8) {
    std::memcpy(&e.address, bytes, 4);
    return e;
  }
  static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  if (std::memcmp(bytes, kMapped, 12) != 0) return std::nullopt;
  std::memcpy(&e.address, bytes + 12, 4);
  return e;
}

bool same(const TcpEndpoint& a, const TcpEndpoint& b) { return a.address == b.address && a.port == b.port; }

std::string read_whole(const char* path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

LoopbackSocket& LoopbackSocket::operator=(LoopbackSocket&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

Result<std::size_t> LoopbackSocket::read(std::span<char> buffer) {
  for (;;) {
    ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return Err(system_error_text(errno));
  }
}

Result<std::optional<std::size_t>> LoopbackSocket::read_within(std::span<char> buffer,
                                                               std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT32_MAX)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Err(system_error_text(errno));
    }
    if (ready == 0) return std::optional<std::size_t>();
    auto n = read(buffer);
    if (!n) return Err(std::move(n.error()));
    return std::optional<std::size_t>(*n);
  }
}

Result<void> LoopbackSocket::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Err(system_error_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return Ok();
}

Result<LoopbackSocket> LoopbackSocket::duplicate() const {
  int fd = ::dup(fd_);
  if (fd < 0) return Err(system_error_text(errno));
  return LoopbackSocket(fd);
}

void LoopbackSocket::shutdown_write() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

void LoopbackSocket::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool LoopbackSocket::peer_is_same_user() const {
  sockaddr_in mine{}, theirs{};
  socklen_t len = sizeof mine;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&mine), &len) != 0 || mine.sin_family != AF_INET)
    return false;
  len = sizeof theirs;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&theirs), &len) != 0 || theirs.sin_family != AF_INET)
    return false;
  // The peer's socket is the row whose local end is our remote end.
  TcpEndpoint local{theirs.sin_addr.s_addr, ntohs(theirs.sin_port)};
  TcpEndpoint remote{mine.sin_addr.s_addr, ntohs(mine.sin_port)};
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    if (auto uid = tcp_table_owner(read_whole(table), local, remote)) return *uid == ::geteuid();
  }
  return false;
}

bool LoopbackSocket::peer_left_without_a_word() const {
  char byte = 0;
  for (;;) {
    const ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    return n == 0;
  }
}

Result<LoopbackListener> LoopbackListener::bind(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Err(system_error_text(errno));
  LoopbackListener l;
  l.socket_ = LoopbackSocket(fd);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int on = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return Err(system_error_text(errno));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return Err(system_error_text(errno));
  if (::listen(fd, 64) != 0) return Err(system_error_text(errno));
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  l.port_ = ntohs(addr.sin_port);
  return l;
}

Result<LoopbackSocket> LoopbackListener::accept() {
  for (;;) {
    int fd = ::accept4(socket_.fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return LoopbackSocket(fd);
    if (errno != EINTR) return Err(system_error_text(errno));
  }
}

Result<LoopbackSocket> connect_loopback(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Err(system_error_text(errno));
  LoopbackSocket s(fd);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    return Err(system_error_text(errno));
  return s;
}

std::optional<std::uint32_t> tcp_table_owner(std::string_view table, TcpEndpoint local, TcpEndpoint remote) {
  std::size_t pos = table.find('\n');  // the heading
  while (pos != std::string_view::npos && pos < table.size()) {
    std::size_t end = table.find('\n', pos + 1);
    std::string_view line = table.substr(pos + 1, end == std::string_view::npos ? end : end - pos - 1);
    pos = end;
    // sl local rem st tx:rx tr:when retrnsmt uid ...
    std::string_view fields[8];
    std::size_t n = 0, i = 0;
    while (n < 8) {
      while (i < line.size() && line[i] == ' ') ++i;
      if (i >= line.size()) break;
      std::size_t j = line.find(' ', i);
      if (j == std::string_view::npos) j = line.size();
      fields[n++] = line.substr(i, j - i);
      i = j;
    }
    if (n < 8) continue;
    auto l = parse_endpoint(fields[1]);
    auto r = parse_endpoint(fields[2]);
    if (!l || !r || !same(*l, local) || !same(*r, remote)) continue;
    std::uint32_t uid = 0;
    for (char c : fields[7]) {
      if (c < '0' || c > '9') return std::nullopt;
      uid = uid * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return uid;
  }
  return std::nullopt;
}

}  // namespace pm::platform
#endif
