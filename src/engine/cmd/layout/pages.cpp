// Inserting, deleting and moving pages, duplicating spreads, applying
// parents, joining a page to a spread, spread shuffling and the spread's
// view rotation.

#include <algorithm>
#include <cstdint>
#include <set>

#include "doc/edit/doc_pages.h"
#include "engine/cmd/layout/layout.h"
#include "engine/cmd/layout/layout_common.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/transfer.h"

namespace pm {

namespace {

using json::Value;
using layout_cmd::arg_u64;
using layout_cmd::arg_u64_list;

std::vector<std::size_t> as_indices(const std::vector<std::uint64_t>& in) { return {in.begin(), in.end()}; }

// The `parent` argument: not given (nullopt), no parent (a none inside), or
// a parent spread's id.
std::optional<std::optional<Id>> parent_from_json(const Document& doc, const json::Value& args) {
  const Value* v = args.find("parent");
  if (!v || v->is_bool() || v->is_number() || v->is_array() || v->is_object()) return std::nullopt;
  if (v->is_null() || v->as_string() == "[None]") return std::optional<Id>();
  const std::string& text = v->as_string();
  for (const auto& spread : doc.parents) {
    if (!spread->parent) continue;
    const ParentInfo& info = *spread->parent;
    if (info.prefix == text || info.prefix + "-" + info.name == text) return std::optional<Id>(spread->id);
  }
  return std::optional<Id>();
}

json::Value pages_result(std::uint64_t pages, std::uint64_t total) {
  json::Object o;
  o.insert_or_assign("pages", Value(pages));
  o.insert_or_assign("total", Value(total));
  return Value(std::move(o));
}

// Item ids and a text selection that no longer name anything are dropped.
void prune_selection(const Document& doc, Selection& selection) {
  std::erase_if(selection.items, [&](Id id) { return !item_by_id(doc, id); });
  if (selection.text && !story_by_id(doc, selection.text->ref.story)) selection.text.reset();
  if (selection.cells && !story_by_id(doc, selection.cells->story)) selection.cells.reset();
  if (selection.keyObject && !item_by_id(doc, *selection.keyObject)) selection.keyObject.reset();
  std::erase_if(selection.points, [&](const PathPoint& p) { return !item_by_id(doc, p.item); });
}

}  // namespace

CommandResult handle_layout_pages_insert(Engine& engine, json::Value args) {
  std::uint64_t count = arg_u64(args, "count").value_or(1);
  count = std::clamp<std::uint64_t>(count, 1, layout_cmd::kMaxPageCount);
  const auto after_arg = arg_u64(args, "after");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const std::size_t total = document_page_count(doc);
    std::optional<std::size_t> after;
    if (after_arg)
      after = static_cast<std::size_t>(std::min<std::uint64_t>(*after_arg, total));
    else if (total > 0)
      after = total - 1;
    std::optional<Id> parent;
    if (auto given = parent_from_json(doc, args))
      parent = *given;
    else if (!doc.parents.empty())
      parent = doc.parents.front()->id;
    auto ids = insert_pages(doc, after, count, parent);
    if (!ids) return Err(command_error_from_doc_error(ids.error()));
    return pages_result(ids->size(), document_page_count(doc));
  });
}

CommandResult handle_layout_rotate_spread_view(Engine& engine, json::Value args) {
  const std::uint64_t spread = arg_u64(args, "spread").value_or(0);
  std::int64_t angle = 90;
  if (const Value* v = args.find("angle"); v && v->is_integer())
    angle = v->kind() == json::Kind::U64
                ? static_cast<std::int64_t>(std::min<std::uint64_t>(v->as_u64(), INT64_MAX))
                : v->as_i64();
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (spread >= doc.spreads.size())
      return Err(invalid_params_error("layout.rotateSpreadView", "no such spread"));
    Spread& s = spread_make_mut(doc.spreads[spread]);
    if (s.pages.empty()) return Err(invalid_params_error("layout.rotateSpreadView", "empty spread"));
    std::uint8_t& turns = s.pages.front().viewRotation;
    if (angle == 0) {
      turns = 0;
    } else {
      // floor(angle / 90), taken modulo 4 (so -45 turns back by one step).
      std::int64_t q = angle / 90;
      if (angle % 90 != 0 && angle < 0) --q;
      const std::int64_t next = ((static_cast<std::int64_t>(turns % 4) + q % 4) % 4 + 4) % 4;
      turns = static_cast<std::uint8_t>(next);
    }
    json::Object o;
    o.insert_or_assign("rotation", Value(static_cast<std::uint64_t>(turns) * 90));
    return Value(std::move(o));
  });
}

