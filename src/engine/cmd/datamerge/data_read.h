#pragma once
// Data files turned into the fields, records and warnings of a data source:
// delimited text (comma, tab or semicolon), rows given as JSON objects and
// workbook sheets. Pure: bytes and values in, one message text out on a
// failure, nothing partial.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "base/result.h"
#include "doc/data_merge.h"

namespace pm {

inline constexpr std::size_t kMaxDataFields = 200;
inline constexpr std::size_t kMaxDataRows = 100000;

struct ParsedData {
  std::vector<DataField> fields;
  std::vector<std::vector<std::string>> records;  // one cell per field
  std::vector<std::string> warnings;
  Delimiter delimiter = Delimiter::Comma;  // as read; comma for JSON rows and sheets
};

// One record as read: its cells untrimmed, and the line of the file it
// begins on (its position in the sheet for a workbook), from 1.
struct RawRow {
  std::vector<std::string> cells;
  std::uint64_t row = 0;
};

// File contents, the reader chosen by the name's extension; no delimiter
// means "detect". The sheet is used for workbooks only.
Result<ParsedData> read_data_bytes(std::string_view bytes, std::string_view name,
                                   std::optional<Delimiter> delimiter,
                                   const std::optional<std::string>& sheet);
// Delimited text.
Result<ParsedData> read_data_file(std::string_view bytes, std::string_view name,
                                  std::optional<Delimiter> delimiter);
// Rows given as JSON objects.
Result<ParsedData> read_json_rows(const json::Array& rows);
// The header and the records of raw rows (the delimiter stays comma).
Result<ParsedData> rows_to_data_source(std::vector<RawRow> rows);
// A workbook reader's rows, the header row first.
Result<ParsedData> sheet_rows_to_data_source(std::vector<std::vector<std::string>> rows);
// One header cell: the field's name and kind ("@" image, "#" QR code).
Result<std::pair<std::string, DataFieldKind>> parse_field_header(std::string_view cell);
// The extension of the name's last component, ASCII letters lowered; empty
// when there is none (".csv" has none).
std::string lowercase_extension(std::string_view name);

// Size and whole-second modification time of a file, without reading it;
// none when its metadata cannot be read.
std::optional<Fingerprint> take_fingerprint(const std::filesystem::path& path);
// Missing when the file's metadata cannot be read; modified when its size
// or time differs from the stored fingerprint; ok otherwise.
SourceStatus check_source_status(const std::filesystem::path& path, const std::optional<Fingerprint>& stored);

}  // namespace pm
