// Data files from bytes: the first byte picks the name (and so the
// delimiter rule), the rest is the file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/cmd/datamerge/data_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr std::array<std::string_view, 4> kNames = {"data.csv", "data.txt", "data.tsv", "data.tab"};
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  (void)pm::read_data_file(bytes, kNames[data[0] % kNames.size()], std::nullopt);
  return 0;
}
