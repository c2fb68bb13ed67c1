#pragma once
// The image files the edition imports one page per image.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "engine/command_error.h"

namespace pm {

// The image files of a folder (regular files with an image extension, not
// hidden), in the natural order of their names.
Result<std::vector<std::string>, CommandError> list_folder_images(const std::string& folder);
bool is_image_file_name(std::string_view name);

}  // namespace pm
