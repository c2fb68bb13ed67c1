#include "engine/cmd/shared/open_documents.h"

#include <system_error>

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

}  // namespace pm
