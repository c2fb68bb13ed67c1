#include "base/base64.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace pm {
namespace {

TEST(Base64, EncodesAndDecodes) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      // clang-format off
      {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string_view("\xff\xfe\x00", 3), "//4A"},
      {"a", "YQ=="},   {"ab", "YWI="},         {"abc", "YWJj"},
      // clang-format on
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(base64_encode(bytes), text);
    EXPECT_EQ(base64_decode(text), bytes);
  }
  EXPECT_EQ(base64_decode(" Zm9v\r\nYmFy \xc3\xa9"), "foobar");
  EXPECT_EQ(base64_decode("Zg"), "f");
  EXPECT_EQ(base64_decode("__4A"), base64_decode("//4A"));
  EXPECT_EQ(base64_decode("-_"), base64_decode("+/"));
  EXPECT_EQ(base64_decode("Z"), "");
}

}  // namespace
}  // namespace pm
