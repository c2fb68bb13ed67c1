#include "engine/cmd/math/math.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/equation_target.h"
#include "doc/text/story_edit.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/math/math_svg.h"
#include "engine/cmd/shared/menus.h"
#include "engine/edit.h"
#include "engine/edit_routines.h"
#include "engine/engine.h"
#include "geom/shapes.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kMathInsert = "math.insert";

// Any JSON number; 12 otherwise.
double arg_size(const Value& args) {
  const Value* v = json_object_get(args, "size");
  return v && v->is_number() ? v->as_f64() : 12.0;
}

std::optional<double> arg_number(const Value& args, std::string_view key) {
  const Value* v = json_object_get(args, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->as_f64();
}

// The top-left corner of the margin area of the spread's first page; (36,
// 36) when the spread is missing or has no pages.
Point default_corner(const Document& doc, SpreadRef ref) {
  const auto& list = spread_list(doc, ref.kind);
  if (ref.index >= list.size() || list[ref.index]->pages.empty()) return {36, 36};
  const Page& page = list[ref.index]->pages.front();
  const double left = page.side == PageSide::Left ? page.margins.outside : page.margins.inside;
  return {page.x + left, page.margins.top};
}

CommandResult math_insert_edit(Engine& engine, std::optional<TextSelection> at, const std::string& source,
                               double size, std::optional<Id> layer, SpreadRef spread,
                               std::optional<double> x, std::optional<double> y) {
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    if (at) {
      const std::size_t start = at->start(), end = at->end();
      if (Story* story = story_by_id_mut(doc, at->ref.story)) {
        const std::size_t len = story->text.size();
        story_delete_range(*story, std::min(start, len), std::min(end, len));
      }
      Item item = make_math_item(doc, source, size, layer, 0, 0);
      std::vector<Item> items;
      items.push_back(std::move(item));
      const std::uint64_t pos =
          PM_TRY(insert_anchored_items(doc, at->ref.story, start, std::move(items), AnchorInline{}));
      if (sel.text) sel.text->anchor = sel.text->focus = pos;
      json::Object out;
      out.insert_or_assign("inline", Value(true));
      out.insert_or_assign("pos", Value(pos));
      return Value(std::move(out));
    }
    const Point corner = default_corner(doc, spread);
    Item item = make_math_item(doc, source, size, layer, x.value_or(corner.x), y.value_or(corner.y));
    const auto id = insert_item(doc, spread.kind, spread.index, std::move(item));
    if (!id) return Err(command_error_from_doc_error(id.error()));
    sel.items = {*id};
    return id_result(*id);
  });
}

CommandResult math_replace_edit(Engine& engine, Id id, const std::string& source, double size,
                                std::optional<Id> layer) {
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const Shared<Item> old = item_by_id(doc, id);
    if (!old) return Err(invalid_params_error(kMathInsert, "no such object"));
    if (const std::optional<std::string> why = why_not_equation(doc, *old))
      return Err(
          invalid_params_error(kMathInsert, cat(*why, "; only an equation or an empty frame becomes one")));
    const Rect bounds = item_bounds(*old);
    Item made = make_math_item(doc, source, size, layer, bounds.x0, bounds.y0);
    release_text_frame(doc, id);  // a text frame turned into math leaves its thread
    Item* item = item_by_id_mut(doc, id);
    if (!item) return Err(invalid_params_error(kMathInsert, "no such object"));
    item->path = std::move(made.path);
    item->content = std::move(made.content);
    item->altText = source;
    return id_result(id);
  });
}

}  // namespace

CommandResult handle_math_insert(Engine& engine, json::Value args) {
  const auto latex = json_get_str(args, "latex");
  if (!latex) return Err(invalid_params_error(kMathInsert, "`latex` required"));
  const std::string source(*latex);
  const double size = std::clamp(arg_size(args), 2.0, 400.0);
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const std::optional<Id> layer = slot->active_layer ? std::optional<Id>(slot->active_layer) : std::nullopt;
  if (const Value* id = json_object_get(args, "id"); id && id->kind() == json::Kind::U64)
    return math_replace_edit(engine, id->as_u64(), source, size, layer);
  std::optional<TextSelection> at;
  if (slot->selection.text && !slot->selection.text->nested()) at = slot->selection.text;
  return math_insert_edit(engine, at, source, size, layer, arg_spread_ref(args, "spread"),
                          arg_number(args, "x"), arg_number(args, "y"));
}

CommandResult handle_math_svg(Engine&, json::Value args) {
  const auto latex = json_get_str(args, "latex");
  if (!latex) return Err(invalid_params_error("math.svg", "`latex` required"));
  const MathSvg typeset = typeset_math_svg(*latex, arg_size(args));
  json::Object out;
  out.insert_or_assign("height", finite_or_null(typeset.height));
  out.insert_or_assign("svg", Value(typeset.svg));
  out.insert_or_assign("width", finite_or_null(typeset.width));
  return Value(std::move(out));
}

Item make_math_item(Document& doc, std::string_view source, double size, std::optional<Id> layer, double x,
                    double y) {
  MathSvg typeset = typeset_math_svg(source, size);
  Asset asset;
  asset.id = issue_id(doc);
  asset.name = "math.svg";
  asset.mime = "image/svg+xml";
  asset.bytes = share(Bytes(typeset.svg.begin(), typeset.svg.end()));
  const Id asset_id = asset.id;
  doc.assets.insert_or_assign(asset_id, share(std::move(asset)));
  const double w = typeset.width, h = typeset.height;
  Item item = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({x, y, x + w, y + h}));
  Graphic graphic;
  graphic.asset = asset_id;
  graphic.size = {w, h};
  graphic.xf = Affine{1, 0, 0, 1, x, y};
  graphic.autoFit = Fitting::None;
  graphic.fitAlign = 4;
  item.content = std::move(graphic);
  item.name = "Math";
  item.altText = std::string(source);
  return item;
}

CommandSpec math_insert_command() {
  return {
      std::nullopt,
      "math.insert",
      "Insert Math Expression…",
      kTypeMenu,
      "{latex, size?: points (12), x?, y?, spread?} — at the text insertion point (inline), else as a frame; "
      "or {id, latex} to edit one",
      require_document,
      handle_math_insert,
      true,
      true};
}

CommandSpec math_svg_command() {
  return {std::nullopt,
          "math.svg",
          "Math Expression SVG",
          {},
          "{latex, size?} → {svg, width, height} — typeset without placing",
          require_document,
          handle_math_svg,
          false,
          false};
}

}  // namespace pm
