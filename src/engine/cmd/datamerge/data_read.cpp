#include "engine/cmd/datamerge/data_read.h"

#include <chrono>
#include <limits>
#include <set>
#include <system_error>

#include "base/json/literal.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "doc/text/outside_text.h"
#include "doc/text/text_unicode.h"
#include "textimport/imported_text.h"
#include "textimport/xlsx/xlsx.h"

namespace pm {

namespace {

std::string columns_limit_text(std::size_t n) {
  return cat("the file has ", static_cast<std::uint64_t>(n), " columns; the limit is ",
             static_cast<std::uint64_t>(kMaxDataFields));
}

std::string rows_limit_text() {
  return cat("the file has more than ", static_cast<std::uint64_t>(kMaxDataRows), " data rows");
}

bool is_blank_cell(std::string_view cell) { return trim_unicode_white_space(cell).empty(); }

char delimiter_char(Delimiter d) {
  switch (d) {
    case Delimiter::Tab:
      return '\t';
    case Delimiter::Semicolon:
      return ';';
    case Delimiter::Comma:
      break;
  }
  return ',';
}

Delimiter detect_delimiter(std::string_view text, std::string_view name) {
  const std::string ext = lowercase_extension(name);
  if (ext == "csv") return Delimiter::Comma;
  if (ext == "tsv" || ext == "tab") return Delimiter::Tab;
  std::string_view first = text.substr(0, text.find('\n'));
  while (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  if (first.find('\t') != std::string_view::npos) return Delimiter::Tab;
  if (first.find(';') != std::string_view::npos && first.find(',') == std::string_view::npos)
    return Delimiter::Semicolon;
  return Delimiter::Comma;
}

// The delimited-text scanner: one pass, at most the header's width plus one
// cells kept of a data row.
class DelimitedScanner {
 public:
  explicit DelimitedScanner(char delimiter) : delimiter_(delimiter) {}

  Result<std::vector<RawRow>> scan(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (in_quotes_) {
        if (c == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field_ += '"';
            ++i;
          } else {
            in_quotes_ = false;  // the next character is read outside quotes
          }
          continue;
        }
        if (c == '\n') {
          next_line();
          // Each line of a field becomes a paragraph where it is merged.
          if (++field_lines_ >= kMaxImportedParagraphs)
            return Err(too_many_paragraphs_text(cat("the field begun on line ", quote_line_), std::nullopt));
        }
        field_ += c;
        continue;
      }
      if (c == delimiter_) {
        if (auto failed = end_cell()) return Err(std::move(*failed));
      } else if (c == '\r') {
        // CR LF is one line end; a CR on its own ends a line too (files
        // with the old Macintosh line ends).
        if (i + 1 < text.size() && text[i + 1] == '\n') continue;
        next_line();
        if (auto failed = finish_record()) return Err(std::move(*failed));
        start_line_ = line_;
      } else if (c == '"') {
        if (skipping_) continue;
        if (field_.empty()) {
          in_quotes_ = true;
          quote_line_ = line_;
          field_lines_ = 0;
        } else
          field_ += c;
      } else if (c == '\n') {
        next_line();
        if (auto failed = finish_record()) return Err(std::move(*failed));
        start_line_ = line_;
      } else if (!skipping_) {
        field_ += c;
      }
    }
    if (!field_.empty() || !cells_.empty() || skipping_) {
      if (auto failed = finish_record()) return Err(std::move(*failed));
    }
    return std::move(rows_);
  }

  // The text ended inside a quoted field: the line its quote opened on.
  std::optional<std::uint64_t> open_quote_line() const {
    return in_quotes_ ? std::optional<std::uint64_t>(quote_line_) : std::nullopt;
  }

 private:
  void next_line() {
    if (line_ < std::numeric_limits<std::uint64_t>::max()) ++line_;
  }

  std::optional<std::string> end_cell() {
    if (skipping_) {
      field_.clear();
      return std::nullopt;
    }
    cells_.push_back(std::move(field_));
    field_.clear();
    if (header_known_ && cells_.size() > width_ + 1) {
      cells_.pop_back();
      skipping_ = true;
    } else if (!header_known_ && cells_.size() == kMaxDataFields + 1) {
      return columns_limit_text(cells_.size());
    }
    return std::nullopt;
  }

  std::optional<std::string> finish_record() {
    if (!skipping_) cells_.push_back(std::move(field_));
    field_.clear();
    skipping_ = false;
    bool blank = true;
    for (const std::string& cell : cells_)
      if (!is_blank_cell(cell)) {
        blank = false;
        break;
      }
    if (blank) {
      cells_.clear();
      return std::nullopt;
    }
    if (header_known_) {
      if (++data_rows_ > kMaxDataRows) return rows_limit_text();
      if (cells_.size() > width_ + 1) cells_.resize(width_ + 1);
    } else {
      if (cells_.size() > kMaxDataFields) return columns_limit_text(cells_.size());
      header_known_ = true;
      width_ = cells_.size();
    }
    rows_.push_back(RawRow{std::move(cells_), start_line_});
    cells_.clear();
    return std::nullopt;
  }

