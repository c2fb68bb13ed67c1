// The edition's dialogs as the dialog host reaches them, through the hub.
#include "ui/app_state.h"
#include "ui/edition/bleed_dialog.h"
#include "ui/edition/folded_dialog.h"
#include "ui/edition/import_images_dialog.h"
#include "ui/edition/template_dialog.h"
#include "ui/edition/toc_dialog.h"

namespace pm {

bool edition_dialog_built(std::string_view id) {
  return id == "kvTemplate" || id == "kvImportImages" || id == "kvBleed" || id == "kvBleedReport" ||
         id == "kvFolded" || id == "kvToc";
}

// The contents dialog's body is the dialog host's own (its level rows).
void edition_dialog_body(UiApp& app, OpenDialog& dialog) {
  const std::string_view id = dialog.dialog;
  if (id == "kvTemplate") template_dialog_body(app, dialog);
  if (id == "kvImportImages") import_images_dialog_body(app, dialog);
  if (id == "kvBleed") bleed_dialog_body(app, dialog);
  if (id == "kvBleedReport") bleed_report_body(app, dialog);
  if (id == "kvFolded") folded_dialog_body(app, dialog);
}

std::optional<CommandResult> apply_built_edition_dialog(UiApp& app, const OpenDialog& dialog) {
  const std::string_view id = dialog.dialog;
  if (id == "kvTemplate") return apply_template_dialog(app, dialog);
  if (id == "kvImportImages") return apply_import_images_dialog(app, dialog);
  if (id == "kvBleed") return apply_bleed_dialog(app, dialog);
  if (id == "kvBleedReport") return json::Value();  // the report runs nothing
  if (id == "kvFolded") return apply_folded_dialog(app, dialog);
  if (id == "kvToc") return apply_toc_dialog(app, dialog);
  return std::nullopt;
}

}  // namespace pm
