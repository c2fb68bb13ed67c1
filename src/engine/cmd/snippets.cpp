#include "engine/cmd/snippets.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "base/utf8.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/style_ops.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/clipboard.h"
#include "engine/cmd/file_doc.h"
#include "engine/cmd/output_files.h"
#include "engine/cmd/place.h"
#include "engine/duplicate_items.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "format/project.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kExportMenu[] = {"File", "Export"};

Value ids_value(const std::vector<Id>& ids) {
  json::Array out;
  for (Id id : ids) out.emplace_back(id);
  return Value(std::move(out));
}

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
    for (Cell& cell : make_mut(table).cells)
      if (cell.graphic) f(cell.graphic->asset);
  }
  for (auto& object : story.objects) visit_item_assets(make_mut(object).item, f);
  for (auto* notes : {&story.notes, &story.endnotes})
    for (auto& note : *notes) visit_story_assets(make_mut(note).text, f);
}

// Calls f(Id&) for every asset the given top-level items of `doc` show,
// through their stories too.
template <class F>
void visit_snippet_assets(Document& doc, const std::vector<Id>& ids, F f) {
  if (doc.spreads.empty()) return;
  std::set<Id> stories;
  auto note_story = [&](const Item& item, auto& self) -> void {
    if (const auto* frame = std::get_if<TextFrame>(&item.content)) stories.insert(frame->story);
    if (const auto* group = std::get_if<Group>(&item.content))
      for (const auto& member : group->items) self(*member, self);
  };
  Spread& spread = spread_make_mut(doc.spreads.front());
  for (auto& item : spread.items) {
    if (std::find(ids.begin(), ids.end(), item->id) == ids.end()) continue;
    note_story(*item, note_story);
    visit_item_assets(make_mut(item), f);
  }
  for (Id id : stories)
    if (auto it = doc.stories.find(id); it != doc.stories.end()) visit_story_assets(make_mut(it->second), f);
}

// Brings the snippet's images into `target`. An asset the target already
// holds, unchanged, under the same id is shared; every other one gets a
// fresh id from the target's counter, so it neither takes over a different
// image of the target nor an id the target will issue later. The snippet's
// references are rewritten to match.
DocResult<void> bring_assets(Document& target, Document& snippet, const std::vector<Id>& ids) {
  std::set<Id> used;
  visit_snippet_assets(snippet, ids, [&](Id& id) { used.insert(id); });
  std::map<Id, Id> renamed;
  for (Id id : used) {
    auto from = snippet.assets.find(id);
    if (from == snippet.assets.end()) continue;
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
    visit_snippet_assets(snippet, ids, [&](Id& id) {
      if (auto it = renamed.find(id); it != renamed.end()) id = it->second;
    });
  return {};
}

void merge_swatches(Document& target, const Document& snippet) {
  for (const Swatch& swatch : snippet.swatches) {
    const bool have = std::any_of(target.swatches.begin(), target.swatches.end(),
                                  [&](const Swatch& s) { return s.name == swatch.name; });
    if (!have) target.swatches.push_back(swatch);
  }
}

template <class Style>
std::vector<Style> missing_styles(const std::vector<Style>& have, const std::vector<Style>& from) {
  std::vector<Style> out;
  for (const Style& style : from) {
    const bool found =
        std::any_of(have.begin(), have.end(), [&](const Style& s) { return s.name == style.name; });
    if (!found) out.push_back(style);
  }
  return out;
}

void merge_styles(Document& target, const Document& snippet) {
  auto paragraph = missing_styles(target.styles->paragraph, snippet.styles->paragraph);
  auto character = missing_styles(target.styles->character, snippet.styles->character);
  if (paragraph.empty() && character.empty()) return;
  Styles& styles = styles_mut(target);
  styles.paragraph.insert(styles.paragraph.end(), paragraph.begin(), paragraph.end());
  styles.character.insert(styles.character.end(), character.begin(), character.end());
}

}  // namespace

