#include "engine/cmd/edit/edit.h"

#include <algorithm>

#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/xref_ops.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/edit/clipboard.h"
#include "engine/cmd/shared/menus.h"
#include "engine/engine.h"

namespace pm {

namespace {

// Moves the newest step of `from` into the slot and the slot's state onto
// `to` (directly: no trimming, the other stack untouched); the step's label.
std::string swap_history(DocSlot& slot, std::deque<HistoryEntry>& from, std::deque<HistoryEntry>& to) {
  HistoryEntry entry;
  if (&from == &slot.undo) {
    entry = pop_undo_step(slot);
  } else {
    entry = std::move(from.back());
    from.pop_back();
  }
  to.push_back(HistoryEntry{clone_selection(slot.selection), entry.label, slot.document});
  slot.document = std::move(entry.document);
  slot.selection = std::move(entry.selection);
  bump_revision(slot);
  return std::move(entry.label);
}

CommandResult handle_edit_undo(Engine& engine, json::Value) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (slot->undo.empty()) return Err(invalid_params_error("edit.undo", "nothing to undo"));
  json::Object result;
  result.insert_or_assign("undone", json::Value(swap_history(*slot, slot->undo, slot->redo)));
  return json::Value(std::move(result));
}

CommandResult handle_edit_redo(Engine& engine, json::Value) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (slot->redo.empty()) return Err(invalid_params_error("edit.redo", "nothing to redo"));
  json::Object result;
  result.insert_or_assign("redone", json::Value(swap_history(*slot, slot->redo, slot->undo)));
  return json::Value(std::move(result));
}

// A member that counts only as a JSON boolean.
bool flag(const json::Value& args, std::string_view key) {
  const json::Value* v = args.find(key);
  return v && v->is_bool() && v->as_bool();
}

CommandResult handle_selection_set(Engine& engine, json::Value args) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  std::vector<Id> ids;
  if (const json::Value* list = args.find("ids"))
    for (Id id : json_array_u64s(*list))
      if (item_by_id(*slot->document, id)) ids.push_back(id);
  Selection& sel = slot->selection;
  if (flag(args, "add")) {
    for (Id id : ids)
      if (std::find(sel.items.begin(), sel.items.end(), id) == sel.items.end()) sel.items.push_back(id);
  } else {
    sel.items = std::move(ids);
    sel.points.clear();
    sel.keyObject.reset();
    sel.content = flag(args, "content");
  }
  // An item listed twice, or with a group that holds it, would be copied
  // twice by every command that copies the selection.
  sel.items = outermost_item_ids(*slot->document, sel.items);
  sel.text.reset();
  sel.cells.reset();
  bump_revision(*slot);
  return json::Value();
}

CommandResult handle_selection_toggle(Engine& engine, json::Value args) {
  const json::Value* id = args.find("id");
  if (!id || id->kind() != json::Kind::U64)
    return Err(invalid_params_error("selection.toggle", "missing id"));
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  Selection& sel = slot->selection;
  sel.text.reset();
  sel.cells.reset();
  if (auto it = std::find(sel.items.begin(), sel.items.end(), id->as_u64()); it != sel.items.end())
    sel.items.erase(it);
  else
    sel.items.push_back(id->as_u64());
  bump_revision(*slot);
  return json::Value();
}

// Top-level items that are neither locked nor hidden nor on a hidden or
// locked layer; an item whose layer is gone counts as selectable.
bool selectable(const Document& doc, const Item& item) {
  if (item.locked || item.hidden) return false;
  for (const Layer& layer : doc.layers)
    if (layer.id == item.layer) return layer.visible && !layer.locked;
  return true;
}

CommandResult handle_edit_select_all(Engine& engine, json::Value args) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  Selection& sel = slot->selection;
  if (sel.text) {
    const Story* text = resolve_text_ref(doc, sel.text->ref);
    sel.text->anchor = 0;
    sel.text->focus = text ? text->text.size() : 0;
  } else {
    // The window names the spread in view: what the user cannot see is not
    // taken, so that a Delete after Select All removes only what is shown.
    const auto& spreads = slot->show_parents ? doc.parents : doc.spreads;
    const std::optional<std::uint64_t> only = arg_u64(args, "spread");
    if (only && *only >= spreads.size())
      return Err(invalid_params_error("edit.selectAll", cat("no spread ", *only)));
    std::vector<Id> ids;
    for (std::size_t i = 0; i < spreads.size(); ++i)
      if (!only || *only == i)
        for (const auto& item : spreads[i]->items)
          if (selectable(doc, *item)) ids.push_back(item->id);
    sel = Selection{};
    sel.items = std::move(ids);
  }
  bump_revision(*slot);
  return json::Value();
}

