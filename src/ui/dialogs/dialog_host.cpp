#include "ui/dialogs/dialog_host.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <utility>

#include "base/strings.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "ui/app_state.h"
#include "ui/dialogs/argument_help.h"
#include "ui/dialogs/color/color_dialogs.h"
#include "ui/dialogs/dialog_body.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/document/document_dialogs.h"
#include "ui/dialogs/document/insert_pages.h"
#include "ui/dialogs/interface/command_form.h"
#include "ui/dialogs/interface/interface_dialogs.h"
#include "ui/dialogs/interface/keyboard_shortcuts.h"
#include "ui/dialogs/objects/object_dialog_bodies.h"
#include "ui/dialogs/objects/object_dialogs.h"
#include "ui/dialogs/place/place_dialogs.h"
#include "ui/dialogs/preferences/preferences_dialog.h"
#include "ui/dialogs/small_confirmations.h"
#include "ui/dialogs/styles/paragraph_style_options.h"
#include "ui/dialogs/styles/toc_levels.h"
#include "ui/dialogs/text/cross_reference.h"
#include "ui/dialogs/text/find_change_body.h"
#include "ui/dialogs/text/find_font.h"
#include "ui/dialogs/text/user_dictionary.h"
#include "ui/i18n/translate.h"
#include "ui/lib/fonts.h"
#include "ui/lib/toolkit.h"
#include "ui/state/action_table.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

struct DialogEntry {
  std::string_view id;
  std::string_view dialog;
};

// The entries that open a dialog of their own when chosen without
// arguments (the actions and the few commands the menus give a dialog).
constexpr DialogEntry kDialogEntries[] = {
    {"app.newDocumentDialog", "newDocument"},
    {"app.findChange", "findChange"},
    {"app.qrCode", "qrCode"},
    {"app.menus", "menus"},
    {"app.userDictionary", "userDictionary"},
    {"app.keyboardShortcuts", "keyboardShortcuts"},
    {"app.insertTableDialog", "insertTable"},
    {"app.insertXrefDialog", "insertXref"},
    {"app.findFontDialog", "findFont"},
    {"app.rubyDialog", "ruby"},
    {"app.footnoteOptionsDialog", "footnoteOptions"},
    {"app.fittingOptions", "fittingOptions"},
    {"app.layerOptions", "layerOptions"},
    {"app.colorSettings", "colorSettings"},
    {"app.preferences", "preferences"},
    {"app.templates", "kvTemplate"},
    {"app.tocDialog", "kvToc"},
    {"app.bleedDialog", "kvBleed"},
    {"app.exportFolded", "kvFolded"},
    {"app.foldedTest", "kvFolded"},
    {"view.goToPage", "goToPage"},
    {"window.newWorkspace", "newWorkspace"},
    {"file.print", "print"},
    {"layout.documentSetup", "documentSetup"},
    {"object.textFrameOptions", "textFrameOptions"},
};

struct DialogTitle {
  std::string_view id;
  std::string_view title;
};

constexpr DialogTitle kDialogTitles[] = {
    {"ruby", "Ruby"},
    {"menus", "Menu Customization"},
    {"print", "Print"},
    {"kvToc", "Table of Contents"},
    {"qrCode", "Generate QR Code"},
    {"kvBleed", "Bleed and Printer Template"},
    {"goToPage", "Go to Page"},
    {"findFont", "Find/Replace Font"},
    {"frameSize", "Rectangle"},
    {"pdfImport", "Place PDF"},
    {"findChange", "Find/Change"},
    {"insertXref", "New Cross-Reference"},
    {"kvTemplate", "New from Template"},
    {"newDocument", "New Document"},
    {"insertTable", "Create Table"},
    {"preferences", "Preferences"},
    {"colorPicker", "Color Picker"},
    {"newWorkspace", "New Workspace"},
    {"layerOptions", "Object Layer Options"},
    {"documentSetup", "Document Setup"},
    {"importOptions", "Import Options"},
    {"colorSettings", "Color Settings"},
    {"kvBleedReport", "Bleed Check"},
    {"userDictionary", "User Dictionary"},
    {"fittingOptions", "Frame Fitting Options"},
    {"kvImportImages", "Import Images (One Page per Image)"},
    {"footnoteOptions", "Footnote Options"},
    {"polygonSettings", "Polygon Settings"},
    {"textFrameOptions", "Text Frame Options"},
    {"keyboardShortcuts", "Keyboard Shortcuts"},
    {"paragraphStyleOptions", "Paragraph Style Options"},
};

constexpr const char* kDialogPopup = "dialog";

}  // namespace

std::string dialog_title(const UiApp& app, std::string_view id) {
  if (id == "kvFolded") {
    const bool test = app.open_dialog && app.open_dialog->dialog == id &&
                      dialog_field_bool(app.open_dialog->values, "test");
    return test ? "Folded Notebook Test Print" : "Export Folded Notebook PDF";
  }
  if (id.size() >= 4 && id.starts_with("cmd:")) {
    const CommandSpec* spec = find_command_in(app.engine.commands, id.substr(4));
    if (!spec) return "Dialog";
    std::string_view title = spec->title;
    while (title.ends_with("\u2026")) title.remove_suffix(std::string_view("\u2026").size());
    return std::string(title);
  }
  for (const DialogTitle& t : kDialogTitles)
    if (t.id == id) return std::string(t.title);
  return "Dialog";
}

