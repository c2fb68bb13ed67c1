#pragma once
// The colour engine: the working RGB and CMYK spaces with their transforms.
// An engine never changes once built; the process-wide one is swapped under a
// read-write lock, so a reference taken from color_engine() stays valid and
// consistent while it is used.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/shared.h"
#include "color/color.h"
#include "color/settings.h"

namespace pm {

class ColorEngine {
 public:
  // Looks each profile up among the built-in and registered ones; fails for
  // an unknown name or a profile of the wrong colour space.
  static Result<Shared<ColorEngine>> build(const ColorSettings& settings);
  ~ColorEngine();
  ColorEngine(const ColorEngine&) = delete;
  ColorEngine& operator=(const ColorEngine&) = delete;

  const ColorSettings& settings() const;
  bool rgb_is_srgb() const;
  bool cmyk_is_uncalibrated() const;

  // Working RGB to display sRGB.
  Rgb3 rgb_to_srgb(float r, float g, float b) const;
  // Working CMYK (0..1) to display sRGB.
  Rgb3 cmyk_to_srgb(float c, float m, float y, float k) const;
  // Display sRGB to working CMYK (0..1).
  Cmyk4 srgb_to_cmyk(float r, float g, float b) const;
  // CIE L*a*b* (D50), relative colorimetric.
  Lab3 rgb_to_lab(float r, float g, float b) const;
  Lab3 cmyk_to_lab(float c, float m, float y, float k) const;
  Lab3 srgb_to_lab(float r, float g, float b) const;

  // Straight 8-bit sRGB pixels with alpha (R, G, B, A) to working CMYK with
  // alpha (C, M, Y, K, A); alpha is copied. Sizes are in pixels.
  void srgba8_to_cmyka8(const std::uint8_t* rgba, std::uint8_t* cmyka, std::size_t pixels) const;

  struct Impl;

 private:
  explicit ColorEngine(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The process-wide engine (built with the default settings on first use),
// taken under the read lock.
Shared<ColorEngine> color_engine();
// A copy of the process-wide engine's settings.
ColorSettings current_color_settings();
// Builds an engine from the settings and installs it as the process-wide one
// under the write lock; on failure the previous engine stays.
Result<void> load_color_profile(const ColorSettings& settings);

}  // namespace pm
