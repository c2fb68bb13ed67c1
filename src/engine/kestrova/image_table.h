#pragma once
// The illustrated image table: a run of pages listing every image page with
// a thumbnail and an editable caption that begins with the image's page
// label. It is no record of its own: its rows, captions and backgrounds are
// page items found again by their labels.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/id.h"
#include "base/result.h"
#include "doc/document.h"
#include "engine/command_error.h"

namespace pm {

inline constexpr std::string_view kImageTableRowPrefix = "Table des images · ";
inline constexpr std::string_view kImageReferencePrefix = "kv-image-reference:";
inline constexpr std::string_view kImageTableBackground = "Fond de la table illustrée";
inline constexpr std::string_view kPageLabelSeparator = " · ";

struct TableImage {
  std::string name;
  Id asset = 0;
  std::uint64_t page = 0;
};
struct TableRow {
  std::string name;
  Id asset = 0;
  std::string caption;  // with its page-label prefix
};
struct ExistingRow {
  Id group = 0;
  std::uint64_t page = 0;
  double top = 0;
  Id asset = 0;
  Id story = 0;
};
struct ImageTableStyle {
  std::string textColour;
  std::string fontFamily;
  std::optional<std::string> background;
  double thumbnail = 0;  // points
  double fontSize = 10;
};
struct ImagePage {
  Id item = 0;
  Id asset = 0;
  std::uint64_t page = 0;
};
struct ImageTableRefresh {
  bool changed = false;
  std::uint64_t entries = 0;
  std::uint64_t pages = 0;
};

Result<std::uint64_t, CommandError> image_table_rows_per_page(const Document& doc, std::uint64_t page,
                                                              double thumbnail);
// Inserts the table pages at `start` and lays the rows out; the number of
// table pages.
Result<std::uint64_t, CommandError> build_image_table(Document& doc, std::uint64_t start,
                                                      const std::vector<TableImage>& images,
                                                      double thumbnail_mm, std::string_view background,
                                                      std::string_view text_colour,
                                                      std::string_view font_family);
Result<void, CommandError> lay_out_image_table(Document& doc, const std::vector<std::uint64_t>& pages,
                                               const std::vector<TableRow>& rows,
                                               const ImageTableStyle& style);
// By (page, top), ties in document order.
std::vector<ExistingRow> collect_image_table_rows(const Document& doc);
std::vector<ImagePage> collect_image_pages(const Document& doc, const std::vector<ExistingRow>& rows,
                                           const std::set<std::uint64_t>& table_pages);
// The caption without a page-label prefix of 1 to 12 bytes without spaces.
std::string_view strip_page_label(std::string_view text);
// Whether the text begins with such a prefix.
bool has_page_label(std::string_view text);
Result<ImageTableRefresh, CommandError> refresh_image_table(Document& doc);
// (page label, asset) of each image page, or none for a document without a
// table: what the runner compares before and after an edit.
std::optional<std::vector<std::pair<std::string, Id>>> image_table_signature(const Document& doc);
// The global index of the page at the horizontal centre of a box on a
// document spread.
std::uint64_t global_page_at(const Document& doc, std::size_t spread, const Rect& box);

}  // namespace pm
