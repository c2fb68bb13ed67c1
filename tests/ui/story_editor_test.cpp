#include "ui/story_editor/story_editor.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "compose/compose_cache.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "panel_probe.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui_commands_fixture.h"
#include "widget_harness.h"

namespace pm {
namespace {

TEST(StoryTextRange, ByteRangesOnCharacterBoundaries) {
  struct Case {
    const char* old_text;
    const char* new_text;
    TextEditRange want;
  };
  const Case cases[] = {
      {"abc", "axc", {1, 2, "x"}},
      {"abc", "ab", {2, 3, ""}},
      {"aa", "aaa", {2, 2, "a"}},                    // as late as possible
      {"e", "e\xC3\xA9", {1, 1, "\xC3\xA9"}},        // é after e
      {"\xC3\xA9", "\xC3\xA8", {0, 2, "\xC3\xA8"}},  // é → è: whole characters
      {"one\n", "one\ntwo\nthree\n", {4, 4, "two\nthree\n"}},
  };
  for (const Case& c : cases) {
    const std::optional<TextEditRange> r = text_edit_range(c.old_text, c.new_text);
    ASSERT_TRUE(r) << c.new_text;
    EXPECT_EQ(*r, c.want) << c.new_text;
  }
  EXPECT_FALSE(text_edit_range("same", "same"));
}

TEST(StoryTextRange, CharactersBeyondTheFieldsRangeAreMappedBack) {
  const std::string story =
      "a\xF0\x9F\x98\x80"
      "b";  // a 😀 b
  const std::string field = field_text_of(story);
  EXPECT_EQ(field,
            "a\xEF\xBF\xBD"
            "b");
  // Typing after the b, before the emoji, and deleting the emoji.
  EXPECT_EQ(story_range_of_field_edit(story, *text_edit_range(field, field + "x")),
            (TextEditRange{6, 6, "x"}));
  EXPECT_EQ(story_range_of_field_edit(story, *text_edit_range(field, "ax" + field.substr(1))),
            (TextEditRange{1, 1, "x"}));
  EXPECT_EQ(story_range_of_field_edit(story, *text_edit_range(field, "ab")), (TextEditRange{1, 5, ""}));
}

TEST(StoryEditorTexts, WordsOversetAndTitles) {
  EXPECT_EQ(story_word_count("one  two\nthree"), 3u);
  EXPECT_EQ(story_word_count("\xC2\xA0 x\xE3\x80\x80y "), 2u);
  EXPECT_EQ(overset_char_count("abcdefghijklmnopq\xC3\xA9", 6), 12u);
  EXPECT_EQ(overset_char_count("abc", 99), 0u);
  EXPECT_EQ(drop_story_markers("y\xEE\x80\x81z\xEE\x87\xBF"), "yz");
  EXPECT_EQ(story_editor_title(3), "Story Editor — 3 words");
  EXPECT_EQ(overset_count_text(12), "12 characters don't fit");
  set_french_interface(true);
  EXPECT_EQ(story_editor_title(3), "Éditeur d'article — 3 mots");
  EXPECT_EQ(overset_count_text(12), "12 caractères ne tiennent pas");
  set_french_interface(false);
}

class StoryEditorTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  StoryEditorTest() { command("story.replaceRange"); }
  void open_story(std::string_view text) {
    open_document(1);
    Document d = *engine.docs[0].document;
    const auto ids =
        new_text_frame(d, SpreadList::Doc, 0, Rect{36, 36, 300, 300}, std::nullopt, text, ParaFormat{});
    ASSERT_TRUE(ids.has_value());
    story = ids->second;
    engine.docs[0].document = share(std::move(d));
    app.story_editor_open = true;
    app.story_editor_story = story;
  }
  // Another change of the story, as an undo would make it.
  void set_story_text(std::string text) {
    Document d = *engine.docs[0].document;
    Story s = *d.stories.at(story);
    s.text = std::move(text);
    d.stories[story] = share(std::move(s));
    engine.docs[0].document = share(std::move(d));
    engine.docs[0].revision += 1;
  }
  void draw() { show_story_editor(app); }
  // Clicks into the field (the caret goes to the end of the text).
  void focus_field() {
    ui.frame([&] { draw(); });
    ImGuiWindow* found = nullptr;
    for (ImGuiWindow* win : ImGui::GetCurrentContext()->Windows)
      if (std::string_view(win->Name).ends_with("###story_editor")) found = win;
    ASSERT_NE(found, nullptr);
    ui.click(ImVec2(found->Pos.x + 400, found->Pos.y + 200), [&] { draw(); });
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
  }
  void key(ImGuiKey k, bool shift = false) {
    ui.shift(shift);
    ui.press(k, [&] { draw(); });
    ui.shift(false);
  }
  std::string sent() {
    const auto calls = calls_of("story.replaceRange");
    return calls.empty() ? std::string("(none)") : test::answer(calls.back());
  }
  std::string field_text() {
    const ImGuiInputTextState* s = ImGui::GetInputTextState(ImGui::GetActiveID());
    return s ? std::string(s->TextA.Data, std::size_t(s->CurLenA)) : std::string("(no field)");
  }

