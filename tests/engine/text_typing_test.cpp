// Typing and deleting through the command runner: quotation marks by
// language, autocorrect, change tracking, and undo of every step.

#include <gtest/gtest.h>

#include "engine/cmd/text/typing.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;

std::string text_of(const Engine& engine, Id story) {
  const auto& stories = engine.active_slot()->document->stories;
  auto it = stories.find(story);
  return it == stories.end() ? "<none>" : it->second->text;
}

TEST(TextTyping, ScriptedSessionConvertsQuotesByLanguageAutocorrectsAndUndoes) {
  test::TextDoc t = test::text_document();
  Engine engine = test::engine_with(test::text_command_table(), t.doc);
  engine.prefs.autocorrect = true;
  DocSlot& slot = *engine.active_slot();
  const std::string frame = std::to_string(t.empty_frame);

  // A click in the empty frame makes it a text frame with the caret at 0.
  const json::Value placed = *run_command(engine, "text.placeCaret",
                                          test::parse(R"({"frame": )" + frame + R"(, "point": [60, 420]})"));
  const Id story = placed.find("story")->as_u64();
  EXPECT_EQ(test::compact(placed), R"({"cell":null,"pos":0,"story":)" + std::to_string(story) + "}");
  ASSERT_TRUE(std::holds_alternative<TextFrame>(item_by_id(*slot.document, t.empty_frame)->content));

  std::vector<std::string> before_each_step = {"<none>"};
  std::size_t steps = slot.undo.size();
  ASSERT_EQ(steps, 1u);  // the conversion
  before_each_step.push_back(text_of(engine, story));
  const std::string s = std::to_string(story);
  const std::vector<std::pair<std::string, std::string>> script = {
      {"type.char", R"({"language": "fr"})"},
      {"text.insert", R"({"text": "\""})"},
      {"text.select", R"({"story": )" + s + R"(, "anchor": 0, "focus": 99})"},
      {"type.char", R"({"language": "de-CH"})"},
      {"text.move", R"({"dir": "storyEnd"})"},
      {"text.insert", R"({"text": " \""})"},
      {"text.select", R"({"story": )" + s + R"(, "anchor": 0, "focus": 99})"},
      {"type.char", R"({"language": "zh-Hans"})"},
      {"text.move", R"({"dir": "storyEnd"})"},
      {"text.insert", R"({"text": " \""})"},
      {"text.insert", R"({"text": "teh"})"},
      {"text.insert", R"({"text": " "})"},
  };
  for (const auto& [id, args] : script) {
    const std::string result = run(engine, id, args);
    EXPECT_EQ(result.find("invalid"), std::string::npos) << id << " " << result;
    if (slot.undo.size() > steps) before_each_step.push_back(text_of(engine, story));
    steps = slot.undo.size();
  }
  EXPECT_EQ(text_of(engine, story), "\u00AB \u00AB \u201Cthe ");
  // Each undo restores the text as it stood before that step.
  for (std::size_t i = before_each_step.size() - 1; i > 0; --i) {
    EXPECT_EQ(text_of(engine, story), before_each_step[i]);
    ASSERT_EQ(run(engine, "edit.undo").front(), '{');
  }
  EXPECT_EQ(text_of(engine, story), before_each_step[0]);
  EXPECT_TRUE(std::holds_alternative<Unassigned>(item_by_id(*slot.document, t.empty_frame)->content));
}

