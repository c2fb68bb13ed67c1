#pragma once
// Tables: a grid of rows and columns with one cell per slot, row-major; a
// cell spanning several slots leaves the covered entries in place. Each cell
// holds its own story.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/json/mapping.h"
#include "doc/enums.h"
#include "doc/item.h"
#include "doc/story.h"
#include "doc/stroke.h"

namespace pm {

struct Row {
  double height = 3.0;
  RowHeightMode mode = RowHeightMode::AtLeast;
  RowKind kind = RowKind::Body;

  static constexpr std::string_view type_name = "Row";
  template <class V>
  static void fields(V& v) {
    v("height", &Row::height);
    v("mode", &Row::mode);
    v("kind", &Row::kind);
  }
  friend bool operator==(const Row&, const Row&) = default;
};

struct Column {
  double width = 0;

  static constexpr std::string_view type_name = "Column";
  template <class V>
  static void fields(V& v) {
    v("width", &Column::width, json::required);
  }
  friend bool operator==(const Column&, const Column&) = default;
};

// The stroke of a cell edge or of a table border.
struct CellStroke {
  double weight = 1.0;
  std::string color = "[Black]";
  float tint = 1.0f;
  StrokeType kind;  // solid

  static constexpr std::string_view type_name = "CellStroke";
  template <class V>
  static void fields(V& v) {
    v("weight", &CellStroke::weight);
    v("color", &CellStroke::color);
    v("tint", &CellStroke::tint);
    v("kind", &CellStroke::kind);
  }
  friend bool operator==(const CellStroke&, const CellStroke&) = default;
};

struct Cell {
  std::uint32_t rowSpan = 1;
  std::uint32_t colSpan = 1;
  Story text;
  std::string fill = "[None]";
  float fillTint = 1.0f;
  std::array<double, 4> insets{4, 4, 4, 4};  // top, left, bottom, right
  VerticalJustification vj = VerticalJustification::Top;
  double rotation = 0;  // degrees
  std::array<CellStroke, 4> strokes{};  // top, left, bottom, right
  // On an outer edge, true draws the cell's own stroke instead of the
  // table's border.
  std::array<bool, 4> borderOverrides{};
  std::string style;
  std::optional<Graphic> graphic;

  static constexpr std::string_view type_name = "Cell";
  template <class V>
  static void fields(V& v) {
    v("rowSpan", &Cell::rowSpan);
    v("colSpan", &Cell::colSpan);
    v("text", &Cell::text, json::required);
    v("fill", &Cell::fill);
    v("fillTint", &Cell::fillTint);
    v("insets", &Cell::insets);
    v("vj", &Cell::vj);
    v("rotation", &Cell::rotation);
    v("strokes", &Cell::strokes);
    v("borderOverrides", &Cell::borderOverrides);
    v("style", &Cell::style).when(json::if_not_empty);
    v("graphic", &Cell::graphic, json::optional).when(json::if_some);
  }
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Alternating fills of body rows (or of columns).
struct AltFills {
  std::uint32_t first = 1;
  std::string firstColor = "[Black]";
  float firstTint = 0.2f;
  std::uint32_t next = 1;
  std::string nextColor = "[None]";
  float nextTint = 1.0f;
  std::uint32_t skipFirst = 0;
  std::uint32_t skipLast = 0;

  static constexpr std::string_view type_name = "AltFills";
  template <class V>
  static void fields(V& v) {
    v("first", &AltFills::first);
    v("firstColor", &AltFills::firstColor);
    v("firstTint", &AltFills::firstTint);
    v("next", &AltFills::next);
    v("nextColor", &AltFills::nextColor);
    v("nextTint", &AltFills::nextTint);
    v("skipFirst", &AltFills::skipFirst);
    v("skipLast", &AltFills::skipLast);
  }
  friend bool operator==(const AltFills&, const AltFills&) = default;
};

struct TableOptions {
  TextDirection direction = TextDirection::LeftToRight;  // order of the columns
  CellStroke border;
  double spaceBefore = 4.0;
  double spaceAfter = -4.0;
  bool repeatHeader = true;
  bool repeatFooter = true;
  std::optional<AltFills> altRows;
  std::optional<AltFills> altCols;

  static constexpr std::string_view type_name = "TableOptions";
  template <class V>
  static void fields(V& v) {
    v("direction", &TableOptions::direction);
    v("border", &TableOptions::border);
    v("spaceBefore", &TableOptions::spaceBefore);
    v("spaceAfter", &TableOptions::spaceAfter);
    v("repeatHeader", &TableOptions::repeatHeader);
    v("repeatFooter", &TableOptions::repeatFooter);
    v("altRows", &TableOptions::altRows, json::optional).when(json::if_some);
    v("altCols", &TableOptions::altCols, json::optional).when(json::if_some);
  }
  friend bool operator==(const TableOptions&, const TableOptions&) = default;
};

struct Table {
  Id id = 0;
  std::vector<Row> rows;        // header rows, then body, then footer
  std::vector<Column> columns;
  std::vector<Cell> cells;      // rows × columns, row-major
  TableOptions options;
  std::string style;

  static constexpr std::string_view type_name = "Table";
  template <class V>
  static void fields(V& v) {
    v("id", &Table::id, json::required);
    v("rows", &Table::rows, json::required);
    v("columns", &Table::columns, json::required);
    v("cells", &Table::cells, json::required);
    v("options", &Table::options);
    v("style", &Table::style).when(json::if_not_empty);
  }
  friend bool operator==(const Table&, const Table&) = default;
};

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::Row)
PM_JSON_EXTERN_RECORD(pm::Column)
PM_JSON_EXTERN_RECORD(pm::CellStroke)
PM_JSON_EXTERN_RECORD(pm::Cell)
PM_JSON_EXTERN_RECORD(pm::AltFills)
PM_JSON_EXTERN_RECORD(pm::TableOptions)
PM_JSON_EXTERN_RECORD(pm::Table)
