// Character and paragraph formatting of the text targets, point-size steps,
// OpenType and CJK switches, case change, style links and story direction.

#include <gtest/gtest.h>

#include "doc/text/attrs_ops.h"
#include "doc/text/story_edit.h"
#include "engine/cmd/text/format.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;

struct TextFormat : ::testing::Test {
  test::TextDoc t = test::text_document("hello world\nsecond para");
  Engine engine = test::engine_with(test::text_command_table(), t.doc);
  void select(std::size_t anchor, std::size_t focus) {
    engine.active_slot()->selection = Selection{};
    engine.active_slot()->selection.text = TextSelection{t.frame, text_ref_story(t.story), anchor, focus};
  }
  const Story& story() { return test::story_of(engine, t.story); }
  std::string size_at(std::size_t anchor, std::size_t focus) {
    select(anchor, focus);
    auto r = run_command(engine, "type.selectionAttrs", json::Value(json::Object{}));
    return test::compact(*r->find("chars")->find("size"));
  }
};

TEST_F(TextFormat, RefusedArgumentsLeaveDocumentAndRevision) {
  select(0, 5);
  const struct {
    const char* id;
    const char* args;
    const char* error;
  } cases[] = {
      {"type.char", R"({"attrs": {"foo": 1}})",
       "invalid parameters for `type.char`: unknown attribute `foo`"},
      {"type.char", R"({"foo": null, "size": 3})",
       "invalid parameters for `type.char`: unknown attribute `foo`"},
      {"find.find", R"({"find": ""})", "invalid parameters for `find`: empty search"},
      {"type.openType", R"({"feature": "l!ga"})",
       "invalid parameters for `type.openType`: bad feature tag `l!ga`"},
      {"type.openType", R"({"feature": "ligature"})",
       "invalid parameters for `type.openType`: bad feature tag `ligature`"},
      {"type.openType", R"({"figures": "odd"})",
       "invalid parameters for `type.openType`: unknown figure style `odd`"},
      {"type.align", R"({"align": "diagonal"})", nullptr},
      {"type.changeCase", R"({"case": ""})", "invalid parameters for `type.changeCase`: unknown case ``"},
      {"style.breakLink", R"({"kind": "Paragraph"})",
       "invalid parameters for `style.breakLink`: unknown kind `Paragraph`"},
      {"type.storyDirection", "{}", "invalid parameters for `type.storyDirection`: missing vertical"},
  };
  for (const auto& c : cases) {
    const Shared<Document> before = engine.active_slot()->document;
    const std::uint64_t revision = engine.active_slot()->revision;
    const std::string result = run(engine, c.id, c.args);
    if (c.error)
      EXPECT_EQ(result, c.error);
    else
      EXPECT_TRUE(result.starts_with("invalid parameters for `type.para`: align: ")) << result;
    EXPECT_EQ(engine.active_slot()->document.get(), before.get()) << c.id;
    EXPECT_EQ(engine.active_slot()->revision, revision) << c.id;
  }
}

TEST_F(TextFormat, RangesSplitRunsAndMergeBack) {
  select(3, 8);
  EXPECT_EQ(run(engine, "type.bold"), "null");
  ASSERT_EQ(story().chars.size(), 3u);
  EXPECT_EQ(story().chars[1].len, 5u);
  EXPECT_EQ(story().chars[1].format.over.fontStyle, "Bold");
  select(6, 11);  // over the end of the bold run and the start of the next
  EXPECT_EQ(run(engine, "type.char", R"({"size": 20})"), "null");
  EXPECT_EQ(story().chars.size(), 5u);
  EXPECT_EQ(run(engine, "type.char", R"({"size": 20})"), "null");  // the same again changes nothing
  EXPECT_EQ(story().chars.size(), 5u);
  select(0, 23);
  EXPECT_EQ(run(engine, "type.char", R"({"font_style": null, "size": null})"), "null");
  EXPECT_EQ(story().chars.size(), 1u);
  EXPECT_FALSE(story().chars[0].format.over.fontStyle);
  select(5, 5);  // a caret in non-empty text changes nothing
  const Shared<Story> before = engine.active_slot()->document->stories.at(t.story);
  EXPECT_EQ(run(engine, "type.italic"), "null");
  EXPECT_EQ(story(), *before);
}

