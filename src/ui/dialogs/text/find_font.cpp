#include "ui/dialogs/text/find_font.h"

#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "doc/document.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "fonts/catalogue.h"
#include "fonts/folder_fonts.h"
#include "fonts/font_lists.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/i18n/translate.h"
#include "ui/lib/fonts.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/font_family_list.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

std::string ffont_text(const json::Value& font, std::string_view key) {
  const json::Value* v = font.is_object() ? font.find(key) : nullptr;
  return v && v->is_string() ? v->as_string() : std::string();
}

bool ffont_flag(const json::Value& font, std::string_view key) {
  const json::Value* v = font.is_object() ? font.find(key) : nullptr;
  return v && v->is_bool() && v->as_bool();
}

bool ffont_flagged(const json::Value& font) {
  return ffont_flag(font, "missing") || ffont_flag(font, "styleMissing");
}

// Puts the number in place of the placeholder (after translation, so that
// the French text keeps its own word order).
void ffont_fill(std::string& text, std::string_view placeholder, const std::string& value) {
  if (std::size_t at = text.find(placeholder); at != std::string::npos)
    text.replace(at, placeholder.size(), value);
}

}  // namespace

void find_font_body(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  if (!f.is_object()) f = json::Object{};
  if (!f.find("_fonts")) {
    // Read once: the list stays as it was when the dialog opened.
    CommandResult list = run_command(app.engine, "font.list", json::Object{});
    set_dialog_field(f, "_fonts", list ? *list : json::Value());
  }
  const json::Value fonts = *f.find("_fonts");
  std::size_t count = 0, missing = 0;
  if (fonts.is_array()) {
    count = fonts.as_array().size();
    for (const json::Value& font : fonts.as_array())
      if (ffont_flagged(font)) ++missing;
  }
  const VerbatimTexts verbatim;
  std::string counts(localize_text(app.french, "Fonts in Document: {count}    Missing: {missing}"));
  ffont_fill(counts, "{count}", std::to_string(count));
  ffont_fill(counts, "{missing}", std::to_string(missing));
  ui::label(counts);

  const std::string family = dialog_field_text(f, "family");
  const std::string style = dialog_field_text(f, "style");
  const float list_height = std::min(180.0f, ImGui::GetTextLineHeightWithSpacing() * float(count) +
                                                 2 * ImGui::GetStyle().WindowPadding.y + 4);
  ImGui::BeginChild("ff_list", ImVec2(0, std::max(list_height, 24.0f)), true);
  if (fonts.is_array()) {
    std::size_t i = 0;
    for (const json::Value& font : fonts.as_array()) {
      const std::string fam = ffont_text(font, "family"), sty = ffont_text(font, "style");
      const bool flagged = ffont_flagged(font);
      const std::string line = cat(flagged ? "\u26a0 " : "", fam, " ", sty);
      if (flagged) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(229, 75, 75, 255));
      const bool clicked = ui::selectable(cat(line, "##ff", i++), fam == family && sty == style).clicked;
      if (flagged) ImGui::PopStyleColor();
      if (clicked) {
        set_dialog_field(f, "family", json::Value(fam));
        set_dialog_field(f, "style", json::Value(sty));
      }
    }
  }
  ImGui::EndChild();

  ImGui::Dummy(ImVec2(0, 8));
  dialog_heading(app, "Replace With");
  // The interface's font family list, named as every font menu names it.
  const FontSet set = active_font_set(app);
  const Shared<std::vector<FontFamilyEntry>> entries = font_family_entries(app);
  std::vector<DialogChoice> families;
  families.reserve(entries->size());
  for (const FontFamilyEntry& e : *entries)
    families.push_back(
        {e.family, std::string(font_family_display_name(e, app.engine.prefs.showFontNamesInEnglish))});
  std::vector<DialogChoice> styles;
  for (const std::string& s : family_styles(set, dialog_field_text(f, "toFamily"))) styles.push_back({s, s});
  if (begin_dialog_grid("ff_to", 2)) {
    dialog_grid_cell();
    ui::label(localize_text(app.french, "Font Family:"));
    dialog_grid_cell();
    dialog_field_combo(app, f, "toFamily", families, 220);
    dialog_grid_cell();
    ui::label(localize_text(app.french, "Font Style:"));
    dialog_grid_cell();
    dialog_field_combo(app, f, "toStyle", styles, 220);
    end_dialog_grid();
  }
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  ui::ResolvedFont small = ui::resolve_font(*ctx, "", 11);
  const bool pushed = small.atlas_font != nullptr && small.atlas_font->IsLoaded();
  if (pushed) {
    ImGui::PushFont(small.atlas_font);
    ImGui::SetWindowFontScale(small.scale);
  }
  ui::label_colored(localize_text(app.french, "OK changes all: text and paragraph/character styles."),
                    widget_color(widget_palette(), palette_slot::text_muted));
  if (pushed) {
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
  }
}

CommandResult apply_find_font(UiApp& app, const OpenDialog& dialog) {
  const json::Value& f = dialog.values;
  const std::string family = dialog_field_text(f, "family");
  const std::string to_family = dialog_field_text(f, "toFamily");
  if (family.empty() || to_family.empty()) return json::Value();
  json::Object args;
  args.insert_or_assign("family", family);
  args.insert_or_assign("style", dialog_field_text(f, "style"));
  args.insert_or_assign("toFamily", to_family);
  args.insert_or_assign("toStyle", dialog_field_text(f, "toStyle"));
  return run_ui_command(app, "font.replace", json::Value(std::move(args)));
}

}  // namespace pm
