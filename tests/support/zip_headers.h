#pragma once
// Finds and patches the headers of one entry of a ZIP archive in memory, to
// make damaged archives and false size claims from good ones.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace pm::test {

// Offsets of an entry's local and central headers, found by its name.
inline std::size_t local_header(const std::string& zip, std::string_view name) {
  for (std::size_t at = zip.find("PK\x03\x04"); at != std::string::npos; at = zip.find("PK\x03\x04", at + 4))
    if (zip.compare(at + 30, name.size(), name) == 0) return at;
  ADD_FAILURE() << "no local header for " << name;
  return 0;
}

inline std::size_t central_header(const std::string& zip, std::string_view name) {
  for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4))
    if (zip.compare(at + 46, name.size(), name) == 0) return at;
  ADD_FAILURE() << "no central header for " << name;
  return 0;
}

// Where the entry's data starts, for an entry written without extra fields.
inline std::size_t entry_data(const std::string& zip, std::string_view name) {
  return local_header(zip, name) + 30 + name.size();
}

inline void put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Sets the uncompressed size both headers of the entry claim.
inline std::string claiming(std::string zip, std::string_view name, std::uint32_t size) {
  put32(zip, local_header(zip, name) + 22, size);
  put32(zip, central_header(zip, name) + 24, size);
  return zip;
}

// Sets the checksum both headers of the entry give.
inline std::string with_crc(std::string zip, std::string_view name, std::uint32_t crc) {
  put32(zip, local_header(zip, name) + 14, crc);
  put32(zip, central_header(zip, name) + 16, crc);
  return zip;
}

}  // namespace pm::test
