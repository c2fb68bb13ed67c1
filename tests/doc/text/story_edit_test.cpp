#include "doc/text/story_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/strings.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/validate.h"
#include "doc/story.h"
#include "doc/story_fixtures.h"
#include "doc/text/story_ops.h"
#include "doc/text/story_rewrite.h"
#include "doc/text/story_slice.h"
#include "support/json_support.h"

namespace pm {
namespace {

using test::expect_valid;
using test::paras_of;
using test::runs_of;

using namespace test::marks;

CharFormat fmt(std::string style) { return CharFormat{std::move(style), {}}; }
// "ab|cd" → runs "ab" in A and "cd" in B; '/' between paragraphs of the text
// gives their formats P0, P1, ...
Story make(const std::vector<std::pair<std::string, std::string>>& runs) {
  Story s = story_new(5);
  for (const auto& [text, style] : runs) story_insert_formatted_text(s, s.text.size(), text, fmt(style));
  for (std::size_t i = 0; i < s.paras.size(); ++i) s.paras.mut()[i] = test::pfmt(cat("P", i));
  s.rev = 0;
  return s;
}

TEST(StoryEdit, InsertionCases) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> runs;
    std::uint64_t at;
    std::string text;
    const char* style;  // nullptr: format at the offset
    std::string want_text, want_runs, want_paras;
    std::uint64_t want_rev;
  } cases[] = {
      {{}, 0, "", "F", "", "0:[None]", "P0", 0},
      {{}, 0, "x", "F", "x", "1:F", "P0", 1},
      {{{"abc", "A"}}, 100, "x", nullptr, "abcx", "4:A", "P0", 1},
      {{{"\xC3\xA9"
         "a",
         "A"}},
       1,
       "x",
       nullptr,
       "x\xC3\xA9"
       "a",
       "4:A",
       "P0",
       1},
      {{{"ab", "F"}, {"cd", "G"}}, 2, "x", nullptr, "abxcd", "3:F 2:G", "P0", 1},
      {{{"ab", "F"}, {"cd", "G"}}, 0, "x", nullptr, "xabcd", "3:F 2:G", "P0", 1},
      {{{"ab", "F"}, {"cd", "G"}}, 2, "x", "G", "abxcd", "2:F 3:G", "P0", 1},
      {{{"ab", "F"}, {"cd", "G"}}, 2, "x", "H", "abxcd", "2:F 1:H 2:G", "P0", 1},
      {{{"ab", "F"}, {"cd", "G"}}, 1, "x", "H", "axbcd", "1:F 1:H 1:F 2:G", "P0", 1},
      {{{"abcd", "F"}}, 2, "1\n2\n3", nullptr, "ab1\n2\n3cd", "9:F", "P0 P0 P0", 1},
      {{{"a\nb", "F"}}, 3, "\n", nullptr, "a\nb\n", "4:F", "P0 P1 P1", 1},
      {{{"a\nb", "F"}}, 0, "z\n", nullptr, "z\na\nb", "5:F", "P0 P0 P1", 1},
      // Appending at the end grows the last run or adds one after it.
      {{{"ab", "F"}, {"cd", "G"}}, 4, "x", "G", "abcdx", "2:F 3:G", "P0", 1},
      {{{"a\nb", "F"}}, 3, "x\ny", "G", "a\nbx\ny", "3:F 3:G", "P0 P1 P1", 1},
  };
  for (const auto& c : cases) {
    Story s = make(c.runs);
    if (c.style)
      story_insert_formatted_text(s, c.at, c.text, fmt(c.style));
    else
      story_insert_text(s, c.at, c.text);
    SCOPED_TRACE(c.want_text);
    EXPECT_EQ(s.text, c.want_text);
    EXPECT_EQ(runs_of(s), c.want_runs);
    EXPECT_EQ(paras_of(s), c.want_paras);
    EXPECT_EQ(s.rev, c.want_rev);
    expect_valid(s);
  }
}

TEST(StoryEdit, InsertIntoEmptyStoryTakesItsRunFormat) {
  Story s = story_new(1);
  s.chars.mut()[0].format = fmt("F");
  story_insert_text(s, 0, "hi");
  EXPECT_EQ(runs_of(s), "2:F");
}