CommandResult handle_edit_deselect_all(Engine& engine, json::Value) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  slot->selection = Selection{};
  bump_revision(*slot);
  return json::Value();
}

}  // namespace

Result<void> can_undo(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot || slot->undo.empty()) return Err("nothing to undo");
  return {};
}

Result<void> can_redo(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot || slot->redo.empty()) return Err("nothing to redo");
  return {};
}

std::vector<CommandSpec> register_edit_commands() {
  return {
      {"Cmd+Z", "edit.undo", "Undo", kEditMenu, "{}", can_undo, handle_edit_undo, true, false},
      {"Cmd+Shift+Z", "edit.redo", "Redo", kEditMenu, "{}", can_redo, handle_edit_redo, true, false},
      {std::nullopt,
       "selection.set",
       "Select",
       {},
       "{ids: [id], add?: bool, content?: bool}",
       require_document,
       handle_selection_set,
       true,
       false},
      {std::nullopt,
       "selection.toggle",
       "Toggle Selection",
       {},
       "{id}",
       require_document,
       handle_selection_toggle,
       true,
       false},
      // clang-format off
      {"Cmd+A", "edit.selectAll", "Select All", kEditMenu,
       "{spread?: index (default: every spread)} — all items on the active spreads, or all text in the story",
       require_document,
       handle_edit_select_all, true, false},
      {"Cmd+Shift+A", "edit.deselectAll", "Deselect All", kEditMenu, "{}", require_document,
       handle_edit_deselect_all, true, false},
      {"Delete", "edit.clear", "Clear", kEditMenu, "{ids?} — delete selected items (or the selected text)",
       require_document, handle_edit_clear, true, true},
      {"Cmd+C", "edit.copy", "Copy", kEditMenu,
       "{} → {text} when text is selected (with formatting, footnotes, markers)",
       require_text_range_or_selection, handle_edit_copy, true, false},
      {"Cmd+X", "edit.cut", "Cut", kEditMenu, "{}", require_text_range_or_selection, handle_edit_cut, true,
       true},
      {"Cmd+Shift+V", "edit.pasteWithoutFormatting", "Paste without Formatting", kEditMenu,
       "{text?} — plain text at the insertion point, in the format there", require_text_caret,
       handle_edit_paste_without_formatting, true, true},
      {"Cmd+V", "edit.paste", "Paste", kEditMenu,
       "{inPlace?: bool, text?: the system clipboard's text (pastes it unless it is what was copied here), "
       "otherContent?: bool (another program put something other than text there since), page?: n (1-based: "
       "where text pasted without an insertion point goes), at?: [x, y]} — without an insertion point, text "
       "goes into a new frame as a placed text file does; given `at` (in the page's spread), centred there "
       "and as large as its text",
       require_document, handle_edit_paste, true, true},
      {"Cmd+Alt+V", "edit.pasteInto", "Paste Into", kEditMenu,
       "{id?, text?: the system clipboard's text (refused unless it is what was copied here), otherContent?: "
       "bool (another program put something other than text there since)} — the copied objects become the "
       "content of the selected frame (or `id`), clipped by it",
       require_clipboard, handle_edit_paste_into, true, true},
      {"Cmd+Alt+Shift+V", "edit.pasteInPlace", "Paste in Place", kEditMenu,
       "{text?: the system clipboard's text (pastes it unless it is what was copied here), otherContent?: "
       "bool (another program put something other than text there since)} — the copied objects where they "
       "were copied; at an insertion point, as Paste",
       require_caret_or_clipboard, handle_edit_paste_in_place, true, true},
      {"Cmd+Alt+Shift+D", "edit.duplicate", "Duplicate", kEditMenu, "{}", require_selection,
       handle_edit_duplicate, true, true},
  };
  // clang-format on
}

}  // namespace pm
