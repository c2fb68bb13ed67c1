#ifdef _WIN32
#include <windows.h>

#include <vector>

#include "base/utf8.h"
#include "platform/dirs.h"

namespace pm::platform {

std::optional<std::string> env(std::string_view name) {
  std::wstring wname = path_from_utf8(name).wstring();
  DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::vector<wchar_t> buf(n);
  GetEnvironmentVariableW(wname.c_str(), buf.data(), n);
  return utf8_from_path(std::filesystem::path(std::wstring(buf.data())));
}

std::optional<std::filesystem::path> app_data_dir() {
  auto v = env("APPDATA");
  if (!v || v->empty()) return std::nullopt;
  return path_from_utf8(*v);
}

std::optional<std::filesystem::path> app_state_dir() { return app_data_dir(); }

std::optional<std::filesystem::path> documents_dir() { return std::nullopt; }

std::filesystem::path temp_dir() {
  std::error_code ec;
  auto p = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path(L"C:\\Windows\\Temp") : p;
}

std::vector<std::filesystem::path> font_dirs() {
  // A variable set but empty joins onto an empty path: a folder relative to
  // the working folder.
  std::vector<std::filesystem::path> out;
  const auto windir = env("WINDIR");
  out.push_back((windir ? path_from_utf8(*windir) : std::filesystem::path(L"C:\\Windows")) / "Fonts");
  if (auto local = env("LOCALAPPDATA"))
    out.push_back(path_from_utf8(*local) / "Microsoft" / "Windows" / "Fonts");
  return out;
}

}  // namespace pm::platform
#endif
