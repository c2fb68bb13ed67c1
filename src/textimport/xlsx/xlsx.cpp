#include "textimport/xlsx/xlsx.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/text/story_ops.h"

namespace pm {

namespace {

constexpr std::string_view kDefaultSheet = "xl/worksheets/sheet1.xml";

bool xlsx_space(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view xlsx_trim(std::string_view s) {
  while (!s.empty()) {
    const utf8::Decoded d = utf8::decode(s, 0);
    if (!xlsx_space(d.cp)) break;
    s.remove_prefix(d.size);
  }
  while (!s.empty()) {
    const std::size_t start = utf8::prev_char(s, s.size());
    if (!xlsx_space(utf8::decode(s, start).cp)) break;
    s.remove_suffix(s.size() - start);
  }
  return s;
}

std::string xlsx_number_text(std::string_view v) {
  std::string_view t = xlsx_trim(v);
  if (t.starts_with('+')) t.remove_prefix(1);
  double x = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::string(v);
  if (std::fabs(x) < 1e15 && x == std::trunc(x)) return cat(static_cast<std::int64_t>(x));
  if (!std::isfinite(x)) return std::string(v);
  const double scaled = x * 1e10;
  const double rounded = std::fabs(scaled) < 9e15 ? std::round(scaled) / 1e10 : x;
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed);
  std::string out(buf, res.ptr);
  // Shortest fixed form that reads back: to_chars gives it; trim a "-0".
  if (out == "-0") out = "0";
  return out;
}

// The bytes of a part parsed, none when absent.
Result<std::optional<OoxmlElement>, TextImportError> xlsx_tree(const zip::Reader& archive,
                                                               std::string_view name) {
  auto bytes = PM_TRY(read_ooxml_part(archive, name));
  if (!bytes) return std::optional<OoxmlElement>();
  return std::optional<OoxmlElement>(PM_TRY(parse_ooxml_tree(*bytes)));
}

Result<std::vector<std::string>, TextImportError> xlsx_read_shared(const zip::Reader& archive) {
  auto root = PM_TRY(xlsx_tree(archive, "xl/sharedStrings.xml"));
  if (!root) return std::vector<std::string>();
  return xlsx_shared_strings(*root);
}

// The relationship target of the id, from the relationships root.
std::optional<std::string> xlsx_relationship_target(const OoxmlElement& rels, std::string_view id) {
  for (const OoxmlNode& node : rels.children)
    if (const OoxmlElement* rel = node.element())
      if (ooxml_attr(*rel, "Id") == id) {
        if (auto target = ooxml_attr(*rel, "Target")) return std::string(*target);
        return std::nullopt;
      }
  return std::nullopt;
}

// The first sheet's part, or the default path when the workbook does not
// say.
Result<std::string, TextImportError> xlsx_first_sheet_path(const zip::Reader& archive) {
  auto workbook = PM_TRY(read_ooxml_part(archive, "xl/workbook.xml"));
  auto rels = PM_TRY(read_ooxml_part(archive, "xl/_rels/workbook.xml.rels"));
  if (!workbook || !rels) return std::string(kDefaultSheet);
  auto book = parse_ooxml_tree(*workbook);
  if (!book) return std::string(kDefaultSheet);
  const OoxmlElement* sheets = ooxml_child(*book, "sheets");
  const OoxmlElement* sheet = sheets ? ooxml_child(*sheets, "sheet") : nullptr;
  const auto id = sheet ? ooxml_attr(*sheet, "id") : std::nullopt;
  if (!id) return std::string(kDefaultSheet);
  auto rel_root = parse_ooxml_tree(*rels);
  if (!rel_root) return std::string(kDefaultSheet);
  const auto target = xlsx_relationship_target(*rel_root, *id);
  return target ? xlsx_target_path(*target) : std::string(kDefaultSheet);
}

}  // namespace

std::vector<std::string> xlsx_shared_strings(const OoxmlElement& root) {
  std::vector<std::string> out;
  for_each_child(root, [&](const OoxmlElement& si) {
    if (si.name == "si") out.push_back(ooxml_text(si));
  });
  return out;
}

std::string xlsx_target_path(std::string_view target) {
  while (target.starts_with('/')) target.remove_prefix(1);
  if (target.starts_with("xl/")) return std::string(target);
  return cat("xl/", target);
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_cell_ref(std::string_view ref) {
  std::size_t i = 0;
  std::uint64_t column = 0;
  while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
    const std::uint64_t v = static_cast<std::uint64_t>((ref[i] | 0x20) - 'a' + 1);
    if (column > (UINT64_MAX - v) / 26) return std::nullopt;
    column = column * 26 + v;
    ++i;
  }
  const std::string_view digits = ref.substr(i);
  std::uint64_t row = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), row);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (row < 1 || column < 1) return std::nullopt;
  return std::pair{row - 1, column - 1};
}