void dialog_body_content(UiApp& app, OpenDialog& dialog) {
  const std::string_view id = dialog.dialog;
  if (id == kInsertPagesDialog) return insert_pages_body(app, dialog);
  if (id.starts_with("cmd:")) return command_form_body(app, dialog);
  if (id == "newDocument") return new_document_body(app, dialog);
  if (id == "documentSetup") return document_setup_body(app, dialog);
  if (id == "print") return print_dialog_body(app, dialog);
  if (id == "footnoteOptions") return footnote_options_body(app, dialog);
  if (id == "preferences") return preferences_dialog_frame(app, dialog);
  if (id == "colorPicker") return color_picker_body(app, dialog);
  if (id == "colorSettings") return color_settings_body(app, dialog);
  if (id == "paragraphStyleOptions") return paragraph_style_options_content(app, dialog);
  if (id == "findChange") return find_change_body(app, dialog);
  if (id == "pdfImport") return place_pdf_body(app, dialog);
  if (id == "importOptions") return import_options_body(app, dialog);
  if (id == "layerOptions") return layer_options_body(app, dialog);
  if (id == "qrCode") return qr_code_body(app, dialog);
  if (id == "frameSize") return frame_size_body(app, dialog);
  if (id == "fittingOptions") return fitting_options_body(app, dialog);
  if (id == "polygonSettings") return polygon_settings_body(app, dialog);
  if (id == "ruby") return ruby_body(app, dialog);
  if (id == "goToPage") return go_to_page_body(app, dialog);
  if (id == "insertTable") return insert_table_body(app, dialog);
  if (id == "textFrameOptions") return text_frame_options_body(app, dialog);
  if (id == "keyboardShortcuts") return keyboard_shortcuts_body(app, dialog);
  if (id == "findFont") return find_font_body(app, dialog);
  if (id == "insertXref") return cross_reference_body(app, dialog);
  if (id == "userDictionary") return user_dictionary_body(app, dialog);
  if (id == "menus") return menu_customization_body(app, dialog);
  if (id == "newWorkspace") return new_workspace_body(app, dialog);
  if (id == "kvToc") return toc_dialog_body(app, dialog);
  if (edition_dialog_built(id)) return edition_dialog_body(app, dialog);
}

namespace {

// A dialog is centred while it opens (its first frames, while the toolkit
// learns its size), then keeps its left and bottom edges as its size
// changes: it grows upward, so the buttons along its bottom do not move
// from under the pointer when a choice adds lines or a line of results
// appears. It is only pushed back inside the screen.
struct DialogPlacement {
  std::string dialog;
  int frames = 0;
};

void place_dialog(const std::string& dialog, ImVec4 screen) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImGuiID key = ImHashStr("dialog_placement");
  ImGuiWindow* shown = ImGui::FindWindowByName(kDialogPopup);
  const bool open_before = shown != nullptr && shown->WasActive;
  DialogPlacement placement = ui::memory_get_temp<DialogPlacement>(ctx, key).value_or(DialogPlacement{});
  if (!open_before || placement.dialog != dialog) placement = DialogPlacement{dialog, 0};
  constexpr int kCentredFrames = 2;
  if (placement.frames < kCentredFrames) {
    ++placement.frames;
    ImGui::SetNextWindowPos(ImVec2(screen.x + screen.z / 2, screen.y + screen.w / 2), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
  } else {
    // The size this frame takes from what the last one drew (the size
    // constraints are set before this call).
    const ImVec2 size = ImGui::CalcWindowNextAutoFitSize(shown);
    const float bottom = shown->Pos.y + shown->Size.y;
    const float x = std::clamp(shown->Pos.x, screen.x, std::max(screen.x, screen.x + screen.z - size.x));
    const float y = std::clamp(bottom - size.y, screen.y, std::max(screen.y, screen.y + screen.w - size.y));
    if (x != shown->Pos.x || y != shown->Pos.y) ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
  }
  ui::memory_insert_temp(ctx, key, std::move(placement));
}

}  // namespace

