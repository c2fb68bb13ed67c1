// An ICC profile's description from bytes: read from a copy of exactly the
// bytes given, so that a read past them stops the sanitizer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "color/icc_description.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[std::max<std::size_t>(size, 1)]);
  std::copy(data, data + size, exact.get());
  const auto read = pm::read_icc_description(std::span<const std::uint8_t>(exact.get(), size));
  // The text comes from the bytes: at most three bytes for each two read.
  if (read && read->given.size() > 2 * size) std::abort();
  return 0;
}
