#include "ui/panels/font_dropdowns.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "base/strings.h"
#include "doc/document.h"
#include "engine/engine.h"
#include "fonts/catalogue.h"
#include "fonts/folder_fonts.h"
#include "fonts/font_lists.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/pickers/pick_lists.h"
#include "ui/panels/properties/panel_support.h"
#include "ui/shared/style_names.h"
#include "ui/widgets/font_search_row.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr float kFontMenuMaxHeight = 420;

// What the family menu keeps between frames (never saved).
struct FontMenuKept {
  std::string search;
  bool favourites_only = false;
};

ImGuiID font_menu_state_key() { return ui::global_id("font_menu_state"); }

// The face under its identity; its popup is keyed by the identity alone, so
// it stays open while the label changes.
ui::Response font_dropdown_face(std::string_view identity, std::string_view label, float width) {
  const std::string id(identity);
  ImGui::PushID(id.c_str());
  const ui::Response face = dropdown_button_face(label, width, 21);
  ImGui::PopID();
  return face;
}

const Document* font_menu_document(const UiApp& app) {
  const std::optional<std::size_t> i = active_document_index(app);
  return i ? app.engine.docs[*i].document.get() : nullptr;
}

bool family_menu_matches(const FontFamilyEntry& e, const std::string& lowered_search,
                         std::span<const std::string> favourites, bool favourites_only) {
  if (favourites_only && std::find(favourites.begin(), favourites.end(), e.family) == favourites.end())
    return false;
  if (lowered_search.empty()) return true;
  if (to_lower_ascii(e.family).find(lowered_search) != std::string::npos) return true;
  return e.native_name && to_lower_ascii(*e.native_name).find(lowered_search) != std::string::npos;
}

// The family menu's body: the search row and the matching families. The
// favourites copy is handed in so that a body with favourite marks can
// change it; `changed` tells the caller to store it.
struct FamilyMenuIo {
  FontMenuKept kept;
  std::vector<std::string> favourites;
  bool favourites_changed = false;
  std::optional<std::string> chosen;
};

void family_menu_body(const UiApp& app, std::span<const FontFamilyEntry> entries, std::string_view current,
                      FamilyMenuIo& io) {
  // The toggle lives in a popup: it must not close it.
  ImGui::PushItemFlag(ImGuiItemFlags_SelectableDontClosePopup, true);
  font_menu_search_row(io.kept.search, io.kept.favourites_only, app.french ? "fr" : "");
  ImGui::PopItemFlag();
  const std::string lowered = to_lower_ascii(io.kept.search);
  std::vector<FontFamilyEntry> shown;
  for (const FontFamilyEntry& e : entries)
    if (family_menu_matches(e, lowered, io.favourites, io.kept.favourites_only)) shown.push_back(e);
  const float header = ImGui::GetFrameHeightWithSpacing();
  popup_list_frame(std::nullopt, kFontMenuMaxHeight - header, [&] {
    if (std::optional<std::string> picked = font_family_list_ui(app, shown, current))
      io.chosen = std::move(picked);
  });
}

}  // namespace

const std::string& font_family_display_name(const FontFamilyEntry& entry, bool english_names) {
  return !english_names && entry.native_name ? *entry.native_name : entry.family;
}

FontSet active_font_set(const UiApp& app) {
  const Document* doc = font_menu_document(app);
  return font_set_for_id(font_catalogue(), doc ? doc->font_set_id : 0);
}

std::vector<FontFamilyEntry> font_family_entries(const UiApp& app) {
  std::vector<FontMenuEntry> menu = font_menu_entries(active_font_set(app));
  // Sorted with one key per entry, computed once.
  sort_font_menu_entries(menu, app.engine.prefs.showFontNamesInEnglish);
  std::vector<FontFamilyEntry> out;
  out.reserve(menu.size());
  for (FontMenuEntry& e : menu)
    out.push_back({std::move(e.family), std::move(e.localized_family), e.script_class});
  return out;
}

