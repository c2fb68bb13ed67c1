#include "engine/cmd/library/library.h"

#include <map>
#include <vector>

#include "base/json/mapping.h"
#include "base/utf8.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/shared/open_documents.h"
#include "engine/cmd/shared/snippet_doc.h"
#include "engine/output_files.h"
#include "engine/runner.h"

PM_JSON_INSTANTIATE_RECORD(pm::LibraryItem)
PM_JSON_INSTANTIATE_RECORD(pm::Library)

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kNewMenu[] = {"File", "New"};

Value object_of(std::string_view key, Value value) {
  json::Object out;
  out.insert_or_assign(std::string(key), std::move(value));
  return Value(std::move(out));
}

// A non-negative integer `index` below `count`.
Result<std::size_t, CommandError> item_index(std::string_view command, const Value& args, std::size_t count) {
  const Value* index = json_object_get(args, "index");
  if (!index || index->kind() != json::Kind::U64)
    return Err(CommandError::invalid_params(command, "`index` required"));
  if (index->as_u64() >= count)
    return Err(CommandError::invalid_params(command, "no item " + std::to_string(index->as_u64())));
  return static_cast<std::size_t>(index->as_u64());
}

Result<Library*, CommandError> open_library(Engine& engine, std::string_view command) {
  if (!engine.library) return Err(CommandError::invalid_params(command, "no library open"));
  return &*engine.library;
}

CommandResult handle_library_new(Engine& engine, Value args) {
  PM_TRY(refuse_open_documents_path(engine, args, true));
  Library library;
  if (auto path = json_get_str(args, "path")) library.path = path_from_utf8(*path);
  if (auto saved = save_library_file(library); !saved) return Err(saved.error());
  engine.library = std::move(library);
  return Value();
}

CommandResult handle_library_open(Engine& engine, Value args) {
  std::string text;
  std::optional<std::filesystem::path> path;
  if (auto json = json_get_str(args, "json")) {
    text = std::string(*json);
  } else if (auto given = json_get_str(args, "path")) {
    path = path_from_utf8(*given);
    auto read = read_whole_file(*path);
    if (!read) return Err(read.error());
    text = std::move(*read);
  } else {
    return Err(CommandError::invalid_params("library.open", "`path` or `json` required"));
  }
  auto library = read_library(text);
  if (!library)
    return Err(CommandError::invalid_params("library.open", "not a library: " + library.error().message));
  library->path = std::move(path);
  const std::uint64_t count = library->items.size();
  engine.library = std::move(*library);
  return object_of("items", Value(count));
}

CommandResult handle_library_list(Engine& engine, Value) {
  json::Array out;
  if (engine.library)
    for (std::size_t i = 0; i < engine.library->items.size(); ++i) {
      const LibraryItem& item = engine.library->items[i];
      json::Object row;
      row.insert_or_assign("index", Value(static_cast<std::uint64_t>(i)));
      row.insert_or_assign("name", Value(item.name));
      row.insert_or_assign("description", Value(item.description));
      out.push_back(Value(std::move(row)));
    }
  return Value(std::move(out));
}

CommandResult handle_library_json(Engine& engine, Value) {
  if (!engine.library) return Err(CommandError::msg("no library open"));
  return object_of("json", Value(json::to_text(*engine.library, json::JsonWriter::Style::Compact)));
}

CommandResult handle_library_add(Engine& engine, Value args) {
  Library* library = PM_TRY(open_library(engine, "library.add"));
  std::string bytes = PM_TRY(snippet_to_project_bytes(engine));
  const DocSlot& slot = *engine.active_slot();
  LibraryItem item;
  if (auto name = json_get_str(args, "name")) {
    item.name = std::string(*name);
  } else if (slot.selection.items.size() >= 2) {
    item.name = std::to_string(slot.selection.items.size()) + " objects";
  } else if (!slot.selection.items.empty()) {
    if (Shared<Item> first = item_by_id(*slot.document, slot.selection.items.front()))
      item.name = first->name.empty() ? std::string(item_kind_name(*first)) : first->name;
  }
  if (auto description = json_get_str(args, "description")) item.description = std::string(*description);
  item.snippet = base64_encode(bytes);
  library->items.push_back(std::move(item));
  const std::uint64_t index = library->items.size() - 1;
  // The item stays in memory when the file cannot be written; the next
  // successful write takes it along.
  if (auto saved = save_library_file(*library); !saved) return Err(saved.error());
  return object_of("index", Value(index));
}

CommandResult handle_library_place(Engine& engine, Value args) {
  Library* library = PM_TRY(open_library(engine, "library.place"));
  const std::size_t index = PM_TRY(item_index("library.place", args, library->items.size()));
  std::string snippet = library->items[index].snippet;
  return run_handler(engine, "snippet.place", json_object_with(args, "base64", Value(std::move(snippet))));
}

CommandResult handle_library_remove(Engine& engine, Value args) {
  Library* library = PM_TRY(open_library(engine, "library.remove"));
  const std::size_t index = PM_TRY(item_index("library.remove", args, library->items.size()));
  library->items.erase(library->items.begin() + static_cast<std::ptrdiff_t>(index));
  if (auto saved = save_library_file(*library); !saved) return Err(saved.error());
  return Value();
}

CommandResult handle_library_close(Engine& engine, Value) {
  engine.library.reset();
  return Value();
}

