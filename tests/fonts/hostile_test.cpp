// Hostile font bytes: truncated files, random bytes, damaged tables and a
// collection claiming 300 faces go through every reader. Nothing may crash
// or read outside the buffer: each buffer is allocated at its exact size, so
// the "asan" preset's AddressSanitizer build catches any read past its end.

#include <cstdio>
#include <random>

#include "fixtures.h"
#include "fonts/catalogue.h"
#include "fonts/catalogue_fixtures.h"
#include "fonts/fallback.h"
#include "fonts/folder_fonts.h"
#include "fonts/font_file.h"
#include "fonts/font_lists.h"
#include "fonts/glyphs.h"

namespace pm {
namespace {

using Buf = std::vector<std::uint8_t>;

// Runs every reader over the bytes; returns the number of faces listed.
std::size_t exercise(const Buf& bytes) {
  FontData data = FontData::owned(Buf(bytes.begin(), bytes.end()));
  auto entries = read_font_faces(data.bytes());
  std::vector<std::uint32_t> indices = {0, 1};
  for (const auto& e : entries) indices.push_back(e.face_index);
  for (std::uint32_t index : indices) {
    std::vector<VariationSetting> vars;
    if (index == 1) vars = {{font_tag("wght"), 650}, {font_tag("slnt"), -12}};
    FaceRef face = build_face(data, FaceSource{}, index, "Hostile", "Regular", vars);
    if (!face) continue;
    for (char32_t c : {U'A', U'a', U'é', U'中', char32_t(0x1F600)}) {
      std::uint32_t g = glyph_for_char(*face, c);
      (void)glyph_advance(*face, g);
      (void)build_glyph_outline(*face, g);
      (void)is_mark_glyph(*face, g);
      (void)face_covers_char(*face, c);
    }
    for (std::uint32_t g : {0u, 1u, 2u, 100u, 65535u, 1000000u}) {
      (void)build_glyph_outline(*face, g);
      (void)is_mark_glyph(*face, g);
      VerticalMetrics vm = vertical_metrics(*face);
      (void)vertical_origin(vm, *face, g);
      (void)vertical_advance(vm, g);
    }
    (void)notdef_box_outline(*face);
    (void)face->bmp_coverage();
    (void)face->ideographic_em_box();
    (void)face->script_class();
    (void)face_character_map(*face);
    (void)face_embedding_restricted(*face);
  }
  // The scan's reader works on an open file.
  std::FILE* file = std::tmpfile();
  if (file) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    for (std::uint32_t off : {0u, 12u, 0xFFFFFFF0u}) (void)read_catalog_face(file, off);
    std::fclose(file);
  }
  return entries.size();
}

TEST(HostileFonts, TruncatedFiles) {
  for (std::size_t font : {0u, 13u, 15u, 17u}) {
    auto full = test::compiled_in_bytes(font);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n < 400; ++n) lengths.push_back(n);
    for (std::size_t n = 400; n < full.size(); n += full.size() / 97) lengths.push_back(n);
    for (std::size_t n : lengths) exercise(Buf(full.begin(), full.begin() + std::ptrdiff_t(n)));
    EXPECT_GT(exercise(Buf(full.begin(), full.end())), 0u);
  }
}

TEST(HostileFonts, RandomAndDamagedBytes) {
  std::mt19937 rng(1234);
  for (int i = 0; i < 300; ++i) {
    Buf b(std::uniform_int_distribution<std::size_t>(0, 4096)(rng));
    for (auto& x : b) x = std::uint8_t(rng());
    if (b.size() >= 4 && i % 3 == 0) test::set32(b, 0, i % 2 ? 0x00010000 : font_tag("ttcf"));
    if (b.size() >= 6 && i % 3 == 0) test::set16(b, 4, 8);
    exercise(b);
  }
  // Damage real files: the table directory and table contents.
  for (std::size_t font : {0u, 13u, 14u}) {
    auto full = test::compiled_in_bytes(font);
    for (int round = 0; round < 40; ++round) {
      Buf b(full.begin(), full.end());
      std::size_t dir = 12 + 16 * ((b[4] << 8) | b[5]);
      for (int k = 0; k < 24; ++k) {
        std::size_t at = round % 2 ? std::uniform_int_distribution<std::size_t>(0, dir - 1)(rng)
                                   : std::uniform_int_distribution<std::size_t>(0, b.size() - 1)(rng);
        b[at] = std::uint8_t(rng());
      }
      exercise(b);
    }
  }
}

// A collection whose header claims 300 faces, each offset naming the same
// member font.
Buf collection_of_300(bool whole_offset_array) {
  auto member = test::compiled_in_bytes(16);
  std::uint32_t count = 300;
  Buf b;
  test::put32(b, font_tag("ttcf"));
  test::put32(b, 0x00010000);
  test::put32(b, count);
  if (!whole_offset_array) {
    test::put32(b, 16);
    return b;
  }
  std::uint32_t at = 12 + 4 * count;
  for (std::uint32_t i = 0; i < count; ++i) test::put32(b, at);
  b.insert(b.end(), member.begin(), member.end());
  std::uint32_t n = (member[4] << 8) | member[5];
  for (std::uint32_t t = 0; t < n; ++t) {
    std::size_t r = at + 12 + 16 * t + 8;
    std::uint32_t off = (std::uint32_t(b[r]) << 24) | (b[r + 1] << 16) | (b[r + 2] << 8) | b[r + 3];
    test::set32(b, r, off + at);
  }
  return b;
}

TEST(HostileFonts, CollectionClaiming300Faces) {
  Buf whole = collection_of_300(true);
  EXPECT_EQ(read_font_faces(whole).size(), 300u);
  EXPECT_EQ(exercise(collection_of_300(false)), 0u);
  for (std::size_t n : {12u, 100u, 1212u, 1300u})
    exercise(Buf(whole.begin(), whole.begin() + std::ptrdiff_t(n)));

  // The system scan reads at most 256 faces of it, all with the file's path.
  auto dir = std::filesystem::temp_directory_path() / ("pm-ttc-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(dir);
  {
    std::FILE* f = std::fopen((dir / "many.ttc").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(whole.data(), 1, whole.size(), f);
    std::fclose(f);
    Buf cut = collection_of_300(false);
    f = std::fopen((dir / "cut.ttc").c_str(), "wb");
    std::fwrite(cut.data(), 1, cut.size(), f);
    std::fclose(f);
  }
  auto cat = build_font_catalogue({dir});
  ensure_scanned(*cat);
  const auto entries = cat->entries.copy();
  EXPECT_EQ(entries.size(), 256u);
  for (const auto& e : entries) EXPECT_EQ(e.path.filename(), "many.ttc");
  auto r = load_folder_fonts(*cat, dir);
  EXPECT_EQ(r.warnings, (std::vector<std::string>{"cut.ttc: not a font Pressmere can read"}));
  EXPECT_EQ(r.face_count, 1u);  // 300 faces of one family and style
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pm
