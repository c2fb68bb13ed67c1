#pragma once
// Catalogues and font bytes the font tests start from: the compiled-in fonts
// only, with no folder scanned.

#include <cstdint>
#include <memory>
#include <span>

#include "fonts/catalogue.h"

namespace pm::test {

inline std::unique_ptr<FontCatalogue> bare_catalogue() { return build_font_catalogue({}); }

// The file bytes of compiled-in font i.
inline std::span<const std::uint8_t> compiled_in_bytes(std::size_t i) {
  const auto& f = compiled_in_fonts()[i];
  return {f.data, f.size};
}

}  // namespace pm::test
