// The font lists of the interface and the face queries, over the
// compiled-in fonts.

#include "fonts/font_lists.h"

#include <algorithm>

#include "fonts/catalogue_fixtures.h"
#include "fonts/fallback.h"
#include "fonts/glyphs.h"
#include "fonts/style_lookup.h"

namespace pm {
namespace {

TEST(FontLists, FamilyStylesAndMenu) {
  auto cat = test::bare_catalogue();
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
                                        // clang-format off
                                        {"Alpha", std::nullopt, 0}};
  // clang-format on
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

TEST(FontLists, TheKeptMenuFollowsFacesRemovedAndLoaded) {
  auto cat = test::bare_catalogue();
  const FontSet set{cat.get(), nullptr};
  const auto fresh = [](const FontSet& s) {
    std::vector<FontMenuEntry> entries = font_menu_entries(s);
    sort_font_menu_entries(entries, false);
    return entries;
  };
  const auto lists_space_mono = [](const std::vector<FontMenuEntry>& entries) {
    return std::any_of(entries.begin(), entries.end(),
                       [](const auto& e) { return e.family == "Space Mono"; });
  };
  const Shared<std::vector<FontMenuEntry>> first = sorted_font_menu_entries(set, false);
  EXPECT_EQ(*first, fresh(set));
  EXPECT_TRUE(same(sorted_font_menu_entries(set, false), first)) << "kept while nothing changed";
  EXPECT_TRUE(lists_space_mono(*first));

  cat->loaded_faces.write([](FaceList& faces) {
    std::erase_if(faces, [](const FaceRef& f) { return f->family == "Space Mono"; });
  });
  const Shared<std::vector<FontMenuEntry>> removed = sorted_font_menu_entries(set, false);
  EXPECT_FALSE(lists_space_mono(*removed)) << "a font removed";
  EXPECT_EQ(*removed, fresh(set));

  const std::span<const std::uint8_t> bytes = test::compiled_in_bytes(16);
  const FaceList space_mono =
      faces_from_bytes(*cat, {bytes.begin(), bytes.end()}, FaceSource{FaceSourceKind::CompiledIn, {}, 0});
  ASSERT_FALSE(space_mono.empty());
  const FontSet with_folder{cat.get(), share(FaceList(space_mono))};
  EXPECT_TRUE(lists_space_mono(*sorted_font_menu_entries(with_folder, false))) << "a document's own fonts";
  EXPECT_FALSE(lists_space_mono(*sorted_font_menu_entries(set, false)));

  add_loaded_faces(*cat, space_mono);
  const Shared<std::vector<FontMenuEntry>> loaded = sorted_font_menu_entries(set, false);
  EXPECT_TRUE(lists_space_mono(*loaded)) << "a font loaded";
  EXPECT_EQ(*loaded, fresh(set));
  EXPECT_TRUE(same(sorted_font_menu_entries(set, false), loaded));
}

TEST(FontLists, FaceQueries) {
  auto cat = test::bare_catalogue();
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

}  // namespace
}  // namespace pm
