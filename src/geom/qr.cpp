#include "geom/qr.h"

#include <algorithm>
#include <optional>
#include <qrcodegen.hpp>

namespace pm {

namespace {

std::optional<qrcodegen::QrCode> encode(std::string_view text) {
  using qrcodegen::QrCode;
  using qrcodegen::QrSegment;
  try {
    // encodeText reads a C string; a text holding a NUL byte goes in byte
    // mode whole instead of stopping at the NUL.
    if (text.find('\0') == std::string_view::npos)
      return QrCode::encodeText(std::string(text).c_str(), QrCode::Ecc::MEDIUM);
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return QrCode::encodeSegments({QrSegment::makeBytes(bytes)}, QrCode::Ecc::MEDIUM);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

Result<PathData> qr_code_path(std::string_view text, const Rect& rect) {
  std::optional<qrcodegen::QrCode> code = encode(text);
  if (!code) return Err("too much content for a QR code");
  Rect r = normalized(rect);
  const int n = code->getSize();
  double side = std::min(r.width(), r.height());
  double m = side / (n + 4);
  double left = (r.x0 + r.x1) / 2 - side / 2 + 2 * m, top = (r.y0 + r.y1) / 2 - side / 2 + 2 * m;
  auto x_at = [&](int i) { return left + i * m; };
  auto y_at = [&](int row) { return top + row * m; };
  PathData path;
  for (int row = 0; row < n; ++row) {
    for (int i = 0; i < n;) {
      if (!code->getModule(i, row)) {
        ++i;
        continue;
      }
      int j = i;
      while (j < n && code->getModule(j, row)) ++j;
      SubPath sub;
      sub.closed = true;
      for (Point p : {Point{x_at(i), y_at(row)}, Point{x_at(j), y_at(row)}, Point{x_at(j), y_at(row + 1)},
                      Point{x_at(i), y_at(row + 1)}})
        sub.anchors.push_back(Anchor::corner(p));
      path.subpaths.push_back(std::move(sub));
      i = j;
    }
  }
  return path;
}

}  // namespace pm
