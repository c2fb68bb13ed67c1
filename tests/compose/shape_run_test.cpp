#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "compose/font_runs.h"
#include "compose/run_shape.h"
#include "fonts/catalogue.h"
#include "fonts/fallback.h"
#include "fonts/fixtures.h"
#include "fonts/glyphs.h"

namespace pm {
namespace {

const char* kShapeRunDejaVuDir = "/usr/share/fonts/truetype/dejavu";

// Compiled-in faces plus DejaVu (Hebrew, Arabic, Cyrillic, Greek) when installed.
FontSet shape_run_fonts() {
  static auto cat = build_font_catalogue({kShapeRunDejaVuDir});
  return FontSet{cat.get(), nullptr};
}

bool have_dejavu() { return std::filesystem::exists(std::string(kShapeRunDejaVuDir) + "/DejaVuSans.ttf"); }

CharProps serif_props() {
  CharProps p;
  p.fontFamily = "Source Serif 4";
  p.fontStyle = "Regular";
  return p;
}

std::vector<ShapedCluster> font_run(std::string_view text, const CharProps& p, bool fallback = true,
                                    const StoryShapeContext& ctx = {}, std::uint64_t start = 0,
                                    std::uint64_t end = std::uint64_t(-1)) {
  TextShapingSettings s;
  s.glyphFallback = fallback;
  std::vector<ShapedCluster> out;
  shape_font_run(shape_run_fonts(), text, start, end == std::uint64_t(-1) ? text.size() : end, p, s, 0, ctx,
                 out);
  return out;
}

// Face family per cluster, runs of equal faces collapsed.
std::vector<std::string> face_runs(const std::vector<ShapedCluster>& cl) {
  std::vector<std::string> out;
  const FontFace* last = nullptr;
  for (const auto& c : cl) {
    if (c.face != last) out.push_back(c.face->family);
    last = c.face;
  }
  return out;
}

std::u32string display(const std::vector<ShapedCluster>& cl) {
  std::u32string s;
  for (const auto& c : cl) s.push_back(char32_t(c.displayChar));
  return s;
}

TEST(FontRuns, FallbackFacesForScriptsThePrimaryFaceLacks) {
  if (!have_dejavu()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  struct Case {
    std::string text;
    bool fallback;
    std::vector<std::string> faces;
  };
  const std::vector<Case> cases = {
      {"ab \u05D0\u05D1 cd", true, {"Source Serif 4", "DejaVu Sans", "Source Serif 4"}},
      {"ab \u05D0\u05D1 cd", false, {"Source Serif 4"}},
      {"x \u0645\u0631 y", true, {"Source Serif 4", "DejaVu Sans", "Source Serif 4"}},
      // A space between two fallback characters goes back to the primary face.
      {"\u05D0 \u05D1", true, {"DejaVu Sans", "Source Serif 4", "DejaVu Sans"}},
      // A combining mark stays in the face of the character before it.
      {"\u05D0\u0301b", true, {"DejaVu Sans", "Source Serif 4"}},
  };
  for (const auto& c : cases) {
    auto cl = font_run(c.text, serif_props(), c.fallback);
    EXPECT_EQ(face_runs(cl), c.faces) << c.text << " fallback " << c.fallback;
  }
}

TEST(FontRuns, HanFallback) {
  // Only when some installed face has Han characters.
  FaceRef han = find_family(shape_run_fonts(), 0x4F60, 0);
  if (!han) GTEST_SKIP() << "no installed face covers Han characters";
  auto cl = font_run("a\u4F60b", serif_props());
  EXPECT_EQ(face_runs(cl).size(), 3u);
}

TEST(FontRuns, DigitShapes) {
  struct Case {
    const char* what;
    std::string text;
    std::string language;
    Digits digits;
    std::u32string shown;
  };
  const std::vector<Case> cases = {
      {"after Arabic letter", "\u0627 12", "Arabic", Digits::Default, U"\u0627 \u0661\u0662"},
      {"after Latin letter", "a 12", "Arabic", Digits::Default, U"a 12"},
      {"Latin letter after Arabic", "\u0627 b 12", "Arabic", Digits::Default, U"\u0627 b 12"},
      // ASCII punctuation, below and above the letters, sets no context.
      {"punctuation after Arabic", "\u0627 ([_]) 12", "Arabic", Digits::Default,
       U"\u0627 ([_]) \u0661\u0662"},
      {"paragraph start, Arabic", "12", "Arabic", Digits::Default, U"\u0661\u0662"},
      {"paragraph start, English", "12", "English: USA", Digits::Default, U"12"},
      {"farsi everywhere", "a1\u0662\u06F3", "English: USA", Digits::Farsi, U"a\u06F1\u06F2\u06F3"},
  };
  for (const auto& c : cases) {
    CharProps p = serif_props();
    p.language = c.language;
    p.digits = c.digits;
    auto cl = font_run(c.text, p);
    EXPECT_EQ(display(cl), c.shown) << c.what;
    for (const auto& cluster : cl)
      EXPECT_EQ(cluster.textLength, utf8::decode(c.text, cluster.textOffset).size);
  }
  // The context comes from before the range, up to the line start.
  CharProps p = serif_props();
  p.language = "Arabic";
  std::string text = "\u0627 x\n12";
  EXPECT_EQ(display(font_run(text, p, true, {}, 5, 7)), U"\u0661\u0662");
  EXPECT_EQ(display(font_run("\u0627 12", p, true, {}, 3, 5)), U"\u0661\u0662");
}

TEST(FontRuns, Markers) {
  CharProps p = serif_props();
  const std::string page = "\uE000";
  auto hash = font_run(page, p);
  ASSERT_EQ(hash.size(), 1u);
  EXPECT_EQ(hash[0].glyph, glyph_for_char(*hash[0].face, '#'));
  EXPECT_EQ(hash[0].ch, 0xE000u);
  EXPECT_EQ(hash[0].textLength, 3u);

  StoryShapeContext ctx;
  ctx.pageNumberText = "";
  EXPECT_TRUE(font_run(page, p, true, ctx).empty());
  ctx.pageNumberText = "12";
  EXPECT_EQ(font_run(page, p, true, ctx).size(), 2u);

  // A footnote reference without a number shows "#".
  auto note = font_run("a\uE00A", p);
  ASSERT_EQ(note.size(), 2u);
  EXPECT_EQ(note[1].glyph, glyph_for_char(*note[1].face, '#'));

  // A tab and an empty cross-reference are placeholders taking no room.
  auto tab = font_run("a\tb\uE00C", p);
  ASSERT_EQ(tab.size(), 4u);
  EXPECT_EQ(tab[1].ch, 0x09u);
  EXPECT_EQ(tab[1].advance, 0);
  EXPECT_EQ(tab[1].textLength, 1u);
  EXPECT_EQ(tab[3].ch, 0xE00Cu);
  EXPECT_EQ(tab[3].advance, 0);

  // Text variables by index.
  StoryShapeContext vars;
  vars.variableTexts = {"", "Hi"};
  auto v = font_run("\uE100\uE101", p, true, vars);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].advance, 0);
  EXPECT_EQ(v[1].textOffset, 3u);
  EXPECT_EQ(v[1].textLength, 3u);
}

TEST(FontRuns, AnchoredObjectInTheLine) {
  CharProps p = serif_props();
  p.size = 12;
  StoryShapeContext ctx;
  ctx.anchoredObjects[1] = AnchoredObjectMetrics{AnchoredObjectKind::Inline, -3, 20, 30, 0, false};
  auto cl = font_run("a\uE00E", p, true, ctx);
  ASSERT_EQ(cl.size(), 2u);
  const ShapedCluster& m = cl[1];
  ShapedCluster plain = marker_cluster(*m.face, p, TextShapingSettings{}, 0, 1, 0xE00E);
  EXPECT_EQ(m.advance, 20);
  EXPECT_DOUBLE_EQ(m.ascent, std::max(plain.ascent, 27.0));
  EXPECT_DOUBLE_EQ(m.descent, std::max(plain.descent, 3.0));
  EXPECT_GE(m.leading, 30);
}

TEST(FontRuns, AkiTsumeAndJidori) {
  CharProps p = serif_props();
  p.size = 12;
  auto plain = font_run("a b", p);
  p.leadingAki = 0.25;
  auto aki = font_run("a b", p);
  ASSERT_EQ(aki.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(aki[i].advance - plain[i].advance, 3, 1e-9);
    EXPECT_NEAR(aki[i].xOffset - plain[i].xOffset, 3, 1e-9);
  }

  // Tsume takes a share of the side bearings of visible glyphs only.
  CharProps t = serif_props();
  t.tsume = 0.5;
  auto squeezed = font_run("o o", t);
  auto wide = font_run("o o", serif_props());
  EXPECT_LT(squeezed[0].advance, wide[0].advance);
  EXPECT_LT(squeezed[0].xOffset, 0);
  EXPECT_EQ(squeezed[1].advance, wide[1].advance);

  // Jidori: two characters fitted into 3 ems.
  CharProps j = serif_props();
  j.size = 12;
  j.jidori = 3;
  auto fit = font_run("ab", j);
  auto free = font_run("ab", serif_props());
  ASSERT_EQ(fit.size(), 2u);
  const double extra = 36 - free[0].advance * 1 - free[1].advance;
  EXPECT_NEAR(fit[0].advance, free[0].advance + extra, 1e-9);
  EXPECT_NEAR(fit[1].advance, free[1].advance, 1e-9);
  EXPECT_EQ(fit[0].breakClass, 0);
  EXPECT_EQ(fit[1].breakClass, 2);
  EXPECT_TRUE(fit[0].fixedWidth);
}

TEST(FontRuns, HyphenCluster) {
  auto src = font_run("ab", serif_props());
  ShapedCluster h = hyphen_cluster(src[0]);
  EXPECT_EQ(h.ch, 0x2Du);
  EXPECT_EQ(h.glyph, glyph_for_char(*src[0].face, '-'));
  EXPECT_EQ(h.textOffset, 1u);
  EXPECT_EQ(h.textLength, 0u);
  EXPECT_DOUBLE_EQ(h.advance, glyph_advance(*src[0].face, h.glyph) * src[0].unitsScale);
  EXPECT_EQ(h.displayChar, src[0].displayChar);
}

// --- run shaping ---------------------------------------------------------------

struct ShapeRunFixture {
  Story story;
  Styles styles;
  StoryShapeContext ctx;
  ClusterStyleTable table;
  ShapedRun shape(std::uint64_t start, std::uint64_t end, std::vector<StyleOverlay> overlays = {}) {
    return shape_run(shape_run_fonts(), styles, story, start, end, serif_props(), TextShapingSettings{}, ctx,
                     table, {}, {}, overlays);
  }
  void runs(std::vector<std::pair<std::uint64_t, CharAttrs>> runs) {
    story.chars.clear();
    for (auto& [len, attrs] : runs) story.chars.push_back(CharRun{len, CharFormat{"[None]", attrs}});
  }
};

TEST(RunShape, EmptyRange) {
  ShapeRunFixture f;
  f.story.text = "abc";
  f.runs({{3, {}}});
  ShapedRun r = f.shape(1, 1);
  EXPECT_TRUE(r.clusters.empty());
  EXPECT_EQ(r.start, 1u);
  EXPECT_EQ(r.end, 1u);
}

TEST(RunShape, CompositeFonts) {
  ShapeRunFixture f;
  CompositeFont mixed;
  mixed.name = "Mixed";
  CompositeFontEntry a;
  a.family = "Source Sans 3";
  a.scaleOption = false;
  CompositeFontEntry b = a;
  b.family = "Inter";
  b.characters = "0123456789";
  b.relativeSize = 0;
  mixed.entries = {a, b};
  f.styles.compositeFonts = {mixed};
  f.story.text = "ab12c";
  struct Case {
    std::string family;
    std::vector<std::string> faces;
  };
  const Case cases[] = {
      {"CompositeFont/Mixed", {"Source Sans 3", "Inter", "Source Sans 3"}},
      {"Mixed", {"Source Sans 3", "Inter", "Source Sans 3"}},
      {"CompositeFont/CompositeFont/Mixed", {"Source Sans 3", "Inter", "Source Sans 3"}},
      {"Source Serif 4", {"Source Serif 4"}},
  };
  for (const auto& c : cases) {
    CharAttrs attrs;
    attrs.fontFamily = c.family;
    f.runs({{5, attrs}});
    ShapedRun r = f.shape(0, 5);
    EXPECT_EQ(face_runs(r.clusters), c.faces) << c.family;
    if (c.faces.size() == 3) {
      EXPECT_DOUBLE_EQ(r.clusters[2].fontSize, 12 * 0.01) << "relativeSize 0 is 0.01";
    }
  }
  // Without a default entry, characters no entry lists keep the run's font.
  f.styles.compositeFonts[0].entries = {b};
  CharAttrs attrs;
  attrs.fontFamily = "Mixed";
  f.runs({{5, attrs}});
  auto faces = face_runs(f.shape(0, 5).clusters);
  EXPECT_EQ(faces.size(), 3u);
  EXPECT_EQ(faces[1], "Inter");
}

TEST(RunShape, HiddenText) {
  ShapeRunFixture f;
  f.story.text = "ab\ncd";
  CharAttrs deleted;
  deleted.change = ChangeMark::Deleted;
  f.runs({{5, deleted}});
  ShapedRun r = f.shape(0, 5);
  ASSERT_EQ(r.clusters.size(), 4u);
  for (const auto& c : r.clusters) {
    EXPECT_EQ(c.ch, 0x2060u);
    EXPECT_EQ(c.advance, 0);
    EXPECT_EQ(c.textLength, 1u);
    EXPECT_GT(c.spaceWidth, 0);
  }
  EXPECT_EQ(r.clusters[2].textOffset, 3u);
  EXPECT_EQ(r.clusters[2].displayChar, std::uint32_t('c'));

  struct Case {
    std::vector<std::string> conditions;
    std::vector<std::string> hidden;
    bool is_hidden;
  };
  const Case cases[] = {
      {{"A"}, {"A"}, true}, {{"A", "B"}, {"A"}, false}, {{}, {"A"}, false}, {{"A"}, {}, false}};
  for (const auto& c : cases) {
    CharAttrs attrs;
    attrs.conditions = c.conditions;
    f.story.text = "ab";
    f.runs({{2, attrs}});
    f.ctx.hiddenConditions = c.hidden;
    ShapedRun h = f.shape(0, 2);
    ASSERT_EQ(h.clusters.size(), 2u);
    EXPECT_EQ(h.clusters[0].ch == 0x2060u, c.is_hidden) << c.conditions.size() << c.hidden.size();
  }
}

TEST(RunShape, OverlaysAndRunFormats) {
  ShapeRunFixture f;
  CharacterStyle big;
  big.name = "Big";
  big.chars.size = 20;
  f.styles.character = {big};
  f.story.text = "abcdef";
  CharAttrs own;
  own.size = 8;
  f.runs({{3, {}}, {3, own}});
  ShapedRun r = f.shape(0, 6, {{1, 5, "Big"}});
  std::vector<double> sizes;
  for (const auto& c : r.clusters) sizes.push_back(c.fontSize);
  // The run's own size wins over the overlay.
  EXPECT_EQ(sizes, (std::vector<double>{12, 20, 20, 8, 8, 8}));
}

TEST(RunShape, NoteReferenceMarkers) {
  ShapeRunFixture f;
  CharacterStyle ref;
  ref.name = "Ref";
  ref.chars.fill = "Red";
  f.styles.character = {ref};
  f.story.text = "a\uE00Ab\uE00F";
  f.runs({{8, {}}});
  f.ctx.footnoteReferenceStyle = "Ref";
  f.ctx.footnoteReferencePosition = std::uint8_t(Position::Superscript);
  f.ctx.noteNumbers = {{1, "1"}, {5, "2"}};
  ShapedRun r = f.shape(0, 8);
  ASSERT_EQ(r.clusters.size(), 4u);
  TextShapingSettings s;
  EXPECT_DOUBLE_EQ(r.clusters[1].fontSize, 12 * s.superscriptSize / 100);
  EXPECT_EQ(f.table.styles[r.clusters[1].styleIndex].fill, "Red");
  EXPECT_DOUBLE_EQ(r.clusters[3].fontSize, 12 * s.superscriptSize / 100);
  EXPECT_EQ(f.table.styles[r.clusters[3].styleIndex].fill, "[Black]");
  EXPECT_EQ(r.clusters[0].fontSize, 12);
}

TEST(RunShape, TateChuYoko) {
  ShapeRunFixture f;
  f.story.text = "123";
  CharAttrs tcy;
  tcy.tateChuYoko = true;
  f.runs({{3, tcy}});
  for (const auto& c : f.shape(0, 3).clusters) EXPECT_FALSE(c.tcy);

  f.ctx.vertical = true;
  ShapedRun r = f.shape(0, 3);
  ASSERT_EQ(r.clusters.size(), 3u);
  // Source Serif digits are not all 6 pt wide; check the rule with their advances.
  auto plain = font_run("123", serif_props());
  double w = plain[0].advance + plain[1].advance + plain[2].advance;
  double before = 0;
  for (int i = 0; i < 3; ++i) {
    const auto& c = r.clusters[std::size_t(i)];
    ASSERT_TRUE(c.tcy);
    EXPECT_DOUBLE_EQ(c.tcy->tcyEm, 12);
    EXPECT_DOUBLE_EQ(c.advance, 4);
    EXPECT_DOUBLE_EQ(c.tcy->tcyAlong, 6 - i * 4);
    EXPECT_NEAR(c.tcy->tcyAcross, before - w / 2, 1e-9);
    EXPECT_EQ(c.xOffset, 0);
    before += plain[std::size_t(i)].advance;
  }
}

// Text the primary face lacks, set in fallback faces: a run of one script
// takes the first face that maps all of it, whatever a face earlier in the
// order maps of it, and splits only where no one face maps it all. The
// faces come from a folder of the test's own, so nothing depends on the
// machine's fonts.
namespace fs = std::filesystem;

// A font file of one face of `family` mapping the code points, in order.
test::Buf font_mapping(const std::string& family, const std::vector<std::uint32_t>& code_points) {
  return test::font(
      {{font_tag("name"), test::name_table({{3, 1, 0x409, 1, family}, {3, 1, 0x409, 2, "Regular"}})},
       {font_tag("OS/2"), test::os2_table()},
       {font_tag("head"), test::head_table()},
       {font_tag("hhea"), test::hhea_table(880, -120)},
       {font_tag("maxp"), test::maxp_table(std::uint16_t(code_points.size() + 1))},
       {font_tag("cmap"), test::cmap_table(code_points)}});
}

class FallbackRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("pm-fallback-run-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
    // In path order: a face that maps one syllable of the text (as Droid
    // Sans Fallback maps few), then one that maps them all but 0xAC02.
    write("a-part.ttf", font_mapping("Part Hangul", {0xAC00, 0xAC02}));
    write("b-whole.ttf", font_mapping("Whole Hangul", {0x4E2D, 0xAC00, 0xAC01, 0xAC04, 0xC218, 0xD568}));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void write(const char* name, const test::Buf& bytes) {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // The family of each cluster of the text set in Source Serif 4.
  static std::vector<std::string> families(FontCatalogue& cat, std::string_view text) {
    CharProps p;
    p.fontFamily = "Source Serif 4";
    p.fontStyle = "Regular";
    TextShapingSettings s;
    s.glyphFallback = true;
    std::vector<ShapedCluster> out;
    shape_font_run(FontSet{&cat, nullptr}, text, 0, text.size(), p, s, 0, {}, out);
    std::vector<std::string> names;
    for (const ShapedCluster& c : out) names.push_back(c.face ? c.face->family : "none");
    return names;
  }
  fs::path dir_;
};

TEST_F(FallbackRun, ARunOfOneScriptTakesTheFirstFaceThatMapsItAll) {
  const std::string serif = "Source Serif 4", part = "Part Hangul", whole = "Whole Hangul";
  struct Case {
    const char* text;
    std::vector<std::string> faces;
  };
  const Case cases[] = {
      // 0xAC00 alone would take the first face; with the run, the second.
      {"\uac00\uac01\uac04 \ud568\uc218", {whole, whole, whole, serif, whole, whole}},
      {"\uac00", {part}},
      // Latin between two words ends the run: each word is a run of its own.
      {"\uac00x\uac01", {part, serif, whole}},
      // No one face maps 0xAC02 and 0xAC01: character by character.
      {"\uac00\uac02\uac01", {part, part, whole}},
  };
  for (const Case& c : cases) {
    auto cat = build_font_catalogue({dir_});
    EXPECT_EQ(families(*cat, c.text), c.faces) << c.text;
    // The same once the first face was loaded by another search.
    auto used = build_font_catalogue({dir_});
    find_family(FontSet{used.get(), nullptr}, 0xAC02, 0);
    EXPECT_EQ(families(*used, c.text), c.faces) << c.text;
    EXPECT_EQ(families(*used, c.text), c.faces) << c.text << " again";
  }
}

TEST_F(FallbackRun, TheRunSearchAnswersTheFirstFaceThatMapsEveryCharacter) {
  auto cat = build_font_catalogue({dir_});
  const FontSet set{cat.get(), nullptr};
  const std::vector<std::uint32_t> both = {0xAC00, 0xAC01}, none = {0xAC01, 0xAC02}, han = {0xAC00, 0x4E2D};
  const FaceRef f = find_family_for_run(set, both, 0);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->family, "Whole Hangul");
  EXPECT_FALSE(find_family_for_run(set, none, 0));
  EXPECT_FALSE(find_family_for_run(set, none, 0));  // remembered, same answer
  // Characters that search different script lists are no one run.
  EXPECT_FALSE(find_family_for_run(set, han, 0));
  EXPECT_TRUE(find_family_for_run(set, han, 0, "ko"));
  // Leaving the face out that maps both.
  EXPECT_FALSE(find_family_for_run(set, both, f->face_id));
}

}  // namespace
}  // namespace pm
