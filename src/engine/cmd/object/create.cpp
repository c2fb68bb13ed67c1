// Frames, shapes, lines and paths: making them, gridding frames, the
// polygon settings, switching what a frame holds, and pen-style paths.

#include <algorithm>
#include <cmath>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/object/object_common.h"
#include "engine/cmd/object/object_handlers.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "geom/shapes.h"

namespace pm {

using namespace object_cmd;

namespace {

using json::Value;

bool spread_exists(const Document& doc, SpreadRef ref) {
  return ref.index < spread_list(doc, ref.kind).size();
}

Shape frame_shape(std::string_view name) {
  if (name == "oval" || name == "ellipse") return Shape::Oval;
  if (name == "polygon") return Shape::Polygon;
  return Shape::Rectangle;
}

std::uint32_t clamp_sides(std::uint64_t n) {
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(n, 3, 100));
}
double clamp_inset(double fraction) { return std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0); }

// An anchor argument {p, in?, out?}; handles fall back to the point one by
// one; smooth when a handle lies off the point.
std::optional<Anchor> anchor_from_arg(const Value& v) {
  if (!v.is_object()) return std::nullopt;
  auto p = arg_point(v, "p");
  if (!p) return std::nullopt;
  Anchor a{*p, arg_point(v, "in").value_or(*p), arg_point(v, "out").value_or(*p), false};
  a.smooth = length(a.in - a.p) > 1e-9 || length(a.out - a.p) > 1e-9;
  return a;
}

}  // namespace

void set_stories_vertical(Document& doc, const std::vector<Id>& stories, bool vertical) {
  for (Id id : stories) {
    auto it = doc.stories.find(id);
    if (it == doc.stories.end() || it->second->vertical == vertical) continue;
    Story& story = story_make_mut(it->second);
    story.vertical = vertical;
    ++story.rev;
  }
}

CommandResult handle_frame_create(Engine& engine, Value args) {
  constexpr std::string_view kId = "frame.create";
  auto rect = arg_rect(args, "rect");
  if (!rect) return Err(invalid_params_error(kId, "missing rect"));
  const Shape shape = frame_shape(json_get_str(args, "shape").value_or("rectangle"));
  const std::string content(json_get_str(args, "content").value_or("graphic"));
  const SpreadRef spread = arg_spread_ref(args, "spread");
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Id layer = slot->active_layer;
  std::string text = arg_text(args, "text");
  // A script's text is outside text: the characters kept for marks make none.
  const std::size_t replaced = replace_reserved_marks(text);
  const bool caret = arg_bool(args, "caret").value_or(content == "text");
  const bool vertical = arg_bool(args, "vertical").value_or(false);
  const std::uint32_t sides = clamp_sides(arg_u64(args, "sides").value_or(prefs_polygon_sides(engine.prefs)));
  const double inset =
      clamp_inset(arg_f64(args, "starInset").has_value() ? *arg_f64(args, "starInset") / 100.0
                                                         : prefs_star_inset(engine.prefs));
  // At least half a point each way; a far corner before the first gives the
  // minimum rather than a mirrored frame.
  const Rect r{rect->x0, rect->y0, std::max(rect->x1, rect->x0 + 0.5), std::max(rect->y1, rect->y0 + 0.5)};
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    if (!spread_exists(doc, spread)) return Err(invalid_params_error(kId, "no such spread"));
    PathData path = shape == Shape::Oval      ? ellipse_path(r)
                    : shape == Shape::Polygon ? polygon_in_box(r, sides, inset)
                                              : rect_path(r);
    if (content == "text") {
      ParaFormat format = para_format_default();
      format.style = doc.styles->defaultParagraph;
      auto made = new_text_frame(doc, spread.kind, spread.index, r, layer, text, format);
      if (!made) return Err(command_error_from_doc_error(made.error()));
      auto [frame, story] = *made;
      Item* item = item_by_id_mut(doc, frame);
      item->path = std::move(path);
      item->shape = shape;
      set_stories_vertical(doc, {story}, vertical);
      if (caret) {
        selection = Selection{};
        const std::size_t end = text.size();
        selection.text = TextSelection{frame, text_ref_story(story), end, end};
      } else {
        select_only(selection, {frame});
      }
      json::Object out;
      out.insert_or_assign("id", Value(frame));
      out.insert_or_assign("story", Value(story));
      Value answer(std::move(out));
      add_reserved_marks_warning(answer, replaced);
      return answer;
    }
    if (auto ok = require_ids(doc, 1); !ok) return Err(command_error_from_doc_error(ok.error()));
    Item item = new_item(issue_id(doc), layer, shape, std::move(path));
    if (content != "graphic") item.stroke = default_stroke();
    if (content == "graphic") item.objectStyle = doc.styles->defaultGraphicFrame;
    auto id = insert_item(doc, spread.kind, spread.index, std::move(item));
    if (!id) return Err(command_error_from_doc_error(id.error()));
    select_only(selection, {*id});
    return id_result(*id);
  });
}

