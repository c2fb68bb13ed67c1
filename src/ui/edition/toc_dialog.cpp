#include "ui/edition/toc_dialog.h"

#include <cmath>
#include <variant>

#include "doc/document.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/styles.h"
#include "engine/engine.h"

namespace pm {

namespace {

const json::Value* toc_field(const json::Value& fields, std::string_view key) {
  return fields.is_object() ? fields.find(key) : nullptr;
}

std::uint64_t toc_level_value(const json::Value& v) { return v.kind() == json::Kind::U64 ? v.as_u64() : 0; }

json::Value toc_coordinate(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(); }

bool toc_french(const UiApp& app) { return !app.state.language.empty(); }

std::string default_toc_title(const UiApp& app) { return toc_french(app) ? "Sommaire" : "Contents"; }

}  // namespace

OpenDialog open_toc_dialog(const UiApp& app) {
  json::Object levels;
  std::string title = default_toc_title(app);
  if (const DocSlot* slot = app.engine.active_slot()) {
    const Document& doc = *slot->document;
    for (const ParagraphStyle& style : doc.styles->paragraph) {
      const std::string& name = style.name;
      if (name.starts_with("TOC ") || name.starts_with("[")) continue;
      const std::uint64_t level = name == "Heading 1" || name == "Titre 1"   ? 1
                                  : name == "Heading 2" || name == "Titre 2" ? 2
                                                                             : 0;
      levels.insert_or_assign(name, json::Value(level));
    }
    if (doc.toc) {
      for (auto& [name, level] : levels) level = json::Value(std::uint64_t{0});
      for (const TocEntry& e : doc.toc->entries)
        levels.insert_or_assign(e.style, json::Value(std::uint64_t{e.level}));
      title = doc.toc->title;
    }
  }
  json::Object f;
  f.insert_or_assign("title", json::Value(std::move(title)));
  f.insert_or_assign("pageNumbers", json::Value(true));
  f.insert_or_assign("levels", json::Value(std::move(levels)));
  return OpenDialog{"kvToc", json::Value(std::move(f))};
}

CommandResult toc_dialog_arguments(UiApp& app, const json::Value& fields) {
  json::Array entries;
  if (const json::Value* levels = toc_field(fields, "levels"); levels && levels->is_object())
    for (const auto& [style, level] : levels->as_object())
      if (toc_level_value(level) > 0) {
        json::Object e;
        e.insert_or_assign("style", json::Value(style));
        e.insert_or_assign("level", json::Value(toc_level_value(level)));
        entries.push_back(json::Value(std::move(e)));
      }
  if (entries.empty()) return Err(CommandError::msg("choose at least one paragraph style"));
  const json::Value* title = toc_field(fields, "title");
  const json::Value* numbers = toc_field(fields, "pageNumbers");
  json::Object args;
  args.insert_or_assign("entries", json::Value(std::move(entries)));
  args.insert_or_assign("title",
                        json::Value(title && title->is_string() ? title->as_string() : std::string()));
  args.insert_or_assign("pageNumbers", json::Value(numbers && numbers->is_bool() && numbers->as_bool()));
  args.insert_or_assign("page", json::Value(std::uint64_t(page_at_view_centre(app).value_or(0) + 1)));
  return json::Value(std::move(args));
}

CommandResult apply_toc_dialog(UiApp& app, const OpenDialog& dialog) {
  CommandResult args = toc_dialog_arguments(app, dialog.values);
  if (!args) {
    set_status_message(app, args.error().message);
    return args;
  }
  if (const DocSlot* slot = app.engine.active_slot()) {
    const Document& doc = *slot->document;
    for (Id id : slot->selection.items) {
      const Shared<Item> item = item_by_id(doc, id);
      const TextFrame* frame = item ? std::get_if<TextFrame>(&item->content) : nullptr;
      if (!frame) continue;
      if (doc.toc && doc.toc->story == frame->story) break;  // rebuilt in place
      const Rect r = item_bounds(*item);
      if (CommandResult cleared = run_ui_command(app, "edit.clear", json::Object{}); !cleared) return cleared;
      args->as_object().insert_or_assign(
          "rect", json::Value(json::Array{toc_coordinate(r.x0), toc_coordinate(r.y0), toc_coordinate(r.x1),
                                          toc_coordinate(r.y1)}));
      break;
    }
  }
  return run_ui_command(app, "toc.generate", std::move(*args));
}

CommandResult quick_insert_toc(UiApp& app) {
  json::Object args;
  args.insert_or_assign("page", json::Value(std::uint64_t(page_at_view_centre(app).value_or(0))));
  args.insert_or_assign("title", json::Value(default_toc_title(app)));
  CommandResult result = run_ui_command(app, "kestrova.insertToc", json::Value(std::move(args)));
  if (!result) return result;
  const json::Value* entries = toc_field(*result, "entries");
  if (!entries || toc_level_value(*entries) == 0)
    set_status_message(app, toc_french(app)
                                ? "Aucun titre pour l'instant : appliquez les styles Titre 1 / Titre 2, "
                                  "puis Page \u203a Mettre \u00e0 jour la table des mati\u00e8res."
                                : "No headings yet: apply the Heading 1 / Heading 2 styles, then Layout "
                                  "\u203a Update Table of Contents.");
  return result;
}

}  // namespace pm
