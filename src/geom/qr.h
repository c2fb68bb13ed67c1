#pragma once
// QR codes as paths.

#include <string_view>

#include "base/result.h"
#include "geom/path.h"

namespace pm {

// The QR code of the text's bytes (medium error correction, raised when the
// version allows) in the square of side min(width, height) centred in the
// rectangle, with a quiet zone of two modules: one closed four-corner subpath
// per horizontal run of dark modules, rows from the top, runs from the left.
// Fails when the text fits no QR code version.
Result<PathData> qr_code_path(std::string_view text, const Rect& rect);

}  // namespace pm