  char delimiter_;
  std::string field_;
  std::vector<std::string> cells_;
  std::vector<RawRow> rows_;
  bool in_quotes_ = false;
  bool skipping_ = false;
  bool header_known_ = false;
  std::size_t width_ = 0;
  std::size_t data_rows_ = 0;
  std::uint64_t line_ = 1;
  std::uint64_t start_line_ = 1;
  std::uint64_t quote_line_ = 1;
  std::uint64_t field_lines_ = 0;
};

// A comma-read file whose first line holds semicolons and no commas.
bool looks_semicolon_separated(std::string_view text) {
  std::string_view first = text.substr(0, text.find('\n'));
  return first.find(';') != std::string_view::npos && first.find(',') == std::string_view::npos;
}

// A JSON number as a cell: integers in plain decimal, other numbers in
// their shortest round-trip digits, whole ones with ".0", and an exponent
// (1e21, 1e-7) outside the plain range.
std::string number_cell(const json::Value& v) {
  if (v.kind() == json::Kind::U64) return std::to_string(v.as_u64());
  if (v.kind() == json::Kind::I64) return std::to_string(v.as_i64());
  const double d = v.as_f64();
  const json::FloatDigits digits = json::shortest_digits(d);
  std::string out = digits.negative ? "-" : "";
  if (digits.digits == "0") return out + "0.0";
  if (digits.exponent >= -5 && digits.exponent <= 15) {
    json::append_plain(out, digits);
    return out;
  }
  out += digits.digits[0];
  if (digits.digits.size() > 1) {
    out += '.';
    out.append(digits.digits, 1);
  }
  out += 'e';
  out += std::to_string(digits.exponent);
  return out;
}

Result<std::string> json_cell(const json::Value& v) {
  switch (v.kind()) {
    case json::Kind::Null:
      return std::string();
    case json::Kind::Bool:
      return std::string(v.as_bool() ? "true" : "false");
    case json::Kind::U64:
    case json::Kind::I64:
    case json::Kind::F64:
      return number_cell(v);
    case json::Kind::String:
      return v.as_string();
    case json::Kind::Array:
    case json::Kind::Object:
      break;
  }
  return Err("a cell must be a string, number, bool, or null");
}

// Fields from header cells, each name once. A name goes into stories as a
// placeholder: the characters kept for marks are replaced, and the warning
// says how many.
Result<std::vector<DataField>> header_fields(const std::vector<std::string_view>& cells,
                                             std::vector<std::string>& warnings) {
  if (cells.size() > kMaxDataFields) return Err(columns_limit_text(cells.size()));
  if (cells.empty()) return Err("a field name is empty");
  std::vector<DataField> fields;
  std::set<std::string, std::less<>> names;
  std::size_t replaced = 0;
  for (std::string_view cell : cells) {
    auto [name, kind] = PM_TRY(parse_field_header(cell));
    replaced += replace_reserved_marks(name);
    if (!names.insert(name).second) return Err(cat("duplicate field name \"", name, "\""));
    fields.push_back(DataField{std::move(name), kind});
  }
  if (replaced > 0) warnings.push_back(reserved_marks_warning(replaced));
  return fields;
}

}  // namespace

