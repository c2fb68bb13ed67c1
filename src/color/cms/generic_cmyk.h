#pragma once
// The generic CMYK profile of the program, made from a parametric press
// model rather than shipped as a file.

#include <cstdint>
#include <vector>

namespace pm {

// The generic CMYK ICC profile ("Pressmere Generic CMYK (SWOP-like)"): built
// once per process, then shared read-only; every call returns the same bytes.
const std::vector<std::uint8_t>& build_generic_cmyk_profile();

}  // namespace pm
