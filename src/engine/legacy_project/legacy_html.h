#pragma once
// The small HTML dialect in which the older edition kept its stories: one
// <p> element per paragraph with a few inline tags and CSS declarations. A
// tolerant scanner, not an HTML parser: it never fails and drops what it
// does not know.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/legacy_project/legacy_convert.h"

namespace pm {

std::vector<LegacyParagraph> legacy_html_to_paragraphs(std::string_view html);
// The paragraphs the story's text will make, counted without building them.
std::size_t legacy_html_paragraph_count(std::string_view html);
std::string decode_html_entities(std::string_view text);
std::optional<std::string> css_declaration_value(std::string_view declarations, std::string_view property);
std::optional<std::string> html_attribute_value(std::string_view tag, std::string_view name);
// Without the characters of the Unicode White_Space property at both ends.
std::string_view legacy_trim_white_space(std::string_view text);

}  // namespace pm
