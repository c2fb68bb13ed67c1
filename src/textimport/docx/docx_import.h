#pragma once
// Word documents (.docx): paragraphs with their styles and direct
// formatting, runs, breaks, tables with their merged cells, footnotes, and
// notices for what is left out.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "textimport/docx/ooxml.h"
#include "textimport/imported_text.h"

namespace pm {

Result<ImportedText, TextImportError> import_docx(std::string_view bytes);

// A merged cell: its top-left slot and how many rows and columns it covers.
struct DocxCellSpan {
  std::size_t row = 0;
  std::size_t column = 0;
  std::uint32_t rows = 1;
  std::uint32_t columns = 1;
  friend bool operator==(const DocxCellSpan&, const DocxCellSpan&) = default;
};

// Direct formatting the model does not carry, counted by kind where the
// text is kept: in the body and in table cells alike.
struct DocxLooks {
  std::uint64_t coloredRuns = 0;
  std::uint64_t highlightedRuns = 0;
  std::uint64_t shadedParagraphs = 0;
  std::uint64_t borderedParagraphs = 0;
  std::uint64_t tabbedParagraphs = 0;
  std::uint64_t spacedParagraphs = 0;
  DocxLooks& operator+=(const DocxLooks& o) {
    coloredRuns += o.coloredRuns;
    highlightedRuns += o.highlightedRuns;
    shadedParagraphs += o.shadedParagraphs;
    borderedParagraphs += o.borderedParagraphs;
    tabbedParagraphs += o.tabbedParagraphs;
    spacedParagraphs += o.spacedParagraphs;
    return *this;
  }
};

// A "tbl" laid on its grid: every row as wide as the table, each cell's text
// (paragraphs joined with LF) in the slot where the cell starts, covered
// slots empty. Texts of the cells a vertical merge continues join the
// merged cell's text.
struct DocxTableRows {
  std::vector<std::vector<std::string>> rows;
  std::vector<DocxCellSpan> spans;
  // Merges that do not fit the grid (a continued cell whose columns differ
  // from the cell above it, a span past the table's width): their cells
  // stay separate.
  std::uint64_t spansNotKept = 0;
  // Tables nested in cells (their rows are lines of the cell's text, cells
  // separated by tabs) and content controls in cells come as text.
  std::uint64_t nestedTables = 0;
  // The ids of the footnotes referenced inside cells, nested tables
  // included, in order.
  std::vector<std::string> footnoteRefs;
  // Endnote references inside cells (endnotes are not imported).
  std::uint64_t endnoteRefs = 0;
  // Tracked deletions inside cells: their text is left out.
  std::uint64_t deletions = 0;
  // Hyperlinks inside cells, nested tables included: their text comes,
  // their address does not.
  std::uint64_t hyperlinks = 0;
  // The colour, highlighting, shading, borders, tab stops and line spacing
  // of the cells' kept runs and paragraphs.
  DocxLooks looks;
  // Set, with no rows, when the table would make more cells than one import
  // takes paragraphs.
  std::uint64_t cellsOverCap = 0;
};

DocxTableRows docx_table_rows(const OoxmlElement& table);

}  // namespace pm
