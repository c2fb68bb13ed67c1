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

// The accessors below are inlined even in the lightly optimised builds: a
// reader calls them once a number, in loops over whole files.
#if defined(__GNUC__)
#define PM_READ_INLINE [[gnu::always_inline]] inline
#else
#define PM_READ_INLINE inline
#endif

namespace pm {

using ByteView = std::span<const std::uint8_t>;

inline bool starts_with(ByteView b, std::string_view sig) {
  if (b.size() < sig.size()) return false;
  for (std::size_t i = 0; i < sig.size(); ++i)
    if (b[i] != static_cast<std::uint8_t>(sig[i])) return false;
  return true;
}

inline std::string_view as_chars(ByteView b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

PM_READ_INLINE std::uint16_t be16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
PM_READ_INLINE std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
PM_READ_INLINE std::uint64_t be64(const std::uint8_t* p) {
  return std::uint64_t{be32(p)} << 32 | be32(p + 4);
}
PM_READ_INLINE std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}
PM_READ_INLINE std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

enum class ByteOrder : std::uint8_t { Big, Little };

// The `size` bytes at `at` as one unsigned number (1, 2, 4 or 8 bytes), or
// nothing when any of them lies past the end, or for any other size: the
// size checked is the size read, so no caller can check one and read another.
// The form for loops over long arrays: the number in `out`, false for
// nothing (left unchanged).
PM_READ_INLINE bool read_uint_into(ByteView b, std::uint64_t at, std::uint64_t size, ByteOrder order,
                                   std::uint64_t& out) {
  if (at > b.size() || size > b.size() - at) return false;
  const std::uint8_t* p = b.data() + at;
  const bool big = order == ByteOrder::Big;
  switch (size) {
    case 1:
      out = p[0];
      return true;
    case 2:
      out = big ? be16(p) : le16(p);
      return true;
    case 4:
      out = big ? be32(p) : le32(p);
      return true;
    case 8:
      out = big ? be64(p) : std::uint64_t{le32(p + 4)} << 32 | le32(p);
      return true;
    default:
      return false;
  }
}
PM_READ_INLINE std::optional<std::uint64_t> read_uint(ByteView b, std::uint64_t at, std::uint64_t size,
                                                      ByteOrder order) {
  std::uint64_t v = 0;
  if (!read_uint_into(b, at, size, order, v)) return std::nullopt;
  return v;
}

// The number of T's size at `at`, or nothing past the end.
template <class T>
PM_READ_INLINE std::optional<T> read(ByteView b, std::uint64_t at, ByteOrder order = ByteOrder::Big) {
  static_assert(std::is_unsigned_v<T> &&
                (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
  if (at > b.size() || sizeof(T) > b.size() - at) return std::nullopt;
  const std::uint8_t* p = b.data() + at;
  const bool big = order == ByteOrder::Big;
  if constexpr (sizeof(T) == 1) return p[0];
  if constexpr (sizeof(T) == 2) return big ? be16(p) : le16(p);
  if constexpr (sizeof(T) == 4) return big ? be32(p) : le32(p);
  if constexpr (sizeof(T) == 8) return big ? be64(p) : std::uint64_t{le32(p + 4)} << 32 | le32(p);
}

// The byte at `at`, or -1 past the end: `read` for loops that step a byte
// at a time.
PM_READ_INLINE int read_byte(ByteView b, std::uint64_t at) { return at < b.size() ? b.data()[at] : -1; }

// The `n` bytes at `at`, or nothing when they do not all lie within.
PM_READ_INLINE std::optional<ByteView> read_bytes(ByteView b, std::uint64_t at, std::uint64_t n) {
  if (at > b.size() || n > b.size() - at) return std::nullopt;
  return b.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(n));
}

}  // namespace pm
