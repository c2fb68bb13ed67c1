// The catalogue over the compiled-in fonts: its faces in order, the default
// face, family and style look-up with variation braces, fallback lists by
// script and the font lists. Each test builds its own catalogue with no
// system folders, so nothing depends on the machine's fonts.

#include <cmath>
#include <filesystem>

#include "fonts/catalogue.h"
#include "fonts/font_file.h"
#include "fonts/glyphs.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<FontCatalogue> bare_catalogue() { return build_font_catalogue({}); }

TEST(Catalogue, CompiledInFacesInTableOrder) {
  auto cat = bare_catalogue();
  ASSERT_EQ(cat->loaded_faces.size(), 36u);
  std::vector<std::string> names;
  for (const auto& f : cat->loaded_faces) names.push_back(f->family + " / " + f->style);
  std::vector<std::string> expected = {
      "Source Sans 3 / Regular", "Source Sans 3 / Semibold", "Source Sans 3 / Bold", "Source Sans 3 / Italic",
      "Source Serif 4 / Regular", "Source Serif 4 / Italic", "Source Serif 4 / Semibold", "Source Serif 4 / Bold",
      "Source Serif 4 / Bold Italic", "Inter / Regular", "Inter / Medium", "Inter / SemiBold",
      "JetBrains Mono / Regular",
      "Bricolage Grotesque / ExtraLight", "Bricolage Grotesque / Light", "Bricolage Grotesque / Regular",
      "Bricolage Grotesque / Medium", "Bricolage Grotesque / SemiBold", "Bricolage Grotesque / Bold",
      "Bricolage Grotesque / ExtraBold",
      "Newsreader / ExtraLight", "Newsreader / Light", "Newsreader / Regular", "Newsreader / Medium",
      "Newsreader / SemiBold", "Newsreader / Bold", "Newsreader / ExtraBold",
      "Newsreader / ExtraLight Italic", "Newsreader / Light Italic", "Newsreader / Italic",
      "Newsreader / Medium Italic", "Newsreader / SemiBold Italic", "Newsreader / Bold Italic",
      "Newsreader / ExtraBold Italic", "Space Mono / Regular", "Space Mono / Bold"};
  EXPECT_EQ(names, expected);

  // Named instances carry their axis settings; their weight is the wght value.
  const FontFace& light = *cat->loaded_faces[14];
  EXPECT_EQ(light.weight, 300.0f);
  ASSERT_EQ(light.variations.size(), 3u);
  EXPECT_EQ(light.variations[1].tag, font_tag("wght"));
  EXPECT_EQ(cat->loaded_faces[29]->italic, true);
  EXPECT_EQ(cat->loaded_faces[2]->weight, 700.0f);
  for (const auto& f : cat->loaded_faces) EXPECT_EQ(f->source.kind, FaceSourceKind::CompiledIn);
}

TEST(Catalogue, DefaultFaceIsSeparateAndStable) {
  auto cat = bare_catalogue();
  FaceRef a = compiled_in_default_face(), b = compiled_in_default_face();
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->family, "Source Sans 3");
  EXPECT_EQ(a->style, "Regular");
  for (const auto& f : cat->loaded_faces) EXPECT_NE(f->face_id, a->face_id);
  EXPECT_EQ(a->units_per_em, 1000);
  EXPECT_GT(a->ascent, 0);
  EXPECT_GT(a->descent, 0);
}

TEST(Catalogue, FaceIdsAreUniquePerBuild) {
  auto one = bare_catalogue();
  auto two = bare_catalogue();
  EXPECT_NE(one->loaded_faces[0]->face_id, two->loaded_faces[0]->face_id);
  FaceRef f = one->loaded_faces[0];
  EXPECT_EQ(&static_face_ref(f), f.get());
  EXPECT_EQ(&static_face_ref(f), &static_face_ref(f));
}

struct LookupCase {
  std::string family, style;
  std::string want_family, want_style;  // empty family: no face
};

