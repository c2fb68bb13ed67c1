// Spelling against the installed dictionaries and the user dictionary, and a
// document's hyphenation exceptions.

#include "engine/cmd/spelling/spelling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/edit/validate.h"
#include "engine/cmd/find/find.h"
#include "engine/spell_dictionaries.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;

// Dictionaries the tests depend on (hunspell-en-us, hunspell-fr).
bool dictionaries_installed() {
  return spell_dictionary_for_tag("en-US") != nullptr && spell_dictionary_for_tag("fr-FR") != nullptr;
}

#define REQUIRE_DICTIONARIES() \
  if (!dictionaries_installed()) GTEST_SKIP() << "hunspell-en-us or hunspell-fr not installed"

// Sets the language of [start, end) of the story.
void set_language(Document& doc, Id story, std::size_t start, std::size_t end, std::string language) {
  CharAttrs attrs;
  attrs.language = std::move(language);
  story_apply_char_overrides(*story_by_id_mut(doc, story), start, end, attrs);
}

struct SpellDoc {
  Engine engine;
  Id story = 0;
};

SpellDoc spell_document(std::string_view text) {
  test::TextDoc t = test::text_document(text);
  const Id story = t.story;
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(t.doc)));
  return {std::move(engine), story};
}

std::vector<std::string> words_of(const json::Value& findings) {
  std::vector<std::string> words;
  for (const json::Value& f : findings.as_array()) words.push_back(f.find("word")->as_string());
  return words;
}

const Document& spelling_doc(const Engine& engine) { return *engine.active_slot()->document; }

TEST(Spelling, ChecksEachRunInItsOwnLanguage) {
  REQUIRE_DICTIONARIES();
  const std::string english = "NASA said teh rocket don't fly; the dog’s HTML is NATIONN, cat123deff.\n";
  const std::string french = "Bonjour, l'homme de la maisonn.\n";
  const std::string german = "Die Strassenbahnn faehrt.\n";
  const std::string spill = "Rocket";  // starts English, runs on into French
  const std::string tail = "bonjourx rockettt";
  SpellDoc s = spell_document(english + french + german + spill + tail);
  {
    Document& doc = const_cast<Document&>(spelling_doc(s.engine));
    std::size_t at = english.size();
    set_language(doc, s.story, at, at + french.size(), "French");
    at += french.size();
    set_language(doc, s.story, at, at + german.size(), "German: 2006 Reform");
    at += german.size() + spill.size() - 2;  // "et" of Rocket and the rest are French
    set_language(doc, s.story, at, at + 2 + tail.size(), "French");
  }
  auto result = run_command(s.engine, "spelling.check", test::parse("{}"));
  ASSERT_TRUE(result) << fmt_command_error(result.error());
  // NASA and HTML are abbreviations; don't and dog’s are one word each;
  // cat123deff gives cat and deff; Bonjour and l'homme are French; German
  // has no dictionary here; "Rocketbonjourx" is English (it starts there),
  // "rockettt" French.
  EXPECT_EQ(words_of(*result),
            (std::vector<std::string>{"teh", "NATIONN", "deff", "maisonn", "Rocketbonjourx", "rockettt"}));
  const json::Value& teh = result->as_array()[0];
  EXPECT_EQ(teh.find("start")->as_u64(), english.find("teh"));
  EXPECT_EQ(teh.find("end")->as_u64(), english.find("teh") + 3);
  EXPECT_EQ(teh.find("story")->as_u64(), s.story);
  // Transpositions come first: "the" is one of the first two.
  const json::Array& proposed = teh.find("suggestions")->as_array();
  ASSERT_GE(proposed.size(), 1u);
  EXPECT_LE(proposed.size(), 6u);
  EXPECT_TRUE(proposed[0].as_string() == "the" || (proposed.size() > 1 && proposed[1].as_string() == "the"));
  // French words get French suggestions.
  const json::Value& maisonn = result->as_array()[3];
  bool maison = false;
  for (const json::Value& p : maisonn.find("suggestions")->as_array())
    maison = maison || p.as_string() == "maison";
  EXPECT_TRUE(maison);

  EXPECT_EQ(run(s.engine, "spelling.check", "{\"story\": 999}"), "[]");
  auto quiet =
      run_command(s.engine, "spelling.check", test::parse("{\"suggestions\": false, \"story\": \"x\"}"));
  ASSERT_TRUE(quiet);
  ASSERT_EQ(quiet->as_array().size(), 6u);
  for (const json::Value& f : quiet->as_array()) EXPECT_TRUE(f.find("suggestions")->as_array().empty());
}

