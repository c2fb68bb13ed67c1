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
  // A number whose format shows more than its digits (a percent, a
  // currency, an exponent, a fraction, a sign in brackets, text around
  // it): the text is the stored value, not what the format shows.
  bool formatLeftOut = false;
};

// How a cell format shows a number: as it is, or as a date, a time of day
// or both (a time in brackets, "[h]:mm", counts elapsed hours).
struct XlsxNumberForm {
  bool date = false;
  bool time = false;
  bool seconds = false;
  bool elapsed = false;
  friend bool operator==(const XlsxNumberForm&, const XlsxNumberForm&) = default;
};

// The number form of each cell format of the workbook (a cell's "s" is the
// index), and whether its dates count from 1904.
struct XlsxNumberForms {
  std::vector<XlsxNumberForm> byStyle;
  std::vector<std::string> codes;  // each cell format's number format code, by index too
  bool date1904 = false;
};

inline constexpr std::size_t kXlsxMaxColumns = 1000;
inline constexpr std::size_t kXlsxCellBudget = 100000;
inline constexpr std::size_t kXlsxSourceMaxColumns = 200;
inline constexpr std::size_t kXlsxSourceMaxRows = 100000;

Result<ImportedText, TextImportError> import_xlsx_table(std::string_view bytes);
// The rows of the named sheet (else the first), the header row first. The
// cells of its records whose number format is not applied are named in
// `notices` when given, as the placed table names them.
Result<std::vector<std::vector<std::string>>, TextImportError> read_xlsx_data_source(
    std::string_view bytes, const std::optional<std::string>& sheet,
    std::vector<std::string>* notices = nullptr);

std::vector<std::string> xlsx_shared_strings(const OoxmlElement& root);
std::string xlsx_target_path(std::string_view target);
// "B3" → (2, 1); none for anything else.
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_cell_ref(std::string_view ref);
// A string item's text without its phonetic readings.
std::string xlsx_string_text(const OoxmlElement& item);
// The number form of a built-in format id, or of a format code: its date and
// time tokens outside quoted text, escapes and bracketed sections.
XlsxNumberForm xlsx_builtin_number_form(std::uint64_t id);
XlsxNumberForm xlsx_number_form(std::string_view code);
// A serial day number as "yyyy-mm-dd", "hh:mm" or both (":ss" when the form
// shows seconds); none when it is no day of years 1 to 9999.
std::optional<std::string> xlsx_date_text(double serial, const XlsxNumberForm& form, bool date1904);
// The code of a built-in number format id ("General" for the ids of dates
// and times, which their form describes, and for unknown ids).
std::string_view xlsx_builtin_format_code(std::uint64_t id);
// Whether the format, outside dates and times, shows the value as its
// stored number does, give or take digits and grouping: a section of digit
// placeholders, separators, spaces and colours, with the minus sign where
// it falls.
bool xlsx_format_shows_stored(std::string_view code, double value);
std::string xlsx_cell_text(const OoxmlElement& c, const std::vector<std::string>& shared,
                           const XlsxNumberForms& forms = {});
// Every "c" of the worksheet's "sheetData", in document order.
std::vector<XlsxCell> xlsx_sheet_cells(const OoxmlElement& worksheet, const std::vector<std::string>& shared,
                                       const XlsxNumberForms& forms = {});

}  // namespace pm
