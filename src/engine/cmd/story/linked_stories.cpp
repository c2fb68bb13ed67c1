#include "engine/cmd/story/linked_stories.h"

#include <optional>
#include <string>
#include <utility>

#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/shared/menus.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

// A non-negative integer written without fraction or exponent.
std::optional<Id> story_arg(const Value& args) {
  const Value* v = json_object_get(args, "story");
  if (v && v->kind() == json::Kind::U64) return v->as_u64();
  return std::nullopt;
}

std::uint64_t count_items(const Item& item) {
  std::uint64_t n = 1;
  if (const auto* group = std::get_if<Group>(&item.content))
    for (const auto& member : group->items) n += count_items(*member);
  return n;
}

// Items of the anchored objects in the story and in the texts nested in it.
std::uint64_t count_anchored_items(const Story& story) {
  std::uint64_t n = 0;
  for (const auto& object : story.objects) n += count_items(object->item);
  for (const auto& [id, table] : story.tables)
    for (const Cell& cell : table->cells) n += count_anchored_items(cell.text);
  for (const auto* notes : {&story.notes, &story.endnotes})
    for (const auto& note : *notes) n += count_anchored_items(note->text);
  return n;
}

void renumber_item(Document& doc, Item& item) {
  item.id = issue_id(doc);
  if (auto* group = std::get_if<Group>(&item.content))
    for (Shared<Item>& member : group->items) renumber_item(doc, item_make_mut(member));
}

void renumber_anchored_items(Document& doc, Story& story) {
  for (Shared<AnchoredObject>& object : story.objects) renumber_item(doc, make_mut(object).item);
  for (auto& [id, table] : story.tables) {
    bool holds = false;
    for (const Cell& cell : table->cells) holds |= count_anchored_items(cell.text) > 0;
    if (holds)
      for (Cell& cell : make_mut(table).cells.mut()) renumber_anchored_items(doc, cell.text);
  }
  for (auto* notes : {&story.notes, &story.endnotes})
    for (Shared<Footnote>& note : *notes)
      if (count_anchored_items(note->text) > 0) renumber_anchored_items(doc, footnote_make_mut(note).text);
}

bool out_of_date(const Document& doc, const StoryLink& link) {
  const auto parent = doc.stories.find(link.first);
  return parent == doc.stories.end() || parent->second->rev != link.second;
}

}  // namespace

Result<void, CommandError> update_linked_story(Document& doc, Id parent_id, Id child_id) {
  const Shared<Story> parent = story_by_id(doc, parent_id);
  if (!parent) return Err(invalid_params_error("story.link", cat("no story ", parent_id)));
  Story copy = clone_story(*parent);
  const auto child_it = doc.stories.find(child_id);
  if (child_it == doc.stories.end())
    return Err(invalid_params_error("story.link", cat("no story ", child_id)));
  if (auto room = require_ids(doc, count_anchored_items(copy)); !room)
    return Err(command_error_from_doc_error(room.error()));
  renumber_anchored_items(doc, copy);

  Story& child = story_make_mut(doc, child_it->second);
  copy.id = child.id;
  copy.frames = std::move(child.frames);
  copy.rev = child.rev + 1;
  copy.link = StoryLink{parent_id, parent->rev};
  child = std::move(copy);
  return {};
}

CommandResult handle_story_place_and_link(Engine& engine, Value args) {
  constexpr std::string_view kId = "story.placeAndLink";
  const auto parent = story_arg(args);
  if (!parent) return Err(invalid_params_error(kId, "missing story"));
  const auto rect = arg_rect(args, "rect");
  if (!rect) return Err(invalid_params_error(kId, "missing rect"));
  const SpreadRef spread = arg_spread_ref(args, "spread");
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const std::optional<Id> layer = slot->active_layer ? std::optional<Id>(slot->active_layer) : std::nullopt;

  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    if (!doc.stories.contains(*parent)) return Err(invalid_params_error(kId, cat("no story ", *parent)));
    auto made = new_text_frame(doc, spread.kind, spread.index, *rect, layer, "", para_format_default());
    if (!made) return Err(command_error_from_doc_error(made.error()));
    const auto [frame, story] = *made;
    if (auto copied = update_linked_story(doc, *parent, story); !copied) return Err(copied.error());
    selection = Selection{};
    selection.items = {frame};
    json::Object out;
    out.insert_or_assign("id", Value(frame));
    out.insert_or_assign("story", Value(story));
    return Value(std::move(out));
  });
}

CommandResult handle_story_links(Engine& engine, Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  json::Array out;
  for (const auto& [id, story] : doc.stories) {  // ascending ids
    if (!story->link) continue;
    json::Object entry;
    entry.insert_or_assign("outOfDate", Value(out_of_date(doc, *story->link)));
    entry.insert_or_assign("parent", Value(story->link->first));
    entry.insert_or_assign("story", Value(id));
    out.push_back(Value(std::move(entry)));
  }
  return Value(std::move(out));
}

CommandResult handle_story_update_link(Engine& engine, Value args) {
  const auto only = story_arg(args);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::vector<std::pair<Id, Id>> pairs;  // (child, parent), in story-id order
    for (const auto& [id, story] : doc.stories) {
      if (!story->link) continue;
      if (only ? id == *only : (doc.stories.contains(story->link->first) && out_of_date(doc, *story->link)))
        pairs.emplace_back(id, story->link->first);
    }
    for (const auto& [child, parent] : pairs)
      if (auto copied = update_linked_story(doc, parent, child); !copied) return Err(copied.error());
    json::Object out;
    out.insert_or_assign("updated", Value(pairs.size()));
    return Value(std::move(out));
  });
}

CommandResult handle_story_unlink(Engine& engine, Value args) {
  const auto id = story_arg(args);
  if (!id) return Err(invalid_params_error("story.unlink", "missing story"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const auto it = doc.stories.find(*id);
    if (it == doc.stories.end()) return Err(invalid_params_error("story.unlink", "no such story"));
    if (it->second->link) story_make_mut(doc, it->second).link.reset();
    return Value();
  });
}

std::vector<CommandSpec> register_stories_commands() {
  return {
      {std::nullopt, "story.placeAndLink", "Place and Link", kEditMenu,
       "{story (parent), rect, spread?} \u2014 a new frame whose story copies the parent and stays linked "
       "\u2192 {id, "
       "story}",
       require_document, handle_story_place_and_link, true, true},
      {std::nullopt,
       "story.links",
       "Linked Stories",
       {},
       "{} \u2192 [{story, parent, outOfDate}]",
       require_document,
       handle_story_links,
       false,
       false},
      {std::nullopt,
       "story.updateLink",
       "Update Link",
       {},
       "{story? (default: every out-of-date linked story)} \u2014 the child takes the parent's current "
       "content (its "
       "own edits are replaced)",
       require_document,
       handle_story_update_link,
       true,
       true},
      {std::nullopt,
       "story.unlink",
       "Unlink",
       {},
       "{story}",
       require_document,
       handle_story_unlink,
       true,
       true},
  };
}

}  // namespace pm
