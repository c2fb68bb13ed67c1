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
  auto s = parse_launch_args({"a.pressmere", "--control", "9000", "b"}, "7000");
  EXPECT_EQ(s.port, 9000);
  EXPECT_EQ(s.files, (std::vector<std::string>{"a.pressmere", "b"}));
  EXPECT_FALSE(s.print_version);

  // The value after --control is never read as an option.
  s = parse_launch_args({"--control", "--version"}, "7000");
  EXPECT_EQ(s.port, std::nullopt);
  EXPECT_FALSE(s.print_version);

  EXPECT_EQ(parse_launch_args({"--control"}, "7000").port, std::nullopt);
  EXPECT_EQ(parse_launch_args({}, "x").port, std::nullopt);
  EXPECT_TRUE(parse_launch_args({"x", "--version", "y"}, std::nullopt).print_version);
}

TEST(Launch, OptionsAndFiles) {
  using V = std::vector<std::string>;
  const struct {
    V args;
    V files;
    bool version, help;
    std::string unknown;
  } cases[] = {
      {{"--help"}, {}, false, true, ""},
      {{"a", "--help", "--version"}, {}, false, true, ""},
      {{"--version", "--help"}, {}, true, false, ""},
      {{"--bogus"}, {}, false, false, "--bogus"},
      {{"a", "-v", "--help"}, {}, false, false, "-v"},
      {{"--Version"}, {}, false, false, "--Version"},
      {{"--control=8080"}, {}, false, false, "--control=8080"},
      {{"--control", "--help"}, {}, false, false, ""},  // the value is never an option
      {{"-"}, {"-"}, false, false, ""},
      {{"a", "--", "--help", "-x", "--"}, {"a", "--help", "-x", "--"}, false, false, ""},
      {{"dir/-x.pressmere", ""}, {"dir/-x.pressmere", ""}, false, false, ""},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const auto& a : c.args) name += a + " ";
    auto s = parse_launch_args(c.args, std::nullopt);
    EXPECT_EQ(s.files, c.files) << name;
    EXPECT_EQ(s.print_version, c.version) << name;
    EXPECT_EQ(s.print_help, c.help) << name;
    EXPECT_EQ(s.unknown_option, c.unknown) << name;
  }
}

TEST(Launch, EarlyExit) {
  EXPECT_FALSE(early_exit(parse_launch_args({"x.pressmere"}, std::nullopt)).has_value());
  auto version = early_exit(parse_launch_args({"--version"}, std::nullopt));
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->out, "Kestrova Dive Ridider 0.4.1\n");
  EXPECT_EQ(version->err, "");
  EXPECT_EQ(version->status, 0);
  auto help = early_exit(parse_launch_args({"--help"}, std::nullopt));
  ASSERT_TRUE(help.has_value());
  EXPECT_EQ(help->out, usage_text());
  EXPECT_EQ(help->err, "");
  EXPECT_EQ(help->status, 0);
  EXPECT_EQ(usage_text().rfind("Usage: kestrova ", 0), 0u);
  for (const char* option : {"--control", "--version", "--help", "--"})
    EXPECT_NE(usage_text().find(option), std::string::npos) << option;
  auto bogus = early_exit(parse_launch_args({"--bogus"}, std::nullopt));
  ASSERT_TRUE(bogus.has_value());
  EXPECT_EQ(bogus->out, "");
  EXPECT_EQ(bogus->err, "kestrova-book-edition: unknown option --bogus\n" + usage_text());
  EXPECT_EQ(bogus->status, 2);
}

}  // namespace
}  // namespace pm::app
