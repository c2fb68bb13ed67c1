// The place cursor: "place.load" adds a graphic to the active document and
// keeps it ready; "place.drop" puts it where the user clicks, drags or onto
// a frame.

#include <algorithm>
#include <cmath>

#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/cmd/file/place.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/tool_bridge.h"
#include "geom/path.h"
#include "geom/shapes.h"
#include "images/pdf.h"
#include "images/sniff.h"

namespace pm {

namespace {

constexpr std::string_view kDrop = "place.drop";

ByteView cursor_bytes_view(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

double number_or_zero(const json::Value& args, std::string_view key) {
  const json::Value* v = json_object_get(args, key);
  return v && v->is_number() ? v->as_f64() : 0.0;
}

}  // namespace

CommandResult handle_place_load(Engine& engine, json::Value args) {
  FileSource source = PM_TRY(read_picture_source(args, "place.load"));
  const auto size = graphic_natural_size(cursor_bytes_view(source.bytes));
  if (!size) return Err(CommandError::invalid_params("place.load", "unsupported or corrupt image"));
  const std::string mime(sniff_mime(cursor_bytes_view(source.bytes)));
  Id asset_id = 0;
  PM_TRY(edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Asset asset;
    asset.id = issue_id(doc);
    asset.name = source.name;
    asset.mime = mime;
    asset.link = source.link;
    asset.pixels = *size;
    asset.bytes = share(Bytes(source.bytes.begin(), source.bytes.end()));
    asset_id = asset.id;
    doc.assets.insert_or_assign(asset_id, share(std::move(asset)));
    return json::Value();
  }));
  engine.place_cursor = PlaceCursor{asset_id, static_cast<double>(size->first),
                                    static_cast<double>(size->second), engine.active_slot()->uid};
  set_tool(engine, "placeGun");
  json::Object out;
  out.insert_or_assign("asset", asset_id);
  out.insert_or_assign("height", size->second);
  out.insert_or_assign("name", source.name);
  out.insert_or_assign("width", size->first);
  put_source_warnings(out, source);
  return json::Value(std::move(out));
}

CommandResult handle_place_drop(Engine& engine, json::Value args) {
  if (!engine.place_cursor)
    return Err(CommandError::invalid_params(kDrop, "nothing loaded in the place cursor"));
  const PlaceCursor cursor = *engine.place_cursor;
  const SpreadRef spread = arg_spread_ref(args, "spread");
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  // The cursor's asset id means something only in the document it was loaded
  // into, and only while that document still holds it (an undone load).
  if (slot->uid != cursor.document)
    return Err(CommandError::invalid_params(kDrop, "the place cursor was loaded in another document"));
  if (!slot->document->assets.count(cursor.asset))
    return Err(CommandError::invalid_params(kDrop, "the loaded graphic is no longer in this document"));
  const std::optional<Id> layer = slot->active_layer ? std::optional<Id>(slot->active_layer) : std::nullopt;
  const std::optional<Id> frame = arg_u64(args, "frame");
  const std::optional<Rect> rect = arg_rect(args, "rect");
  const double x = number_or_zero(args, "x"), y = number_or_zero(args, "y");
  const double W = cursor.width, H = cursor.height;

  CommandResult result = edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    Graphic graphic;
    graphic.asset = cursor.asset;
    graphic.size = {W, H};
    graphic.fitAlign = 4;
    Id placed = 0;
    if (frame) {
      PM_TRY(check_place_target(doc, *frame, kDrop));
      Item* item = item_by_id_mut(doc, *frame);
      if (!item) return Err(CommandError::msg(cat("no such item ", *frame)));
      const Rect b = path_bounds(item->path).value_or(Rect{});
      double s = b.width() / W;
      if (const double sh = b.height() / H; !std::isnan(sh)) s = std::max(s, sh);
      graphic.xf = {s, 0, 0, s, b.x0 + (b.width() - s * W) / 2, b.y0 + (b.height() - s * H) / 2};
      graphic.autoFit = Fitting::FillProportionally;
      item->content = graphic;
      placed = item->id;
    } else {
      Rect box{x, y, x + W, y + H};
      double s = 1;
      if (rect && rect->width() > 2 && rect->height() > 2) {
        s = rect->width() / W;
        if (const double sh = rect->height() / H; !std::isnan(sh)) s = std::min(s, sh);
        box = {rect->x0, rect->y0, rect->x0 + s * W, rect->y0 + s * H};
      }
      Item item = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path(box));
      item.objectStyle = doc.styles->defaultGraphicFrame;
      graphic.xf = {s, 0, 0, s, box.x0, box.y0};
      item.content = graphic;
      auto inserted = insert_item(doc, spread.kind, spread.index, std::move(item));
      if (!inserted) return Err(command_error_from_doc_error(inserted.error()));
      placed = *inserted;
    }
    sel.items = {placed};
    sel.text.reset();
    sel.cells.reset();
    sel.points.clear();
    json::Object out;
    out.insert_or_assign("id", placed);
    return json::Value(std::move(out));
  });
  if (result) {
    engine.place_cursor.reset();
    set_tool(engine, "selection");
  }
  return result;
}

}  // namespace pm
