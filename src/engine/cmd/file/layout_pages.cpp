// Placing the objects of one page of another layout, with the swatches and
// text styles they need, grouped when there are several.

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/cmd/file/place.h"
#include "engine/duplicate_items.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/idml_links.h"
#include "engine/runner.h"
#include "format/project.h"
#include "idml/import/idml_import.h"

namespace pm {

namespace {

constexpr std::string_view kLayoutPagesFilePlace = "file.place";

// Calls f(Id&) for every asset an item shows: its graphic, a media poster,
// and those of group members.
template <class F>
void visit_item_assets(Item& item, F& f) {
  if (auto* graphic = std::get_if<Graphic>(&item.content)) f(graphic->asset);
  if (item.media && item.media->poster) f(*item.media->poster);
  if (auto* group = std::get_if<Group>(&item.content))
    for (auto& member : group->items) visit_item_assets(make_mut(member), f);
}

// Calls f(Id&) for every asset a story shows: graphics in table cells,
// anchored objects, and those of its notes.
template <class F>
void visit_story_assets(Story& story, F& f) {
  for (auto& [id, table] : story.tables) {
    const bool any = std::any_of(table->cells.begin(), table->cells.end(),
                                 [](const Cell& cell) { return cell.graphic.has_value(); });
    if (!any) continue;
    for (Cell& cell : make_mut(table).cells.mut())
      if (cell.graphic) f(cell.graphic->asset);
  }
  for (auto& object : story.objects) visit_item_assets(make_mut(object).item, f);
  for (auto* notes : {&story.notes, &story.endnotes})
    for (auto& note : *notes) visit_story_assets(make_mut(note).text, f);
}

// Calls f(Id&) for every asset the given top-level items of the document
// spreads of `doc` show, through their stories too.
template <class F>
void visit_placed_assets(Document& doc, const std::vector<Id>& ids, F f) {
  std::set<Id> stories;
  auto note_story = [&](const Item& item, auto& self) -> void {
    if (const auto* frame = std::get_if<TextFrame>(&item.content)) stories.insert(frame->story);
    if (const auto* group = std::get_if<Group>(&item.content))
      for (const auto& member : group->items) self(*member, self);
  };
  for (Shared<Spread>& shared : doc.spreads) {
    const bool holds = std::any_of(shared->items.begin(), shared->items.end(), [&](const Shared<Item>& item) {
      return std::find(ids.begin(), ids.end(), item->id) != ids.end();
    });
    if (!holds) continue;
    for (auto& item : spread_make_mut(shared).items) {
      if (std::find(ids.begin(), ids.end(), item->id) == ids.end()) continue;
      note_story(*item, note_story);
      visit_item_assets(make_mut(item), f);
    }
  }
  for (Id id : stories)
    if (auto it = doc.stories.find(id); it != doc.stories.end()) visit_story_assets(make_mut(it->second), f);
}

// Brings the images of the placed items into `target`. An asset the target
// already holds, unchanged, under the same id is shared; every other one
// gets a fresh id from the target's counter, so it neither takes over a
// different image of the target nor an id the target will issue later.
// The source's references are rewritten to match.
DocResult<void> bring_assets(Document& target, Document& source, const std::vector<Id>& ids) {
  std::set<Id> used;
  visit_placed_assets(source, ids, [&](Id& id) { used.insert(id); });
  std::map<Id, Id> renamed;
  for (Id id : used) {
    auto from = source.assets.find(id);
    if (from == source.assets.end()) continue;
    if (auto have = target.assets.find(id); have != target.assets.end() && *have->second == *from->second)
      continue;
    if (auto ok = require_ids(target, 1); !ok) return Err(ok.error());
    const Id fresh = issue_id(target);
    Asset copy = *from->second;
    copy.id = fresh;
    target.assets.insert_or_assign(fresh, share(std::move(copy)));
    renamed.emplace(id, fresh);
  }
  if (!renamed.empty())
    visit_placed_assets(source, ids, [&](Id& id) {
      if (auto it = renamed.find(id); it != renamed.end()) id = it->second;
    });
  return {};
}

// Same-named swatches keep the target's definition.
void merge_swatches(Document& target, const Document& source) {
  for (const Swatch& swatch : source.swatches) {
    const bool have = std::any_of(target.swatches.begin(), target.swatches.end(),
                                  [&](const Swatch& s) { return s.name == swatch.name; });
    if (!have) target.swatches.push_back(swatch);
  }
}

template <class S>
std::vector<S> missing_styles(const std::vector<S>& have, const std::vector<S>& from) {
  std::vector<S> out;
  for (const S& style : from) {
    const bool found =
        std::any_of(have.begin(), have.end(), [&](const S& s) { return s.name == style.name; });
    if (!found) out.push_back(style);
  }
  return out;
}

void merge_styles(Document& target, const Document& source) {
  auto paragraph = missing_styles(target.styles->paragraph, source.styles->paragraph);
  auto character = missing_styles(target.styles->character, source.styles->character);
  if (paragraph.empty() && character.empty()) return;
  Styles& styles = styles_mut(target);
  styles.paragraph.insert(styles.paragraph.end(), paragraph.begin(), paragraph.end());
  styles.character.insert(styles.character.end(), character.begin(), character.end());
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
    merge_swatches(doc, source);
    merge_styles(doc, source);
    Document prepared = source;  // its image references may be renamed
    if (auto ok = bring_assets(doc, prepared, ids); !ok) return Err(command_error_from_doc_error(ok.error()));
    auto copied = duplicate_items(doc, prepared, ids, spread, dx, dy);
    if (!copied) return Err(command_error_from_doc_error(copied.error()));
    placed = *copied;
    sel = Selection{};
    sel.items = placed;
    return json::Value();
  }));
  return placed;
}

