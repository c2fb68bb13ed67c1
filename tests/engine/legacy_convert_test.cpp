// Converting older projects: gradient lists, paragraph texts and fills, and
// formats written over byte ranges of a story.

#include "engine/legacy_project/legacy_convert.h"

#include <gtest/gtest.h>

#include "color/color.h"
#include "color/swatch.h"
#include "doc/story.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "engine_fixtures.h"

namespace pm {
namespace {

using json::Value;

TEST(LegacyConvert, GradientListsKeepWellFormedEntriesAndColours) {
  const std::vector<Value> entries = {
      *json::parse(R"([0, "#ff0000"])"),
      Value("bare"),
      *json::parse("[1]"),
      *json::parse(R"([0.5, "mauve-ish"])"),
      *json::parse(R"([1, "blue", "extra"])"),
      *json::parse(R"(["0", "red"])"),
  };
  const auto pairs = legacy_gradient_stop_texts(entries);
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0], (std::pair<float, std::string>{0.0f, "#ff0000"}));
  EXPECT_EQ(pairs[1], (std::pair<float, std::string>{0.5f, "mauve-ish"}));
  EXPECT_EQ(pairs[2], (std::pair<float, std::string>{1.0f, "blue"}));

  const auto stops = legacy_gradient_stops(pairs);  // "mauve-ish" is no colour
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0].offset, 0.0f);
  EXPECT_EQ(stops[0].color, Color(Rgb{1, 0, 0}));
  EXPECT_EQ(stops[1].offset, 1.0f);
  EXPECT_EQ(stops[1].color, Color(Rgb{0, 0, 1}));
  for (const GradientStop& s : stops) {
    EXPECT_EQ(s.opacity, 1.0f);
    EXPECT_EQ(s.midpoint, 0.5f);
  }
}

TEST(LegacyConvert, ParagraphFillsNameOneSwatchPerColour) {
  Document doc = test::sample_document(1, 0);
  const std::size_t swatches = doc.swatches.size();
  std::vector<LegacyParagraph> paras(4);
  paras[0].text = "Red";
  paras[0].color = " #c00 ";
  paras[1].text = "Plain";
  paras[2].text = "Red again";
  paras[2].color = "#C00";
  paras[3].text = "Nonsense";
  paras[3].color = "not a colour";

  EXPECT_EQ(legacy_paragraph_texts(paras),
            (std::vector<std::string>{"Red", "Plain", "Red again", "Nonsense"}));
  const auto fills = legacy_paragraph_fill_swatches(doc, paras);
  EXPECT_EQ(fills, (std::vector<std::optional<std::string>>{"#C00", std::nullopt, "#C00", std::nullopt}));
  ASSERT_EQ(doc.swatches.size(), swatches + 1);
  EXPECT_EQ(doc.swatches.back().name, "#C00");
  EXPECT_EQ(doc.swatches.back().value,
            SwatchValue(SwatchColor{*parse_color_text("#c00"), ColorType::Process}));
  EXPECT_EQ(swatch_for_color_text(doc, "   "), std::nullopt);
}

TEST(LegacyConvert, ParagraphStylesCoverEveryParagraphTheRangeTouches) {
  // "One\nTwo\nThree": paragraphs at 0-3, 4-7, 8-13.
  struct Case {
    std::uint64_t start, end;
    std::vector<bool> changed;
  };
  const Case cases[] = {
      {1, 2, {true, false, false}},   // inside one paragraph
      {2, 4, {true, true, false}},    // ends right after a line feed
      {5, 100, {false, true, true}},  // past the end
      {9, 5, {false, false, true}},   // the larger end counts from the start
      {200, 300, {false, false, true}},
  };
  for (const Case& c : cases) {
    Story story = story_new_with_text(1, "One\nTwo\nThree", ParaFormat{});
    story.paras.mut()[1].table = 77;
    story.paras.mut()[1].para.align = Align::Right;
    const std::uint64_t rev = story.rev;
    story_set_para_style_range(story, c.start, c.end, {"Title", Align::Center});
    ASSERT_EQ(story.paras.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(story.paras[i].style == "Title", c.changed[i]) << c.start << "-" << c.end << " #" << i;
      if (c.changed[i]) {
        EXPECT_EQ(story.paras[i].para.align, Align::Center);
      }
    }
    EXPECT_EQ(story.paras[1].table, std::optional<Id>(77));
    EXPECT_EQ(story.rev, rev + 1);
  }
}

