#pragma once
// Small operations the interface actions and the properties panel share:
// what the selection designates, JSON forms of interface values, and the
// command palette's style entries.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/selection.h"
#include "geom/corners.h"
#include "geom/point.h"
#include "tools/layout/canvas_layout.h"

namespace pm::overlay {

// The story of the text selection, else of the first selected text frame.
std::optional<Id> selected_story(const Document& doc, const Selection& selection);

struct SelectedFrameBounds {
  Rect bounds;  // in the frame's parent's coordinates
  Id story = 0;
  ItemLocation location;
};
// The first selected item, when it is a text frame on a spread or parent spread.
std::optional<SelectedFrameBounds> selected_frame_bounds(const Document& doc, const Selection& selection);
// The graphic of the first selected item, when it is a graphic frame.
std::optional<Graphic> selected_graphic(const Document& doc, const Selection& selection);
// The item's bounds through its spread's placement; none when the item is
// absent or its spread is not placed.
std::optional<Rect> item_layout_bounds(const Document& doc, std::span<const SpreadPlacement> placements,
                                       Id item);
// The ruby text of the run holding the first selected character (or the caret).
std::optional<std::string> ruby_text_at_selection(const Document& doc, const TextSelection& selection);

json::Value measurement_json(double points);
json::Value path_bytes_json(std::string_view path, std::uint64_t bytes);
std::string json_lines(const json::Value& array);
json::Value json_rotation(const json::Value& value);

enum class SeparationPlate : std::uint8_t { Cyan, Magenta, Yellow, Black };
std::optional<SeparationPlate> parse_separation_plate(std::string_view text);
json::Value corner_shape_to_json(CornerShape shape);

// Any character besides ASCII letters, digits and "-".
bool has_non_slug_character(std::string_view text);
// An empty query, or its lower-cased form inside either lower-cased text.
bool query_matches(std::string_view query, std::string_view first, std::string_view second);

struct PaletteStyleEntry {
  std::string label;
  std::string command;
  json::Value args;
  std::string kind;
};
// Appends the entry unless the name starts with "[" or misses the query.
void add_style_entry(std::vector<PaletteStyleEntry>& out, std::string_view query, std::string_view name,
                     std::string_view command, std::string_view kind);

}  // namespace pm::overlay
