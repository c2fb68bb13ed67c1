#include "ui/panels/interactive/articles_panel.h"

#include <imgui.h>

#include <string>

#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/panel_common.h"
#include "ui/widgets/widget_core.h"

namespace pm {

void show_articles_panel(UiApp& app) {
  const bool selected = interactive::has_selected_items(app);
  if (!selected) ImGui::BeginDisabled();
  if (ui::button("New Article from Selection").clicked)
    (void)run_ui_command(app, "article.new", json::Object{});
  if (!selected) ImGui::EndDisabled();
  ImGui::Separator();
  const json::Array articles = interactive::query_array(app, "article.list");
  if (articles.empty()) {
    interactive::hint_label("No articles: exports follow page order.", 11);
    return;
  }
  const std::string objects(localize_text(french_interface(), "objects"));
  for (std::size_t i = 0; i < articles.size(); ++i) {
    const json::Value& article = articles[i];
    const std::string name = interactive::string_member(article, "name");
    const json::Value export_flag = interactive::member_or_null(article, "export");
    bool exported = !export_flag.is_bool() || export_flag.as_bool();
    const json::Value items = interactive::member_or_null(article, "items");
    const std::size_t count = items.is_array() ? items.as_array().size() : 0;
    ImGui::PushID(int(i));
    if (ui::checkbox("##export", &exported).changed)
      (void)run_ui_command(
          app, "article.options",
          interactive::panel_args({{"name", json::Value(name)}, {"export", json::Value(exported)}}));
    ui::hover_text("Include when exporting");
    ImGui::SameLine();
    interactive::strong_label_verbatim(name);
    ImGui::SameLine();
    {
      const VerbatimTexts verbatim;
      const widget::ScopedFont font("", 10.5f);
      ui::label_colored(std::to_string(count) + " " + objects, interactive::hint_color());
    }
    interactive::same_line_right_for_small_buttons({"Add", "Delete"});
    if (!selected) ImGui::BeginDisabled();
    if (ui::small_button("Add").clicked)
      (void)run_ui_command(app, "article.add", interactive::panel_args({{"name", json::Value(name)}}));
    // Shown on the disabled button too: it says what the button needs.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ui::show_tooltip("Add the selection");
    if (!selected) ImGui::EndDisabled();
    ImGui::SameLine();
    if (ui::small_button("Delete").clicked)
      (void)run_ui_command(app, "article.delete", interactive::panel_args({{"name", json::Value(name)}}));
    ImGui::PopID();
  }
}

}  // namespace pm
