// Style names, the faces a file lists and the catalogue facts of a face.

#include "fonts/font_file.h"

#include <cstdio>

#include "fixtures.h"
#include "fonts/face.h"

namespace pm {
namespace {

using namespace pm::test;

TEST(StyleNames, KeysWeightsAndSlant) {
  struct Case {
    const char* style;
    const char* key;
    float weight;
    bool italic;
  };
  const Case cases[] = {
      // clang-format off
      {"Semi Bold", "semibold", 600, false},  {"semi-bold", "semibold", 600, false},
      {"SemiBold Italic", "semibolditalic", 600, true}, {"Bold Italic", "bolditalic", 700, true},
      {"ExtraLight", "extralight", 200, false}, {"Thin", "thin", 100, false},
      {"Hairline Light", "hairlinelight", 100, false}, {"Black", "black", 900, false},
      {"Regular", "regular", 400, false},     {"", "", 400, false},
      {"It", "it", 400, true},                {"Itc", "itc", 400, false},
      {"Oblique", "oblique", 400, true},      {"ÉTROIT Gras", "étroitgras", 400, false},
      {"96pt ExtraBold", "96ptextrabold", 800, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(style_key(c.style), c.key) << c.style;
    EXPECT_EQ(style_weight(c.style), c.weight) << c.style;
    EXPECT_EQ(style_is_italic(c.style), c.italic) << c.style;
  }
}

TEST(FontFile, NamesOfFaces) {
  struct Case {
    std::vector<Name> names;
    std::string family, style;  // empty family: not listed
  };
  const Case cases[] = {
      {{{3, 1, 0x409, 1, "Mira"}, {3, 1, 0x409, 2, "Bold"}}, "Mira", "Bold"},
      {{{3, 1, 0x409, 1, "Mira"}}, "Mira", "Regular"},
      {{{3, 1, 0x409, 2, "Bold"}}, "", ""},
      {{{3, 1, 0x409, 16, ""}, {3, 1, 0x409, 1, "Mira"}}, "Mira", "Regular"},
      {{{3, 1, 0x409, 1, "Mira Semi"}, {3, 1, 0x409, 16, "Mira"}, {3, 1, 0x409, 17, "Semi"}}, "Mira", "Semi"},
      // French, British English and US English: US English wins.
      {{{3, 1, 0x40C, 1, "Fr"}, {3, 1, 0x809, 1, "Gb"}, {3, 1, 0x409, 1, "Us"}}, "Us", "Regular"},
      // French and British English only: the first of them.
      {{{3, 1, 0x40C, 1, "Fr"}, {3, 1, 0x809, 1, "Gb"}}, "Fr", "Regular"},
      // A Unicode-platform record (language unknown) beats other languages.
      {{{3, 1, 0x40C, 1, "Fr"}, {0, 3, 0, 1, "Uni"}}, "Uni", "Regular"},
      {{{1, 0, 0, 1, "Mac"}, {3, 1, 0x40C, 1, "Fr"}}, "Mac", "Regular"},  // exactly "en"
  };
  for (const auto& c : cases) {
    auto entries = read_font_faces(font({{font_tag("name"), name_table(c.names)}}));
    if (c.family.empty()) {
      EXPECT_TRUE(entries.empty());
      continue;
    }
    ASSERT_EQ(entries.size(), 1u) << c.family;
    EXPECT_EQ(entries[0].family, c.family);
    EXPECT_EQ(entries[0].style, c.style);
  }
}

Buf fvar_table(const std::vector<std::uint32_t>& axes,
               const std::vector<std::pair<std::uint16_t, std::vector<float>>>& instances) {
  Buf b;
  put16(b, 1);
  put16(b, 0);
  put16(b, 16);
  put16(b, 2);
  put16(b, std::uint32_t(axes.size()));
  put16(b, 20);
  put16(b, std::uint32_t(instances.size()));
  put16(b, std::uint32_t(4 + 4 * axes.size()));
  for (auto tag : axes) {
    put32(b, tag);
    put32(b, std::uint32_t(100 << 16));
    put32(b, std::uint32_t(400 << 16));
    put32(b, std::uint32_t(900 << 16));
    put16(b, 0);
    put16(b, 256);
  }
  for (const auto& [name_id, coords] : instances) {
    put16(b, name_id);
    put16(b, 0);
    for (float c : coords) put32(b, std::uint32_t(std::int32_t(c * 65536)));
  }
  return b;
}

TEST(FontFile, NamedInstances) {
  Buf name = name_table({{3, 1, 0x409, 1, "Vary"},
                         {3, 1, 0x409, 2, "Regular"},
                         {3, 1, 0x409, 300, "Regular"},
                         {3, 1, 0x409, 301, "Bold"},
                         {3, 1, 0x409, 302, "bold"}});
  auto entries = read_font_faces(
      font({{font_tag("name"), name},
            {font_tag("fvar"),
             fvar_table({font_tag("wght"), font_tag("wdth")},
                        {{300, {400, 100}}, {301, {700, 100}}, {302, {700, 90}}, {999, {1, 1}}})}}));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].style, "Regular");
  EXPECT_EQ(entries[1].style, "Bold");
  EXPECT_EQ(entries[1].variations,
            (std::vector<VariationSetting>{{font_tag("wght"), 700}, {font_tag("wdth"), 100}}));
  // No usable instance: the face itself.
  entries = read_font_faces(
      font({{font_tag("name"), name}, {font_tag("fvar"), fvar_table({font_tag("wght")}, {{999, {500}}})}}));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].variations.empty());
}

