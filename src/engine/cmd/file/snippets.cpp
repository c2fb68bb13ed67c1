#include "engine/cmd/file/snippets.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/file/file_doc.h"
#include "engine/cmd/file/place.h"
#include "engine/cmd/shared/open_documents.h"
#include "engine/cmd/shared/snippet_doc.h"
#include "engine/engine.h"
#include "engine/output_files.h"
#include "format/project.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kExportMenu[] = {"File", "Export"};

}  // namespace

CommandResult place_snippet_document(Engine& engine, const Document& snippet, const std::vector<Id>& ids,
                                     SpreadRef spread, double dx, double dy) {
  std::vector<std::string> warnings;
  const std::vector<Id> copies = PM_TRY(place_page_items(engine, snippet, ids, spread, dx, dy, &warnings));
  json::Value out = ids_result(copies);
  if (!warnings.empty() && out.is_object()) {
    json::Array said;
    for (std::string& w : warnings) said.emplace_back(std::move(w));
    out.as_object().insert_or_assign("warnings", json::Value(std::move(said)));
  }
  return out;
}

CommandResult handle_snippet_export(Engine& engine, json::Value args) {
  PM_TRY(refuse_open_documents_path(engine, args));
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
