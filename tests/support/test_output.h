#pragma once
// Where a test puts a file kept for a person to look at after the run (a
// rendered page, a screenshot): a folder beside the test program, inside
// the build folder, so that nothing is left in the system's temporary
// folder and two builds on one machine never write the same name.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace pm::test {

// `<the test program's folder>/test-output/<name>`, made when missing.
inline std::filesystem::path kept_output_folder(std::string_view name) {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path base =
      ec || program.empty() ? std::filesystem::current_path() / "build" : program.parent_path();
  const std::filesystem::path folder = base / "test-output" / std::filesystem::path(name);
  std::filesystem::create_directories(folder, ec);
  return folder;
}

// `name` in that folder, with whatever stood there removed first (a link
// planted there is removed, not written through).
inline std::filesystem::path kept_output_file(std::string_view folder, std::string_view name) {
  const std::filesystem::path file = kept_output_folder(folder) / std::filesystem::path(name);
  std::error_code ec;
  std::filesystem::remove(file, ec);
  return file;
}

}  // namespace pm::test
