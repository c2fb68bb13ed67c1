#include "ui/panels/panel_helpers.h"

#include <cmath>
#include <mutex>

#include "base/json/mapping.h"
#include "doc/document.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"

namespace pm {

namespace {

const DocSlot* active_slot_of(const UiApp& app) {
  const std::optional<std::size_t> active = active_document_index(app);
  return active ? &app.engine.docs[*active] : nullptr;
}

std::string_view summary_kind_label(const Item& item) {
  if (std::holds_alternative<TextFrame>(item.content)) return "<text frame>";
  if (std::holds_alternative<Graphic>(item.content)) return "<image>";
  if (std::holds_alternative<Group>(item.content)) return "<group>";
  switch (item.shape) {
    case Shape::Rectangle:
      return "<rectangle>";
    case Shape::Oval:
      return "<ellipse>";
    case Shape::Polygon:
      return "<polygon>";
    case Shape::GraphicLine:
      return "<line>";
    case Shape::Path:
    case Shape::Group:
      break;
  }
  return "<path>";
}

}  // namespace

std::optional<SelectionSummary> selection_summary(const UiApp& app) {
  const DocSlot* slot = active_slot_of(app);
  if (!slot || slot->selection.items.empty()) return std::nullopt;
  const Document& doc = *slot->document;
  const bool with_stroke = app.engine.prefs.dimensionsIncludeStroke;
  std::optional<Rect> box;
  for (Id id : slot->selection.items) {
    Shared<Item> item = item_by_id(doc, id);
    if (!item) return std::nullopt;
    const Rect b = with_stroke ? item_stroke_bounds(*item) : item_bounds(*item);
    if (!box) {
      box = b;
      continue;
    }
    box->x0 = std::fmin(box->x0, b.x0);
    box->y0 = std::fmin(box->y0, b.y0);
    box->x1 = std::fmax(box->x1, b.x1);
    box->y1 = std::fmax(box->y1, b.y1);
  }
  const Id first_id = slot->selection.items.front();
  const std::optional<ItemLocation> loc = find_item_location(doc, first_id);
  if (!loc) return std::nullopt;
  const auto& spreads = spread_list(doc, loc->list);
  if (loc->spread >= spreads.size()) return std::nullopt;
  // X is measured from the page under the box's centre, as "transform.set"
  // places it.
  double page_x = 0;
  if (std::optional<std::size_t> page = page_index_at_x(*spreads[loc->spread], (box->x0 + box->x1) / 2))
    page_x = spreads[loc->spread]->pages[*page].x;
  const Item& first = *item_by_id(doc, first_id);

  SelectionSummary s;
  s.fill_swatch = first.fill.swatch;
  s.stroke_swatch = first.stroke.swatch;
  s.stroke_weight = first.stroke.weight;
  s.opacity = first.opacity;
  s.drop_shadow = first.effects.dropShadow.on;
  s.text_wrap = std::string(json::wire_name(first.wrap.mode));
  if (const TextFrame* frame = std::get_if<TextFrame>(&first.content))
    s.text_frame_columns = frame->options.columns;
  s.count = slot->selection.items.size();
  s.kind_label = summary_kind_label(first);
  s.is_text_frame = std::holds_alternative<TextFrame>(first.content);
  s.is_graphic = std::holds_alternative<Graphic>(first.content);
  s.bounds = Rect{box->x0 - page_x, box->y0, box->x1 - page_x, box->y1};
  s.locked = first.locked;
  return s;
}

std::optional<json::Value> selection_text_attrs(UiApp& app) {
  CommandResult r = run_command(app.engine, "type.selectionAttrs", json::Object{});
  if (!r || r->is_null()) return std::nullopt;
  return std::move(*r);
}

std::uint64_t preflight_error_count(UiApp& app) {
  const DocSlot* slot = active_slot_of(app);
  if (!slot) return 0;
  // The cache keeps the snapshot it counted, not only its address: a freed
  // snapshot's address can come back for another document, whose count
  // would then be the old one's.
  struct PreflightCountCache {
    std::mutex mutex;
    Shared<Document> counted;
    std::uint64_t count = 0;
  };
  static PreflightCountCache* cache = new PreflightCountCache();
  {
    std::lock_guard lock(cache->mutex);
    if (cache->counted && same(cache->counted, slot->document)) return cache->count;
  }
  // Counted without the lock held: the checks compose stories.
  const Shared<Document> counted = slot->document;
  json::Value args = json::Object{};
  args["minPpi"] = 150;
  std::uint64_t errors = 0;
  if (CommandResult r = run_command(app.engine, "preflight.run", std::move(args)); r && r->is_array())
    for (const json::Value& issue : r->as_array())
      if (const json::Value* s = issue.is_object() ? issue.find("severity") : nullptr;
          s && s->is_string() && s->as_string() == "error")
        ++errors;
  std::lock_guard lock(cache->mutex);
  cache->counted = counted;
  cache->count = errors;
  return errors;
}

Unit active_horizontal_unit(const UiApp& app) {
  const DocSlot* slot = active_slot_of(app);
  return slot ? slot->document->settings.horizontalUnits : Unit::Picas;
}

}  // namespace pm
