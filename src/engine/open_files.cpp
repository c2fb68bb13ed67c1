#include "engine/open_files.h"

#include <system_error>

#include "base/strings.h"
#include "base/utf8.h"
#include "engine/engine.h"

namespace pm {

namespace fs = std::filesystem;

namespace {

// Whether `path` (spelled canonically as `spelled`) and `other` name one
// file: the same file, or for a file not written yet, or gone since, the
// same names.
bool same_file(const fs::path& path, const fs::path& spelled, const fs::path& other) {
  std::error_code same_ec, other_ec;
  if (fs::equivalent(path, other, same_ec)) return true;
  return same_ec && !spelled.empty() && fs::weakly_canonical(other, other_ec) == spelled && !other_ec;
}

fs::path spelled_canonically(const fs::path& path) {
  std::error_code ec;
  return fs::weakly_canonical(path, ec);
}

}  // namespace

std::optional<std::size_t> document_open_at(const Engine& engine, const fs::path& path,
                                            std::optional<std::size_t> except) {
  const fs::path spelled = spelled_canonically(path);
  for (std::size_t i = 0; i < engine.docs.size(); ++i) {
    if (except == i || !engine.docs[i].path) continue;
    if (same_file(path, spelled, *engine.docs[i].path)) return i;
  }
  return std::nullopt;
}

std::optional<std::string_view> held_file_at(const Engine& engine, const fs::path& path) {
  const fs::path spelled = spelled_canonically(path);
  if (engine.book && !engine.book->path.empty() &&
      same_file(path, spelled, path_from_utf8(engine.book->path)))
    return "the open book";
  if (engine.library && engine.library->path && same_file(path, spelled, *engine.library->path))
    return "the open library";
  return std::nullopt;
}

Result<void, CommandError> refuse_open_documents_file(const Engine& engine, const fs::path& target,
                                                      bool replaces_library) {
  if (const std::optional<std::string_view> held = held_file_at(engine, target);
      held && !(replaces_library && *held == "the open library"))
    return Err(CommandError::msg(cat("can't write to ", utf8::sanitize(utf8_from_path(target)), ": ", *held,
                                     " is that file; choose another name, or close it first")));
  const std::optional<std::size_t> open = document_open_at(engine, target, std::nullopt);
  if (!open) return {};
  return Err(CommandError::msg(cat("can't write to ", utf8::sanitize(utf8_from_path(target)),
                                   ": an open document (number ", *open + 1,
                                   ") is that file; choose another name, or close that document first")));
}

}  // namespace pm
