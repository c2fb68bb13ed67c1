// Family and style look-up over the compiled-in fonts, with variation
// braces, and the face a run falls back on.

#include "fonts/style_lookup.h"

#include "fonts/catalogue_fixtures.h"
#include "fonts/glyphs.h"

namespace pm {
namespace {

struct LookupCase {
  std::string family, style;
  std::string want_family, want_style;  // empty family: no face
};

TEST(StyleLookup, FaceForStyle) {
  auto cat = test::bare_catalogue();
  FontSet set{cat.get(), nullptr};
  const LookupCase cases[] = {
      {"Source Sans 3", "Regular", "Source Sans 3", "Regular"},
      // clang-format off
      {"source sans 3", "semi bold", "Source Sans 3", "Semibold"},  // ASCII case, spaces
      {"Source Sans 3", "Semi-Bold", "Source Sans 3", "Semibold"},
      {"Source Sans 3", "Bold Italic", "Source Sans 3", "Italic"},  // italic beats weight
      {"Source Sans 3", "Black", "Source Sans 3", "Bold"},          // nearest weight
      {"Source Serif 4", "Bold Italic", "Source Serif 4", "Bold Italic"},
      {"Inter", "Light", "Inter", "Regular"},
      {"Newsreader", "Bold Italic", "Newsreader", "Bold Italic"},
      {"Newsreader", "Italic", "Newsreader", "Italic"},
      {"Space Mono", "Italic", "Space Mono", "Regular"},
      {"Nowhere Sans", "Regular", "", ""},
      {"Source Sans 3 ", "Regular", "", ""},  // no trimming of family names
  };
  // clang-format on
  for (const auto& c : cases) {
    FaceRef f = face_for_style(set, c.family, c.style);
    if (c.want_family.empty()) {
      EXPECT_FALSE(f) << c.family << " / " << c.style;
      continue;
    }
    ASSERT_TRUE(f) << c.family << " / " << c.style;
    EXPECT_EQ(f->family + " / " + f->style, c.want_family + " / " + c.want_style)
        << c.family << " / " << c.style;
  }
}

TEST(StyleLookup, VariationBraces) {
  auto cat = test::bare_catalogue();
  FontSet set{cat.get(), nullptr};

  FaceRef light = face_for_style(set, "Newsreader", "Regular {wght:300}");
  ASSERT_TRUE(light);
  EXPECT_EQ(light->style, "Regular {wght:300}");
  EXPECT_EQ(light->weight, 300.0f);
  ASSERT_EQ(light->variations.size(), 2u);  // the instance's wght replaced in place, opsz kept
  EXPECT_EQ(light->variations[0], (VariationSetting{font_tag("wght"), 300}));
  EXPECT_EQ(light->variations[1].tag, font_tag("opsz"));
  EXPECT_FALSE(light->coords.empty());
  EXPECT_TRUE(light->shaper_instance);
  EXPECT_EQ(face_for_style(set, "Newsreader", "Regular {wght:300}").get(), light.get());  // cached
  // A wider face at a heavier weight advances further.
  FaceRef heavy = face_for_style(set, "Bricolage Grotesque", " Bold {wght:800, wdth : 100 }");
  FaceRef thin = face_for_style(set, "Bricolage Grotesque", "Bold {wght:200}");
  ASSERT_TRUE(heavy && thin);
  std::uint32_t m = glyph_for_char(*heavy, 'm');
  EXPECT_GT(glyph_advance(*heavy, m), glyph_advance(*thin, m));
  // slnt and ital decide the italic flag; the style name decides otherwise.
  FaceRef slanted = face_for_style(set, "Newsreader", "Regular {slnt:-12}");
  ASSERT_TRUE(slanted);
  EXPECT_TRUE(slanted->italic);
  EXPECT_EQ(slanted->weight, 400.0f);

  // Refused forms on a variable font.
  for (const char* bad :
       {"Regular {wght:7OO}", "Regular {wght:nan}", "Regular {wght:inf}", "Regular {wght:-infinity}",
        "Regular {}", "Regular {wght:300,}", "Regular {wgt:300}", "Regular {wghtt:300}", "Regular {wght 300}",
        "Regular {wght:300} ", "Regular {wght:300}{wdth:80}"}) {
    EXPECT_FALSE(face_for_style(set, "Newsreader", bad)) << bad;
    // face_or_fallback still answers, with the fallback family.
    EXPECT_EQ(face_or_fallback(set, "Newsreader", bad)->family, "Source Sans 3") << bad;
  }
  // Braces on a static font are ignored, even malformed ones.
  FaceRef plain = face_for_style(set, "Inter", "Regular");
  EXPECT_EQ(face_for_style(set, "Inter", "Regular {wght:300}").get(), plain.get());
  EXPECT_EQ(face_for_style(set, "Inter", "Regular {wght:7OO}").get(), plain.get());
}

TEST(StyleLookup, FaceOrFallback) {
  auto cat = test::bare_catalogue();
  FontSet set{cat.get(), nullptr};
  const std::pair<std::string, std::string> cases[][2] = {
      {{"Nowhere", "Bold"}, {"Source Sans 3", "Bold"}},
      {{"Nowhere", "Regular"}, {"Source Sans 3", "Regular"}},
      {{"JetBrains Mono", "Bold"}, {"JetBrains Mono", "Regular"}},
  };
  for (const auto& c : cases) {
    FaceRef f = face_or_fallback(set, c[0].first, c[0].second);
    EXPECT_EQ(f->family + " / " + f->style, c[1].first + " / " + c[1].second);
  }
  FontCatalogue empty;
  FaceRef last = face_or_fallback(FontSet{&empty, nullptr}, "Nowhere", "Regular");
  EXPECT_EQ(last.get(), compiled_in_default_face().get());
}

}  // namespace
}  // namespace pm
