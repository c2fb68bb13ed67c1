#include "doc/text/list_number.h"

#include <gtest/gtest.h>

#include <string>

namespace pm {
namespace {

TEST(ListNumber, EveryStyle) {
  struct Case {
    NumberStyle style;
    std::uint32_t n;
    const char* text;
  };
  const Case cases[] = {
      {NumberStyle::Arabic, 0, "0"},
      {NumberStyle::Arabic, 4294967295u, "4294967295"},
      {NumberStyle::UpperRoman, 0, "0"},
      {NumberStyle::UpperRoman, 1, "I"},
      {NumberStyle::UpperRoman, 4, "IV"},
      {NumberStyle::UpperRoman, 1994, "MCMXCIV"},
      {NumberStyle::UpperRoman, 4000, "MMMM"},
      {NumberStyle::LowerRoman, 0, "0"},
      {NumberStyle::LowerRoman, 3999, "mmmcmxcix"},
      {NumberStyle::UpperLetters, 0, ""},
      {NumberStyle::UpperLetters, 1, "A"},
      {NumberStyle::UpperLetters, 26, "Z"},
      {NumberStyle::UpperLetters, 27, "AA"},
      {NumberStyle::UpperLetters, 52, "ZZ"},
      {NumberStyle::UpperLetters, 53, "AAA"},
      {NumberStyle::LowerLetters, 0, ""},
      {NumberStyle::LowerLetters, 28, "bb"},
      {NumberStyle::LowerLetters, 260, "zzzzzzzzzz"},
      {NumberStyle::LowerLetters, 261, "261"},  // past ten of a kind, the number
      {NumberStyle::UpperLetters, 10000, "10000"},
      {NumberStyle::ArabicLeadingZero, 0, "00"},
      {NumberStyle::ArabicLeadingZero, 7, "07"},
      {NumberStyle::ArabicLeadingZero, 10, "10"},
      {NumberStyle::ArabicLeadingZero, 123, "123"},
      {NumberStyle::Symbols, 0, "*"},
      {NumberStyle::Symbols, 1, "*"},
      {NumberStyle::Symbols, 2, "\u2020"},
      {NumberStyle::Symbols, 3, "\u2021"},
      {NumberStyle::Symbols, 4, "\u00A7"},
      {NumberStyle::Symbols, 5, "\u00B6"},
      {NumberStyle::Symbols, 6, "\u2016"},
      {NumberStyle::Symbols, 7, "**"},
      {NumberStyle::Symbols, 12, "\u2016\u2016"},
      {NumberStyle::Symbols, 13, "***"},
      {NumberStyle::Symbols, 60, "\u2016\u2016\u2016\u2016\u2016\u2016\u2016\u2016\u2016\u2016"},
      {NumberStyle::Symbols, 61, "61"},  // past ten of a kind, the number
      {NumberStyle::Symbols, 10000, "10000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_list_number(c.style, c.n), c.text) << static_cast<int>(c.style) << " " << c.n;
}

}  // namespace
}  // namespace pm
