#include "engine/recovery.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "engine/engine.h"
#include "engine/output_files.h"
#include "engine/project_load.h"
#include "format/project.h"
#include "platform/dirs.h"
#include "platform/private_dir.h"

namespace pm {

namespace {
namespace fs = std::filesystem;

// "<digits>" or "+<digits>" without overflow.
std::optional<std::uint64_t> parse_uid(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

// The entry number of "<uid>.pressmere"; none for any other name.
std::optional<std::uint64_t> entry_uid(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || std::string_view(name).substr(dot + 1) != "pressmere")
    return std::nullopt;
  return parse_uid(std::string_view(name).substr(0, dot));
}

json::Object read_description(const fs::path& file) {
  auto text = read_whole_file(file);
  if (!text) return {};
  auto value = json::parse(*text);
  if (!value || !value->is_object()) return {};
  return std::move(value->as_object());
}
}  // namespace

std::optional<fs::path> recovery_folder_path() {
  auto base = platform::app_state_dir();
  if (!base) return std::nullopt;
  return *base / "Pressmere" / "Recovery";
}

void reserve_recovery_uids(const fs::path& folder) {
  std::error_code ec;
  std::uint64_t highest = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = utf8_from_path(it->path().filename());
    if (auto uid = entry_uid(name)) highest = std::max(highest, *uid);
    // An entry being written counts too: its project file is still "<uid>.tmp".
    if (name.size() > 4 && name.ends_with(".tmp"))
      if (auto uid = parse_uid(std::string_view(name).substr(0, name.size() - 4)))
        highest = std::max(highest, *uid);
  }
  if (highest) reserve_slot_uids_above(highest);
}

void use_recovery_folder(Engine& engine, fs::path folder) {
  reserve_recovery_uids(folder);
  engine.recovery_dir = std::move(folder);
}

Result<std::size_t, CommandError> save_recovery_entries(const Engine& engine, const fs::path& folder) {
  if (engine.recovery_dir && *engine.recovery_dir == folder) {
    // The copies hold the user's unsaved work: the session's own folder is
    // the user's alone. A folder given by the caller keeps its modes.
    if (auto made = platform::make_private_folder(folder); !made)
      return Err(CommandError::msg(made.error().message));
  } else {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return Err(file_error(folder, ec.message()));
  }
  std::size_t count = 0;
  for (const DocSlot& slot : engine.docs) {
    if (!slot.unsaved()) {
      clear_recovery_entry(folder, slot.uid);
      continue;
    }
    const fs::path project = recovery_entry_path(folder, slot.uid, "pressmere");
    // A document that cannot be written leaves its earlier entry untouched.
    auto bytes = write_project(slot.kept ? *slot.kept : *slot.document);
    if (!bytes) return Err(file_error(project, bytes.error().message()));
    PM_TRY(write_file_via(project, recovery_entry_path(folder, slot.uid, "tmp"), *bytes));

    json::Object description;
    description.insert_or_assign("path", slot.path ? json::Value(utf8_from_path(*slot.path)) : json::Value());
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    description.insert_or_assign("saved",
                                 json::Value(static_cast<std::uint64_t>(
                                     std::chrono::duration_cast<std::chrono::seconds>(now).count())));
    description.insert_or_assign("title", json::Value(document_name(slot)));
    PM_TRY(write_file_replacing(recovery_entry_path(folder, slot.uid, "json"),
                                json::to_compact(json::Value(std::move(description)))));
    ++count;
  }
  return count;
}

std::vector<RecoveryEntry> list_recovery_entries(const fs::path& folder) {
  std::vector<RecoveryEntry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto uid = entry_uid(utf8_from_path(it->path().filename()));
    if (!uid) continue;
    entries.push_back({*uid, read_description(recovery_entry_path(folder, *uid, "json"))});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const RecoveryEntry& a, const RecoveryEntry& b) { return a.uid < b.uid; });
  return entries;
}

std::vector<std::size_t> reopen_recovery_documents(Engine& engine, const fs::path& folder) {
  // New documents must not take the number of an entry still waiting here.
  reserve_recovery_uids(folder);
  // In the session's own folder the reopened document keeps its entry's
  // number and files: a second crash before it is saved, closed or written
  // again by the next recovery save still finds the work there.
  const bool own_folder = engine.recovery_dir && *engine.recovery_dir == folder;
  std::vector<std::size_t> opened;
  for (const RecoveryEntry& entry : list_recovery_entries(folder)) {
    if (own_folder && std::any_of(engine.docs.begin(), engine.docs.end(),
                                  [&](const DocSlot& s) { return s.uid == entry.uid; }))
      continue;  // already open
    // "+7.pressmere" lists as 7; read the file under the name it has.
    fs::path project = recovery_entry_path(folder, entry.uid, "pressmere");
    std::error_code ec;
    if (!fs::exists(project, ec)) {
      for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (entry_uid(utf8_from_path(it->path().filename())) == entry.uid) project = it->path();
    }
    auto bytes = read_whole_file(project);
    if (!bytes) continue;
    auto doc = load_project_document(*bytes);
    if (!doc) continue;
    std::optional<fs::path> path;
    std::shared_ptr<const void> fonts;
    if (auto found = entry.description.find("path");
        found != entry.description.end() && found->second.is_string()) {
      path = path_from_utf8(found->second.as_string());
      fonts = load_document_fonts_folder(*doc, *path).handle;
    }
    Document copy = *doc;
    DocSlot slot = doc_slot_new(std::move(*doc), path);
    // Two objects with the same content: the document counts as unsaved.
    slot.document = share(std::move(copy));
    slot.revision = 2;
    slot.saved_revision = 1;
    slot.document_fonts = std::move(fonts);
    if (own_folder && project == recovery_entry_path(folder, entry.uid, "pressmere")) slot.uid = entry.uid;
    const std::uint64_t uid = slot.uid;
    opened.push_back(add_document(engine, std::move(slot)));
    if (uid == entry.uid) continue;
    std::error_code ignored;
    fs::remove(project, ignored);
    clear_recovery_entry(folder, entry.uid);
  }
  return opened;
}

}  // namespace pm
