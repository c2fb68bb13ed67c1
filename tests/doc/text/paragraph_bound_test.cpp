#include "doc/text/paragraph_bound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "base/strings.h"
#include "doc/document.h"
#include "doc/text/date_format.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_diff.h"

namespace pm {
namespace {

// Only the paragraphs an edit touched are measured, whole, beside those
// that stood in their place.
TEST(ParagraphBound, MeasuresTheParagraphsAnEditTouched) {
  const struct {
    const char* what;
    std::string was, now;
    std::uint64_t longest_now, longest_was;
  } cases[] = {
      {"the same", "aaa\nbb", "aaa\nbb", 0, 0},
      {"typed in the second", "aaaaa\nbb\nc", "aaaaa\nbxb\nc", 3, 2},
      {"typed at the start", "bb\naaaaa", "xbb\naaaaa", 3, 2},
      {"typed at the end", "aaaaa\nbb", "aaaaa\nbbx", 3, 2},
      {"two joined", "aaa\nbb\nc", "aaabb\nc", 5, 3},
      {"one broken", "aaaaa\nc", "aa\naaa\nc", 3, 5},
      {"a new text", "", "aaa\nb", 3, 0},
  };
  for (const auto& c : cases) {
    const TouchedParagraphs t = touched_paragraphs(c.now, c.was);
    EXPECT_EQ(t.now, c.longest_now) << c.what;
    EXPECT_EQ(t.was, c.longest_was) << c.what;
  }
}

// A paragraph past the bound that the edit made is found in the story, a
// note or a cell; one that stood so long already and is not lengthened is
// no new fault.
TEST(ParagraphBound, FindsAParagraphPastTheBoundTheEditMade) {
  const std::string past(kMaxOutsideParagraphBytes + 1, 'a');
  Story was = story_new(1);
  was.text = "x\n" + past;
  Story now = was;
  now.text = "y\n" + past;
  EXPECT_EQ(too_long_paragraph_made(now, &was), std::nullopt);
  now.text = "x\n" + past + "b";
  EXPECT_EQ(too_long_paragraph_made(now, &was), kMaxOutsideParagraphBytes + 2);
  EXPECT_EQ(too_long_paragraph_made(was, nullptr), kMaxOutsideParagraphBytes + 1);
  Story plain = story_new(2);
  plain.text = "x";
  Story noted = plain;
  noted.text = "x" + marker_text(kMarkFootnote);
  story_insert_fresh_marks(noted, kMarkFootnote, 0, 1);
  make_mut(noted.notes[0]).text.text = past;
  EXPECT_EQ(too_long_paragraph_made(noted, &plain), kMaxOutsideParagraphBytes + 1);
}

// Measured as the writers write it, a variable's marker counts as its
// text: an edit that places one, or a redefinition that lengthens one
// where it stands (a variable of that name at that index), makes a
// paragraph past the bound; one redefined shorter, added or renamed does
// not.
TEST(ParagraphBound, MeasuresAVariableAsTheTextWrittenInItsPlace) {
  Document doc;
  doc.textVariables = {TextVariable{"A", VarCustom{"0123456789"}, "", ""},
                       TextVariable{"B", VarCustom{""}, "<", ">"}};
  const VariableLengths lengths(doc);
  const std::string a = marker_text(text_variable_marker(0)), b = marker_text(text_variable_marker(1));
  EXPECT_EQ(written_paragraph_bytes("x" + a + "y" + b, &lengths), 14u);
  EXPECT_EQ(written_paragraph_bytes("x" + a + "y" + b, nullptr), 8u);
  EXPECT_EQ(written_paragraph_bytes(marker_text(text_variable_marker(7)), &lengths), 0u);

  Story was = story_new(1);
  was.text = "x\n" + std::string(kMaxOutsideParagraphBytes - 9, 'a');
  Story now = was;
  now.text += a;
  EXPECT_EQ(too_long_paragraph_made(now, &was), std::nullopt);
  EXPECT_EQ(too_long_paragraph_made(now, &was, &lengths, &lengths), kMaxOutsideParagraphBytes + 1);

  Document placed = doc;
  placed.stories[1] = share(now);
  Document longer = placed;
  const auto redefined = [&](Document d, std::size_t j, TextVariable v) {
    d.textVariables[j] = std::move(v);
    return d;
  };
  EXPECT_EQ(too_long_paragraph_of_variables(placed, placed), std::nullopt);
  placed.textVariables[0] = TextVariable{"A", VarCustom{"012345678"}, "", ""};
  EXPECT_EQ(too_long_paragraph_of_variables(longer, placed), kMaxOutsideParagraphBytes + 1);
  EXPECT_EQ(too_long_paragraph_of_variables(placed, longer), std::nullopt);
  EXPECT_EQ(
      too_long_paragraph_of_variables(redefined(placed, 0, {"A", VarCustom{"012345678"}, "-", ""}), placed),
      kMaxOutsideParagraphBytes + 1);
  EXPECT_EQ(
      too_long_paragraph_of_variables(redefined(placed, 0, {"Z", VarCustom{"0123456789"}, "", ""}), placed),
      std::nullopt);
  Document added = placed;
  added.textVariables.push_back(TextVariable{"C", VarCustom{std::string(100, 'c')}, "", ""});
  EXPECT_EQ(too_long_paragraph_of_variables(added, placed), std::nullopt);
}

// The measure as it was first written, every paragraph read whole and the
// old text always measured: the shortcuts must answer as it does.
std::uint64_t exact_longest_around(std::string_view text, std::size_t from, std::size_t to,
                                   const VariableLengths* variables) {
  const std::size_t start = from == 0 ? 0 : text.rfind('\n', from - 1);
  const std::size_t first = start == std::string_view::npos || from == 0 ? 0 : start + 1;
  const std::size_t end = std::min(text.find('\n', to), text.size());
  const std::string_view around = text.substr(first, end - first);
  std::uint64_t longest = 0;
  for (std::size_t at = 0; at <= around.size();) {
    const std::size_t stop = std::min(around.find('\n', at), around.size());
    longest = std::max(longest, written_paragraph_bytes(around.substr(at, stop - at), variables));
    at = stop + 1;
  }
  return longest;
}

TouchedParagraphs exact_touched(std::string_view now, std::string_view was,
                                const VariableLengths* variables) {
  if (now == was) return {};
  const auto [front, back] = shared_ends(was, now);
  return {exact_longest_around(now, front, now.size() - back, variables),
          exact_longest_around(was, front, was.size() - back, variables)};
}

// Random texts of paragraphs short, a block long and about the bound, with
// and without variables' markers (and bytes that only look like one), each
// edited at a random place: the measure and the bound's answer are the
// exact path's, with the variables' lengths and without.
TEST(ParagraphBound, AnswersAsTheExactPathOnRandomEdits) {
  Document doc;
  doc.textVariables = {TextVariable{"A", VarCustom{"0123456789"}, "", ""},
                       TextVariable{"B", VarCustom{""}, "", ""}};
  const VariableLengths lengths(doc);
  const std::string a = marker_text(text_variable_marker(0)), b = marker_text(text_variable_marker(1));
  const std::string pieces[] = {"x",
                                "\n",
                                "\n\n",
                                a,
                                b,
                                marker_text(text_variable_marker(7)),
                                "\xEE"
                                "x",
                                "\xC3\xA9",
                                std::string(9, 'y')};
  constexpr std::uint64_t kBound = kMaxOutsideParagraphBytes;
  const std::uint64_t sizes[] = {0, 1, 7, 1023, 1024, 1025, 3000, kBound - 9, kBound - 1, kBound, kBound + 1};
  std::mt19937 rng(114);
  const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  const auto paragraph = [&] {
    std::string p(sizes[pick(std::size(sizes))], 'a');
    for (std::size_t k = pick(3); k > 0 && !p.empty(); --k) {
      const std::string& piece = pieces[3 + pick(std::size(pieces) - 3)];
      const std::size_t at = pick(p.size());
      p.replace(at, std::min(piece.size(), p.size() - at), piece);
    }
    return p;
  };
  int past = 0, refused = 0, at_bound = 0;
  const auto check = [&](const std::string& was, const std::string& now, const std::string& what) {
    Story was_story = story_new(1), now_story = story_new(1);
    was_story.text = was;
    now_story.text = now;
    for (const VariableLengths* variables : {static_cast<const VariableLengths*>(nullptr), &lengths}) {
      const TouchedParagraphs exact = exact_touched(now, was, variables);
      const TouchedParagraphs fast = touched_paragraphs(now, was, variables, variables);
      EXPECT_EQ(fast.now, exact.now) << what;
      EXPECT_EQ(fast.was, exact.was) << what;
      const bool made = exact.now > kBound && exact.now > exact.was;
      EXPECT_EQ(too_long_paragraph_made(now_story, &was_story, variables, variables),
                made ? std::optional<std::uint64_t>(exact.now) : std::nullopt)
          << what;
      past += exact.now > kBound;
      refused += made;
      at_bound += exact.now == kBound && exact.was < kBound;
    }
  };
  // At the bound and one past it, lengthened or not, by a variable or not.
  const std::string full(kBound, 'a'), half(kBound / 2, 'a');
  check(full.substr(1), full, "lengthened to the bound");
  check(full, full + "x", "lengthened past it");
  check(full + "a", full + "x", "past it, not lengthened");
  check(full + "a", full, "past it, shortened to it");
  check(full.substr(10) + "x", full.substr(10) + "x" + a, "past it by a variable");
  check(full.substr(10) + a + "x", full.substr(10) + "x", "a variable taken out");
  check("q\n" + full + "a", "qq\n" + full + "a", "beside one past it");
  check(half + "\n" + half, half + half, "joined to the bound");
  check(half + "\n" + half, half + "xx" + half, "joined past it");
  check(half + "\n" + half + "a", half + "\n\n" + half + "a", "broken");
  for (int round = 0; round < 200; ++round) {
    std::string was;
    for (std::size_t k = 1 + pick(3); k > 0; --k) was += (was.empty() ? "" : "\n") + paragraph();
    std::string now = was;
    const std::size_t at = pick(now.size() + 1);
    const std::size_t cut = std::min(now.size() - at, pick(3) == 0 ? pick(2000) : pick(4));
    std::string put;
    for (std::size_t k = pick(3); k > 0; --k) put += pieces[pick(std::size(pieces))];
    now.replace(at, cut, put);
    check(was, now, cat("round ", round));
  }
  // The cases reached both sides of the bound and both answers.
  EXPECT_GT(past, refused);
  EXPECT_GT(refused, 10);
  EXPECT_GT(at_bound, 0);
}

// The paragraph a writer writes past the bound is named by where it stands,
// innermost first, and by what the writer put in it; only the first is
// kept, and a text left goes back to the paragraph that holds it.
TEST(ParagraphBound, NamesTheFirstWrittenParagraphPastTheBound) {
  WrittenParagraphs written;
  written.enter(WrittenParagraphs::Kind::Story, 12);
  written.add(kMaxOutsideParagraphBytes);
  written.end();
  written.add(5);
  written.enter(WrittenParagraphs::Kind::Footnote, 2);
  written.add(1, WrittenGrowth::FootnoteSeparator);
  written.add(kMaxOutsideParagraphBytes);
  written.end();
  written.leave();
  written.add(kMaxOutsideParagraphBytes, WrittenGrowth::Variable);
  written.end();
  written.leave();
  ASSERT_TRUE(written.fault());
  EXPECT_EQ(*written.fault(), cat("paragraph 1 of footnote 2, in paragraph 2 of story 12, would be written ",
                                  kMaxOutsideParagraphBytes + 1,
                                  " bytes long, with the footnote separator in it; a paragraph its reader "
                                  "takes holds at most ",
                                  kMaxOutsideParagraphBytes, " bytes"));
  WrittenParagraphs rows;
  rows.enter(WrittenParagraphs::Kind::Story, 3);
  rows.enter(WrittenParagraphs::Kind::TableRows, 7);
  rows.add(kMaxOutsideParagraphBytes + 4, WrittenGrowth::TableRows);
  rows.grew(WrittenGrowth::Variable);
  rows.judge();
  ASSERT_TRUE(rows.fault());
  EXPECT_TRUE(rows.fault()->starts_with(
      cat("row 1 of table 7, in paragraph 1 of story 3, would be written ", kMaxOutsideParagraphBytes + 4,
          " bytes long, with a text variable's text and a table's cells joined in it;")))
      << *rows.fault();
}

}  // namespace
}  // namespace pm
