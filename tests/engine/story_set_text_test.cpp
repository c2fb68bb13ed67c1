// Setting a story's text again: each mark the new text keeps keeps its own
// record, one moved past another of its kind included, and the text both
// texts share keeps its tracked changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/json/writer.h"
#include "base/strings.h"
#include "doc/story_marks.h"
#include "doc/text/mark_places.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_diff.h"
#include "doc/text/text_unicode.h"
#include "engine/cmd/text/story.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "format/project.h"
#include "support/mark_text_pairs.h"
#include "text_fixtures.h"

namespace pm {
namespace {

// The records behind one kind of marker, by identity.
struct RecordList {
  char32_t kind;
  std::vector<const void*> (*of)(const Story&);
};

template <auto Member>
std::vector<const void*> records(const Story& story) {
  std::vector<const void*> out;
  for (const auto& entry : story.*Member) out.push_back(entry.get());
  return out;
}

const RecordList kRecordLists[] = {
    {kMarkFootnote, records<&Story::notes>},      {kMarkEndnote, records<&Story::endnotes>},
    {kMarkAnchor, records<&Story::anchors>},      {kMarkXref, records<&Story::xrefs>},
    {kMarkIndex, records<&Story::indexRefs>},     {kMarkObject, records<&Story::objects>},
    {kMarkEditorial, records<&Story::editorial>},
};

const RecordList* record_list(char32_t kind) {
  for (const RecordList& row : kRecordLists)
    if (row.kind == kind) return &row;
  return nullptr;
}

// A story "A" m "B" m "C", each marker with its own fresh record.
struct TwoMarks {
  test::TextDoc t = test::text_document("x");
  Story& story() { return *story_by_id_mut(t.doc, t.story); }
  explicit TwoMarks(char32_t kind) {
    const std::string m = marker_text(kind);
    story().text = "A" + m + "B" + m + "C";
    story().chars = CowVector<CharRun>({CharRun{story().text.size(), char_format_default()}});
    story_insert_fresh_marks(story(), kind, 0, 2);
  }
};

// Every marker character: one whose marker makes a record has a row above,
// and each record stays with its own marker when the text is set again,
// whether the marker moves past the other, stays, or the other goes.
TEST(StorySetText, EachMarkKeepsItsOwnRecordEvenMovedPastAnotherOfItsKind) {
  const struct {
    const char* what;
    const char* text;               // M the marker
    std::vector<std::size_t> kept;  // the old record of each new marker
  } cases[] = {
      {"unchanged", "AMBMC", {0, 1}},
      {"the first moved past the second", "ABMCM", {1, 0}},
      {"the second moved before the first", "MAMBC", {1, 0}},
      {"the text between changed", "AMxyzMC", {0, 1}},
      {"the text around changed", "zAMBMCz", {0, 1}},
      {"the first removed", "ABMC", {1}},
      {"the second removed", "AMBC", {0}},
      {"the first's paragraph moved after the other's", "BMC\nAM", {1, 0}},
      {"re-cased around them", "aMbMc", {0, 1}},
  };
  std::size_t with_records = 0;
  // Both ways in: the whole text set again, and the whole text replaced as
  // one range.
  for (const bool as_range : {false, true})
    for (char32_t kind = kMarkPageNumber; kind <= kMarkLastVariable; ++kind) {
      const std::string m = marker_text(kind);
      // Whether the marker stands for a record: a fresh one changes the story.
      Story bare = TwoMarks(kind).story();
      Story more = bare;
      story_insert_fresh_marks(more, kind, 0, 1);
      const bool has_records =
          json::to_compact(json::to_value(more)) != json::to_compact(json::to_value(bare));
      const RecordList* row = record_list(kind);
      ASSERT_EQ(has_records, row != nullptr)
          << std::hex << unsigned(kind) << ": a mark with records needs a row";
      if (!row) continue;
      with_records += as_range ? 0 : 1;
      for (const auto& c : cases) {
        TwoMarks d(kind);
        const std::vector<const void*> old = row->of(d.story());
        ASSERT_EQ(old.size(), 2u);
        std::string text = c.text;
        for (std::size_t at; (at = text.find('M')) != std::string::npos;) text.replace(at, 1, m);
        const Id story = d.t.story;
        const std::size_t length = d.story().text.size();
        Engine engine = engine_new();
        add_document(engine, doc_slot_new(std::move(d.t.doc)));
        json::Object args;
        args.insert_or_assign("story", json::Value(story));
        args.insert_or_assign("text", json::Value(text));
        if (as_range) args.insert_or_assign("end", json::Value(std::uint64_t(length)));
        const CommandResult done = run_command(engine, as_range ? "story.replaceRange" : "story.setText",
                                               json::Value(std::move(args)));
        ASSERT_TRUE(done) << fmt_command_error(done.error());
        const Story& now = *engine.active_slot()->document->stories.at(story);
        std::vector<const void*> want;
        for (std::size_t k : c.kept) want.push_back(old[k]);
        EXPECT_EQ(row->of(now), want)
            << std::hex << unsigned(kind) << " " << c.what << (as_range ? " (range)" : "");
        EXPECT_EQ(now.text, text);
      }
    }
  EXPECT_EQ(with_records, std::size(kRecordLists));
}

// Three lines with the same words on each side of a mark's place, the first
// two holding a mark each: however the marks move between them and the
// heads are re-cased, each mark keeps its own record, set again or replaced
// as one range (as the Story Editor sends it).
TEST(StorySetText, MarksAmongTheSameWordsKeepTheirOwnRecords) {
  const auto lines = [](std::string one, std::string two, std::string three, bool recased,
                        const std::string& m) {
    const std::string words = " alike words on each side ";
    const auto line = [&](const char* head, const std::string& at) {
      return (recased ? std::string(head) : unicode_lower(head)) + words + at + words;
    };
    for (std::string* at : {&one, &two, &three})
      for (std::size_t k; (k = at->find('M')) != std::string::npos;) at->replace(k, 1, m);
    return line("ONE", one) + "\n" + line("TWO", two) + "\n" + line("SIX", three);
  };
  const struct {
    const char* what;
    const char *one, *two, *three;
    bool recased;
    std::vector<std::size_t> kept;  // the old record of each new mark, in story order
  } cases[] = {
      {"the first moved into the third line, heads re-cased", "", "M", "M", true, {1, 0}},
      {"the first moved into the third line", "", "M", "M", false, {1, 0}},
      {"the heads re-cased", "M", "M", "", true, {0, 1}},
      {"the second moved into the third line, heads re-cased", "M", "", "M", true, {0, 1}},
      {"the first removed, heads re-cased", "", "M", "", true, {1}},
      {"the second removed, heads re-cased", "M", "", "", true, {0}},
  };
  for (const bool as_range : {false, true})
    for (const RecordList& row : kRecordLists)
      for (const auto& c : cases) {
        const std::string m = marker_text(row.kind);
        test::TextDoc t = test::text_document("x");
        Story& story = *story_by_id_mut(t.doc, t.story);
        story.text = lines("M", "M", "", false, m);
        story.chars = CowVector<CharRun>({CharRun{story.text.size(), char_format_default()}});
        story_insert_fresh_marks(story, row.kind, 0, 2);
        const std::vector<const void*> old = row.of(story);
        ASSERT_EQ(old.size(), 2u);
        const std::size_t length = story.text.size();
        Engine engine = engine_new();
        add_document(engine, doc_slot_new(std::move(t.doc)));
        json::Object args;
        args.insert_or_assign("story", json::Value(t.story));
        args.insert_or_assign("text", json::Value(lines(c.one, c.two, c.three, c.recased, m)));
        if (as_range) args.insert_or_assign("end", json::Value(std::uint64_t(length)));
        const CommandResult done = run_command(engine, as_range ? "story.replaceRange" : "story.setText",
                                               json::Value(std::move(args)));
        ASSERT_TRUE(done) << fmt_command_error(done.error());
        std::vector<const void*> want;
        for (std::size_t k : c.kept) want.push_back(old[k]);
        EXPECT_EQ(row.of(test::story_of(engine, t.story)), want)
            << std::hex << unsigned(row.kind) << " " << c.what << (as_range ? " (range)" : "");
      }
}

// Random pairs of texts (repeated lines, the same words around several
// marks, a mark between two identical lines, re-cased heads, marks moved,
// swapped, removed and duplicated), set again or replaced as one range:
// each record stands where the placing of the marks (place_marks, whose
// stages the doc tests hold to a plain reference) puts it.
TEST(StorySetText, EveryRecordGoesWhereThePlacingOfTheMarksPutsIt) {
  std::vector<char32_t> kinds;
  for (const RecordList& row : kRecordLists) kinds.push_back(row.kind);
  test::TextPairs pairs(108, kinds);
  std::size_t differed = 0;
  for (int n = 0; n < 1500 && differed < 5; ++n) {
    const auto [was, now] = pairs.next();
    for (const bool as_range : {false, true}) {
      test::TextDoc t = test::text_document("x");
      Story& story = *story_by_id_mut(t.doc, t.story);
      story.text = was;
      story.chars = CowVector<CharRun>({CharRun{story.text.size(), char_format_default()}});
      for (const RecordList& row : kRecordLists)
        story_insert_fresh_marks(story, row.kind, 0, count_char(was, row.kind));
      std::vector<std::vector<const void*>> old;
      for (const RecordList& row : kRecordLists) old.push_back(row.of(story));
      Engine engine = engine_new();
      add_document(engine, doc_slot_new(std::move(t.doc)));
      json::Object args;
      args.insert_or_assign("story", json::Value(t.story));
      args.insert_or_assign("text", json::Value(now));
      if (as_range) args.insert_or_assign("end", json::Value(std::uint64_t(was.size())));
      const CommandResult done = run_command(engine, as_range ? "story.replaceRange" : "story.setText",
                                             json::Value(std::move(args)));
      ASSERT_TRUE(done) << fmt_command_error(done.error());
      // A mark whose record would be made from nothing is mended to U+FFFD
      // (of the same length), its record with it.
      const Story& after = test::story_of(engine, t.story);
      ASSERT_EQ(after.text.size(), now.size());
      // The placing's answer: the old record of each new mark, or null for a
      // fresh one (gone where the kind's fresh marks were mended).
      const std::pair<std::size_t, std::size_t> ends =
          as_range ? std::pair<std::size_t, std::size_t>{0, 0} : shared_ends(was, now);
      const MarkPlaces exact = as_range ? place_marks_in_range(was, now, ends) : place_marks(was, now, ends);
      ASSERT_FALSE(exact.by_order);
      for (std::size_t r = 0; r < std::size(kRecordLists); ++r) {
        const char32_t kind = kRecordLists[r].kind;
        const std::vector<const void*>& then = old[r];
        std::vector<const void*> want, got;
        for (const std::optional<std::size_t>& k : kept_marks(was, now, exact, kind))
          if (k || count_char(after.text, kind) == count_char(now, kind))
            want.push_back(k ? then[*k] : nullptr);
        for (const void* record : kRecordLists[r].of(after))
          got.push_back(std::find(then.begin(), then.end(), record) == then.end() ? nullptr : record);
        if (got == want) continue;
        ++differed;
        ADD_FAILURE() << std::hex << unsigned(kind) << (as_range ? " (range)" : "")
                      << "\nwas: " << test::shown(was) << "\nnow: " << test::shown(now);
      }
    }
  }
  EXPECT_EQ(differed, 0u);
}

// Long texts: a reference moved across 100,000 characters, or out of one
// of many paragraphs into another, still keeps its own note, and so do the
// notes of paragraphs re-cased; texts too far apart to compare within the
// bound keep the notes in order, as before.
TEST(StorySetText, LongTextsKeepTheirNotesWithinABound) {
  const std::string f = marker_text(kMarkFootnote);
  const std::string long_a(100'000, 'a'), long_b(3'000, 'b');
  const struct {
    const char* what;
    std::string was, now;
    std::vector<std::size_t> kept;
  } cases[] = {
      {"moved across a long text", "A" + f + long_a + f + "C", "A" + long_a + f + "C" + f, {1, 0}},
      {"too far apart", "x" + f + std::string(3'000, 'a') + f + "y", "z" + long_b + f + f + "w", {0, 1}},
  };
  // Paragraphs each ending in a note: the first note moved into the middle
  // paragraph, or every paragraph re-cased.
  const auto paragraphs = [&](bool recased, bool moved) {
    std::string text;
    for (int i = 0; i < 300; ++i) {
      std::string line =
          cat(recased ? "PARAGRAPH " : "Paragraph ", i, " holds plain words", i == 150 && moved ? f : "",
              " for the diff to walk over.", i == 0 && moved ? "" : f);
      text += (i > 0 ? "\n" : "") + line;
    }
    return text;
  };
  std::vector<std::size_t> in_order(300), first_moved;
  for (std::size_t i = 0; i < 300; ++i) in_order[i] = i;
  for (std::size_t i = 1; i < 300; ++i) {
    if (i == 150) first_moved.push_back(0);
    first_moved.push_back(i);
  }
  const struct {
    const char* what;
    std::string was, now;
    std::vector<std::size_t> kept;
  } more[] = {
      {"the first of many paragraphs' notes moved into the middle one", paragraphs(false, false),
       paragraphs(false, true), first_moved},
      {"many paragraphs re-cased", paragraphs(false, false), paragraphs(true, false), in_order},
  };
  std::vector<std::tuple<const char*, std::string, std::string, std::vector<std::size_t>>> all;
  for (const auto& c : cases) all.emplace_back(c.what, c.was, c.now, c.kept);
  for (const auto& c : more) all.emplace_back(c.what, c.was, c.now, c.kept);
  for (const auto& [what, was, now, kept] : all) {
    test::TextDoc t = test::text_document("x");
    Story& story = *story_by_id_mut(t.doc, t.story);
    story.text = was;
    story.chars = CowVector<CharRun>({CharRun{story.text.size(), char_format_default()}});
    story_insert_fresh_marks(story, kMarkFootnote, 0, count_char(was, kMarkFootnote));
    const std::vector<const void*> old = records<&Story::notes>(story);
    ASSERT_TRUE(story_set_text(t.doc, t.story, now));
    std::vector<const void*> want;
    for (std::size_t k : kept) want.push_back(old[k]);
    EXPECT_EQ(records<&Story::notes>(*story_by_id(t.doc, t.story)), want) << what;
  }
}

// A story "Before" table "middle" note "more" note "After": set again, or a
// range of it replaced, each table whose mark stays keeps its table and its
// cells, each note its own text in order; a table whose mark goes is named.
TEST(StorySetText, TablesStayWithTheirMarksAndNotesInOrder) {
  const std::string table = marker_text(kMarkTable), note = marker_text(kMarkFootnote);
  const std::string own = "Before\n" + table + "\nmiddle" + note + " more" + note + "\nAfter";
  const struct {
    const char* what;
    const char* command;
    std::size_t start, end;  // the range replaced (setText: all)
    std::string text;
    bool table_kept;
  } cases[] = {
      {"its own text", "story.setText", 0, 0, own, true},
      {"re-cased around the marks", "story.setText", 0, 0,
       "BEFORE\n" + table + "\nMIDDLE" + note + " MORE" + note + "\nAFTER", true},
      {"a paragraph added before the table", "story.setText", 0, 0, "Title\n" + own, true},
      {"without the table", "story.setText", 0, 0, "Before\nmiddle" + note + " more" + note + "\nAfter",
       false},
      {"the table's mark replaced with itself", "story.replaceRange", 4, 10, "re\n" + table + "\nmi", true},
      {"the table's mark cut out", "story.replaceRange", 4, 10, "re\nmi", false},
  };
  for (const auto& c : cases) {
    test::TextDoc t = test::text_document("Before\nmiddle more\nAfter");
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(std::move(t.doc)));
    const auto at = [&](std::size_t anchor) {
      ASSERT_TRUE(run_command(engine, "text.select",
                              test::parse(cat(R"({"story":)", t.story, R"(,"anchor":)", anchor, "}"))));
    };
    at(7);
    ASSERT_TRUE(run_command(engine, "table.insert", test::parse(R"({"rows":2,"cols":2})")));
    ASSERT_TRUE(run_command(engine, "table.setCell", test::parse(R"({"text":"cell text"})")));
    const auto text = [&] { return test::story_of(engine, t.story).text; };
    at(text().find(" more"));
    ASSERT_TRUE(run_command(engine, "footnote.insert", test::parse(R"({"text":"one"})")));
    at(text().find("\nAfter"));
    ASSERT_TRUE(run_command(engine, "footnote.insert", test::parse(R"({"text":"two"})")));
    ASSERT_EQ(text(), own);
    const Story before = test::story_of(engine, t.story);
    ASSERT_EQ(before.tables.size(), 1u);
    const std::vector<const void*> notes = records<&Story::notes>(before);
    json::Object args;
    args.insert_or_assign("story", json::Value(t.story));
    args.insert_or_assign("text", json::Value(c.text));
    if (c.end > 0) {
      args.insert_or_assign("start", json::Value(std::uint64_t(c.start)));
      args.insert_or_assign("end", json::Value(std::uint64_t(c.end + table.size())));
    }
    const CommandResult done = run_command(engine, c.command, json::Value(std::move(args)));
    ASSERT_TRUE(done) << c.what << ": " << fmt_command_error(done.error());
    const Story& now = test::story_of(engine, t.story);
    EXPECT_EQ(records<&Story::notes>(now), notes) << c.what;
    const std::string answer = test::compact(*done);
    EXPECT_EQ(answer.find("U+FFFD"), std::string::npos) << c.what << ": " << answer;
    if (c.table_kept) {
      ASSERT_EQ(now.tables.size(), 1u) << c.what;
      EXPECT_TRUE(same(now.tables.begin()->second, before.tables.begin()->second)) << c.what;
      EXPECT_EQ(answer.find("table"), std::string::npos) << c.what << ": " << answer;
      // The paragraph that holds the mark names the table.
      const std::size_t para = count_lf(now.text, now.text.find(table));
      EXPECT_EQ(now.paras[para].table, now.tables.begin()->first) << c.what;
    } else {
      EXPECT_TRUE(now.tables.empty()) << c.what;
      EXPECT_NE(answer.find("1 table(s) were removed with the text that held them"), std::string::npos)
          << c.what << ": " << answer;
    }
    auto bytes = write_project(*engine.active_slot()->document);
    ASSERT_TRUE(bytes.has_value()) << c.what;
    EXPECT_TRUE(read_project(*bytes).has_value()) << c.what;
  }
}

// "n" no change, "+" inserted, "-" deleted, by run: "2n 2- 2+".
std::string changes(const Story& story) {
  std::string out;
  for (const CharRun& run : story.chars) {
    const ChangeMark mark = run.format.over.change.value_or(ChangeMark::None);
    out += (out.empty() ? "" : " ") + std::to_string(run.len) +
           (mark == ChangeMark::Inserted  ? "+"
            : mark == ChangeMark::Deleted ? "-"
                                          : "n");
  }
  return out;
}

// The text the old and the new share at the start and at the end keeps its
// tracked changes; the changed middle is new text of no change.
TEST(StorySetText, TheTextBothShareKeepsItsTrackedChanges) {
  const struct {
    const char* text;
    const char* changes;
  } cases[] = {
      {"abcdef", "2n 2- 2+"},
      {"abcdefXYZ", "2n 2- 2+ 3n"},
      {"Zbcdef", "2n 2- 2+"},
      {"abXef", "3n 2+"},
      {"", "0n"},
      {"abcdXef", "2n 2- 1n 2+"},
      {"abcdeef", "2n 2- 1+ 1n 1+"},
  };
  for (const auto& c : cases) {
    test::TextDoc t = test::text_document("abcdef");
    Story& story = *story_by_id_mut(t.doc, t.story);
    CharFormat deleted = char_format_default(), inserted = char_format_default();
    deleted.over.change = ChangeMark::Deleted;
    inserted.over.change = ChangeMark::Inserted;
    story.chars =
        CowVector<CharRun>({CharRun{2, char_format_default()}, CharRun{2, deleted}, CharRun{2, inserted}});
    ASSERT_TRUE(story_set_text(t.doc, t.story, c.text));
    EXPECT_EQ(changes(*story_by_id(t.doc, t.story)), c.changes) << c.text;
    auto bytes = write_project(t.doc);
    ASSERT_TRUE(bytes.has_value()) << c.text;
    EXPECT_TRUE(read_project(*bytes).has_value()) << c.text;
  }
}

}  // namespace
}  // namespace pm
