#include "engine/cmd/file/file_doc.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <set>
#include <system_error>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "base/zip.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/presets.h"
#include "doc/edit/style_ops.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/file/place.h"
#include "engine/cmd/file/sample_doc.h"
#include "engine/cmd/file/snippets.h"
#include "engine/cmd/shared/menus.h"
#include "engine/cmd/shared/open_documents.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/legacy_project/legacy_project.h"
#include "engine/linked_files.h"
#include "engine/missing_fonts.h"
#include "engine/output_files.h"
#include "engine/project_load.h"
#include "engine/recovery.h"
#include "fonts/folder_fonts.h"
#include "format/project.h"
#include "idml/export/idml_export.h"
#include "idml/import/idml_import.h"

namespace pm {

namespace fs = std::filesystem;

namespace {

using json::Object;
using json::Value;

constexpr std::string_view kFileNewMenu[] = {"File", "New"};

// The largest page side: 216 in.
constexpr double kMaxPageSide = 15552;
constexpr std::uint64_t kMaxPages = 9999;
// More columns than this cannot be told apart on the widest page.
constexpr std::uint64_t kMaxColumns = 216;

bool ends_with_idml(std::string_view path) {
  return path.size() >= 5 && to_lower_ascii(path.substr(path.size() - 5)) == ".idml";
}

// A ZIP whose first entry is "mimetype" naming the IDML package type, or
// whose directory holds "designmap.xml" (some writers store it first).
bool is_idml_package(std::string_view bytes) {
  constexpr std::string_view kMime = "application/vnd.adobe.indesign-idml-package";
  if (bytes.size() < 38 || bytes.substr(0, 4) != std::string_view("PK\x03\x04", 4)) return false;
  if (bytes.substr(30, 8) == "mimetype") {
    const std::size_t extra =
        static_cast<unsigned char>(bytes[28]) | (static_cast<unsigned char>(bytes[29]) << 8);
    const std::size_t at = 38 + extra;
    if (bytes.size() >= at + kMime.size() && bytes.substr(at, kMime.size()) == kMime) return true;
  }
  zip::Limits limits;
  limits.duplicate_names = true;
  auto archive = zip::Reader::borrow(bytes, limits);
  return archive && archive->contains("designmap.xml");
}

// How many tables deep the story's deepest table lies (its notes' too).
std::size_t table_nesting(const Story& story) {
  std::size_t deepest = 0;
  for (const auto& [id, table] : story.tables)
    if (table)
      for (const Cell& cell : table->cells) deepest = std::max(deepest, 1 + table_nesting(cell.text));
  for (const auto* notes : {&story.notes, &story.endnotes})
    for (const auto& note : *notes)
      if (note) deepest = std::max(deepest, table_nesting(note->text));
  return deepest;
}

// Tables an IDML package nests deeper than a saved document holds: the
// document opens, prints and exports, but neither a save nor a recovery copy
// can write it, which the open says. Tables that deep are rare, so the save
// itself is asked only past a depth well within what it holds.
void name_unsavable_nesting(const Document& doc, std::vector<std::string>& warnings) {
  constexpr std::size_t kSafeNesting = 12;
  std::size_t deepest = 0;
  for (const auto& [id, story] : doc.stories)
    if (story) deepest = std::max(deepest, table_nesting(*story));
  if (deepest <= kSafeNesting || write_project(doc)) return;
  warnings.push_back(cat("tables nested ", deepest,
                         " deep, deeper than a saved document holds: the document cannot be saved or kept "
                         "as a recovery copy; export it, or move the innermost tables out"));
}

// The imported document, its links pointing at the files that answered;
// links found outside the package's folder are named in the warnings and
// in `outside`.
Result<Document, CommandError> import_idml_with_links(std::string_view bytes,
                                                      const std::optional<fs::path>& package,
                                                      std::vector<std::string>& warnings,
                                                      std::vector<std::string>& outside) {
  auto log = std::make_shared<IdmlLinkLog>();
  auto doc = import_idml(bytes, package_idml_link_resolver(package, log), &warnings);
  if (!doc) return Err(CommandError::msg(doc.error().text()));
  for (auto& [id, asset] : doc->assets) {
    if (!asset->link) continue;
    auto hit = log->found.find(*asset->link);
    if (hit == log->found.end()) continue;
    Asset changed = *asset;
    changed.link = hit->second;
    asset = share(std::move(changed));
  }
  // A file that is there but was refused is named as refused, not as missing.
  for (const auto& [link, refusal] : log->refused) {
    const std::string missing = cat("linked file not found: ", link);
    const auto it = std::find(warnings.begin(), warnings.end(), missing);
    if (it != warnings.end()) *it = refusal;
  }
  for (const std::string& path : log->outside) warnings.push_back(outside_link_warning(path));
  warnings.insert(warnings.end(), log->cut.begin(), log->cut.end());
  name_unsavable_nesting(*doc, warnings);
  outside = std::move(log->outside);
  return std::move(*doc);
}

std::string path_text(const fs::path& path) { return utf8::sanitize(utf8_from_path(path)); }

// A new slot whose uid is above every recovery entry waiting in the folder,
// so that the document never overwrites or removes one.
DocSlot new_slot(const Engine& engine, Document doc, std::optional<fs::path> path = std::nullopt) {
  if (engine.recovery_dir) reserve_recovery_uids(*engine.recovery_dir);
  return doc_slot_new(std::move(doc), std::move(path));
}

std::optional<double> number(const Value& args, std::string_view key) {
  const Value* v = json_object_get(args, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->as_f64();
}

std::optional<std::uint64_t> whole(const Value& args, std::string_view key) {
  const Value* v = json_object_get(args, key);
  if (!v || v->kind() != json::Kind::U64) return std::nullopt;
  return v->as_u64();
}

// Only an object holding all four numbers replaces the margins.
std::optional<Margins> margins_arg(const Value& v) {
  if (v.is_number()) {
    const double m = v.as_f64();
    return Margins{m, m, m, m};
  }
  if (!v.is_object()) return std::nullopt;
  const auto top = number(v, "top"), bottom = number(v, "bottom"), inside = number(v, "inside"),
             outside = number(v, "outside");
  if (!top || !bottom || !inside || !outside) return std::nullopt;
  return Margins{*top, *bottom, *inside, *outside};
}

bool side_in_range(double side) { return side > 0 && side <= kMaxPageSide; }

Result<fs::path, CommandError> recovery_dir_for(const Engine& engine, const Value& args) {
  if (auto dir = json_get_str(args, "dir")) return path_from_utf8(*dir);
  if (engine.recovery_dir) return *engine.recovery_dir;
  return Err(CommandError::invalid_params("file.recovery", "no recovery folder (give `dir`)"));
}

Result<std::string, CommandError> serialize(const Document& doc, const fs::path& target) {
  auto bytes = write_project(doc);
  if (!bytes) return Err(file_error(target, bytes.error().message()));
  return std::move(*bytes);
}

// What a document's File Name variable shows once it has a file.
std::string file_name_of(const fs::path& path) { return utf8::sanitize(utf8_from_path(path.filename())); }

Value path_and_size(const fs::path& path, std::size_t bytes) {
  Object out;
  out.insert_or_assign("bytes", Value(static_cast<std::uint64_t>(bytes)));
  out.insert_or_assign("path", Value(path_text(path)));
  return Value(std::move(out));
}

Value string_array(const std::vector<std::string>& texts) {
  json::Array out;
  for (const std::string& t : texts) out.emplace_back(t);
  return Value(std::move(out));
}

std::optional<Fingerprint> fingerprint_of(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return std::nullopt;
  const auto time = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  const auto since_epoch = std::chrono::file_clock::to_sys(time).time_since_epoch();
  return Fingerprint{static_cast<std::uint64_t>(size),
                     std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count()};
}

bool is_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

// ---- Shared routines ------------------------------------------------------

void refresh_data_source_links(Document& doc, const std::optional<fs::path>& doc_path) {
  for (DataSource& source : doc.dataMerge.sources) {
    if (source.path && is_file(path_from_utf8(*source.path))) {
      const auto now = fingerprint_of(path_from_utf8(*source.path));
      if (!now)
        source.status = SourceStatus::Missing;
      else if (source.fingerprint)
        source.status = *now == *source.fingerprint ? SourceStatus::Ok : SourceStatus::Modified;
      else
        source.status = SourceStatus::Ok;
      continue;
    }
    if (source.relativePath && doc_path && !doc_path->parent_path().empty()) {
      const fs::path folder = doc_path->parent_path();
      const fs::path joined = folder / path_from_utf8(*source.relativePath);
      if (is_file(joined)) {
        source.path = utf8_from_path(joined);
        source.fingerprint = fingerprint_of(joined);
        source.status = SourceStatus::Ok;
        source.relativePath = relative_path(folder, joined);
        continue;
      }
    }
    if (source.path) source.status = SourceStatus::Missing;
  }
}

void set_data_source_relative_paths(Document& doc, const fs::path& target) {
  const fs::path folder = target.parent_path();
  if (folder.empty()) return;
  for (DataSource& source : doc.dataMerge.sources)
    if (source.path) source.relativePath = relative_path(folder, path_from_utf8(*source.path));
}

std::string relative_path(const fs::path& folder, const fs::path& target) {
  if (folder.root_name() != target.root_name()) return utf8_from_path(target);
  auto parts = [](const fs::path& p) {
    std::vector<fs::path> out;
    for (const fs::path& part : p)
      if (!part.empty()) out.push_back(part);
    return out;
  };
  const std::vector<fs::path> from = parts(folder), to = parts(target);
  std::size_t common = 0;
  while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;
  fs::path out;
  for (std::size_t i = common; i < from.size(); ++i) out /= "..";
  for (std::size_t i = common; i < to.size(); ++i) out /= to[i];
  if (out.empty()) return utf8_from_path(target.filename());
  return utf8_from_path(out.make_preferred());
}

Result<void> require_revertible(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(Error("no document open"));
  if (!slot->path) return Err(Error("the document has never been saved"));
  if (!slot->unsaved()) return Err(Error("no changes since the last save"));
  return {};
}

// ---- New, presets, close, activate ---------------------------------------

CommandResult handle_file_new(Engine& engine, Value args) {
  if (!args.is_object()) args = Value(Object{});
  NewDocumentOptions options = new_document_options_default();
  if (auto preset = json_get_str(args, "preset")) {
    auto found = document_preset_options(*preset);
    if (!found) return Err(CommandError::invalid_params("file.new", cat("unknown preset `", *preset, "`")));
    options = std::move(*found);
  }
  if (auto w = number(args, "width")) options.width = *w;
  if (auto h = number(args, "height")) options.height = *h;
  if (auto g = number(args, "gutter")) options.gutter = *g;
  if (auto pages = whole(args, "pages")) options.pages = std::clamp<std::uint64_t>(*pages, 1, kMaxPages);
  if (auto facing = arg_bool(args, "facingPages")) options.facingPages = *facing;
  options.primaryTextFrame = arg_bool(args, "primaryTextFrame").value_or(false);
  const std::optional<std::uint64_t> columns = whole(args, "columns");
  if (const Value* m = json_object_get(args, "margins"))
    if (auto margins = margins_arg(*m)) options.margins = *margins;
  if (auto bleed = number(args, "bleed")) options.bleed = {*bleed, *bleed, *bleed, *bleed};
  if (auto units = json_get_str(args, "units"))
    if (auto unit = json::from_wire<Unit>(*units)) options.units = *unit;

  // A request refused below has still used its number.
  if (engine.untitled_count != UINT32_MAX) ++engine.untitled_count;
  if (auto title = json_get_str(args, "title")) {
    options.title = std::string(*title);
  } else {
    const std::string_view untitled = json_get_str(args, "untitledName").value_or("Untitled");
    // A name an open document already shows (one recovered from the last
    // session) is passed over: two tabs would read the same. So is the name
    // of a copy still waiting in the recovery folder (a recovery stopped at
    // the start leaves the rest for the next one).
    std::set<std::string> waiting;
    if (engine.recovery_dir)
      for (const RecoveryEntry& entry : list_recovery_entries(*engine.recovery_dir, false))
        if (auto t = entry.description.find("title"); t != entry.description.end() && t->second.is_string())
          waiting.insert(t->second.as_string());
    auto taken = [&](const std::string& name) {
      return waiting.contains(name) ||
             std::any_of(engine.docs.begin(), engine.docs.end(), [&](const DocSlot& slot) {
               return slot.document->title == name || document_name(slot) == name;
             });
    };
    options.title = cat(untitled, "-", engine.untitled_count);
    while (taken(options.title) && engine.untitled_count != UINT32_MAX)
      options.title = cat(untitled, "-", ++engine.untitled_count);
  }

  if (!side_in_range(options.width) || !side_in_range(options.height))
    return Err(CommandError::invalid_params("file.new", "page size out of range (0 < size \u2264 216 in)"));
  if (columns) {
    // A column count the page cannot hold would only make unusable frames.
    if (*columns < 1 || *columns > kMaxColumns)
      return Err(CommandError::invalid_params("file.new", "columns out of range (1 to 216)"));
    options.columns = static_cast<std::uint32_t>(*columns);
  }

  Document doc = document_new(options);
  // The interface names the language of the text its users type.
  if (auto language = json_get_str(args, "language"); language && !language->empty())
    set_default_text_language(doc, *language);
  PM_TRY(check_new_document(doc));
  const std::size_t index = add_document(engine, new_slot(engine, std::move(doc)));
  Object out;
  out.insert_or_assign("index", Value(static_cast<std::uint64_t>(index)));
  return Value(std::move(out));
}

CommandResult handle_file_presets(Engine&, Value) {
  json::Array rows;
  for (const DocumentPreset& p : document_presets()) {
    Object row;
    row.insert_or_assign("height", Value(p.height));
    row.insert_or_assign("intent", Value(json::wire_name(p.intent)));
    row.insert_or_assign("name", Value(p.name));
    row.insert_or_assign("units", Value(json::wire_name(p.units)));
    row.insert_or_assign("width", Value(p.width));
    rows.push_back(Value(std::move(row)));
  }
  return Value(std::move(rows));
}

CommandResult handle_file_close(Engine& engine, Value args) {
  const std::size_t index = whole(args, "index").value_or(engine.active.value_or(0));
  close_document(engine, index);
  return Value();
}

CommandResult handle_file_activate(Engine& engine, Value args) {
  const std::uint64_t index = whole(args, "index").value_or(0);
  // A caller told success would go on editing the document it had.
  if (index >= engine.docs.size())
    return Err(CommandError::invalid_params(
        "file.activate", cat("no document at index ", index, " (", engine.docs.size(), " open)")));
  set_active_document(engine, static_cast<std::size_t>(index));
  return Value();
}

// Puts first the fonts the opened document names that this machine lacks:
// its text is set in another face, and may no longer fit, which the status
// line, showing the start of the list, must say.
static void put_missing_fonts_first(Engine& engine, std::size_t index, std::vector<std::string>& warnings) {
  if (!engine.cache) return;
  std::vector<std::string> fonts_lost = missing_font_warnings(*engine.docs[index].document, *engine.cache);
  warnings.insert(warnings.begin(), std::make_move_iterator(fonts_lost.begin()),
                  std::make_move_iterator(fonts_lost.end()));
}

// An older project opened as a new document, with what the reader left out.
static CommandResult open_legacy_project(Engine& engine, std::string_view bytes,
                                         const std::optional<fs::path>& path, bool french) {
  auto read = read_legacy_project(bytes, path, french);
  if (!read) return Err(CommandError::msg(read.error().message));
  DocSlot slot = new_slot(engine, std::move(read->document), path);
  slot.outside_links = std::move(read->outside_links);
  const std::size_t index = add_document(engine, std::move(slot));
  put_missing_fonts_first(engine, index, read->warnings);
  Object out;
  out.insert_or_assign("index", Value(static_cast<std::uint64_t>(index)));
  out.insert_or_assign("warnings", string_array(read->warnings));
  return Value(std::move(out));
}

// ---- Opening --------------------------------------------------------------

CommandResult handle_file_open(Engine& engine, Value args) {
  const auto path_arg = json_get_str(args, "path");
  if (!path_arg) return Err(CommandError::invalid_params("file.open", "missing `path`"));
  if (ends_with_idml(*path_arg)) return handle_file_open_idml(engine, std::move(args));
  const fs::path path = path_from_utf8(*path_arg);
  // A file open already is shown, not opened twice: two documents of one
  // file would each save over the other's work.
  if (const std::optional<std::size_t> open = document_open_at(engine, path, std::nullopt)) {
    set_active_document(engine, *open);
    Object out;
    out.insert_or_assign("alreadyOpen", Value(true));
    out.insert_or_assign("documentFonts", Value(std::uint64_t{0}));
    out.insert_or_assign("index", Value(static_cast<std::uint64_t>(*open)));
    out.insert_or_assign("warnings",
                         string_array({cat(utf8::sanitize(utf8_from_path(path)),
                                           ": the file is open already; its document was made active")}));
    return Value(std::move(out));
  }
  auto bytes = read_whole_file(path);
  if (!bytes) return Err(std::move(bytes.error()));
  if (is_legacy_project(*bytes)) {
    const auto lang = json_get_str(args, "lang");
    return open_legacy_project(engine, *bytes, path, !(lang && lang->empty()));
  }

  std::vector<std::string> warnings;
  auto doc = load_project_document(*bytes, &warnings);
  if (!doc) return Err(std::move(doc.error()));
  doc->file_name = file_name_of(path);
  refresh_data_source_links(*doc, path);
  DocumentFonts fonts = load_document_fonts_folder(*doc, path);
  warnings.insert(warnings.end(), fonts.warnings.begin(), fonts.warnings.end());
  DocSlot slot = new_slot(engine, std::move(*doc), path);
  slot.document_fonts = std::move(fonts.handle);
  const std::size_t index = add_document(engine, std::move(slot));
  put_missing_fonts_first(engine, index, warnings);
  Object out;
  out.insert_or_assign("documentFonts", Value(fonts.faces));
  out.insert_or_assign("index", Value(static_cast<std::uint64_t>(index)));
  out.insert_or_assign("warnings", string_array(warnings));
  return Value(std::move(out));
}

CommandResult handle_file_open_bytes(Engine& engine, Value args) {
  const auto text = json_get_str(args, "base64");
  const std::string bytes = text ? base64_decode(*text) : std::string();
  if (is_idml_package(bytes)) return handle_file_open_idml(engine, std::move(args));
  if (is_legacy_project(bytes)) return open_legacy_project(engine, bytes, std::nullopt, true);

  std::vector<std::string> warnings;
  auto doc = load_project_document(bytes, &warnings);
  if (!doc) return Err(std::move(doc.error()));
  refresh_data_source_links(*doc, std::nullopt);
  if (auto name = json_get_str(args, "name")) doc->title = std::string(*name);
  const std::size_t index = add_document(engine, new_slot(engine, std::move(*doc)));
  put_missing_fonts_first(engine, index, warnings);
  Object out;
  out.insert_or_assign("index", Value(static_cast<std::uint64_t>(index)));
  out.insert_or_assign("warnings", string_array(warnings));
  return Value(std::move(out));
}

// ---- Saving and reverting -------------------------------------------------

namespace {

// Writing over another open document's file would leave two documents
// showing one file, each Save overwriting the other's work: refused, as
// editors refuse a file open in another window.
Result<void, CommandError> refuse_another_documents_file(const Engine& engine, const fs::path& target) {
  // The open book's or library's file would be a document's now, and the
  // next change there would write over the document.
  if (const std::optional<std::string_view> held = held_file_at(engine, target))
    return Err(CommandError::msg(cat("can't save to ", utf8_from_path(target), ": ", *held,
                                     " is that file; close it first, or save under another name")));
  const std::optional<std::size_t> other = document_open_at(engine, target, engine.active);
  if (!other) return {};
  return Err(
      CommandError::msg(cat("can't save to ", utf8_from_path(target), ": another open document (number ",
                            *other + 1, ") is that file; close it first, or save under another name")));
}

}  // namespace

CommandResult handle_file_save(Engine& engine, Value args) {
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  std::optional<fs::path> target;
  if (auto p = json_get_str(args, "path"))
    target = path_from_utf8(*p);
  else
    target = slot->path;
  if (!target)
    return Err(CommandError::invalid_params("file.save", "missing `path` (document has never been saved)"));
  if (auto refused = refuse_another_documents_file(engine, *target); !refused)
    return Err(std::move(refused).error());

  Document updated = *slot->document;
  set_data_source_relative_paths(updated, *target);
  updated.file_name = file_name_of(*target);
  if (updated.dataMerge.sources != slot->document->dataMerge.sources ||
      updated.file_name != slot->document->file_name) {
    slot->document = share(std::move(updated));
    bump_revision(*slot);
  }
  auto bytes = PM_TRY(serialize(*slot->document, *target));
  PM_TRY(write_file_replacing(*target, bytes));

  slot->path = target;
  slot->saved = slot->document;
  slot->saved_revision = slot->revision;
  if (engine.recovery_dir) clear_recovery_entry(*engine.recovery_dir, slot->uid);
  return path_and_size(*target, bytes.size());
}

CommandResult handle_file_save_a_copy(Engine& engine, Value args) {
  const auto p = json_get_str(args, "path");
  if (!p) return Err(CommandError::invalid_params("file.saveACopy", "missing `path`"));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const fs::path target = path_from_utf8(*p);
  if (auto refused = refuse_another_documents_file(engine, target); !refused)
    return Err(std::move(refused).error());
  auto bytes = PM_TRY(serialize(*slot->document, target));
  PM_TRY(write_file_replacing(target, bytes));
  return path_and_size(target, bytes.size());
}

CommandResult handle_file_serialize(Engine& engine, Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  auto bytes = write_project(slot->kept ? *slot->kept : *slot->document);
  if (!bytes) return Err(CommandError::msg(bytes.error().message()));
  Object out;
  out.insert_or_assign("base64", Value(base64_encode(*bytes)));
  out.insert_or_assign("bytes", Value(static_cast<std::uint64_t>(bytes->size())));
  return Value(std::move(out));
}

CommandResult handle_file_revert(Engine& engine, Value) {
  if (!engine.active_slot()) return Err(CommandError::no_active_document());
  const std::size_t index = *engine.active;
  const DocSlot& old = engine.docs[index];
  if (!old.path) return Err(CommandError::invalid_params("file.revert", "the document has never been saved"));
  const fs::path path = *old.path;
  auto bytes = read_whole_file(path);
  if (!bytes) return Err(std::move(bytes.error()));
  auto doc = [&]() -> Result<Document, CommandError> {
    if (!ends_with_idml(utf8_from_path(path))) return load_project_document(*bytes);
    auto imported = import_idml(*bytes, package_idml_link_resolver(path));
    if (!imported) return Err(CommandError::msg(imported.error().text()));
    return std::move(*imported);
  }();
  if (!doc) return Err(std::move(doc.error()));
  doc->file_name = file_name_of(path);
  DocumentFonts fonts = load_document_fonts_folder(*doc, path);

  DocSlot slot = doc_slot_new(std::move(*doc), path);
  slot.document_fonts = std::move(fonts.handle);
  slot.uid = old.uid;
  slot.revision = old.revision == UINT64_MAX ? old.revision : old.revision + 1;
  engine.docs[index] = std::move(slot);
  if (engine.recovery_dir) clear_recovery_entry(*engine.recovery_dir, engine.docs[index].uid);
  Object out;
  out.insert_or_assign("path", Value(path_text(path)));
  return Value(std::move(out));
}

// ---- Recovery -------------------------------------------------------------

CommandResult handle_file_recovery_list(Engine& engine, Value args) {
  auto folder = PM_TRY(recovery_dir_for(engine, args));
  json::Array out;
  for (RecoveryEntry& entry : list_recovery_entries(folder)) {
    entry.description.insert_or_assign("uid", Value(entry.uid));
    out.push_back(Value(std::move(entry.description)));
  }
  return Value(std::move(out));
}

CommandResult handle_file_recovery_save(Engine& engine, Value args) {
  auto folder = PM_TRY(recovery_dir_for(engine, args));
  auto count = PM_TRY(save_recovery_entries(engine, folder));
  Object out;
  out.insert_or_assign("saved", Value(static_cast<std::uint64_t>(count)));
  return Value(std::move(out));
}

CommandResult handle_file_recovery_open(Engine& engine, Value args) {
  auto folder = PM_TRY(recovery_dir_for(engine, args));
  RecoveryReopen reopened = reopen_recovery_documents(engine, folder);
  json::Array opened;
  for (std::size_t index : reopened.opened) opened.push_back(Value(static_cast<std::uint64_t>(index)));
  Object out;
  out.insert_or_assign("opened", Value(std::move(opened)));
  if (!reopened.warnings.empty()) out.insert_or_assign("warnings", string_array(reopened.warnings));
  return Value(std::move(out));
}

// ---- IDML -----------------------------------------------------------------

CommandResult handle_file_open_idml(Engine& engine, Value args) {
  std::string bytes;
  std::optional<std::string> title;
  std::optional<fs::path> path;
  if (const auto text = json_get_str(args, "base64")) {
    bytes = base64_decode(*text);
    if (auto name = json_get_str(args, "name")) {
      std::string_view t = *name;
      while (t.ends_with(".idml")) t.remove_suffix(5);
      title = std::string(t);
    }
  } else {
    const auto p = json_get_str(args, "path");
    if (!p) return Err(CommandError::invalid_params("file.openIdml", "missing `path` or `base64`"));
    path = path_from_utf8(*p);
    auto read = read_whole_file(*path);
    if (!read) return Err(std::move(read.error()));
    bytes = std::move(*read);
    if (path->has_filename()) title = utf8_from_path(path->stem());
  }
  std::vector<std::string> warnings, outside;
  auto doc = PM_TRY(import_idml_with_links(bytes, path, warnings, outside));
  if (title) doc.title = *title;
  DocumentFonts fonts;
  if (path) fonts = load_document_fonts_folder(doc, *path);
  warnings.insert(warnings.end(), fonts.warnings.begin(), fonts.warnings.end());
  DocSlot slot = new_slot(engine, std::move(doc));
  slot.document_fonts = std::move(fonts.handle);
  slot.outside_links = std::move(outside);
  const std::size_t index = add_document(engine, std::move(slot));
  put_missing_fonts_first(engine, index, warnings);
  Object out;
  out.insert_or_assign("documentFonts", Value(fonts.faces));
  out.insert_or_assign("index", Value(static_cast<std::uint64_t>(index)));
  out.insert_or_assign("warnings", string_array(warnings));
  return Value(std::move(out));
}

CommandResult handle_file_export_idml(Engine& engine, Value args) {
  PM_TRY(refuse_open_documents_path(engine, args));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const bool embed = arg_bool(args, "embedImages").value_or(true);
  const auto path = json_get_str(args, "path");
  std::vector<std::string> warnings;
  auto bytes = export_idml(slot->document, embed, &warnings);
  if (!bytes) {
    if (path) return Err(file_error(path_from_utf8(*path), bytes.error().message));
    return Err(CommandError::msg("IDML export failed: " + bytes.error().message));
  }
  Value out;
  if (!path) {
    Object o;
    o.insert_or_assign("base64", Value(base64_encode(*bytes)));
    o.insert_or_assign("bytes", Value(static_cast<std::uint64_t>(bytes->size())));
    out = Value(std::move(o));
  } else {
    const fs::path target = path_from_utf8(*path);
    PM_TRY(write_file_replacing(target, *bytes));
    out = path_and_size(target, bytes->size());
  }
  // What the package leaves out, as the other exports say it.
  out.as_object().insert_or_assign("warnings", string_array(warnings));
  return out;
}

// ---- The table ------------------------------------------------------------

std::vector<CommandSpec> register_file_commands() {
  // The sample document, snippet and place rows are built with their own
  // handlers.
  return {
      {"Cmd+N", "file.new", "Document\u2026", kFileNewMenu,
       "{preset?: \"Letter\"|\"A4\"|\u2026, width?, height?, pages?, facingPages?, columns?, gutter?, "
       "margins?: "
       "number|{top,bottom,inside,outside}, bleed?, title?}",
       always_available, handle_file_new, true, false},
      file_new_sample_command(),
      {std::nullopt,
       "file.presets",
       "Document Presets",
       {},
       "{}",
       always_available,
       handle_file_presets,
       false,
       false},
      {"Cmd+O", "file.open", "Open\u2026", kFileMenu,
       "{path} \u2014 .pressmere or .idml; the fonts in a `Document Fonts` folder beside it load first "
       "\u2192 "
       "{index, documentFonts: faces loaded, warnings: fonts missing, font files skipped, alreadyOpen?: "
       "true when the file was open already and its document is made active}",
       always_available, handle_file_open, true, false},
      {std::nullopt,
       "file.openBytes",
       "Open Bytes",
       {},
       "{name, base64} \u2014 Pressmere JSON or an IDML package \u2192 {index, warnings: fonts missing, "
       "what the reader left out}",
       always_available,
       handle_file_open_bytes,
       true,
       false},
      {"Cmd+S", "file.save", "Save", kFileMenu, "{path?}", require_document, handle_file_save, true, false},
      {"Cmd+Shift+S", "file.saveAs", "Save As\u2026", kFileMenu, "{path}", require_document, handle_file_save,
       true, false},
      {std::nullopt, "file.saveACopy", "Save a Copy\u2026", kFileMenu,
       "{path} \u2014 writes the document without changing which file it is or its unsaved state",
       require_document, handle_file_save_a_copy, true, false},
      {std::nullopt, "file.revert", "Revert", kFileMenu,
       "{} \u2014 back to the last saved version (not undoable)", require_revertible, handle_file_revert,
       true, false},
      {std::nullopt,
       "file.recovery.list",
       "Recovery Data",
       {},
       "{dir?} \u2192 [{uid, path, title, saved}] unsaved documents left by a crash (default: the session's "
       "recovery folder)",
       always_available,
       handle_file_recovery_list,
       false,
       false},
      {std::nullopt,
       "file.recovery.save",
       "Save Recovery Data",
       {},
       "{dir?} \u2014 write every unsaved document to the recovery folder (the app does this on a timer)",
       always_available,
       handle_file_recovery_save,
       true,
       false},
      {std::nullopt,
       "file.recovery.open",
       "Recover Documents",
       {},
       "{dir?} \u2014 reopen documents left in the recovery folder (unsaved)",
       always_available,
       handle_file_recovery_open,
       true,
       false},
      {std::nullopt,
       "file.serialize",
       "Serialize",
       {},
       "{} \u2192 {base64, bytes} the .pressmere file",
       require_document,
       handle_file_serialize,
       false,
       false},
      {"Cmd+W", "file.close", "Close", kFileMenu, "{index?}", require_document, handle_file_close, true,
       false},
      {std::nullopt,
       "file.activate",
       "Activate Document",
       {},
       "{index}",
       require_document,
       handle_file_activate,
       true,
       false},
      snippet_export_command(),
      place_styles_command(),
      snippet_place_command(),
      place_load_command(),
      place_drop_command(),
      file_place_command(),
  };
}

}  // namespace pm
