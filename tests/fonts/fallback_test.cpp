// Fallback faces for characters: the order among loaded faces, the memory
// of missing characters, and the script list a search walks.

#include "fonts/fallback.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fonts/catalogue_fixtures.h"
#include "fonts/fixtures.h"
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

// A font file of one face of `family` mapping the code points.
test::Buf han_font(const std::string& family, const std::vector<std::uint32_t>& code_points,
                   const std::string& style = "Regular") {
  return test::font(
      {{font_tag("name"), test::name_table({{3, 1, 0x409, 1, family}, {3, 1, 0x409, 2, style}})},
       {font_tag("OS/2"), test::os2_table()},
       {font_tag("head"), test::head_table()},
       {font_tag("hhea"), test::hhea_table(880, -120)},
       {font_tag("maxp"), test::maxp_table(std::uint16_t(code_points.size() + 1))},
       {font_tag("cmap"), test::cmap_table(code_points)}});
}

// The face a character falls back to comes from a fixed order: faces that
// other searches or other documents loaded before do not change it, so a
// document composes the same in every session.
TEST(Fallback, AnswerDoesNotDependOnWhatWasLoadedBefore) {
  namespace fs = std::filesystem;
  std::random_device rd;
  const fs::path dir =
      fs::temp_directory_path() / ("pm-fallback-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir);
  auto write = [&](const char* name, const test::Buf& bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  write("a-alpha.ttf", han_font("Alpha Han", {0x4E2D, 0x6587}));
  write("b-beta.ttf", han_font("Beta Han", {0x3000, 0x4E2D, 0x6587, 0x9AD4}));
  // What one catalogue answers for each character, after `before` ran on it.
  auto answers = [&](const std::function<void(FontCatalogue&)>& before) {
    auto cat = build_font_catalogue({dir});
    before(*cat);
    std::vector<std::string> out;
    for (std::uint32_t c : {0x4E2Du, 0x3000u, 0x6587u, 0x9AD4u}) {
      const FaceRef f = find_family(FontSet{cat.get(), nullptr}, c, 0, std::nullopt);
      out.push_back(f ? f->family : "none");
    }
    return out;
  };
  const std::vector<std::string> fresh = answers([](FontCatalogue&) {});
  EXPECT_EQ(fresh, (std::vector<std::string>{"Alpha Han", "none", "Alpha Han", "Beta Han"}));
  // Another document used the second family, or another search loaded it.
  EXPECT_EQ(answers([](FontCatalogue& cat) { load_catalogued_family(cat, "Beta Han"); }), fresh);
  EXPECT_EQ(answers([](FontCatalogue& cat) { find_family(FontSet{&cat, nullptr}, 0x9AD4, 0); }), fresh);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// A fallback search loads one file of a family; a run set in another style
// of that family still gets its own face, not the one loaded before (wider
// text that breaks its line elsewhere).
TEST(Fallback, StyleOfAPartlyLoadedFamilyIsItsOwn) {
  namespace fs = std::filesystem;
  std::random_device rd;
  const fs::path dir =
      fs::temp_directory_path() / ("pm-family-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir);
  auto write = [&](const char* name, const test::Buf& bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  // Only the book face maps the character the search looks for.
  write("a-book.ttf", han_font("Gamma Sans", {'a', 0x9AD4}, "Book"));
  write("b-condensed.ttf", han_font("Gamma Sans", {'a'}, "Condensed"));
  const std::string styles[] = {"Condensed", "Book", "Condensed {wght:300}"};
  // What one catalogue answers for each style, after `before` ran on it.
  auto answers = [&](const std::function<void(FontCatalogue&)>& before) {
    auto cat = build_font_catalogue({dir});
    before(*cat);
    std::vector<std::string> out;
    for (const std::string& style : styles)
      out.push_back(face_or_fallback(FontSet{cat.get(), nullptr}, "Gamma Sans", style)->style);
    return out;
  };
  const std::vector<std::string> fresh = answers([](FontCatalogue&) {});
  EXPECT_EQ(fresh, (std::vector<std::string>{"Condensed", "Book", "Condensed"}));
  EXPECT_EQ(
      answers([](FontCatalogue& cat) {
        const FaceRef f = find_family(FontSet{&cat, nullptr}, 0x9AD4, 0);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->style, "Book");
        EXPECT_NE(face_for_style(FontSet{&cat, nullptr}, "Gamma Sans", "Condensed")->style, "Condensed");
      }),
      fresh);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace pm
