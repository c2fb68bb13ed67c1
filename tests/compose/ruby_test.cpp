#include "compose/ruby.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fonts/fallback.h"
#include "fonts/glyphs.h"
#include "geom/path.h"

namespace pm {
namespace {

const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu";

FontSet dejavu_fonts() {
  static auto cat = build_font_catalogue({kDejaVuDir});
  return FontSet{cat.get(), nullptr};
}

const FontFace& base_face() { return static_face_ref(compiled_in_default_face()); }

RunStyle style(std::optional<std::string> ruby, bool kenten = false, std::string mark = "") {
  RunStyle s;
  s.size = 20;
  s.ruby = std::move(ruby);
  s.kenten = kenten ? 1 : 0;
  s.kentenCharacter = std::move(mark);
  return s;
}

// Base clusters `width` wide from x, one per style index, three bytes each.
std::vector<GlyphCluster> base_line(double x, double width, std::vector<std::uint32_t> styles) {
  std::vector<GlyphCluster> line;
  std::uint64_t offset = 0;
  for (std::uint32_t s : styles) {
    GlyphCluster g;
    g.face = &base_face();
    g.x = x;
    g.width = width;
    g.xScale = g.yScale = 20 / base_face().units_per_em;
    g.textStart = offset;
    g.textLength = 3;
    g.glyph = glyph_for_char(base_face(), 'a');
    g.styleIndex = s;
    line.push_back(g);
    x += width;
    offset += 3;
  }
  return line;
}

std::vector<GlyphCluster> annotations(const std::vector<GlyphCluster>& line, std::size_t base_count) {
  return {line.begin() + std::ptrdiff_t(base_count), line.end()};
}

TEST(Ruby, LinesWithoutAnnotationsAreLeftAlone) {
  const std::vector<RunStyle> styles = {style(std::nullopt), style(std::string())};
  auto line = base_line(0, 10, {0, 1, 7});
  const auto before = line;
  apply_ruby_and_kenten(dejavu_fonts(), styles, line, false);
  EXPECT_EQ(line, before);
}

TEST(Ruby, SpreadOverANarrowerBaseOrCentredOverAWiderOne) {
  struct Case {
    const char* name;
    std::string ruby;
    double x, width;
    std::size_t bases;
  };
  const std::vector<Case> cases = {
      {"one glyph over three wide bases", "a", 0, 10, 3},
      {"three glyphs over two bases", "abc", 50, 40, 2},
      {"a long reading over a short base", "abcdefghij", 100, 10, 3},
  };
  for (const Case& c : cases) {
    const std::vector<RunStyle> styles = {style(c.ruby)};
    auto line = base_line(c.x, c.width, std::vector<std::uint32_t>(c.bases, 0));
    const AnnotationGlyphs ruby = shape_annotation_text(line[0], c.ruby, 10, 20);
    apply_ruby_and_kenten(dejavu_fonts(), styles, line, false);
    const auto added = annotations(line, c.bases);
    ASSERT_EQ(added.size(), ruby.glyphs.size()) << c.name;
    const double lo = c.x, hi = c.x + c.width * double(c.bases), v = ruby.advance;
    for (std::size_t k = 0; k < added.size(); ++k) {
      const double shift =
          hi - lo > v ? lo + (double(k) + 0.5) * (hi - lo - v) / double(added.size()) : (lo + hi - v) / 2;
      EXPECT_DOUBLE_EQ(added[k].x, ruby.glyphs[k].x + shift) << c.name << " glyph " << k;
      EXPECT_DOUBLE_EQ(added[k].yOffset, -(0.88 * 20 + 0.2 * 10)) << c.name;
      EXPECT_EQ(added[k].textLength, 0u) << c.name;
      EXPECT_EQ(added[k].textStart, 0u) << c.name;
      EXPECT_DOUBLE_EQ(added[k].xScale, 10 / base_face().units_per_em) << c.name;
    }
  }
}

TEST(Ruby, GroupsFollowEqualReadings) {
  const std::vector<RunStyle> styles = {style("ab"), style("ab"), style("cd"), style(std::nullopt)};
  auto line = base_line(0, 20, {0, 1, 2, 3, 0});
  // A generated glyph inside the first group does not break it.
  GlyphCluster hyphen = line[1];
  hyphen.textLength = 0;
  hyphen.styleIndex = 3;
  line.insert(line.begin() + 1, hyphen);
  const std::size_t bases = line.size();
  apply_ruby_and_kenten(dejavu_fonts(), styles, line, false);
  const auto added = annotations(line, bases);
  // Groups: "ab" over the first two bases, "cd" over the third, "ab" over the last.
  const double ab = shape_annotation_text(line[0], "ab", 10, 20).advance;
  const double cd = shape_annotation_text(line[0], "cd", 10, 20).advance;
  ASSERT_EQ(added.size(), 6u);
  EXPECT_DOUBLE_EQ(added[0].x - shape_annotation_text(line[0], "ab", 10, 20).glyphs[0].x, (40 - ab) / 4);
  EXPECT_EQ(added[2].textStart, 6u);
  EXPECT_DOUBLE_EQ(added[2].x - shape_annotation_text(line[0], "cd", 10, 20).glyphs[0].x, 40 + (20 - cd) / 4);
  EXPECT_EQ(added[4].textStart, 12u);
}

std::size_t kenten_count(const std::vector<RunStyle>& styles, std::vector<GlyphCluster> line) {
  const std::size_t bases = line.size();
  apply_ruby_and_kenten(dejavu_fonts(), styles, line, false);
  return line.size() - bases;
}

TEST(Kenten, WhichClustersGetMarks) {
  const std::vector<RunStyle> kenten = {style(std::nullopt, true, "*")};
  auto zero_width = base_line(0, 10, {0, 0, 0});
  zero_width[1].width = 0;
  auto not_drawn = base_line(0, 10, {0, 0});
  not_drawn[0].drawable = false;
  auto bad_style = base_line(0, 10, {0, 5});
  struct Case {
    const char* name;
    std::vector<RunStyle> styles;
    std::vector<GlyphCluster> line;
    std::size_t marks;
  };
  const std::vector<Case> cases = {
      {"one mark per base", kenten, base_line(0, 10, {0, 0, 0}), 3},
      {"a zero-width cluster gets none", kenten, zero_width, 2},
      {"a cluster that draws nothing gets none", kenten, not_drawn, 1},
      {"a style index outside the table", kenten, bad_style, 1},
      // clang-format off
      {"a ruby group without kenten at its start gives none to the rest",
       {style("r"), style("r", true, "*")},
       base_line(0, 10, {0, 1, 1}),
       1},
      {"a ruby group with kenten at its start marks all in its character",
       {style("r", true, "*"), style("r")},
       base_line(0, 10, {0, 1, 1}),
       1 + 3},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(kenten_count(c.styles, c.line), c.marks) << c.name;
}

TEST(Kenten, MarksSitCentredAboveTheBase) {
  const auto line = base_line(40, 12, {0});
  const auto marks = place_kenten_marks(dejavu_fonts(), line[0], 20, "*", false);
  ASSERT_EQ(marks.size(), 1u);
  const auto box = path_bounds(elements_to_path(build_glyph_outline(*marks[0].face, marks[0].glyph)));
  ASSERT_TRUE(box);
  const double u = marks[0].xScale;
  EXPECT_DOUBLE_EQ(u, 10 / marks[0].face->units_per_em);
  EXPECT_NEAR(marks[0].x + (box->x0 + box->x1) / 2 * u, 46, 1e-9) << "ink centre over the base centre";
  EXPECT_NEAR(marks[0].yOffset + box->y1 * u, -0.92 * 20, 1e-9) << "ink ends at mark height";
  EXPECT_EQ(marks[0].textLength, 0u);

  // A mark without ink is centred by its advance.
  const auto space = place_kenten_marks(dejavu_fonts(), line[0], 20, " ", false);
  ASSERT_EQ(space.size(), 1u);
  EXPECT_NEAR(space[0].x + space[0].width / 2, 46, 1e-9);
  EXPECT_DOUBLE_EQ(space[0].yOffset, -(0.88 * 20 + 0.2 * 10));
}

TEST(Kenten, FallbackFacesAndTheBullet) {
  const auto line = base_line(0, 10, {0});
  const FontFace& face = base_face();
  // No face here has the sesame dot: without fallback its missing glyph is
  // shown; with fallback a bullet takes its place.
  ASSERT_FALSE(face_covers_char(face, 0xFE45));
  const auto plain = place_kenten_marks(dejavu_fonts(), line[0], 20, "", false);
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plain[0].glyph, 0u);
  const auto bullet = place_kenten_marks(dejavu_fonts(), line[0], 20, "", true);
  ASSERT_FALSE(bullet.empty());
  EXPECT_EQ(bullet[0].glyph, glyph_for_char(face, 0x2022));
  EXPECT_EQ(bullet[0].face, &face);

  if (!std::filesystem::exists(std::string(kDejaVuDir) + "/DejaVuSans.ttf"))
    GTEST_SKIP() << "fonts-dejavu-core is not installed";
  ASSERT_FALSE(face_covers_char(face, 0x2622));  // radioactive sign
  const auto borrowed = place_kenten_marks(dejavu_fonts(), line[0], 20, "\u2622", true);
  ASSERT_FALSE(borrowed.empty());
  EXPECT_NE(borrowed[0].face, &face);
  EXPECT_NE(borrowed[0].glyph, 0u);
  EXPECT_TRUE(face_covers_char(*borrowed[0].face, 0x2622));
}

TEST(Ruby, UprightAnnotationCharacters) {
  const std::vector<std::pair<char32_t, bool>> cases = {
      // clang-format off
      {U'a', false},   {0x3042, true},  {0x4E00, true},   {0xAC00, true}, {0xFF01, true},
      {0xFF61, false}, {0x20000, true}, {0x40000, false}, {0x1100, true}, {0x2E7F, false},
  };
  // clang-format on
  for (auto [c, want] : cases) EXPECT_EQ(is_cjk_upright(c), want) << std::hex << std::uint32_t(c);
}

}  // namespace
}  // namespace pm
