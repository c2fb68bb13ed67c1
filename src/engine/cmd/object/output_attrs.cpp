// What items carry for print and export (overprint, nonprinting, export
// options, alternative text) and the primary story of smart text reflow.

#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/object/object_common.h"
#include "engine/cmd/object/object_handlers.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

using namespace object_cmd;

namespace {

using json::Value;

template <class Fn>
CommandResult for_targets(Engine& engine, const Value& args, std::string_view count_key, Fn&& set) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids)
      if (Item* item = item_by_id_mut(doc, id)) set(*item);
    return count_result(count_key, ids->size());
  });
}

}  // namespace

CommandResult handle_object_attributes(Engine& engine, Value args) {
  const auto fill = arg_bool(args, "overprintFill");
  const auto stroke = arg_bool(args, "overprintStroke");
  const auto gap = arg_bool(args, "overprintGap");
  const auto nonprinting = arg_bool(args, "nonprinting");
  return for_targets(engine, args, "changed", [&](Item& item) {
    if (fill) item.fill.overprint = *fill;
    if (stroke) item.stroke.overprint = *stroke;
    if (gap) item.stroke.gapOverprint = *gap;
    if (nonprinting) item.nonprinting = *nonprinting;
  });
}

CommandResult handle_object_export_options(Engine& engine, Value args) {
  const auto artifact = arg_bool(args, "artifact");
  const auto rasterize = arg_bool(args, "rasterize");
  const auto page_break = arg_bool(args, "pageBreakBefore");
  const auto align = json_get_str(args, "align");
  const auto alt = json_get_str(args, "altText");
  return for_targets(engine, args, "objects", [&](Item& item) {
    if (artifact) item.exportOptions.artifact = *artifact;
    if (rasterize) item.exportOptions.rasterize = *rasterize;
    if (page_break) item.exportOptions.pageBreakBefore = *page_break;
    if (align) item.exportOptions.align = std::string(*align);
    if (alt) item.altText = std::string(*alt);
  });
}

CommandResult handle_object_alt_text(Engine& engine, Value args) {
  const std::string text(json_get_str(args, "text").value_or(""));
  return for_targets(engine, args, "changed", [&](Item& item) { item.altText = text; });
}

CommandResult handle_object_primary_text_frame(Engine& engine, Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  std::optional<Id> story;
  for (Id id : *ids)
    if (Shared<Item> item = item_by_id(*slot->document, id))
      if (const auto* frame = std::get_if<TextFrame>(&item->content)) {
        story = frame->story;
        break;
      }
  if (!story) return Err(invalid_params_error("object.primaryTextFrame", "select a text frame"));
  const bool on = arg_bool(args, "on").value_or(slot->document->settings.primaryStory != story);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (on)
      doc.settings.primaryStory = story;
    else if (doc.settings.primaryStory == story)
      doc.settings.primaryStory.reset();
    json::Object out;
    out.insert_or_assign("primary", Value(on));
    out.insert_or_assign("story", Value(*story));
    return Value(std::move(out));
  });
}

}  // namespace pm
