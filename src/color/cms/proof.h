#pragma once
// Soft proofing: a 17 × 17 × 17 table from display RGB to proofed display RGB.

#include <array>
#include <cstddef>

#include "base/shared.h"
#include "color/cms/engine.h"
#include "color/settings.h"

namespace pm {

struct ProofLut {
  static constexpr std::size_t kSize = 17;  // entries per axis, steps of 0.0625
  // Index (r × 17 + g) × 17 + b.
  std::array<Rgb3, kSize * kSize * kSize> entries{};
};

// The table for the engine's settings and the set-up, cached process-wide:
// the same settings give the same shared table.
Shared<ProofLut> proof_lut(const ColorEngine& engine, const ProofSetup& setup);

// Trilinear look-up; inputs are clamped to 0..1.
Rgb3 apply_proof_lut(const ProofLut& lut, Rgb3 rgb);

}  // namespace pm
