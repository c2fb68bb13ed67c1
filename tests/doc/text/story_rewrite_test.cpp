#include "doc/text/story_rewrite.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/strings.h"
#include "doc/story.h"
#include "doc/story_fixtures.h"
#include "doc/text/attrs_ops.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"

namespace pm {
namespace {

using test::expect_valid;
using test::paras_of;
using test::runs_of;

using namespace test::marks;

struct Edit {
  std::size_t start = 0, end = 0;
  std::string text;
};

CharFormat rewrite_fmt(std::string style) { return CharFormat{std::move(style), {}}; }

// Runs in the given styles; paragraphs styled P0, P1, ...; every marker
// with its entry (footnotes and anchors carry telling ids).
Story make_rewrite_story(const std::vector<std::pair<std::string, std::string>>& runs) {
  Story s = story_new(5);
  for (const auto& [text, style] : runs)
    story_insert_formatted_text(s, s.text.size(), text, rewrite_fmt(style));
  for (std::size_t i = 0; i < s.paras.size(); ++i) s.paras.mut()[i] = test::pfmt(cat("P", i));
  for (std::size_t i = 0; i < s.notes.size(); ++i) make_mut(s.notes[i]).id = 100 + i;
  for (std::size_t i = 0; i < s.anchors.size(); ++i)
    s.anchors[i] = share(TextAnchor{(Id{5} << 24) + 10 + i, cat("A", i)});
  s.rev = 0;
  return s;
}

// What the rewriter must equal: each range replaced on its own, from the
// last to the first, the overlay laid on each non-empty new text.
Story one_by_one(Story s, const std::vector<Edit>& edits, const CharAttrs* overlay) {
  for (auto e = edits.rbegin(); e != edits.rend(); ++e) {
    story_replace_text(s, e->start, e->end, e->text);
    if (!overlay || e->text.empty()) continue;
    story_split_run_at(s, e->start);
    story_split_run_at(s, e->start + e->text.size());
    std::uint64_t at = 0;
    for (CharRun& run : s.chars.mut()) {
      if (run.len > 0 && at >= e->start && at + run.len <= e->start + e->text.size())
        char_attrs_overlay(run.format.over, *overlay);
      at += run.len;
    }
    story_merge_runs(s);
  }
  return s;
}

Story rewritten(const Story& s, const std::vector<Edit>& edits, const CharAttrs* overlay) {
  StoryRewriter rewriter(s);
  for (const Edit& e : edits) rewriter.replace(e.start, e.end, e.text, overlay);
  return rewriter.finish();
}

template <class T>
std::vector<Id> ids_of(const std::vector<Shared<T>>& list) {
  std::vector<Id> out;
  for (const auto& e : list) out.push_back(e->id);
  return out;
}

void expect_same(const Story& got, const Story& want, const std::string& what) {
  EXPECT_EQ(got.text, want.text) << what;
  EXPECT_EQ(runs_of(got), runs_of(want)) << what;
  EXPECT_TRUE(got.chars == want.chars) << what;
  EXPECT_EQ(paras_of(got), paras_of(want)) << what;
  EXPECT_TRUE(got.paras == want.paras) << what;
  EXPECT_EQ(ids_of(got.notes), ids_of(want.notes)) << what;
  EXPECT_EQ(ids_of(got.anchors), ids_of(want.anchors)) << what;
  EXPECT_EQ(got.xrefs.size(), want.xrefs.size()) << what;
  EXPECT_EQ(got.tables.size(), want.tables.size()) << what;
  expect_valid(got);
}

TEST(StoryRewrite, MatchesReplacingOneRangeAtATime) {
  const Story s = make_rewrite_story({{"ab", "A"}, {"c\nd" + FN + "e", "B"}, {"f\n" + AN + "gh", "C"}});
  // Offsets: a0 b1 | c2 \n3 d4 FN5-7 e8 | f9 \n10 AN11-13 g14 h15, length 16.
  struct Case {
    std::vector<Edit> edits;
    const char* what;
  } cases[] = {
      {{{0, 1, "xy"}, {2, 3, "xy"}, {14, 15, "xy"}}, "one character each, across runs"},
      {{{1, 4, "Q"}}, "a range that joins two paragraphs takes the first one's format"},
      {{{1, 12 - 1, "1\n2\n"}}, "line feeds in the new text begin paragraphs in the format of the first"},
      {{{0, 0, "<"}, {2, 2, "|"}, {16, 16, ">"}}, "insertions: at the start, a run boundary, the end"},
      {{{5, 8, ""}}, "the footnote's marker goes and its entry with it"},
      {{{0, 16, ""}}, "everything"},
      {{{0, 16, "new"}}, "everything, by new text"},
      {{{1, 2, "X"}, {2, 3, "Y"}, {3, 4, "Z"}}, "ranges end to end"},
      {{{8, 8, ""}, {9, 11, "\n\n"}, {15, 16, ""}}, "an empty range changes nothing"},
      {{{11, 14, "a"}}, "the anchor's marker goes"},
  };
  for (const Case& c : cases)
    expect_same(rewritten(s, c.edits, nullptr), one_by_one(s, c.edits, nullptr), c.what);

  CharAttrs underline;
  underline.underline = true;
  for (const Case& c : cases)
    expect_same(rewritten(s, c.edits, &underline), one_by_one(s, c.edits, &underline),
                cat("overlay: ", c.what));
}

TEST(StoryRewrite, RandomStoriesMatchReplacingOneRangeAtATime) {
  std::mt19937 random(40);
  const std::vector<std::string> pieces{"a", "bb", "\n", FN, AN, "\xC3\xA9", XR};
  const std::vector<std::string> texts{"", "x", "\n", "yy\nz", "\xC3\xA9", "\n\n"};
  CharAttrs bold;
  bold.fontStyle = "Bold";
  for (int round = 0; round < 300; ++round) {
    std::vector<std::pair<std::string, std::string>> runs;
    const int run_count = 1 + static_cast<int>(random() % 4);
    for (int r = 0; r < run_count; ++r) {
      std::string text;
      for (int k = static_cast<int>(random() % 6); k >= 0; --k) text += pieces[random() % pieces.size()];
      runs.emplace_back(text, cat("S", random() % 3));
    }
    const Story s = make_rewrite_story(runs);
    // Ranges on character starts, ascending, without overlap.
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at <= s.text.size(); ++at)
      if (at == s.text.size() || (static_cast<unsigned char>(s.text[at]) & 0xC0) != 0x80)
        starts.push_back(at);
    std::vector<Edit> edits;
    std::size_t i = 0;
    while (i < starts.size()) {
      i += random() % 4;
      if (i >= starts.size()) break;
      const std::size_t j = std::min(starts.size() - 1, i + random() % 3);
      edits.push_back({starts[i], starts[j], texts[random() % texts.size()]});
      i = j + 1;
    }
    const CharAttrs* overlay = round % 3 == 0 ? &bold : nullptr;
    expect_same(rewritten(s, edits, overlay), one_by_one(s, edits, overlay), cat("round ", round));
    if (HasFailure()) break;
  }
}

TEST(StoryRewrite, MarkersInNewTextGetFreshEntriesAndKeptAnchorsStay) {
  const Story s = make_rewrite_story({{"a" + AN + "b" + AN + "c" + FN, "A"}});
  // a0 AN1-3 b4 AN5-7 c8 FN9-11
  const Id second = s.anchors[1]->id;
  StoryRewriter rewriter(s, {second});
  rewriter.replace(0, 8, "N" + FN + AN);
  EXPECT_EQ(rewriter.written(), 1u + 3 + 3 + 3);  // the new text, then the kept marker
  Story out = rewriter.finish();
  EXPECT_EQ(out.text, "N" + FN + AN + AN + "c" + FN);
  ASSERT_EQ(out.anchors.size(), 2u);
  EXPECT_NE(out.anchors[0]->id, second);  // fresh, for the new marker
  EXPECT_NE(out.anchors[0]->id, s.anchors[0]->id);
  EXPECT_EQ(out.anchors[1]->id, second);  // kept, after the new text
  ASSERT_EQ(out.notes.size(), 2u);
  EXPECT_EQ(out.notes[1]->id, s.notes[0]->id);
  EXPECT_NE(out.notes[0]->id, s.notes[0]->id);
  EXPECT_EQ(out.rev, s.rev + 1);
  expect_valid(out);
}

TEST(StoryRewrite, TableLinksFollowTheirAnchors) {
  Story s = make_rewrite_story({{"x\n" + TB + "\ny", "A"}});
  // x0 \n1 TB2-4 \n5 y6: the second paragraph anchors table 7.
  s.tables.insert_or_assign(7, share(test::small_table(7)));
  s.paras.mut()[1].table = 7;
  struct Case {
    Edit edit;
    std::string paras;
    std::size_t tables;
  } cases[] = {
      {{0, 2, ""}, "P0#7 P2", 1},    // the anchor's paragraph joins the first: the link goes with it
      {{5, 6, "-"}, "P0 P1#7", 1},   // its line feed goes: the joined paragraph keeps it
      {{2, 5, "t"}, "P0 P1 P2", 0},  // the anchor goes: so does the table
  };
  for (const Case& c : cases) {
    Story out = rewritten(s, {c.edit}, nullptr);
    EXPECT_EQ(paras_of(out), c.paras) << c.edit.start;
    EXPECT_EQ(out.tables.size(), c.tables);
    expect_same(out, one_by_one(s, {c.edit}, nullptr), cat("table ", c.edit.start));
  }
}

TEST(StoryRewrite, OffsetsAndSizes) {
  const Story s = make_rewrite_story({{"hello world", "A"}});
  StoryRewriter rewriter(s);
  EXPECT_EQ(rewriter.new_size(), 11u);
  rewriter.replace(0, 5, "hi");
  EXPECT_EQ(rewriter.written(), 2u);
  EXPECT_EQ(rewriter.new_size(), 8u);
  EXPECT_EQ(rewriter.new_offset(6), 3u);
  rewriter.replace(6, 11, "there!");
  EXPECT_EQ(rewriter.replaced(), 2u);
  EXPECT_EQ(rewriter.finish().text, "hi there!");
}

}  // namespace
}  // namespace pm