TEST(Catalogue, FaceForStyle) {
  auto cat = bare_catalogue();
  FontSet set{cat.get(), nullptr};
  const LookupCase cases[] = {
      {"Source Sans 3", "Regular", "Source Sans 3", "Regular"},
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
  for (const auto& c : cases) {
    FaceRef f = face_for_style(set, c.family, c.style);
    if (c.want_family.empty()) {
      EXPECT_FALSE(f) << c.family << " / " << c.style;
      continue;
    }
    ASSERT_TRUE(f) << c.family << " / " << c.style;
    EXPECT_EQ(f->family + " / " + f->style, c.want_family + " / " + c.want_style) << c.family << " / " << c.style;
  }
}

TEST(Catalogue, VariationBraces) {
  auto cat = bare_catalogue();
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
  for (const char* bad : {"Regular {wght:7OO}", "Regular {wght:nan}", "Regular {wght:inf}",
                          "Regular {wght:-infinity}", "Regular {}", "Regular {wght:300,}", "Regular {wgt:300}",
                          "Regular {wghtt:300}", "Regular {wght 300}", "Regular {wght:300} ",
                          "Regular {wght:300}{wdth:80}"}) {
    EXPECT_FALSE(face_for_style(set, "Newsreader", bad)) << bad;
    // face_or_fallback still answers, with the fallback family.
    EXPECT_EQ(face_or_fallback(set, "Newsreader", bad)->family, "Source Sans 3") << bad;
  }
  // Braces on a static font are ignored, even malformed ones.
  FaceRef plain = face_for_style(set, "Inter", "Regular");
  EXPECT_EQ(face_for_style(set, "Inter", "Regular {wght:300}").get(), plain.get());
  EXPECT_EQ(face_for_style(set, "Inter", "Regular {wght:7OO}").get(), plain.get());
}

TEST(Catalogue, FaceOrFallback) {
  auto cat = bare_catalogue();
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

TEST(Catalogue, FallbackByScript) {
  auto cat = bare_catalogue();
  FontSet set{cat.get(), nullptr};
  FaceRef regular = face_for_style(set, "Source Sans 3", "Regular");
  FaceRef inter = face_for_style(set, "Inter", "Regular");
  // A character the compiled-in fonts carry: Source Sans 3 comes first,
  // upright and nearest to 400, never the excluded face.
  FaceRef f = find_family(set, U'é', inter->face_id, std::nullopt);
  ASSERT_TRUE(f);
  EXPECT_EQ(f.get(), regular.get());
  f = find_family(set, U'é', regular->face_id, std::nullopt);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->family + " / " + f->style, "Source Sans 3 / Semibold");
  // Spaces and controls are never searched for in the system fonts.
  EXPECT_FALSE(find_family(set, 0x3000, 0, "ja"));
  EXPECT_TRUE(cat->missing_chars.empty());
  // A character nothing maps is remembered.
  EXPECT_FALSE(find_family(set, 0xE0FF, 0, std::nullopt));
  EXPECT_EQ(cat->missing_chars.count(0xE0FF), 1u);
}

// Which script list a search walks shows in the families it tried to load.
TEST(Catalogue, FallbackListChoice) {
  struct Case {
    char32_t ch;
    std::optional<std::string_view> lang;
    const char* list_member;  // null: no list
  };
  const Case cases[] = {
      {0xD55C, "ja", "Malgun Gothic"},  // script ranges before the language
      {0x3042, std::nullopt, "MS Mincho"},
      {0x3105, std::nullopt, "PMingLiU"},  // bopomofo
      {0x4E2D, "zh-Hant", "PMingLiU"},
      {0x4E2D, "zh-Hant-TW", "PMingLiU"},
      {0x4E2D, "zh-TW", "SimSun"},
      {0x4E2D, "zh-Hans", "SimSun"},
      {0x4E2D, "zh", "SimSun"},
      {0x4E2D, "ko", "Batang"},
      {0x4E2D, "ja", "MS Mincho"},
      {0x4E2D, "JA", nullptr},  // primary subtag compared exactly
      {0x4E2D, "jpn", nullptr},
      {0x4E2D, std::nullopt, nullptr},
      {U'é', "ja", nullptr},
  };
  for (const auto& c : cases) {
    auto cat = bare_catalogue();
    find_family(FontSet{cat.get(), nullptr}, c.ch, 0, c.lang);
    if (c.list_member) {
      EXPECT_EQ(cat->tried_fallback_families.count(c.list_member), 1u) << std::uint32_t(c.ch);
    } else {
      EXPECT_TRUE(cat->tried_fallback_families.empty()) << std::uint32_t(c.ch);
    }
  }
}

TEST(Catalogue, FamilyStylesAndMenu) {
  auto cat = bare_catalogue();
  FontSet set{cat.get(), nullptr};
  EXPECT_EQ(family_styles(set, "source serif 4"),
            (std::vector<std::string>{"Regular", "Semibold", "Bold", "Italic", "Bold Italic"}));
  EXPECT_EQ(family_styles(set, "Newsreader").front(), "ExtraLight");
  EXPECT_TRUE(family_styles(set, "Nowhere").empty());
  face_for_style(set, "Newsreader", "Regular {wght:500}");
  EXPECT_EQ(family_styles(set, "Newsreader").size(), 14u);  // variation faces add nothing

  auto menu = font_menu_entries(set);
  std::vector<std::string> families;
  for (const auto& e : menu) families.push_back(e.family);
  EXPECT_EQ(families, (std::vector<std::string>{"Source Sans 3", "Source Serif 4", "Inter", "JetBrains Mono",
                                                "Bricolage Grotesque", "Newsreader", "Space Mono"}));
  for (const auto& e : menu) EXPECT_EQ(e.script_class, 0) << e.family;

  std::vector<FontMenuEntry> entries = {{"Zeta", std::nullopt, 0},
                                        {"Mincho X", std::string("明朝"), 1},
                                        {"alpha", std::nullopt, 0},
                                        {"Gothic K", std::nullopt, 4},
                                        {"Alpha", std::nullopt, 0}};
  sort_font_menu_entries(entries, false);
  families.clear();
  for (const auto& e : entries) families.push_back(e.family);
  EXPECT_EQ(families, (std::vector<std::string>{"alpha", "Alpha", "Zeta", "Mincho X", "Gothic K"}));
  EXPECT_TRUE(font_menu_entry_matches(entries[3], "明"));
  EXPECT_TRUE(font_menu_entry_matches(entries[3], ""));
  EXPECT_FALSE(font_menu_entry_matches(entries[3], "MIN"));
  EXPECT_TRUE(font_menu_entry_matches(entries[3], "min"));
  EXPECT_EQ(style_base_name("  Semibold Italic {wdth:80,wght:600} "), "Semibold Italic");
  EXPECT_EQ(style_base_name("{wght:650}"), "");
}

TEST(Catalogue, FaceQueries) {
  auto cat = bare_catalogue();
  FontSet set{cat.get(), nullptr};
  EXPECT_TRUE(font_variation_axes(set, "Inter", "Regular").empty());
  auto axes = font_variation_axes(set, "Bricolage Grotesque", "Bold {wght:650}");
  ASSERT_EQ(axes.size(), 3u);
  EXPECT_EQ(axes[0].tag, "opsz");
  EXPECT_EQ(axes[1].tag, "wght");
  EXPECT_EQ(axes[1].min_value, 200.0f);
  EXPECT_EQ(axes[1].max_value, 800.0f);
  EXPECT_EQ(axes[2].tag, "wdth");
  EXPECT_EQ(axes[2].min_value, 75.0f);

  FaceRef f = face_for_style(set, "Source Sans 3", "Regular");
  auto map = face_character_map(*f);
  ASSERT_FALSE(map.empty());
  for (std::size_t i = 1; i < map.size(); ++i) ASSERT_LT(map[i - 1].first, map[i].first);
  auto a = std::find_if(map.begin(), map.end(), [](const auto& p) { return p.first == 'A'; });
  ASSERT_NE(a, map.end());
  EXPECT_EQ(a->second, glyph_for_char(*f, 'A'));
  EXPECT_FALSE(face_embedding_restricted(*f));
}

TEST(Catalogue, FontSetRegistrationReleasesOnLastCopy) {
  auto cat = bare_catalogue();
  cat->folder_font_sets[7] = share(FaceList{cat->loaded_faces[0]});
  {
    FontSetRegistration reg(*cat, 7);
    FontSetRegistration copy = reg;
    EXPECT_TRUE(font_set_for_id(*cat, 7).folder_faces);
  }
  EXPECT_FALSE(font_set_for_id(*cat, 7).folder_faces);
  EXPECT_FALSE(font_set_for_id(*cat, 0).folder_faces);
  release_folder_fonts(*cat, 0);
}

}  // namespace
}  // namespace pm
