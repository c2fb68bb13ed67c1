// Workbooks from bytes, placed as a table and read as a data source.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "textimport/xlsx/xlsx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)pm::import_xlsx_table(bytes);
  (void)pm::read_xlsx_data_source(bytes, std::nullopt);
  return 0;
}