TEST(StoryEdit, DeletionCases) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> runs;
    std::uint64_t start, end;
    std::string want_text, want_runs, want_paras;
    std::uint64_t want_rev;
  } cases[] = {
      {{{"a\nb", "F"}}, 0, 3, "", "0:F", "P0", 1},
      {{{"a\n", "F"}, {"b", "G"}}, 0, 3, "", "0:F", "P0", 1},
      {{{"a\nb", "F"}}, 1, 2, "ab", "2:F", "P0", 1},
      {{{"ab\ncd\nef", "F"}}, 1, 7, "af", "2:F", "P0", 1},
      {{{"abcdef", "F"}}, 5, 3, "abcdef", "6:F", "P0", 0},
      {{{"\xE2\x82\xAC"
         "b",
         "F"}},
       1,
       2,
       "\xE2\x82\xAC"
       "b",
       "4:F",
       "P0",
       0},
      {{{"ab", "F"}, {"cd", "G"}, {"ef", "F"}}, 2, 4, "abef", "4:F", "P0", 1},
      {{{"ab", "F"}, {"cd", "G"}, {"ef", "H"}}, 1, 5, "af", "1:F 1:H", "P0", 1},
      {{{"abc", "F"}}, 1, 100, "a", "1:F", "P0", 1},
  };
  for (const auto& c : cases) {
    Story s = make(c.runs);
    story_delete_range(s, c.start, c.end);
    SCOPED_TRACE(c.want_text);
    EXPECT_EQ(s.text, c.want_text);
    EXPECT_EQ(runs_of(s), c.want_runs);
    EXPECT_EQ(paras_of(s), c.want_paras);
    EXPECT_EQ(s.rev, c.want_rev);
    expect_valid(s);
  }
}

TEST(StoryEdit, ReplaceTakesTheFormatOfTheRange) {
  Story s = make({{"ab", "F"}, {"cdef", "G"}});
  story_replace_text(s, 2, 5, "XY");
  EXPECT_EQ(s.text, "abXYf");
  EXPECT_EQ(runs_of(s), "2:F 3:G");
  EXPECT_EQ(s.rev, 2u);
  Story t = make({{"ab", "F"}, {"cd", "G"}});
  story_replace_text(t, 2, 2, "x");  // an insertion in the format at 2
  EXPECT_EQ(runs_of(t), "3:F 2:G");
  EXPECT_EQ(t.rev, 1u);
  Story u = make({{"ab", "F"}, {"cd", "G"}});
  story_replace_text(u, 3, 1, "x");  // reversed: deletes nothing, inserts at 3
  EXPECT_EQ(u.text, "abcxd");
  EXPECT_EQ(runs_of(u), "2:F 3:G");
}

TEST(StoryEdit, SplitAndMergeRuns) {
  Story s = make({{"abcd", "F"}});
  story_split_run_at(s, 2);
  EXPECT_EQ(runs_of(s), "2:F 2:F");
  story_split_run_at(s, 2);
  EXPECT_EQ(runs_of(s), "2:F 2:F");
  story_merge_runs(s);
  EXPECT_EQ(runs_of(s), "4:F");
  EXPECT_EQ(s.rev, 0u);

  Story t = story_new(1);
  t.text = "abcde";
  t.chars = {{0, fmt("F")}, {3, fmt("G")}, {0, fmt("H")}, {2, fmt("G")}};
  story_merge_runs(t);
  EXPECT_EQ(runs_of(t), "5:G");
  Story e = story_new(1);
  e.chars = {{0, fmt("F")}, {0, fmt("G")}};
  story_merge_runs(e);
  EXPECT_EQ(runs_of(e), "0:F");
}

TEST(StoryEdit, NewStoryWithText) {
  Story s = story_new_with_text(4, "a\nb", test::pfmt("Q"));
  EXPECT_EQ(paras_of(s), "Q Q");
  EXPECT_EQ(runs_of(s), "3:[None]");
  EXPECT_EQ(s.rev, 1u);
  Story e = story_new_with_text(4, "", test::pfmt("Q"));
  EXPECT_EQ(paras_of(e), "Q");
  EXPECT_EQ(e.rev, 0u);
  expect_valid(e);
}