std::optional<std::string> font_family_list_ui(const UiApp& app, std::span<const FontFamilyEntry> entries,
                                               std::string_view current_family) {
  const bool english = app.engine.prefs.showFontNamesInEnglish;
  const VerbatimTexts verbatim;  // font names are the fonts' own
  std::optional<std::string> clicked;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const FontFamilyEntry& e = entries[i];
    if (i > 0 && e.group != entries[i - 1].group) ImGui::Separator();
    ImGui::PushID(static_cast<int>(i));
    const std::string& shown = font_family_display_name(e, english);
    if (ui::selectable(shown, e.family == current_family).clicked) clicked = e.family;
    if (shown != e.family) ui::hover_text(e.family);
    ImGui::PopID();
  }
  return clicked;
}

std::string style_for_family_change(std::span<const std::string> styles) {
  if (std::find(styles.begin(), styles.end(), "Regular") != styles.end()) return "Regular";
  return styles.empty() ? std::string() : styles.front();
}

void font_family_dropdown(UiApp& app, std::string_view current_family, float width) {
  const std::vector<FontFamilyEntry> entries = font_family_entries(app);
  std::string shown = current_family.empty() ? "\u2014" : std::string(current_family);
  for (const FontFamilyEntry& e : entries)
    if (e.family == current_family)
      shown = font_family_display_name(e, app.engine.prefs.showFontNamesInEnglish);
  ui::Response face;
  {
    const VerbatimTexts verbatim;  // a font's name
    face = font_dropdown_face("font_family", shown, width);
  }
  if (!props::popup_below("font_family", face.clicked, face, width)) return;
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  FamilyMenuIo io;
  io.kept = ui::memory_get_temp<FontMenuKept>(ctx, font_menu_state_key()).value_or(FontMenuKept{});
  io.favourites = app.engine.prefs.favoriteFonts;
  family_menu_body(app, entries, current_family, io);
  if (io.chosen) close_enclosing_popup();
  ImGui::EndPopup();
  ui::memory_insert_temp(ctx, font_menu_state_key(), io.kept);
  if (io.favourites_changed) {
    json::Array list;
    for (const std::string& f : io.favourites) list.emplace_back(f);
    props::send(app, "prefs.set", props::obj1("favoriteFonts", std::move(list)));
  }
  if (io.chosen) {
    const std::vector<std::string> styles = family_styles(active_font_set(app), *io.chosen);
    json::Value attrs = json::Object{};
    attrs["fontFamily"] = *io.chosen;
    attrs["fontStyle"] = style_for_family_change(styles);
    props::send(app, "type.char", props::obj1("attrs", std::move(attrs)));
  }
}

void font_style_dropdown(UiApp& app, std::string_view family, std::string_view current_style, float width) {
  ui::Response face;
  {
    const VerbatimTexts verbatim;  // a style's name is the font's
    face = font_dropdown_face("font_style", current_style.empty() ? "\u2014" : current_style, width);
  }
  if (!props::popup_below("font_style", face.clicked, face, width)) return;
  std::vector<std::string> styles = family_styles(active_font_set(app), family);
  std::optional<std::string> chosen;
  pick_name_list(styles, current_style, chosen);
  ImGui::EndPopup();
  if (chosen) props::send(app, "type.char", props::attrs1("fontStyle", *chosen));
}

void paragraph_style_dropdown(UiApp& app, std::string_view current_style, bool overrides, float width) {
  std::vector<std::string> names;
  if (const Document* doc = font_menu_document(app))
    for (const ParagraphStyle& s : doc->styles->paragraph) names.push_back(s.name);
  const std::string_view language = app.french ? "fr" : "";
  std::string shown(localize_style_name(language, current_style));
  if (overrides) shown += "+";
  ui::Response face;
  {
    const VerbatimTexts verbatim;  // localised above, or the user's name
    face = font_dropdown_face("para_style", shown, width);
  }
  if (!props::popup_below("para_style", face.clicked, face, width)) return;
  std::optional<std::string> chosen;
  pick_style_list(names, current_style, language, chosen);
  ImGui::EndPopup();
  if (!chosen) return;
  json::Value args = props::obj1("name", *chosen);
  args["clearOverrides"] = false;
  props::send(app, "style.paragraph.apply", std::move(args));
}

}  // namespace pm
