#include "ui/shared/ui_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/utf8.h"
#include "color/swatch.h"
#include "doc/stroke.h"
#include "doc/styles.h"
#include "doc/text/text_unicode.h"
#include "engine/command.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/lib/text_layout.h"
#include "ui/shared/style_names.h"
#include "ui/state/action_table.h"

namespace pm {

void remove_saved_workspace(std::vector<SavedWorkspace>& list, std::string_view name) {
  std::erase_if(list, [&](const SavedWorkspace& w) { return w.name == name; });
}

void remove_floating_panel(std::vector<FloatingPanel>& list, std::string_view panel) {
  std::erase_if(list, [&](const FloatingPanel& p) { return p.panel == panel; });
}

void remove_printer_profile(std::vector<PrinterProfile>& list, std::string_view name) {
  std::erase_if(list, [&](const PrinterProfile& p) { return p.name == name; });
}

void remove_external_edit_watch(std::vector<ExternalEditWatch>& list, std::uint64_t slot, Id item) {
  std::erase_if(list, [&](const ExternalEditWatch& w) { return w.slot == slot && w.item == item; });
}

void remove_empty_sections(std::vector<ui::LayoutSection>& sections) {
  std::erase_if(sections, [](const ui::LayoutSection& s) { return s.begin >= s.end; });
}

void command_search_results(std::vector<SearchResult>& results, std::string_view query_lower,
                            std::span<const CommandSpec> registry, std::span<const UiActionInfo> actions) {
  auto matches = [&](std::string_view label, std::string_view id) {
    if (query_lower.empty()) return true;
    if (unicode_lower(label).find(query_lower) != std::string::npos) return true;
    return unicode_lower(id).find(query_lower) != std::string::npos;
  };
  auto add = [&](std::string_view label, std::string_view id, std::optional<std::string_view> shortcut) {
    results.push_back(
        SearchResult{std::string(label), std::string(id),
                     shortcut ? std::optional<std::string>(std::string(*shortcut)) : std::nullopt,
                     json::Value(json::Object{}), std::string()});
  };
  for (const CommandSpec& c : registry)
    if ((c.shortcut || !c.menu.empty()) && matches(c.title, c.id)) add(c.title, c.id, c.shortcut);
  for (const UiActionInfo& a : actions)
    if (matches(a.title, a.id)) add(a.title, a.id, a.shortcut);
}

bool glyph_matches_query(std::string_view query, std::optional<char32_t> parsed, char32_t glyph) {
  if (parsed && *parsed == glyph) return true;
  for (auto [offset, cp] : utf8::chars(query))
    if (cp == glyph) return true;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(glyph));
  std::string upper(query);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return std::string_view(hex).find(upper) != std::string_view::npos;
}

std::vector<std::string> style_group_prefixes(std::span<const std::string> names) {
  std::vector<std::string> out;
  for (const std::string& n : names)
    if (std::size_t slash = n.find('/'); slash != std::string::npos) out.push_back(n.substr(0, slash));
  return out;
}

std::vector<std::string> visible_swatch_names(std::span<const Swatch> swatches) {
  std::vector<std::string> out;
  for (const Swatch& s : swatches)
    if (!s.hidden) out.push_back(s.name);
  return out;
}

std::vector<std::string> json_numbers_as_text(const json::Value& array,
                                              const std::function<std::string(double)>& format) {
  std::vector<std::string> out;
  if (!array.is_array()) return out;
  for (const json::Value& v : array.as_array()) {
    switch (v.kind()) {
      case json::Kind::U64:
        out.push_back(format(static_cast<double>(v.as_u64())));
        break;
      case json::Kind::I64:
        out.push_back(format(static_cast<double>(v.as_i64())));
        break;
      case json::Kind::F64:
        out.push_back(format(v.as_f64()));
        break;
      default:
        break;
    }
  }
  return out;
}

std::vector<std::string> dropped_image_paths(std::span<const std::string> paths) {
  std::vector<std::string> out;
  for (const std::string& p : paths) {
    std::size_t cut = p.find_last_of("/\\");
    if (is_placeable_image_name(cut == std::string::npos ? std::string_view(p)
                                                         : std::string_view(p).substr(cut + 1)))
      out.push_back(p);
  }
  return out;
}

namespace {

template <class T, class Key>
std::vector<std::string> keys_of(std::span<const T> list, Key key) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const T& x : list) out.push_back(key(x));
  return out;
}

}  // namespace

std::vector<std::string> paragraph_style_names(std::span<const ParagraphStyle> styles) {
  return keys_of(styles, [](const ParagraphStyle& s) { return s.name; });
}
std::vector<std::string> character_style_names(std::span<const CharacterStyle> styles) {
  return keys_of(styles, [](const CharacterStyle& s) { return s.name; });
}
std::vector<std::string> cell_style_names(std::span<const CellStyle> styles) {
  return keys_of(styles, [](const CellStyle& s) { return s.name; });
}
std::vector<std::string> table_style_names(std::span<const TableStyle> styles) {
  return keys_of(styles, [](const TableStyle& s) { return s.name; });
}
std::vector<std::string> swatch_names(std::span<const Swatch> swatches) {
  return keys_of(swatches, [](const Swatch& s) { return s.name; });
}
std::vector<std::string> stroke_style_names(std::span<const StrokeStyleDef> styles) {
  return keys_of(styles, [](const StrokeStyleDef& s) { return s.name; });
}
std::vector<std::string> workspace_names(std::span<const SavedWorkspace> workspaces) {
  return keys_of(workspaces, [](const SavedWorkspace& w) { return w.name; });
}
std::vector<std::string> floating_panel_ids(std::span<const FloatingPanel> panels) {
  return keys_of(panels, [](const FloatingPanel& p) { return p.panel; });
}

std::vector<std::string> grouped_swatch_names(std::span<const ColorGroup> groups) {
  std::vector<std::string> out;
  for (const ColorGroup& g : groups) out.insert(out.end(), g.swatches.begin(), g.swatches.end());
  return out;
}

std::vector<std::pair<std::string, std::string>> style_display_names(std::span<const std::string> names,
                                                                     std::string_view language) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& n : names) out.emplace_back(n, std::string(localize_style_name(language, n)));
  return out;
}

std::vector<std::pair<std::string, bool>> document_tab_entries(std::span<const DocSlot> slots) {
  std::vector<std::pair<std::string, bool>> out;
  for (const DocSlot& s : slots) out.emplace_back(document_name(s), s.unsaved());
  return out;
}

std::vector<std::string> problem_lines(std::span<const json::Value> problems) {
  auto text = [](const json::Value& p, std::string_view key) -> std::string {
    if (!p.is_object()) return {};
    auto it = p.as_object().find(key);
    return it != p.as_object().end() && it->second.is_string() ? it->second.as_string() : std::string();
  };
  std::vector<std::string> out;
  for (const json::Value& p : problems) out.push_back(text(p, "path") + ": " + text(p, "message"));
  return out;
}

std::vector<std::string> autocorrect_lines(std::span<const std::pair<std::string, std::string>> pairs) {
  std::vector<std::string> out;
  for (const auto& [typed, replacement] : pairs) out.push_back(typed + " \u2192 " + replacement);
  return out;
}

std::vector<std::string> variation_setting_labels(std::span<const std::pair<std::string, float>> axes) {
  std::vector<std::string> out;
  for (const auto& [tag, value] : axes) {
    double rounded = std::round(static_cast<double>(value));  // halves away from zero
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.0f", rounded == 0 ? 0.0 : rounded);
    out.push_back(tag + ":" + buf);
  }
  return out;
}

}  // namespace pm
