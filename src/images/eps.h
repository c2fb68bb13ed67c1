#pragma once
// EPS files are never interpreted: placing one keeps its TIFF preview (DOS
// EPS) or a generated grey placeholder with a cross, sized from the bounding
// box in points.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "images/bytes.h"

namespace pm {

// llx, lly, urx, ury in PostScript points, llx < urx and lly < ury, finite.
using EpsBox = std::array<double, 4>;

struct EpsPreview {
  std::vector<std::uint8_t> bytes;  // the TIFF preview, or a PNG placeholder
  double width = 0;                 // points
  double height = 0;
};

bool is_eps(ByteView bytes);
// "%%HiResBoundingBox:" first, then "%%BoundingBox:", within the first
// 65536 bytes of the PostScript text.
std::optional<EpsBox> eps_bounding_box(ByteView bytes);
// The box of the first line that starts with `prefix` and holds exactly four
// decimal numbers forming a box.
std::optional<EpsBox> find_bounding_box_line(std::string_view text, std::string_view prefix);
std::optional<EpsPreview> eps_preview(ByteView bytes);

}  // namespace pm
