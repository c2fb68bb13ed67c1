#pragma once
// List numbers in each number style.

#include <cstdint>
#include <string>

#include "doc/enums.h"
// Until every caller of the language functions includes doc/language.h.
#include "doc/language.h"

namespace pm {

std::string format_list_number(NumberStyle style, std::uint32_t n);

}  // namespace pm
