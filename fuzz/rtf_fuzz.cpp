// RTF from bytes: a story or an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textimport/rtf/rtf_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)pm::import_rtf(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
