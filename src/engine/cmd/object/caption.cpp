// Captions: text frames beside page items whose text comes from a template
// of the item's properties; live ones follow their source after each edit.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/object/object.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/live_captions.h"
#include "geom/path.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kCaptionsMenu[] = {"Object", "Captions"};
constexpr double kSideCaptionWidth = 144;
constexpr double kCaptionDefaultHeight = 24;

enum class CaptionSide : std::uint8_t { Below, Above, Left, Right };

std::optional<CaptionSide> caption_side_from_name(std::string_view name) {
  constexpr std::array<std::pair<std::string_view, CaptionSide>, 4> names{{{"below", CaptionSide::Below},
                                                                           {"above", CaptionSide::Above},
                                                                           {"left", CaptionSide::Left},
                                                                           {"right", CaptionSide::Right}}};
  for (const auto& [n, side] : names)
    if (n == name) return side;
  return std::nullopt;
}

// The item's path box on its spread: the four corners through its transform
// (with its groups'), then their axis-aligned bounds.
Rect caption_source_box(const Item& item, const Affine& to_spread) {
  const Rect local = path_bounds(item.path).value_or(Rect{0, 0, 0, 0});
  const std::array<Point, 4> corners{Point{local.x0, local.y0}, Point{local.x1, local.y0},
                                     Point{local.x1, local.y1}, Point{local.x0, local.y1}};
  Rect box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const Point& corner : corners) {
    const Point p = to_spread.apply(corner);
    box.x0 = std::min(box.x0, p.x);
    box.y0 = std::min(box.y0, p.y);
    box.x1 = std::max(box.x1, p.x);
    box.y1 = std::max(box.y1, p.y);
  }
  return box;
}

bool finite_rect(const Rect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

Rect caption_frame_rect(const Rect& box, CaptionSide side, double offset, double height) {
  switch (side) {
    case CaptionSide::Below:
      return {box.x0, box.y1 + offset, box.x1, box.y1 + offset + height};
    case CaptionSide::Above:
      return {box.x0, box.y0 - offset - height, box.x1, box.y0 - offset};
    case CaptionSide::Left:
      return {box.x0 - offset - kSideCaptionWidth, box.y0, box.x0 - offset, box.y1};
    case CaptionSide::Right:
      break;
  }
  return {box.x1 + offset, box.y0, box.x1 + offset + kSideCaptionWidth, box.y1};
}

}  // namespace

CommandResult handle_object_caption(Engine& engine, json::Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  const std::string template_text(json_get_str(args, "text").value_or("{name}"));
  CaptionSide side = CaptionSide::Below;
  if (const auto position = json_get_str(args, "position")) {
    const auto named = caption_side_from_name(*position);
    if (!named) return Err(invalid_params_error("object.caption", cat("unknown position `", *position, "`")));
    side = *named;
  }
  const double offset = arg_f64(args, "offset").value_or(0);
  const double height = std::max(arg_f64(args, "height").value_or(kCaptionDefaultHeight), 1.0);
  const auto style = json_get_str(args, "style");
  const bool live = arg_bool(args, "live").value_or(false);
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (style) {
    const auto& paragraph = slot->document->styles->paragraph;
    if (std::none_of(paragraph.begin(), paragraph.end(),
                     [&](const ParagraphStyle& s) { return s.name == *style; }))
      return Err(invalid_params_error("object.caption", cat("no paragraph style `", *style, "`")));
  }
  const std::optional<Id> layer = slot->active_layer ? std::optional<Id>(slot->active_layer) : std::nullopt;
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    ParaFormat format;
    format.style = style ? std::string(*style) : doc.styles->defaultParagraph;
    std::vector<Id> made;
    std::size_t bytes = 0, paragraphs = 0, cut = 0, replaced = 0;
    for (Id id : *ids) {
      const auto loc = find_item_location(doc, id);
      const Shared<Item> item = loc ? item_by_id(doc, id) : nullptr;
      if (!item) continue;
      const Affine to_spread = affine_multiply(item_world_transform(doc, *loc), item->xf);
      const Rect box = caption_source_box(*item, to_spread);
      bool cut_here = false;
      const std::string text =
          expand_caption_template(doc, *item, to_spread, template_text, &cut_here, &replaced);
      cut += cut_here ? 1 : 0;
      bytes += text.size();
      paragraphs += count_lf(text, text.size()) + 1;
      if (bytes > kMaxCaptionsBytes || paragraphs > kMaxCaptionsParagraphs)
        return Err(invalid_params_error(
            "object.caption", cat("the captions would hold more than ", kMaxCaptionsBytes >> 20, " MB or ",
                                  kMaxCaptionsParagraphs, " paragraphs of text: use a shorter template")));
      // Finite arguments can still add up past what a number holds.
      const Rect at = caption_frame_rect(box, side, offset, height);
      if (!finite_rect(at)) {
        const bool offset_alone = !finite_rect(caption_frame_rect(box, side, offset, 1.0));
        return Err(invalid_params_error("object.caption",
                                        offset_alone ? "`offset` puts the caption beyond reach"
                                                     : "`offset` and `height` put the caption beyond reach"));
      }
      auto frame = new_text_frame(doc, loc->list, loc->spread, at, layer, text, format);
      if (!frame) return Err(command_error_from_doc_error(frame.error()));
      if (live) {
        if (Item* caption = item_by_id_mut(doc, frame->first))
          caption->liveCaption = LiveCaption{item->id, template_text};
      }
      made.push_back(frame->first);
    }
    if (made.empty()) return Err(invalid_params_error("object.caption", "nothing to caption"));
    selection = Selection{};
    selection.items = made;
    json::Value out = ids_result(made);
    if (cut)
      out.as_object().insert_or_assign(
          "warnings",
          json::Array{Value(cat(cut, cut == 1 ? " caption was" : " captions were", " cut at ",
                                kMaxCaptionBytes >> 10, " KB or ", kMaxCaptionParagraphs, " paragraphs"))});
    add_reserved_marks_warning(out, replaced);
    return out;
  });
}

std::vector<CommandSpec> register_caption_entry() {
  return {
      {std::nullopt, "object.caption", "Generate Static Caption", kCaptionsMenu,
       "{text?: template (default \"{name}\"; variables {name} {path} {altText} {label} {ppi} {dimensions} "
       "{format}), position?: below|above|left|right, offset? (pt, 0), height? (pt, 24), style?: paragraph "
       "style, live?: bool (kept current as the source changes), ids?} \u2192 {ids}",
       require_selection, handle_object_caption, true, true}};
}

}  // namespace pm
