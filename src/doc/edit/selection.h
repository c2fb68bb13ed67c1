#pragma once
// What is selected in one open document, and which spread a command means:
// plain records that the canvas tools and the command engine share.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "base/enum_names.h"
#include "base/id.h"
#include "base/json/mapping.h"
#include "doc/edit/doc_items.h"  // SpreadList
#include "doc/edit/table_ops.h"  // CellRange
#include "doc/edit/xref_ops.h"   // TextRef

namespace pm {

// A rectangle of table cells and the table it lies in.
struct CellSelection {
  CellRange range;
  Id story = 0;  // the story whose text anchors the table
  Id table = 0;
  friend bool operator==(const CellSelection&, const CellSelection&) = default;
};

// A caret or a text range. The selected range runs from the smaller offset
// to the larger one; anchor and focus are UTF-8 byte offsets.
struct TextSelection {
  std::optional<Id> frame;  // the frame the caret was placed in, when known
  TextRef ref;
  std::size_t anchor = 0;
  std::size_t focus = 0;

  std::size_t start() const { return std::min(anchor, focus); }
  std::size_t end() const { return std::max(anchor, focus); }
  bool is_caret() const { return anchor == focus; }
  // In a footnote or a table cell rather than the story's own text.
  bool nested() const { return ref.part.has_value(); }
  friend bool operator==(const TextSelection&, const TextSelection&) = default;
};

// One anchor point picked by direct selection.
struct PathPoint {
  Id item = 0;
  std::size_t subpath = 0;
  std::size_t anchor = 0;
  friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

// Every part may be empty at once.
struct Selection {
  std::optional<CellSelection> cells;
  std::optional<Id> keyObject;  // the key object of alignment
  std::optional<TextSelection> text;
  std::vector<Id> items;  // in selection order
  std::vector<PathPoint> points;
  bool content = false;  // the frames' content rather than the frames
  friend bool operator==(const Selection&, const Selection&) = default;
};

// A document spread or a parent spread, by index.
struct SpreadRef {
  SpreadList kind = SpreadList::Doc;
  std::size_t index = 0;
  friend bool operator==(const SpreadRef&, const SpreadRef&) = default;

  static constexpr std::string_view type_name = "SpreadRef";
  template <class V>
  static void fields(V& v) {
    v("kind", &SpreadRef::kind, json::required);
    v("index", &SpreadRef::index, json::required).as_usize();
  }
};

}  // namespace pm

namespace pm::json {
template <>
struct EnumInfo<SpreadList> {
  static constexpr std::string_view name = "SpreadList";
  static constexpr auto wire = enum_names<SpreadList>("doc", "parent");
};
}  // namespace pm::json

PM_JSON_EXTERN_RECORD(pm::SpreadRef)