CommandResult handle_conveyor_collect(Engine& engine, Value args) {
  const std::vector<Id> ids = PM_TRY(target_ids(engine, args));
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  std::vector<ConveyorEntry> collected;
  // Frames of one story go onto the conveyor together, as one entry: taken
  // one by one, each would bring the whole story, and the text would land
  // twice.
  const auto story_of = [&](Id id) -> Id {
    const Shared<Item> item = item_by_id(*slot->document, id);
    const auto* frame = item ? std::get_if<TextFrame>(&item->content) : nullptr;
    return frame ? frame->story : 0;
  };
  std::vector<std::vector<Id>> entries;
  std::map<Id, std::size_t> threads;  // story -> its entry
  for (Id id : ids) {
    const Id story = story_of(id);
    if (story != 0) {
      auto [it, fresh] = threads.try_emplace(story, entries.size());
      if (!fresh) {
        entries[it->second].push_back(id);
        continue;
      }
    }
    entries.push_back({id});
  }
  // What the entries share is made once: each costs what it holds.
  const SnippetMaker maker(*slot->document);
  for (const std::vector<Id>& entry_ids : entries) {
    ConveyorEntry entry;
    if (Shared<Item> item = item_by_id(*slot->document, entry_ids.front()))
      entry.name = std::string(item_kind_name(*item));
    entry.bytes = PM_TRY(snippet_project_bytes(maker.make(entry_ids)));
    collected.push_back(std::move(entry));
  }
  for (ConveyorEntry& entry : collected) engine.conveyor.push_back(std::move(entry));
  return object_of("count", Value(static_cast<std::uint64_t>(engine.conveyor.size())));
}

CommandResult handle_conveyor_place(Engine& engine, Value args) {
  std::size_t index = 0;
  if (const Value* given = json_object_get(args, "index"); given && given->kind() == json::Kind::U64)
    index = given->as_u64() < engine.conveyor.size() ? static_cast<std::size_t>(given->as_u64())
                                                     : engine.conveyor.size();
  if (index >= engine.conveyor.size())
    return Err(CommandError::invalid_params("conveyor.place", "the conveyor is empty"));
  const Value* keep = json_object_get(args, "keep");
  const bool keep_entry = keep && keep->is_bool() && keep->as_bool();
  std::string snippet = base64_encode(engine.conveyor[index].bytes);
  auto placed =
      run_handler(engine, "snippet.place", json_object_with(args, "base64", Value(std::move(snippet))));
  if (placed && !keep_entry)
    engine.conveyor.erase(engine.conveyor.begin() + static_cast<std::ptrdiff_t>(index));
  return placed;
}

CommandResult handle_conveyor_list(Engine& engine, Value) {
  json::Array out;
  for (const ConveyorEntry& entry : engine.conveyor) out.emplace_back(entry.name);
  return Value(std::move(out));
}

CommandResult handle_conveyor_clear(Engine& engine, Value) {
  engine.conveyor.clear();
  return Value();
}

}  // namespace

Result<void> require_library(const Engine& engine) {
  if (!engine.library) return Err(Error("no library open"));
  return {};
}

std::string library_file_text(const Library& library) { return json::to_text(library); }

Result<void, CommandError> save_library_file(const Library& library) {
  if (!library.path) return {};
  return write_file_replacing(*library.path, library_file_text(library));
}

Result<Library> read_library(std::string_view text) {
  auto library = json::read_text<Library>(text);
  if (!library) return Err(library.error());
  return std::move(*library);
}

std::vector<CommandSpec> register_library_commands() {
  return {
      {std::nullopt, "library.new", "New Library", kNewMenu,
       "{path?} — an empty Object Library (saved to `path` when given)", always_available, handle_library_new,
       true, false},
      {std::nullopt,
       "library.open",
       "Open Library",
       {},
       "{path | json} → {items}",
       always_available,
       handle_library_open,
       true,
       false},
      {std::nullopt,
       "library.list",
       "Library Items",
       {},
       "{} → [{index, name, description}]",
       require_library,
       handle_library_list,
       false,
       false},
      {std::nullopt,
       "library.json",
       "Library Contents",
       {},
       "{} → the library as JSON text (to save where there's no file system)",
       require_library,
       handle_library_json,
       false,
       false},
      {std::nullopt,
       "library.add",
       "Add Item",
       {},
       "{name?, description?} — the selection → {index}",
       require_selection,
       handle_library_add,
       true,
       false},
      {std::nullopt,
       "library.place",
       "Place Item",
       {},
       "{index, spread?, x?, y?} — at its original position unless x/y (top-left) are given",
       require_document,
       handle_library_place,
       true,
       true},
      {std::nullopt,
       "library.remove",
       "Delete Item",
       {},
       "{index}",
       require_library,
       handle_library_remove,
       true,
       false},
      {std::nullopt,
       "conveyor.collect",
       "Collect",
       {},
       "{ids? (default: the selection)} — each object onto the Content Collector conveyor → {count}",
       require_selection,
       handle_conveyor_collect,
       true,
       false},
      {std::nullopt,
       "conveyor.place",
       "Place",
       {},
       "{index? (0), spread?, x?, y?, keep?: bool (stay on the conveyor)} — the Content Placer: the "
       "collected "
       "object at x/y (top-left)",
       require_document,
       handle_conveyor_place,
       true,
       true},
      {std::nullopt,
       "conveyor.list",
       "Conveyor",
       {},
       "{} → [name]",
       always_available,
       handle_conveyor_list,
       false,
       false},
      {std::nullopt,
       "conveyor.clear",
       "Clear Conveyor",
       {},
       "{}",
       always_available,
       handle_conveyor_clear,
       true,
       false},
      {std::nullopt,
       "library.close",
       "Close Library",
       {},
       "{}",
       require_library,
       handle_library_close,
       true,
       false},
  };
}

}  // namespace pm