TEST(LegacyConvert, CharacterFormatsCoverWholeCharactersOfTheRange) {
  // "aé b": 'a' 0, 'é' 1-2, ' ' 3, 'b' 4.
  struct Case {
    std::uint64_t start, end;
    std::vector<std::uint64_t> run_lengths;  // empty: nothing changes
    std::size_t formatted_run;
  };
  const Case cases[] = {
      {1, 3, {1, 2, 2}, 1}, {0, 2, {1, 4}, 0},  // ends inside 'é': stops before it
      {2, 2, {}, 0},        {9, 12, {}, 0},    {3, 1, {}, 0},
  };
  for (const Case& c : cases) {
    Story story = story_new_with_text(1, "a\xC3\xA9 b", ParaFormat{});
    story.chars.mut()[0].format.over.tracking = 25;
    const Story before = story;
    story_set_char_format_range(story, c.start, c.end, {14, "Bold", "Serif", "#C00"});
    if (c.run_lengths.empty()) {
      EXPECT_EQ(story.chars, before.chars) << c.start;
      EXPECT_EQ(story.rev, before.rev);
      continue;
    }
    std::vector<std::uint64_t> lengths;
    for (const CharRun& run : story.chars) lengths.push_back(run.len);
    EXPECT_EQ(lengths, c.run_lengths) << c.start;
    const CharAttrs& over = story.chars[c.formatted_run].format.over;
    EXPECT_EQ(over.size, 14.0);
    EXPECT_EQ(over.fontStyle, "Bold");
    EXPECT_EQ(over.fontFamily, "Serif");
    EXPECT_EQ(over.fill, "#C00");
    EXPECT_EQ(over.tracking, 25);  // other overrides stay
    EXPECT_EQ(story.rev, before.rev + 1);
  }
  // Without a family or fill, those overrides are left as they were.
  Story story = story_new_with_text(1, "abc", ParaFormat{});
  story.chars.mut()[0].format.over.fill = "Green";
  story_set_char_format_range(story, 0, 3, {9, "Italic", std::nullopt, std::nullopt});
  ASSERT_EQ(story.chars.size(), 1u);
  EXPECT_EQ(story.chars[0].format.over.fill, "Green");
  EXPECT_EQ(story.chars[0].format.over.fontFamily, std::nullopt);
}

// All paragraphs at once give what the range functions give paragraph by
// paragraph: over runs that cross paragraphs, empty paragraphs and a table
// anchor.
TEST(LegacyConvert, AllParagraphsAtOnceAsOneByOne) {
  Story story = story_new_with_text(1, "Ab\n\ncd\u00E9f\ng", ParaFormat{});
  story.chars.mut()[0].format.over.tracking = 25;
  story_split_run_at(story, 3);
  story_split_run_at(story, 6);
  story.chars.mut()[1].format.over.tracking = 40;
  story.paras.mut()[2].table = 9;
  const std::vector<LegacyParaFormat> paras = {
      {"Body", Align::Center}, {"Head", std::nullopt}, {"Body", Align::Right}, {"Head", std::nullopt}};
  const std::vector<LegacyCharFormat> chars = {{10, "Bold", "Serif", std::nullopt},
                                               {12, "Regular", std::nullopt, "RED"},
                                               {14, "Italic", std::nullopt, std::nullopt},
                                               {9, "Bold Italic", "Mono", "BLUE"}};
  Story one_by_one = story;
  const auto ranges = story_paragraph_ranges(one_by_one);
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    story_set_para_style_range(one_by_one, ranges[i].first, ranges[i].first, paras[i]);
    story_set_char_format_range(one_by_one, ranges[i].first, ranges[i].second, chars[i]);
  }
  story_set_paragraph_formats(story, paras, chars);
  EXPECT_TRUE(story.paras == one_by_one.paras);
  EXPECT_EQ(story.chars.vec(), one_by_one.chars.vec());
  EXPECT_EQ(story.paras[2].table, std::optional<Id>(9));
}

}  // namespace
}  // namespace pm