Result<std::string, CommandError> snippet_to_project_bytes(const Engine& engine) {
  auto snippet = build_snippet_document(engine);
  if (!snippet) return Err(snippet.error());
  auto bytes = write_project(*snippet);
  if (!bytes) return Err(CommandError::msg(bytes.error().message()));
  return std::move(*bytes);
}

CommandResult place_snippet_document(Engine& engine, const Document& snippet, const std::vector<Id>& ids,
                                     SpreadRef spread, double dx, double dy) {
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    Document source = snippet;  // its image references may be renamed
    if (auto ok = bring_assets(doc, source, ids); !ok) return Err(command_error_from_doc_error(ok.error()));
    merge_swatches(doc, source);
    merge_styles(doc, source);
    auto copies = duplicate_items(doc, source, ids, spread, dx, dy);
    if (!copies) return Err(command_error_from_doc_error(copies.error()));
    selection = Selection{};
    selection.items = *copies;
    json::Object out;
    out.insert_or_assign("ids", ids_value(*copies));
    return Value(std::move(out));
  });
}

CommandResult handle_snippet_export(Engine& engine, json::Value args) {
  auto snippet = build_snippet_document(engine);
  if (!snippet) return Err(snippet.error());
  auto bytes = write_project(*snippet);
  if (!bytes) return Err(CommandError::msg(bytes.error().message()));
  const std::uint64_t size = bytes->size();
  json::Object out;
  if (auto path = json_get_str(args, "path")) {
    if (auto written = write_file_replacing(path_from_utf8(*path), *bytes); !written)
      return Err(written.error());
    const std::uint64_t items = snippet->spreads.empty() ? 0 : snippet->spreads.front()->items.size();
    out.insert_or_assign("path", Value(std::string(*path)));
    out.insert_or_assign("bytes", Value(size));
    out.insert_or_assign("items", Value(items));
  } else {
    out.insert_or_assign("base64", Value(base64_encode(*bytes)));
    out.insert_or_assign("bytes", Value(size));
  }
  return Value(std::move(out));
}

CommandResult handle_snippet_place(Engine& engine, json::Value args) {
  auto source = read_file_source(args);
  if (!source) return Err(source.error());
  auto snippet = load_project_document(source->bytes);
  if (!snippet) return Err(snippet.error());
  if (snippet->spreads.empty() || snippet->spreads.front()->items.empty())
    return Err(CommandError::invalid_params("snippet.place", "the snippet is empty"));
  std::vector<Id> ids;
  for (const auto& item : snippet->spreads.front()->items) ids.push_back(item->id);
  const SpreadRef spread = arg_spread_ref(args, "spread");

  double dx = 0, dy = 0;
  const Value* x = json_object_get(args, "x");
  const Value* y = json_object_get(args, "y");
  if (x && y && x->is_number() && y->is_number()) {
    double left = INFINITY, top = INFINITY;
    for (const auto& item : snippet->spreads.front()->items) {
      const Rect box = item_bounds(*item);
      if (!std::isnan(box.x0)) left = std::min(left, box.x0);
      if (!std::isnan(box.y0)) top = std::min(top, box.y0);
    }
    if (std::isfinite(left)) dx = x->as_f64() - left;
    if (std::isfinite(top)) dy = y->as_f64() - top;
  }
  return place_snippet_document(engine, *snippet, ids, spread, dx, dy);
}

CommandSpec snippet_export_command() {
  return {std::nullopt,
          "snippet.export",
          "Export Selection as Snippet",
          kExportMenu,
          "{path?} — the selected items (with their stories, styles and images) as a .pressmere snippet; no "
          "path: {base64}",
          require_selection,
          handle_snippet_export,
          false,
          false};
}

CommandSpec snippet_place_command() {
  return {std::nullopt,
          "snippet.place",
          "Place Snippet",
          {},
          "{path | base64, spread?, x?, y?} — items keep their positions unless x/y given (top-left)",
          require_document,
          handle_snippet_place,
          true,
          true};
}

}  // namespace pm
