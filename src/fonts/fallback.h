#pragma once
// Fallback faces for characters the chosen face lacks: the script lists,
// any loaded face, then families loaded on demand from the system scan; and
// the loaded-face list those loads add to.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "fonts/catalogue.h"

namespace pm {

FaceRef find_family(const FontSet& set, std::uint32_t ch, std::uint32_t exclude_face_id,
                    std::optional<std::string_view> language = std::nullopt);
FaceRef any_face_covering(const FontSet& set, std::uint32_t ch, std::uint32_t exclude_face_id);
bool face_covers_char(const FontFace& face, std::uint32_t ch);
bool family_loaded(const FontCatalogue& catalogue, std::string_view family);
bool load_catalogued_family(FontCatalogue& catalogue, std::string_view family);
FaceList faces_from_bytes(const FontCatalogue& catalogue, std::vector<std::uint8_t> bytes,
                          const FaceSource& source);
std::size_t add_loaded_faces(FontCatalogue& catalogue, const FaceList& faces);

}  // namespace pm
