// A loaded ICC profile's name: its description as the file stores it,
// mended as every reader's names are, each profile a record of its own; and
// the paths "color.loadProfile" refuses before it reads them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "color/cms/profiles.h"
#include "engine/cmd/color/color_settings.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "output_fixtures.h"
#include "support/icc_profiles.h"

namespace pm {
namespace {

using json::Value;

std::vector<std::uint8_t> described(std::u16string_view text) {
  return test::rgb_profile(test::mluc_tag({{"enUS", test::utf16be(text)}}));
}

// "name" or "! error", then each warning.
std::string loaded(const std::vector<std::uint8_t>& profile) {
  const auto r = register_outside_color_profile(profile);
  if (!r) return "! " + r.error().message;
  std::string out = r->info.name;
  for (const std::string& w : r->warnings) out += " | " + w;
  return out;
}

constexpr std::string_view kInvalid = " | 1 invalid UTF-8 sequence(s) were replaced by U+FFFD";

// The 392-byte profile: one record of seven bytes, "A", U+1F600 and half a
// unit. The library's wide form of it ends in a unit it never wrote; the
// bytes give two characters and a half, the half mended and said.
TEST(ColorProfileNames, AnOddLengthIsMendedAndSaid) {
  std::vector<std::uint8_t> text = test::utf16be(u"A\U0001F600");
  text.push_back(0x20);
  std::vector<std::uint8_t> profile = test::rgb_profile(test::mluc_tag({{"enUS", text}}));
  profile.resize(392);  // as the profile was found, padded past its tags
  test::put_be32(profile, 0, 392);
  const std::string half =
      " | the profile's description ends in half a character (its text is an odd number of bytes long): the "
      "half is read as U+FFFD";
  EXPECT_EQ(loaded(profile), cat("A\U0001F600\uFFFD", half));
  EXPECT_EQ(loaded(profile), cat("A\U0001F600\uFFFD", half));   // the same record again
  EXPECT_EQ(loaded(described(u"A\U0001F600")), "A\U0001F600");  // the even one is another
}

TEST(ColorProfileNames, EachDescriptionIsARecordOfItsOwn) {
  const std::size_t before = list_color_profiles().size();
  const std::string renamed = " | the profile's description \"";
  const struct {
    std::vector<std::uint8_t> profile;
    std::string expected;
  } cases[] = {
      // Beyond ASCII ("é" was a byte that is not UTF-8, "©" and "Ω" one byte).
      {described(u"W \u00e9"), "W \u00e9"},
      {described(u"W \u00a9"), "W \u00a9"},
      {described(u"W \u03a9"), "W \u03a9"},
      {described(u"W \U0001F600"), "W \U0001F600"},
      // Cut at a NUL, these two were one.
      {described(std::u16string(u"Nz\0x", 4)),
       "Nz\uFFFDx | 1 control character(s) or noncharacter(s) were replaced by U+FFFD"},
      {described(std::u16string(u"Nz\0y", 4)),
       "Nz\uFFFDy | 1 control character(s) or noncharacter(s) were replaced by U+FFFD"},
      {described(std::u16string(u"Nz\0\0", 4)), "Nz"},  // the NULs that end it
      // A lone surrogate, and the profile named as its mend names it: each
      // its own, the second said; either loaded again, the same record.
      {described(u"W \xD800"), cat("W \uFFFD", kInvalid)},
      {described(u"W \uFFFD"),
       cat("W \uFFFD 2", renamed,
           "W \uFFFD\" is the name of another profile loaded: it is loaded as \"W \uFFFD 2\"")},
      {described(u"W \xDC00"),
       cat("W \uFFFD 3", kInvalid, renamed,
           "W \uFFFD\" is the name of another profile loaded: it is loaded as \"W \uFFFD 3\"")},
      {described(u"W \xD800"), cat("W \uFFFD", kInvalid)},
      {described(u"W \uFFFD"), "W \uFFFD 2"},
      // A version 2 description from its own parts.
      {test::rgb_profile(test::desc_tag(std::string("Vee two\0", 8), u"Other"), 0x02100000), "Vee two"},
      {test::rgb_profile(test::desc_tag(std::string("\0", 1), u"Vee \u03A9"), 0x02100000), "Vee \u03A9"},
      {test::rgb_profile(test::desc_tag(std::string("Vee \xE9\0", 6), u""), 0x02100000),
       cat("Vee \uFFFD", kInvalid)},
      // A text tag, as version 2 profiles of other makers store it.
      {test::rgb_profile(test::text_tag(std::string("Text type desc\0", 15)), 0x02100000), "Text type desc"},
      {described(std::u16string(1025, u'x')),
       "! the ICC profile's description is longer than 1024 characters"},
      {described(u""), "! the ICC profile has no description"},
      {described(u"sRGB IEC61966-2.1"), "! `sRGB IEC61966-2.1` is the name of a built-in profile"},
  };
  std::size_t added = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(loaded(c.profile), c.expected);
    added += !c.expected.starts_with("!");
  }
  EXPECT_EQ(list_color_profiles().size(), before + added - 2);  // two loaded again
}

// A description tag over the bound is refused before it is read, on every
// build: 1,053,056 bytes holding 1,024 characters.
TEST(ColorProfileNames, ATagOverTheBoundIsRefused) {
  std::vector<std::uint8_t> tag = test::mluc_tag({{"enUS", test::utf16be(std::u16string(1024, u'y'))}});
  tag.resize(1053056);
  EXPECT_EQ(loaded(test::rgb_profile(tag)),
            "! the ICC profile's description tag is 1053056 bytes long, more than the 1048576 read");
  tag.resize(kMaxDescriptionTag);  // at the bound: read
  EXPECT_EQ(loaded(test::rgb_profile(tag)), std::string(1024, 'y'));
}

// What stands at the path is no regular file: refused without a read that
// waits or runs on.
TEST(ColorProfileNames, OnlyARegularFileIsRead) {
  test::TempFolder folder;
  Engine engine = engine_new();
  const std::string fifo = (folder / "pipe.icc").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string cut = (folder / "cut.icc").string();
  const std::vector<std::uint8_t> whole = described(u"Cut");
  test::write_text_file(cut, std::string(whole.begin(), whole.begin() + 140));
  const std::pair<std::string, std::string> cases[] = {
      {folder.path().string(), ": Is a directory"},
      {fifo, ": not a regular file"},
      {"/dev/zero", ": not a regular file"},
      {cut, ": not a usable ICC profile"},
  };
  for (const auto& [path, message] : cases) {
    const auto r = run_command(engine, "color.loadProfile", test::obj({{"path", Value(path)}}));
    ASSERT_FALSE(r) << path;
    EXPECT_TRUE(fmt_command_error(r.error()).starts_with(path + message)) << fmt_command_error(r.error());
  }
  // A profile the command loads says what its name's mend replaced.
  const std::string lone = (folder / "lone.icc").string();
  const std::vector<std::uint8_t> bytes = described(u"Lone \xDBFF");
  test::write_text_file(lone, std::string(bytes.begin(), bytes.end()));
  const auto r = run_command(engine, "color.loadProfile", test::obj({{"path", Value(lone)}}));
  ASSERT_TRUE(r) << fmt_command_error(r.error());
  EXPECT_EQ(json::to_compact(*r),
            "{\"builtin\":false,\"kind\":\"rgb\",\"name\":\"Lone \uFFFD\",\"warnings\":[\"1 invalid UTF-8 "
            "sequence(s) were replaced by U+FFFD\"]}");
}

}  // namespace
}  // namespace pm
