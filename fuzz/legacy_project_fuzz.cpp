// An older project from arbitrary bytes: the import answers with a document
// or an error. No path: its pictures are sought nowhere.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/legacy_project/legacy_project.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)pm::read_legacy_project(bytes, std::nullopt, size > 0 && data[0] % 2 == 0);
  return 0;
}
