// Placing the objects of one page of another layout, with the swatches and
// text styles they need, grouped when there are several.

#include <map>
#include <set>

#include "base/strings.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/cmd/place.h"
#include "engine/duplicate_items.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "format/project.h"

namespace pm {

namespace {

constexpr std::string_view kFilePlace = "file.place";

void collect_asset_refs(const Item& item, std::set<Id>& out) {
  if (const auto* g = std::get_if<Graphic>(&item.content)) out.insert(g->asset);
  if (item.media && item.media->poster) out.insert(*item.media->poster);
  if (const auto* group = std::get_if<Group>(&item.content))
    for (const auto& member : group->items) collect_asset_refs(*member, out);
}

void remap_asset_refs(Item& item, const std::map<Id, Id>& renamed) {
  if (auto* g = std::get_if<Graphic>(&item.content))
    if (auto it = renamed.find(g->asset); it != renamed.end()) g->asset = it->second;
  if (item.media && item.media->poster)
    if (auto it = renamed.find(*item.media->poster); it != renamed.end()) item.media->poster = it->second;
  if (auto* group = std::get_if<Group>(&item.content))
    for (auto& member : group->items) remap_asset_refs(item_make_mut(member), renamed);
}

bool same_asset_file(const Asset& a, const Asset& b) {
  return a.mime == b.mime && a.page == b.page && (same(a.bytes, b.bytes) || *a.bytes == *b.bytes);
}

// A copy of `source` in which every asset the items show whose id `target`
// already uses for another file has a fresh id from `target`'s counter, so
// that the copies show their own file rather than the target's.
Document with_free_asset_ids(Document& target, const Document& source, const std::vector<Id>& ids) {
  Document copy = source;
  std::set<Id> used;
  for (Id id : ids)
    if (const Shared<Item> item = item_by_id(source, id)) collect_asset_refs(*item, used);
  std::map<Id, Id> renamed;
  for (Id id : used) {
    auto mine = target.assets.find(id);
    auto theirs = source.assets.find(id);
    if (mine == target.assets.end() || theirs == source.assets.end()) continue;
    if (same_asset_file(*mine->second, *theirs->second)) continue;
    Asset moved = *theirs->second;
    moved.id = issue_id(target);
    renamed[id] = moved.id;
    copy.assets.insert_or_assign(moved.id, share(std::move(moved)));
  }
  if (renamed.empty()) return copy;
  for (Id id : ids) {
    const auto loc = find_item_location(copy, id);
    if (!loc || loc->path.size() != 1) continue;
    Shared<Item>& slot = spread_make_mut(spread_list(copy, loc->list)[loc->spread]).items[loc->path.front()];
    remap_asset_refs(item_make_mut(slot), renamed);
  }
  return copy;
}

}  // namespace

std::vector<Id> page_item_ids(const Spread& spread, std::size_t page) {
  std::vector<Id> ids;
  for (const auto& item : spread.items) {
    if (item->hidden) continue;
    const Rect b = item_bounds(*item);
    if (page_index_at_x(spread, (b.x0 + b.x1) / 2) == page) ids.push_back(item->id);
  }
  return ids;
}

Result<std::vector<Id>, CommandError> place_page_items(Engine& engine, const Document& source,
                                                       const std::vector<Id>& ids, SpreadRef spread,
                                                       double dx, double dy) {
  std::vector<Id> placed;
  PM_TRY(edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    for (const Swatch& swatch : source.swatches) {
      const bool known = std::any_of(doc.swatches.begin(), doc.swatches.end(),
                                     [&](const Swatch& s) { return s.name == swatch.name; });
      if (!known) doc.swatches.push_back(swatch);
    }
    std::vector<ParagraphStyle> paragraph;
    std::vector<CharacterStyle> character;
    for (const ParagraphStyle& style : source.styles->paragraph)
      if (std::none_of(doc.styles->paragraph.begin(), doc.styles->paragraph.end(),
                       [&](const ParagraphStyle& s) { return s.name == style.name; }))
        paragraph.push_back(style);
    for (const CharacterStyle& style : source.styles->character)
      if (std::none_of(doc.styles->character.begin(), doc.styles->character.end(),
                       [&](const CharacterStyle& s) { return s.name == style.name; }))
        character.push_back(style);
    if (!paragraph.empty() || !character.empty()) {
      Styles& styles = styles_mut(doc);
      styles.paragraph.insert(styles.paragraph.end(), paragraph.begin(), paragraph.end());
      styles.character.insert(styles.character.end(), character.begin(), character.end());
    }
    const Document prepared = with_free_asset_ids(doc, source, ids);
    auto copied = duplicate_items(doc, prepared, ids, spread, dx, dy);
    if (!copied) return Err(command_error_from_doc_error(copied.error()));
    placed = *copied;
    sel.items = placed;
    sel.text.reset();
    sel.cells.reset();
    sel.points.clear();
    return json::Value();
  }));
  return placed;
}

CommandResult place_layout_page(Engine& engine, const json::Value& args, const FileSource& source,
                                std::string_view lower_name) {
  if (lower_name.size() >= 5 && lower_name.substr(lower_name.size() - 5) == ".idml")
    return Err(CommandError::not_available(kFilePlace, "IDML import is not built yet"));
  auto loaded = read_project(source.bytes);
  if (!loaded) return Err(CommandError::msg(loaded.error().message()));
  const Document& layout = *loaded;

  std::uint64_t n = 0;
  for (const auto& s : layout.spreads) n += s->pages.size();
  const std::uint64_t p = arg_u64(args, "layoutPage").value_or(1);
  if (p == 0 || p - 1 >= n)
    return Err(CommandError::invalid_params(kFilePlace, cat("the document has ", n, " page(s)")));

  std::uint64_t rest = p - 1;
  const Spread* spread = nullptr;
  for (const auto& s : layout.spreads) {
    if (rest < s->pages.size()) {
      spread = s.get();
      break;
    }
    rest -= s->pages.size();
  }
  const std::size_t page = static_cast<std::size_t>(rest);
  const std::vector<Id> ids = page_item_ids(*spread, page);
  if (ids.empty()) return Err(CommandError::invalid_params(kFilePlace, cat("page ", p, " has no objects")));

  const double page_x = spread->pages[page].x;
  const json::Value* x = json_object_get(args, "x");
  const json::Value* y = json_object_get(args, "y");
  double dx = -page_x, dy = 0;
  if (x && y && x->is_number() && y->is_number()) {
    dx = x->as_f64() - page_x;
    dy = y->as_f64();
  }
  const std::vector<Id> placed =
      PM_TRY(place_page_items(engine, layout, ids, arg_spread_ref(args, "spread"), dx, dy));

  json::Object out;
  if (placed.size() == 1) {
    out.insert_or_assign("id", placed.front());
    out.insert_or_assign("items", 1u);
    return json::Value(std::move(out));
  }
  json::Array group_ids;
  for (Id id : placed) group_ids.push_back(id);
  json::Object group_args;
  group_args.insert_or_assign("ids", json::Value(std::move(group_ids)));
  const json::Value grouped = PM_TRY(run_command(engine, "object.group", json::Value(std::move(group_args))));
  const json::Value* id = grouped.find("id");
  out.insert_or_assign("id", id ? *id : json::Value());
  out.insert_or_assign("items", static_cast<std::uint64_t>(placed.size()));
  return json::Value(std::move(out));
}

}  // namespace pm
