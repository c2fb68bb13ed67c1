#pragma once
// The margins of a dialog section: the fields named by the section's prefix
// followed by "Top", "Bottom", "Inside" or "Outside".

#include <cstddef>
#include <string_view>

#include "base/json/value.h"

namespace pm {

// The number in the field of the side (0 top, 1 bottom, 2 inside, 3
// outside); 0 when the dialog has no such field or it holds no number, and
// for a side index past 3.
double read_margin_field(const json::Value& fields, std::string_view prefix, std::size_t side);

}  // namespace pm