CommandResult handle_frame_grid(Engine& engine, Value args) {
  auto rect = arg_rect(args, "rect");
  if (!rect) return Err(invalid_params_error("frame.grid", "missing rect"));
  const std::uint64_t cols = std::clamp<std::uint64_t>(arg_u64(args, "cols").value_or(1), 1, 100);
  const std::uint64_t rows = std::clamp<std::uint64_t>(arg_u64(args, "rows").value_or(1), 1, 100);
  const double gutter = std::max(arg_f64(args, "gutter").value_or(12.0), 0.0);
  const double cw = std::max(
      (rect->x1 - rect->x0 - gutter * static_cast<double>(cols - 1)) / static_cast<double>(cols), 0.5);
  const double ch = std::max(
      (rect->y1 - rect->y0 - gutter * static_cast<double>(rows - 1)) / static_cast<double>(rows), 0.5);
  Value cell_args = json_object_with(args, "caret", Value(false));
  std::vector<Id> ids;
  ids.reserve(cols * rows);
  for (std::uint64_t r = 0; r < rows; ++r)
    for (std::uint64_t c = 0; c < cols; ++c) {
      const double x = rect->x0 + static_cast<double>(c) * (cw + gutter);
      const double y = rect->y0 + static_cast<double>(r) * (ch + gutter);
      cell_args.as_object().insert_or_assign("rect", json_from_f64x4(x, y, x + cw, y + ch));
      auto made = handle_frame_create(engine, cell_args);
      if (!made) return made;
      ids.push_back(made->find("id")->as_u64());
    }
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  select_only(slot->selection, ids);
  return ids_result(ids);
}

CommandResult handle_line_create(Engine& engine, Value args) {
  auto a = arg_point(args, "a");
  if (!a) return Err(invalid_params_error("line.create", "missing a"));
  auto b = arg_point(args, "b");
  if (!b) return Err(invalid_params_error("line.create", "missing b"));
  const SpreadRef spread = arg_spread_ref(args, "spread");
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Id layer = slot->active_layer;
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    if (auto ok = require_ids(doc, 1); !ok) return Err(command_error_from_doc_error(ok.error()));
    Item item = new_item(issue_id(doc), layer, Shape::GraphicLine, line_path(*a, *b));
    item.stroke = default_stroke();
    auto id = insert_item(doc, spread.kind, spread.index, std::move(item));
    if (!id) return Err(command_error_from_doc_error(id.error()));
    select_only(selection, {*id});
    return id_result(*id);
  });
}

CommandResult handle_tool_polygon_settings(Engine& engine, Value args) {
  if (auto sides = arg_u64(args, "sides")) engine.prefs.polygonSides = clamp_sides(*sides);
  if (auto inset = arg_f64(args, "starInset")) engine.prefs.starInset = clamp_inset(*inset / 100.0);
  json::Object out;
  out.insert_or_assign("sides", Value(prefs_polygon_sides(engine.prefs)));
  out.insert_or_assign("starInset", Value(std::round(prefs_star_inset(engine.prefs) * 100.0)));
  return Value(std::move(out));
}

