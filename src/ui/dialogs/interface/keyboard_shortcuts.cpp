#include "ui/dialogs/interface/keyboard_shortcuts.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "base/strings.h"
#include "doc/text/text_unicode.h"
#include "engine/command.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/i18n/translate.h"
#include "ui/lib/key_events.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/shortcut_texts.h"
#include "ui/state/action_table.h"

namespace pm {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

std::string kbd_menu_path(const CommandSpec& spec) {
  std::string out;
  for (std::string_view part : spec.menu) {
    if (!out.empty()) out += " \u203a ";
    out += part;
  }
  return out;
}

std::string_view kbd_without_ellipsis(std::string_view title) {
  while (title.ends_with(kEllipsis)) title.remove_suffix(kEllipsis.size());
  return title;
}

// The message a recording leaves: the error, or who else has the chord.
std::string kbd_recording_message(bool french, const CommandResult& result) {
  if (!result) return fmt_command_error(result.error());
  const json::Value* conflicts = result->is_object() ? result->find("conflicts") : nullptr;
  if (!conflicts || !conflicts->is_array() || conflicts->as_array().empty()) return {};
  std::string out(localize_text(french, "Also used by: "));
  bool first = true;
  for (const json::Value& id : conflicts->as_array()) {
    if (!id.is_string()) continue;
    if (!first) out += ", ";
    out += id.as_string();
    first = false;
  }
  return out;
}

// This frame's first key press while recording, as a chord text: Escape
// stops the recording, Backspace alone means no shortcut.
struct KbdChord {
  bool pressed = false;
  bool escape = false;
  std::string text;
};

KbdChord kbd_first_chord() {
  KbdChord out;
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  if (!ctx) return out;
  for (const ui::KeyEvent& e : ui::frame_key_events(*ctx)) {
    if (!e.pressed) continue;
    out.pressed = true;
    if (e.key == ui::Key::Escape) {
      out.escape = true;
    } else if (e.key == ui::Key::Backspace && !e.modifiers.command && !e.modifiers.alt &&
               !e.modifiers.shift) {
      out.text.clear();  // Backspace alone removes the shortcut
    } else {
      KeyShortcut chord;
      chord.key = e.key;
      chord.command = e.modifiers.command;
      chord.alt = e.modifiers.alt;
      chord.shift = e.modifiers.shift;
      out.text = format_shortcut(chord);
    }
    return out;
  }
  return out;
}

// A title as it sorts in the list: lower case, French accents folded, so
// that "Éditer" comes among the "e" and not after "z".
std::string kbd_sort_key(std::string_view shown) {
  static constexpr std::pair<std::string_view, std::string_view> kFolds[] = {
      {"\u00e0", "a"}, {"\u00e2", "a"}, {"\u00e4", "a"}, {"\u00e7", "c"},  {"\u00e8", "e"}, {"\u00e9", "e"},
      {"\u00ea", "e"}, {"\u00eb", "e"}, {"\u00ee", "i"}, {"\u00ef", "i"},  {"\u00f4", "o"}, {"\u00f6", "o"},
      {"\u00f9", "u"}, {"\u00fb", "u"}, {"\u00fc", "u"}, {"\u0153", "oe"}, {"\u00e6", "ae"}};
  std::string key = unicode_lower(shown);
  for (const auto& [from, to] : kFolds)
    for (std::size_t at = key.find(from); at != std::string::npos; at = key.find(from, at))
      key.replace(at, from.size(), to);
  return key;
}

}  // namespace

std::vector<ShortcutRow> shortcut_rows(const UiApp& app, const std::string& query) {
  std::vector<ShortcutRow> rows;
  for (const CommandSpec& c : app.engine.commands)
    if (!c.menu.empty() || c.shortcut)
      rows.push_back({std::string(c.id), std::string(c.title), kbd_menu_path(c)});
  for (const UiActionInfo& a : ui_action_table())
    rows.push_back({std::string(a.id), std::string(a.title), {}});
  if (!query.empty()) {
    const std::string needle = unicode_lower(query);
    std::erase_if(rows, [&](const ShortcutRow& r) {
      return unicode_lower(r.title).find(needle) == std::string::npos &&
             unicode_lower(r.id).find(needle) == std::string::npos;
    });
  }
  // The list is in the order of the titles it shows.
  auto shown = [&](const ShortcutRow& r) { return localize_text(app.french, r.title); };
  std::vector<std::pair<std::string, ShortcutRow>> keyed;
  for (ShortcutRow& r : rows) keyed.emplace_back(kbd_sort_key(shown(r)), std::move(r));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  rows.clear();
  for (auto& [key, r] : keyed) rows.push_back(std::move(r));
  return rows;
}