  test::WidgetHarness ui;
  Id story = 0;
};

TEST_F(StoryEditorTest, ReplacingOneCharacterSendsItsRange) {
  open_story("abc");
  focus_field();
  key(ImGuiKey_LeftArrow);
  key(ImGuiKey_LeftArrow, true);
  ui.type("x");
  ui.frame([&] { draw(); });
  ASSERT_EQ(calls_of("story.replaceRange").size(), 1u);
  EXPECT_EQ(sent(), R"({"end":2,"start":1,"story":)" + std::to_string(story) + R"(,"text":"x"})");
}

TEST_F(StoryEditorTest, AccentedCharacterIsReplacedWhole) {
  open_story("\xC3\xA9");
  focus_field();
  key(ImGuiKey_LeftArrow, true);
  ui.type("\xC3\xA8");
  ui.frame([&] { draw(); });
  EXPECT_EQ(sent(), R"({"end":2,"start":0,"story":)" + std::to_string(story) + R"(,"text":"è"})");
}

TEST_F(StoryEditorTest, AnEmojiSurvivesTypingAfterIt) {
  open_story(
      "a\xF0\x9F\x98\x80"
      "b");
  focus_field();
  ui.type("x");
  ui.frame([&] { draw(); });
  EXPECT_EQ(sent(), R"({"end":6,"start":6,"story":)" + std::to_string(story) + R"(,"text":"x"})");
}

TEST_F(StoryEditorTest, PastedMarkersAreDropped) {
  open_story("ab");
  focus_field();
  ui.type("y\xEE\x80\x81z");  // U+E001 between y and z
  ui.frame([&] { draw(); });
  EXPECT_EQ(sent(), R"({"end":2,"start":2,"story":)" + std::to_string(story) + R"(,"text":"yz"})");
}

TEST_F(StoryEditorTest, APastedMarkerIsDroppedToo) {
  open_story("ab");
  focus_field();
  ImGui::SetClipboardText("y\xEE\x80\x81z");
  ImGui::GetIO().KeyCtrl = true;
  key(ImGuiKey_V);
  ImGui::GetIO().KeyCtrl = false;
  ui.frame([&] { draw(); });
  EXPECT_EQ(sent(), R"({"end":2,"start":2,"story":)" + std::to_string(story) + R"(,"text":"yz"})");
}

// A story longer than its one frame: the editor ends with the overset row,
// its count the characters after the last one set.
TEST_F(StoryEditorTest, AnOversetStoryShowsHowMuchDoesNotFit) {
  std::string text;
  while (text.size() < 6000) text += "Words that will not all fit in the frame. ";
  open_story(text);
  const std::optional<std::uint64_t> overset =
      compose_story_cached(*engine.cache, *engine.docs[0].document, story)->overset;
  ASSERT_TRUE(overset);
  const std::size_t count = overset_char_count(text, *overset);
  ASSERT_GT(count, 0u);
  for (const char* language : {"", "fr"}) {
    app.state.language = language;
    sync_interface_language(app);
    test::ShownTexts shown;
    ui.frames(2, [&] { draw(); });
    EXPECT_TRUE(shown.has(*language ? "EN EXCÈS" : "OVERSET")) << language;
    EXPECT_TRUE(shown.has(overset_count_text(count))) << language;
  }
  // Text that fits has no overset row.
  set_story_text("Short.");
  test::ShownTexts shown;
  ui.frames(2, [&] { draw(); });
  EXPECT_FALSE(shown.has("EN EXCÈS"));
  EXPECT_FALSE(shown.has("OVERSET"));
}

TEST_F(StoryEditorTest, AnUndoShowsInTheOpenFieldAndTheNextKeyKeepsIt) {
  open_story("abc");
  focus_field();
  set_story_text("abcdef");
  ui.frame([&] { draw(); });
  EXPECT_EQ(field_text(), "abcdef");
  key(ImGuiKey_End);
  ui.type("!");
  ui.frame([&] { draw(); });
  EXPECT_EQ(sent(), R"({"end":6,"start":6,"story":)" + std::to_string(story) + R"(,"text":"!"})");
}

// The editor keeps what it read of a story until the story changes.
TEST_F(StoryEditorTest, AChangedStoryIsReadAgainAndATypedChangeItDidNotTakeLeavesTheField) {
  open_story("one two");
  focus_field();
  // The recording engine does not change the story, as a refused edit.
  ui.type("x");
  ui.frame([&] { draw(); });
  ui.frame([&] { draw(); });
  EXPECT_EQ(calls_of("story.replaceRange").size(), 1u);
  EXPECT_EQ(field_text(), "one two");
  set_story_text("one two three");
  ui.frame([&] { draw(); });
  EXPECT_EQ(field_text(), "one two three");
}

TEST_F(StoryEditorTest, AStoryThatIsGoneClosesTheEditor) {
  open_story("abc");
  app.story_editor_story = 987654;
  ui.frame([&] { draw(); });
  EXPECT_FALSE(app.story_editor_open);
  EXPECT_FALSE(app.story_editor_story);
}

}  // namespace
}  // namespace pm
