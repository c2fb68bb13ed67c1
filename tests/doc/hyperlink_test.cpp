// The address a link is written with in exported files: only the schemes
// that leave the document safely, and only bytes a URI may hold.

#include "doc/hyperlink.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pm {
namespace {

TEST(Hyperlink, AddressesAreWrittenAsUris) {
  struct Case {
    std::string url;
    std::optional<std::string> want;
  } cases[] = {
      {"https://example.org/a?b=c&d=e#top", "https://example.org/a?b=c&d=e#top"},
      {"http://example.org/a b\xC3\xA9", "http://example.org/a%20b%C3%A9"},
      {"http://example.org/say\"hi\"<b>", "http://example.org/say%22hi%22%3Cb%3E"},
      {"http://example.org/{x}|y\\z^`", "http://example.org/%7Bx%7D%7Cy%5Cz%5E%60"},
      // Escapes already made stay; a '%' that begins none is escaped.
      {"http://example.org/%41%e9%zz%4", "http://example.org/%41%e9%25zz%254"},
      {"http://example.org/100%", "http://example.org/100%25"},
      // A fragment holds no second '#'.
      {"http://example.org/#a#b", "http://example.org/#a%23b"},
      {"MAILTO:a@example.org?subject=<hi>", "MAILTO:a@example.org?subject=%3Chi%3E"},
      {"javascript:alert(1)", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"\\\\server\\share", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(link_address(c.url), c.want) << c.url;
}

}  // namespace
}  // namespace pm
