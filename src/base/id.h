#pragma once
#include <cstdint>

namespace pm {
// Items, stories, spreads and assets are numbered from the document's nextId.
using Id = std::uint64_t;
}  // namespace pm
