// Object styles: putting one on page items (and its paragraph style on the
// stories of text frames) and capturing a new one from the selection.

#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/style_ops.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/style/style_handlers.h"
#include "engine/cmd/style/style_text_ops.h"
#include "engine/edit.h"

namespace pm {

namespace {

std::string unique_object_style_name(const Styles& styles, std::string_view wanted) {
  std::unordered_set<std::string_view> taken;
  for (const ObjectStyle& s : styles.object) taken.insert(s.name);
  if (!taken.contains(wanted)) return std::string(wanted);
  for (std::uint64_t n = 2; n != 0; ++n) {
    std::string candidate = cat(wanted, ' ', n);
    if (!taken.contains(candidate)) return candidate;
  }
  return cat(wanted, " copy");
}

}  // namespace

CommandResult handle_style_object_apply(Engine& engine, json::Value args) {
  constexpr std::string_view id = "style.object.apply";
  const auto name = json_get_str(args, "name");
  if (!name) return Err(invalid_params_error(id, "missing name"));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  std::optional<ObjectStyle> style;
  for (const ObjectStyle& s : slot->document->styles->object)
    if (s.name == *name) {
      style = s;
      break;
    }
  if (!style) return Err(invalid_params_error(id, cat("no object style `", *name, "`")));
  const std::vector<Id> ids = PM_TRY(target_ids(engine, args));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::vector<Id> stories;  // a story twice when two of its frames are targets
    for (Id target : ids) {
      Item* item = item_by_id_mut(doc, target);
      if (!item) continue;
      item->objectStyle = std::string(*name);
      if (style->fill) item->fill = *style->fill;
      if (style->stroke) item->stroke = *style->stroke;
      auto* frame = std::get_if<TextFrame>(&item->content);
      if (!frame) continue;
      if (style->textFrame) frame->options = *style->textFrame;
      stories.push_back(frame->story);
    }
    if (style->paragraphStyle)
      for (Id story_id : stories)
        if (Story* story = story_by_id_mut(doc, story_id))
          apply_paragraph_style_range(*story, 0, story->text.size(), *style->paragraphStyle, false);
    return json::Value();
  });
}

CommandResult handle_style_object_create(Engine& engine, json::Value args) {
  ObjectStyle style;
  style.name = std::string(json_get_str(args, "name").value_or("Object Style 1"));
  const json::Value* from_selection = json_object_get(args, "fromSelection");
  if (!(from_selection && from_selection->is_bool() && !from_selection->as_bool())) {
    const DocSlot* slot = engine.active_slot();
    if (!slot) return Err(CommandError::no_active_document());
    if (!slot->selection.items.empty())
      if (Shared<Item> item = item_by_id(*slot->document, slot->selection.items.front())) {
        style.fill = item->fill;
        style.stroke = item->stroke;
        if (const auto* frame = std::get_if<TextFrame>(&item->content)) style.textFrame = frame->options;
      }
  }
  if (auto fill = json_get_str(args, "fill")) style.fill = fill_with_swatch(std::string(*fill));
  if (auto para = json_get_str(args, "paragraphStyle")) style.paragraphStyle = std::string(*para);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    style.name = unique_object_style_name(*doc.styles, style.name);
    std::string name = style.name;
    styles_mut(doc).object.push_back(std::move(style));
    json::Object o;
    o.insert_or_assign("name", json::Value(std::move(name)));
    return json::Value(std::move(o));
  });
}

}  // namespace pm
