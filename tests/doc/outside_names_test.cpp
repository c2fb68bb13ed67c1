// The names a file brings are mended only where they make a record, and
// stay one of a kind after the mend.

#include "doc/text/outside_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace pm {
namespace {

TEST(OutsideNames, MendedNamesStayOneOfAKind) {
  struct Case {
    const char* what;
    std::vector<std::string> given;
    std::set<std::string> held;  // the document's names of the kind
    std::vector<std::string> names;
    std::size_t marks, invalid;
    std::vector<std::string> renamed;
  };
  const std::string r = "\uFFFD";
  const std::vector<Case> cases = {
      {"nothing to mend", {"A", "B", "A"}, {}, {"A", "B", "A"}, 0, 0, {}},
      {"a mark, no twin", {"X\uE00A"}, {}, {"X" + r}, 1, 0, {}},
      {"a mark before its twin: the twin keeps its name",
       {"X\uE00A", "X" + r},
       {},
       {"X" + r + " 2", "X" + r},
       1,
       0,
       {outside_name_renamed_warning("X\uE00A", "X" + r + " 2")}},
      {"an invalid byte beside its twin",
       {"X" + r, "X\xFF"},
       {},
       {"X" + r, "X" + r + " 2"},
       0,
       1,
       {outside_name_renamed_warning("X\xFF", "X" + r + " 2")}},
      {"two marks made one: the later renamed",
       {"X\uE00A", "X\uE00B"},
       {},
       {"X" + r, "X" + r + " 2"},
       2,
       0,
       {outside_name_renamed_warning("X\uE00B", "X" + r + " 2")}},
      {"the next number the file does not bear",
       {"X\uE00A", "X" + r, "X" + r + " 2"},
       {},
       {"X" + r + " 3", "X" + r, "X" + r + " 2"},
       1,
       0,
       {outside_name_renamed_warning("X\uE00A", "X" + r + " 3")}},
      {"twins numbered on, past the numbers the file bears",
       {"X\uE00A", "X" + r, "X\uE00B", "X" + r + " 3", "X\xFF", "X\uE00C"},
       {},
       {"X" + r + " 2", "X" + r, "X" + r + " 4", "X" + r + " 3", "X" + r + " 5", "X" + r + " 6"},
       3,
       1,
       {outside_name_renamed_warning("X\uE00A", "X" + r + " 2"),
        outside_name_renamed_warning("X\uE00B", "X" + r + " 4"),
        outside_name_renamed_warning("X\xFF", "X" + r + " 5"),
        outside_name_renamed_warning("X\uE00C", "X" + r + " 6")}},
      {"a twin's number is a name of its own",
       {"X\uE00A", "X" + r, "X\uE00A 2", "X" + r + " 2"},
       {},
       {"X" + r + " 3", "X" + r, "X" + r + " 2 2", "X" + r + " 2"},
       2,
       0,
       {outside_name_renamed_warning("X\uE00A", "X" + r + " 3"),
        outside_name_renamed_warning("X\uE00A 2", "X" + r + " 2 2")}},
      {"a name given twice is one record",
       {"X\uE00A", "X" + r, "X\uE00A"},
       {},
       {"X" + r + " 2", "X" + r, "X" + r + " 2"},
       1,
       0,
       {outside_name_renamed_warning("X\uE00A", "X" + r + " 2")}},
      {"the document holds it as given: kept, nothing said",
       {"X\uE00A", "X" + r},
       {"X\uE00A", "X" + r},
       {"X\uE00A", "X" + r},
       0,
       0,
       {}},
      {"the document holds the mended name: a load meets its own",
       {"X\uE00A"},
       {"X" + r},
       {"X" + r},
       1,
       0,
       {}},
  };
  for (const Case& c : cases) {
    const OutsideNames got = mend_outside_names(
        c.given, [&](std::string_view name) { return c.held.count(std::string(name)) > 0; });
    EXPECT_EQ(got.names, c.names) << c.what;
    EXPECT_EQ(got.mends.marks, c.marks) << c.what;
    EXPECT_EQ(got.mends.invalid, c.invalid) << c.what;
    EXPECT_EQ(got.renamed, c.renamed) << c.what;
  }
}

TEST(OutsideNames, WarningsShowTheNameBeforeAndAfter) {
  EXPECT_EQ(
      outside_name_renamed_warning("MkS\uE00A", "MkS\uFFFD 2"),
      "the name \"MkS<U+E00A>\" is brought in as \"MkS\uFFFD 2\": with U+FFFD, it reads as another name "
      "of the file");
  EXPECT_EQ(shown_outside_name("a\xFF\xC3(\u00e9"), "a<0xFF><0xC3>(\u00e9");
  EXPECT_EQ(shown_outside_name("s\xED\xA0\x80\xED\xBF\xBF"), "s<U+D800><U+DFFF>");
  // Counts join the warnings a reader already gives, once each.
  std::vector<std::string> notices = {"other", reserved_marks_warning(2)};
  add_outside_text_notices(notices, OutsideTextMends{3, 1});
  EXPECT_EQ(notices, (std::vector<std::string>{"other", reserved_marks_warning(5), invalid_utf8_warning(1)}));
}

}  // namespace
}  // namespace pm
