#include "ui/panels/interactive/bookmarks_panel.h"

#include <imgui.h>

#include <string>

#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/panel_common.h"

namespace pm {

void show_bookmarks_panel(UiApp& app) {
  if (ui::button("New Bookmark for This Page").clicked) {
    const std::optional<std::size_t> page = page_at_view_centre(app);
    (void)run_ui_command(
        app, "bookmark.add",
        interactive::panel_args({{"page", json::Value(std::uint64_t(page ? *page + 1 : 1))}}));
  }
  ImGui::Separator();
  const json::Array bookmarks = interactive::query_array(app, "bookmark.list");
  if (bookmarks.empty()) {
    interactive::hint_label("No bookmarks. They become the PDF outline.", 11);
    return;
  }
  for (std::size_t i = 0; i < bookmarks.size(); ++i) {
    const json::Value& bookmark = bookmarks[i];
    const std::uint64_t page = interactive::index_member(bookmark, "page").value_or(0);
    ImGui::PushID(int(i));
    {
      const VerbatimTexts verbatim;
      const float room = std::max(ImGui::GetContentRegionAvail().x - 60, 40.0f);
      if (ui::selectable(interactive::string_member(bookmark, "name") + "##bookmark", false, ImVec2(room, 0))
              .clicked)
        go_to_page(app, std::size_t(page));
      ui::hover_text("Page " + page_label(app.engine, std::size_t(page)));
    }
    interactive::same_line_right_for_small_buttons({"Delete"});
    if (ui::small_button("Delete").clicked)
      (void)run_ui_command(app, "bookmark.delete",
                           interactive::panel_args({{"index", json::Value(std::uint64_t(i))}}));
    ImGui::PopID();
  }
}

}  // namespace pm
