#pragma once
// Proofed display colours over rendered pixels.

#include <cstdint>

#include "color/cms/proof.h"
#include "color/settings.h"
#include "images/pixmap.h"

namespace pm {

// Every pixel of the range with alpha above 0 through the table, alpha kept.
void proof_pixels(Pixmap& pixmap, const ProofLut& lut, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                  std::uint32_t y1);

// The whole pixmap through the table of the given proof set-up.
void soft_proof_pixmap(Pixmap& pixmap, const ProofSetup& setup);

}  // namespace pm