CommandResult place_layout_page(Engine& engine, const json::Value& args, const FileSource& source,
                                std::string_view lower_name) {
  Result<Document, CommandError> loaded = [&]() -> Result<Document, CommandError> {
    if (lower_name.size() >= 5 && lower_name.substr(lower_name.size() - 5) == ".idml") {
      std::optional<std::filesystem::path> package;
      if (source.link) package = path_from_utf8(*source.link);
      auto imported = import_idml(source.bytes, package_idml_link_resolver(package));
      if (!imported) return Err(CommandError::msg(imported.error().text()));
      return std::move(*imported);
    }
    auto project = read_project(source.bytes);
    if (!project) return Err(CommandError::msg(project.error().message()));
    return std::move(*project);
  }();
  if (!loaded) return Err(std::move(loaded.error()));
  const Document& layout = *loaded;

  std::uint64_t n = 0;
  for (const auto& s : layout.spreads) n += s->pages.size();
  const std::uint64_t p = arg_u64(args, "layoutPage").value_or(1);
  if (p == 0 || p - 1 >= n)
    return Err(CommandError::invalid_params(kLayoutPagesFilePlace, cat("the document has ", n, " page(s)")));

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
  if (ids.empty())
    return Err(CommandError::invalid_params(kLayoutPagesFilePlace, cat("page ", p, " has no objects")));

  const double page_x = spread->pages[page].x;
  const json::Value* x = json_object_get(args, "x");
  const json::Value* y = json_object_get(args, "y");
  double dx = -page_x, dy = 0;
  if (x && y && x->is_number() && y->is_number()) {
    dx = x->as_f64() - page_x;
    dy = y->as_f64();
  }
  const Shared<Document> before = engine.active_slot() ? engine.active_slot()->document : nullptr;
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
  const Shared<Document> ungrouped = engine.active_slot()->document;
  const std::size_t journalled = engine.journal.size();
  CommandResult grouped = run_command(engine, "object.group", json::Value(std::move(group_args)));
  // The grouping runs inside this command, so its undo step would lie below
  // the one the runner records for the placement, and a second undo would
  // bring the placed items back. The placement's one step covers both; the
  // journal keeps "file.place" alone, whose replay groups again.
  DocSlot* slot = engine.active_slot();
  if (slot && !slot->undo.empty() && same(slot->undo.back().document, ungrouped)) (void)pop_undo_step(*slot);
  if (engine.journal.size() > journalled)
    engine.journal.erase(engine.journal.begin() + static_cast<std::ptrdiff_t>(journalled),
                         engine.journal.end());
  if (!grouped) {
    // The placed items stay; the runner records nothing for a failed
    // command, so the placement gets its undo step here.
    if (slot && before && !same(slot->document, before))
      push_history(*slot, HistoryEntry{clone_selection(slot->selection), "Place…", before});
    return grouped;
  }
  const json::Value* id = grouped->find("id");
  out.insert_or_assign("id", id ? *id : json::Value());
  out.insert_or_assign("items", static_cast<std::uint64_t>(placed.size()));
  return json::Value(std::move(out));
}

}  // namespace pm
