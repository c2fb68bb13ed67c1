#include "ui/shared/panel_pieces.h"

#include <cmath>

#include "compose/composed.h"
#include "ui/records/ui_records.h"
#include "ui/shared/menu_tables.h"

namespace pm {

json::Value catalogue_entries_to_json(std::vector<CommandCatalogEntry> entries) {
  json::Array out;
  out.reserve(entries.size());
  for (CommandCatalogEntry& entry : entries) {
    out.push_back(command_catalog_entry_to_json(entry));
    entry = CommandCatalogEntry{};
  }
  return json::Value(std::move(out));
}

namespace {

double union_low(double a, double b) {
  if (std::isnan(b)) return a;
  if (std::isnan(a)) return b;
  return std::min(a, b);
}

double union_high(double a, double b) {
  if (std::isnan(b)) return a;
  if (std::isnan(a)) return b;
  return std::max(a, b);
}

}  // namespace

Rect union_of_rects(Rect start, std::vector<Rect> rects) {
  for (const Rect& r : rects) {
    start.x0 = union_low(start.x0, r.x0);
    start.y0 = union_low(start.y0, r.y0);
    start.x1 = union_high(start.x1, r.x1);
    start.y1 = union_high(start.y1, r.y1);
  }
  return start;
}

std::vector<std::string> shortcut_conflicts(std::string_view id, const std::optional<std::string>& shortcut,
                                            std::vector<std::pair<std::string, std::string>> pairs) {
  std::vector<std::string> out;
  if (!shortcut) return out;
  for (auto& [other, text] : pairs)
    if (other != id && text == *shortcut) out.push_back(std::move(other));
  return out;
}

std::optional<std::pair<std::string, std::vector<MenuItem>>> take_object_menu(std::vector<Menu>& menus) {
  for (std::size_t i = 0; i < menus.size(); ++i) {
    if (menus[i].title != "Object") continue;
    std::pair<std::string, std::vector<MenuItem>> found{std::move(menus[i].title), std::move(menus[i].items)};
    menus.erase(menus.begin(), menus.begin() + std::ptrdiff_t(i) + 1);
    return found;
  }
  menus.clear();
  return std::nullopt;
}

void text_range_quads(std::vector<std::pair<double, double>> ranges, const ComposedLine& line,
                      std::vector<TextQuad>& out) {
  const double top = line.baseline - line.ascent, bottom = line.baseline + line.descent;
  for (const auto& [x0, x1] : ranges)
    out.push_back(TextQuad{Point{x0, top}, Point{x1, top}, Point{x1, bottom}, Point{x0, bottom}});
}

}  // namespace pm
