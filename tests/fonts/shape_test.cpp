#include "fonts/shape.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fonts/bidi.h"
#include "fonts/catalogue.h"
#include "fonts/glyphs.h"

namespace pm {
namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

FaceRef dejavu() {
  static FaceRef face = [] {
    std::ifstream in(kDejaVu, std::ios::binary);
    if (!in) return FaceRef();
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return build_face(FontData::owned(std::move(bytes)), FaceSource{}, 0, "DejaVu Sans", "Book", {});
  }();
  return face;
}

// clang-format off
#define REQUIRE_DEJAVU()                                                    \
  if (!dejavu()) GTEST_SKIP() << kDejaVu << " is absent (fonts-dejavu-core)"
// clang-format on

std::string script_of(const ShapingRun& r) { return std::string(script_code(r.script)); }

TEST(Bidi, LevelsPerByte) {
  BidiParagraphInfo empty = bidi_paragraph("");
  EXPECT_TRUE(empty.levels.empty());
  EXPECT_TRUE(empty.paragraphs.empty());

  EXPECT_EQ(bidi_paragraph("abc", 1).levels, (std::vector<std::uint8_t>{2, 2, 2}));
  EXPECT_EQ(bidi_paragraph("abc").levels, (std::vector<std::uint8_t>{0, 0, 0}));

  // Left-to-right text with numbers, accents and a joiner: all at level 0,
  // each byte with its character's class, one paragraph.
  const std::string ltr = "1.5% caf\u00E9\u200D!";
  BidiParagraphInfo plain = bidi_paragraph(ltr);
  EXPECT_EQ(plain.levels, std::vector<std::uint8_t>(ltr.size(), 0));
  EXPECT_EQ(plain.paragraphs, (std::vector<BidiParagraph>{{0, ltr.size(), 0}}));
  const std::vector<BidiClass> expected = {BidiClass::EN, BidiClass::CS, BidiClass::EN, BidiClass::ET,
                                           BidiClass::WS, BidiClass::L,  BidiClass::L,  BidiClass::L,
                                           BidiClass::L,  BidiClass::L,  BidiClass::BN, BidiClass::BN,
                                           BidiClass::BN, BidiClass::ON};
  EXPECT_EQ(plain.classes, expected);
  // A number after a right-to-left letter is not level 0.
  EXPECT_EQ(bidi_paragraph("\u05D0 1", 0).levels.back(), 2);

  BidiParagraphInfo heb = bidi_paragraph("\u05D0\u05D1", 0);
  EXPECT_EQ(heb.levels, (std::vector<std::uint8_t>{1, 1, 1, 1}));
  EXPECT_EQ(heb.classes[0], BidiClass::R);
  EXPECT_EQ(heb.classes[1], BidiClass::R);
}

TEST(Bidi, ParagraphsTakeTheirOwnDirection) {
  std::string text = "abc\n\u05D0\u05D1\u05D2";
  BidiParagraphInfo info = bidi_paragraph(text);
  ASSERT_EQ(info.paragraphs.size(), 2u);
  EXPECT_EQ(info.paragraphs[0], (BidiParagraph{0, 4, 0}));
  EXPECT_EQ(info.paragraphs[1], (BidiParagraph{4, 10, 1}));
  EXPECT_EQ(info.levels[4], 1);
  // With a base level every paragraph takes it.
  BidiParagraphInfo forced = bidi_paragraph(text, 0);
  EXPECT_EQ(forced.paragraphs[1].level, 0);
}

TEST(Bidi, FirstStrongIsolateShowsItsDirectionAndRemovedCharactersFollowTheirNeighbour) {
  // FSI, Hebrew letter, PDI: recorded as RLI; FSI, a, PDI as LRI; FSI with
  // nothing strong inside stays FSI.
  EXPECT_EQ(bidi_paragraph("\u2068\u05D0\u2069").classes[0], BidiClass::RLI);
  EXPECT_EQ(bidi_paragraph("\u2068a\u2069").classes[0], BidiClass::LRI);
  EXPECT_EQ(bidi_paragraph("\u2068"
                           "1\u2069")
                .classes[0],
            BidiClass::FSI);
  // A zero-width joiner (BN) between Hebrew letters keeps their level.
  BidiParagraphInfo bn = bidi_paragraph("\u05D0\u200D\u05D1", 0);
  EXPECT_EQ(bn.classes[2], BidiClass::BN);
  EXPECT_EQ(bn.levels[2], 1);
  // An embedding at the paragraph start takes the paragraph level.
  BidiParagraphInfo rle = bidi_paragraph("\u202Babc\u202C", 0);
  EXPECT_EQ(rle.levels[0], 0);
  EXPECT_EQ(rle.levels[3], 2);
}

TEST(Itemize, RunsByDirectionAndScript) {
  struct Case {
    std::string text;
    std::vector<std::tuple<std::uint64_t, std::uint64_t, int, std::string>> runs;
  };
  const std::vector<Case> cases = {
      // clang-format off
      {"abc \u05D0\u05D1\u05D2 def",
       {{0, 4, 0, "Latn"}, {4, 10, 1, "Hebr"}, {10, 11, 0, "Hebr"}, {11, 14, 0, "Latn"}}},
      {"12, 34.", {{0, 7, 0, "Zyyy"}}},
      {"(Word, 12) ", {{0, 11, 0, "Latn"}}},
      {"e\u0301x", {{0, 4, 0, "Latn"}}},
      {"ab \u0434\u0430 cd", {{0, 3, 0, "Latn"}, {3, 8, 0, "Cyrl"}, {8, 10, 0, "Latn"}}},
      // First strong letter Arabic: the whole paragraph is right to left.
      // clang-format on
      {"\"\u0627\u0628\"", {{0, 6, 1, "Arab"}}},
      // Latin, Hebrew, Arabic and Han in one text.
      // clang-format off
      {"Hi \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 \u4F60\u597D!",
       {{0, 3, 0, "Latn"},
        {3, 12, 1, "Hebr"},
        {12, 22, 1, "Arab"},
        {22, 23, 0, "Arab"},
        {23, 30, 0, "Hani"}}},
  };
  // clang-format on
  for (const auto& c : cases) {
    auto runs = itemize_runs(c.text);
    ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      auto [s, e, rtl, script] = c.runs[i];
      EXPECT_EQ(runs[i].start, s) << c.text << " run " << i;
      EXPECT_EQ(runs[i].end, e) << c.text << " run " << i;
      EXPECT_EQ(runs[i].right_to_left, rtl) << c.text << " run " << i;
      EXPECT_EQ(script_of(runs[i]), script) << c.text << " run " << i;
    }
  }
  EXPECT_TRUE(itemize_runs("").empty());
}

