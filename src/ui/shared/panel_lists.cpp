#include "ui/shared/panel_lists.h"

#include <algorithm>

#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "doc/item.h"
#include "doc/spread.h"
#include "fonts/font_lists.h"

namespace pm {

std::vector<Id> selected_item_layers(const Document& doc, std::span<const Id> ids) {
  std::vector<Id> layers;
  for (Id id : ids)
    if (Shared<Item> item = item_by_id(doc, id)) layers.push_back(item->layer);
  return layers;
}

std::vector<Id> item_ids_on_layer(std::span<const Shared<Item>> items, Id layer) {
  std::vector<Id> ids;
  for (const Shared<Item>& item : items)
    if (item && item->layer == layer) ids.push_back(item->id);
  return ids;
}

std::vector<Id> all_page_ids(std::span<const Shared<Spread>> spreads) {
  std::vector<Id> ids;
  for (const Shared<Spread>& spread : spreads)
    for (const Page& page : spread->pages) ids.push_back(page.id);
  return ids;
}

std::vector<std::size_t> selected_page_indexes(const Document& doc, std::size_t first, std::size_t end,
                                               std::span<const Id> page_ids) {
  std::vector<std::size_t> out;
  for (std::size_t index = first; index < end; ++index) {
    std::size_t rest = index;
    const Page* page = nullptr;
    for (const Shared<Spread>& spread : doc.spreads) {
      if (rest < spread->pages.size()) {
        page = &spread->pages[rest];
        break;
      }
      rest -= spread->pages.size();
    }
    if (!page) continue;
    if (std::find(page_ids.begin(), page_ids.end(), page->id) != page_ids.end()) out.push_back(index);
  }
  return out;
}

std::vector<json::Value> hidden_layer_names(std::span<const json::Value> rows) {
  std::vector<json::Value> names;
  for (const json::Value& row : rows) {
    if (!row.is_object()) continue;
    const json::Object& o = row.as_object();
    auto visible = o.find("visible");
    if (visible == o.end() || !visible->second.is_bool() || visible->second.as_bool()) continue;
    auto name = o.find("name");
    names.push_back(name == o.end() ? json::Value() : name->second);
  }
  return names;
}

std::vector<std::uint32_t> enabled_stylistic_sets(std::uint32_t first, std::uint32_t last,
                                                  std::uint32_t toggled, bool on, std::uint32_t mask) {
  std::vector<std::uint32_t> sets;
  for (std::uint64_t n = first; n <= last; ++n) {
    const bool set = n == toggled ? on : n >= 1 && n <= 32 && (mask >> (n - 1) & 1u) != 0;
    if (set) sets.push_back(std::uint32_t(n));
  }
  return sets;
}

std::vector<std::reference_wrapper<const FontMenuEntry>> filter_font_families(
    std::span<const FontMenuEntry> families, std::string_view search, bool favourites_only,
    std::span<const std::string> favourites) {
  std::vector<std::reference_wrapper<const FontMenuEntry>> out;
  for (const FontMenuEntry& family : families) {
    if (!font_menu_entry_matches(family, search)) continue;
    if (favourites_only && std::find(favourites.begin(), favourites.end(), family.family) == favourites.end())
      continue;
    out.emplace_back(family);
  }
  return out;
}

}  // namespace pm
