#include "ui/dialogs/text/user_dictionary.h"

#include <imgui.h>

#include <string>
#include <utility>

#include "base/strings.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/i18n/translate.h"
#include "ui/lib/fonts.h"
#include "ui/lib/toolkit.h"

namespace pm {

void user_dictionary_body(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  dialog_heading(app, "Hyphenation Exceptions");
  const VerbatimTexts verbatim;
  {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    ui::ResolvedFont small = ui::resolve_font(*ctx, "", 10.5f);
    const bool pushed = small.atlas_font != nullptr && small.atlas_font->IsLoaded();
    if (pushed) {
      ImGui::PushFont(small.atlas_font);
      ImGui::SetWindowFontScale(small.scale);
    }
    ui::label(localize_text(
        app.french,
        "Type a word with ~ at each allowed break (ex~am~ple); without ~ the word is never hyphenated."));
    if (pushed) {
      ImGui::SetWindowFontScale(1.0f);
      ImGui::PopFont();
    }
  }
  dialog_field_text_edit(f, "word", 200);
  ImGui::SameLine();
  if (ui::button(cat(localize_text(app.french, "Add"), "##ud_add")).clicked) {
    const std::string word(trim_unicode_space(dialog_field_text(f, "word")));
    if (!word.empty()) {
      json::Object args;
      args.insert_or_assign("word", word);
      CommandResult added = run_ui_command(app, "hyphenation.addException", json::Value(std::move(args)));
      if (added)
        set_dialog_field(f, "word", json::Value(""));
      else
        set_status_message(
            app, cat(localize_text(app.french, "User Dictionary: "), fmt_command_error(added.error())));
    }
  }
  // Read every frame: an added or removed word shows at once.
  CommandResult listed = run_command(app.engine, "hyphenation.list", json::Object{});
  ImGui::BeginChild("ud_list", ImVec2(0, 180), true);
  if (listed && listed->is_array()) {
    std::size_t i = 0;
    for (const json::Value& w : listed->as_array()) {
      const std::string word = w.is_string() ? w.as_string() : std::string();
      ImGui::PushID(static_cast<int>(i++));
      ui::label(word);
      ImGui::SameLine();
      if (ui::small_button(cat(localize_text(app.french, "Remove"), "##ud_remove")).clicked) {
        json::Object args;
        args.insert_or_assign("word", word);
        (void)run_ui_command(app, "hyphenation.removeException", json::Value(std::move(args)));
      }
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
}

}  // namespace pm
