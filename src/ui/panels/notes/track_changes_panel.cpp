#include "ui/panels/notes/track_changes_panel.h"

#include <imgui.h>

#include <algorithm>

#include "base/utf8.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/panel_common.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

std::string tracked_change_excerpt(std::string_view text) {
  std::string out;
  std::size_t count = 0, i = 0;
  while (i < text.size() && count < 40) {
    std::size_t next = i + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    if (text[i] == '\n')
      out += "\u00b6";
    else
      out.append(text.substr(i, next - i));
    i = next;
    ++count;
  }
  return out;
}

void show_track_changes_panel(UiApp& app) {
  const DocSlot* slot = interactive::active_doc_slot(app);
  if (slot == nullptr) return;
  bool tracking = slot->document->settings.trackChanges;
  if (ui::checkbox("Track Changes in All Stories", &tracking).changed)
    (void)run_ui_command(app, "changes.track", interactive::panel_args({{"on", json::Value(tracking)}}));
  // Asked once per document revision: the list is read every frame and may
  // be long.
  const std::shared_ptr<const interactive::CachedList> cached =
      interactive::cached_query_array(app, "changes.list", "track_changes_list");
  ImGui::Separator();
  if (!cached || cached->items.empty()) {
    interactive::hint_label("No changes", 11);
    return;
  }
  const json::Array& changes = cached->items;
  const bool french = french_interface();
  const std::string added(localize_text(french, "Added")), deleted(localize_text(french, "Deleted"));
  const ImU32 text_color = widget_color(widget_palette(), palette_slot::text);
  // The rows' height is the toolkit's; the area grows up to 260 points.
  const float content = ImGui::GetTextLineHeightWithSpacing() * float(changes.size()) + 4;
  if (ImGui::BeginChild("track_changes_rows", ImVec2(0, std::min(content, 260.0f)), false)) {
    ImGuiListClipper clipper;
    clipper.Begin(int(changes.size()));
    while (clipper.Step())
      for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
        const json::Value& change = changes[std::size_t(r)];
        const std::string kind = interactive::string_member(change, "kind");
        const json::Value story = interactive::member_or_null(change, "story");
        const json::Value start = interactive::member_or_null(change, "start");
        ImGui::PushID(r);
        const std::string text = (kind == "inserted" ? added : deleted) + " \u201c" +
                                 tracked_change_excerpt(interactive::string_member(change, "text")) +
                                 "\u201d";
        {
          const VerbatimTexts verbatim;
          const widget::ScopedFont font("", 11);
          const float room = std::max(ImGui::GetContentRegionAvail().x - 110, 40.0f);
          const ImVec2 at = ImGui::GetCursorScreenPos();
          if (ui::selectable(text + "##change", false, ImVec2(room, 0)).clicked)
            (void)run_ui_command(
                app, "text.select",
                interactive::panel_args({{"story", story},
                                         {"anchor", start},
                                         {"focus", interactive::member_or_null(change, "end")}}));
          if (kind == "deleted") {
            const float w = std::min(ImGui::CalcTextSize(text.c_str()).x, room);
            const float y = at.y + ImGui::GetTextLineHeight() * 0.55f;
            ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, y), ImVec2(at.x + w, y), text_color);
          }
        }
        ui::hover_text("Show in the text");
        interactive::same_line_right_for_small_buttons({"Accept", "Reject"});
        if (ui::small_button("Accept").clicked)
          (void)run_ui_command(app, "changes.accept",
                               interactive::panel_args({{"story", story}, {"start", start}}));
        ImGui::SameLine();
        if (ui::small_button("Reject").clicked)
          (void)run_ui_command(app, "changes.reject",
                               interactive::panel_args({{"story", story}, {"start", start}}));
        ImGui::PopID();
      }
  }
  ImGui::EndChild();
  ImGui::Separator();
  if (ui::button("Accept All").clicked) (void)run_ui_command(app, "changes.acceptAll", json::Object{});
  ImGui::SameLine();
  if (ui::button("Reject All").clicked) (void)run_ui_command(app, "changes.rejectAll", json::Object{});
}

}  // namespace pm