TEST(FontFile, CollectionCounts) {
  Buf plain = font({{font_tag("name"), name_table({{3, 1, 0x409, 1, "Coll"}})}});
  auto collection = [&](std::uint32_t claimed, std::uint32_t offsets_present) {
    Buf b;
    put32(b, font_tag("ttcf"));
    put32(b, 0x00010000);
    put32(b, claimed);
    std::uint32_t at = 12 + 4 * offsets_present;
    for (std::uint32_t i = 0; i < offsets_present; ++i) put32(b, at);
    b.insert(b.end(), plain.begin(), plain.end());
    // Table offsets of a collection count from the start of the file.
    std::uint32_t n = (plain[4] << 8) | plain[5];
    for (std::uint32_t t = 0; t < n; ++t) {
      std::size_t r = at + 12 + 16 * t + 8;
      std::uint32_t off = (std::uint32_t(b[r]) << 24) | (b[r + 1] << 16) | (b[r + 2] << 8) | b[r + 3];
      set32(b, r, off + at);
    }
    return b;
  };
  EXPECT_EQ(read_font_faces(collection(3, 3)).size(), 3u);
  EXPECT_EQ(read_font_faces(collection(2000, 2000)).size(), 1024u);
  EXPECT_TRUE(read_font_faces(collection(5000000, 3)).empty());
  EXPECT_TRUE(read_font_faces(Buf(11, 0)).empty());
  EXPECT_TRUE(read_font_faces(Buf(12, 'x')).empty());
}

TEST(CatalogFacts, LanguageTags) {
  const std::pair<const char*, int> cases[] = {{"zh-TW", 3},
                                               {"zh", 2},
                                               {"zh-Hans-HK", 3},
                                               {"ko-Kore", 4},
                                               {"JA_jp", 1},
                                               {" ja ", 1},
                                               // clang-format off
      {"und-Hira", 1}, {"zh-Hant", 3}, {"sr-Hans", 2}, {"en", 255}, {"Latn", 255}, {"", 255}};
  // clang-format on
  for (auto [tag, cls] : cases) EXPECT_EQ(language_tag_class(tag), cls) << tag;

  const std::tuple<const char*, std::uint32_t, int> metas[] = {{"Latn,Jpan", font_tag("dlng"), 1},
                                                               {"Hans, Hant", font_tag("dlng"), 2},
                                                               {"Latn,Cyrl", font_tag("dlng"), 255},
                                                               {"zh-Hant", font_tag("dlng"), 3},
                                                               // clang-format off
      {"zh-Hant", font_tag("slng"), 255}};
  // clang-format on
  for (auto [text, tag, cls] : metas) {
    EXPECT_EQ(meta_language_class(meta_table({{font_tag("dlng"), text}}), tag), cls) << text;
  }
}

