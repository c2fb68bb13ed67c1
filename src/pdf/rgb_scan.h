#pragma once
// Which pages of a finished PDF use device RGB: colour operators, named RGB
// colour spaces, inline and XObject images, shadings and transparency
// groups, followed through forms, soft masks and tiling patterns. RGB under
// resources that define DefaultRGB is colour-managed and not reported. Only
// a file whose output intent is CMYK is scanned.

#include <cstddef>
#include <string>
#include <vector>

#include "pdf/writer.h"

namespace pm::pdf {

struct RgbFinding {
  // "RGB fills or strokes", "an RGB inline image",
  // "an RGB image (object 12, 640 × 480 px)", "RGB gradients",
  // "a transparency group blending in RGB"
  std::string text;
  std::vector<std::size_t> pages;  // 1-based, ascending
};

struct RgbScanOutcome {
  enum class Status {
    Unreadable,    // the PDF reader could not open the file
    NoCmykIntent,  // nothing was scanned
    Scanned,
  };
  Status status = Status::NoCmykIntent;
  // In order of first appearance over the pages; empty unless scanned.
  std::vector<RgbFinding> findings;
};

RgbScanOutcome scan_pdf_for_rgb(const Bytes& bytes);

// "RGB fills or strokes on pages 2, 5: under a CMYK output intent RGB needs
// an ICC profile" (the first ten pages listed).
std::string rgb_finding_message(const RgbFinding& finding);

}  // namespace pm::pdf
