// Parent spreads: creating them, showing them on the canvas, and the
// override copies a page makes of its parent's items.

#include <algorithm>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_pages.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/layout/layout.h"
#include "engine/cmd/layout/layout_common.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/transfer.h"

namespace pm {

namespace {

using json::Value;
using layout_cmd::arg_u64;

// The parent items a document page shows (or would show) and their shift.
struct ParentPageItems {
  std::vector<Id> items;  // in the parent spread's stacking order
  double dx = 0;          // document page x − parent page x
};

std::optional<ParentPageItems> parent_page_items(const Document& doc, const Page& page) {
  if (!page.parent) return std::nullopt;
  const auto it = std::find_if(doc.parents.begin(), doc.parents.end(),
                               [&](const Shared<Spread>& s) { return s->id == *page.parent; });
  if (it == doc.parents.end() || (*it)->pages.empty()) return std::nullopt;
  const Spread& parent = **it;
  const Page& ppage =
      parent.pages.size() == 1 || page.side == PageSide::Left ? parent.pages.front() : parent.pages.back();
  ParentPageItems out;
  out.dx = page.x - ppage.x;
  for (const auto& item : parent.items) {
    if (parent.pages.size() > 1) {
      const Rect b = item_bounds(*item);
      const auto under = page_index_at_x(parent, (b.x0 + b.x1) / 2);
      if (!under || parent.pages[*under].id != ppage.id) continue;
    }
    out.items.push_back(item->id);
  }
  return out;
}

// The `page` argument, else the page of the first selected item, else 0;
// "no page {n}" when it does not exist.
Result<std::size_t, CommandError> override_target_page(const Document& doc, const Selection& selection,
                                                       const json::Value& args, std::string_view id) {
  std::size_t page = 0;
  if (auto p = arg_u64(args, "page"))
    page = static_cast<std::size_t>(*p);
  else if (!selection.items.empty())
    page = item_page_index(doc, selection.items.front()).value_or(0);
  if (page >= document_page_count(doc))
    return Err(invalid_params_error(id, "no page " + std::to_string(page)));
  return page;
}

// The override copies standing on the page.
std::vector<Id> page_override_copies(const Document& doc, std::size_t page) {
  std::vector<Id> out;
  const auto at = layout_cmd::locate_page(doc, page);
  if (!at) return out;
  for (const auto& item : doc.spreads[at->spread]->items)
    if (item->overrides && item_page_index(doc, item->id) == page) out.push_back(item->id);
  return out;
}

}  // namespace

CommandResult handle_layout_parents_new(Engine& engine, json::Value args) {
  const Value* prefix_arg = args.find("prefix");
  const Value* name_arg = args.find("name");
  const std::string name = name_arg && name_arg->is_string() ? name_arg->as_string() : "Parent";
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const std::string prefix =
        prefix_arg && prefix_arg->is_string() ? prefix_arg->as_string() : next_parent_prefix(doc);
    Margins margins{36, 36, 36, 36};
    std::uint32_t columns = 1;
    double gutter = 12;
    for (const auto& spread : doc.spreads)
      if (!spread->pages.empty()) {
        const Page& first = spread->pages.front();
        margins = first.margins;
        columns = first.columns.count;
        gutter = first.columns.gutter;
        break;
      }
    auto id = new_parent_spread(doc, prefix, name, columns, gutter, margins);
    if (!id) return Err(command_error_from_doc_error(id.error()));
    json::Object o;
    o.insert_or_assign("id", Value(*id));
    o.insert_or_assign("prefix", Value(prefix));
    return Value(std::move(o));
  });
}

CommandResult handle_layout_parents_edit(Engine& engine, json::Value args) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  slot->show_parents = arg_bool(args, "on").value_or(!slot->show_parents);
  slot->selection = Selection{};
  ++slot->revision;
  return Value();
}

CommandResult handle_layout_override_parent_items(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "layout.overrideParentItems";
  const Value* ids_arg = args.find("ids");
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    auto page_index = override_target_page(doc, selection, args, kId);
    if (!page_index) return Err(page_index.error());
    const auto at = *layout_cmd::locate_page(doc, *page_index);
    const Page& page = doc.spreads[at.spread]->pages[at.page];
    const auto parent = parent_page_items(doc, page);
    if (!parent) return Err(invalid_params_error(kId, "the page has no parent"));
    std::vector<Id> wanted;
    if (ids_arg && ids_arg->is_array()) wanted = json_array_u64s(*ids_arg);
    std::vector<Id> candidates;
    for (Id id : parent->items) {
      if (ids_arg && ids_arg->is_array() && std::find(wanted.begin(), wanted.end(), id) == wanted.end())
        continue;
      if (std::find(page.overridden.begin(), page.overridden.end(), id) != page.overridden.end()) continue;
      candidates.push_back(id);
    }
    json::Array out;
    if (candidates.empty()) {
      json::Object o;
      o.insert_or_assign("ids", Value(std::move(out)));
      return Value(std::move(o));
    }
    const Document source = doc;
    std::vector<Id> copies;
    for (Id id : candidates) {
      // One call per item: threaded parent frames become separate stories.
      auto made = duplicate_items(doc, source, {id}, SpreadRef{SpreadList::Doc, at.spread}, parent->dx, 0);
      if (!made) return Err(command_error_from_doc_error(made.error()));
      for (Id copy : *made) {
        if (Item* item = item_by_id_mut(doc, copy)) item->overrides = id;
        copies.push_back(copy);
      }
    }
    Page& target = spread_make_mut(doc.spreads[at.spread]).pages[at.page];
    target.overridden.insert(target.overridden.end(), candidates.begin(), candidates.end());
    selection = Selection{};
    selection.items = copies;
    for (Id id : copies) out.push_back(Value(id));
    json::Object o;
    o.insert_or_assign("ids", Value(std::move(out)));
    return Value(std::move(o));
  });
}

CommandResult handle_layout_remove_overrides(Engine& engine, json::Value args) {
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    auto page_index = override_target_page(doc, selection, args, "layout.removeOverrides");
    if (!page_index) return Err(page_index.error());
    const std::vector<Id> copies = page_override_copies(doc, *page_index);
    for (Id id : copies)
      if (auto r = remove_item(doc, id); !r) return Err(command_error_from_doc_error(r.error()));
    const auto at = *layout_cmd::locate_page(doc, *page_index);
    spread_make_mut(doc.spreads[at.spread]).pages[at.page].overridden.clear();
    std::erase_if(selection.items,
                  [&](Id id) { return std::find(copies.begin(), copies.end(), id) != copies.end(); });
    return count_result("removed", copies.size());
  });
}

CommandResult handle_layout_detach_all(Engine& engine, json::Value args) {
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    auto page_index = override_target_page(doc, selection, args, "layout.detachAll");
    if (!page_index) return Err(page_index.error());
    const std::vector<Id> copies = page_override_copies(doc, *page_index);
    for (Id id : copies)
      if (Item* item = item_by_id_mut(doc, id)) item->overrides.reset();
    return count_result("detached", copies.size());
  });
}

}  // namespace pm
