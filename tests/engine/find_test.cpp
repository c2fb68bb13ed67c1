// Find and change of text (literal, metacharacters, GREP, scopes, limits)
// and of page items.

#include "engine/cmd/find/find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/writer.h"
#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "geom/shapes.h"

namespace pm {
namespace {

using json::Value;
using test::obj;

// One text frame per text on the first spread; the story ids in order.
std::vector<Id> add_stories(Document& doc, const std::vector<std::string>& texts) {
  std::vector<Id> ids;
  double y = 100;
  for (const std::string& text : texts) {
    auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, y, 300, y + 100}, std::nullopt, text,
                               para_format_default());
    EXPECT_TRUE(made.has_value());
    ids.push_back(made->second);
    y += 120;
  }
  return ids;
}

struct Fixture {
  Engine engine;
  std::vector<Id> stories;
};

Fixture with_stories(const std::vector<std::string>& texts) {
  Document doc = test::sample_document(1, 0);
  std::vector<Id> stories = add_stories(doc, texts);
  return {test::engine_with(command_registry(), std::move(doc)), stories};
}

std::string text_of(const Engine& engine, Id story) {
  return story_by_id(*engine.active_slot()->document, story)->text;
}

std::string error_of(const CommandResult& r) { return r ? std::string("ok") : fmt_command_error(r.error()); }

// (start, end) of every match of find.find.
std::vector<std::pair<std::uint64_t, std::uint64_t>> spans(const CommandResult& r) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  if (!r) return out;
  for (const Value& m : r->as_array()) out.emplace_back(m.find("start")->as_u64(), m.find("end")->as_u64());
  return out;
}

TEST(FindText, SearchModesTable) {
  struct Case {
    std::string text;
    Value args;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> expected;
  };
  const Case cases[] = {
      {"a.b axb", obj({{"find", "a.b"}}), {{0, 3}}},
      {"a.b axb", obj({{"find", "a.b"}, {"grep", true}}), {{0, 3}, {4, 7}}},
      {"Word word", obj({{"find", "word"}}), {{0, 4}, {5, 9}}},
      {"Word word", obj({{"find", "word"}, {"caseSensitive", true}}), {{5, 9}}},
      {"Word word", obj({{"find", "word"}, {"caseSensitive", "yes"}}), {{0, 4}, {5, 9}}},
      {"cat concat cat", obj({{"find", "cat"}, {"wholeWord", true}}), {{0, 3}, {11, 14}}},
      {"one\ntwo\nthree", obj({{"find", "^p"}}), {{3, 4}, {7, 8}}},
      {"a^\nb^p", obj({{"find", "^^p"}}), {{1, 3}}},
      {"one\ntwo", obj({{"find", "~b"}, {"grep", true}}), {{3, 4}}},
      {"one\ntwo", obj({{"find", "\\r"}, {"grep", true}}), {{3, 4}}},
      {"1\u20132 \u2014", obj({{"find", "~="}, {"grep", true}}), {{1, 4}}},
      {"1\u20132 \u2014", obj({{"find", "~_"}, {"grep", true}}), {{6, 9}}},
      {"x(y) $1", obj({{"find", "(y) $1"}}), {{1, 7}}},
      // Empty matches are reported, except one right where a match ended.
      {"baa", obj({{"find", "a*"}, {"grep", true}}), {{0, 0}, {1, 3}}},
  };
  for (const Case& c : cases) {
    Fixture f = with_stories({c.text});
    auto r = run_command(f.engine, "find.find", c.args);
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ(spans(r), c.expected) << c.text << " " << json::to_compact(c.args);
  }
}

