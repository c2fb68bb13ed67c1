// The natural size of a placed graphic, whatever its kind.

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "images/bytes.h"
#include "images/pdf.h"
#include "images/sniff.h"
#include "images/svg.h"

namespace pm {

std::optional<std::pair<std::uint32_t, std::uint32_t>> graphic_natural_size(ByteView bytes) {
  auto clamp_side = [](double v) -> std::uint32_t {
    double r = std::round(v);
    if (!(r >= 1.0)) return 1;
    return r >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(r);
  };
  if (bytes.size() >= 4 && starts_with(bytes, "%PDF")) {
    auto s = pdf_page_size(bytes, 0);
    if (!s) return std::nullopt;
    return std::pair{clamp_side(s->first), clamp_side(s->second)};
  }
  if (looks_like_svg(bytes)) {
    auto tree = parse_svg(bytes);
    if (!tree) return std::nullopt;
    return std::pair{clamp_side(tree->width() * 0.75), clamp_side(tree->height() * 0.75)};
  }
  auto px = image_pixel_size(bytes);
  if (!px) return std::nullopt;
  return std::pair{px->width, px->height};
}

}  // namespace pm
