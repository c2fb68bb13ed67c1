#pragma once
// The parts of a table that hold no text: rows, columns, the strokes of cell
// edges and borders, alternating fills and the table's options. The table
// and its cells, which hold stories, are with the story in story.h.

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/mapping.h"
#include "doc/enums.h"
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

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::Row)
PM_JSON_EXTERN_RECORD(pm::Column)
PM_JSON_EXTERN_RECORD(pm::CellStroke)
PM_JSON_EXTERN_RECORD(pm::AltFills)
PM_JSON_EXTERN_RECORD(pm::TableOptions)
