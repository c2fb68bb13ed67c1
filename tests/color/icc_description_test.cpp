// An ICC profile's description, read from the bytes the profile gives and
// no others: whatever its tag table, records and parts claim, every file
// cut short, and what the fuzz harness found.

#include "color/icc_description.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/strings.h"
#include "color/cms/generic_cmyk.h"
#include "support/corpus.h"
#include "support/icc_profiles.h"

namespace pm {
namespace {

namespace fs = std::filesystem;
using test::put_be32;
using test::rgb_profile;

// The reader over a copy of exactly the bytes given, so that the address
// sanitizer (and memcheck) stop at a byte read past them.
Result<IccDescription> read_exactly(const std::vector<std::uint8_t>& given) {
  const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[std::max<std::size_t>(given.size(), 1)]);
  std::copy(given.begin(), given.end(), exact.get());
  return read_icc_description(std::span<const std::uint8_t>(exact.get(), given.size()));
}

std::string answer(const Result<IccDescription>& r) { return r ? "= " + r->given : "! " + r.error().message; }

std::vector<std::uint8_t> mluc_of(std::u16string_view text) {
  return test::mluc_tag({{"enUS", test::utf16be(text)}});
}

TEST(IccDescription, ReadFromTheTagAsItIsStored) {
  std::vector<std::uint8_t> odd = test::utf16be(u"A\U0001F600");
  odd.push_back(0x20);  // half a unit
  const std::vector<std::uint8_t> huge_tag = [] {
    std::vector<std::uint8_t> tag = test::mluc_tag({{"enUS", test::utf16be(std::u16string(1024, u'x'))}});
    tag.resize(1053056);
    return tag;
  }();
  const struct {
    const char* what;
    std::vector<std::uint8_t> profile;
    std::string expected;
  } cases[] = {
      {"UTF-16 beyond the first plane", rgb_profile(mluc_of(u"A\U0001F600")), "= A\xF0\x9F\x98\x80"},
      {"an odd length: the half unit as 0xFF", rgb_profile(test::mluc_tag({{"enUS", odd}})),
       "= A\xF0\x9F\x98\x80\xFF"},
      {"a lone surrogate as the bytes that would encode it", rgb_profile(mluc_of(u"W \xD800")),
       "= W \xED\xA0\x80"},
      {"the NULs that end it are none of it, those inside are",
       rgb_profile(mluc_of(std::u16string(u"Nz\0x\0\0", 6))), std::string("= Nz\0x", 6)},
      {"en-US among others",
       rgb_profile(test::mluc_tag({{"frFR", test::utf16be(u"Presse")}, {"enUS", test::utf16be(u"Press")}})),
       "= Press"},
      {"else the first",
       rgb_profile(test::mluc_tag({{"deDE", test::utf16be(u"Druck")}, {"frFR", test::utf16be(u"Presse")}})),
       "= Druck"},
      {"a version 2 description: its ASCII part",
       rgb_profile(test::desc_tag(std::string("Nz\0", 3), u"Other"), 0x02100000), "= Nz"},
      {"its Unicode part when the ASCII one is empty",
       rgb_profile(test::desc_tag(std::string("\0", 1), u"\u03A9mega"), 0x02100000), "= \xCE\xA9mega"},
      {"a text tag: its ASCII up to its NUL",
       rgb_profile(test::text_tag(std::string("Text type desc\0pad", 18))), "= Text type desc"},
      {"a text tag with no NUL: to the tag's end", rgb_profile(test::text_tag("Unended")), "= Unended"},
      {"a text tag of its head alone", rgb_profile(test::text_tag("")), "= "},
      {"a text tag cut inside its head", rgb_profile({'t', 'e', 'x', 't', 0, 0}),
       "! the ICC profile's description tag ends before its text"},
      {"no records", rgb_profile(test::mluc_tag({})), "! the ICC profile has no description"},
      {"a tag over the bound", rgb_profile(huge_tag),
       "! the ICC profile's description tag is 1053056 bytes long, more than the 1048576 read"},
      {"a tag of no text", rgb_profile({'c', 'u', 'r', 'v', 0, 0, 0, 0, 0, 0, 0, 0}),
       "! the ICC profile's description tag is of a type that holds no text"},
  };
  for (const auto& c : cases) EXPECT_EQ(answer(read_exactly(c.profile)), c.expected) << c.what;
}

// Every field that places or counts bytes, claiming the most: each is
// refused or read within the bytes given, in constant time.
TEST(IccDescription, ClaimsPastTheBytesAreRefused) {
  const std::vector<std::uint8_t> good = rgb_profile(mluc_of(u"Good"));
  const std::size_t desc_at = good[136] << 24 | good[137] << 16 | good[138] << 8 | good[139];
  const struct {
    const char* what;
    std::size_t at;
    std::uint32_t claim;
    std::string expected;
  } cases[] = {
      {"tags at the most", 128, 0xFFFFFFFF,
       "! the ICC profile's tag table claims 4294967295 tags, more than its " + std::to_string(good.size()) +
           " bytes hold"},
      {"tags at 2^31", 128, 0x80000000,
       "! the ICC profile's tag table claims 2147483648 tags, more than its " + std::to_string(good.size()) +
           " bytes hold"},
      {"tag at 4 GiB", 136, 0xFFFFFFF0,
       "! the ICC profile's description tag lies past the end of the profile"},
      {"tag at 2^31", 136, 0x80000000,
       "! the ICC profile's description tag lies past the end of the profile"},
      {"tag of 4 GiB", 140, 0xFFFFFFFF,
       "! the ICC profile's description tag is 4294967295 bytes long, more than the 1048576 read"},
      {"tag at the bound, past the file", 140, 1u << 20,
       "! the ICC profile's description tag lies past the end of the profile"},
      {"records at the most", desc_at + 8, 0xFFFFFFFF,
       "! the ICC profile's description tag claims 4294967295 records, more than its 36 bytes hold"},
      {"records of 4 GiB each", desc_at + 12, 0xFFFFFFFF,
       "! the ICC profile's description tag claims 1 records, more than its 36 bytes hold"},
      {"records of no size", desc_at + 12, 0,
       "! the ICC profile's description tag gives its records 0 bytes, fewer than 12"},
      {"text of 4 GiB", desc_at + 20, 0xFFFFFFFF,
       "! the ICC profile's description tag places the text of its record 1 past its end"},
      {"text at 2^31", desc_at + 24, 0x80000000,
       "! the ICC profile's description tag places the text of its record 1 past its end"},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bad = good;
    put_be32(bad, c.at, c.claim);
    EXPECT_EQ(answer(read_exactly(bad)), c.expected) << c.what;
  }
  // A version 2 description's parts.
  const std::vector<std::uint8_t> v2 = rgb_profile(test::desc_tag(std::string("", 0), u"Uni"), 0x02100000);
  const std::size_t v2_at = v2[136] << 24 | v2[137] << 16 | v2[138] << 8 | v2[139];
  std::vector<std::uint8_t> bad = v2;
  put_be32(bad, v2_at + 8, 0xFFFFFFFF);
  EXPECT_EQ(answer(read_exactly(bad)),
            "! the ICC profile's description tag claims 4294967295 bytes of text, more than its 96 hold");
  bad = v2;
  put_be32(bad, v2_at + 16, 0xFFFFFFFF);  // Unicode units at the most: no part, so no text
  EXPECT_EQ(answer(read_exactly(bad)), "= ");
  EXPECT_EQ(answer(read_exactly(v2)), "= Uni");
}

// Each prefix of a profile: an answer from the bytes it holds, never past.
TEST(IccDescription, EveryFileCutShort) {
  for (const auto& whole : {rgb_profile(mluc_of(u"Short")),
                            rgb_profile(test::desc_tag(std::string("Shorter\0", 8), u"Shorter"), 0x02100000),
                            rgb_profile(test::text_tag(std::string("Shortest\0", 9)), 0x02100000)}) {
    for (std::size_t size = 0; size < whole.size(); ++size) {
      const auto r = read_exactly(std::vector<std::uint8_t>(whole.begin(), whole.begin() + size));
      if (r) {
        EXPECT_LE(r->given.size(), size) << size;
      }
    }
    EXPECT_TRUE(read_exactly(whole).has_value());
  }
  EXPECT_EQ(answer(read_exactly({})), "! the ICC profile ends before its tag table (0 bytes)");
}

// What the colour library reads as the description of an ASCII one (the
// profiles it makes, and text tags), the reader reads the same.
TEST(IccDescription, AsTheLibraryReadsTheProfilesItMakes) {
  std::vector<std::vector<std::uint8_t>> profiles{
      build_generic_cmyk_profile(),
      rgb_profile(test::text_tag(std::string("Text type desc\0pad", 18)), 0x02100000),
      rgb_profile(test::text_tag("Unended"), 0x02100000)};
  for (const double version : {2.1, 4.3}) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsSetProfileVersion(srgb, version);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(srgb, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(srgb, bytes.data(), &size);
    cmsCloseProfile(srgb);
    profiles.push_back(std::move(bytes));
  }
  if (const std::optional<fs::path> corpus = test::corpus_dir())
    for (const char* name :
         {"sRGB-v4.icc", "sRGB-v2-micro.icc", "CGATS001Compat-v2-micro.icc", "sGrey-v4.icc"}) {
      const std::string bytes = test::read_file(*corpus / "icc" / name);
      profiles.emplace_back(bytes.begin(), bytes.end());
    }
  for (const auto& bytes : profiles) {
    cmsHPROFILE h = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    ASSERT_NE(h, nullptr);
    char ascii[256] = {};
    cmsGetProfileInfoASCII(h, cmsInfoDescription, "en", "US", ascii, sizeof ascii);
    cmsCloseProfile(h);
    EXPECT_EQ(answer(read_exactly(bytes)), cat("= ", ascii));
  }
}

// What fuzz/icc_description_fuzz.cpp found, and its seeds: an answer from
// the bytes, within them.
TEST(IccDescription, TheFuzzHarnessFinds) {
  std::size_t replayed = 0;
  for (const char* folder : {"tests/data/color/icc_fuzz", "fuzz/icc_seeds"}) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
      const std::string bytes = test::read_file(e.path());
      const auto r = read_exactly(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
      if (r) {
        EXPECT_LE(r->given.size(), bytes.size() * 2) << e.path();
      }
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0u);
}

}  // namespace
}  // namespace pm
