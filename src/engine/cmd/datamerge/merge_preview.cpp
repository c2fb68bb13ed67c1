#include "engine/cmd/datamerge/merge_preview.h"

#include <cstdint>
#include <limits>

#include "engine/args.h"
#include "engine/cmd/datamerge/merge_fill.h"
#include "engine/cmd/datamerge/merge_plan.h"
#include "engine/command_error.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

void raise_revision(DocSlot& slot) {
  if (slot.revision < std::numeric_limits<std::uint64_t>::max()) ++slot.revision;
}

}  // namespace

CommandResult handle_data_preview(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "data.preview";
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& current = *slot->document;
  if (current.dataMerge.sources.empty()) return Err(invalid_params_error(kId, "select a data source"));
  const DataSource& source = current.dataMerge.sources.front();
  const std::size_t count = source.rows.size();
  if (count == 0) return Err(invalid_params_error(kId, "no records"));
  std::uint64_t record = 1;
  if (const json::Value* v = json_object_get(args, "record"); v && v->kind() == json::Kind::U64)
    record = std::clamp<std::uint64_t>(v->as_u64(), 1, count);

  // Always the unfilled template, never a copy filled before.
  const Shared<Document> template_doc = slot->kept ? slot->kept : slot->document;
  const DataSource& from =
      template_doc->dataMerge.sources.empty() ? source : template_doc->dataMerge.sources.front();
  Document filled = clone_document(*template_doc);
  const std::vector<std::string>& cells =
      record <= from.rows.size() ? from.rows[record - 1] : source.rows[record - 1];
  std::optional<std::filesystem::path> data_folder;
  if (from.path) data_folder = document_folder(from.path);
  std::optional<std::filesystem::path> doc_folder;
  if (slot->path)
    doc_folder = slot->path->parent_path().empty() ? std::nullopt : std::optional(slot->path->parent_path());
  (void)fill_merge_template(filled, from.fields_, cells, static_cast<std::uint32_t>(record),
                            template_doc->dataMerge.options, identity_id_maps(filled), data_folder,
                            doc_folder);
  slot->kept = template_doc;
  slot->document = share(std::move(filled));
  slot->preview_record = static_cast<std::uint32_t>(record);
  raise_revision(*slot);
  json::Object out;
  out.emplace("record", record);
  return json::Value(std::move(out));
}

// The runner ends the preview before any command that changes state runs.
CommandResult handle_data_preview_stop(Engine&, json::Value) { return json::Value(); }

void update_source_status(Engine& engine, SourceStatus status) {
  DocSlot* slot = engine.active_slot();
  if (!slot || slot->document->dataMerge.sources.empty()) return;
  if (slot->document->dataMerge.sources.front().status == status) return;
  Document copy = clone_document(*slot->document);
  copy.dataMerge.sources.front().status = status;
  slot->document = share(std::move(copy));
  raise_revision(*slot);
}

}  // namespace pm
