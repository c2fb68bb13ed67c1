#include "ui/story_editor/story_editor_body.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <optional>
#include <string>

#include "ui_test_context.h"

namespace pm {
namespace {

TEST(MinimalTextEdit, OneReplacementOnCharacterBoundaries) {
  struct Case {
    const char* old_text;
    const char* new_text;
    TextEditRange want;
  };
  const Case cases[] = {
      {"abc", "abcx", {3, 3, "x"}},
      {"abc", "ac", {1, 2, ""}},
      {"aaa", "aa", {2, 3, ""}},  // the prefix wins over the suffix
      {"abc", "abc", {3, 3, ""}},
      {"", "", {0, 0, ""}},
      {"", "new", {0, 0, "new"}},
      {"old", "", {0, 3, ""}},
      {"xaay", "xay", {2, 3, ""}},
      // é and è share their first byte: the prefix goes back to it.
      {"a\xC3\xA9z", "a\xC3\xA8z", {1, 3, "\xC3\xA8"}},
      // é and ĩ share their last byte: the suffix does not split them either.
      {"\xC3\xA9", "\xC4\xA9", {0, 2, "\xC4\xA9"}},
  };
  for (const Case& c : cases) EXPECT_EQ(minimal_text_edit(c.old_text, c.new_text), c.want) << c.new_text;
}

TEST(MinimalTextEdit, AnAccentTypedBetweenAccentsNeverSplitsACharacter) {
  const std::string e = "\xC3\xA9";
  const std::string old_text = e + e;
  const std::string new_text = e + e + e;
  const TextEditRange r = minimal_text_edit(old_text, new_text);
  EXPECT_EQ(r.start % 2, 0u);
  EXPECT_EQ(r.end % 2, 0u);
  EXPECT_EQ(r.text, e);
  std::string applied = old_text;
  applied.replace(r.start, r.end - r.start, r.text);
  EXPECT_EQ(applied, new_text);
  // Every insertion point of every two-byte letter round-trips.
  for (std::size_t at = 0; at <= 4; at += 2)
    for (const char* letter : {"\xC3\xA9", "\xC3\xA8", "\xC3\xA0"}) {
      std::string typed = old_text;
      typed.insert(at, letter);
      const TextEditRange t = minimal_text_edit(old_text, typed);
      EXPECT_EQ(t.start % 2, 0u) << at;
      EXPECT_EQ(t.end % 2, 0u) << at;
      std::string back = old_text;
      back.replace(t.start, t.end - t.start, t.text);
      EXPECT_EQ(back, typed);
    }
}

TEST(StoryEditorBody, TextSizeIsHeldToEightThroughThirtySix) {
  EXPECT_EQ(story_editor_text_size(4), 8.0f);
  EXPECT_EQ(story_editor_text_size(72), 36.0f);
  EXPECT_EQ(story_editor_text_size(12), 12.0f);
  EXPECT_EQ(story_editor_text_size(std::nanf("")), 14.0f);
}

// The style column's height in rows of its own text.
float style_column_rows(const std::string& text, std::size_t paragraphs) {
  Story story;
  story.text = text;
  story.paras.resize(paragraphs);
  ui::testing::UiTestContext ctx;
  ctx.begin_frame();
  story_style_column_ui(story, "", IM_COL32_WHITE);
  const float height = ImGui::GetItemRectSize().y;
  story.text.clear();
  story.paras.resize(1);
  story_style_column_ui(story, "", IM_COL32_WHITE);
  const float one = ImGui::GetItemRectSize().y;
  ctx.end_frame();
  return height / one;
}

TEST(StoryEditorBody, StyleColumnAddsARowPerWholeSixtyBytes) {
  struct Case {
    std::string text;
    std::size_t paragraphs;
    float rows;
  };
  const Case cases[] = {
      {"", 1, 1},
      {std::string(59, 'a'), 1, 1},
      {std::string(60, 'a'), 1, 2},
      {std::string(130, 'a'), 1, 3},
      {"one\n" + std::string(60, 'b') + "\n", 3, 4},
  };
  for (const Case& c : cases) EXPECT_NEAR(style_column_rows(c.text, c.paragraphs), c.rows, 0.01) << c.text;
}

// Escape in the field leaves it and keeps what was typed (the toolkit's own
// Escape put back the text from when the field was clicked: the typing was
// lost from the story).
TEST(StoryEditorBody, EscapeLeavesTheFieldWithTheTypingKept) {
  ui::testing::UiTestContext ctx;
  ImGuiIO& io = ImGui::GetIO();
  for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
  Story story;
  story.text = "Premier texte.";
  story.paras.resize(1);
  std::optional<TextEditRange> pending;
  const auto frame = [&] {
    ctx.begin_frame();
    story_editor_body_ui(story, "", 14, IM_COL32_WHITE, pending);
    ctx.end_frame();
    if (pending) story.text.replace(pending->start, pending->end - pending->start, pending->text);
    pending.reset();
  };
  io.MousePos = ImVec2(900, 20);  // right of the text on its line: the caret goes to its end
  frame();
  io.MouseDown[0] = true;
  frame();
  io.MouseDown[0] = false;
  frame();
  ASSERT_NE(ImGui::GetActiveID(), 0u) << "the field did not take the click";
  io.AddInputCharactersUTF8(" Deux");
  frame();
  ASSERT_EQ(story.text, "Premier texte. Deux");
  io.AddInputCharactersUTF8("!");  // a key in the same frame as Escape still counts
  io.KeysDown[ImGuiKey_Escape] = true;
  frame();
  io.KeysDown[ImGuiKey_Escape] = false;
  frame();
  EXPECT_EQ(story.text, "Premier texte. Deux!");
  EXPECT_EQ(ImGui::GetActiveID(), 0u);
}

}  // namespace
}  // namespace pm