TEST(FindText, ArgumentErrorsChangeNothing) {
  struct Case {
    Value args;
    const char* command;
    std::string error;
  };
  const Case cases[] = {
      {obj({}), "find.find", "invalid parameters for `find`: missing `find`"},
      {obj({{"find", ""}}), "find.find", "invalid parameters for `find`: empty search"},
      {obj({{"find", ""}, {"change", "x"}}), "find.change", "invalid parameters for `find`: empty search"},
      {obj({{"find", "a"}, {"story", 999u}}), "find.find", "invalid parameters for `find`: no such story"},
      {obj({{"find", "a"}, {"scope", "story"}}), "find.find",
       "invalid parameters for `find`: no story selected"},
      {obj({{"find", "a"}, {"scope", "selection"}}), "find.change",
       "invalid parameters for `find`: no text selected"},
      {obj({{"find", "a"}, {"attrs", obj({{"noSuchAttribute", 1}})}}), "find.change",
       "invalid parameters for `find.change`: unknown attribute `noSuchAttribute`"},
      {obj({{"find", "a"}, {"change", "b"}}), "find.changeObjects",
       "invalid parameters for `find.changeObjects`: `change` required"},
  };
  for (const Case& c : cases) {
    Fixture f = with_stories({"abc"});
    const Shared<Document> before = f.engine.active_slot()->document;
    const std::uint64_t revision = f.engine.active_slot()->revision;
    auto r = run_command(f.engine, c.command, c.args);
    ASSERT_FALSE(r) << c.command;
    EXPECT_EQ(fmt_command_error(r.error()), c.error);
    EXPECT_TRUE(same(f.engine.active_slot()->document, before));
    EXPECT_EQ(f.engine.active_slot()->revision, revision);
  }
  Fixture f = with_stories({"abc"});
  auto bad = run_command(f.engine, "find.find", obj({{"find", "(a"}, {"grep", true}}));
  ASSERT_FALSE(bad);
  EXPECT_EQ(fmt_command_error(bad.error()).rfind("invalid parameters for `find`: bad GREP: ", 0), 0u);
  // A story id of the wrong type is ignored: the document is searched.
  EXPECT_EQ(spans(run_command(f.engine, "find.find", obj({{"find", "b"}, {"story", "7"}}))).size(), 1u);
}

TEST(FindText, ScopesAndOrder) {
  Fixture f = with_stories({"x1 x2", "x3", "none"});
  auto all = run_command(f.engine, "find.find", obj({{"find", "x"}}));
  ASSERT_TRUE(all);
  ASSERT_EQ(all->as_array().size(), 3u);
  EXPECT_EQ(all->as_array()[0].find("story")->as_u64(), f.stories[0]);
  EXPECT_EQ(all->as_array()[1].find("start")->as_u64(), 3u);
  EXPECT_EQ(all->as_array()[2].find("story")->as_u64(), f.stories[1]);
  EXPECT_EQ(all->as_array()[2].find("text")->as_string(), "x");

  // `^` sees the start of a selected range as a text start.
  TextSelection sel;
  sel.ref.story = f.stories[0];
  sel.anchor = 3;
  sel.focus = 5;
  f.engine.active_slot()->selection.text = sel;
  auto in_range =
      run_command(f.engine, "find.find", obj({{"find", "^x"}, {"grep", true}, {"scope", "selection"}}));
  EXPECT_EQ(spans(in_range), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{3, 4}}));
  auto story = run_command(f.engine, "find.find", obj({{"find", "x"}, {"scope", "story"}}));
  EXPECT_EQ(spans(story).size(), 2u);
}

TEST(FindText, TwelveThousandMatchesGiveTenThousand) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "ab ";
  Fixture f = with_stories({text, text});
  auto r = run_command(f.engine, "find.find", obj({{"find", "[ab]"}, {"grep", true}}));
  ASSERT_TRUE(r) << error_of(r);
  ASSERT_EQ(r->as_array().size(), kFindMatchCap);
  EXPECT_EQ(r->as_array().back().find("story")->as_u64(), f.stories[1]);
}

