#include "textimport/xlsx/xlsx.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <tuple>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_ops.h"
#include "textimport/unicode_space.h"

namespace pm {

namespace {

constexpr std::string_view kDefaultSheet = "xl/worksheets/sheet1.xml";

std::optional<std::uint64_t> parse_u64(std::string_view text) {
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::string xlsx_number_text(std::string_view v) {
  std::string_view t = trim_unicode_space(v);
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

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::tuple<std::int64_t, unsigned, unsigned> civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

std::string two_digits(std::uint64_t v) { return cat(v < 10 ? "0" : "", v); }

Result<XlsxNumberForms, TextImportError> xlsx_read_number_forms(const zip::Reader& archive) {
  XlsxNumberForms out;
  // A workbook part that cannot be read leaves the 1900 system; the sheet
  // path search reports it.
  if (auto book = PM_TRY(read_ooxml_part(archive, "xl/workbook.xml")))
    if (auto root = parse_ooxml_tree(*book))
      if (const OoxmlElement* pr = ooxml_child(*root, "workbookPr")) {
        const std::string_view flag = ooxml_attr(*pr, "date1904").value_or("");
        out.date1904 = flag == "1" || flag == "true";
      }
  auto styles = PM_TRY(xlsx_tree(archive, "xl/styles.xml"));
  if (!styles) return out;
  std::map<std::uint64_t, std::string> custom;
  if (const OoxmlElement* fmts = ooxml_child(*styles, "numFmts"))
    for_each_child(*fmts, [&](const OoxmlElement& f) {
      const auto id = f.name == "numFmt" ? parse_u64(ooxml_attr(f, "numFmtId").value_or("")) : std::nullopt;
      if (id) custom.insert_or_assign(*id, std::string(ooxml_attr(f, "formatCode").value_or("")));
    });
  if (const OoxmlElement* xfs = ooxml_child(*styles, "cellXfs"))
    for_each_child(*xfs, [&](const OoxmlElement& xf) {
      if (xf.name != "xf") return;
      const std::uint64_t id = parse_u64(ooxml_attr(xf, "numFmtId").value_or("")).value_or(0);
      if (auto it = custom.find(id); it != custom.end()) {
        out.byStyle.push_back(xlsx_number_form(it->second));
        out.codes.push_back(it->second);
      } else {
        out.byStyle.push_back(xlsx_builtin_number_form(id));
        out.codes.emplace_back(xlsx_builtin_format_code(id));
      }
    });
  return out;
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

void append_string_text(const OoxmlElement& element, std::string& out) {
  for (const OoxmlNode& node : element.children) {
    if (const OoxmlElement* child = node.element()) {
      if (child->name != "rPh" && child->name != "phoneticPr") append_string_text(*child, out);
    } else {
      out += std::get<std::string>(node.value);
    }
  }
}

// The number a cell of a number type stores, when it reads as one.
std::optional<double> xlsx_stored_number(const OoxmlElement& c) {
  const std::string_view type = ooxml_attr(c, "t").value_or("");
  if (!type.empty() && type != "n") return std::nullopt;
  const OoxmlElement* v_el = ooxml_child(c, "v");
  if (!v_el) return std::nullopt;
  const std::string v = ooxml_text(*v_el);
  std::string_view t = trim_unicode_space(v);
  if (t.starts_with('+')) t.remove_prefix(1);
  double x = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(x)) return std::nullopt;
  return x;
}

// Whether the cell's text is its stored number where its format would show
// something else.
bool xlsx_format_left_out(const OoxmlElement& c, const XlsxNumberForms& forms) {
  const auto style = parse_u64(ooxml_attr(c, "s").value_or(""));
  if (!style || *style >= forms.codes.size() || *style >= forms.byStyle.size()) return false;
  const auto x = xlsx_stored_number(c);
  if (!x) return false;
  if (xlsx_date_text(*x, forms.byStyle[*style], forms.date1904)) return false;
  return !xlsx_format_shows_stored(forms.codes[*style], *x);
}

// The sections of a format code, split at the semicolons outside quotes,
// escapes and brackets.
std::vector<std::string_view> format_sections(std::string_view code) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      const std::size_t close = code.find('"', i + 1);
      i = close == std::string_view::npos ? code.size() : close;
    } else if (c == '[') {
      const std::size_t close = code.find(']', i + 1);
      i = close == std::string_view::npos ? code.size() : close;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == ';') {
      out.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(code.substr(std::min(start, code.size())));
  return out;
}

// "A1" for the zero-based slot.
std::string cell_ref_text(std::uint64_t row, std::uint64_t column) {
  std::string letters;
  for (std::uint64_t n = column + 1; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return cat(letters, row + 1);
}

// The part a relationship target of the part names: relative to the part's
// folder, or from the package root with a leading "/".
std::string ooxml_target_part(std::string_view part, std::string_view target) {
  std::vector<std::string> segments;
  std::string_view rest = target;
  if (rest.starts_with('/')) {
    rest.remove_prefix(1);
  } else if (const std::size_t slash = part.rfind('/'); slash != std::string_view::npos) {
    for (std::string_view dir = part.substr(0, slash); !dir.empty();) {
      const std::size_t next = dir.find('/');
      segments.emplace_back(dir.substr(0, next));
      dir = next == std::string_view::npos ? std::string_view() : dir.substr(next + 1);
    }
  }
  while (!rest.empty()) {
    const std::size_t next = rest.find('/');
    const std::string_view seg = rest.substr(0, next);
    if (seg == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segments.emplace_back(seg);
    }
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
  }
  std::string out;
  for (const std::string& s : segments) out += out.empty() ? s : cat("/", s);
  return out;
}

// The pictures, charts and shapes the worksheet's drawing holds (one per
// anchor); a drawing that cannot be read counts none.
std::uint64_t xlsx_sheet_drawings(const zip::Reader& archive, std::string_view sheet_path,
                                  const OoxmlElement& sheet) {
  const OoxmlElement* drawing = ooxml_child(sheet, "drawing");
  const auto id = drawing ? ooxml_attr(*drawing, "id") : std::nullopt;
  if (!id) return 0;
  const std::size_t slash = sheet_path.rfind('/');
  const std::string rels_path = slash == std::string_view::npos ? cat("_rels/", sheet_path, ".rels")
                                                                : cat(sheet_path.substr(0, slash), "/_rels/",
                                                                      sheet_path.substr(slash + 1), ".rels");
  auto rels = xlsx_tree(archive, rels_path);
  if (!rels || !*rels) return 0;
  const auto target = xlsx_relationship_target(**rels, *id);
  if (!target) return 0;
  auto part = xlsx_tree(archive, ooxml_target_part(sheet_path, *target));
  if (!part || !*part) return 0;
  std::uint64_t n = 0;
  for_each_child(**part, [&](const OoxmlElement& anchor) {
    n += anchor.name == "twoCellAnchor" || anchor.name == "oneCellAnchor" || anchor.name == "absoluteAnchor";
  });
  return n;
}

// Names the cells whose text is their stored number where their format
// would show something else, the first ten by reference.
void note_unformatted_cells(const std::vector<const XlsxCell*>& cells, std::vector<std::string>& notices) {
  std::vector<std::string> unformatted;
  for (const XlsxCell* c : cells)
    if (c->formatLeftOut) unformatted.push_back(cell_ref_text(c->row, c->column));
  if (unformatted.empty()) return;
  constexpr std::size_t kNamed = 10;
  std::string refs;
  for (std::size_t i = 0; i < std::min(unformatted.size(), kNamed); ++i)
    refs += i == 0 ? unformatted[i] : cat(", ", unformatted[i]);
  if (unformatted.size() > kNamed) refs += cat(" and ", unformatted.size() - kNamed, " more");
  notices.push_back(cat(unformatted.size(),
                        " cell(s) in the workbook were imported as their stored values, without their "
                        "number format: ",
                        refs, "."));
}

}  // namespace

std::string xlsx_string_text(const OoxmlElement& item) {
  std::string out;
  append_string_text(item, out);
  return out;
}

std::vector<std::string> xlsx_shared_strings(const OoxmlElement& root) {
  std::vector<std::string> out;
  for_each_child(root, [&](const OoxmlElement& si) {
    if (si.name == "si") out.push_back(xlsx_string_text(si));
  });
  return out;
}

XlsxNumberForm xlsx_builtin_number_form(std::uint64_t id) {
  // What the built-in format of each id shows: d date, t time, s time with
  // seconds, b date and time, e elapsed time with seconds, "." a number.
  constexpr std::string_view kForms = "..............ddddtstsb....dddddtstsd........ses..ddtsdtsdd";
  static_assert(kForms.size() == 59);
  XlsxNumberForm f;
  const char form = id < kForms.size() ? kForms[id] : '.';
  f.date = form == 'd' || form == 'b';
  f.time = form == 't' || form == 's' || form == 'b' || form == 'e';
  f.seconds = form == 's' || form == 'e';
  f.elapsed = form == 'e';
  return f;
}

XlsxNumberForm xlsx_number_form(std::string_view code) {
  if (to_lower_ascii(code.substr(0, 7)) == "general") return {};
  // The date and time letters of the first section, repeats folded:
  // "m/d/yyyy" gives m d y, "[h]:mm" gives h m with the hour elapsed.
  std::string tokens;
  XlsxNumberForm f;
  auto add = [&](char t) {
    if (tokens.empty() || tokens.back() != t) tokens += t;
  };
  for (std::size_t i = 0; i < code.size() && code[i] != ';'; ++i) {
    const char c = code[i];
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (to_lower_ascii(code.substr(i, 5)) == "am/pm") {
      i += 4;
    } else if (to_lower_ascii(code.substr(i, 3)) == "a/p") {
      i += 2;
    } else if (c == '"') {
      const std::size_t close = code.find('"', i + 1);
      i = close == std::string_view::npos ? code.size() : close;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;  // the next character is shown as it is
    } else if (c == '[') {
      // A colour, a condition or a locale, or an elapsed time ("[h]", "[mm]").
      const std::size_t close = code.find(']', i + 1);
      const std::size_t end = close == std::string_view::npos ? code.size() : close;
      const std::string inner = to_lower_ascii(code.substr(i + 1, end - i - 1));
      if (!inner.empty() && inner.find_first_not_of(inner[0]) == std::string::npos &&
          (inner[0] == 'h' || inner[0] == 'm' || inner[0] == 's')) {
        f.elapsed = true;
        add(inner[0] == 'm' ? 'n' : inner[0]);  // an elapsed "m" is minutes
      }
      i = end;
    } else if (lower == 'y' || lower == 'd' || lower == 'h' || lower == 's' || lower == 'm') {
      add(lower);
    }
  }
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const char t = tokens[k];
    if (t == 'y' || t == 'd') {
      f.date = true;
    } else if (t == 'h' || t == 'n') {
      f.time = true;
    } else if (t == 's') {
      f.time = f.seconds = true;
    } else if ((k > 0 && tokens[k - 1] == 'h') || (k + 1 < tokens.size() && tokens[k + 1] == 's')) {
      f.time = true;  // minutes after an hour or before seconds
    } else {
      f.date = true;  // a month
    }
  }
  if (!f.time) f.elapsed = false;
  return f;
}

std::string_view xlsx_builtin_format_code(std::uint64_t id) {
  static constexpr std::pair<std::uint64_t, std::string_view> kCodes[] = {
      {1, "0"},
      {2, "0.00"},
      {3, "#,##0"},
      {4, "#,##0.00"},
      {5, "$#,##0_);($#,##0)"},
      {6, "$#,##0_);[Red]($#,##0)"},
      {7, "$#,##0.00_);($#,##0.00)"},
      {8, "$#,##0.00_);[Red]($#,##0.00)"},
      {9, "0%"},
      {10, "0.00%"},
      {11, "0.00E+00"},
      {12, "# ?/?"},
      {13, "# ?\?/?\?"},  // "\?" keeps "??/" from reading as a trigraph
      {37, "#,##0 ;(#,##0)"},
      {38, "#,##0 ;[Red](#,##0)"},
      {39, "#,##0.00;(#,##0.00)"},
      {40, "#,##0.00;[Red](#,##0.00)"},
      {41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"},
      {42, "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)"},
      {43, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)"},
      {44, "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)"},
      {48, "##0.0E+0"},
      {49, "@"},
  };
  for (const auto& [key, code] : kCodes)
    if (key == id) return code;
  return "General";
}

bool xlsx_format_shows_stored(std::string_view code, double value) {
  if (code.empty() || to_lower_ascii(code.substr(0, 7)) == "general") return true;
  const std::vector<std::string_view> sections = format_sections(code);
  // Negatives take the second section, without the automatic minus; zero
  // the third.
  const bool own_sign = value < 0 && sections.size() >= 2;
  const std::string_view section = own_sign                             ? sections[1]
                                   : value == 0 && sections.size() >= 3 ? sections[2]
                                                                        : sections[0];
  bool minus = false;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    // "@" shows a number as it is, as General does.
    if (c == '0' || c == '#' || c == '?' || c == '.' || c == ',' || c == ' ' || c == '@') continue;
    if (c == '_' || (c == '*' && i + 1 < section.size() && section[i + 1] == ' ') ||
        (c == '\\' && i + 1 < section.size() && section[i + 1] == ' ')) {
      ++i;  // room for a character, spaces as fill, or an escaped space
      continue;
    }
    if (c == '"' && i + 1 < section.size() && section[i + 1] == '"') {
      ++i;  // empty quoted text
      continue;
    }
    if (c == '[') {
      // A colour or a locale without a currency symbol show no text; a
      // condition chooses sections otherwise than by sign.
      const std::size_t close = section.find(']', i + 1);
      if (close == std::string_view::npos) return false;
      const std::string_view inner = section.substr(i + 1, close - i - 1);
      if (inner.empty() || inner[0] == '<' || inner[0] == '>' || inner[0] == '=') return false;
      if (inner[0] == '$' && !inner.starts_with("$-")) return false;
      i = close;
      continue;
    }
    if (c == '-' && own_sign && !minus) {
      minus = true;
      continue;
    }
    return false;  // a percent, a currency, an exponent, a fraction, brackets, text
  }
  return !own_sign || minus;
}

std::optional<std::string> xlsx_date_text(double serial, const XlsxNumberForm& form, bool date1904) {
  if (!std::isfinite(serial) || serial < 0 || serial > 3.0e6 || (!form.date && !form.time))
    return std::nullopt;
  const std::int64_t seconds =
      form.time ? std::llround(serial * 86400.0) : static_cast<std::int64_t>(std::floor(serial)) * 86400;
  const std::int64_t days = seconds / 86400;
  const std::int64_t rest = seconds % 86400;
  std::string out;
  if (form.date) {
    // Day 60 of the 1900 system is the 29 February 1900 it counts; days
    // count from 1899-12-31 before it and from 1899-12-30 after.
    std::string day;
    if (!date1904 && days == 60) {
      day = "1900-02-29";
    } else {
      const std::int64_t epoch = date1904 ? -24107 : days < 60 ? -25568 : -25569;
      const auto [y, m, d] = civil_from_days(epoch + days);
      if (y < 1 || y > 9999) return std::nullopt;
      day = cat(y, "-", two_digits(m), "-", two_digits(d));
    }
    out = day;
  }
  if (form.time) {
    const std::int64_t hours = form.elapsed && !form.date ? seconds / 3600 : rest / 3600;
    std::string time = cat(two_digits(static_cast<std::uint64_t>(hours)), ":",
                           two_digits(static_cast<std::uint64_t>(rest % 3600 / 60)));
    if (form.seconds) time += cat(":", two_digits(static_cast<std::uint64_t>(rest % 60)));
    out = out.empty() ? time : cat(out, " ", time);
  }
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

std::string xlsx_cell_text(const OoxmlElement& c, const std::vector<std::string>& shared,
                           const XlsxNumberForms& forms) {
  const std::string_view type = ooxml_attr(c, "t").value_or("");
  const OoxmlElement* v_el = ooxml_child(c, "v");
  const std::string v = v_el ? ooxml_text(*v_el) : std::string();
  if (type == "s") {
    const std::string_view t = trim_unicode_space(v);
    std::uint64_t index = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), index);
    if (!t.empty() && ec == std::errc() && end == t.data() + t.size() && index < shared.size())
      return shared[index];
    return {};
  }
  if (type == "b") return trim_unicode_space(v) == "1" ? "TRUE" : "FALSE";
  if (type == "inlineStr") {
    const OoxmlElement* is = ooxml_child(c, "is");
    return is ? xlsx_string_text(*is) : std::string();
  }
  if (type.empty() || type == "n")
    if (const auto style = parse_u64(ooxml_attr(c, "s").value_or(""));
        style && *style < forms.byStyle.size()) {
      const std::string_view t = trim_unicode_space(v);
      double serial = 0;
      auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), serial);
      if (!t.empty() && ec == std::errc() && end == t.data() + t.size())
        if (auto date = xlsx_date_text(serial, forms.byStyle[*style], forms.date1904)) return *date;
    }
  return xlsx_number_text(v);
}

