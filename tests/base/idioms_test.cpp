#include <gtest/gtest.h>

#include <thread>

#include "base/channel.h"
#include "base/panic.h"
#include "base/result.h"
#include "base/shared.h"
#include "base/strings.h"
#include "base/utf8.h"

namespace pm {
namespace {

Result<int> half(int x) {
  if (x % 2) return Err(cat("odd: ", x));
  return x / 2;
}

Result<int> quarter(int x) {
  int h = PM_TRY(half(x));
  return PM_TRY(half(h));
}

Result<void> check_even(int x) {
  PM_TRY(half(x));
  return Ok();
}

TEST(Result, TryPropagatesFirstError) {
  EXPECT_EQ(*quarter(8), 2);
  EXPECT_EQ(quarter(6).error().message, "odd: 3");
  EXPECT_TRUE(check_even(2).has_value());
  EXPECT_EQ(check_even(3).error().message, "odd: 3");
  EXPECT_THROW((void)half(3).value(), Panic);
}

TEST(Shared, MakeMutCopiesOnlyWhenShared) {
  Shared<std::string> a = share(std::string("x"));
  const std::string* before = a.get();
  make_mut(a) += "y";  // sole holder: written in place
  EXPECT_EQ(a.get(), before);
  Shared<std::string> b = a;
  make_mut(b) += "z";  // shared: b gets its own copy, a is untouched
  EXPECT_EQ(*a, "xy");
  EXPECT_EQ(*b, "xyz");
  EXPECT_FALSE(same(a, b));
}

TEST(Utf8, BoundariesAndDecoding) {
  std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x91\x8D";  // a é € 👍
  EXPECT_EQ(utf8::floor_char_boundary(s, 2), 1u);
  EXPECT_EQ(utf8::ceil_char_boundary(s, 2), 3u);
  EXPECT_EQ(utf8::floor_char_boundary(s, 8), 6u);
  EXPECT_EQ(utf8::floor_char_boundary(s, 99), s.size());
  EXPECT_EQ(utf8::prev_char(s, s.size()), 6u);
  std::vector<char32_t> cps;
  for (auto [off, cp] : utf8::chars(s)) cps.push_back(cp);
  EXPECT_EQ(cps, (std::vector<char32_t>{U'a', U'é', U'€', U'👍'}));
  EXPECT_EQ(utf8::count_chars(s), 4u);
  EXPECT_TRUE(utf8::is_valid(s));
  // Invalid bytes become U+FFFD, one per bad sequence.
  EXPECT_EQ(utf8::sanitize("a\xFF"
                           "b\xE2\x82"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  // A bad byte anywhere in a long ASCII run, which is copied in blocks.
  for (std::size_t at = 0; at < 20; ++at) {
    std::string text(20, 'x'), want(20, 'x');
    text[at] = '\xFF';
    want.replace(at, 1, "\xEF\xBF\xBD");
    EXPECT_EQ(utf8::sanitize(text + "\xC3\xA9"), want + "\xC3\xA9") << at;
  }
  EXPECT_FALSE(utf8::is_valid("\xC0\xAF"));
  // Encoding without a string agrees with encode, a surrogate and a value
  // past U+10FFFF included.
  for (char32_t cp : {U'a', U'é', U'€', U'👍', char32_t(0xD800), char32_t(0x110000)}) {
    const std::string e = utf8::encode(cp);
    EXPECT_EQ(utf8::encoded_size(cp), e.size());
    EXPECT_TRUE(utf8::is_encoding_of(e, cp));
    EXPECT_FALSE(utf8::is_encoding_of(e + "x", cp));
  }
  EXPECT_EQ(utf8::encode(char32_t(0xD800)), "\xEF\xBF\xBD");
  EXPECT_FALSE(utf8::is_encoding_of("\xC3\xA8", U'é'));
  EXPECT_EQ(utf8_from_path(path_from_utf8("dir/\xC3\xA9t\xC3\xA9.txt")), "dir/\xC3\xA9t\xC3\xA9.txt");
}

TEST(Channel, DeliversAcrossThreadsAndCloses) {
  auto ch = make_channel<int>();
  std::thread producer([ch] {
    for (int i = 0; i < 100; ++i) ch->send(i);
    ch->close();
  });
  int sum = 0;
  while (auto v = ch->recv()) sum += *v;
  producer.join();
  EXPECT_EQ(sum, 4950);
  EXPECT_FALSE(ch->send(1));
}

}  // namespace
}  // namespace pm
