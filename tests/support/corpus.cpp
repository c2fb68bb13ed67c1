#include "support/corpus.h"

#include <fstream>
#include <sstream>

namespace pm::test {

std::optional<std::filesystem::path> corpus_dir() {
  // Tests run from the project root (CTest's working directory).
  for (auto base : {std::filesystem::current_path(), std::filesystem::path(PM_SOURCE_DIR)}) {
    auto p = base / ".." / "shared" / "corpus";
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) return std::filesystem::weakly_canonical(p, ec);
  }
  return std::nullopt;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace pm::test
