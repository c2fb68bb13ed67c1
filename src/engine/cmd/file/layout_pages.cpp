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
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/linked_files.h"
#include "engine/runner.h"
#include "engine/transfer.h"
#include "format/project.h"
#include "idml/import/idml_import.h"

namespace pm {

namespace {

constexpr std::string_view kLayoutPagesFilePlace = "file.place";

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
                                                       double dx, double dy,
                                                       std::vector<std::string>* warnings) {
  std::vector<Id> placed;
  const json::Value answer =
      PM_TRY(edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
        TransferReport report;
        bring_looks(doc, source, &report);
        auto copied = duplicate_items(doc, source, ids, spread, dx, dy, &report);
        if (!copied) return Err(command_error_from_doc_error(copied.error()));
        placed = *copied;
        sel = Selection{};
        sel.items = placed;
        return with_transfer_warnings(json::Value(), report);
      }));
  // What could not come, then what the edit itself says (endnotes that show
  // nowhere), as Paste answers.
  if (const json::Value* said = answer.is_object() ? answer.find("warnings") : nullptr;
      warnings && said && said->is_array())
    for (const json::Value& w : said->as_array())
      if (w.is_string()) warnings->push_back(w.as_string());
  return placed;
}

CommandResult place_layout_page(Engine& engine, const json::Value& args, const FileSource& source,
                                std::string_view lower_name) {
  std::vector<std::string> warnings;
  Result<Document, CommandError> loaded = [&]() -> Result<Document, CommandError> {
    if (lower_name.size() >= 5 && lower_name.substr(lower_name.size() - 5) == ".idml") {
      std::optional<std::filesystem::path> package;
      if (source.link) package = path_from_utf8(*source.link);
      auto imported = import_idml(source.bytes, package_idml_link_resolver(package), &warnings);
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
  std::vector<std::string> left_out;
  const std::vector<Id> placed =
      PM_TRY(place_page_items(engine, layout, ids, arg_spread_ref(args, "spread"), dx, dy, &left_out));
  warnings.insert(warnings.end(), left_out.begin(), left_out.end());

  json::Object out;
  if (!warnings.empty()) {
    json::Array said;
    for (std::string& w : warnings) said.emplace_back(std::move(w));
    out.insert_or_assign("warnings", json::Value(std::move(said)));
  }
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
