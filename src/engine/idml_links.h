#pragma once
// The loaders through which an IDML import reads the files a package links.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "idml/import/import_context.h"

namespace pm {

// The IDML link loaders. The plain one reads each link exactly where it
// points. The searching one also looks inside `base` (the package's folder)
// and its Links folder, by the link's own safe components only, and records
// in `found` the absolute path that answered each link text.
IdmlLinkResolver plain_idml_link_resolver();
IdmlLinkResolver searching_idml_link_resolver(std::optional<std::filesystem::path> base,
                                              std::map<std::string, std::string>& found);

}  // namespace pm
