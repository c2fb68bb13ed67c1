// The selection as the control strip and the properties panel show it: read
// once per frame from the active document, never cached.

#include <cmath>

#include "doc/document.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/shared/control_strip.h"
#include "ui/shared/json_forms.h"
#include "ui/widgets/panel_rows.h"

namespace pm {

namespace {

// The left edge of the page under x on the spread holding the item; 0 when
// the item is on no page of a document spread.
double summary_page_left(const Document& doc, Id first, double x) {
  const std::optional<ItemLocation> loc = find_item_location(doc, first);
  if (!loc) return 0;
  const auto& spreads = spread_list(doc, loc->list);
  if (loc->spread >= spreads.size()) return 0;
  const Spread& spread = *spreads[loc->spread];
  if (std::optional<std::size_t> page = page_index_at_x(spread, x)) return spread.pages[*page].x;
  return 0;
}

}  // namespace

std::optional<SelectionSummary> selection_summary(const UiApp& app) {
  const std::optional<std::size_t> active = active_document_index(app);
  if (!active) return std::nullopt;
  const DocSlot& slot = app.engine.docs[*active];
  const Document& doc = *slot.document;
  const std::vector<Id>& ids = slot.selection.items;
  if (ids.empty()) return std::nullopt;
  std::vector<Shared<Item>> items;
  items.reserve(ids.size());
  for (Id id : ids) {
    Shared<Item> item = item_by_id(doc, id);
    if (!item) return std::nullopt;
    items.push_back(std::move(item));
  }
  SelectionSummary s;
  const Item& first = *items.front();
  s.count = items.size();
  s.kind_label = "<" + std::string(item_kind_name(first)) + ">";
  s.text_frame = std::holds_alternative<TextFrame>(first.content);
  s.graphic_frame = std::holds_alternative<Graphic>(first.content);
  s.fill_swatch = first.fill.swatch;
  s.stroke_swatch = first.stroke.swatch;
  s.stroke_weight = first.stroke.weight;
  s.stroke_type = stroke_kind_name_or_solid(ui_json::stroke_type_to_json(first.stroke.type));
  s.corner_shape = static_cast<std::uint8_t>(first.corners.corners[0].shape);
  s.corner_size = first.corners.corners[0].size;
  s.opacity = first.opacity;
  s.drop_shadow = first.effects.dropShadow.on;
  s.text_wrap = std::string(json::EnumInfo<WrapMode>::wire[static_cast<std::size_t>(first.wrap.mode)]);
  s.wrap_invert = first.wrap.invert;
  s.locked = first.locked;
  if (const auto* frame = std::get_if<TextFrame>(&first.content))
    s.text_frame_columns = frame->options.columns;

  // The box of the whole selection in spread coordinates, each item through
  // the groups above it.
  const bool with_stroke = app.engine.prefs.dimensionsIncludeStroke;
  bool any = false;
  Rect box;
  for (std::size_t i = 0; i < items.size(); ++i) {
    Rect r = with_stroke ? item_stroke_bounds(*items[i]) : item_bounds(*items[i]);
    if (const std::optional<ItemLocation> loc = find_item_location(doc, ids[i])) {
      const Affine g = item_world_transform(doc, *loc);
      const Point a = g.apply(Point{r.x0, r.y0}), b = g.apply(Point{r.x1, r.y0});
      const Point c = g.apply(Point{r.x0, r.y1}), d = g.apply(Point{r.x1, r.y1});
      r = {std::fmin(std::fmin(a.x, b.x), std::fmin(c.x, d.x)),
           std::fmin(std::fmin(a.y, b.y), std::fmin(c.y, d.y)),
           std::fmax(std::fmax(a.x, b.x), std::fmax(c.x, d.x)),
           std::fmax(std::fmax(a.y, b.y), std::fmax(c.y, d.y))};
    }
    if (!any) {
      box = r;
      any = true;
    } else {
      box = {std::fmin(box.x0, r.x0), std::fmin(box.y0, r.y0), std::fmax(box.x1, r.x1),
             std::fmax(box.y1, r.y1)};
    }
  }
  const double page_left = summary_page_left(doc, ids.front(), (box.x0 + box.x1) * 0.5);
  s.left = box.x0 - page_left;
  s.right = box.x1 - page_left;
  s.top = box.y0;
  s.bottom = box.y1;
  return s;
}

std::optional<json::Value> selection_text_attrs(UiApp& app) {
  if (!active_document_index(app)) return std::nullopt;
  CommandResult r = run_command(app.engine, "type.selectionAttrs", json::Object{});
  if (!r || r->is_null()) return std::nullopt;
  return std::move(*r);
}

}  // namespace pm
