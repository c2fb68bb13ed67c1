// The edition's dialogs as the dialog host reaches them, through the hub.
#include "ui/app_state.h"
#include "ui/edition/import_images_dialog.h"
#include "ui/edition/template_dialog.h"

namespace pm {

bool edition_dialog_built(std::string_view id) { return id == "kvTemplate" || id == "kvImportImages"; }

void edition_dialog_body(UiApp& app, OpenDialog& dialog) {
  if (dialog.dialog == "kvTemplate") template_dialog_body(app, dialog);
  if (dialog.dialog == "kvImportImages") import_images_dialog_body(app, dialog);
}

std::optional<CommandResult> apply_built_edition_dialog(UiApp& app, const OpenDialog& dialog) {
  if (dialog.dialog == "kvTemplate") return apply_template_dialog(app, dialog);
  if (dialog.dialog == "kvImportImages") return apply_import_images_dialog(app, dialog);
  return std::nullopt;
}

}  // namespace pm
