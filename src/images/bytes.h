#pragma once
// Byte views over placed files and the big- and little-endian reads their
// headers need. A reader of outside bytes takes its numbers through `read`,
// which checks exactly the bytes it returns; the pointer forms below are for
// rows whose extent was taken through it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace pm {

using ByteView = std::span<const std::uint8_t>;

inline bool starts_with(ByteView b, std::string_view sig) {
  if (b.size() < sig.size()) return false;
  for (std::size_t i = 0; i < sig.size(); ++i)
    if (b[i] != static_cast<std::uint8_t>(sig[i])) return false;
  return true;
}

inline std::string_view as_chars(ByteView b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

inline std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
inline std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
inline std::uint64_t be64(const std::uint8_t* p) { return std::uint64_t{be32(p)} << 32 | be32(p + 4); }
inline std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[1] << 8 | p[0]); }
inline std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

enum class ByteOrder : std::uint8_t { Big, Little };

// The `size` bytes at `at` as one unsigned number (1, 2, 4 or 8 bytes), or
// nothing when any of them lies past the end, or for any other size: the
// size checked is the size read, so no caller can check one and read another.
inline std::optional<std::uint64_t> read_uint(ByteView b, std::uint64_t at, std::uint64_t size,
                                              ByteOrder order) {
  if (!(size == 1 || size == 2 || size == 4 || size == 8)) return std::nullopt;
  if (at > b.size() || size > b.size() - at) return std::nullopt;
  const std::uint8_t* p = b.data() + at;
  std::uint64_t v = 0;
  for (std::uint64_t i = 0; i < size; ++i)
    v = order == ByteOrder::Big ? v << 8 | p[i] : v | std::uint64_t{p[i]} << (8 * i);
  return v;
}

// The number of T's size at `at`, or nothing past the end.
template <class T>
std::optional<T> read(ByteView b, std::uint64_t at, ByteOrder order = ByteOrder::Big) {
  static_assert(std::is_unsigned_v<T> && sizeof(T) <= 8);
  const auto v = read_uint(b, at, sizeof(T), order);
  if (!v) return std::nullopt;
  return static_cast<T>(*v);
}

// The `n` bytes at `at`, or nothing when they do not all lie within.
inline std::optional<ByteView> read_bytes(ByteView b, std::uint64_t at, std::uint64_t n) {
  if (at > b.size() || n > b.size() - at) return std::nullopt;
  return b.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(n));
}

}  // namespace pm