std::string lowercase_extension(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (last.empty() || last == "..") return {};
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string ext(last.substr(dot + 1));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

Result<std::pair<std::string, DataFieldKind>> parse_field_header(std::string_view cell) {
  std::string_view text = trim_unicode_white_space(cell);
  if (!text.empty() && text.front() == '\'') text = trim_unicode_white_space(text.substr(1));
  DataFieldKind kind = DataFieldKind::Text;
  if (!text.empty() && (text.front() == '@' || text.front() == '#')) {
    kind = text.front() == '@' ? DataFieldKind::Image : DataFieldKind::Qr;
    text = trim_unicode_white_space(text.substr(1));
  }
  if (text.empty()) return Err("a field name is empty");
  return std::pair{std::string(text), kind};
}

Result<ParsedData> rows_to_data_source(std::vector<RawRow> rows) {
  if (rows.empty()) return Err("the file has no header");
  std::vector<std::string_view> header(rows.front().cells.begin(), rows.front().cells.end());
  ParsedData out;
  out.fields = PM_TRY(header_fields(header, out.warnings));
  const std::size_t width = out.fields.size();
  for (std::size_t r = 1; r < rows.size(); ++r) {
    RawRow& row = rows[r];
    bool blank = true;
    for (const std::string& cell : row.cells)
      if (!is_blank_cell(cell)) {
        blank = false;
        break;
      }
    if (blank) continue;
    if (row.cells.size() > width)
      out.warnings.push_back(cat("Row ", row.row, " has cells past the header. Those cells were ignored."));
    row.cells.resize(width);
    out.records.push_back(std::move(row.cells));
    if (out.records.size() > kMaxDataRows) return Err(rows_limit_text());
  }
  return out;
}

Result<ParsedData> read_data_file(std::string_view bytes, std::string_view name,
                                  std::optional<Delimiter> delimiter) {
  std::string_view text = bytes;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (!utf8::is_valid(text)) return Err(cat(name, " is not UTF-8"));
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const Delimiter chosen = delimiter ? *delimiter : detect_delimiter(text, name);
  DelimitedScanner scanner(delimiter_char(chosen));
  std::vector<RawRow> rows = PM_TRY(scanner.scan(text));
  ParsedData out = PM_TRY(rows_to_data_source(std::move(rows)));
  out.delimiter = chosen;
  if (!delimiter && chosen == Delimiter::Comma && looks_semicolon_separated(text))
    out.warnings.insert(out.warnings.begin(),
                        "The file looks semicolon-separated (its first line holds semicolons and no commas), "
                        "but a .csv file is read with commas: each line became one field.");
  if (const auto line = scanner.open_quote_line())
    out.warnings.insert(out.warnings.begin(),
                        cat("The quote opened on line ", *line,
                            " is never closed: the rest of the file was read as one field."));
  return out;
}

Result<ParsedData> read_json_rows(const json::Array& rows) {
  if (rows.empty()) return Err("no records");
  if (rows.size() > kMaxDataRows) return Err(rows_limit_text());
  if (!rows.front().is_object()) return Err("each row must be an object");
  const json::Object& first = rows.front().as_object();
  if (first.size() > kMaxDataFields) return Err(columns_limit_text(first.size()));
  std::vector<std::string_view> keys;
  for (const auto& [key, value] : first) keys.push_back(key);
  ParsedData out;
  out.fields = PM_TRY(header_fields(keys, out.warnings));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (!rows[r].is_object()) return Err("each row must be an object");
    const json::Object& object = rows[r].as_object();
    std::vector<std::string> record;
    record.reserve(keys.size());
    bool empty = true;
    for (std::string_view key : keys) {
      const auto it = object.find(key);
      std::string cell = it == object.end() ? std::string() : PM_TRY(json_cell(it->second));
      empty = empty && cell.empty();
      record.push_back(std::move(cell));
    }
    for (const auto& [key, value] : object)
      if (first.find(key) == first.end())
        out.warnings.push_back(cat("Row ", static_cast<std::uint64_t>(r + 1), " has an extra field \"", key,
                                   "\". It was ignored."));
    if (!empty) out.records.push_back(std::move(record));
  }
  return out;
}

Result<ParsedData> sheet_rows_to_data_source(std::vector<std::vector<std::string>> rows) {
  if (rows.size() > kMaxDataRows + 1) return Err(rows_limit_text());
  std::vector<RawRow> raw;
  raw.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) raw.push_back(RawRow{std::move(rows[i]), i + 1});
  return rows_to_data_source(std::move(raw));
}

Result<ParsedData> read_data_bytes(std::string_view bytes, std::string_view name,
                                   std::optional<Delimiter> delimiter,
                                   const std::optional<std::string>& sheet) {
  const std::string ext = lowercase_extension(name);
  if (ext == "xlsx") {
    std::vector<std::string> notices;
    auto rows = read_xlsx_data_source(bytes, sheet, &notices);
    if (!rows) return Err(rows.error().text());
    ParsedData out = PM_TRY(sheet_rows_to_data_source(std::move(*rows)));
    // What the records show otherwise than the workbook does comes first.
    out.warnings.insert(out.warnings.begin(), notices.begin(), notices.end());
    return out;
  }
  if (ext == "xls" || ext == "xlsm") return Err(cat(ext, " workbooks are not supported"));
  return read_data_file(bytes, name, delimiter);
}

std::optional<Fingerprint> take_fingerprint(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  const auto written = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  const auto since_epoch = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(written).time_since_epoch());
  Fingerprint f;
  f.size = size;
  f.mtime = since_epoch.count() < 0 ? 0 : since_epoch.count();
  return f;
}

SourceStatus check_source_status(const std::filesystem::path& path,
                                 const std::optional<Fingerprint>& stored) {
  const std::optional<Fingerprint> now = take_fingerprint(path);
  if (!now) return SourceStatus::Missing;
  if (!stored) return SourceStatus::Ok;
  return *now == *stored ? SourceStatus::Ok : SourceStatus::Modified;
}

}  // namespace pm
