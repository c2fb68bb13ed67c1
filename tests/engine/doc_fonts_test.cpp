// The fonts a document's text uses, and replacing one font by another.

#include "engine/cmd/fonts/doc_fonts.h"

#include <gtest/gtest.h>

#include <string>

#include "doc/edit/style_ops.h"
#include "doc/edit/validate.h"
#include "doc/text/story_insert.h"
#include "engine/cmd/find/find.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;

void set_font(Document& doc, Id story, std::size_t start, std::size_t end, std::string family,
              std::optional<std::string> style = std::nullopt) {
  CharAttrs attrs;
  attrs.fontFamily = std::move(family);
  attrs.fontStyle = std::move(style);
  story_apply_char_overrides(*story_by_id_mut(doc, story), start, end, attrs);
}

Engine engine_over(Document doc) {
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(doc)));
  return engine;
}

TEST(DocumentFonts, CountsCharactersPerFontWithMissingOnesFirst) {
  // "One" and the marker in the default face, an empty paragraph set only in
  // Zeta Sans, "Two" in an unknown family and "Tw" in a missing style.
  test::TextDoc t = test::text_document("On\uE000e\n\nTwo\nTwo");
  set_font(t.doc, t.story, 7, 8, "Zeta Sans");
  set_font(t.doc, t.story, 8, 11, "Nowhere Grotesk", "Bold");
  set_font(t.doc, t.story, 12, 14, "Source Serif 4", "Wobbly");
  // A footnote's text counts too.
  Story& story = *story_by_id_mut(t.doc, t.story);
  ASSERT_NE(story_insert_footnote(story, story.text.size(), "Note", para_format_default()), 0u);
  Engine engine = engine_over(std::move(t.doc));
  const std::string listed = run(engine, "font.list");
  EXPECT_EQ(
      listed,
      R"([{"characters":3,"family":"Nowhere Grotesk","missing":true,"source":null,"style":"Bold","styleMissing":false},)"
      R"({"characters":2,"family":"Source Serif 4","missing":false,"source":"bundled","style":"Wobbly","styleMissing":true},)"
      R"({"characters":0,"family":"Zeta Sans","missing":true,"source":null,"style":"Regular","styleMissing":false},)"
      // On, the marker, e, o, the footnote marker and "Note"
      R"({"characters":10,"family":"Source Serif 4","missing":false,"source":"bundled","style":"Regular","styleMissing":false}])");
}

TEST(DocumentFonts, CompositeFontsCountUnderTheirEntries) {
  test::TextDoc t = test::text_document("\u3042\u3044x\nab");
  CompositeFont mixed{"Mixed", {}};
  mixed.entries.push_back({});
  mixed.entries.back().family = "Base Face";
  mixed.entries.push_back({});
  mixed.entries.back().characters = "\u3042\u3044";
  mixed.entries.back().family = "Kana Face";
  mixed.entries.back().style = "W3";
  CompositeFont bare = mixed;  // no base entry: unlisted characters are dropped
  bare.name = "Bare";
  bare.entries.erase(bare.entries.begin());
  styles_mut(t.doc).compositeFonts = {mixed, bare};
  set_font(t.doc, t.story, 0, 7, "CompositeFont/Mixed");
  set_font(t.doc, t.story, 8, 9, "Bare");
  set_font(t.doc, t.story, 9, 10, "mixed");  // names match exactly
  Engine engine = engine_over(std::move(t.doc));
  FontUsage usage = document_font_usage(*engine.active_slot()->document);
  EXPECT_EQ(usage,
            (FontUsage{{{"Base Face", "Regular"}, 1}, {{"Kana Face", "W3"}, 2}, {{"mixed", "Regular"}, 1}}));
}

