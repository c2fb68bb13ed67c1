#include "engine/cmd/datamerge/merge_run.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "base/utf8.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/hyperlink_ranges.h"
#include "doc/edit/note_ops.h"
#include "doc/text/outside_text.h"
#include "engine/args.h"
#include "engine/cmd/datamerge/datamerge.h"
#include "engine/cmd/datamerge/merge_layout.h"
#include "engine/cmd/datamerge/merge_options.h"
#include "engine/cmd/datamerge/merge_plan.h"
#include "engine/cmd/datamerge/merge_preview.h"
#include "engine/command_error.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/progress.h"

namespace pm {

CommandResult handle_data_merge(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "data.merge";
  auto invalid = [&](std::string_view msg) { return Err(invalid_params_error(kId, msg)); };
  if (args.is_object() && json_object_get(args, "spread"))
    return invalid("the spread parameter has been removed");
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Shared<Document> active = slot->document;

  // The data: from the arguments, or the template's source with its cached
  // rows, whatever became of its file.
  std::vector<DataField> fields;
  std::vector<std::vector<std::string>> rows_read;
  const std::vector<std::vector<std::string>>* rows = &rows_read;
  std::vector<std::string> warnings;
  std::optional<std::filesystem::path> data_folder;
  std::optional<SourceStatus> status;
  bool from_arguments = false;
  for (std::string_view key : {"rows", "csv", "bytes", "base64", "path"})
    from_arguments = from_arguments || json_object_get(args, key) != nullptr;
  if (from_arguments) {
    auto read = read_data_args(args);
    if (!read) return invalid(read.error().message);
    fields = std::move(read->data.fields);
    rows_read = std::move(read->data.records);
    warnings = std::move(read->data.warnings);
    if (read->folder) data_folder = path_from_utf8(*read->folder);
  } else {
    if (active->dataMerge.sources.empty()) return invalid("select a data source or pass csv or rows");
    const DataSource& source = active->dataMerge.sources.front();
    fields = source.fields_;
    rows = &source.rows.vec();
    status = source.status;
    if (source.path) {
      status = check_source_status(path_from_utf8(*source.path), source.fingerprint);
      if (*status == SourceStatus::Missing)
        warnings.emplace_back("The data file is missing. This merge used the cached rows.");
      else if (*status == SourceStatus::Modified)
        warnings.emplace_back("The data file changed since it was read. This merge used the cached rows.");
      data_folder = document_folder(source.path);
    }
    warnings.insert(warnings.end(), source.warnings.begin(), source.warnings.end());
  }

  MergeOptions options = active->dataMerge.options;
  if (auto bad = parse_merge_options(options, args)) return invalid(*bad);
  if (auto bad = validate_merge_options(options)) return invalid(*bad);
  auto selected = select_records(rows->size(), options.records, options.one, options.range, options.limit);
  if (!selected) return invalid(selected.error().message);
  const std::size_t template_pages = document_page_count(*active);
  if (options.perPage == "multiple" && (active->settings.facingPages || template_pages != 1))
    return invalid("multiple records on a page need one page with facing pages off");

  std::optional<std::filesystem::path> doc_folder;
  if (slot->path && !slot->path->parent_path().empty()) doc_folder = slot->path->parent_path();
  const Document template_doc = clone_document(*active);
  Document merged = clone_document(template_doc);
  MergeContext context;
  context.merged = &merged;
  context.template_doc = &template_doc;
  context.fields = &fields;
  context.rows = rows;
  context.selected = std::move(*selected);
  context.options = options;
  context.data_folder = data_folder;
  context.document_folder = doc_folder;
  context.warnings = std::move(warnings);
  ProgressReport progress(engine, "Merging records", context.selected.size());
  context.progress = &progress;
  auto laid_out =
      options.perPage == "multiple" ? layout_multiple_records(context) : layout_single_records(context);
  if (!laid_out) return Err(std::move(laid_out).error());
  if (progress.stopped()) return Err(CommandError::msg(kMergeStopped));
  if (!context.endnoteLists.empty()) {
    // Each record's endnote page lists the record's own notes, and stays
    // so through every later edit (the document's endnoteLists, the first
    // record's the document's own list); the links over a list follow its
    // text.
    for (EndnoteList& list : context.endnoteLists) merged.endnoteLists.push_back(std::move(list));
    std::unordered_set<Id> linked;
    for (const Hyperlink& link : merged.hyperlinks)
      if (const auto* on = std::get_if<HyperlinkSourceText>(&link.source)) linked.insert(on->story);
    const std::vector<EndnoteListRemade> remade = remake_endnote_lists(merged);
    std::vector<StoryTextChange> changes;
    for (const EndnoteListRemade& r : remade)
      if (linked.count(r.list)) changes.push_back({r.list, r.was->text, merged.stories.at(r.list)->text});
    follow_hyperlinks_in_stories(merged, changes);
  }
  ProgressReport checking(engine, "Checking the merged text", merged.stories.size());
  const std::optional<std::size_t> overset =
      engine.cache ? count_overset_stories(*engine.cache, merged, &checking) : 0;
  if (!overset) return Err(CommandError::msg(kMergeStopped));

  // Past the last point where the user may stop: the template learns what
  // became of its source.
  if (!from_arguments && status) {
    update_source_status(engine, *status);
    if (!merged.dataMerge.sources.empty()) merged.dataMerge.sources.front().status = *status;
  }
  merged.dataMerge.placeholders.clear();
  // The interface gives the ending in its own language.
  merged.title = template_doc.title + std::string(json_get_str(args, "titleSuffix").value_or(" merged"));
  const std::size_t pages = document_page_count(merged);

  json::Array missing;
  for (const MissingImage& m : context.missing) {
    json::Object entry;
    entry.emplace("record", static_cast<std::uint64_t>(m.record));
    entry.emplace("field", m.field);
    entry.emplace("path", m.path);
    missing.emplace_back(std::move(entry));
  }
  json::Array warning_list;
  for (std::string& w : context.warnings) warning_list.emplace_back(std::move(w));
  if (context.replaced_marks > 0) warning_list.emplace_back(reserved_marks_warning(context.replaced_marks));
  json::Object result;
  result.emplace("records", static_cast<std::uint64_t>(context.selected.size()));
  result.emplace("pages", static_cast<std::uint64_t>(pages));
  result.emplace("missingImages", std::move(missing));
  result.emplace("oversetStories", static_cast<std::uint64_t>(*overset));
  result.emplace("warnings", std::move(warning_list));
  // A merge of any template and data must still open once saved.
  PM_TRY(check_new_document(merged));
  // The merged document exists in no file yet: closing it must ask.
  DocSlot made = doc_slot_new(std::move(merged));
  made.saved = nullptr;
  add_document(engine, std::move(made));
  return json::Value(std::move(result));
}

}  // namespace pm
