// Fallback faces for characters: the order among loaded faces, the memory
// of missing characters, and the script list a search walks.

#include "fonts/fallback.h"

#include "fonts/catalogue_fixtures.h"
#include "fonts/style_lookup.h"

namespace pm {
namespace {

TEST(Fallback, FallbackByScript) {
  auto cat = test::bare_catalogue();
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
  auto missing = [&] { return cat->fallback_memory.copy().missing_chars; };
  EXPECT_TRUE(missing().empty());
  // A character nothing maps is remembered.
  EXPECT_FALSE(find_family(set, 0xE0FF, 0, std::nullopt));
  EXPECT_EQ(missing().count(0xE0FF), 1u);
}

// Which script list a search walks shows in the families it tried to load.
TEST(Fallback, FallbackListChoice) {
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
    auto cat = test::bare_catalogue();
    find_family(FontSet{cat.get(), nullptr}, c.ch, 0, c.lang);
    const auto tried = cat->fallback_memory.copy().tried_fallback_families;
    if (c.list_member) {
      EXPECT_EQ(tried.count(c.list_member), 1u) << std::uint32_t(c.ch);
    } else {
      EXPECT_TRUE(tried.empty()) << std::uint32_t(c.ch);
    }
  }
}

}  // namespace
}  // namespace pm