TEST(TextTyping, QuoteMarksFollowTheLanguage) {
  const struct {
    const char* language;
    const char* marks;
  } cases[] = {
      {"", "\u201C\u201D\u2018\u2019"},        {"fr", "\u00AB\u00BB\u2039\u203A"},
      {"de-CH", "\u00AB\u00BB\u2039\u203A"},   {"zh-Hans", "\u201C\u201D\u2018\u2019"},
      {"zh-Hant", "\u300C\u300D\u300E\u300F"}, {"ja", "\u300C\u300D\u300E\u300F"},
      {"de", "\u201E\u201C\u201A\u2018"},      {"it", "\u00AB\u00BB\u201C\u201D"},
      {"pl", "\u201E\u201D\u201A\u2019"},      {"sv", "\u201D\u201D\u2019\u2019"},
      {"da", "\u00BB\u00AB\u203A\u2039"},      {"English: USA", "\u201C\u201D\u2018\u2019"},
  };
  for (const auto& c : cases) {
    const auto m = quote_marks_for_language(c.language);
    EXPECT_EQ(std::string(m[0]) + std::string(m[1]) + std::string(m[2]) + std::string(m[3]), c.marks)
        << c.language;
  }
  const auto german = quote_marks_for_language("de");
  const struct {
    char32_t before;
    const char* typed;
    const char* expected;
  } typed[] = {
      {U' ', "\"\"", "\u201E\u201C"},  // the second sees the first as typed
      {U'(', "\"", "\u201E"},          // opening after a parenthesis
      {U'a', "\"", "\u201C"},          // closing after a letter
      {U' ', "it's", "it\u2019s"},     // an apostrophe between letters
      {U' ', "'x'", "\u201Ax\u2019"},  // opening single, then after a letter
      {U'.', "'", "\u2018"},           // the language's closing single
      {0x2014, "\"", "\u201E"},        // after an em dash
  };
  for (const auto& c : typed) EXPECT_EQ(convert_quotes(c.typed, c.before, german), c.expected) << c.typed;
}

TEST(TextTyping, AutocorrectFiresOnlyAtAFinishedWord) {
  const struct {
    const char* before;
    const char* typed;
    const char* after;
    bool raw = false;
    bool track = false;
    bool select = false;
  } cases[] = {
      {"teh", " ", "the "},
      {"Teh", ",", "The,"},
      {"TEH", " ", "The "},
      {"a teh", "\n", "a the\n"},
      {"teh1", " ", "teh1 "},
      {"teh", "x", "tehx"},
      {"teh", "\u2026", "teh\u2026"},
      {"teh", " ", "teh ", true},
      {"teh", " ", "teh ", false, true},
      {"teh", " ", "te ", false, false, true},
  };
  for (const auto& c : cases) {
    test::TextDoc t = test::text_document(c.before);
    t.doc.settings.trackChanges = c.track;
    Engine engine = test::engine_with(test::text_command_table(), t.doc);
    engine.prefs.autocorrect = true;
    const std::size_t len = std::string_view(c.before).size();
    engine.active_slot()->selection.text =
        TextSelection{t.frame, text_ref_story(t.story), c.select ? len - 1 : len, len};
    json::Object args;
    args.insert_or_assign("text", json::Value(c.typed));
    if (c.raw) args.insert_or_assign("raw", json::Value(true));
    ASSERT_TRUE(run_command(engine, "text.insert", json::Value(std::move(args))).has_value());
    const Story& story = test::story_of(engine, t.story);
    std::string visible;
    std::size_t at = 0;
    for (const CharRun& run : story.chars) {  // text marked deleted does not count
      if (run.format.over.change != ChangeMark::Deleted) visible += story.text.substr(at, run.len);
      at += run.len;
    }
    EXPECT_EQ(visible, c.after) << c.before << " + " << c.typed;
  }
}

TEST(TextTyping, ChangeTrackingMarksReplacedTextAndDropsTypedText) {
  test::TextDoc t = test::text_document("one word");
  t.doc.settings.trackChanges = true;
  Engine engine = test::engine_with(test::text_command_table(), t.doc);
  engine.active_slot()->selection.text = TextSelection{t.frame, text_ref_story(t.story), 4, 8};
  EXPECT_EQ(run(engine, "text.insert", R"({"text": "x"})"), R"({"pos":9})");
  const Story& story = test::story_of(engine, t.story);
  EXPECT_EQ(story.text, "one wordx");
  ASSERT_EQ(story.chars.size(), 3u);
  EXPECT_EQ(story.chars[1].len, 4u);
  EXPECT_EQ(story.chars[1].format.over.change, ChangeMark::Deleted);
  EXPECT_EQ(story.chars[2].format.over.change, ChangeMark::Inserted);
  EXPECT_EQ(run(engine, "text.delete"), "null");
  EXPECT_EQ(test::story_of(engine, t.story).text, "one word");
  EXPECT_EQ(engine.active_slot()->selection.text->focus, 8u);
}

