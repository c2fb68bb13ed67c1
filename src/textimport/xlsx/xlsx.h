#pragma once
// Excel workbooks (.xlsx): the first worksheet placed as one table, and a
// chosen worksheet read as rows under a header row for data merge.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "textimport/docx/ooxml.h"
#include "textimport/imported_text.h"

namespace pm {

struct XlsxCell {
  std::uint64_t row = 0;  // zero-based
  std::uint64_t column = 0;
  std::string text;
};

inline constexpr std::size_t kXlsxMaxColumns = 1000;
inline constexpr std::size_t kXlsxCellBudget = 100000;
inline constexpr std::size_t kXlsxSourceMaxColumns = 200;
inline constexpr std::size_t kXlsxSourceMaxRows = 100000;

Result<ImportedText, TextImportError> import_xlsx_table(std::string_view bytes);
// The rows of the named sheet (else the first), the header row first.
Result<std::vector<std::vector<std::string>>, TextImportError> read_xlsx_data_source(
    std::string_view bytes, const std::optional<std::string>& sheet);

std::vector<std::string> xlsx_shared_strings(const OoxmlElement& root);
std::string xlsx_target_path(std::string_view target);
// "B3" → (2, 1); none for anything else.
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_cell_ref(std::string_view ref);
std::string xlsx_cell_text(const OoxmlElement& c, const std::vector<std::string>& shared);
// Every "c" of the worksheet's "sheetData", in document order.
std::vector<XlsxCell> xlsx_sheet_cells(const OoxmlElement& worksheet, const std::vector<std::string>& shared);

}  // namespace pm
