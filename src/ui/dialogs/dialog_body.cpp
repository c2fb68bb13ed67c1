#include "ui/dialogs/dialog_body.h"

#include <imgui.h>

#include <optional>

#include "base/strings.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/i18n/translate.h"
#include "ui/lib/fonts.h"
#include "ui/lib/palette.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/panel_support.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

bool body_key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

void body_title(const UiApp& app, std::string_view title) {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  ui::ResolvedFont font = ui::resolve_font(*ctx, "semibold", 16);
  const bool pushed = font.atlas_font != nullptr && font.atlas_font->IsLoaded();
  if (pushed) {
    ImGui::PushFont(font.atlas_font);
    ImGui::SetWindowFontScale(font.scale);
  }
  const VerbatimTexts verbatim;
  ui::label(localize_text(app.french, title));
  if (pushed) {
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
  }
}

// The host's one-line result of the dialog's last attempt; Find/Change and
// the command forms draw their own.
void body_status_line(const OpenDialog& dialog) {
  if (dialog.dialog.starts_with("cmd:") || dialog.dialog == "findChange") return;
  const json::Value* status = dialog.values.is_object() ? dialog.values.find("status") : nullptr;
  if (!status || !status->is_string()) return;
  const VerbatimTexts verbatim;
  ImGui::Dummy(ImVec2(0, 4));
  ui::label_colored(status->as_string(), widget_color(widget_palette(), palette_slot::text_muted));
}

}  // namespace

DialogWidthLimits dialog_body_width(std::string_view id) {
  return id == "kvTemplate" ? DialogWidthLimits{380, 900} : DialogWidthLimits{380, 640};
}

void dialog_button_row(DialogBodyContext& context) {
  const VerbatimTexts verbatim;
  // The stored palette's accent; the interface's own magenta before any
  // palette is stored.
  std::optional<UiPalette> stored = ui::ui_palette(*ImGui::GetCurrentContext());
  ImGui::PushStyleColor(ImGuiCol_Button,
                        stored ? widget_color(*stored, palette_slot::accent) : IM_COL32(196, 0, 143, 255));
  const bool ok = ui::button(cat(localize_text(context.app.french, "  OK  "), "##dialog_ok")).clicked;
  props::note_control("##dialog_ok");  // where tests driving the pointer find it
  ImGui::PopStyleColor();
  ImGui::SameLine();
  const bool cancel = ui::button(cat(localize_text(context.app.french, "Cancel"), "##dialog_cancel")).clicked;
  props::note_control("##dialog_cancel");
  const bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
  // Enter belongs to a multi-line editor while it holds the keyboard: there
  // it starts a new line and must not close the dialog under the user.
  if (ok || (focused && !multiline_field_active() &&
             (body_key_pressed(ImGuiKey_Enter) || body_key_pressed(ImGuiKey_KeyPadEnter))))
    context.answer = DialogAnswer::Confirm;
  if (cancel || (focused && body_key_pressed(ImGuiKey_Escape))) context.answer = DialogAnswer::Cancel;
}

void dialog_body(DialogBodyContext& context) {
  body_title(context.app, context.title);
  ImGui::Dummy(ImVec2(0, 10));
  dialog_body_content(context.app, context.dialog);
  body_status_line(context.dialog);
  ImGui::Dummy(ImVec2(0, 12));
  dialog_button_row(context);
}

}  // namespace pm
