#pragma once
// A folder of the temporary area that only the current user can reach, for
// copies of document content handed to other programs. On a shared
// temporary folder anyone may create entries, so the folder is made without
// following a symbolic link and refused when it is a link, not a folder or
// someone else's.

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace pm::platform {

// The folder `name` in the temporary folder, made for the current user
// alone (mode 0700 where modes exist; the user's id is appended to the name
// on a temporary folder shared by all users). The error text names the
// folder: "{folder}: {reason}".
Result<std::filesystem::path> private_temp_folder(std::string_view name);

// Makes `dir` (its parents as usual) and checks it as above: a real folder,
// owned by the user, reachable by nobody else (a wider mode is narrowed).
Result<void> make_private_folder(const std::filesystem::path& dir);

}  // namespace pm::platform