// A document whose text and styles use "Old Face" in several spellings.
Document replace_fixture(Id& story_id) {
  test::TextDoc t = test::text_document("plain bold rest");
  Styles& styles = styles_mut(t.doc);
  ParagraphStyle body;
  body.name = "Body";
  body.chars.fontFamily = "Old Face";
  styles.paragraph.push_back(body);
  CharacterStyle em;
  em.name = "Em";
  em.chars.fontFamily = "old face";
  em.chars.fontStyle = "Italic";
  styles.character.push_back(em);
  CompositeFont composite{"Mixed", {}};
  composite.entries.push_back({});
  composite.entries.back().family = "OLD FACE";
  styles.compositeFonts.push_back(composite);
  set_font(t.doc, t.story, 0, 5, "OLD FACE");
  set_font(t.doc, t.story, 6, 10, "Old Face", "Bold");
  // Paragraph-level overrides are not replaced.
  story_by_id_mut(t.doc, t.story)->paras.mut()[0].chars.fontFamily = "Old Face";
  story_id = t.story;
  return std::move(t.doc);
}

TEST(DocumentFonts, ReplaceCases) {
  struct Case {
    std::string args;
    std::string result;
    std::string body_family;  // of the paragraph style, afterwards
    std::string run1;         // family/style of the first run
    std::string run2;
  };
  const Case cases[] = {
      {R"({"family": "old face", "toFamily": "New"})", R"({"changed":5})", "New", "New/-", "New/Bold"},
      {R"({"family": "Old Face", "style": "bold", "toFamily": "New", "toStyle": "Heavy"})",
       R"({"changed":1})", "Old Face", "OLD FACE/-", "New/Heavy"},
      {R"({"family": "Old Face", "toFamily": "New", "toStyle": "Book", "redefineStyles": false})",
       R"({"changed":2})", "Old Face", "New/Book", "New/Book"},
      {R"({"family": "Unused", "toFamily": "New", "redefineStyles": "no"})", R"({"changed":0})", "Old Face",
       "OLD FACE/-", "Old Face/Bold"},
      {R"({"toFamily": "New"})", "invalid parameters for `font.replace`: missing family", "Old Face",
       "OLD FACE/-", "Old Face/Bold"},
      {R"({"family": "Old Face", "toFamily": 3})", "invalid parameters for `font.replace`: missing toFamily",
       "Old Face", "OLD FACE/-", "Old Face/Bold"},
      {R"([1])", "invalid parameters for `font.replace`: missing family", "Old Face", "OLD FACE/-",
       "Old Face/Bold"},
  };
  for (const Case& c : cases) {
    Id story_id = 0;
    Engine engine = engine_over(replace_fixture(story_id));
    const std::uint64_t revision = engine.active_slot()->revision;
    EXPECT_EQ(run(engine, "font.replace", c.args), c.result) << c.args;
    const bool ok = c.result[0] == '{';
    EXPECT_EQ(engine.active_slot()->revision, revision + (ok ? 1 : 0)) << c.args;  // one step, even for 0
    const Document& doc = *engine.active_slot()->document;
    EXPECT_EQ(doc.styles->paragraph.back().chars.fontFamily, c.body_family) << c.args;
    const Story& story = *doc.stories.at(story_id);
    auto font = [](const CharRun& run) {
      return run.format.over.fontFamily.value_or("-") + "/" + run.format.over.fontStyle.value_or("-");
    };
    EXPECT_EQ(font(story.chars[0]), c.run1) << c.args;
    EXPECT_EQ(font(story.chars[2]), c.run2) << c.args;
    EXPECT_EQ(story.paras[0].chars.fontFamily, "Old Face") << c.args;
    EXPECT_TRUE(validate_document(doc).has_value()) << c.args;
    if (ok) {
      ASSERT_TRUE(run_command(engine, "edit.undo", test::parse("{}")));
      EXPECT_EQ(engine.active_slot()->document->stories.at(story_id)->chars[0].format.over.fontFamily,
                "OLD FACE");
    }
  }
}

}  // namespace
}  // namespace pm