TEST(CatalogFacts, ScriptClassRules) {
  Buf os2 = os2_table(96);
  set32(os2, 78, (1u << 18) | (1u << 20));
  Buf names = name_table({{3, 1, 0x409, 1, "Kaku"}});
  struct Case {
    std::vector<FontTable> tables;
    int cls;
  };
  Buf only21 = os2_table(96);
  set32(only21, 78, 1u << 21);
  Buf other_bits = os2_table(96);
  set32(other_bits, 78, 1u);
  Buf zero = os2_table(96);
  const Case cases[] = {
      {{{font_tag("name"), names}, {font_tag("OS/2"), os2}}, 2},
      {{{font_tag("name"), names}, {font_tag("OS/2"), only21}}, 4},
      {{{font_tag("name"), names}, {font_tag("OS/2"), other_bits}}, 0},
      {{{font_tag("name"), names}, {font_tag("OS/2"), zero}}, 255},
      // meta decides before the code pages.
      {{{font_tag("name"), names},
        {font_tag("OS/2"), os2},
        {font_tag("meta"), meta_table({{font_tag("dlng"), "zh-Hant"}})}},
       3},
      // A Japanese family record decides before OS/2.
      {{{font_tag("name"), name_table({{3, 1, 0x409, 1, "Kaku"}, {3, 1, 0x411, 1, "角"}})},
        {font_tag("OS/2"), os2}},
       1},
  };
  for (const auto& c : cases) {
    Buf f = font(c.tables);
    EXPECT_EQ(script_class_of_font(f, 0), c.cls);
  }
  // The 600th record is past the 512 looked at.
  std::vector<Name> many(599, Name{3, 1, 0x409, 5, "x"});
  many.push_back({3, 1, 0x411, 1, "角"});
  EXPECT_EQ(script_class_of_font(font({{font_tag("name"), name_table(many)}, {font_tag("OS/2"), only21}}), 0),
            4);

  // Localized family: the Japanese name, unless it equals the family.
  Buf ja = font({{font_tag("name"), name_table({{3, 1, 0x409, 1, "Kaku"}, {3, 1, 0x411, 1, " 角ゴ "}})}});
  auto [cls, loc] = script_class_and_localized_family(ja, 0, "Kaku");
  EXPECT_EQ(cls, 1);
  EXPECT_EQ(loc, std::optional<std::string>("角ゴ"));
  Buf same = font({{font_tag("name"), name_table({{3, 1, 0x409, 1, "Kaku"}, {3, 1, 0x411, 1, "Kaku"}})}});
  EXPECT_EQ(script_class_and_localized_family(same, 0, "Kaku").second, std::nullopt);
}

TEST(CatalogFacts, ReadFromOpenFile) {
  Buf f = font({{font_tag("name"), name_table({{3, 1, 0x409, 1, "Filed"}, {3, 1, 0x409, 2, "Bold"}})},
                {font_tag("OS/2"), os2_table(96)},
                {font_tag("cmap"), Buf{0, 0, 0, 0}}});
  std::FILE* file = std::tmpfile();
  ASSERT_TRUE(file);
  std::fwrite(f.data(), 1, f.size(), file);
  auto facts = read_catalog_face(file, 0);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->family, "Filed");
  EXPECT_EQ(facts->style, "Bold");
  EXPECT_EQ(facts->script_class, 0);
  EXPECT_FALSE(read_catalog_face(file, 100000));
  EXPECT_FALSE(read_file_range(file, 0, f.size() + 1));
  EXPECT_EQ(read_file_range(file, 4, 2)->size(), 2u);
  std::fclose(file);
}

}  // namespace
}  // namespace pm
