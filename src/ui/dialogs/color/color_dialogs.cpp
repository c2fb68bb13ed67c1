#include "ui/dialogs/color/color_dialogs.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "base/strings.h"
#include "color/cms/engine.h"
#include "color/color.h"
#include "color/convert.h"
#include "color/settings.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_layouts.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/color_value_panel.h"

namespace pm {

namespace {

struct IntentChoice {
  std::string_view value;
  std::string_view label;
  RenderingIntent intent;
};
constexpr IntentChoice kIntentChoices[] = {
    {"perceptual", "Perceptual", RenderingIntent::Perceptual},
    {"relative", "Relative Colorimetric", RenderingIntent::RelativeColorimetric},
    {"saturation", "Saturation", RenderingIntent::Saturation},
    {"absolute", "Absolute Colorimetric", RenderingIntent::AbsoluteColorimetric}};

void profile_combo(UiApp& app, json::Value& f, std::string_view key) {
  const std::string current = dialog_field_text(f, key);
  ImGui::SetNextItemWidth(260);
  const std::string id = cat("##ws.", key);
  (void)app;
  if (!ImGui::BeginCombo(id.c_str(), current.c_str())) return;
  const VerbatimTexts verbatim;  // profile names are shown as they are
  const json::Value* profiles = f.is_object() ? f.find("profiles") : nullptr;
  if (profiles && profiles->is_array()) {
    std::size_t i = 0;
    for (const json::Value& p : profiles->as_array()) {
      ++i;
      if (!p.is_object()) continue;
      const json::Value* kind = p.find("kind");
      if (!kind || !kind->is_string() || kind->as_string() != key) continue;
      const json::Value* name = p.find("name");
      const std::string text = name && name->is_string() ? name->as_string() : std::string();
      if (ui::selectable(cat(text, "##", i), text == current).clicked)
        set_dialog_field(f, key, json::Value(text));
    }
  }
  ImGui::EndCombo();
}

}  // namespace

void color_picker_body(UiApp& app, OpenDialog& dialog) {
  const std::array<int, 3> start = picker_start_color(dialog.values);
  std::array<float, 3> rgb{start[0] / 255.0f, start[1] / 255.0f, start[2] / 255.0f};
  // The layout's panes fill what they are given: a fixed area keeps OK and
  // Cancel in view.
  ImGui::BeginChild("cp_body", ImVec2(470, 270), false);
  color_picker_body_layout(rgb, [&] {
    Rgba8 working{static_cast<std::uint8_t>(std::lround(rgb[0] * 255.0f)),
                  static_cast<std::uint8_t>(std::lround(rgb[1] * 255.0f)),
                  static_cast<std::uint8_t>(std::lround(rgb[2] * 255.0f)), 255};
    const Rgba8 before = working;
    color_value_panel_ui(working);
    if (working != before) rgb = {working.r / 255.0f, working.g / 255.0f, working.b / 255.0f};
  });
  ImGui::EndChild();
  (void)app;
  std::array<int, 3> now{};
  for (std::size_t i = 0; i < 3; ++i)
    now[i] = std::clamp(static_cast<int>(std::lround(rgb[i] * 255.0f)), 0, 255);
  store_picked_color(dialog.values, start, now);
}

bool store_picked_color(json::Value& fields, const std::array<int, 3>& start, const std::array<int, 3>& now) {
  if (now == start) return false;
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", now[0], now[1], now[2]);
  set_dialog_field(fields, "hex", json::Value(std::string(hex)));
  return true;
}

std::array<int, 3> picker_start_color(const json::Value& fields) {
  std::array<int, 3> rgb{0, 0, 0};
  if (std::optional<Color> c = parse_color_text(dialog_field_text(fields, "hex"))) {
    const Rgb3 srgb = color_to_srgb(*c);
    for (std::size_t i = 0; i < 3; ++i)
      rgb[i] = std::clamp(static_cast<int>(std::lround(srgb[i] * 255.0f)), 0, 255);
  }
  return rgb;
}

void color_settings_body(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  if (begin_dialog_grid("color_settings", 2)) {
    dialog_grid_cell();
    dialog_label(app, "RGB:");
    dialog_grid_cell();
    profile_combo(app, f, "rgb");
    dialog_grid_cell();
    dialog_label(app, "CMYK:");
    dialog_grid_cell();
    profile_combo(app, f, "cmyk");
    dialog_grid_cell();
    dialog_label(app, "Intent:");
    dialog_grid_cell();
    const std::string text = dialog_field_text(f, "intent");
    std::string face;
    if (Result<RenderingIntent> intent = parse_rendering_intent(text))
      for (const IntentChoice& c : kIntentChoices)
        if (c.intent == *intent) face = std::string(dialog_text(app, c.label));
    if (ImGui::BeginCombo("##ws_intent", face.c_str())) {
      const VerbatimTexts verbatim;
      for (const IntentChoice& c : kIntentChoices)
        if (ui::selectable(cat(dialog_text(app, c.label), "##", c.value), c.value == text).clicked)
          set_dialog_field(f, "intent", json::Value(c.value));
      ImGui::EndCombo();
    }
    end_dialog_grid();
  }
  dialog_field_checkbox(f, "bpc", dialog_text(app, "Use Black Point Compensation"));
  if (ui::button(cat(dialog_text(app, "Load Profile\u2026"), "##load_profile")).clicked)
    load_color_profile_into(app, dialog);
}

void load_color_profile_into(UiApp& app, OpenDialog& dialog) {
  // A file dialog that answers at once writes into this frame's copy of the
  // fields; one that answers on a later frame, into the open dialog then.
  auto here = std::make_shared<OpenDialog*>(&dialog);
  (void)with_picked_file(
      app, "icc",
      [here](UiApp& a, const std::string& path) -> CommandResult {
        json::Object load_args;
        load_args.insert_or_assign("path", path);
        CommandResult loaded = run_command(a.engine, "color.loadProfile", json::Value(std::move(load_args)));
        if (!loaded) {
          // This load bypasses the interface runner: say it here.
          set_status_message(a, cat("Color Settings: ", fmt_command_error(loaded.error())));
          return loaded;
        }
        // What the name's mend replaced, or the name another profile took.
        if (const json::Value* warnings = loaded->is_object() ? loaded->find("warnings") : nullptr;
            warnings && warnings->is_array() && !warnings->as_array().empty()) {
          std::string said;
          for (const json::Value& w : warnings->as_array())
            if (w.is_string()) said += cat(said.empty() ? "" : "; ", w.as_string());
          set_status_message(a, cat("Color Settings: ", said));
        }
        json::Value profiles;
        if (CommandResult read = run_command(a.engine, "color.settings", json::Object{});
            read && read->is_object())
          if (const json::Value* p = read->find("profiles")) profiles = *p;
        OpenDialog* target = *here;
        if (!target && a.open_dialog && a.open_dialog->dialog == "colorSettings") target = &*a.open_dialog;
        if (target) set_dialog_field(target->values, "profiles", std::move(profiles));
        return loaded;
      },
      false);
  *here = nullptr;
}

CommandResult apply_color_picker(UiApp& app, const OpenDialog& dialog) {
  json::Object args;
  args.insert_or_assign("color", dialog_field_text(dialog.values, "hex"));
  args.insert_or_assign("target", dialog_field_text(dialog.values, "target"));
  return run_ui_command(app, "object.color", json::Value(std::move(args)));
}

CommandResult apply_color_settings(UiApp& app, const OpenDialog& dialog) {
  json::Object args;
  for (std::string_view key : {"rgb", "cmyk", "intent"})
    args.insert_or_assign(std::string(key), dialog_field_text(dialog.values, key));
  args.insert_or_assign("bpc", dialog_field_bool(dialog.values, "bpc"));
  CommandResult result = run_ui_command(app, "color.settings", json::Value(std::move(args)));
  if (!result) return result;
  app.state.colorSettings = current_color_settings();
  invalidate_canvas_render(app);
  return result;
}

}  // namespace pm
