// Type on a path: putting a story on an empty item's own path, and its
// start, flip and alignment.

#include <algorithm>
#include <cmath>

#include "base/json/mapping.h"
#include "doc/edit/doc_items.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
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

Result<std::optional<PathAlign>, CommandError> align_arg(const Value& args, std::string_view command) {
  const Value* v = json_object_get(args, "align");
  if (!v) return std::optional<PathAlign>{};
  auto align = json::read<PathAlign>(*v);
  if (!align) return Err(invalid_params_error(command, "align: " + align.error().message));
  return std::optional<PathAlign>{*align};
}

}  // namespace

CommandResult handle_type_on_path(Engine& engine, Value args) {
  constexpr std::string_view kId = "type.onPath";
  auto id = arg_u64(args, "id");
  if (!id) return Err(invalid_params_error(kId, "missing id"));
  std::string text(json_get_str(args, "text").value_or(""));
  const std::size_t replaced = replace_reserved_marks(text);
  PathType path;
  path.start = std::max(arg_f64(args, "start").value_or(0.0), 0.0);
  path.flip = arg_bool(args, "flip").value_or(false);
  auto align = align_arg(args, kId);
  if (!align) return Err(align.error());
  if (*align) path.align = **align;
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    Shared<Item> found = item_by_id(doc, *id);
    if (!found) return Err(command_error_from_doc_error(DocError::no_such_item(*id)));
    if (std::holds_alternative<TextFrame>(found->content))
      return Err(invalid_params_error(kId, "the object already holds text"));
    if (!std::holds_alternative<Unassigned>(found->content))
      return Err(invalid_params_error(kId, "type goes on empty paths, lines and shapes"));
    if (auto ok = require_ids(doc, 1); !ok) return Err(command_error_from_doc_error(ok.error()));
    Story story = story_new_with_text(issue_id(doc), text, para_format_default());
    story.frames = {*id};
    const Id story_id = story.id;
    doc.stories.insert_or_assign(story_id, share(std::move(story)));
    TextFrame frame{story_id, text_frame_options_default()};
    frame.options.path = path;
    item_by_id_mut(doc, *id)->content = std::move(frame);
    selection = Selection{};
    selection.text = TextSelection{*id, text_ref_story(story_id), text.size(), text.size()};
    json::Object out;
    out.insert_or_assign("story", Value(story_id));
    Value answer(std::move(out));
    add_reserved_marks_warning(answer, replaced);
    return answer;
  });
}

CommandResult handle_type_path_options(Engine& engine, Value args) {
  constexpr std::string_view kId = "type.pathOptions";
  const auto start = arg_f64(args, "start");
  const auto flip = arg_bool(args, "flip");
  auto align = align_arg(args, kId);
  if (!align) return Err(align.error());
  const bool erase = arg_bool(args, "delete").value_or(false);
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  std::optional<Id> target = arg_u64(args, "id");
  if (!target && !slot->selection.items.empty()) target = slot->selection.items.front();
  if (!target && slot->selection.text)
    if (Shared<Story> story = story_by_id(*slot->document, slot->selection.text->ref.story);
        story && !story->frames.empty())
      target = story->frames.front();
  if (!target) return Err(invalid_params_error(kId, "select type on a path"));
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    Item* item = item_by_id_mut(doc, *target);
    if (!item) return Err(command_error_from_doc_error(DocError::no_such_item(*target)));
    auto* frame = std::get_if<TextFrame>(&item->content);
    if (!frame || !frame->options.path) return Err(invalid_params_error(kId, "not type on a path"));
    if (erase) {
      doc.stories.erase(frame->story);
      item->content = Unassigned{};
      selection.text.reset();
      json::Object out;
      out.insert_or_assign("deleted", Value(true));
      return Value(std::move(out));
    }
    PathType& path = *frame->options.path;
    if (start) path.start = std::max(*start, 0.0);
    if (flip) path.flip = *flip;
    if (*align) path.align = **align;
    json::Object out;
    out.insert_or_assign("start", std::isfinite(path.start) ? Value(path.start) : Value());
    out.insert_or_assign("flip", Value(path.flip));
    out.insert_or_assign("align", Value(json::wire_name(path.align)));
    return Value(std::move(out));
  });
}

}  // namespace pm
