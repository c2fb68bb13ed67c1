#include "engine/cmd/pdflayers/pdf_layers.h"

#include <algorithm>
#include <string>

#include "doc/asset.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "images/bytes.h"
#include "images/pdf.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kPdfLayersMenu[] = {"Object"};

// The asset of a graphic frame whose bytes are a PDF; nullptr otherwise.
const Asset* placed_pdf_asset(const Document& doc, const Item& item) {
  const auto* graphic = std::get_if<Graphic>(&item.content);
  if (!graphic) return nullptr;
  auto it = doc.assets.find(graphic->asset);
  if (it == doc.assets.end() || !it->second->bytes) return nullptr;
  return starts_with(*it->second->bytes, "%PDF") ? it->second.get() : nullptr;
}

}  // namespace

CommandResult handle_object_pdf_layers(Engine& engine, Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  std::optional<Id> target = arg_u64(args, "id");
  if (!target && !slot->selection.items.empty()) target = slot->selection.items.front();
  Shared<Item> item = target ? item_by_id(doc, *target) : nullptr;
  const Asset* asset = item ? placed_pdf_asset(doc, *item) : nullptr;
  if (!asset) return Err(invalid_params_error("object.pdfLayers", "not a placed PDF"));
  const std::vector<std::string>& hidden = item->pdfHiddenLayers;
  json::Array out;
  for (const auto& [name, shown_by_default] : pdf_layers(*asset->bytes)) {
    const bool visible =
        hidden.empty() ? shown_by_default : std::find(hidden.begin(), hidden.end(), name) == hidden.end();
    json::Object o;
    o.insert_or_assign("default", Value(shown_by_default));
    o.insert_or_assign("name", Value(name));
    o.insert_or_assign("visible", Value(visible));
    out.push_back(Value(std::move(o)));
  }
  return Value(std::move(out));
}

CommandResult handle_object_layer_options(Engine& engine, Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  std::vector<std::string> hidden;
  if (const Value* given = json_object_get(args, "hidden"); given && given->is_array())
    for (const Value& v : given->as_array())
      if (v.is_string()) hidden.emplace_back(v.as_string());
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const bool any_pdf = std::any_of(ids->begin(), ids->end(), [&](Id id) {
    Shared<Item> item = item_by_id(*slot->document, id);
    return item && placed_pdf_asset(*slot->document, *item);
  });
  if (!any_pdf) return Err(invalid_params_error("object.layerOptions", "select a placed PDF"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids)
      if (Item* item = item_by_id_mut(doc, id)) item->pdfHiddenLayers = hidden;
    json::Array stored;
    for (const std::string& name : hidden) stored.push_back(Value(name));
    json::Object out;
    out.insert_or_assign("hidden", Value(std::move(stored)));
    return Value(std::move(out));
  });
}

std::vector<CommandSpec> pdf_layer_registry_entries() {
  return {
      {std::nullopt,
       "object.pdfLayers",
       "Object Layers",
       {},
       "{id?} \u2192 [{name, visible, default}] \u2014 the layers of the selected placed PDF",
       require_selection,
       handle_object_pdf_layers,
       false,
       false},
      {std::nullopt, "object.layerOptions", "Object Layer Options\u2026", kPdfLayersMenu,
       "{ids?, hidden: [layer name]} \u2014 layers of placed PDFs to hide ([] = the file's own settings)",
       require_selection, handle_object_layer_options, true, true},
  };
}

}  // namespace pm
