#pragma once
// Small pieces the panels share with the rest of the interface: the command
// catalogue as JSON, the union of rectangles the canvas fits to, shortcut
// conflicts, the Object menu of the canvas context menu and the highlight
// quads of selected text.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "geom/point.h"

namespace pm {

struct CommandCatalogEntry;
struct ComposedLine;
struct Menu;
struct MenuItem;

// One JSON value per entry, in order; the entries are released as they go.
json::Value catalogue_entries_to_json(std::vector<CommandCatalogEntry> entries);

// The smallest rectangle holding `start` and every rectangle of `rects`. A
// coordinate that is not a number never replaces one that is.
Rect union_of_rects(Rect start, std::vector<Rect> rects);

// The commands other than `id` whose shortcut is byte for byte `shortcut`,
// in the order of `pairs` (command id, shortcut); none when `shortcut` is
// none.
std::vector<std::string> shortcut_conflicts(std::string_view id, const std::optional<std::string>& shortcut,
                                            std::vector<std::pair<std::string, std::string>> pairs);

// Takes menus from the front of `menus` up to and including the first one
// titled "Object", which is answered; the menus after it stay.
std::optional<std::pair<std::string, std::vector<MenuItem>>> take_object_menu(std::vector<Menu>& menus);

// (x0, top), (x1, top), (x1, bottom), (x0, bottom) in line coordinates.
using TextQuad = std::array<Point, 4>;
// Appends one quad per x-range of selected text on `line`, from its ascent
// above the baseline to its descent below.
void text_range_quads(std::vector<std::pair<double, double>> ranges, const ComposedLine& line,
                      std::vector<TextQuad>& out);

}  // namespace pm