// The entries of a story as text: each marker shows the label of the entry
// of its index, so a mismatch between marker and entry shows.
std::string labelled(const Story& s) {
  std::string out;
  std::size_t fn = 0, en = 0, an = 0, xr = 0, ix = 0, ob = 0, ed = 0;
  for (std::size_t i = 0; i < s.text.size();) {
    const std::string_view rest = std::string_view(s.text).substr(i);
    auto is = [&](const std::string& m) { return rest.substr(0, 3) == m; };
    auto label = [](const auto& list, std::size_t k, auto get) {
      return k < list.size() ? get(*list[k]) : std::string("?");
    };
    if (is(FN))
      out += cat("[fn", label(s.notes, fn++, [](const Footnote& f) { return cat(f.id); }), "]");
    else if (is(EN))
      out += cat("[en", label(s.endnotes, en++, [](const Footnote& f) { return cat(f.id); }), "]");
    else if (is(AN))
      out += cat("[", label(s.anchors, an++, [](const TextAnchor& a) { return a.name; }), "]");
    else if (is(XR))
      out += cat("[x", label(s.xrefs, xr++, [](const CrossRef& x) { return x.format; }), "]");
    else if (is(IX))
      out += cat("[i",
                 label(s.indexRefs, ix++,
                       [](const IndexRef& r) { return r.topics.empty() ? std::string() : r.topics[0]; }),
                 "]");
    else if (is(OB))
      out += cat("[o", label(s.objects, ob++, [](const AnchoredObject& o) { return o.item.name; }), "]");
    else if (is(ED))
      out +=
          cat("[e", label(s.editorial, ed++, [](const EditorialNote& n) { return cat(n.id, n.text); }), "]");
    else if (is(TB))
      out += "[T]";
    else {
      out += s.text[i];
      i += 1;
      continue;
    }
    i += 3;
  }
  return out;
}

// A story "a<m1>b<m2>c" of every kind with labelled entries.
Story marked_story() {
  Story s = story_new(3);
  story_insert_text(s, 0,
                    "a" + FN + EN + AN + XR + IX + OB + ED + "b" + FN + EN + AN + XR + IX + OB + ED + "c");
  for (std::size_t k = 0; k < 2; ++k) {
    make_mut(s.xrefs[k]).format = cat("X", k);
    make_mut(s.indexRefs[k]).topics = {cat("I", k)};
    make_mut(s.objects[k]).item.name = cat("O", k);
    make_mut(s.editorial[k]).text = cat("E", k);
  }
  return s;
}