std::vector<XlsxCell> xlsx_sheet_cells(const OoxmlElement& worksheet, const std::vector<std::string>& shared,
                                       const XlsxNumberForms& forms) {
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
      cell.text = xlsx_cell_text(c, shared, forms);
      cell.formatLeftOut = xlsx_format_left_out(c, forms);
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
  const XlsxNumberForms forms = PM_TRY(xlsx_read_number_forms(archive));
  std::vector<XlsxCell> cells = xlsx_sheet_cells(*sheet, shared, forms);
  std::erase_if(cells, [](const XlsxCell& c) { return c.text.empty(); });

  ImportedText out;
  std::size_t replaced = 0;
  for (XlsxCell& c : cells) replaced += replace_reserved_marks(c.text);
  if (replaced > 0) out.notices.push_back(reserved_marks_warning(replaced));
  // The table's rows and columns: every one between the first and the last
  // cell that holds something, or, when that area is too large (cells far
  // apart, such as A1 and XFD1048576), only those that hold something.
  std::vector<std::uint64_t> rows;
  std::vector<std::uint64_t> columns;
  if (cells.empty()) {
    out.notices.emplace_back("the worksheet is empty");
    rows = columns = {0};
  } else {
    for (const XlsxCell& c : cells) {
      rows.push_back(c.row);
      columns.push_back(c.column);
    }
    for (auto* list : {&rows, &columns}) {
      std::sort(list->begin(), list->end());
      list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    const std::uint64_t row_span = rows.back() - rows.front() + 1;
    const std::uint64_t col_span = columns.back() - columns.front() + 1;
    if (col_span <= kXlsxMaxColumns && row_span <= kXlsxCellBudget / col_span) {
      auto fill = [](std::vector<std::uint64_t>& list, std::uint64_t span) {
        const std::uint64_t first = list.front();
        list.resize(static_cast<std::size_t>(span));
        for (std::size_t i = 0; i < list.size(); ++i) list[i] = first + i;
      };
      fill(rows, row_span);
      fill(columns, col_span);
    } else {
      out.notices.push_back(cat(row_span - rows.size(), " empty row(s) and ", col_span - columns.size(),
                                " empty column(s) between the cells were left out"));
    }
    if (columns.size() > kXlsxMaxColumns || rows.size() > kXlsxCellBudget / columns.size())
      return Err(
          TextImportError::unreadable(cat("the worksheet fills ", rows.size(), " rows and ", columns.size(),
                                          " columns; a placed table takes at most ", kXlsxMaxColumns,
                                          " columns and ", kXlsxCellBudget, " cells")));
  }
  std::vector<std::vector<std::string>> grid(rows.size(), std::vector<std::string>(columns.size()));
  for (XlsxCell& c : cells) {
    const auto r = std::lower_bound(rows.begin(), rows.end(), c.row) - rows.begin();
    const auto k = std::lower_bound(columns.begin(), columns.end(), c.column) - columns.begin();
    grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] = std::move(c.text);
  }
  // What the table does not show: the formats of numbers it shows as
  // stored, and the sheet's links and drawings.
  std::vector<const XlsxCell*> listed;
  for (const XlsxCell& c : cells) listed.push_back(&c);
  note_unformatted_cells(listed, out.notices);
  std::uint64_t links = 0;
  if (const OoxmlElement* list = ooxml_child(*sheet, "hyperlinks"))
    for_each_child(*list, [&](const OoxmlElement& h) { links += h.name == "hyperlink" ? 1 : 0; });
  if (links > 0)
    out.notices.push_back(
        cat(links, " hyperlink(s) in the workbook were imported as plain text, without their address."));
  // The table keeps each merged cell's value in its first cell, unmerged.
  std::uint64_t merges = 0;
  if (const OoxmlElement* list = ooxml_child(*sheet, "mergeCells"))
    for_each_child(*list, [&](const OoxmlElement& m) { merges += m.name == "mergeCell" ? 1 : 0; });
  if (merges > 0)
    out.notices.push_back(cat(merges, " merged cell(s) in the workbook were imported as separate cells."));
  if (const std::uint64_t drawings = xlsx_sheet_drawings(archive, path, *sheet); drawings > 0)
    out.notices.push_back(cat(drawings,
                              " picture(s) and drawing(s) in the workbook were not imported (place them "
                              "separately)."));
  out.story = story_new(0);
  story_insert_table(out.story, 0,
                     table_from_cells(1, grid, static_cast<double>(columns.size()) * 72.0,
                                      para_format_default(), char_format_default()));
  return out;
}

Result<std::vector<std::vector<std::string>>, TextImportError> read_xlsx_data_source(
    std::string_view bytes, const std::optional<std::string>& sheet_name, std::vector<std::string>* notices) {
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
  const XlsxNumberForms forms = PM_TRY(xlsx_read_number_forms(archive));
  const std::vector<XlsxCell> cells = xlsx_sheet_cells(*sheet, shared, forms);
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
  std::vector<const XlsxCell*> kept;  // the cells of the rows kept, for their number formats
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
    if (row != header)
      for (const XlsxCell* c : list)
        if (c->column >= first && c->column <= last) kept.push_back(c);
  }
  if (notices) note_unformatted_cells(kept, *notices);
  return out;
}

}  // namespace pm
