#include "ui/panels/interactive/media_panel.h"

#include <imgui.h>

#include <array>
#include <string>

#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/panel_common.h"

namespace pm {

void show_media_panel(UiApp& app) {
  CommandResult got = run_command(app.engine, "media.get", json::Object{});
  if (!got) {
    interactive::hint_label(
        "Select a placed video or sound (File \u203a Place a .mp4, .mov, .mp3, .wav \u2026).", 11);
    return;
  }
  const json::Value& media = *got;
  interactive::strong_label_verbatim(interactive::string_member(media, "kind") + " \u2014 " +
                                     interactive::string_member(media, "name"));
  constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kMediaOptions{{
      {"Play on Page Load", "playOnPageLoad"},
      {"Loop", "loop"},
      {"Show Controls", "controls"},
  }};
  for (const auto& [label, key] : kMediaOptions) {
    const json::Value v = interactive::member_or_null(media, key);
    bool on = v.is_bool() && v.as_bool();
    if (ui::checkbox(label, &on).changed)
      (void)run_ui_command(app, "media.options", interactive::panel_args({{key, json::Value(on)}}));
  }
  ImGui::AlignTextToFramePadding();
  ui::label("Poster");
  ImGui::SameLine();
  // The dialog may answer on a later frame; a cancelled one runs nothing.
  if (ui::button("Choose Image\u2026").clicked)
    (void)with_picked_file(app, "place", [](UiApp& a, const std::string& path) -> CommandResult {
      CommandResult r = run_ui_command(
          a, "media.options",
          interactive::panel_args({{"poster", interactive::panel_args({{"path", json::Value(path)}})}}));
      // The panel's own prefix; the failure is reported here, not again.
      if (!r) set_status_message(a, "Media: " + fmt_command_error(r.error()));
      return json::Value();
    });
  if (!interactive::member_or_null(media, "poster").is_null()) {
    ImGui::SameLine();
    if (ui::small_button("None").clicked)
      (void)run_ui_command(app, "media.options", interactive::panel_args({{"poster", json::Value()}}));
  }
  interactive::hint_label("Plays in EPUB export; print and PDF show the poster.", 10.5f);
}

}  // namespace pm