std::string xlsx_cell_text(const OoxmlElement& c, const std::vector<std::string>& shared) {
  const std::string_view type = ooxml_attr(c, "t").value_or("");
  const OoxmlElement* v_el = ooxml_child(c, "v");
  const std::string v = v_el ? ooxml_text(*v_el) : std::string();
  if (type == "s") {
    const std::string_view t = xlsx_trim(v);
    std::uint64_t index = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), index);
    if (!t.empty() && ec == std::errc() && end == t.data() + t.size() && index < shared.size())
      return shared[index];
    return {};
  }
  if (type == "b") return xlsx_trim(v) == "1" ? "TRUE" : "FALSE";
  if (type == "inlineStr") {
    const OoxmlElement* is = ooxml_child(c, "is");
    return is ? ooxml_text(*is) : std::string();
  }
  return xlsx_number_text(v);
}

std::vector<XlsxCell> xlsx_sheet_cells(const OoxmlElement& worksheet,
                                       const std::vector<std::string>& shared) {
  std::vector<XlsxCell> out;
  const OoxmlElement* data = ooxml_child(worksheet, "sheetData");
  if (!data) return out;
  std::uint64_t row_counter = 0;
  for_each_child(*data, [&](const OoxmlElement& row) {
    if (row.name != "row") return;
    std::uint64_t cell_counter = 0;
    for_each_child(row, [&](const OoxmlElement& c) {
      if (c.name != "c") return;
      XlsxCell cell;
      const auto ref = ooxml_attr(c, "r");
      const auto pos = ref ? parse_cell_ref(*ref) : std::nullopt;
      cell.row = pos ? pos->first : row_counter;
      cell.column = pos ? pos->second : cell_counter;
      cell.text = xlsx_cell_text(c, shared);
      out.push_back(std::move(cell));
      ++cell_counter;
    });
    ++row_counter;
  });
  return out;
}

Result<ImportedText, TextImportError> import_xlsx_table(std::string_view bytes) {
  const zip::Reader archive = PM_TRY(open_ooxml_archive(bytes));
  const std::string path = PM_TRY(xlsx_first_sheet_path(archive));
  auto sheet = PM_TRY(xlsx_tree(archive, path));
  if (!sheet) return Err(TextImportError::unreadable(cat("no ", path, " (not an Excel workbook)")));
  const std::vector<std::string> shared = PM_TRY(xlsx_read_shared(archive));
  std::vector<XlsxCell> cells = xlsx_sheet_cells(*sheet, shared);
  std::erase_if(cells, [](const XlsxCell& c) { return c.text.empty(); });

  ImportedText out;
  std::size_t columns = 1;
  std::size_t rows = 1;
  std::uint64_t row0 = 0;
  std::uint64_t col0 = 0;
  if (cells.empty()) {
    out.notices.emplace_back("the worksheet is empty");
  } else {
    std::uint64_t row1 = 0;
    std::uint64_t col1 = 0;
    row0 = col0 = UINT64_MAX;
    for (const XlsxCell& c : cells) {
      row0 = std::min(row0, c.row);
      row1 = std::max(row1, c.row);
      col0 = std::min(col0, c.column);
      col1 = std::max(col1, c.column);
    }
    const std::uint64_t col_span = col1 - col0 + 1;
    const std::uint64_t row_span = row1 - row0 + 1;
    columns = static_cast<std::size_t>(std::min<std::uint64_t>(col_span, kXlsxMaxColumns));
    if (col_span > kXlsxMaxColumns)
      out.notices.push_back(cat("only the first ", kXlsxMaxColumns, " columns were placed"));
    const std::size_t row_limit = std::max<std::size_t>(1, kXlsxCellBudget / columns);
    rows = static_cast<std::size_t>(std::min<std::uint64_t>(row_span, row_limit));
    if (row_span > row_limit) out.notices.push_back(cat("only the first ", row_limit, " rows were placed"));
  }
  std::vector<std::vector<std::string>> grid(rows, std::vector<std::string>(columns));
  for (XlsxCell& c : cells) {
    const std::uint64_t r = c.row - row0;
    const std::uint64_t k = c.column - col0;
    if (r < rows && k < columns) grid[r][k] = std::move(c.text);
  }
  out.story = story_new(0);
  story_insert_table(out.story, 0,
                     table_from_cells(1, grid, static_cast<double>(columns) * 72.0, para_format_default(),
                                      char_format_default()));
  return out;
}

