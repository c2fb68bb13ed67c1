#include "ui/widgets/font_search_row.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include "base/strings.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"

namespace pm {

void font_menu_search_row(std::string& search, bool& favourites_only, std::string_view language) {
  const bool french = !language.empty();
  const VerbatimTexts verbatim;  // put into the language here
  ImGui::SetNextItemWidth(200);
  const std::string hint(localize_text(french, "Search fonts"));
  ImGui::InputTextWithHint("##font_menu_search", hint.c_str(), &search);
  ImGui::SameLine();
  const std::string_view label = localize_text(french, "Favorites");
  if (ui::selectable(cat(label, "##font_menu_favourites"), favourites_only,
                     ImVec2(ImGui::CalcTextSize(std::string(label).c_str()).x, 0))
          .clicked)
    favourites_only = !favourites_only;
  ui::hover_text(localize_text(french, "Show Favorites Only"));
}

}  // namespace pm
