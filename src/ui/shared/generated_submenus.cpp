#include "ui/shared/generated_submenus.h"

namespace pm {

namespace {

constexpr PanelInfo kMainPanels[] = {
    {"properties", "Properties", "panel-properties"},
    {"pages", "Pages", "panel-pages"},
    {"layers", "Layers", "panel-layers"},
};

// The panels of the flyout beside the dock's icon column, each of which can
// float: the one list the menu, the icon strip and the window actions read.
constexpr PanelInfo kFurtherPanels[] = {
    {"stroke", "Stroke", "panel-stroke"},
    {"swatches", "Swatches", "panel-swatches"},
    {"color", "Color", "panel-color"},
    {"gradient", "Gradient", "tool-gradient"},
    {"effects", "Effects", "panel-effects"},
    {"paragraphStyles", "Paragraph Styles", "panel-pstyles"},
    {"characterStyles", "Character Styles", "panel-cstyles"},
    {"character", "Character", "panel-character"},
    {"glyphs", "Glyphs", "panel-character"},
    {"paragraph", "Paragraph", "panel-paragraph"},
    {"textWrap", "Text Wrap", "panel-wrap"},
    {"table", "Table", "panel-table"},
    {"align", "Align", "panel-align"},
    {"pathfinder", "Pathfinder", "tool-scissors"},
    {"links", "Links", "panel-links"},
    {"info", "Info", "panel-info"},
    {"preflight", "Preflight", "panel-preflight"},
    {"attributes", "Attributes", "panel-attributes"},
    {"conditions", "Conditional Text", "panel-conditions"},
    {"notes", "Notes", "panel-notes"},
    {"library", "Library", "panel-library"},
    {"hyperlinks", "Hyperlinks", "panel-hyperlinks"},
    {"bookmarks", "Bookmarks", "panel-bookmarks"},
    {"articles", "Articles", "panel-articles"},
    {"tags", "Tags", "panel-tags"},
    {"book", "Book", "panel-library"},
    {"states", "Object States", "panel-articles"},
    {"buttons", "Buttons and Forms", "panel-articles"},
    {"liquid", "Liquid Layout", "panel-pages"},
    {"media", "Media", "panel-articles"},
    {"transitions", "Page Transitions", "panel-pages"},
    {"trackChanges", "Track Changes", "panel-articles"},
    {"scripts", "Scripts", "panel-library"},
    {"dataMerge", "Data Merge", "panel-datamerge"},
};

struct Theme {
  std::string_view label;
  std::string_view argument;
};
constexpr Theme kThemes[] = {
    {"Kestrova (Dark)", "dark"}, {"Medium Dark", "mediumDark"},     {"Medium Light", "mediumLight"},
    {"Light", "light"},          {"High Contrast", "highContrast"},
};

GeneratedMenuEntry entry(std::string_view label, std::string_view id, std::string_view key,
                         std::string_view value) {
  json::Object args;
  args.emplace(std::string(key), json::Value(std::string(value)));
  return {std::string(label), std::string(id), json::Value(std::move(args))};
}

}  // namespace

std::span<const PanelInfo> main_panels() { return kMainPanels; }
std::span<const PanelInfo> further_panels() { return kFurtherPanels; }

const PanelInfo* find_panel(std::string_view id) {
  for (const PanelInfo& p : kMainPanels)
    if (p.id == id) return &p;
  for (const PanelInfo& p : kFurtherPanels)
    if (p.id == id) return &p;
  return nullptr;
}

std::vector<GeneratedMenuEntry> theme_menu_entries() {
  std::vector<GeneratedMenuEntry> out;
  for (const Theme& t : kThemes) out.push_back(entry(t.label, "window.brightness", "brightness", t.argument));
  return out;
}

std::vector<GeneratedMenuEntry> panel_menu_entries() {
  std::vector<GeneratedMenuEntry> out;
  for (std::span<const PanelInfo> table : {main_panels(), further_panels()})
    for (const PanelInfo& p : table) out.push_back(entry(p.label, "window.panel", "panel", p.id));
  return out;
}

}  // namespace pm
