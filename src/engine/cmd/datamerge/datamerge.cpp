#include "engine/cmd/datamerge/datamerge.h"

#include <cstdint>
#include <utility>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "engine/args.h"
#include "engine/command_error.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "platform/regular_file.h"

namespace pm {

namespace {

constexpr std::uint64_t kMaxDataFileBytes = std::uint64_t{256} << 20;

std::optional<std::string> nonempty_string(const json::Value& args, std::string_view key) {
  const json::Value* v = json_object_get(args, key);
  if (!v || !v->is_string() || v->as_string().empty()) return std::nullopt;
  return v->as_string();
}

// The part of a path after its last separator; the whole path when that is
// empty.
std::string last_component(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return path;
  std::string last = path.substr(slash + 1);
  return last.empty() ? path : last;
}

std::optional<std::string> folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return std::nullopt;
  return path.substr(0, slash == 0 ? 1 : slash);
}

json::Value field_entry(const DataField& f) {
  json::Object o;
  o.emplace("name", f.name);
  o.emplace("kind", std::string(json::wire_name(f.kind)));
  return json::Value(std::move(o));
}

json::Value read_result(const ParsedData& d) {
  json::Array fields;
  for (const DataField& f : d.fields) fields.push_back(field_entry(f));
  json::Array warnings;
  for (const std::string& w : d.warnings) warnings.emplace_back(w);
  json::Object o;
  o.emplace("fields", std::move(fields));
  o.emplace("records", static_cast<std::uint64_t>(d.records.size()));
  o.emplace("warnings", std::move(warnings));
  return json::Value(std::move(o));
}

// The source as read: fields, records, warnings and the delimiter used.
void take_read(DataSource& source, ParsedData&& data) {
  source.fields_ = std::move(data.fields);
  source.rows = CowVector<std::vector<std::string>>(std::move(data.records));
  source.warnings = std::move(data.warnings);
  source.delimiter = data.delimiter;
}

}  // namespace

Result<std::optional<Delimiter>> parse_delimiter_arg(const json::Value& args) {
  const json::Value* v = json_object_get(args, "delimiter");
  if (!v || !v->is_string()) return std::optional<Delimiter>();
  const std::string& name = v->as_string();
  if (name == "comma") return std::optional<Delimiter>(Delimiter::Comma);
  if (name == "tab") return std::optional<Delimiter>(Delimiter::Tab);
  if (name == "semicolon") return std::optional<Delimiter>(Delimiter::Semicolon);
  return Err(cat("unknown delimiter \"", name, "\""));
}

Result<std::string> read_data_path(const std::string& path) {
  // Only a regular file is read, so a pipe or a device cannot hang the
  // window; the size is checked before the read.
  auto bytes = platform::read_regular_file(path_from_utf8(path), kMaxDataFileBytes);
  if (bytes) return std::move(*bytes);
  const platform::FileError& e = bytes.error();
  switch (e.fault) {
    case platform::FileFault::Missing:
      return Err(cat(path, ": the data file is missing"));
    case platform::FileFault::TooLarge:
      return Err(cat(path, ": the data file is larger than ", kMaxDataFileBytes >> 20, " MiB"));
    default:
      return Err(cat(path, ": ", e.message));
  }
}

Result<DataInput> load_data_input(const json::Value& args) {
  if (auto path = nonempty_string(args, "path")) {
    DataInput in;
    in.bytes = PM_TRY(read_data_path(*path));
    in.name = last_component(*path);
    in.path = std::move(*path);
    return in;
  }
  const json::Value* encoded = json_object_get(args, "bytes");
  if (!encoded || !encoded->is_string()) encoded = json_object_get(args, "base64");
  if (!encoded || !encoded->is_string()) return Err("pass path or bytes");
  auto name = nonempty_string(args, "name");
  if (!name) return Err("missing `name`");
  return DataInput{base64_decode(encoded->as_string()), std::move(*name), std::nullopt};
}

