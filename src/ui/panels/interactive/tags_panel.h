#pragma once
// The Tags panel: the document's XML tags (new, delete, tag or untag the
// selected frames or text), the tag markers switch, the structure in
// reading order with a click to select each element, the DTD (load,
// validate, delete) and the XML export and import. It keeps the new-tag
// field under "new_tag_name" and the last validation's problems under
// "dtd_problems" in the toolkit's memory.

#include <cstdint>
#include <string>

#include "base/json/value.h"

namespace pm {

struct UiApp;

void show_tags_panel(UiApp& app);

// The text of a structure row: two spaces, the tag in angle brackets, a
// space and the first 40 characters of the element's text.
std::string tags_element_row_text(const json::Value& element);

// How often the structure was asked of the engine (the panel keeps the
// answer per document revision).
std::uint64_t tags_structure_queries();

}  // namespace pm