// A document made for the French interface tags its default text French:
// ordinary French is not flagged, as it is in an English document.
TEST(Spelling, ADocumentMadeInFrenchChecksItsTextAsFrench) {
  REQUIRE_DICTIONARIES();
  struct Case {
    const char* command;
    const char* args;
    std::size_t flagged;
  };
  const Case cases[] = {
      {"file.new", R"({"language": "French"})", 0},
      {"kestrova.newFromTemplate", R"({"template": "vierge", "layout": false, "lang": "fr"})", 0},
      {"file.new", "{}", 4},
      {"kestrova.newFromTemplate", R"({"template": "vierge", "layout": false, "lang": ""})", 4},
  };
  for (const Case& c : cases) {
    Engine engine = engine_new();
    ASSERT_TRUE(run_command(engine, c.command, test::parse(c.args))) << c.command << c.args;
    ASSERT_TRUE(run_command(engine, "frame.create",
                            test::parse(R"({"rect": [20, 20, 400, 200], "content": "text",)"
                                        R"( "text": "Deuxième texte importé ici."})")));
    auto found = run_command(engine, "spelling.check", test::parse(R"({"suggestions": false})"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->as_array().size(), c.flagged) << c.command << c.args << json::to_compact(*found);
  }
}

TEST(Spelling, SuggestionsAreDictionaryWordsOneEditAway) {
  REQUIRE_DICTIONARIES();
  const SpellDictionary& en = *spell_dictionary_for_tag("en-US");
  for (std::string_view word : {"teh", "rockt", "hous", "qqqqqqqqq"}) {
    const std::vector<std::string> s = spelling_suggestions(en, word);
    EXPECT_LE(s.size(), 6u) << word;
    for (const std::string& w : s) {
      EXPECT_NE(w, word);
      EXPECT_TRUE(en.knows(w)) << w;
    }
  }
  EXPECT_TRUE(spelling_suggestions(en, "qqqqqqqqq").empty());
  EXPECT_EQ(spell_dictionary_for_language("English: UK"), spell_dictionary_for_tag("en-GB"));
  EXPECT_NE(spell_dictionary_for_language("English: UK"), nullptr);  // falls back to US English
  EXPECT_EQ(spell_dictionary_for_language("Klingon"), nullptr);
}

TEST(Spelling, UserDictionaryIsKeptWithTheDocumentAndUndoable) {
  REQUIRE_DICTIONARIES();
  SpellDoc s = spell_document("Teh zorblax waz here.");
  EXPECT_EQ(run(s.engine, "spelling.setWords", R"({"words": [" Foo ", "bar", "foo", 3, ""]})"),
            R"({"words":2})");
  EXPECT_EQ(run(s.engine, "spelling.words"), R"(["bar","foo"])");
  EXPECT_EQ(run(s.engine, "spelling.setWords", R"({"words": "foo"})"),
            "invalid parameters for `spelling.setWords`: `words` required");
  EXPECT_EQ(run(s.engine, "spelling.addWord", "{}"),
            "invalid parameters for `spelling.addWord`: missing word");

  const std::size_t steps = s.engine.active_slot()->undo.size();
  EXPECT_EQ(run(s.engine, "spelling.addWord", R"({"word": "Zorblax"})"), "null");
  EXPECT_EQ(run(s.engine, "spelling.addWord", R"({"word": "zorblax"})"), "null");  // present: unchanged
  EXPECT_EQ(s.engine.active_slot()->undo.size(), steps + 2);                       // but still a step
  EXPECT_EQ(run(s.engine, "spelling.words"), R"(["bar","foo","zorblax"])");
  auto found = run_command(s.engine, "spelling.check", test::parse(R"({"suggestions": false})"));
  EXPECT_EQ(words_of(*found), (std::vector<std::string>{"Teh", "waz"}));

  ASSERT_TRUE(run_command(s.engine, "edit.undo", test::parse("{}")));
  ASSERT_TRUE(run_command(s.engine, "edit.undo", test::parse("{}")));
  EXPECT_EQ(run(s.engine, "spelling.words"), R"(["bar","foo"])");
  found = run_command(s.engine, "spelling.check", test::parse(R"({"suggestions": false})"));
  EXPECT_EQ(words_of(*found), (std::vector<std::string>{"Teh", "zorblax", "waz"}));
}

TEST(Spelling, ChangeReplacesARangeInOneStep) {
  SpellDoc s = spell_document("Teh cat waz here.");
  const std::string story = std::to_string(s.story);
  struct Case {
    std::string args;
    std::string result;
    std::string text;
  };
  const Case cases[] = {
      {R"({"story": )" + story + R"(, "start": 0, "end": 3, "to": "The"})", "null", "The cat waz here."},
      {R"({"story": )" + story + R"(, "start": 8, "end": 11, "to": "was"})", "null", "The cat was here."},
      // An end before the start inserts; offsets past the text act at its end.
      {R"({"story": )" + story + R"(, "start": 3, "end": 1, "to": "!"})", "null", "The! cat was here."},
      {R"({"story": )" + story + R"(, "start": 900, "end": 999, "to": " Yes."})", "null",
       "The! cat was here. Yes."},
      {R"({"story": )" + story + R"(, "start": 3, "end": 4})", "null", "The cat was here. Yes."},
      {R"({"start": 0})", "invalid parameters for `spelling.change`: missing story",
       "The cat was here. Yes."},
      {R"({"story": 424242})", "no such story 424242", "The cat was here. Yes."},
  };
  for (const Case& c : cases) {
    const std::uint64_t revision = s.engine.active_slot()->revision;
    EXPECT_EQ(run(s.engine, "spelling.change", c.args), c.result) << c.args;
    EXPECT_EQ(test::story_of(s.engine, s.story).text, c.text) << c.args;
    EXPECT_EQ(s.engine.active_slot()->revision, revision + (c.result == "null" ? 1 : 0)) << c.args;
    EXPECT_TRUE(validate_document(spelling_doc(s.engine)).has_value()) << c.args;
  }
  EXPECT_EQ(s.engine.active_slot()->selection.text, std::nullopt);  // the selection is left alone
}

TEST(Hyphenation, ExceptionsAreAddedReplacedAndRemovedByPlainWord) {
  SpellDoc s = spell_document("An example.");
  struct Case {
    std::string command;
    std::string args;
    std::string result;
    std::string list;
  };
  const Case cases[] = {
      {"hyphenation.addException", R"({"word": "  ex~am~ple "})", "null", R"(["ex~am~ple"])"},
      {"hyphenation.addException", R"({"word": "pho~to"})", "null", R"(["ex~am~ple","pho~to"])"},
      // Same plain word: replaced, moved to the end.
      {"hyphenation.addException", R"({"word": "EX~AMPLE"})", "null", R"(["pho~to","EX~AMPLE"])"},
      {"hyphenation.addException", R"({"word": "~~"})",
       "invalid parameters for `hyphenation.addException`: missing word", R"(["pho~to","EX~AMPLE"])"},
      {"hyphenation.addException", R"({"word": "   "})",
       "invalid parameters for `hyphenation.addException`: missing word", R"(["pho~to","EX~AMPLE"])"},
      {"hyphenation.addException", R"({"word": 7})",
       "invalid parameters for `hyphenation.addException`: missing word", R"(["pho~to","EX~AMPLE"])"},
      // Removal is not trimmed.
      {"hyphenation.removeException", R"({"word": " example"})", "null", R"(["pho~to","EX~AMPLE"])"},
      {"hyphenation.removeException", R"({})", "null", R"(["pho~to","EX~AMPLE"])"},
      {"hyphenation.removeException", R"({"word": "ex~ample"})", "null", R"(["pho~to"])"},
      {"hyphenation.addException", R"({"word": "photo"})", "null", R"(["photo"])"},
  };
  for (const Case& c : cases) {
    const std::size_t steps = s.engine.active_slot()->undo.size();
    EXPECT_EQ(run(s.engine, c.command, c.args), c.result) << c.command << c.args;
    EXPECT_EQ(run(s.engine, "hyphenation.list"), c.list) << c.command << c.args;
    EXPECT_EQ(s.engine.active_slot()->undo.size(), steps + (c.result == "null" ? 1 : 0))
        << c.command << c.args;
  }
  ASSERT_TRUE(run_command(s.engine, "edit.undo", test::parse("{}")));
  EXPECT_EQ(run(s.engine, "hyphenation.list"), R"(["pho~to"])");
}

TEST(Spelling, EveryCommandNeedsADocument) {
  Engine engine = engine_new();
  for (const char* id :
       {"spelling.check", "spelling.setWords", "spelling.words", "spelling.addWord", "spelling.change",
        "hyphenation.addException", "hyphenation.removeException", "hyphenation.list"})
    EXPECT_EQ(run(engine, id),
              std::string("command `") + id + "` is not available right now: no document open");
}

}  // namespace
}  // namespace pm