// Bold and Italic each add their part of the style: Italic on a bold word
// makes it "Bold Italic", Bold on an italic one too, each run keeping the
// weight or slant it showed.
TEST_F(TextFormat, BoldAndItalicKeepTheOtherPartOfEachRunsStyle) {
  const struct {
    const char* style;
    bool bold;
    const char* after;
  } names[] = {
      {"Regular", false, "Italic"},
      {"Bold", false, "Bold Italic"},
      {"Italic", true, "Bold Italic"},
      {"Light Italic", true, "Bold Italic"},
      {"Semibold", false, "Semibold Italic"},
      {"Bold Italic", false, "Bold Italic"},
      {"Oblique", true, "Bold Oblique"},
      {"Italic", false, "Italic"},
      {"", true, "Bold"},
  };
  for (const auto& c : names) EXPECT_EQ(font_style_with(c.style, c.bold), c.after) << c.style;
  auto runs = [&] {
    std::vector<std::pair<std::size_t, std::string>> out;
    for (const CharRun& r : story().chars) out.emplace_back(r.len, r.format.over.fontStyle.value_or("-"));
    return out;
  };
  using Runs = std::vector<std::pair<std::size_t, std::string>>;
  select(0, 5);
  EXPECT_EQ(run(engine, "type.bold"), "null");
  select(3, 8);
  EXPECT_EQ(run(engine, "type.italic"), "null");
  EXPECT_EQ(runs(), (Runs{{3, "Bold"}, {2, "Bold Italic"}, {3, "Italic"}, {15, "-"}}));
  select(0, 11);
  EXPECT_EQ(run(engine, "type.bold"), "null");
  EXPECT_EQ(runs(), (Runs{{3, "Bold"}, {5, "Bold Italic"}, {3, "Bold"}, {12, "-"}}));
  // In a paragraph whose style is bold, Italic makes a word Bold Italic.
  DocSlot& slot = *engine.active_slot();
  Document doc = *slot.document;
  Styles styles = *doc.styles;
  ParagraphStyle heading;
  heading.name = "Heading";
  heading.chars.fontStyle = "Bold";
  styles.paragraph.push_back(heading);
  doc.styles = share(std::move(styles));
  Story second = *doc.stories.at(t.story);
  second.paras.mut()[1].style = "Heading";
  doc.stories.insert_or_assign(t.story, share(std::move(second)));
  slot.document = share(std::move(doc));
  select(12, 18);  // "second"
  EXPECT_EQ(run(engine, "type.italic"), "null");
  EXPECT_EQ(runs(),
            (Runs{{3, "Bold"}, {5, "Bold Italic"}, {3, "Bold"}, {1, "-"}, {6, "Bold Italic"}, {5, "-"}}));
}

TEST_F(TextFormat, ParagraphCommandsReachEveryTouchedParagraph) {
  const struct {
    std::size_t anchor, focus;
    bool first, second;
  } cases[] = {{3, 3, true, false},
               {14, 14, false, true},
               {5, 15, true, true},
               {0, 12, true, true},
               {0, 11, true, false}};
  for (const auto& c : cases) {
    select(c.anchor, c.focus);
    EXPECT_EQ(run(engine, "type.alignCenter"), "null");
    EXPECT_EQ(story().paras[0].para.align == Align::Center, c.first) << c.anchor << "-" << c.focus;
    EXPECT_EQ(story().paras[1].para.align == Align::Center, c.second) << c.anchor << "-" << c.focus;
    select(0, 23);
    EXPECT_EQ(run(engine, "type.align", R"({"align": null})"), "null");
  }
}

TEST_F(TextFormat, FramesCellsAndEmptyStoriesAsTargets) {
  // A selected frame formats its whole story; a caret in an empty story
  // formats its one run, so that typed text takes it.
  engine.active_slot()->selection.items = {t.frame};
  EXPECT_EQ(run(engine, "type.underline"), "null");
  EXPECT_EQ(story().chars.size(), 1u);
  EXPECT_EQ(story().chars[0].format.over.underline, true);
  EXPECT_EQ(run(engine, "story.setText", R"({"story": )" + std::to_string(t.story) + R"(, "text": ""})"),
            "null");
  select(0, 0);
  EXPECT_EQ(run(engine, "type.bold"), "null");
  EXPECT_EQ(run(engine, "text.insert", R"({"text": "x"})"), R"({"pos":1})");
  EXPECT_EQ(story().chars.back().format.over.fontStyle, "Bold");
}

