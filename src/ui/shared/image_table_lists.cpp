#include "ui/shared/image_table_lists.h"

#include <imgui.h>

#include <optional>
#include <string_view>

#include "doc/document.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/panel_support.h"

namespace pm {

void image_table_color_list(const UiApp& app, std::string& color) {
  const Document* doc = props::active_doc_of(app);
  if (!doc) return;
  const VerbatimTexts verbatim;  // swatch names are the user's
  const std::string current = color;
  for (const Swatch& swatch : doc->swatches) {
    if (swatch.name == "[None]") continue;
    const bool clicked = ui::selectable(swatch.name, swatch.name == current).clicked;
    props::note_control(swatch.name);
    if (clicked) color = swatch.name;
  }
}

void image_table_font_list(const UiApp& app, std::span<const FontFamilyEntry> entries, json::Value& options) {
  const json::Value* now = props::member_of(&options, "fontFamily");
  const std::string current = now && now->is_string() ? now->as_string() : std::string();
  if (std::optional<std::string> picked = font_family_list_ui(app, entries, current)) {
    if (!options.is_object()) options = json::Object{};
    options["fontFamily"] = *picked;
  }
}

}  // namespace pm
