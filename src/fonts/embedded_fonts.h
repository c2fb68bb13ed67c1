#pragma once
// The font files built into the program (see cmake/EmbedFonts.cmake), in the
// order of the compiled-in font table.

#include <cstddef>

namespace pm::embedded {

struct FontBytes {
  const unsigned char* begin;
  const unsigned char* end;
};

inline constexpr std::size_t kFontFileCount = 18;
extern const FontBytes font_files[kFontFileCount];

}  // namespace pm::embedded