TEST_F(TextFormat, PointSizeStepsStayInRange) {
  const struct {
    const char* size;
    const char* command;
    const char* after;
  } cases[] = {{"1295", "type.sizeUp", "1296.0"},
               {"1296", "type.sizeUp", "1296.0"},
               {"11.5", "type.sizeUp", "13.5"},
               {"1", "type.sizeDown", "0.1"},
               {"12", "type.sizeDown", "10.0"}};
  for (const auto& c : cases) {
    select(0, 5);
    EXPECT_EQ(run(engine, "type.char", std::string(R"({"size": )") + c.size + "}"), "null");
    EXPECT_EQ(run(engine, c.command), "null");
    EXPECT_EQ(size_at(0, 5), c.after) << c.size << " " << c.command;
  }
  // Mixed sizes take the first target's size plus the step throughout.
  select(0, 3);
  run(engine, "type.char", R"({"size": 10})");
  select(3, 8);
  run(engine, "type.char", R"({"size": 20})");
  select(0, 8);
  EXPECT_EQ(run(engine, "type.sizeUp"), "null");
  EXPECT_EQ(size_at(5, 6), "12.0");
}

TEST_F(TextFormat, OpenTypeSwitchesFeatureLists) {
  select(0, 5);
  const struct {
    const char* args;
    const char* result;
  } steps[] = {
      {R"({"feature": "liga"})", R"({"features":["liga"],"figures":"default"})"},
      {R"({"feature": "liga"})", R"({"features":[],"figures":"default"})"},
      {R"({"feature": "calt"})", R"({"features":["-calt"],"figures":"default"})"},
      {R"({"feature": "calt"})", R"({"features":[],"figures":"default"})"},
      {R"({"feature": "liga", "on": true})", R"({"features":["liga"],"figures":"default"})"},
      {R"({"feature": "liga", "on": true})", R"({"features":["liga"],"figures":"default"})"},
      {R"({"figures": "proportionalLining"})",
       R"({"features":["liga","pnum","lnum"],"figures":"proportionalLining"})"},
      {R"({"figures": "tabularOldstyle"})",
       R"({"features":["liga","tnum","onum"],"figures":"tabularOldstyle"})"},
      {R"({"stylisticSets": [3, 1, 21, 0, -2, 1.5]})",
       R"({"features":["liga","tnum","onum","ss01","ss03"],"figures":"tabularOldstyle"})"},
      {R"({"stylisticSets": [], "figures": "default", "feature": 5})",
       R"({"features":["liga"],"figures":"default"})"},
  };
  for (const auto& s : steps) EXPECT_EQ(run(engine, "type.openType", s.args), s.result) << s.args;
}

TEST_F(TextFormat, KentenAndTateChuYokoToggleFromTheRunsOwnOverride) {
  select(0, 5);
  run(engine, "type.kenten");
  EXPECT_EQ(story().chars[0].format.over.kenten, true);
  run(engine, "type.kenten");
  EXPECT_EQ(story().chars[0].format.over.kenten, false);
  run(engine, "type.kenten", R"({"on": true})");
  run(engine, "type.kenten", R"({"on": true})");
  EXPECT_EQ(story().chars[0].format.over.kenten, true);
  run(engine, "type.tateChuYoko");
  EXPECT_EQ(story().chars[0].format.over.tateChuYoko, true);
  run(engine, "type.ruby", R"({"text": 5})");
  EXPECT_EQ(story().chars[0].format.over.ruby, "");
}

TEST(TextCase, ConvertCaseTable) {
  const struct {
    const char* text;
    const char* mode;
    const char* expected;
  } cases[] = {
      {"hello world. foo bar! bAZ", "sentence", "Hello world. Foo bar! Baz"},
      {"o'neil mcdonald-smith", "title", "O'neil Mcdonald-Smith"},
      {"\uFB01ne stra\u00DFe", "upper", "FINE STRASSE"},
      {"\u039F\u0394\u039F\u03A3", "lower", "\u03BF\u03B4\u03BF\u03C3"},
      {"ABC", "lower", "abc"},
  };
  for (const auto& c : cases) {
    std::string out;
    for (const std::string& s : convert_case(c.text, c.mode)) out += s;
    EXPECT_EQ(out, c.expected) << c.text << " " << c.mode;
  }
}

