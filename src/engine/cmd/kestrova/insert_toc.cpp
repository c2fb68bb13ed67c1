// The table of contents in one step: the first two heading levels, by
// their French and English names, in the selected text frame or a new frame.

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/cmd/kestrova/kestrova.h"
#include "engine/engine.h"
#include "engine/runner.h"

namespace pm {

CommandResult handle_kestrova_insert_toc(Engine& engine, json::Value args) {
  using json::Value;
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  json::Array entries;
  constexpr std::pair<std::string_view, std::uint64_t> kLevels[] = {
      {"Titre 1", 1}, {"Heading 1", 1}, {"Titre 2", 2}, {"Heading 2", 2}};
  for (const auto& [name, level] : kLevels)
    for (const ParagraphStyle& s : doc.styles->paragraph)
      if (s.name == name) {
        json::Object e;
        e.insert_or_assign("style", Value(std::string(name)));
        e.insert_or_assign("level", Value(level));
        entries.push_back(Value(std::move(e)));
        break;
      }
  if (entries.empty())
    return Err(invalid_params_error(
        "kestrova.insertToc",
        "the document has no Heading 1 or Heading 2 paragraph style (Titre 1, Titre 2)"));
  Shared<Item> target;
  for (Id id : slot->selection.items)
    if (auto item = item_by_id(doc, id); item && std::holds_alternative<TextFrame>(item->content)) {
      target = item;
      break;
    }
  std::uint64_t page = arg_u64(args, "page").value_or(0);
  std::optional<Rect> rect;
  if (target)
    if (auto loc = find_item_location(doc, target->id); loc && loc->list == SpreadList::Doc) {
      const Rect b = item_bounds(*target);
      std::uint64_t before = 0;
      for (std::size_t s = 0; s < loc->spread; ++s) before += doc.spreads[s]->pages.size();
      page = before + page_index_at_x(*doc.spreads[loc->spread], (b.x0 + b.x1) / 2).value_or(0);
      rect = b;
    }
  const std::string title(json_get_str(args, "title").value_or("Contents"));
  if (target) {
    const bool holds_toc =
        doc.toc && doc.toc->story != 0 && std::get<TextFrame>(target->content).story == doc.toc->story;
    if (!holds_toc) PM_TRY(run_command(engine, "edit.clear", Value(json::Object{})));
  }
  json::Object generate;
  generate.insert_or_assign("entries", Value(std::move(entries)));
  generate.insert_or_assign("title", Value(title));
  generate.insert_or_assign("page", Value(page + 1));
  if (rect) generate.insert_or_assign("rect", json_from_f64x4(rect->x0, rect->y0, rect->x1, rect->y1));
  return run_command(engine, "toc.generate", Value(std::move(generate)));
}

}  // namespace pm
