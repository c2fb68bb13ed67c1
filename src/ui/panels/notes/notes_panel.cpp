#include "ui/panels/notes/notes_panel.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "doc/text/text_unicode.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/panel_common.h"
#include "ui/widgets/widget_core.h"

namespace pm {

namespace {

// The note anchor is one marker character of three bytes.
constexpr std::uint64_t kNoteMarkerBytes = 3;

void note_group(UiApp& app, const json::Value& note) {
  const std::string author = interactive::string_member(note, "author");
  const json::Value story = interactive::member_or_null(note, "story");
  const json::Value id = interactive::member_or_null(note, "id");
  const std::uint64_t at = interactive::index_member(note, "at").value_or(0);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.ChannelsSplit(2);
  list.ChannelsSetCurrent(1);
  const ImVec2 top = ImGui::GetCursorScreenPos();
  constexpr float kMargin = 6;
  ImGui::SetCursorScreenPos(ImVec2(top.x + kMargin, top.y + kMargin));
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() +
                         std::max(ImGui::GetContentRegionAvail().x - 2 * kMargin, 20.0f));
  {
    const VerbatimTexts verbatim;
    if (!author.empty()) {
      const widget::ScopedFont font("", 10.5f);
      ui::label_colored(author, interactive::hint_color());
    }
    ui::label_wrapped(interactive::string_member(note, "text"));
  }
  ImGui::PopTextWrapPos();
  if (ui::small_button("Go To").clicked)
    (void)run_ui_command(
        app, "text.select",
        interactive::panel_args(
            {{"story", story}, {"anchor", json::Value(at)}, {"focus", json::Value(at + kNoteMarkerBytes)}}));
  ImGui::SameLine();
  if (ui::small_button("Convert to Text").clicked)
    (void)run_ui_command(app, "note.convertToText", interactive::panel_args({{"story", story}, {"id", id}}));
  ImGui::SameLine();
  if (ui::small_button("Delete").clicked)
    (void)run_ui_command(app, "note.delete", interactive::panel_args({{"story", story}, {"id", id}}));
  ImGui::EndGroup();
  const float right =
      top.x + std::max(ImGui::GetContentRegionAvail().x, ImGui::GetItemRectSize().x + 2 * kMargin);
  const ImVec2 bottom(right, ImGui::GetItemRectMax().y + kMargin);
  list.ChannelsSetCurrent(0);
  list.AddRect(top, bottom, ImGui::GetColorU32(ImGuiCol_Border), ImGui::GetStyle().FrameRounding);
  list.ChannelsMerge();
  ImGui::SetCursorScreenPos(ImVec2(top.x, bottom.y));
  ImGui::Dummy(ImVec2(0, 2));
}

}  // namespace

void show_notes_panel(UiApp& app) {
  // Asked once per document revision.
  const std::shared_ptr<const interactive::CachedList> cached =
      interactive::cached_query_array(app, "note.list", "notes_panel_list");
  if (!cached || !cached->ok) return;
  const DocSlot* slot = interactive::active_doc_slot(app);
  const bool insertion_point = slot != nullptr && slot->selection.text.has_value();
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImGuiID text_id = ui::global_id("new_note_text");
  std::string text = ui::memory_get_temp_string(ctx, text_id).value_or("");
  const ImVec2 size(std::max(ImGui::GetContentRegionAvail().x, 40.0f), ImGui::GetTextLineHeight() * 4 + 8);
  const ImVec2 field_at = ImGui::GetCursorScreenPos();
  ImGui::InputTextMultiline("##new_note_text", &text, size);
  if (text.empty())
    ImGui::GetWindowDrawList()->AddText(
        ImVec2(field_at.x + ImGui::GetStyle().FramePadding.x, field_at.y + ImGui::GetStyle().FramePadding.y),
        interactive::hint_color(), ui::widget_display_text("Note text").c_str());
  const std::string_view trimmed = trim_unicode_white_space(text);
  const bool can_add = insertion_point && !trimmed.empty();
  if (!can_add) ImGui::BeginDisabled();
  if (ui::button("New Note at Cursor").clicked) {
    CommandResult r =
        run_ui_command(app, "note.new", interactive::panel_args({{"text", json::Value(trimmed)}}));
    if (r)
      text.clear();
    else
      set_status_message(app, "Notes: " + fmt_command_error(r.error()));
  }
  if (!can_add) ImGui::EndDisabled();
  ui::memory_insert_temp_string(ctx, text_id, text);
  ImGui::Separator();
  if (cached->items.empty()) {
    interactive::hint_label("No notes in this document.", 11);
    return;
  }
  for (std::size_t i = 0; i < cached->items.size(); ++i) {
    ImGui::PushID(int(i));
    note_group(app, cached->items[i]);
    ImGui::PopID();
  }
}

}  // namespace pm
