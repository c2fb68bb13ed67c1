#include <gtest/gtest.h>

#include <numeric>

#include "base/utf8.h"
#include "compose/features.h"
#include "fonts/catalogue.h"
#include "fonts/glyphs.h"
#include "fonts/style_lookup.h"

namespace pm {
namespace {

const FontFace& serif() {
  static FaceRef face = [] {
    static auto cat = build_font_catalogue({});
    return face_or_fallback(FontSet{cat.get(), nullptr}, "Source Serif 4", "Regular");
  }();
  return *face;
}

std::string tag_text(std::uint32_t t) {
  std::string s;
  for (int k = 3; k >= 0; --k) s.push_back(char((t >> (8 * k)) & 0xFF));
  return s;
}

std::vector<std::string> printed(const std::vector<FeatureSetting>& list) {
  std::vector<std::string> out;
  for (const auto& f : list) {
    EXPECT_EQ(f.start, 0u);
    EXPECT_EQ(f.end, 0xFFFFFFFFu);
    out.push_back(tag_text(f.tag) + "=" + std::to_string(f.value));
  }
  return out;
}

std::vector<ShapedCluster> shape(std::string_view text, const CharProps& p, bool vertical = false,
                                 std::optional<std::string_view> replacement = std::nullopt,
                                 std::uint64_t start = 0, std::uint64_t end = std::uint64_t(-1)) {
  std::vector<ShapedCluster> out;
  if (end == std::uint64_t(-1)) end = text.size();
  otf_features_for_run(text, start, end, replacement, p, serif(), TextShapingSettings{}, 7, out, vertical);
  return out;
}

TEST(Features, ListsOfCases) {
  struct Case {
    const char* what;
    void (*set)(CharProps&);
    bool upright;
    std::vector<std::string> list;
  };
  const std::vector<Case> cases = {
      {"defaults", [](CharProps&) {}, false, {}},
      {"kerning none", [](CharProps& p) { p.kerning = KerningNone{}; }, false, {"kern=0"}},
      {"kerning manual", [](CharProps& p) { p.kerning = KerningManual{-20}; }, false, {"kern=0"}},
      {"optical kerning keeps kern", [](CharProps& p) { p.kerning = KerningOptical{}; }, false, {}},
      {"tracking", [](CharProps& p) { p.tracking = 50; }, false, {"liga=0", "clig=0"}},
      {"no ligatures", [](CharProps& p) { p.ligatures = false; }, false, {"liga=0", "clig=0"}},
      {"all caps", [](CharProps& p) { p.capitalization = Capitalization::AllCaps; }, false, {"case=1"}},
      {"small caps", [](CharProps& p) { p.capitalization = Capitalization::SmallCaps; }, false, {"smcp=1"}},
      // clang-format off
      {"all small caps", [](CharProps& p) { p.capitalization = Capitalization::OpenTypeAllSmallCaps; }, false,
       {"smcp=1", "c2sc=1"}},
      {"ot numerator", [](CharProps& p) { p.position = Position::OtNumerator; }, false, {"numr=1"}},
      {"superscript adds nothing", [](CharProps& p) { p.position = Position::Superscript; }, false, {}},
      {"JIS04", [](CharProps& p) { p.glyphForm = "JIS04Form"; }, false, {"jp04=1"}},
      {"unknown form", [](CharProps& p) { p.glyphForm = "Other"; }, false, {}},
      {"otf entries", [](CharProps& p) { p.otfFeatures = {"+ss01", "-kern", "kern2"}; }, false,
       {"ss01=1", "kern=0"}},
      {"final form", [](CharProps& p) { p.positionalForm = "Final"; }, false,
       {"isol=0", "init=0", "medi=0", "fina=1"}},
      {"unknown form name", [](CharProps& p) { p.positionalForm = "Automatic"; }, false, {}},
      {"hkna upright", [](CharProps& p) { p.otfFeatures = {"hkna"}; }, true, {"hkna=1", "hkna=0", "vkna=1"}},
      {"hkna sideways", [](CharProps& p) { p.otfFeatures = {"hkna"}; }, false, {"hkna=1"}},
      {"upright without hkna", [](CharProps&) {}, true, {}},
      {"order", [](CharProps& p) {
         p.kerning = KerningNone{};
         // clang-format on
         // clang-format off
         p.tracking = 1;
         p.capitalization = Capitalization::AllCaps;
       }, false, {"kern=0", "liga=0", "clig=0", "case=1"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    CharProps p;
    c.set(p);
    EXPECT_EQ(printed(otf_feature_list(p, c.upright)), c.list) << c.what;
  }
}

TEST(Features, TrackingAndManualKerningAfterEachCluster) {
  struct Case {
    double tracking;
    Kerning kerning;
    double size;
    double added;
  };
  const Case cases[] = {
      {50, KerningMetrics{}, 10, 0.5},
      {0, KerningManual{-20}, 10, -0.2},
      {25, KerningManual{25}, 20, 1.0},
      {0, KerningMetrics{}, 10, 0},
  };
  // "fl" would ligate; tracking turns ligatures off, so compare against a
  // run with ligatures off.
  const std::string text = "Wave fl";
  for (const auto& c : cases) {
    CharProps base;
    base.size = c.size;
    base.ligatures = false;
    base.kerning = std::holds_alternative<KerningManual>(c.kerning) ? Kerning(KerningNone{}) : c.kerning;
    CharProps p = base;
    p.tracking = c.tracking;
    p.kerning = c.kerning;
    auto plain = shape(text, base);
    auto spaced = shape(text, p);
    ASSERT_EQ(plain.size(), spaced.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
      EXPECT_NEAR(spaced[i].advance - plain[i].advance, c.added, 1e-9) << c.tracking << " at " << i;
  }
}

TEST(Features, AllCapsCases) {
  struct Case {
    std::string text;
    std::string caps;
  };
  const Case cases[] = {
      {"stra\u00DFe", "STRASE"}, {"abc 123!", "ABC 123!"}, {"\u00E9t\u00E9", "\u00C9T\u00C9"}};
  for (const auto& c : cases) {
    CharProps p;
    p.capitalization = Capitalization::AllCaps;
    auto caps = shape(c.text, p);
    auto expected = shape(c.caps, p);
    ASSERT_EQ(caps.size(), expected.size()) << c.text;
    for (std::size_t i = 0; i < caps.size(); ++i) EXPECT_EQ(caps[i].glyph, expected[i].glyph) << c.text << i;
    // Text offsets and characters stay those of the story text.
    EXPECT_EQ(caps.front().ch, std::uint32_t(utf8::decode(c.text, 0).cp));
    std::uint64_t total = 0;
    for (const auto& cl : caps) total += cl.textLength;
    EXPECT_EQ(total, c.text.size());
  }
}

TEST(Features, ClusterFieldsAndScales) {
  CharProps p;
  p.size = 10;
  p.hScale = 2;
  p.tateChuYoko = true;
  p.noBreak = true;
  auto out = shape("ab", p);
  ASSERT_EQ(out.size(), 2u);
  const FontFace& f = serif();
  const double s = 10 / f.units_per_em;
  EXPECT_DOUBLE_EQ(out[0].unitsScale, s * 2);
  EXPECT_DOUBLE_EQ(out[0].unitsScaleY, s);
  EXPECT_DOUBLE_EQ(out[0].advance, glyph_advance(f, glyph_for_char(f, 'a')) * s * 2);
  EXPECT_DOUBLE_EQ(out[0].ascent, f.ascent * s);
  EXPECT_DOUBLE_EQ(out[0].leading, 12);
  EXPECT_DOUBLE_EQ(out[0].spaceWidth, glyph_advance(f, glyph_for_char(f, ' ')) * s * 2);
  EXPECT_EQ(out[1].textOffset, 1u);
  EXPECT_EQ(out[1].textLength, 1u);
  EXPECT_EQ(out[0].styleIndex, 7u);
  EXPECT_EQ(out[0].breakClass, 2);
  EXPECT_TRUE(out[0].noBreak);
  EXPECT_TRUE(out[0].tcy.has_value());
  EXPECT_EQ(out[0].face, &f);
  EXPECT_EQ(out[0].language, std::optional<std::string_view>("en-US"));
}

TEST(Features, VerticalSegments) {
  CharProps p;
  auto out = shape("\u6F22AB\u3042", p, true);
  std::vector<bool> upright;
  for (const auto& c : out) upright.push_back(c.verticalGlyph);
  EXPECT_EQ(upright, (std::vector<bool>{true, false, false, true}));
  EXPECT_GT(out[0].advance, 0);
  p.tateChuYoko = true;
  for (const auto& c : shape("\u6F22AB\u3042", p, true)) EXPECT_FALSE(c.verticalGlyph);
}

TEST(Features, WordPathMatchesWholeShaping) {
  CharProps p;
  p.kerning = KerningNone{};
  const std::string text = "to be or not to be";
  clear_shaping_caches();
  auto first = shape(text, p);
  EXPECT_EQ(shaping_plan_cache_size(), 1u);
  auto again = shape(text, p);  // from the word cache
  ASSERT_EQ(first.size(), text.size());
  ASSERT_EQ(again.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].textOffset, i);
    EXPECT_EQ(first[i].textLength, 1u);
    EXPECT_EQ(first[i].glyph, again[i].glyph);
    EXPECT_EQ(first[i].glyph, glyph_for_char(serif(), std::uint32_t(text[i])));
  }
  // Another feature list is another plan.
  p.tracking = 5;
  shape(text, p);
  EXPECT_EQ(shaping_plan_cache_size(), 2u);
}

TEST(Features, SoftHyphenMarksAndReplacements) {
  CharProps p;
  auto soft = shape("ab\u00ADcd", p);
  ASSERT_EQ(soft.size(), 5u);
  EXPECT_EQ(soft[2].ch, 0xADu);
  EXPECT_EQ(soft[2].advance, 0);

  // A combining acute is a mark glyph: raised by one em (clamped) and no more.
  CharProps q;
  q.ligatures = false;
  auto flat = shape("x\u0301", q);
  q.diacriticYOffset = 2000;
  auto raised = shape("x\u0301", q);
  ASSERT_EQ(flat.size(), raised.size());
  ASSERT_EQ(flat.size(), 2u);
  ASSERT_TRUE(is_mark_glyph(serif(), flat[1].glyph));
  EXPECT_NEAR(flat[1].yOffset - raised[1].yOffset, 12, 1e-9);
  EXPECT_EQ(flat[0].yOffset, raised[0].yOffset);

  // Two digits standing for a page-number marker.
  std::string text = "x\uE000y";
  auto rep = shape(text, p, false, "12", 1, 4);
  ASSERT_EQ(rep.size(), 2u);
  EXPECT_EQ(rep[0].ch, 0xE000u);
  EXPECT_EQ(rep[1].ch, 0xE000u);
  EXPECT_EQ(rep[0].textOffset, 1u);
  EXPECT_EQ(rep[1].textOffset, 1u);
  EXPECT_EQ(rep[0].textLength, 3u);
  EXPECT_EQ(rep[1].textLength, 0u);
}

}  // namespace
}  // namespace pm
