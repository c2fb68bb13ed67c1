#include "engine/cmd/shared/open_documents.h"

#include <system_error>

#include "base/strings.h"
#include "base/utf8.h"
#include "engine/engine.h"

namespace pm {

namespace fs = std::filesystem;

std::optional<std::size_t> document_open_at(const Engine& engine, const fs::path& path,
                                            std::optional<std::size_t> except) {
  std::error_code ec;
  const fs::path spelled = fs::weakly_canonical(path, ec);
  for (std::size_t i = 0; i < engine.docs.size(); ++i) {
    if (except == i || !engine.docs[i].path) continue;
    const fs::path& other = *engine.docs[i].path;
    std::error_code same_ec, other_ec;
    if (fs::equivalent(path, other, same_ec)) return i;
    // A file not written yet, or gone since: the names alone.
    if (same_ec && !spelled.empty() && fs::weakly_canonical(other, other_ec) == spelled && !other_ec)
      return i;
  }
  return std::nullopt;
}

Result<void, CommandError> refuse_open_documents_file(const Engine& engine, const fs::path& target) {
  const std::optional<std::size_t> open = document_open_at(engine, target, std::nullopt);
  if (!open) return {};
  return Err(CommandError::msg(cat("can't write to ", utf8::sanitize(utf8_from_path(target)),
                                   ": an open document (number ", *open + 1,
                                   ") is that file; choose another name, or close that document first")));
}

Result<void, CommandError> refuse_open_documents_path(const Engine& engine, const json::Value& args) {
  const json::Value* path = args.is_object() ? args.find("path") : nullptr;
  if (!path || !path->is_string() || path->as_string().empty()) return {};
  return refuse_open_documents_file(engine, path_from_utf8(path->as_string()));
}

}  // namespace pm
