#pragma once
// Swatch exchange (ASE) files.

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"
#include "color/swatch.h"

namespace pm {

// The colour entries in file order (groups are not kept), or "the file ends
// early" / "not a swatch exchange file" / "the colour of "{name}" is not a
// finite number". Never a partial list.
Result<std::vector<Swatch>> read_ase_swatches(std::span<const std::uint8_t> bytes);

// The colour swatches that are neither locked nor hidden, in list order.
std::vector<std::uint8_t> write_ase_swatches(std::span<const Swatch> swatches);

}  // namespace pm
