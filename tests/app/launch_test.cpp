#include "app/launch.h"

#include <gtest/gtest.h>

namespace pm::app {
namespace {

TEST(Launch, VersionLine) { EXPECT_EQ(version_line(), "Kestrova Dive Ridider 0.4.1"); }

TEST(Launch, PortRule) {
  struct Case {
    const char* text;
    std::optional<std::uint16_t> want;
  } cases[] = {{"8080", 8080},
               {"+8080", 8080},
               {"08080", 8080},
               {"0", 0},
               {"65535", 65535},
               {"65536", std::nullopt},
               {"", std::nullopt},
               {"+", std::nullopt},
               {"-1", std::nullopt},
               {" 80", std::nullopt},
               {"80a", std::nullopt},
               // clang-format off
               {"++80", std::nullopt}, {"99999999999999999999", std::nullopt}};
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(parse_port(c.text), c.want) << c.text;
}

TEST(Launch, Arguments) {
  auto s = parse_launch_args({"a.pressmere", "--control", "9000", "--control=1", "b"}, "7000");
  EXPECT_EQ(s.port, 9000);
  EXPECT_EQ(s.files, (std::vector<std::string>{"a.pressmere", "--control=1", "b"}));
  EXPECT_FALSE(s.print_version);

  // The value after --control is never read as an option.
  s = parse_launch_args({"--control", "--version"}, "7000");
  EXPECT_EQ(s.port, std::nullopt);
  EXPECT_FALSE(s.print_version);

  EXPECT_EQ(parse_launch_args({"--control"}, "7000").port, std::nullopt);
  EXPECT_EQ(parse_launch_args({}, "x").port, std::nullopt);
  EXPECT_TRUE(parse_launch_args({"x", "--version", "y"}, std::nullopt).print_version);
}

}  // namespace
}  // namespace pm::app
