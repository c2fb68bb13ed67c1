#pragma once
// Small Office packages made in memory for the import tests.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/zip.h"
#include "doc/story.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"

namespace pm::test {

inline std::string zip_of(const std::vector<std::pair<std::string, std::string>>& parts) {
  zip::Writer w;
  for (const auto& [name, bytes] : parts) (void)w.add(name, bytes, zip::Method::Deflate);
  return *w.finish();
}

inline constexpr std::string_view kW =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// A Word package whose body holds `body` (WordprocessingML with the w:
// prefix); styles and footnotes parts when given.
inline std::string docx_of(std::string_view body, std::string_view styles = {}, std::string_view notes = {}) {
  std::vector<std::pair<std::string, std::string>> parts;
  parts.emplace_back("word/document.xml", std::string("<?xml version=\"1.0\"?><w:document ") +
                                              std::string(kW) + "><w:body>" + std::string(body) +
                                              "</w:body></w:document>");
  if (!styles.empty())
    parts.emplace_back("word/styles.xml", std::string("<w:styles ") + std::string(kW) + ">" +
                                              std::string(styles) + "</w:styles>");
  if (!notes.empty())
    parts.emplace_back("word/footnotes.xml", std::string("<w:footnotes ") + std::string(kW) + ">" +
                                                 std::string(notes) + "</w:footnotes>");
  return zip_of(parts);
}

inline std::string para(std::string_view text) {
  return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}

// A workbook whose first sheet holds `sheet_data` (inside sheetData).
inline std::string xlsx_of(std::string_view sheet_data, std::vector<std::string> shared = {}) {
  std::vector<std::pair<std::string, std::string>> parts;
  parts.emplace_back("xl/workbook.xml",
                     "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Data\" sheetId=\"1\" "
                     "r:id=\"rId1\"/></sheets></workbook>");
  parts.emplace_back(
      "xl/_rels/workbook.xml.rels",
      "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
  parts.emplace_back("xl/worksheets/sheet1.xml",
                     "<worksheet><sheetData>" + std::string(sheet_data) + "</sheetData></worksheet>");
  if (!shared.empty()) {
    std::string sst = "<sst>";
    for (const std::string& s : shared) sst += "<si><t>" + s + "</t></si>";
    parts.emplace_back("xl/sharedStrings.xml", sst + "</sst>");
  }
  return zip_of(parts);
}

inline Story story_of(std::string_view text) { return story_new_with_text(0, text, para_format_default()); }

// The paragraphs of a story's text.
inline std::vector<std::string> paragraphs_of(const Story& story) {
  std::vector<std::string> out(1);
  for (char c : story.text) {
    if (c == '\n')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

}  // namespace pm::test