Result<std::vector<std::vector<std::string>>, TextImportError> read_xlsx_data_source(
    std::string_view bytes, const std::optional<std::string>& sheet_name) {
  const zip::Reader archive = PM_TRY(open_ooxml_archive(bytes));
  auto book = PM_TRY(xlsx_tree(archive, "xl/workbook.xml"));
  if (!book) return Err(TextImportError::unreadable("no xl/workbook.xml (not an Excel workbook)"));
  std::vector<std::pair<std::string, std::string>> entries;
  if (const OoxmlElement* sheets = ooxml_child(*book, "sheets"))
    for_each_child(*sheets, [&](const OoxmlElement& s) {
      if (s.name != "sheet") return;
      const auto name = ooxml_attr(s, "name");
      const auto id = ooxml_attr(s, "id");
      if (name && id) entries.emplace_back(*name, *id);
    });
  const std::pair<std::string, std::string>* chosen = nullptr;
  if (sheet_name) {
    for (const auto& e : entries)
      if (e.first == *sheet_name) {
        chosen = &e;
        break;
      }
    if (!chosen) return Err(TextImportError::unreadable(cat("no worksheet \"", *sheet_name, "\"")));
  } else {
    if (entries.empty()) return Err(TextImportError::unreadable("the workbook has no sheets"));
    chosen = &entries.front();
  }
  auto rels = PM_TRY(xlsx_tree(archive, "xl/_rels/workbook.xml.rels"));
  if (!rels) return Err(TextImportError::unreadable("no workbook relationships"));
  const auto target = xlsx_relationship_target(*rels, chosen->second);
  if (!target) return Err(TextImportError::unreadable(cat("worksheet \"", chosen->first, "\" has no file")));
  const std::string path = xlsx_target_path(*target);
  auto sheet = PM_TRY(xlsx_tree(archive, path));
  if (!sheet) return Err(TextImportError::unreadable(cat("no ", path, " (not an Excel workbook)")));
  const std::vector<std::string> shared = PM_TRY(xlsx_read_shared(archive));
  const std::vector<XlsxCell> cells = xlsx_sheet_cells(*sheet, shared);
  if (cells.empty()) return Err(TextImportError::unreadable("the worksheet is empty"));

  std::uint64_t header = UINT64_MAX;
  for (const XlsxCell& c : cells) header = std::min(header, c.row);
  std::uint64_t first = UINT64_MAX;
  std::uint64_t last = 0;
  for (const XlsxCell& c : cells)
    if (c.row == header) {
      first = std::min(first, c.column);
      last = std::max(last, c.column);
    }
  const std::uint64_t width = last - first + 1;
  if (width > kXlsxSourceMaxColumns)
    return Err(TextImportError::unreadable(
        cat("the sheet has ", width, " columns; the limit is ", kXlsxSourceMaxColumns)));
  std::map<std::uint64_t, std::vector<const XlsxCell*>> by_row;
  for (const XlsxCell& c : cells) by_row[c.row].push_back(&c);
  std::size_t data_rows = 0;
  for (const auto& [row, list] : by_row)
    if (row != header &&
        std::any_of(list.begin(), list.end(), [](const XlsxCell* c) { return !c->text.empty(); }))
      ++data_rows;
  if (data_rows > kXlsxSourceMaxRows)
    return Err(TextImportError::unreadable(
        cat("the sheet has ", data_rows, " data rows; the limit is ", kXlsxSourceMaxRows)));
  std::vector<std::vector<std::string>> out;
  for (const auto& [row, list] : by_row) {
    std::vector<std::string> entries_row(static_cast<std::size_t>(width));
    std::vector<std::string> extra;
    for (const XlsxCell* c : list) {
      if (c->column >= first && c->column <= last)
        entries_row[static_cast<std::size_t>(c->column - first)] = c->text;
      else if (!c->text.empty())
        extra.push_back(c->text);
    }
    if (row != header && extra.empty() &&
        std::all_of(entries_row.begin(), entries_row.end(), [](const std::string& s) { return s.empty(); }))
      continue;
    entries_row.insert(entries_row.end(), extra.begin(), extra.end());
    out.push_back(std::move(entries_row));
  }
  return out;
}

}  // namespace pm