void keyboard_shortcuts_body(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  const VerbatimTexts verbatim;  // every text below is put into the language here
  std::string query = dialog_field_text(f, "query");
  ImGui::SetNextItemWidth(600);
  ImGui::InputTextWithHint("##kbd_query", std::string(localize_text(app.french, "Search commands")).c_str(),
                           &query);
  set_dialog_field(f, "query", json::Value(query));

  const std::string recording = dialog_field_text(f, "recording");
  if (!recording.empty()) {
    const KbdChord chord = kbd_first_chord();
    if (chord.escape) {
      set_dialog_field(f, "recording", json::Value(""));
    } else if (chord.pressed) {
      json::Object args;
      args.insert_or_assign("id", recording);
      args.insert_or_assign("shortcut", chord.text);
      const CommandResult result = run_ui_command(app, "window.setShortcut", json::Value(std::move(args)));
      set_dialog_field(f, "message", json::Value(kbd_recording_message(app.french, result)));
      set_dialog_field(f, "recording", json::Value(""));
    }
  }

  const std::string now_recording = dialog_field_text(f, "recording");
  const std::vector<ShortcutRow> rows = shortcut_rows(app, query);
  // As wide as the dialog allows, so that the "Default" column always shows.
  ImGui::BeginChild("##kbd_list", ImVec2(600, 360), false);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(6, 2));
  if (ImGui::BeginTable("shortcuts", 3, ImGuiTableFlags_RowBg)) {
    ImGui::TableSetupColumn("title", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("keys", ImGuiTableColumnFlags_WidthFixed, 130);
    ImGui::TableSetupColumn("default", ImGuiTableColumnFlags_WidthFixed, 90);
    for (const ShortcutRow& row : rows) {
      ImGui::PushID(row.id.c_str());
      ImGui::TableNextColumn();
      ui::label(localize_text(app.french, kbd_without_ellipsis(row.title)));
      ui::hover_text(row.menu.empty() ? row.id : cat(row.id, "  (", row.menu, ")"));
      ImGui::TableNextColumn();
      std::string face;
      if (now_recording == row.id) {
        face = localize_text(app.french, "Press keys\u2026");
      } else if (std::optional<std::string> s = effective_shortcut(app, row.id); s && !s->empty()) {
        face = shortcut_display_text(*s);
      } else {
        face = "\u2014";
      }
      if (ui::button(cat(face, "##kbd_key"),
                     ImVec2(std::max(110.0f, ImGui::CalcTextSize(face.c_str()).x + 12), 0))
              .clicked) {
        set_dialog_field(f, "recording", json::Value(row.id));
        set_dialog_field(f, "message", json::Value(""));
      }
      ImGui::TableNextColumn();
      if (app.state.shortcuts.contains(row.id)) {
        if (ui::button(cat(localize_text(app.french, "Default"), "##kbd_default")).clicked) {
          json::Object args;
          args.insert_or_assign("id", row.id);
          args.insert_or_assign("shortcut", json::Value());
          (void)run_ui_command(app, "window.setShortcut", json::Value(std::move(args)));
        }
      } else {
        ui::label("");
      }
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::EndChild();

  const std::string message = dialog_field_text(f, "message");
  if (!message.empty()) ui::label_colored(message, IM_COL32(240, 180, 60, 255));
  if (ui::button(cat(localize_text(app.french, "Reset All to Defaults"), "##kbd_reset")).clicked)
    (void)run_ui_command(app, "window.resetShortcuts", json::Value(json::Object{}));
}

}  // namespace pm
