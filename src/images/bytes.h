#pragma once
// Byte views over placed files and the big- and little-endian reads their
// headers need. Every read is bounds-checked by the caller first.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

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

}  // namespace pm
