#pragma once
// Moving the object selection through the stacking order, out of and into
// frames and groups and among group members; and converting item shapes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "doc/item.h"
#include "engine/command.h"
#include "geom/path.h"

namespace pm {

// Gives the item the named outline fitted to its path's bounds; the message
// when the name is unknown or the item (a text frame) cannot take it, the
// item then unchanged.
Result<void> convert_item_shape(Item& item, std::string_view to, std::uint32_t sides, double inset);

std::vector<CommandSpec> register_select_commands();

}  // namespace pm