Result<DataArgs> read_data_args(const json::Value& args) {
  if (const json::Value* rows = json_object_get(args, "rows")) {
    if (!rows->is_array()) return Err("rows must be an array");
    return DataArgs{PM_TRY(read_json_rows(rows->as_array())), std::nullopt};
  }
  if (const json::Value* csv = json_object_get(args, "csv")) {
    if (!csv->is_string()) return Err("csv must be a string");
    const json::Value* name = json_object_get(args, "name");
    const std::string file_name = name && name->is_string() ? name->as_string() : "data.csv";
    const std::optional<Delimiter> delimiter = PM_TRY(parse_delimiter_arg(args));
    return DataArgs{PM_TRY(read_data_file(csv->as_string(), file_name, delimiter)), std::nullopt};
  }
  const std::optional<std::string> sheet = nonempty_string(args, "sheet");
  const std::optional<Delimiter> delimiter = PM_TRY(parse_delimiter_arg(args));
  DataInput in = PM_TRY(load_data_input(args));
  DataArgs out{PM_TRY(read_data_bytes(in.bytes, in.name, delimiter, sheet)), std::nullopt};
  if (in.path) out.folder = folder_of(*in.path);
  return out;
}

CommandResult handle_data_source_select(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "data.source.select";
  const std::optional<std::string> sheet = nonempty_string(args, "sheet");
  auto delimiter = parse_delimiter_arg(args);
  if (!delimiter) return Err(invalid_params_error(kId, delimiter.error().message));
  auto input = load_data_input(args);
  if (!input) return Err(invalid_params_error(kId, input.error().message));
  auto data = read_data_bytes(input->bytes, input->name, *delimiter, sheet);
  if (!data) return Err(invalid_params_error(kId, data.error().message));
  const json::Value result = read_result(*data);
  DataSource source;
  source.path = input->path;
  source.name = input->name;
  source.sheet = sheet;
  if (input->path) source.fingerprint = take_fingerprint(path_from_utf8(*input->path));
  source.status = SourceStatus::Ok;
  take_read(source, std::move(*data));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::vector<DataSource>& sources = doc.dataMerge.sources;
    if (!sources.empty()) {
      source.id = sources.front().id;
    } else {
      source.id = ++doc.nextId;
    }
    sources.assign(1, std::move(source));
    return result;
  });
}

CommandResult handle_data_source_update(Engine& engine, json::Value) {
  constexpr std::string_view kId = "data.source.update";
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const std::vector<DataSource>& sources = slot->document->dataMerge.sources;
  if (sources.empty()) return Err(invalid_params_error(kId, "select a data source"));
  const DataSource& current = sources.front();
  if (!current.path) return Err(invalid_params_error(kId, "this source has no file to update"));
  const std::string path = *current.path;
  auto bytes = read_data_path(path);
  if (!bytes) return Err(invalid_params_error(kId, bytes.error().message));
  auto data = read_data_bytes(*bytes, current.name, current.delimiter, current.sheet);
  if (!data) return Err(invalid_params_error(kId, data.error().message));
  const json::Value result = read_result(*data);
  const std::optional<Fingerprint> fingerprint = take_fingerprint(path_from_utf8(path));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (doc.dataMerge.sources.empty()) return Err(invalid_params_error(kId, "select a data source"));
    DataSource& source = doc.dataMerge.sources.front();
    take_read(source, std::move(*data));
    source.fingerprint = fingerprint;
    source.status = SourceStatus::Ok;
    return result;
  });
}

CommandResult handle_data_source_remove(Engine& engine, json::Value) {
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    doc.dataMerge.sources.clear();
    return json::Value();
  });
}

CommandResult handle_data_fields(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "data.fields";
  json::Array out;
  for (std::string_view key : {"rows", "csv", "bytes", "base64", "path"}) {
    if (!json_object_get(args, key)) continue;
    auto read = read_data_args(args);
    if (!read) return Err(invalid_params_error(kId, read.error().message));
    for (const DataField& f : read->data.fields) {
      json::Value entry = field_entry(f);
      entry.as_object().emplace("uses", std::uint64_t{0});
      out.push_back(std::move(entry));
    }
    return json::Value(std::move(out));
  }
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const DataMerge& merge = slot->document->dataMerge;
  if (merge.sources.empty()) return json::Value(std::move(out));
  for (const DataField& f : merge.sources.front().fields_) {
    std::uint64_t uses = 0;
    for (const Placeholder& p : merge.placeholders) uses += p.field == f.name;
    json::Value entry = field_entry(f);
    entry.as_object().emplace("uses", uses);
    out.push_back(std::move(entry));
  }
  return json::Value(std::move(out));
}

}  // namespace pm
