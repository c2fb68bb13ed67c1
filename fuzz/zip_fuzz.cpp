// An archive from arbitrary bytes: opened, listed and every entry read
// within small limits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pm::zip::Limits limits;
  limits.max_total = std::uint64_t{64} << 20;
  auto reader = pm::zip::Reader::borrow(std::string_view(reinterpret_cast<const char*>(data), size), limits);
  if (!reader) return 0;
  for (const std::string& name : reader->names()) (void)reader->read(name);
  return 0;
}
