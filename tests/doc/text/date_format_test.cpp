#include "doc/text/date_format.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/json/value.h"

namespace pm {
namespace {

TEST(DatePattern, WorkedExamples) {
  struct Case {
    std::int64_t seconds;
    const char* pattern;
    const char* text;
  };
  constexpr std::int64_t k2026 = 1772895900;  // 2026-03-07 15:05 UTC
  constexpr std::int64_t kMidnight = 1772841600;
  const Case cases[] = {
      {k2026, "MM/dd/yy", "03/07/26"},
      {k2026, "MMMM d, yyyy h:mm aa", "March 7, 2026 3:05 PM"},
      {k2026, "HH H h", "15 15 3"},
      {kMidnight, "h:mm aa", "12:00 AM"},
      {kMidnight + 12 * 3600, "h:mm aa", "12:00 PM"},
      {kMidnight, "H:mm", "0:00"},
      {951782400, "MMM d yyyy", "Feb 29 2000"},
      {-1, "yyyy-MM-dd HH:mm", "1969-12-31 23:59"},
      {0, "yyyy-MM-dd HH:mm aa", "1970-01-01 00:00 AM"},
      {-62135596800, "yyyy-MM-dd", "0001-01-01"},
      {-62198755200, "yyyy yy", "-001 99"},
      {k2026, "yyy", "26y"},
      {k2026, "MMMMM", "March3"},
      {k2026, "hh", "33"},
      {k2026, "ss", "ss"},
      {k2026, "Modified", "3o7ifie7"},
      {k2026, "Date: d", "Date: 7"},
      {k2026, "", ""},
      {k2026, "d \u00E9t\u00E9 M", "7 \u00E9t\u00E9 3"},
      {k2026 + 9 * 86400, "MMM MMMM", "Mar March"},
      {1788220800, "MMM dd", "Sep 01"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_date_pattern(c.seconds, c.pattern), c.text) << c.pattern;
}

// The ends of a 64-bit time compute without overflow and give their true
// proleptic dates: years of twelve digits, counted as astronomers do.
TEST(DatePattern, ExtremesOfSixtyFourBitTime) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  const Case cases[] = {
      {kMin, "-292277022657-01-27 08:29 43 Jan AM"},
      {kMin + 1, "-292277022657-01-27 08:29 43 Jan AM"},
      {kMin + 86400, "-292277022657-01-28 08:29 43 Jan AM"},
      {kMax, "292277026596-12-04 15:30 96 Dec PM"},
      {kMax - 86400, "292277026596-12-03 15:30 96 Dec PM"},
      {-62198755200 - 86400 * 365 * 10000LL, "-9995-08-22 00:00 05 Aug AM"},
      {253402300800, "10000-01-01 00:00 00 Jan AM"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_date_pattern(c.seconds, "yyyy-MM-dd HH:mm yy MMM aa"), c.text) << c.seconds;
}

TEST(TextVariables, SevenDefaultsInNameOrder) {
  auto vars = default_text_variables();
  ASSERT_EQ(vars.size(), 7u);
  // clang-format off
  const char* names[] = {"Chapter Number",    "Creation Date", "File Name",     "Last Page Number",
                         "Modification Date", "Output Date",   "Running Header"};
  // clang-format on
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(vars[i].name, names[i]);
    EXPECT_TRUE(vars[i].before.empty() && vars[i].after.empty());
  }
  EXPECT_EQ(vars[1].kind, VarKind(VarCreationDate{"MM/dd/yy"}));
  EXPECT_EQ(vars[4].kind, VarKind(VarModificationDate{"MMMM d, yyyy h:mm aa"}));
  EXPECT_EQ(vars[6].kind,
            VarKind(VarRunningHeader{"[Basic Paragraph]", RunningHeaderUse::FirstOnPage, false}));
  EXPECT_EQ(json::to_text(vars[3], json::JsonWriter::Style::Compact),
            "{\"name\":\"Last Page Number\",\"type\":\"lastPageNumber\",\"section\":false}");
  EXPECT_EQ(text_variable_marker(0), U'\uE100');
  EXPECT_EQ(text_variable_marker(255), U'\uE1FF');
}

}  // namespace
}  // namespace pm

#include "doc/document.h"
#include "doc/text/variable_values.h"

namespace pm {
namespace {

Document doc_with_pages(std::size_t n) {
  Document doc;
  Spread spread;
  spread.pages.resize(n);
  doc.spreads.push_back(share(std::move(spread)));
  doc.textVariables = default_text_variables();
  return doc;
}

TEST(TextVariables, ValuesByKind) {
  Document doc = doc_with_pages(10);
  doc.title = "Atlas";
  doc.created = 1772895900;
  doc.settings.chapterNumber = 0;
  Section roman;
  roman.start = 0;
  roman.style = NumberStyle::LowerRoman;
  Section body;
  body.start = 3;
  body.startNumber = 1;
  body.prefix = "A-";
  body.includePrefix = true;
  Section cont;
  cont.start = 7;
  cont.style = NumberStyle::UpperLetters;
  doc.sections = {roman, body, cont};

  EXPECT_EQ(section_page_label(doc, 2), "iii");
  EXPECT_EQ(section_page_label(doc, 3), "A-1");
  EXPECT_EQ(page_number(doc, 7), 5u);
  EXPECT_EQ(section_page_label(doc, 9), "G");

  EXPECT_EQ(text_variable_text(doc, 0, std::nullopt), "1");
  EXPECT_EQ(text_variable_text(doc, 1, std::nullopt), "03/07/26");
  EXPECT_EQ(text_variable_text(doc, 2, std::nullopt), "Atlas");
  EXPECT_EQ(text_variable_text(doc, 3, std::nullopt), "G");
  EXPECT_EQ(text_variable_text(doc, 4, std::nullopt), "March 7, 2026 3:05 PM");
  EXPECT_EQ(text_variable_text(doc, 6, 2), std::nullopt);
  EXPECT_EQ(text_variable_text(doc, 7, 2), std::nullopt);

  doc.textVariables[2] = TextVariable{"File", VarFileName{true}, "[", "]"};
  EXPECT_EQ(text_variable_text(doc, 2, std::nullopt), "[Atlas.pressmere]");
  doc.textVariables[3] = TextVariable{"Last", VarLastPageNumber{true}, "", " pages"};
  EXPECT_EQ(text_variable_text(doc, 3, 4), "A-4 pages");
  EXPECT_EQ(text_variable_text(doc, 3, std::nullopt), "iii pages");
  EXPECT_EQ(text_variable_text(doc, 3, 8), "G pages");
  EXPECT_EQ(text_variable_text(doc_with_pages(0), 3, std::nullopt), "");
  doc.textVariables[0] = TextVariable{"Custom", VarCustom{"x"}, "<", ">"};
  EXPECT_EQ(text_variable_text(doc, 0, std::nullopt), "<x>");
  EXPECT_EQ(text_variable_text(Document{}, 0, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace pm
