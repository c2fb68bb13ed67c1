#include "engine/kestrova/image_files.h"

#include <algorithm>
#include <filesystem>

#include "base/strings.h"
#include "base/utf8.h"
#include "engine/kestrova/natural_order.h"
#include "images/picture_kinds.h"

namespace pm {

// The picture table's image kinds (not the documents of pages).
bool is_image_file_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name == "..") return false;
  const PictureKind* kind = picture_kind_named(name);
  return kind && !kind->pages;
}

Result<std::vector<std::string>, CommandError> list_folder_images(const std::string& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(path_from_utf8(folder), ec), end;
  if (ec) return Err(CommandError::msg(cat(folder, ": ", ec.message())));
  std::vector<std::string> names;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code kind;
    if (it->is_symlink(kind) || !it->is_regular_file(kind)) continue;
    const std::string name = utf8::sanitize(utf8_from_path(it->path().filename()));
    if (name.starts_with('.') || !is_image_file_name(name)) continue;
    names.push_back(name);
  }
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return natural_less(a, b); });
  std::vector<std::string> out;
  for (const std::string& n : names)
    out.push_back(utf8::sanitize(utf8_from_path(path_from_utf8(folder) / path_from_utf8(n))));
  return out;
}

}  // namespace pm