TEST(FindText, NestedRepetitionOverALongTextIsAnErrorNotAHang) {
  Fixture f = with_stories({std::string(100'000, 'a') + "b"});
  const Shared<Document> before = f.engine.active_slot()->document;
  for (const char* id : {"find.find", "find.change", "find.next"}) {
    auto r = run_command(f.engine, id, obj({{"find", "(a+)+$"}, {"grep", true}, {"change", "x"}}));
    ASSERT_FALSE(r) << id;
    EXPECT_EQ(fmt_command_error(r.error()).rfind("invalid parameters for `find`: search stopped: ", 0), 0u)
        << fmt_command_error(r.error());
    EXPECT_TRUE(same(f.engine.active_slot()->document, before));
  }
}

TEST(FindChange, ReplacementsTable) {
  struct Case {
    std::string text;
    Value args;
    std::string expected;
    std::uint64_t count;
  };
  const Case cases[] = {
      {"alpha beta, gamma delta", obj({{"find", "(\\w+) (\\w+)"}, {"change", "$2 $1"}, {"grep", true}}),
       "beta alpha, delta gamma", 2},
      {"alpha beta", obj({{"find", "alpha beta"}, {"change", "$2 $1"}}), "$2 $1", 1},
      {"ab", obj({{"find", "(a)(b)"}, {"change", "${1}x$1x$$"}, {"grep", true}}), "ax$", 1},
      {"ab", obj({{"find", "(?<n>a)"}, {"change", "[$n$9]"}, {"grep", true}}), "[a]b", 1},
      {"one two one", obj({{"find", "one"}}), " two ", 2},
      {"one\ntwo", obj({{"find", "^p"}, {"change", "^t"}}), "one\ttwo", 1},
      {"a-b", obj({{"find", "-"}, {"change", "~b"}, {"grep", true}}), "a\nb", 1},
      {"x x x", obj({{"find", "x"}, {"change", "y"}, {"first", true}}), "y x x", 1},
  };
  for (const Case& c : cases) {
    Fixture f = with_stories({c.text});
    auto r = run_command(f.engine, "find.change", c.args);
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ(r->find("count")->as_u64(), c.count) << c.text;
    EXPECT_EQ(text_of(f.engine, f.stories[0]), c.expected);
  }
}

TEST(FindChange, FirstPerStoryAttributesAndEmptyRuns) {
  Fixture f = with_stories({"x x", "x"});
  // The caret sits past the end of what will remain.
  TextSelection sel;
  sel.ref.story = f.stories[0];
  sel.anchor = sel.focus = 3;
  f.engine.active_slot()->selection.text = sel;
  auto r = run_command(
      f.engine, "find.change",
      obj({{"find", "x"}, {"change", "yy"}, {"first", true}, {"attrs", obj({{"underline", true}})}}));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(r->find("count")->as_u64(), 2u);
  const Story& story = *story_by_id(*f.engine.active_slot()->document, f.stories[0]);
  EXPECT_EQ(story.text, "yy x");
  ASSERT_EQ(story.chars.size(), 2u);
  EXPECT_EQ(story.chars[0].len, 2u);
  EXPECT_EQ(story.chars[0].format.over.underline, true);
  EXPECT_EQ(story.chars[1].format.over.underline, std::nullopt);
  EXPECT_EQ(text_of(f.engine, f.stories[1]), "yy");

  const std::uint64_t revision = f.engine.active_slot()->revision;
  const Shared<Document> before = f.engine.active_slot()->document;
  auto none = run_command(f.engine, "find.change", obj({{"find", "zzz"}, {"change", "q"}}));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->find("count")->as_u64(), 0u);
  EXPECT_EQ(f.engine.active_slot()->revision, revision + 1);
  EXPECT_FALSE(same(f.engine.active_slot()->document, before));
}

TEST(FindChange, ChangeAllMovesRunsMarksAndSelectionInOneUndoStep) {
  const std::string fn = marker_text(kMarkFootnote);
  Fixture f = with_stories({"see here"});
  {
    // "see here" in A, then "\n" + footnote + "the end" in B.
    Document doc = *f.engine.active_slot()->document;
    Story& story = *story_by_id_mut(doc, f.stories[0]);
    story_insert_formatted_text(story, story.text.size(), "\n" + fn + "the end", CharFormat{"B", {}});
    make_mut(story.notes[0]).id = 77;
    f.engine.active_slot()->document = share(std::move(doc));
  }
  // The caret after "the".
  TextSelection sel;
  sel.ref.story = f.stories[0];
  sel.anchor = sel.focus = 9 + 3 + 3;
  f.engine.active_slot()->selection.text = sel;
  const Shared<Document> before = f.engine.active_slot()->document;
  const std::size_t steps = f.engine.active_slot()->undo.size();

  auto r = run_command(
      f.engine, "find.change",
      obj({{"find", "(e)"}, {"change", "$1$1"}, {"grep", true}, {"attrs", obj({{"underline", true}})}}));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(r->find("count")->as_u64(), 6u);
  const Story& story = *story_by_id(*f.engine.active_slot()->document, f.stories[0]);
  EXPECT_EQ(story.text, "seeee heeree\n" + fn + "thee eend");
  // Every new "ee" is underlined in the format its "e" had; the rest keeps
  // its own.
  std::string runs;
  for (const CharRun& run : story.chars)
    runs += cat(run.len, run.format.style == "B" ? "B" : "-", run.format.over.underline ? "u" : "", " ");
  EXPECT_EQ(runs, "1- 4-u 2- 2-u 1- 2-u 6B 2Bu 1B 2Bu 2B ");
  ASSERT_EQ(story.notes.size(), 1u);
  EXPECT_EQ(story.notes[0]->id, 77u);
  ASSERT_EQ(story.paras.size(), 2u);
  EXPECT_EQ(f.engine.active_slot()->selection.text->anchor, 20u);
  // One undo step puts the story back as it was.
  EXPECT_EQ(f.engine.active_slot()->undo.size(), steps + 1);
  ASSERT_TRUE(run_command(f.engine, "edit.undo", obj({})));
  EXPECT_TRUE(same(f.engine.active_slot()->document, before));
}

TEST(FindChange, BacktrackingAtEveryMatchStopsOnceTheCommandsWorkIsSpent) {
  // Each search ends well within its own step limit, but together they
  // would run for minutes.
  std::string runs_of_a, sentences;
  while (runs_of_a.size() < 256 * 1024) runs_of_a += "aaaaaaaaaaaaaaaaa ";
  while (sentences.size() < 256 * 1024) sentences += "alpha beta gamma delta!\nok\n";
  struct Case {
    std::string text;
    const char* pattern;
    const char* command;
  };
  const Case cases[] = {
      {runs_of_a, "(?:a|a)*b|\\s", "find.change"},
      {sentences, "^(\\w+\\s?)*$", "find.change"},
      {sentences, "^(\\w+\\s?)*$", "find.find"},
  };
  for (const auto& [text, pattern, id] : cases) {
    Fixture f = with_stories({text});
    const Shared<Document> before = f.engine.active_slot()->document;
    auto r = run_command(f.engine, id, obj({{"find", pattern}, {"grep", true}, {"change", "x"}}));
    ASSERT_FALSE(r) << id << " " << pattern;
    EXPECT_EQ(
        fmt_command_error(r.error()),
        "invalid parameters for `find`: search stopped: work limit exceeded (the pattern backtracks too "
        "much over this text)");
    EXPECT_TRUE(same(f.engine.active_slot()->document, before));
  }
}

TEST(FindChange, TenMegabytesOfTextGetAnAnswerOrTheWorkLimitsError) {
  // PCRE2's own limit restarts at every start position: a lookahead that
  // reads to the story's end from each word ran for hours here, under the
  // limit at each position. The work is counted over the whole search and
  // grows with the text, so each of these ends in one pass or one error.
  std::string words, sentences;
  while (words.size() < 9'500'000) words += "alpha beta gamma delta\n";
  while (sentences.size() < 9'500'000) sentences += "alpha beta, gamma delta epsilon zeta eta theta!\n";
  struct Case {
    const std::string* text;
    const char* pattern;
    const char* answer;  // the count changed, or the error's end
  };
  const Case cases[] = {
      // `\s` takes the paragraph breaks: one match of the whole story.
      {&words, "^(\\w+\\s?)*$", "1"},
      {&words, "\\w(?=[\\s\\S]*(?:@|#))",
       "work limit exceeded (the pattern backtracks too much over this text)"},
      {&sentences, "^(\\w+\\s?)*$", "work limit exceeded (the pattern backtracks too much over this text)"},
      {&sentences, "\\w+(?=,)", "197917"},
  };
  for (const Case& c : cases) {
    Fixture f = with_stories({*c.text});
    const Shared<Document> before = f.engine.active_slot()->document;
    auto r =
        run_command(f.engine, "find.change", obj({{"find", c.pattern}, {"grep", true}, {"change", "x"}}));
    if (r) {
      EXPECT_EQ(std::to_string(r->find("count")->as_u64()), c.answer) << c.pattern;
      continue;
    }
    EXPECT_EQ(fmt_command_error(r.error()), cat("invalid parameters for `find`: search stopped: ", c.answer))
        << c.pattern;
    EXPECT_TRUE(same(f.engine.active_slot()->document, before));
  }
}

TEST(FindChange, GrowingAStoryPastSixtyFourMebibytesIsRefused) {
  // 100 paragraphs of 1,000 letters: each stays within the paragraph bound.
  std::string paragraphs;
  for (int i = 0; i < 100; ++i) paragraphs += (i > 0 ? "\n" : "") + std::string(1000, 'a');
  Fixture f = with_stories({paragraphs, "b"});
  const Shared<Document> before = f.engine.active_slot()->document;
  const std::uint64_t revision = f.engine.active_slot()->revision;
  auto r = run_command(f.engine, "find.change", obj({{"find", "a"}, {"change", std::string(1000, 'x')}}));
  ASSERT_FALSE(r);
  EXPECT_EQ(fmt_command_error(r.error()),
            cat("invalid parameters for `find.change`: the change would make story ", f.stories[0],
                " longer than 64 MiB"));
  EXPECT_TRUE(same(f.engine.active_slot()->document, before));
  EXPECT_EQ(f.engine.active_slot()->revision, revision);
  // Up to the limit it is done.
  auto within = run_command(f.engine, "find.change", obj({{"find", "a"}, {"change", std::string(600, 'x')}}));
  ASSERT_TRUE(within) << error_of(within);
  EXPECT_EQ(text_of(f.engine, f.stories[0]).size(), 60'000'099u);
}

TEST(FindNext, StartsAtTheCaretAndWrapsToLowerStories) {
  Fixture f = with_stories({"a x", "b x"});
  TextSelection sel;
  sel.ref.story = f.stories[1];
  sel.anchor = sel.focus = 3;
  f.engine.active_slot()->selection.text = sel;
  auto r = run_command(f.engine, "find.next", obj({{"find", "x"}}));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(r->find("story")->as_u64(), f.stories[0]);
  EXPECT_EQ(r->find("start")->as_u64(), 2u);
  const auto& text = f.engine.active_slot()->selection.text;
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->anchor, 2u);
  EXPECT_EQ(text->focus, 3u);
  EXPECT_TRUE(text->frame.has_value());

  // The caret's own story is searched from the caret only; its start, where
  // a match lies behind the caret, is never searched again.
  Fixture one = with_stories({"x a"});
  TextSelection end;
  end.ref.story = one.stories[0];
  end.anchor = end.focus = 2;
  one.engine.active_slot()->selection.text = end;
  auto none = run_command(one.engine, "find.next", obj({{"find", "x"}}));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->is_null());

  // An empty match selects an empty range at the caret, again and again.
  for (int i = 0; i < 2; ++i) {
    auto empty = run_command(one.engine, "find.next", obj({{"find", "q*"}, {"grep", true}}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->find("start")->as_u64(), 2u);
    EXPECT_EQ(empty->find("end")->as_u64(), 2u);
  }
}

// --- Objects -----------------------------------------------------------------------

struct ObjectFixture {
  Engine engine;
  Id rect = 0, line = 0, text = 0, group = 0, member = 0;
};

ObjectFixture object_fixture() {
  Document doc = test::sample_document(1, 0);
  const Id layer = doc.layers.front().id;
  auto add = [&](Item item) {
    const Id id = item.id;
    EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(item)).has_value());
    return id;
  };
  ObjectFixture f{Engine{}, 0, 0, 0, 0, 0};
  Item rect = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({0, 0, 10, 10}));
  rect.fill = fill_with_swatch("[Black]");
  rect.opacity = 0.5004f;
  rect.stroke.swatch = "[Black]";
  rect.stroke.weight = 0;
  f.rect = add(std::move(rect));
  Item line = new_item(issue_id(doc), layer, Shape::GraphicLine, rect_path({0, 0, 10, 0}));
  line.stroke = default_stroke();
  line.label = "rule";
  f.line = add(std::move(line));
  Item oval = new_item(issue_id(doc), layer, Shape::Oval, rect_path({0, 20, 10, 30}));
  oval.opacity = 0.502f;
  const Id story = issue_id(doc);
  oval.content = TextFrame{story, text_frame_options_default()};
  f.text = oval.id;
  Item member = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({40, 40, 50, 50}));
  member.fill = fill_with_swatch("[Black]");
  f.member = member.id;
  Item group = new_item(issue_id(doc), layer, Shape::Group, rect_path({40, 40, 50, 50}));
  group.fill = fill_with_swatch("[Black]");
  group.content = Group{{share(std::move(member))}};
  f.group = group.id;
  Story s = story_new(story);
  s.frames = {f.text};
  doc.stories.insert_or_assign(story, share(std::move(s)));
  add(std::move(oval));
  add(std::move(group));
  f.engine = test::engine_with(command_registry(), std::move(doc));
  return f;
}

