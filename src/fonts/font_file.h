#pragma once
// What a font file holds (its faces with their names and named instances),
// and the few catalogue facts of a face read from an open file without
// loading it whole.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fonts/font_types.h"

namespace pm {

struct FaceEntry {
  std::string family;
  std::string style;
  std::uint32_t face_index = 0;
  std::vector<VariationSetting> variations;
};

// One entry per usable face (named instances of a variable face each give
// one); never fails.
std::vector<FaceEntry> read_font_faces(std::span<const std::uint8_t> file);

// Family, style and CJK data of one face of a scanned file.
struct CatalogFacts {
  std::string family;
  std::string style;
  std::optional<std::string> localized_family;
  FontScriptClass script_class = 0;
};

// Exactly `length` bytes at `offset`, or none.
std::optional<std::vector<std::uint8_t>> read_file_range(std::FILE* file, std::uint64_t offset,
                                                         std::uint64_t length);
// Whether a file name ends in .ttf, .otf, .ttc or .otc (any ASCII case)
// after something: ".ttf" alone is no font file.
bool has_font_extension(const std::filesystem::path& path);
// At most `limit` bytes of a file; none (with the system's reason) when it
// cannot be opened or read.
std::optional<std::vector<std::uint8_t>> read_font_file(const std::filesystem::path& path,
                                                        std::uint64_t limit, std::string* error = nullptr);
std::optional<CatalogFacts> read_catalog_face(std::FILE* file, std::uint32_t face_offset);
std::vector<CatalogFacts> catalog_faces_of_file(std::FILE* file, std::span<const std::uint32_t> face_offsets);

using FontTable = std::pair<std::uint32_t, std::vector<std::uint8_t>>;
// An OpenType file made of these tables, or none.
std::optional<std::vector<std::uint8_t>> assemble_font_tables(std::vector<FontTable> tables);

// The rules work on one face of a font file (bytes, index).
FontScriptClass script_class_of_font(std::span<const std::uint8_t> file, std::uint32_t index);
std::pair<FontScriptClass, std::optional<std::string>> script_class_and_localized_family(
    std::span<const std::uint8_t> file, std::uint32_t index, std::string_view family);
FontScriptClass meta_language_class(std::span<const std::uint8_t> meta, std::uint32_t tag);
FontScriptClass language_tag_class(std::string_view tag);

}  // namespace pm