TEST(Shape, EmptyTextGivesNoGlyphs) {
  FaceRef face = compiled_in_default_face();
  EXPECT_TRUE(shape_horizontal(*face, "", {}, false, {}).empty());
  EXPECT_TRUE(shape_vertical(*face, "", {}, false, {}).empty());
}

TEST(Shape, AllCapsReplacesOneCharacterByOne) {
  struct Case {
    char32_t in, out;
  };
  const Case cases[] = {{U'a', U'A'},           {U'z', U'Z'},           {U'1', U'1'},
                        {U'!', U'!'},           {U'\u00DF', U'S'},      {U'\u00B5', U'\u039C'},
                        {U'\u00E9', U'\u00C9'}, {U'\u0434', U'\u0414'}, {U'A', U'A'}};
  for (const auto& c : cases) EXPECT_EQ(all_caps_char(c.in), c.out) << std::hex << std::uint32_t(c.in);

  FaceRef face = compiled_in_default_face();
  auto glyphs = shape_horizontal(*face, "stra\u00DFe", {}, true, {});
  std::vector<std::uint64_t> clusters;
  for (const auto& g : glyphs) clusters.push_back(g.cluster);
  EXPECT_EQ(clusters, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 6}));
  EXPECT_EQ(glyphs[4].glyph, glyph_for_char(*face, 'S'));
  EXPECT_EQ(glyphs[0].glyph, glyph_for_char(*face, 'S'));
}

TEST(Shape, RightToLeftRunsComeBackInLogicalOrder) {
  REQUIRE_DEJAVU();
  auto glyphs = shape_horizontal(*dejavu(), "abc \u05D0\u05D1\u05D2 def", {}, false, {});
  std::vector<std::uint64_t> clusters;
  for (const auto& g : glyphs) {
    clusters.push_back(g.cluster);
    EXPECT_EQ(g.y_advance, 0);
    EXPECT_EQ(g.right_to_left, (g.cluster >= 4 && g.cluster < 10) ? 1 : 0) << g.cluster;
  }
  EXPECT_EQ(clusters, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 6, 8, 10, 11, 12, 13}));

  // Shin with dagesh and shin dot: one cluster whose glyphs stay together.
  auto marks = shape_horizontal(*dejavu(), "\u05D0\u05E9\u05BC\u05C1\u05D1", {}, false, {});
  std::vector<std::uint64_t> c2;
  for (const auto& g : marks) c2.push_back(g.cluster);
  EXPECT_TRUE(std::is_sorted(c2.begin(), c2.end()));
  EXPECT_EQ(c2.front(), 0u);
  EXPECT_EQ(c2.back(), 8u);
  EXPECT_GE(std::count(c2.begin(), c2.end(), 2u), 2);
}

TEST(Shape, RunOffsetsCountFromTheText) {
  REQUIRE_DEJAVU();
  auto glyphs = shape_horizontal(*dejavu(), "abcdefghijk \u05D0\u05D1", {}, false, {});
  ASSERT_EQ(glyphs.size(), 14u);
  EXPECT_EQ(glyphs[12].cluster, 12u);
  EXPECT_EQ(glyphs[13].cluster, 14u);
}

TEST(Shape, VerticalGlyphsSitOnTheirVerticalOrigin) {
  FaceRef face = compiled_in_default_face();
  auto glyphs = shape_vertical(*face, "ab", {}, false, {});
  ASSERT_EQ(glyphs.size(), 2u);
  VerticalMetrics vm = vertical_metrics(*face);
  for (const auto& g : glyphs) {
    EXPECT_EQ(g.x_offset, 0);
    EXPECT_EQ(g.y_offset, 0);
    EXPECT_EQ(g.x_advance, 0);
    EXPECT_EQ(g.y_advance, vertical_advance(vm, g.glyph));
    EXPECT_LT(g.y_advance, 0);
  }
}

TEST(Shape, FeaturesAndLanguageReachTheShaper) {
  FaceRef face = compiled_in_default_face();
  // "fi" ligates by default; liga off keeps two glyphs.
  auto lig = shape_horizontal(*face, "fi", {}, false, {});
  auto plain = shape_horizontal(*face, "fi", {{font_tag("liga"), 0, 0, 0xFFFFFFFFu}}, false, {});
  EXPECT_EQ(plain.size(), 2u);
  EXPECT_LE(lig.size(), plain.size());
  RunContext ctx;
  ctx.language = "zh_TW";
  EXPECT_EQ(shape_horizontal(*face, "ab", {}, false, ctx).size(), 2u);
}

}  // namespace
}  // namespace pm
