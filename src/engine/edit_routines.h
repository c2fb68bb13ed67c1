#pragma once
// Small routines that the runner and several command families share:
// anchoring page items in story text, counting the items on a page, and
// finding a style name no other style of its kind bears.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/result.h"
#include "doc/document.h"
#include "engine/command_error.h"

namespace pm {

// Inserts each item, moved so that its bounds start at its own origin, as
// one anchored-object marker at the offset (clamped to the text, on a
// character start), in order; the offset after the last marker. "no such
// story {id}" before anything changes.
Result<std::uint64_t, CommandError> insert_anchored_items(Document& doc, Id story, std::uint64_t offset,
                                                          std::vector<Item> items,
                                                          const AnchorPosition& position);

// The top-level items of `spreads` (a run of doc.spreads) whose page, the
// one under the horizontal centre of their bounds, is the absolute page
// `page`. Groups count once.
std::size_t count_items_on_page(const Document& doc, std::span<const Shared<Spread>> spreads,
                                std::size_t page);

enum class StyleNameKind : std::uint8_t { Paragraph, Character };
// The wanted name when no style of that kind bears it exactly, else the
// first free "{wanted} {n}" for n = 2, 3, ...
std::string unique_style_name(const Document& doc, StyleNameKind kind, std::string_view wanted);

}  // namespace pm
