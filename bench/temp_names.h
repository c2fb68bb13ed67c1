#pragma once
// Names for a benchmark's temporary files and folders, made under the
// temporary folder the environment gives (TMPDIR), as mkdtemp and mkstemp
// want them: the returned buffer ends in "XXXXXX" and is filled in place.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace pm::bench {

inline std::vector<char> temp_template(const std::string& stem) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec || dir.empty()) dir = "/tmp";
  const std::string name = (dir / (stem + "_XXXXXX")).string();
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  return buffer;
}

}  // namespace pm::bench