TEST_F(TextFormat, ChangeCaseKeepsRunsParagraphsAndCoversTheSelection) {
  run(engine, "story.setText",
      R"({"story": )" + std::to_string(t.story) + R"(, "text": "a \uFB01ne day\nnext"})");
  select(4, 7);
  run(engine, "type.italic");
  select(2, 12);  // "ﬁne day\nn"
  EXPECT_EQ(run(engine, "type.changeCase", R"({"case": "upper"})"), "null");
  EXPECT_EQ(story().text, "a FINE DAY\nnext");
  EXPECT_EQ(story().paras.size(), 2u);
  EXPECT_EQ(engine.active_slot()->selection.text->focus, 11u);  // one byte shorter
  EXPECT_EQ(story().chars.size(), 3u);
  select(0, 14);
  const Shared<Story> before = engine.active_slot()->document->stories.at(t.story);
  run(engine, "type.changeCase", R"({"case": "upper"})");
  run(engine, "type.changeCase", R"({"case": "lower"})");
  run(engine, "type.changeCase", R"({"case": "upper"})");
  EXPECT_EQ(story().chars, before->chars);
}

TEST_F(TextFormat, BreakingTheLinkKeepsTheLook) {
  Document doc = *engine.active_slot()->document;
  Styles styles = *doc.styles;
  ParagraphStyle heading;
  heading.name = "Heading";
  heading.chars.size = 18.0;
  heading.chars.fontStyle = "Bold";
  heading.para.spaceBefore = 12.0;
  styles.paragraph.push_back(heading);
  CharacterStyle emphasis;
  emphasis.name = "Emphasis";
  emphasis.chars.fontStyle = "Italic";
  styles.character.push_back(emphasis);
  doc.styles = share(std::move(styles));
  Story s = *doc.stories.at(t.story);
  s.paras.mut()[0].style = "Heading";
  doc.stories[t.story] = share(std::move(s));
  engine.active_slot()->document = share(std::move(doc));
  select(0, 5);
  run(engine, "type.char", R"({"size": 30})");
  const std::string look = run(engine, "type.selectionAttrs");
  EXPECT_EQ(run(engine, "style.breakLink", R"({"kind": 3})"), "null");
  EXPECT_EQ(story().paras[0].style, "[No Paragraph Style]");
  EXPECT_EQ(story().paras[0].para.spaceBefore, 12.0);
  EXPECT_EQ(story().paras[0].chars.size, 18.0);
  auto attrs = *run_command(engine, "type.selectionAttrs", json::Value(json::Object{}));
  EXPECT_EQ(test::compact(*attrs.find("chars")), test::compact(*test::parse(look).find("chars")));
  select(12, 18);
  engine.active_slot()->document = [&] {
    Document d = *engine.active_slot()->document;
    Story st = *d.stories.at(t.story);
    story_split_run_at(st, 12);
    story_split_run_at(st, 18);
    st.chars.mut()[2].format.style = "Emphasis";
    d.stories[t.story] = share(std::move(st));
    return share(std::move(d));
  }();
  EXPECT_EQ(run(engine, "style.breakLink", R"({"kind": "character"})"), "null");
  EXPECT_EQ(story().chars[2].format.style, "[None]");
  EXPECT_EQ(story().chars[2].format.over.fontStyle, "Italic");
  EXPECT_EQ(char_attrs_count_set(story().chars[2].format.over), 1u);
}

TEST_F(TextFormat, StoryDirectionCountsEachStoryOnce) {
  Document doc = *engine.active_slot()->document;
  const auto next =
      new_text_frame(doc, SpreadList::Doc, 0, {36, 400, 300, 600}, std::nullopt, "", para_format_default());
  ASSERT_TRUE(next.has_value() && thread_frames(doc, t.frame, next->first).has_value());
  engine.active_slot()->document = share(std::move(doc));
  engine.active_slot()->selection.items = {t.frame, next->first};
  EXPECT_EQ(run(engine, "type.storyDirection", R"({"vertical": true})"), R"({"stories":1})");
  EXPECT_TRUE(story().vertical);
}

}  // namespace
}  // namespace pm
