#pragma once
// Swatch exchange (ASE) files.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "color/swatch.h"

namespace pm {

// The colour entries in file order (groups are not kept), or "the file ends
// early" / "not a swatch exchange file" / "the colour of "{name}" is not a
// finite number". Never a partial list. A lone surrogate of a name is
// U+FFFD; `given_names`, when asked for, gains each name as the file gives
// it (a lone surrogate as the three bytes that would encode it), for the
// load to look up and keep one of a kind (doc/text/outside_names.h).
Result<std::vector<Swatch>> read_ase_swatches(std::span<const std::uint8_t> bytes,
                                              std::vector<std::string>* given_names = nullptr);

// The colour swatches that are neither locked nor hidden, in list order.
std::vector<std::uint8_t> write_ase_swatches(std::span<const Swatch> swatches);

}  // namespace pm
