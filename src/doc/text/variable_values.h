#pragma once
// Page labels from the document's sections, and the values of its text
// variables.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pm {

struct Document;

// The page's number within its section (continuing the numbering of the
// page before when the section sets no start).
std::uint32_t page_number(const Document& doc, std::size_t page);
// The page's label: the number in its section's style, with the prefix when
// the section includes it; page + 1 without a section.
std::string section_page_label(const Document& doc, std::size_t page);

// The text of variable `index` on `page` (none: page 0), before and after
// included; none for an index out of range or a running header, which
// composition fills in.
std::optional<std::string> text_variable_text(const Document& doc, std::size_t index,
                                              std::optional<std::size_t> page);
// What variable `index` shows where no page is known, as a writer of text
// without a layout puts it in the marker's place: its text, a running
// header's texts around its value, nothing for an index out of range.
std::string text_variable_shown(const Document& doc, std::size_t index);

}  // namespace pm
