#pragma once
// Shared between the font modules; not for other folders.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fonts/face.h"

struct hb_blob_t;

namespace pm::internal {

// A HarfBuzz blob over the face data's bytes (the data must outlive it).
hb_blob_t* blob_of(const FontData& data);
std::pair<double, double> compute_ideographic_em_box(const FontFace& face);
// At most `limit` bytes of a file; none (with the system's reason) when it
// cannot be opened or read.
std::optional<std::vector<std::uint8_t>> read_font_file(const std::filesystem::path& path, std::uint64_t limit,
                                                        std::string* error = nullptr);

}  // namespace pm::internal