void show_dialog(UiApp& app) {
  if (!app.open_dialog) return;
  OpenDialog copy = *app.open_dialog;
  const std::string title = dialog_title(app, copy.dialog);
  DialogOutcome outcome = DialogOutcome::None;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  if (!ImGui::IsPopupOpen(kDialogPopup)) ImGui::OpenPopup(kDialogPopup);
  const DialogWidthLimits width = dialog_body_width(copy.dialog);
  ImGui::SetNextWindowSizeConstraints(ImVec2(width.min, 0), ImVec2(width.max, vp->Size.y));
  place_dialog(copy.dialog, ImVec4(vp->Pos.x, vp->Pos.y, vp->Size.x, vp->Size.y));
  ImGui::PushStyleColor(ImGuiCol_ModalWindowDimBg, IM_COL32(0, 0, 0, 100));
  const bool shown =
      ImGui::BeginPopupModal(kDialogPopup, nullptr,
                             ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  ImGui::PopStyleColor();
  if (shown) {
    DialogBodyContext context{copy, app, title};
    dialog_body(context);
    if (context.answer == DialogAnswer::Confirm) outcome = DialogOutcome::Apply;
    if (context.answer == DialogAnswer::Cancel) outcome = DialogOutcome::Cancel;
    if (outcome != DialogOutcome::None) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  if (copy.values.is_object()) {
    auto& fields = copy.values.as_object();
    auto it = fields.find("confirm");
    if (it != fields.end()) {
      const bool confirm = it->second.is_bool() && it->second.as_bool();
      fields.erase(it);
      if (confirm) outcome = DialogOutcome::Apply;
    }
  }
  // The body may have opened another dialog: that one stays.
  if (app.open_dialog && app.open_dialog->dialog == copy.dialog) app.open_dialog = std::move(copy);
  if (outcome == DialogOutcome::Cancel) app.open_dialog.reset();
  if (outcome == DialogOutcome::Apply) (void)apply_dialog(app);
}

CommandResult apply_dialog(UiApp& app) {
  if (!app.open_dialog) return Err(CommandError::msg("no dialog open"));
  OpenDialog dialog = std::move(*app.open_dialog);
  app.open_dialog.reset();
  const std::string& id = dialog.dialog;
  if (id == "newDocument") return apply_new_document(app, std::move(dialog));
  if (id == "documentSetup") return apply_document_setup(app, std::move(dialog));
  if (id == "print") return apply_print(app, dialog);
  if (id == "footnoteOptions") return apply_footnote_options(app, dialog);
  if (id == "preferences") return apply_preferences(app, dialog);
  if (id == "colorPicker") return apply_color_picker(app, dialog);
  if (id == "colorSettings") return apply_color_settings(app, dialog);
  if (id == "paragraphStyleOptions") return apply_paragraph_style_options(app, dialog);
  if (id == "findChange") return apply_find_change(app, dialog);
  if (id == "fittingOptions") return apply_fitting_options(app, std::move(dialog));
  if (id == "frameSize") return apply_frame_size(app, std::move(dialog));
  if (id == "pdfImport") return apply_pdf_import(app, dialog);
  if (id == "textFrameOptions") return apply_text_frame_options(app, dialog);
  if (id == "insertTable") return apply_insert_table(app, dialog);
  if (id == "qrCode") return apply_qr_code(app, dialog);
  if (id == "polygonSettings") return apply_polygon_settings(app, dialog);
  if (id == "findFont") return apply_find_font(app, dialog);
  if (id == "insertXref") return apply_insert_xref(app, dialog);
  if (id == "ruby") return apply_ruby(app, dialog);
  if (id == "goToPage") return apply_go_to_page(app, dialog);
  if (id == "layerOptions") return apply_layer_options(app, dialog);
  if (id == "newWorkspace") return apply_new_workspace(app, dialog);
  if (id == "importOptions") return apply_import_options(app, dialog);
  if (is_edition_dialog(id)) return apply_edition_dialog(app, dialog);
  if (id == "menus") return json::Value();  // each tick took effect when made
  if (id == kInsertPagesDialog) return apply_insert_pages(app, std::move(dialog));
  if (id.starts_with("cmd:")) return apply_command_form(app, std::move(dialog));
  return Err(CommandError::msg("unknown dialog " + id));
}

bool dialog_available(const UiApp&, std::string_view dialog) {
  return !is_edition_dialog(dialog) || edition_dialog_works(dialog);
}

std::optional<std::string> dialog_opened_by(const UiApp& app, std::string_view id) {
  for (const DialogEntry& e : kDialogEntries)
    if (e.id == id) return std::string(e.dialog);
  if (find_ui_action(id) != nullptr) return std::nullopt;
  if (const CommandSpec* command = find_command_in(app.engine.commands, id))
    if (command_needs_input(command->title, command->help)) return "cmd:" + std::string(id);
  return std::nullopt;
}

void show_open_dialog(UiApp& app) {
  if (!app.open_dialog) {
    // Closed elsewhere (Escape, the automation, a command): a modal left
    // open but no longer drawn would still hold every click.
    if (ImGui::GetCurrentContext() && ImGui::IsPopupOpen(kDialogPopup) &&
        ImGui::BeginPopupModal(kDialogPopup, nullptr, ImGuiWindowFlags_NoDecoration)) {
      ImGui::CloseCurrentPopup();
      ImGui::EndPopup();
    }
    return;
  }
  show_dialog(app);
}

bool close_dialog_on_escape(UiApp& app, const std::vector<ui::KeyEvent>& events) {
  if (!app.open_dialog) return false;
  for (const ui::KeyEvent& e : events)
    if (e.pressed && e.key == ui::Key::Escape) {
      app.open_dialog.reset();
      return true;
    }
  return false;
}

}  // namespace pm