std::vector<Id> ids_of(const CommandResult& r) {
  std::vector<Id> out;
  if (r)
    for (const Value& v : r->find("ids")->as_array()) out.push_back(v.as_u64());
  return out;
}

TEST(FindObjects, CriteriaTable) {
  ObjectFixture f = object_fixture();
  struct Case {
    Value args;
    std::vector<Id> expected;
  };
  const Case cases[] = {
      {obj({{"select", false}}), {f.rect, f.line, f.text, f.group, f.member}},
      {obj({{"fill", "[Black]"}, {"select", false}}), {f.rect, f.group, f.member}},
      {obj({{"stroke", "[Black]"}, {"select", false}}), {f.line}},
      {obj({{"opacity", 0.5}, {"select", false}}), {f.rect}},
      {obj({{"kind", "line"}, {"select", false}}), {f.line}},
      {obj({{"kind", "text"}, {"select", false}}), {f.text}},
      {obj({{"kind", "shape"}, {"select", false}}), {f.rect, f.member}},
      {obj({{"kind", "group"}, {"select", false}}), {f.group}},
      {obj({{"label", "rule"}, {"fill", 7}, {"select", false}}), {f.line}},
      {obj({{"layer", "Layer 1"}, {"kind", "group"}, {"select", false}}), {f.group}},
      {obj({{"layer", "No such layer"}, {"select", false}}), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids_of(run_command(f.engine, "find.objects", c.args)), c.expected);
  EXPECT_TRUE(f.engine.active_slot()->selection.items.empty());

  ASSERT_TRUE(run_command(f.engine, "find.objects", obj({{"kind", "line"}})));
  EXPECT_EQ(f.engine.active_slot()->selection.items, std::vector<Id>{f.line});
  // An empty result keeps the selection.
  ASSERT_TRUE(run_command(f.engine, "find.objects", obj({{"layer", "Nowhere"}})));
  EXPECT_EQ(f.engine.active_slot()->selection.items, std::vector<Id>{f.line});
}

TEST(FindObjects, ChangeClampsAndCommitsEvenWhenNothingMatched) {
  ObjectFixture f = object_fixture();
  auto r =
      run_command(f.engine, "find.changeObjects",
                  obj({{"fill", "[Black]"},
                       {"change", obj({{"strokeWeight", -3}, {"opacity", 1.7}, {"stroke", "[Paper]"}})}}));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(r->find("changed")->as_u64(), 3u);
  const Document& doc = *f.engine.active_slot()->document;
  for (Id id : {f.rect, f.group, f.member}) {
    const Shared<Item> item = item_by_id(doc, id);
    EXPECT_EQ(item->stroke.weight, 0.0);
    EXPECT_EQ(item->opacity, 1.0f);
    EXPECT_EQ(item->stroke.swatch, "[Paper]");
  }
  EXPECT_EQ(item_by_id(doc, f.line)->stroke.swatch, "[Black]");

  const std::uint64_t revision = f.engine.active_slot()->revision;
  auto none = run_command(f.engine, "find.changeObjects", obj({{"label", "nothing"}, {"change", obj({})}}));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->find("changed")->as_u64(), 0u);
  EXPECT_EQ(f.engine.active_slot()->revision, revision + 1);
}

}  // namespace
}  // namespace pm
