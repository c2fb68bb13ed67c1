#pragma once
// Fallback faces for characters the chosen face lacks, and for runs of them:
// the script lists, any loaded face, then families loaded on demand from the
// system scan; and the loaded-face list those loads add to.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "fonts/catalogue.h"

namespace pm {

FaceRef find_family(const FontSet& set, std::uint32_t ch, std::uint32_t exclude_face_id,
                    std::optional<std::string_view> language = std::nullopt);
// The first face, in the fallback order find_family walks, that maps every
// one of `chars` (a run of one script, each character once); null when no
// one face does, or when the characters would search different script lists.
FaceRef find_family_for_run(const FontSet& set, std::span<const std::uint32_t> chars,
                            std::uint32_t exclude_face_id,
                            std::optional<std::string_view> language = std::nullopt);
FaceRef any_face_covering(const FontSet& set, std::uint32_t ch, std::uint32_t exclude_face_id);
bool face_covers_char(const FontFace& face, std::uint32_t ch);
bool family_loaded(const FontCatalogue& catalogue, std::string_view family);
bool load_catalogued_family(FontCatalogue& catalogue, std::string_view family);
FaceList faces_from_bytes(const FontCatalogue& catalogue, std::vector<std::uint8_t> bytes,
                          const FaceSource& source);
std::size_t add_loaded_faces(FontCatalogue& catalogue, const FaceList& faces);

}  // namespace pm
