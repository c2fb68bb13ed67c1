#include "doc/text/story_slice.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/validate.h"
#include "doc/story.h"
#include "doc/story_fixtures.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"

namespace pm {
namespace {

using test::expect_valid;
using test::paras_of;

using namespace test::marks;

Story with_paras(std::string text) {
  Story s = story_new_with_text(2, text, para_format_default());
  for (std::size_t i = 0; i < s.paras.size(); ++i) s.paras.mut()[i] = test::pfmt(cat("P", i));
  return s;
}

TEST(StorySlice, CopyRanges) {
  Story s = with_paras(
      "ab\ncd\xC3\xA9"
      "f");
  s.chars = {{4, CharFormat{"F", {}}}, {4, CharFormat{"G", {}}}};
  Story empty = story_copy_range(s, 5, 2);
  EXPECT_EQ(empty.text, "");
  EXPECT_EQ(paras_of(empty), "P1");
  ASSERT_EQ(empty.chars.size(), 1u);
  EXPECT_EQ(empty.chars[0].len, 0u);
  EXPECT_EQ(empty.chars[0].format.style, "G");  // at 5: inside the second run
  expect_valid(empty);

  Story mid = story_copy_range(s, 1, 6);  // 6 is inside "é": back to 5
  EXPECT_EQ(mid.text, "b\ncd");
  EXPECT_EQ(paras_of(mid), "P0 P1");
  EXPECT_EQ(mid.chars.size(), 2u);
  EXPECT_EQ(mid.id, 0u);
  expect_valid(mid);

  Story two = story_new_with_text(1, "ab\n", para_format_default());
  Story whole = story_copy_range(two, 0, 3);
  EXPECT_EQ(whole.paras.size(), 2u);
}

TEST(StorySlice, PasteParagraphFormats) {
  Story src = with_paras("12\n34");
  Story slice = story_copy_range(src, 0, 5);
  Story s = with_paras("abcd");
  s.rev = 0;
  EXPECT_EQ(story_paste_slice(s, 2, story_copy_range(src, 1, 1)), 2u);
  EXPECT_EQ(s.rev, 0u);
  EXPECT_EQ(story_paste_slice(s, 2, slice), 7u);
  EXPECT_EQ(s.text, "ab12\n34cd");
  EXPECT_EQ(paras_of(s), "P0 P1");
  EXPECT_EQ(story_paste_slice(s, 100, slice), 14u);  // past the end: appended
  EXPECT_EQ(s.text, "ab12\n34cd12\n34");
  expect_valid(s);
}

TEST(StorySlice, PasteRenumbersNotesAnchorsAndTables) {
  Story src = story_new(4);
  story_insert_text(src, 0, "x");
  const Id anchor = story_insert_text_anchor(src, 1, "Here");
  story_insert_xref(src, 4, CrossRef{anchor, "Page"});
  story_insert_footnote(src, 7, "note", para_format_default());
  story_insert_text(src, src.text.size(), EN);
  make_mut(src.endnotes.back()).text.text = "end";
  story_insert_table(src, src.text.size(), test::small_table(1, "cell"));
  expect_valid(src);
  const Story slice = story_copy_range(src, 0, src.text.size());
  EXPECT_EQ(slice.endnotes.size(), 1u);
  ASSERT_EQ(slice.tables.size(), 1u);
  EXPECT_TRUE(same(slice.tables.begin()->second, src.tables.begin()->second));

  Story dst = story_new(9);
  story_insert_table(dst, 0, test::small_table(1));
  story_insert_table(dst, dst.text.size(), test::small_table(2));
  story_insert_footnote(dst, 0, "", para_format_default());
  make_mut(dst.notes[0]).id = 4;
  for (int round = 0; round < 2; ++round) story_paste_slice(dst, dst.text.size(), slice);
  expect_valid(dst);

  ASSERT_EQ(dst.anchors.size(), 2u);
  EXPECT_EQ(dst.anchors[0]->name, "Here");
  EXPECT_EQ(dst.anchors[1]->name, "Here");
  EXPECT_NE(dst.anchors[0]->id, dst.anchors[1]->id);
  EXPECT_EQ(dst.anchors[0]->id >> 24, 9u);
  // Each pasted cross-reference follows the anchor pasted with it.
  EXPECT_EQ(dst.xrefs[0]->target, dst.anchors[0]->id);
  EXPECT_EQ(dst.xrefs[1]->target, dst.anchors[1]->id);
  ASSERT_EQ(dst.notes.size(), 3u);
  EXPECT_EQ(dst.notes[1]->id, 5u);
  EXPECT_EQ(dst.notes[2]->id, 6u);
  EXPECT_EQ(dst.notes[1]->text.text, "note");
  make_mut(dst.notes[1]).text.text += "!";  // a copy: the source note stays
  EXPECT_EQ(src.notes[0]->text.text, "note");
  ASSERT_EQ(dst.endnotes.size(), 2u);
  EXPECT_EQ(dst.endnotes[0]->text.text, "end");  // the endnote's text comes with its reference
  EXPECT_NE(dst.endnotes[0]->id, dst.endnotes[1]->id);
  ASSERT_EQ(dst.tables.size(), 4u);
  EXPECT_EQ(dst.tables.rbegin()->first, 4u);
  EXPECT_EQ(dst.tables.at(3)->cells[1].text.text, "cell");
  EXPECT_EQ(dst.tables.at(3)->id, 3u);
}

// A table's anchor pasted beside itself: the table keeps its paragraph and
// its id, and the copy gets a paragraph and an id of its own.
TEST(StorySlice, PasteBesideATablesOwnAnchorKeepsTheTable) {
  struct Case {
    std::size_t from, to, at;
    std::string want;
    std::size_t want_end, want_anchor;
  } cases[] = {
      {3, 6, 6, "ab\n" + TB + "\n" + TB + "\ncd", 10, 3},      // just after the anchor
      {3, 6, 3, "ab\n" + TB + "\n" + TB + "\ncd", 6, 7},       // just before it
      {1, 6, 3, "ab\nb\n" + TB + "\n" + TB + "\ncd", 8, 9},    // its last paragraph before it
      {3, 9, 6, "ab\n" + TB + "\n" + TB + "\ncd\ncd", 13, 3},  // its first paragraph after it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(cat(c.from, "..", c.to, " at ", c.at));
    Story s = story_new_with_text(1, "ab\ncd", para_format_default());
    ASSERT_EQ(story_insert_table(s, 3, test::small_table(7, "cell")), 3u);
    const Shared<Table> table = s.tables.at(7);
    const Story slice = story_copy_range(s, c.from, c.to);
    EXPECT_EQ(story_paste_slice(s, c.at, slice), c.want_end);
    EXPECT_EQ(s.text, c.want);
    ASSERT_EQ(s.tables.size(), 2u);
    EXPECT_TRUE(same(s.tables.at(7), table));
    EXPECT_EQ(story_table_anchor_offset(s, 7), c.want_anchor);
    EXPECT_EQ(s.tables.at(8)->cells[1].text.text, "cell");
    EXPECT_TRUE(story_table_anchor_offset(s, 8).has_value());
    expect_valid(s);
  }
}

TEST(StorySlice, MarkIndexRange) {
  Story s = story_new(1);
  story_insert_text(s, 0, "a" + XR + "b" + XR + XR);
  EXPECT_EQ(story_mark_index_range(s, 1, 5, kMarkXref), (std::pair<std::size_t, std::size_t>{0, 1}));
  EXPECT_EQ(story_mark_index_range(s, 5, 100, kMarkXref), (std::pair<std::size_t, std::size_t>{1, 3}));
}

// Entries of every list, by identity.
struct Lists {
  std::vector<const void*> lists[7];
};
Lists lists_of(const Story& s) {
  Lists l;
  for (auto& e : s.notes) l.lists[0].push_back(e.get());
  for (auto& e : s.endnotes) l.lists[1].push_back(e.get());
  for (auto& e : s.anchors) l.lists[2].push_back(e.get());
  for (auto& e : s.xrefs) l.lists[3].push_back(e.get());
  for (auto& e : s.indexRefs) l.lists[4].push_back(e.get());
  for (auto& e : s.objects) l.lists[5].push_back(e.get());
  for (auto& e : s.editorial) l.lists[6].push_back(e.get());
  return l;
}
const char32_t kKinds[7] = {kMarkFootnote, kMarkEndnote, kMarkAnchor,   kMarkXref,
                            kMarkIndex,    kMarkObject,  kMarkEditorial};

// Every mark with entries: its range counts its own markers, and a copy of
// the text takes its entries (an editorial note's too).
TEST(StorySlice, EveryMarkKindsRangeAndCopy) {
  for (char32_t kind : kKinds) {
    SCOPED_TRACE(static_cast<std::uint32_t>(kind));
    const std::string m = utf8::encode(kind);
    Story s = story_new(1);
    story_insert_text(s, 0, "a" + m + "b" + m + m);
    EXPECT_EQ(story_mark_index_range(s, 1, 5, kind), (std::pair<std::size_t, std::size_t>{0, 1}));
    EXPECT_EQ(story_mark_index_range(s, 5, 100, kind), (std::pair<std::size_t, std::size_t>{1, 3}));
    const Lists whole = lists_of(s);
    const Lists copied = lists_of(story_copy_range(s, 0, s.text.size()));
    for (int k = 0; k < 7; ++k) EXPECT_EQ(copied.lists[k], whole.lists[k]) << k;
  }
}

// Random edits of a story with marks and tables: after each, the story is
// valid, and for plain inserts and deletes every surviving marker keeps its
// own entry while new ones get new entries at their index.
TEST(StorySlice, RandomEditsKeepTheStoryValid) {
  std::mt19937 rng(20240611);
  const std::vector<std::string> pieces{"a", "bc", "\xC3\xA9", "\xE2\x82\xAC", "\n", "\n\n", FN, EN, AN, XR,
                                        // clang-format off
                                        IX,  OB,   ED,         TB,             "\xE2\x80\xA8", "\t"};
  // clang-format on
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  auto random_text = [&] {
    std::string t;
    for (std::size_t k = pick(6) + 1; k > 0; --k) t += pieces[pick(pieces.size())];
    return t;
  };
  auto offset = [&](const Story& s) {
    return pick(s.text.size() + 3);
  };  // may be past the end or mid-character

  Story s = story_new(7);
  story_insert_text(s, 0, "Start " + FN + " and " + AN + XR + "\nsecond " + IX + OB + ED + EN + "\n");
  story_insert_table(s, 3, test::small_table(1));
  Story other = story_new_with_text(0, "other " + FN + AN + "\n" + XR, para_format_default());
  story_insert_table(other, 6, test::small_table(5, "o"));
  std::vector<Story> clipboard{story_copy_range(other, 0, other.text.size())};
  Id next_table = 100;

  for (int step = 0; step < 10000; ++step) {
    const std::uint64_t rev = s.rev;
    const std::size_t op = pick(10);
    std::string what;
    if (op < 3) {  // insert, checking entries by identity
      const std::string t = random_text();
      const std::size_t at = story_round_offset(s, offset(s));
      const Lists before = lists_of(s);
      std::size_t idx[7];
      for (int k = 0; k < 7; ++k) idx[k] = story_count_marker_before(s, kKinds[k], at);
      story_insert_text(s, at, t);
      const Lists after = lists_of(s);
      for (int k = 0; k < 7; ++k) {
        const std::size_t n = count_char(t, kKinds[k]);
        std::vector<const void*> want = before.lists[k];
        ASSERT_EQ(after.lists[k].size(), want.size() + n);
        for (std::size_t j = 0; j < n; ++j)
          EXPECT_EQ(std::count(want.begin(), want.end(), after.lists[k][idx[k] + j]), 0);
        want.insert(want.begin() + static_cast<std::ptrdiff_t>(idx[k]),
                    after.lists[k].begin() + static_cast<std::ptrdiff_t>(idx[k]),
                    after.lists[k].begin() + static_cast<std::ptrdiff_t>(idx[k] + n));
        ASSERT_EQ(after.lists[k], want) << "insert kind " << k << " step " << step;
      }
      what = "insert";
    } else if (op < 6) {  // delete, likewise
      std::size_t a = story_round_offset(s, offset(s)), b = story_round_offset(s, offset(s));
      if (a > b) std::swap(a, b);
      if (pick(3) == 0) b = std::min(s.text.size(), a + pick(4));
      b = story_round_offset(s, b);
      const Lists before = lists_of(s);
      std::size_t i[7], n[7];
      for (int k = 0; k < 7; ++k) {
        i[k] = story_count_marker_before(s, kKinds[k], a);
        n[k] = story_count_marker_before(s, kKinds[k], b) - i[k];
      }
      story_delete_range(s, a, b);
      const Lists after = lists_of(s);
      for (int k = 0; k < 7; ++k) {
        std::vector<const void*> want = before.lists[k];
        want.erase(want.begin() + static_cast<std::ptrdiff_t>(i[k]),
                   want.begin() + static_cast<std::ptrdiff_t>(i[k] + n[k]));
        ASSERT_EQ(after.lists[k], want) << "delete kind " << k << " step " << step;
      }
      EXPECT_EQ(s.rev, a < b ? rev + 1 : rev);
      what = "delete";
    } else if (op == 6) {
      std::size_t a = offset(s), b = offset(s);
      story_replace_text(s, a, b, random_text());
      what = "replace";
    } else if (op == 7) {
      const std::size_t a = offset(s), b = offset(s);
      clipboard.push_back(story_copy_range(s, a, b));
      if (clipboard.size() > 8) clipboard.erase(clipboard.begin());
      what = "copy";
    } else if (op == 8) {
      const std::size_t at = story_round_offset(s, offset(s));
      const Story& slice = clipboard[pick(clipboard.size())];
      const std::size_t end = story_paste_slice(s, at, slice);
      // A table pasted into another's anchor paragraph is set apart by a line feed.
      ASSERT_GE(end, at + slice.text.size());
      EXPECT_LE(end, at + slice.text.size() + 1);
      EXPECT_EQ(s.text.substr(end - slice.text.size(), slice.text.size()), slice.text);
      what = "paste";
    } else {
      switch (pick(6)) {
        case 0:
          story_insert_table(s, offset(s), test::small_table(next_table++));
          break;
        case 1:
          story_insert_footnote(s, offset(s), "n\n" + AN, para_format_default());
          break;
        case 2:
          story_insert_text_anchor(s, offset(s), "A");
          break;
        case 3:
          story_insert_xref(s, offset(s), CrossRef{1, "f"});
          break;
        case 4:
          if (!s.tables.empty()) {
            Table* t = story_table_mut(s, s.tables.begin()->first);
            story_insert_text(t->cells.mut()[0].text, 0, "c");
          }
          break;
        default:
          story_insert_endnote(s, offset(s), "e", para_format_default());
          break;
      }
      what = "mark";
    }
    EXPECT_GE(s.rev, rev);
    auto r = validate_story(s);
    ASSERT_TRUE(r.has_value()) << "step " << step << " (" << what << "): " << r.error().message;
    // Keep the story at a working size.
    if (s.text.size() > 4000) story_delete_range(s, 0, 2000);
  }
  EXPECT_TRUE(validate_story(other).has_value());
}

// Pasting as the paste did when it inserted a slice one run at a time, each
// followed by the table check: what the single splice must match.
std::size_t paste_run_by_run(Story& story, std::uint64_t offset, const Story& slice) {
  if (slice.text.empty()) return story_round_offset(story, offset);
  std::size_t at = story_round_offset(story, offset);
  if (!slice.tables.empty()) {
    const std::size_t para = count_lf(story.text, at);
    const auto ranges = story_paragraph_ranges(story);
    if (para < story.paras.size() && story.paras[para].table && para < ranges.size()) {
      const auto [ps, pe] = ranges[para];
      const std::size_t found = std::string_view(story.text).substr(ps, pe - ps).find(TB);
      const bool after_anchor = found != std::string_view::npos && ps + found < at;
      const std::size_t end_para = after_anchor ? 0 : slice.paras.size() - 1;
      if (found != std::string_view::npos && end_para < slice.paras.size() && slice.paras[end_para].table &&
          slice.tables.count(*slice.paras[end_para].table)) {
        story_insert_formatted_text(story, at, "\n", story_format_at(story, at));
        story_fix_table_paragraphs(story);
        if (after_anchor) ++at;
      }
    }
  }
  const std::string_view before = std::string_view(story.text).substr(0, at);
  const std::size_t notes_at = count_char(before, kMarkFootnote);
  const std::size_t anchors_at = count_char(before, kMarkAnchor);
  const std::size_t xrefs_at = count_char(before, kMarkXref);
  const std::size_t index_at = count_char(before, kMarkIndex);
  const std::size_t objects_at = count_char(before, kMarkObject);
  const std::size_t p0 = count_lf(story.text, at);

  std::vector<CharRun> pieces;
  std::uint64_t covered = 0;
  bool sound = true;
  for (const CharRun& r : slice.chars) {
    if (r.len == 0) continue;
    if (covered + r.len > slice.text.size() || !utf8::is_char_boundary(slice.text, covered + r.len)) {
      sound = false;
      break;
    }
    pieces.push_back(r);
    covered += r.len;
  }
  if (!sound || covered != slice.text.size())
    pieces = {
        CharRun{slice.text.size(), slice.chars.empty() ? char_format_default() : slice.chars[0].format}};
  std::size_t cur = at;
  for (const CharRun& piece : pieces) {
    story_insert_formatted_text(story, cur, std::string_view(slice.text).substr(cur - at, piece.len),
                                piece.format);
    story_fix_table_paragraphs(story);
    cur += piece.len;
  }

  for (std::size_t k = 1; k < slice.paras.size() && p0 + k < story.paras.size(); ++k) {
    ParaFormat f = slice.paras[k];
    f.table = story.paras[p0 + k].table;
    story.paras.set(p0 + k, std::move(f));
  }
  for (std::size_t j = 0; j < slice.objects.size() && objects_at + j < story.objects.size(); ++j)
    story.objects[objects_at + j] = slice.objects[j];
  for (std::size_t j = 0; j < slice.notes.size() && notes_at + j < story.notes.size(); ++j)
    story.notes[notes_at + j] = share(Footnote{story.notes[notes_at + j]->id, slice.notes[j]->text});
  for (std::size_t j = 0; j < slice.xrefs.size() && xrefs_at + j < story.xrefs.size(); ++j)
    story.xrefs[xrefs_at + j] = slice.xrefs[j];
  for (std::size_t j = 0; j < slice.indexRefs.size() && index_at + j < story.indexRefs.size(); ++j)
    story.indexRefs[index_at + j] = slice.indexRefs[j];
  for (std::size_t j = 0; j < slice.anchors.size() && anchors_at + j < story.anchors.size(); ++j)
    story.anchors[anchors_at + j] =
        share(TextAnchor{story.anchors[anchors_at + j]->id, slice.anchors[j]->name});
  if (!slice.tables.empty()) {
    Id n = story.tables.empty() ? 1 : story.tables.rbegin()->first + 1;
    for (std::size_t i = 0; i < slice.paras.size(); ++i) {
      if (!slice.paras[i].table) continue;
      auto it = slice.tables.find(*slice.paras[i].table);
      if (it == slice.tables.end()) continue;
      Table copy = *it->second;
      copy.id = n++;
      const Id id = copy.id;
      story.tables.insert_or_assign(id, share(std::move(copy)));
      if (p0 + i < story.paras.size()) story.paras.mut()[p0 + i].table = id;
    }
  }
  story_fix_table_paragraphs(story);
  return cur;
}

// Random stories of formatted runs, paragraph formats, marks and tables,
// and random slices of them (some with runs split in two of one format,
// some whose runs do not cover their text), pasted at random offsets: the
// splice leaves the very story that pasting run by run left, bar the
// revision, which only has to move on.
TEST(StorySlice, PasteMatchesPastingRunByRun) {
  std::mt19937 rng(20261229);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  const std::vector<std::string> bits{"ab", "c", "\xC3\xA9", "\n", "\n", " ", FN, EN, AN, XR, IX, OB, ED, TB};
  auto format = [&] {
    CharFormat f;
    if (const std::size_t k = pick(4)) f.over.fontStyle = k == 1 ? "Bold" : k == 2 ? "Italic" : "Bold Italic";
    return f;
  };
  auto random_story = [&](Id id) {
    Story s = story_new(id);
    for (std::size_t k = pick(25); k > 0; --k) {
      std::string t;
      for (std::size_t j = pick(4) + 1; j > 0; --j) t += bits[pick(bits.size())];
      story_insert_formatted_text(s, pick(s.text.size() + 1), t, format());
    }
    for (std::size_t k = pick(3); k > 0; --k)
      story_insert_table(s, pick(s.text.size() + 1), test::small_table(0));
    story_sync_footnotes(s);
    story_sync_marks(s);
    story_fix_table_paragraphs(s);
    for (std::size_t i = 0; i < s.paras.size(); ++i)
      if (pick(2)) {
        ParaFormat f = test::pfmt(cat("P", pick(3)));
        f.table = s.paras[i].table;
        s.paras.set(i, std::move(f));
      }
    if (!s.notes.empty())
      make_mut(s.notes.front()).text = story_new_with_text(0, "note", para_format_default());
    if (!s.anchors.empty()) s.anchors.front() = share(TextAnchor{s.anchors.front()->id, "Named"});
    return s;
  };
  int pasted = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    SCOPED_TRACE(cat("trial ", trial));
    const Story story = random_story(3);
    const Story source = pick(2) ? story : random_story(4);
    std::size_t a = pick(source.text.size() + 1), b = pick(source.text.size() + 1);
    if (a > b) std::swap(a, b);
    Story slice = story_copy_range(source, a, b);
    if (const std::size_t how = pick(6); how == 0 && !slice.chars.empty() && slice.chars[0].len > 1) {
      // A first run cut in two of one format (at a character boundary).
      const std::size_t cut = utf8::floor_char_boundary(slice.text, 1);
      if (cut > 0) {
        std::vector<CharRun> runs = slice.chars;
        runs.insert(runs.begin(), CharRun{cut, runs[0].format});
        runs[1].len -= cut;
        slice.chars = std::move(runs);
      }
    } else if (how == 1 && !slice.chars.empty()) {
      slice.chars.mut()[0].len += 1;  // runs past the text: one piece
    }
    const std::size_t at = pick(story.text.size() + 2);
    Story want = story, got = story;
    const std::size_t want_end = paste_run_by_run(want, at, slice);
    const std::size_t got_end = story_paste_slice(got, at, slice);
    EXPECT_EQ(got_end, want_end);
    EXPECT_GE(got.rev, story.rev + (slice.text.empty() ? 0 : 1));
    got.rev = want.rev;
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(test::runs_of(got), test::runs_of(want));
    EXPECT_TRUE(got.chars == want.chars);
    EXPECT_EQ(paras_of(got), paras_of(want));
    ASSERT_TRUE(got == want);
    pasted += slice.text.empty() ? 0 : 1;
  }
  EXPECT_GT(pasted, 2000);
}

// The edges of the splice: at the start, inside a run, at a run's end, at
// the text's end, an empty slice, into an empty story and into a cell's
// story; the runs come out merged with the neighbours of their format.
TEST(StorySlice, PasteRunsAtTheEdges) {
  const CharFormat plain{};
  CharFormat bold;
  bold.over.fontStyle = "Bold";
  Story s = story_new_with_text(1, "aaabbb", para_format_default());
  s.chars = {{3, plain}, {3, bold}};
  Story src = story_new_with_text(0, "BBpp", para_format_default());
  src.chars = {{2, bold}, {2, plain}};
  const Story slice = story_copy_range(src, 0, 4);
  Table cell_table = test::small_table(1, "cell");
  struct Case {
    std::string name;
    Story into;
    std::size_t at;
    Story slice;
    std::string want_text, want_runs;
    std::size_t want_end;
  } cases[] = {
      {"start", s, 0, slice, "BBppaaabbb", "2:B 5:- 3:B", 4},
      {"inside a run", s, 1, slice, "aBBppaabbb", "1:- 2:B 4:- 3:B", 5},
      {"at a run's end", s, 3, slice, "aaaBBppbbb", "3:- 2:B 2:- 3:B", 7},
      {"inside the last run", s, 4, slice, "aaabBBppbb", "3:- 3:B 2:- 2:B", 8},
      {"the end", s, 6, slice, "aaabbbBBpp", "3:- 5:B 2:-", 10},
      {"past the end", s, 60, slice, "aaabbbBBpp", "3:- 5:B 2:-", 10},
      {"an empty slice", s, 2, story_copy_range(src, 1, 1), "aaabbb", "3:- 3:B", 2},
      {"an empty story", story_new(2), 0, slice, "BBpp", "2:B 2:-", 4},
      {"a cell", cell_table.cells[1].text, 2, slice, "ceBBppll", "2:- 2:B 4:-", 6},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(story_paste_slice(c.into, c.at, c.slice), c.want_end);
    EXPECT_EQ(c.into.text, c.want_text);
    std::string runs;
    for (const CharRun& r : c.into.chars)
      runs += cat(runs.empty() ? "" : " ", r.len, ":", r.format.over.fontStyle ? "B" : "-");
    EXPECT_EQ(runs, c.want_runs);
    expect_valid(c.into);
  }
}

}  // namespace
}  // namespace pm
