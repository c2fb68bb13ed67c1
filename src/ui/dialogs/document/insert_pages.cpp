#include "ui/dialogs/document/insert_pages.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "doc/document.h"
#include "doc/edit/doc_pages.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr std::string_view kNoParent = "[None]";

// "A-Parent" for each parent spread, in the document's order.
std::vector<std::string> insert_pages_parent_names(const Document& doc) {
  std::vector<std::string> names;
  for (const Shared<Spread>& spread : doc.parents)
    if (spread && spread->parent) names.push_back(cat(spread->parent->prefix, "-", spread->parent->name));
  return names;
}

CommandResult insert_pages_refused(UiApp& app, OpenDialog dialog, std::string message) {
  set_dialog_field(dialog.values, "status", json::Value(message));
  app.open_dialog = std::move(dialog);
  return Err(CommandError::msg(std::move(message)));
}

}  // namespace

void add_insert_pages_start(const UiApp& app, json::Object& fields) {
  const DocSlot* slot = app.engine.active_slot();
  if (slot == nullptr || !slot->document) return;
  const Document& doc = *slot->document;
  auto add = [&](std::string_view key, std::string value) {
    if (fields.find(key) == fields.end()) fields.emplace(std::string(key), json::Value(std::move(value)));
  };
  add("count", "1");
  if (const std::size_t pages = document_page_count(doc); pages > 0)
    add("after", page_label(app.engine, pages - 1));
  const std::vector<std::string> parents = insert_pages_parent_names(doc);
  add("parent", parents.empty() ? std::string(kNoParent) : parents.front());
}

void insert_pages_body(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  std::vector<DialogChoice> parents{{std::string(kNoParent), std::string(kNoParent)}};
  if (const DocSlot* slot = app.engine.active_slot(); slot && slot->document)
    for (std::string& name : insert_pages_parent_names(*slot->document)) parents.push_back({name, name});
  if (begin_dialog_grid("insert_pages_fields", 2)) {
    dialog_grid_cell();
    dialog_label(app, "Pages:");
    dialog_grid_cell();
    dialog_field_text_edit(f, "count", 80);
    dialog_grid_next_row();
    dialog_grid_cell();
    dialog_label(app, "Insert after page:");
    dialog_grid_cell();
    dialog_field_text_edit(f, "after", 80);
    dialog_grid_next_row();
    dialog_grid_cell();
    dialog_label(app, "Parent:");
    dialog_grid_cell();
    dialog_field_combo(app, f, "parent", parents, 170);
    end_dialog_grid();
  }
  if (const std::string message = dialog_field_text(f, "status"); !message.empty()) {
    const VerbatimTexts verbatim;  // already in the interface's language
    ui::label_colored(message, widget_color(widget_palette(), palette_slot::text_muted));
  }
}

CommandResult apply_insert_pages(UiApp& app, OpenDialog dialog) {
  const json::Value& f = dialog.values;
  json::Object args;
  const std::string count_text = dialog_field_text(f, "count");
  const std::optional<double> count = dialog_field_number(f, "count");
  if (!count_text.empty() || count) {
    if (!count || !std::isfinite(*count) || *count < 1 || std::floor(*count) != *count)
      return insert_pages_refused(app, std::move(dialog),
                                  std::string(localize_text(app.french, "Enter how many pages to insert.")));
    args.insert_or_assign("count", saturating_count(*count));
  }
  if (const std::string after = dialog_field_text(f, "after"); !after.empty()) {
    const std::optional<std::size_t> index = page_index_from_label(app.engine, after);
    if (!index)
      return insert_pages_refused(app, std::move(dialog),
                                  localize_format(app.french, "There is no page \"{}\".", std::array{after}));
    args.insert_or_assign("after", std::uint64_t(*index));
  }
  if (const std::string parent = dialog_field_text(f, "parent"); !parent.empty())
    args.insert_or_assign("parent", parent == kNoParent ? json::Value() : json::Value(parent));
  CommandResult result = run_ui_command(app, "layout.pages.insert", json::Value(std::move(args)));
  if (!result) return insert_pages_refused(app, std::move(dialog), fmt_command_error(result.error()));
  return result;
}

}  // namespace pm
