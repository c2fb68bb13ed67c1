#include "engine/recovery.h"

#include <chrono>
#include <fstream>
#include <system_error>

#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "engine/engine.h"
#include "format/project.h"

namespace pm {

namespace {
namespace fs = std::filesystem;

CommandError file_error(const fs::path& path, std::string_view what) {
  return CommandError::msg(cat(utf8_from_path(path), ": ", what));
}

Result<void, CommandError> write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return Err(file_error(path, std::error_code(errno, std::generic_category()).message()));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return Err(file_error(path, std::error_code(errno, std::generic_category()).message()));
  return {};
}
}  // namespace

Result<std::size_t, CommandError> save_recovery_entries(const Engine& engine, const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Err(file_error(folder, ec.message()));
  std::size_t count = 0;
  for (const DocSlot& slot : engine.docs) {
    if (!slot.unsaved()) {
      clear_recovery_entry(folder, slot.uid);
      continue;
    }
    const fs::path project = recovery_entry_path(folder, slot.uid, "pressmere");
    auto bytes = write_project(slot.kept ? *slot.kept : *slot.document);
    if (!bytes) return Err(file_error(project, bytes.error().message()));
    const fs::path temp = recovery_entry_path(folder, slot.uid, "tmp");
    PM_TRY(write_file(temp, *bytes));
    fs::rename(temp, project, ec);
    if (ec) return Err(file_error(project, ec.message()));

    json::Object description;
    description.insert_or_assign("path", slot.path ? json::Value(utf8_from_path(*slot.path)) : json::Value());
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    description.insert_or_assign("saved",
                                 json::Value(static_cast<std::uint64_t>(
                                     std::chrono::duration_cast<std::chrono::seconds>(now).count())));
    description.insert_or_assign("title", json::Value(document_name(slot)));
    const fs::path desc_path = recovery_entry_path(folder, slot.uid, "json");
    PM_TRY(write_file(desc_path, json::to_compact(json::Value(std::move(description)))));
    ++count;
  }
  return count;
}

}  // namespace pm