CommandResult handle_layout_pages_delete(Engine& engine, json::Value args) {
  const auto pages = as_indices(arg_u64_list(args, "pages").value_or(std::vector<std::uint64_t>{}));
  // Indices that name no page change nothing, so they make no edit and no
  // undo step.
  if (const DocSlot* slot = engine.active_slot()) {
    const std::size_t total = document_page_count(*slot->document);
    if (total > 0 && std::none_of(pages.begin(), pages.end(), [&](std::size_t p) { return p < total; }))
      return Value();
  }
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    const std::size_t total = document_page_count(doc);
    std::set<std::size_t> doomed;
    for (std::size_t p : pages)
      if (p < total) doomed.insert(p);
    if (doomed.size() >= total) return Err(CommandError::msg("a document needs at least one page"));
    if (auto r = delete_pages(doc, pages); !r) return Err(command_error_from_doc_error(r.error()));
    prune_selection(doc, selection);
    return Value();
  });
}

CommandResult handle_layout_pages_move(Engine& engine, json::Value args) {
  const auto from = arg_u64(args, "from");
  if (!from) return Err(invalid_params_error("layout.pages.move", "missing from"));
  const auto to = arg_u64(args, "to");
  if (!to) return Err(invalid_params_error("layout.pages.move", "missing to"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (auto r = move_pages(doc, *from, *to); !r) return Err(command_error_from_doc_error(r.error()));
    return Value();
  });
}

CommandResult handle_layout_pages_duplicate_spread(Engine& engine, json::Value args) {
  const std::uint64_t index = arg_u64(args, "spread").value_or(0);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (index >= doc.spreads.size())
      return Err(invalid_params_error("layout.pages.duplicateSpread", "no such spread"));
    const Document source = doc;  // the items are copied from the spread as it was
    std::size_t before = 0;
    for (std::size_t s = 0; s < index; ++s) before += doc.spreads[s]->pages.size();
    const Spread& src = *doc.spreads[index];
    const std::size_t count = src.pages.size();
    if (count == 0) return Err(invalid_params_error("layout.pages.duplicateSpread", "insert failed"));
    const std::optional<Id> parent = src.pages.front().parent;
    std::vector<Id> ids;
    for (const auto& item : src.items) ids.push_back(item->id);
    auto inserted = insert_pages(doc, before + count - 1, count, parent);
    if (!inserted) return Err(command_error_from_doc_error(inserted.error()));
    const auto target = layout_cmd::locate_page(doc, before + count);
    if (!target) return Err(invalid_params_error("layout.pages.duplicateSpread", "insert failed"));
    auto copies = duplicate_items(doc, source, ids, SpreadRef{SpreadList::Doc, target->spread}, 0, 0);
    if (!copies) return Err(command_error_from_doc_error(copies.error()));
    return Value();
  });
}

CommandResult handle_layout_pages_apply_parent(Engine& engine, json::Value args) {
  const auto pages = as_indices(arg_u64_list(args, "pages").value_or(std::vector<std::uint64_t>{}));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const std::optional<Id> parent = parent_from_json(doc, args).value_or(std::nullopt);
    if (auto r = set_page_parent(doc, pages, parent); !r) return Err(command_error_from_doc_error(r.error()));
    return Value();
  });
}

CommandResult handle_layout_pages_to_spread(Engine& engine, json::Value args) {
  const auto page = arg_u64(args, "page");
  if (!page || *page == 0) return Err(invalid_params_error("layout.pages.toSpread", "missing page"));
  const auto spread = arg_u64(args, "spread");
  if (!spread) return Err(invalid_params_error("layout.pages.toSpread", "missing spread"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (auto r = pages_to_spread(doc, *page - 1, *spread); !r)
      return Err(command_error_from_doc_error(r.error()));
    json::Object o;
    o.insert_or_assign("spreads", Value(static_cast<std::uint64_t>(doc.spreads.size())));
    return Value(std::move(o));
  });
}

CommandResult handle_layout_spread_shuffle(Engine& engine, json::Value args) {
  const std::uint64_t spread = arg_u64(args, "spread").value_or(0);
  const bool allow = arg_bool(args, "allow").value_or(true);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (spread >= doc.spreads.size())
      return Err(invalid_params_error("layout.spreadShuffle", "no such spread"));
    spread_make_mut(doc.spreads[spread]).allowShuffle = allow;
    if (allow) rebuild_spreads(doc);
    return Value();
  });
}

}  // namespace pm
