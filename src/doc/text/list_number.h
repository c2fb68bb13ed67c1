#pragma once
// List numbers in each number style.

#include <cstdint>
#include <string>

#include "doc/enums.h"

namespace pm {

std::string format_list_number(NumberStyle style, std::uint32_t n);

}  // namespace pm
