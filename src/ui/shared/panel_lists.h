#pragma once
// The id and index lists that panels send with their commands, and the
// lists they narrow before showing: the layers holding the selection, the
// items of a layer, page ids and selected page indexes, the layers a dialog
// hides, the stylistic sets that are on and the font families passing the
// font list's search. Each keeps the order of its source; none sorts.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "base/shared.h"

namespace pm {

struct Document;
struct Item;
struct Spread;
struct FontMenuEntry;

// The layer of each listed item found in the document; missing ids give
// nothing, and a layer is listed once per item on it.
std::vector<Id> selected_item_layers(const Document& doc, std::span<const Id> ids);
// The ids of the items on the layer.
std::vector<Id> item_ids_on_layer(std::span<const Shared<Item>> items, Id layer);
// The id of every page, spread by spread.
std::vector<Id> all_page_ids(std::span<const Shared<Spread>> spreads);
// The page indexes in [first, end), counted over all spreads from 0, whose
// page id is listed; indexes past the last page are skipped.
std::vector<std::size_t> selected_page_indexes(const Document& doc, std::size_t first, std::size_t end,
                                               std::span<const Id> page_ids);
// The "name" of each layer-options row whose "visible" is exactly false
// (null when the row has no name).
std::vector<json::Value> hidden_layer_names(std::span<const json::Value> rows);
// The sets of [first, last] that are on once `toggled` is set to `on`; the
// others as bit n - 1 of `mask` says.
std::vector<std::uint32_t> enabled_stylistic_sets(std::uint32_t first, std::uint32_t last,
                                                  std::uint32_t toggled, bool on, std::uint32_t mask);
// The families passing the search (already lower-cased) and, when
// `favourites_only` is set, named exactly as one of the favourites.
std::vector<std::reference_wrapper<const FontMenuEntry>> filter_font_families(
    std::span<const FontMenuEntry> families, std::string_view search, bool favourites_only,
    std::span<const std::string> favourites);

}  // namespace pm
