#include "ui/shared/font_dropdowns.h"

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
#include "ui/shared/control_strip.h"
#include "ui/shared/font_family_list.h"
#include "ui/shared/panel_support.h"
#include "ui/shared/pick_lists.h"
#include "ui/shared/style_names.h"
#include "ui/widgets/font_search_row.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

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

}  // namespace

void font_family_dropdown(UiApp& app, std::string_view current_family, float width) {
  const Shared<std::vector<FontFamilyEntry>> entries = font_family_entries(app);
  std::string shown = current_family.empty() ? "\u2014" : std::string(current_family);
  for (const FontFamilyEntry& e : *entries)
    if (e.family == current_family)
      shown = font_family_display_name(e, app.engine.prefs.showFontNamesInEnglish);
  ui::Response face;
  {
    const VerbatimTexts verbatim;  // a font's name
    face = font_dropdown_face("font_family", shown, width);
  }
  if (!props::popup_below("font_family", face.clicked, face, width)) return;
  // The search and the favourites-only switch outlive the menu.
  const std::shared_ptr<FontMenuKept> kept =
      ui::memory_shared<FontMenuKept>(*ImGui::GetCurrentContext(), font_menu_state_key());
  std::vector<std::string> favourites = app.engine.prefs.favoriteFonts;
  bool favourites_changed = false;
  std::optional<std::string> chosen;
  const Document* doc = font_menu_document(app);
  const FontSet set = active_font_set(app);
  font_family_menu_list(FontFamilyMenu{kept->search, kept->favourites_only, *entries, favourites,
                                       app.engine.prefs.showFontNamesInEnglish, current_family,
                                       font_family_menu_colors(), favourites_changed,
                                       doc ? doc->font_set_id : 0, set, canvas_texture_factory(app), chosen});
  ImGui::EndPopup();
  if (favourites_changed) {
    json::Array list;
    for (const std::string& f : favourites) list.emplace_back(f);
    props::send(app, "prefs.set", props::obj1("favoriteFonts", std::move(list)));
  }
  if (chosen) {
    json::Value attrs = json::Object{};
    attrs["fontFamily"] = *chosen;
    // The text keeps its style (Bold stays bold) when the family has it.
    std::string current = "Regular";
    if (const std::optional<json::Value> shown = selection_text_attrs(app))
      if (const json::Value* chars = shown->find("chars"))
        if (const json::Value* style = chars->find("fontStyle"); style && style->is_string())
          current = style->as_string();
    attrs["fontStyle"] = starting_style_of_family(set, *chosen, current);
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
