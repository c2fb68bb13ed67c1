#include "ui/dialogs/document/close_prompt.h"

#include <imgui.h>

#include <utility>

#include "base/strings.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"

namespace pm {

namespace {

constexpr const char* kClosePromptPopup = "##close_prompt";

std::optional<std::size_t> slot_index_of_uid(const UiApp& app, std::uint64_t uid) {
  for (std::size_t i = 0; i < app.engine.docs.size(); ++i)
    if (app.engine.docs[i].uid == uid) return i;
  return std::nullopt;
}

json::Value close_index_args(std::size_t index) {
  json::Object o;
  o.emplace("index", static_cast<std::uint64_t>(index));
  return o;
}

// Brings the document forward, so that the user sees what the question is
// about and Save acts on it.
void bring_forward(UiApp& app, std::size_t index) {
  if (app.engine.active != index) (void)run_ui_command(app, "file.activate", close_index_args(index));
}

void close_document_now(UiApp& app, std::size_t index) {
  (void)run_ui_command(app, "file.close", close_index_args(index));
}

void ask_about(UiApp& app, std::size_t index, bool quitting) {
  bring_forward(app, index);
  app.close_prompt = ClosePrompt{app.engine.docs[index].uid, quitting};
}

// The next step of quitting: ask about the next unsaved document, or let
// the window close.
void continue_quitting(UiApp& app) {
  for (std::size_t i = 0; i < app.engine.docs.size(); ++i)
    if (app.engine.docs[i].unsaved()) return ask_about(app, i, true);
  app.quit_confirmed = true;
}

// Closes the document of the prompt once it is saved, and goes on quitting.
// A save that failed (the status line says why) keeps it open: nothing is
// lost.
void close_when_saved(UiApp& app, const ClosePrompt& prompt) {
  std::optional<std::size_t> index = slot_index_of_uid(app, prompt.document);
  if (index && app.engine.docs[*index].unsaved()) return;
  if (index) close_document_now(app, *index);
  if (prompt.quitting) continue_quitting(app);
}

// A document never saved is saved where the user chooses. The save dialog
// does not stop the window: the document is saved and closed on the frame
// the user answers; a cancelled dialog keeps it open and stops quitting.
void save_as_then_close(UiApp& app, std::size_t index, const ClosePrompt& prompt) {
  const std::string suggested = document_display_name(app.engine.docs[index]) + ".kvbe";
  (void)with_save_path(app, suggested, [prompt](UiApp& a, const std::string& path) -> CommandResult {
    json::Object args;
    args.emplace("path", with_default_extension(path));
    CommandResult saved = run_ui_command(a, "file.saveAs", json::Value(std::move(args)));
    if (saved) close_when_saved(a, prompt);
    return saved;
  });
}

}  // namespace

void request_close_document(UiApp& app, std::optional<std::size_t> index) {
  if (!index || *index >= app.engine.docs.size() || app.close_prompt) return;
  if (!app.engine.docs[*index].unsaved()) return close_document_now(app, *index);
  ask_about(app, *index, false);
}

void request_quit(UiApp& app) {
  if (app.close_prompt) return;  // already asking
  continue_quitting(app);
}

void answer_close_prompt(UiApp& app, CloseChoice choice) {
  if (!app.close_prompt) return;
  const ClosePrompt prompt = *app.close_prompt;
  app.close_prompt.reset();
  if (choice == CloseChoice::Cancel) return;
  std::optional<std::size_t> index = slot_index_of_uid(app, prompt.document);
  if (index && choice == CloseChoice::Save) {
    bring_forward(app, *index);
    if (!app.engine.docs[*index].path) return save_as_then_close(app, *index, prompt);
    (void)run_ui_command(app, "file.save", json::Object{});
    return close_when_saved(app, prompt);
  }
  if (index) close_document_now(app, *index);
  if (prompt.quitting) continue_quitting(app);
}

ClosePromptTexts close_prompt_texts(const UiApp& app) {
  ClosePromptTexts t;
  std::string name;
  if (app.close_prompt)
    if (std::optional<std::size_t> index = slot_index_of_uid(app, app.close_prompt->document))
      name = document_display_name(app.engine.docs[*index]);
  const bool french = app.french;
  t.question = french ? cat("Enregistrer les modifications de \u00ab\u00a0", name,
                            "\u00a0\u00bb avant de fermer\u00a0?")
                      : cat("Save the changes to \u201c", name, "\u201d before closing?");
  t.detail = std::string(localize_text(french, "Your changes will be lost if you don't save them."));
  t.save = std::string(localize_text(french, "Save"));
  t.dont_save = std::string(localize_text(french, "Don't Save"));
  t.cancel = std::string(localize_text(french, "Cancel"));
  return t;
}

bool cancel_close_prompt_on_escape(UiApp& app, const std::vector<ui::KeyEvent>& events) {
  if (!app.close_prompt) return false;
  for (const ui::KeyEvent& e : events)
    if (e.pressed && e.key == ui::Key::Escape) {
      answer_close_prompt(app, CloseChoice::Cancel);
      return true;
    }
  return false;
}

void show_close_prompt(UiApp& app) {
  const bool shown = ImGui::IsPopupOpen(kClosePromptPopup);
  if (!app.close_prompt && !shown) return;
  if (app.close_prompt && !shown) ImGui::OpenPopup(kClosePromptPopup);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x / 2, vp->Pos.y + vp->Size.y / 2), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  if (!ImGui::BeginPopupModal(kClosePromptPopup, nullptr,
                              ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                  ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove))
    return;
  if (!app.close_prompt) {
    // Answered elsewhere (Escape, automation).
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return;
  }
  const ClosePromptTexts t = close_prompt_texts(app);
  std::optional<CloseChoice> choice;
  {
    const VerbatimTexts verbatim;  // in the interface language already
    ui::label(t.question);
    ui::label(t.detail);
    ImGui::Dummy(ImVec2(0, 6));
    if (ui::button(t.save + "##close-save").clicked) choice = CloseChoice::Save;
    ImGui::SameLine();
    if (ui::button(t.dont_save + "##close-dont-save").clicked) choice = CloseChoice::DontSave;
    ImGui::SameLine();
    if (ui::button(t.cancel + "##close-cancel").clicked) choice = CloseChoice::Cancel;
  }
  if (choice) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  // After the pop-up ends: saving may run a file dialog and frames.
  if (choice) answer_close_prompt(app, *choice);
}

}  // namespace pm
