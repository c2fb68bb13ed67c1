// Damaged font files: each mutant of a real font lists its faces, builds a
// face or refuses it, and answers glyph and shaping queries, never reading
// outside its bytes. Edits land in the tables the readers parse (everything
// before the glyph outlines), where damage is most likely to be read.

#include <gtest/gtest.h>

#include <cmath>

#include "fonts/catalogue.h"
#include "fonts/font_file.h"
#include "fonts/glyphs.h"
#include "fonts/shape.h"
#include "support/mutate.h"

namespace pm {
namespace {

std::uint32_t be32(std::string_view b, std::size_t at) {
  auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}

// Where the table with this tag starts; the file's size when it has none.
std::size_t start_of_table(std::string_view font, std::uint32_t tag) {
  const std::size_t tables = static_cast<std::size_t>(static_cast<unsigned char>(font[4]) << 8 |
                                                      static_cast<unsigned char>(font[5]));
  for (std::size_t t = 0; t < tables; ++t)
    if (be32(font, 12 + 16 * t) == tag) return be32(font, 12 + 16 * t + 8);
  return font.size();
}

void exercise(std::string_view bytes, std::size_t index) {
  FontData data = FontData::owned(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  std::vector<FaceEntry> entries = read_font_faces(data.bytes());
  std::vector<std::uint32_t> faces{0};
  for (const FaceEntry& e : entries) {
    EXPECT_TRUE(utf8::is_valid(e.family) && utf8::is_valid(e.style)) << "mutant " << index;
    faces.push_back(e.face_index);
  }
  for (std::uint32_t f : faces) {
    FaceRef face = build_face(data, FaceSource{}, f, "Mutant", "Regular", {});
    if (!face) continue;
    EXPECT_TRUE(std::isfinite(face->units_per_em) && face->units_per_em > 0) << "mutant " << index;
    EXPECT_TRUE(std::isfinite(face->ascent) && std::isfinite(face->descent)) << "mutant " << index;
    for (char32_t c : {U'A', U'g', U'0', U'\u00E9', U'\u2014'}) {
      const std::uint32_t g = glyph_for_char(*face, c);
      (void)glyph_advance(*face, g);
      (void)build_glyph_outline(*face, g);
      (void)is_mark_glyph(*face, g);
    }
    const std::string_view text = "Office fi -> 1/2 \xC3\xA9t\xC3\xA9";
    for (const ShapedGlyph& g : shape_horizontal(*face, text, {}, false, RunContext{}))
      EXPECT_LT(g.cluster, text.size()) << "mutant " << index;
    (void)face->bmp_coverage();
    (void)face->script_class();
    (void)notdef_box_outline(*face);
  }
}

TEST(FontMutation, EachMutantGivesAFaceOrNone) {
  const CompiledInFont& mono = compiled_in_fonts()[16];
  ASSERT_EQ(mono.family, "Space Mono");
  const std::string_view valid(reinterpret_cast<const char*>(mono.data), mono.size);
  const std::size_t glyf = start_of_table(valid, font_tag("glyf"));
  ASSERT_LT(glyf, valid.size());
  ASSERT_EQ(read_font_faces(test::byte_span(valid)).size(), 1u);
  test::for_each_mutant(
      valid, 0xF0, [](std::string_view m, std::size_t i) { exercise(m, i); }, test::MutationRange{0, glyf});
}

}  // namespace
}  // namespace pm