TEST(StoryEdit, MarkersKeepTheirEntries) {
  const std::string both = FN + EN + AN + XR + IX + OB + ED;
  struct Case {
    const char* what;
    std::uint64_t start, end;  // deletion when start < end
    std::string insert;        // inserted at start otherwise
    std::string want;
  } cases[] = {
      // clang-format off
      {"fresh entries between", 23, 23, both,
       "a[fn1][en1][Anchor 1][xX0][iI0][oO0][e1E0]b[fn3][en3][Anchor 3][x][i][o][e3]"
       "[fn2][en2][Anchor 2][xX1][iI1][oO1][e2E1]c"},
      {"fresh entries first", 0, 0, both,
       "[fn3][en3][Anchor 3][x][i][o][e3]a[fn1][en1][Anchor 1][xX0][iI0][oO0][e1E0]b"
       "[fn2][en2][Anchor 2][xX1][iI1][oO1][e2E1]c"},
      {"first group deleted", 1, 22, "", "ab[fn2][en2][Anchor 2][xX1][iI1][oO1][e2E1]c"},
      {"second group deleted", 23, 44, "", "a[fn1][en1][Anchor 1][xX0][iI0][oO0][e1E0]bc"},
      {"middle deleted", 10, 32, "",
       "a[fn1][en1][Anchor 1][xX1][iI1][oO1][e2E1]c"},
      {"all deleted", 0, 100, "", ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Story s = marked_story();
    if (c.start < c.end)
      story_delete_range(s, c.start, c.end);
    else
      story_insert_text(s, c.start, c.insert);
    EXPECT_EQ(labelled(s), c.want);
    expect_valid(s);
  }
}

// Deleting many ranges at once ends as deleting them one by one, last first:
// text, runs, paragraph formats and every kind of marker entry.
TEST(StoryEdit, DeletingManyRangesAtOnceAsOneByOne) {
  Story base = marked_story();
  story_insert_formatted_text(base, 2, "one\ntwo", fmt("B"));
  story_insert_formatted_text(base, base.text.size(), "\nthree\nfour", fmt("C"));
  for (std::size_t i = 0; i < base.paras.size(); ++i) base.paras.mut()[i] = test::pfmt(cat("P", i));
  const std::uint64_t n = base.text.size();
  const std::vector<std::vector<std::pair<std::uint64_t, std::uint64_t>>> cases{
      {{1, 3}, {5, 9}, {12, 30}, {n - 6, n - 2}},
      {{n - 3, n}, {0, 4}, {2, 7}},  // out of order and overlapping
      {{0, n}},
      {{4, 4}, {6, 5}},  // empty ranges change nothing
      {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {9, 10}, {20, 40}},
  };
  for (const auto& ranges : cases) {
    Story together = base, apart = base;
    story_delete_ranges(together, ranges);
    auto sorted = ranges;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> joined;
    for (const auto& r : sorted) {
      if (r.first >= r.second) continue;
      if (!joined.empty() && r.first <= joined.back().second)
        joined.back().second = std::max(joined.back().second, r.second);
      else
        joined.push_back(r);
    }
    for (auto it = joined.rbegin(); it != joined.rend(); ++it)
      story_delete_range(apart, it->first, it->second);
    EXPECT_EQ(together.text, apart.text);
    EXPECT_EQ(runs_of(together), runs_of(apart));
    EXPECT_EQ(paras_of(together), paras_of(apart));
    EXPECT_EQ(labelled(together), labelled(apart));
    expect_valid(together);
  }
}

TEST(StoryEdit, FreshIds) {
  Story s = story_new(3);
  story_insert_text(s, 0, AN);
  EXPECT_EQ(s.anchors[0]->id, (Id{3} << 24) + 1);
  EXPECT_EQ(s.anchors[0]->name, "Anchor 1");
  make_mut(s.anchors[0]).id = (Id{3} << 24) + 5;
  s.anchors.insert(s.anchors.begin(), share(TextAnchor{(Id{5} << 24) + 90, "other"}));
  story_insert_text(s, 0, AN);  // now first of three markers
  EXPECT_EQ(s.anchors[0]->id, (Id{3} << 24) + 6);
  EXPECT_EQ(s.anchors[0]->name, "Anchor 6");

  Story n = story_new(1);
  story_insert_text(n, 0, EN + EN);
  make_mut(n.endnotes[0]).id = 4;
  make_mut(n.endnotes[1]).id = 7;
  story_insert_text(n, 3, EN);
  ASSERT_EQ(n.endnotes.size(), 3u);
  EXPECT_EQ(n.endnotes[1]->id, 8u);
  expect_valid(n.endnotes[1]->text);
}

TEST(StoryEdit, ParagraphFormatsFollowLineFeeds) {
  Story s = make({{"ab\ncd", "F"}});  // P0 P1
  story_delete_range(s, 2, 3);
  EXPECT_EQ(paras_of(s), "P0");
  Story t = make({{"ab\ncd\nef", "F"}});
  story_insert_text(t, 4, "x\ny");
  EXPECT_EQ(t.text, "ab\ncx\nyd\nef");
  EXPECT_EQ(paras_of(t), "P0 P1 P1 P2");
}

TEST(StoryEdit, TableAnchorsThroughEdits) {
  struct Case {
    const char* what;
    std::string text;
    std::uint64_t table_at;
    std::uint64_t start, end;
    std::string insert;
    std::string want_text, want_paras;
    std::size_t want_tables;
  } cases[] = {
      {"delete the anchor", "ab", 2, 3, 6, "", "ab\n\n", "P0 P0 P0", 0},
      {"join before the anchor", "ab", 2, 2, 3, "", "ab[T]\n", "P0#9 P0", 1},
      {"join after the anchor", "ab", 2, 6, 7, "", "ab\n[T]", "P0 P0#9", 1},
      {"text beside the anchor", "ab", 2, 6, 6, "zz", "ab\n[T]zz\n", "P0 P0#9 P0", 1},
      {"second anchor in the paragraph", "ab", 2, 6, 6, TB, "ab\n[T][T]\n", "P0 P0#9 P0", 1},
      {"line feed splits the anchor off", "ab", 2, 3, 3, "q\n", "ab\nq\n[T]\n", "P0 P0 P0#9 P0", 1},
      {"delete everything", "ab", 2, 0, 99, "", "", "P0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Story s = make({{c.text, "F"}});
    story_insert_table(s, c.table_at, test::small_table(9));
    expect_valid(s);
    if (c.start < c.end)
      story_delete_range(s, c.start, c.end);
    else
      story_insert_text(s, c.start, c.insert);
    EXPECT_EQ(labelled(s), c.want_text);
    EXPECT_EQ(paras_of(s), c.want_paras);
    EXPECT_EQ(s.tables.size(), c.want_tables);
    expect_valid(s);
  }
}

// An edit of a copy leaves the original as it was, byte for byte, and
// shares with it what the edit leaves alone: typing within a paragraph
// copies no paragraph format, a merge with nothing to merge no run.
TEST(StoryEdit, AnEditedCopySharesWhatTheEditLeavesAlone) {
  struct Case {
    const char* what;
    void (*edit)(Story&);
    bool paras_shared, runs_shared;
  } cases[] = {
      {"type a letter", [](Story& s) { story_insert_text(s, 1, "e"); }, true, false},
      {"type a letter at the end", [](Story& s) { story_insert_text(s, s.text.size(), "e"); }, true, false},
      {"type a new paragraph", [](Story& s) { story_insert_text(s, 1, "\n"); }, false, false},
      {"delete within a paragraph", [](Story& s) { story_delete_range(s, 0, 1); }, true, false},
      {"delete across paragraphs", [](Story& s) { story_delete_range(s, 1, 4); }, false, false},
      {"delete ranges within paragraphs",
       [](Story& s) {
         story_delete_ranges(s, {{0, 1}, {4, 5}});
       },
       true, false},
      {"delete ranges across paragraphs",
       [](Story& s) {
         story_delete_ranges(s, {{0, 1}, {2, 4}});
       },
       false, false},
      {"split a run", [](Story& s) { story_split_run_at(s, 1); }, true, false},
      {"merge merged runs", [](Story& s) { story_merge_runs(s); }, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Story original = make({{"ab\ncd", "A"}, {"ef\ngh", "B"}});
    const std::string before = test::compact(original);
    Story copy = original;
    c.edit(copy);
    expect_valid(copy);
    EXPECT_EQ(test::compact(original), before);
    EXPECT_EQ(copy.paras.shares_with(original.paras), c.paras_shared);
    EXPECT_EQ(copy.chars.shares_with(original.chars), c.runs_shared);
  }
}

// A long story copied for each key: the copy holds the key without
// reallocating, and copy after copy keeps one size (the room a freed copy
// leaves fits the next), with nothing else about the copy changed.
TEST(StoryEdit, KeysTypedIntoCopiesOfALongStoryKeepTheTextsRoom) {
  Story story = make({{std::string(300000, 'a') + "\n" + std::string(200000, 'b'), "A"}});
  story.frames = {4, 5};
  story.rev = 3;
  std::size_t room = 0;
  for (int key = 0; key < 50; ++key) {
    Story copy = story;
    EXPECT_EQ(copy, story);
    const char* const text = copy.text.data();
    story_insert_text(copy, 1000 + key, "e");
    EXPECT_EQ(copy.text.data(), text) << key;  // no reallocation
    if (key == 0) room = copy.text.capacity();
    EXPECT_EQ(copy.text.capacity(), room) << key;
    story = std::move(copy);
  }
  EXPECT_GT(room, story.text.size());
  EXPECT_LT(room, story.text.size() + story.text.size() / 16);
  EXPECT_EQ(story.text.substr(1000, 50), std::string(50, 'e'));
  expect_valid(story);
  // Past its room the text grows to the next rounded size, not to double.
  story_insert_text(story, 10, std::string(room - story.text.size() + 1, 'c'));
  EXPECT_EQ(story.text.capacity(), story_text_capacity(story.text.size()));
  EXPECT_LT(story.text.capacity(), room + room / 8);
}

// A long story of plain paragraphs keeps one copy of their one format
// through the edits, copies and readings that make such stories (typing,
// pasting, replacing, deleting, reading the file form back); a change to
// some paragraphs copies the format once for all of them.
TEST(StoryEdit, ParagraphsInOneFormatShareIt) {
  std::string lines;
  for (int i = 0; i < 200000; ++i) lines += cat("Line ", i, "\n");
  Story s = story_new(5);
  story_insert_text(s, 0, lines);
  ASSERT_EQ(s.paras.size(), 200001u);
  EXPECT_EQ(s.paras.distinct_copies(), 1u);

  const Story slice = story_copy_range(s, 100, 500000);
  EXPECT_EQ(slice.paras.distinct_copies(), 1u);
  story_paste_slice(s, 7, slice);
  story_delete_range(s, 3, 4000);
  StoryRewriter rewrite(s);
  rewrite.replace(10, 20, "new\nlines\n");
  rewrite.replace(300, 300, "more\n");
  s = rewrite.finish();
  expect_valid(s);
  EXPECT_EQ(s.paras.distinct_copies(), 1u);

  auto read = json::read_text<Story>(json::to_text(s));
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, s);
  EXPECT_EQ(read->paras.distinct_copies(), 1u);

  // Ten thousand paragraphs in the middle changed: one more copy.
  const Story before = s;
  s.paras.edit_range(1000, 11000, [](ParaFormat& f) { f.para.spaceAfter = 6; });
  EXPECT_EQ(s.paras.distinct_copies(), 2u);
  EXPECT_EQ(s.paras[999], before.paras[999]);
  EXPECT_EQ(s.paras[1000].para.spaceAfter, std::optional<double>(6));
  EXPECT_FALSE(before.paras[1000].para.spaceAfter);
  EXPECT_EQ(before.paras.distinct_copies(), 1u);
}

}  // namespace
}  // namespace pm