CommandResult handle_object_content(Engine& engine, Value args) {
  const std::string type(json_get_str(args, "type").value_or("unassigned"));
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids) {
      Shared<Item> found = item_by_id(doc, id);
      if (!found) continue;
      const Content& content = found->content;
      const bool unassigned = std::holds_alternative<Unassigned>(content);
      const bool graphic = std::holds_alternative<Graphic>(content);
      const TextFrame* frame = std::get_if<TextFrame>(&content);
      if (type == "text" && (unassigned || graphic)) {
        if (auto ok = require_ids(doc, 1); !ok) return Err(command_error_from_doc_error(ok.error()));
        Story story = story_new(issue_id(doc));
        story.frames = {id};
        const Id story_id = story.id;
        doc.stories.insert_or_assign(story_id, share(std::move(story)));
        item_by_id_mut(doc, id)->content = TextFrame{story_id, text_frame_options_default()};
      } else if (type == "unassigned" && graphic) {
        item_by_id_mut(doc, id)->content = Unassigned{};
      } else if ((type == "graphic" || type == "unassigned") && frame) {
        const Id story_id = frame->story;
        if (auto it = doc.stories.find(story_id); it != doc.stories.end()) {
          const auto& frames = it->second->frames;
          if (frames.size() <= 1 && (frames.empty() || frames.front() == id)) {
            doc.stories.erase(it);
          } else {
            Story& story = story_make_mut(it->second);
            std::erase(story.frames, id);
            ++story.rev;
          }
        }
        item_by_id_mut(doc, id)->content = Unassigned{};
      }
    }
    return Value();
  });
}

CommandResult handle_path_create(Engine& engine, Value args) {
  std::vector<Anchor> anchors;
  if (const Value* list = json_object_get(args, "anchors"); list && list->is_array())
    for (const Value& v : list->as_array())
      if (auto a = anchor_from_arg(v)) anchors.push_back(*a);
  if (anchors.size() < 2)
    return Err(invalid_params_error("path.create", "a path needs at least two anchors"));
  const bool closed = arg_bool(args, "closed").value_or(false);
  const SpreadRef spread = arg_spread_ref(args, "spread");
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Id layer = slot->active_layer;
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    if (auto ok = require_ids(doc, 1); !ok) return Err(command_error_from_doc_error(ok.error()));
    const Shape shape = anchors.size() == 2 && !closed ? Shape::GraphicLine : Shape::Path;
    PathData path;
    path.subpaths.push_back(SubPath{anchors, closed});
    Item item = new_item(issue_id(doc), layer, shape, std::move(path));
    item.stroke = default_stroke();
    auto id = insert_item(doc, spread.kind, spread.index, std::move(item));
    if (!id) return Err(command_error_from_doc_error(id.error()));  // the copy is dropped
    select_only(selection, {*id});
    return id_result(*id);
  });
}

CommandResult handle_path_append_anchor(Engine& engine, Value args) {
  constexpr std::string_view kId = "path.appendAnchor";
  auto id = arg_u64(args, "id");
  if (!id) return Err(invalid_params_error(kId, "missing id"));
  const Value* arg = json_object_get(args, "anchor");
  auto anchor = arg ? anchor_from_arg(*arg) : std::nullopt;
  if (!anchor) return Err(invalid_params_error(kId, "missing anchor"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    auto placed = item_world_placement(doc, *id);
    if (!placed) return Err(command_error_from_doc_error(DocError::no_such_item(*id)));
    auto inv = affine_invert(placed->world);
    if (!inv) return Err(bad_transform(kId));
    Anchor local{inv->apply(anchor->p), inv->apply(anchor->in), inv->apply(anchor->out), anchor->smooth};
    Item* item = item_by_id_mut(doc, *id);
    if (item->path.subpaths.empty()) return Err(invalid_params_error(kId, "empty path"));
    item->path.subpaths.back().anchors.push_back(local);
    if (item->shape == Shape::GraphicLine) item->shape = Shape::Path;
    return Value();
  });
}

CommandResult handle_path_close(Engine& engine, Value args) {
  auto id = arg_u64(args, "id");
  if (!id) return Err(invalid_params_error("path.close", "missing id"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Item* item = item_by_id_mut(doc, *id);
    if (!item) return Err(command_error_from_doc_error(DocError::no_such_item(*id)));
    for (SubPath& sub : item->path.subpaths) sub.closed = true;
    if (item->shape == Shape::GraphicLine) item->shape = Shape::Path;
    return Value();
  });
}

}  // namespace pm