TEST(TextTyping, DeleteStepsByCharacterAndWord) {
  const struct {
    const char* text;
    std::size_t caret;
    const char* args;
    const char* after;
    std::size_t pos;
  } cases[] = {
      {"ab cd", 0, "{}", "ab cd", 0},
      {"ab cd", 5, R"({"forward": true})", "ab cd", 5},
      {"hello world", 9, R"({"word": true})", "hello ld", 6},
      {"hello world", 2, R"({"forward": true, "word": true})", "he world", 2},
      {"hello world", 5, R"({"forward": true, "word": true})", "hello", 5},
      {"a\u00e9b", 3, "{}", "ab", 1},
      {"a\u00e9b", 1, R"({"forward": true})", "ab", 1},
  };
  for (const auto& c : cases) {
    test::TextDoc t = test::text_document(c.text);
    Engine engine = test::engine_with(test::text_command_table(), t.doc);
    engine.active_slot()->selection.text = TextSelection{t.frame, text_ref_story(t.story), c.caret, c.caret};
    EXPECT_EQ(run(engine, "text.delete", c.args), "null");
    EXPECT_EQ(test::story_of(engine, t.story).text, c.after) << c.text << " " << c.args;
    EXPECT_EQ(engine.active_slot()->selection.text->focus, c.pos) << c.text << " " << c.args;
  }
}

TEST(TextTyping, LineEndsSplitParagraphsAndErrorsLeaveTheDocument) {
  test::TextDoc t = test::text_document();
  Engine engine = test::engine_with(test::text_command_table(), t.doc);
  EXPECT_EQ(run(engine, "text.insert", R"({"text": "x"})"),
            "command `text.insert` is not available right now: no text insertion point");
  engine.active_slot()->selection.text = TextSelection{t.frame, text_ref_story(t.story), 0, 0};
  EXPECT_EQ(run(engine, "text.insert", R"({"text": "a\r\nb\rc"})"), R"({"pos":5})");
  EXPECT_EQ(test::story_of(engine, t.story).text, "a\nb\nc");
  EXPECT_EQ(test::story_of(engine, t.story).paras.size(), 3u);
  engine.active_slot()->selection.text->ref.story = 9999;
  const Shared<Document> before = engine.active_slot()->document;
  EXPECT_EQ(run(engine, "text.insert", R"({"text": "x"})"), "no such story 9999");
  EXPECT_EQ(engine.active_slot()->document.get(), before.get());
}

TEST(TextTyping, ATabInACellMovesOnAndAnAppendedRowIsOneUndoStep) {
  test::TextDoc t = test::text_document("Hello");
  Engine engine = test::engine_with(test::text_command_table(), t.doc);
  DocSlot& slot = *engine.active_slot();
  slot.selection.text = TextSelection{t.frame, text_ref_story(t.story), 5, 5};
  const Id table =
      test::parse(run(engine, "table.insert", R"({"rows": 1, "cols": 2})")).find("table")->as_u64();
  auto rows = [&] { return test::story_of(engine, t.story).tables.at(table)->rows.size(); };
  auto cell = [&] {
    const TextRefPart& p = *slot.selection.text->ref.part;
    return std::to_string(p.row) + "," + std::to_string(p.column);
  };
  ASSERT_EQ(cell(), "0,0");
  const std::size_t steps = slot.undo.size();
  // Inside the table a tab moves the caret and types nothing.
  EXPECT_EQ(run(engine, "text.insert", R"({"text": "\t"})"), R"({"col":1,"row":0})");
  EXPECT_EQ(slot.undo.size(), steps);
  // From the last cell it appends a row: one step, undone at once.
  EXPECT_EQ(run(engine, "text.insert", R"({"text": "\t"})"), R"({"col":0,"row":1})");
  EXPECT_EQ(rows(), 2u);
  ASSERT_EQ(slot.undo.size(), steps + 1);
  EXPECT_EQ(slot.undo.back().label, "Type");
  run(engine, "edit.undo");
  EXPECT_EQ(rows(), 1u);
  EXPECT_EQ(slot.undo.size(), steps);
}

}  // namespace
}  // namespace pm
