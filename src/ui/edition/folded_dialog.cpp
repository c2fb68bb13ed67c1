#include "ui/edition/folded_dialog.h"

#include <imgui.h>

#include <cmath>
#include <span>
#include <string>

#include "base/base64.h"
#include "base/strings.h"
#include "doc/document.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/edition/edition_fields.h"
#include "ui/i18n/translate.h"
#include "ui/lib/text_layout.h"
#include "ui/lib/toolkit.h"

namespace pm {

namespace {

constexpr double kFoldedPointsPerMm = 2.834645669291339;

bool folded_flag(const json::Value& fields, std::string_view key) {
  const json::Value* v = fields.is_object() ? fields.find(key) : nullptr;
  return v && v->is_bool() && v->as_bool();
}

json::Value folded_mm(double points) {
  const double mm = points / kFoldedPointsPerMm;
  return std::isfinite(mm) ? json::Value(mm) : json::Value();
}

CommandResult run_folded(UiApp& app, bool test, json::Object args, const std::string& path) {
  if (test) {
    if (const DocSlot* slot = app.engine.active_slot()) {
      args.insert_or_assign("width", folded_mm(slot->document->settings.pageWidth));
      args.insert_or_assign("height", folded_mm(slot->document->settings.pageHeight));
    }
  } else {
    update_toc_before_output(app);
  }
  CommandResult result =
      run_ui_command(app, test ? "kestrova.foldedTest" : "file.exportFolded", json::Value(std::move(args)));
  if (!result) return result;
  const json::Value* b64 = result->is_object() ? result->find("base64") : nullptr;
  const std::string bytes = base64_decode(b64 && b64->is_string() ? std::string_view(b64->as_string()) : "");
  if (!app.services.write_file_bytes) return Err(CommandError::msg("no writer"));
  if (std::optional<std::string> error = app.services.write_file_bytes(path, bytes))
    return Err(CommandError::msg(std::move(*error)));
  // Where the file went and what the PDF left out, as the other exports say it.
  const bool french = !app.state.language.empty();
  std::string said =
      localize_format(french, test ? "Folded notebook test exported to {}" : "Folded notebook exported to {}",
                      std::span(&path, 1));
  std::string line = said;
  if (const std::string warnings = said_warnings(app, *result); !warnings.empty()) line += ". " + warnings;
  set_status_message(app, std::move(line));
  keep_document_report(app, std::move(said), localized_warnings(app, *result));
  json::Object out;
  out.insert_or_assign("path", json::Value(path));
  out.insert_or_assign("bytes", json::Value(std::uint64_t(bytes.size())));
  if (const json::Value* warnings = result->find("warnings")) out.insert_or_assign("warnings", *warnings);
  return json::Value(std::move(out));
}

}  // namespace

OpenDialog open_folded_dialog(bool test) {
  json::Object f;
  f.insert_or_assign("test", json::Value(test));
  f.insert_or_assign("flip", json::Value(false));
  return OpenDialog{"kvFolded", json::Value(std::move(f))};
}

void folded_dialog_body(UiApp& app, OpenDialog& dialog) {
  ImGui::Dummy(ImVec2(460, 0));
  const std::string_view text =
      folded_flag(dialog.values, "test")
          ? "8 numbered pages imposed like the notebook. Print on A4, actual size, two-sided. Cut, fold and "
            "nest the strips: the numbers must follow from 1 to 8, all upright. Otherwise tick \u00ab Backs "
            "turned \u00bb (or change the printer's flip edge)."
          : "2 strips per sheet (twice the page size: A4 for an A6 notebook). Print at actual size, "
            "two-sided. "
            "Then: 1 cut across the middle, each strip folded in two, the strips nested (strip 1 outside), 2 "
            "staples in the fold.";
  ui::TextFormat format;
  format.color = ImGui::GetColorU32(ImGuiCol_Text);
  const ui::GalleyRef g =
      ui::ctx_layout_text(*ImGui::GetCurrentContext(), localize_text(app.french, text), format, 460);
  ui::galley_label(*g, text);
  ImGui::Dummy(ImVec2(0, 8));
  edition_checkbox_field(dialog.values, "flip",
                         "Backs turned 180\u00b0 (printer set to flip on the long edge)");
}

std::string folded_file_name(const UiApp& app, bool test) {
  const bool french = !app.state.language.empty();
  if (test) return cat(french ? "Test carnet pli\u00e9" : "Folded notebook test", ".pdf");
  const DocSlot* slot = app.engine.active_slot();
  const std::string title = slot ? slot->document->title : std::string("carnet");
  return cat(title, french ? " \u2014 carnet pli\u00e9" : " \u2014 folded", ".pdf");
}

CommandResult apply_folded_dialog(UiApp& app, const OpenDialog& dialog) {
  const bool test = folded_flag(dialog.values, "test");
  const bool french = !app.state.language.empty();
  json::Object args;
  args.insert_or_assign("flip", json::Value(folded_flag(dialog.values, "flip")));
  args.insert_or_assign("front", json::Value(french ? "recto" : "front"));
  args.insert_or_assign("back", json::Value(french ? "verso" : "back"));
  args.insert_or_assign("stripLabel", json::Value(french ? "bande {n}/{count} \u00b7 {side}"
                                                         : "strip {n}/{count} \u00b7 {side}"));
  args.insert_or_assign("lang", json::Value(app.state.language));
  return with_save_path(app, folded_file_name(app, test),
                        [test, args = std::move(args)](UiApp& a, const std::string& path) {
                          return run_folded(a, test, args, path);
                        });
}

void update_toc_before_output(UiApp& app) {
  const DocSlot* slot = app.engine.active_slot();
  if (!slot) return;
  const Document& doc = *slot->document;
  if (!doc.toc || !doc.stories.contains(doc.toc->story)) return;
  (void)run_ui_command(app, "toc.update", json::Object{});
}

}  // namespace pm
