// Shortcut texts, effective shortcuts and the per-frame dispatch of key
// presses.
#include "ui/input/shortcuts.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "engine/engine.h"
#include "engine/tool_bridge.h"
#include "tools/lib/tool.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui_commands_fixture.h"
#include "ui_test_context.h"

namespace pm {
namespace {

using test::obj;
using ui::Key;
using ui::KeyEvent;

TEST(ShortcutText, ParseFormatAndDisplay) {
  struct Parse {
    std::string_view text;
    std::optional<KeyShortcut> want;
  };
  const Parse parses[] = {
      {"Cmd+Alt+=", KeyShortcut{Key::Equals, true, false, true, false}},
      {"Cmd+Shift+S", KeyShortcut{Key::S, true, false, false, true}},
      {"Shift+Tab", KeyShortcut{Key::Tab, false, false, false, true}},
      {"Cmd+-", KeyShortcut{Key::Minus, true, false, false, false}},
      {"-", KeyShortcut{Key::Minus, false, false, false, false}},
      {"Ctrl+F6", KeyShortcut{Key::F6, false, true, false, false}},
      {"Cmd+Alt+'", KeyShortcut{Key::Quote, true, false, true, false}},
      {"Nope+W", KeyShortcut{Key::W, false, false, false, false}},  // a later key word wins
      {"Cmd++", std::nullopt},
      {"Cmd+Nope", std::nullopt},
      {"Cmd", std::nullopt},
      {"", std::nullopt},
  };
  for (const Parse& p : parses) EXPECT_EQ(parse_shortcut(p.text), p.want) << p.text;

  EXPECT_EQ(format_shortcut({Key::K, true, true, false, true}), "Cmd+Shift+K");  // Ctrl is not written
  EXPECT_EQ(format_shortcut({Key::Equals, true, false, true, false}), "Cmd+Alt+=");
  EXPECT_EQ(parse_shortcut(format_shortcut({Key::F9, false, false, true, true})),
            (KeyShortcut{Key::F9, false, false, true, true}));

  const std::pair<std::string_view, std::string_view> shown[] = {
      {"Cmd+Shift+S", "Shift+Ctrl+S"},
      {"Cmd+Alt+Shift+P", "Alt+Shift+Ctrl+P"},
      {"Cmd+S", "Ctrl+S"},
      {"W", "W"},
      {"Cmd++", "Ctrl++"},
      {"Ctrl+Cmd+X", "Ctrl+X"},
      {"Cmd+Nope", "Ctrl+Nope"},
  };
  for (const auto& [text, want] : shown) EXPECT_EQ(shortcut_display_text(text), want) << text;

  // A layout without "]" shows the key it runs the shortcut with.
  ui::set_layout_key_labels([](Key key) -> std::optional<std::string> {
    if (key == Key::CloseBracket) return "$";
    return std::nullopt;
  });
  EXPECT_EQ(shortcut_display_text("Cmd+Shift+]"), "Shift+Ctrl+$");
  EXPECT_EQ(shortcut_display_text("Cmd+["), "Ctrl+[");
  EXPECT_EQ(shortcut_display_text("Cmd+S"), "Ctrl+S");
  ui::set_layout_key_labels(nullptr);
  EXPECT_EQ(shortcut_display_text("Cmd+]"), "Ctrl+]");

  // The French interface names the keys as French keyboards print them.
  set_french_interface(true);
  const std::pair<std::string_view, std::string_view> french[] = {{"Delete", "Suppr"},
                                                                  {"Cmd+Return", "Ctrl+Entr\u00e9e"},
                                                                  {"Cmd+Shift+S", "Shift+Ctrl+S"},
                                                                  {"Tab", "Tab"}};
  for (const auto& [text, want] : french) EXPECT_EQ(shortcut_display_text(text), want) << text;
  set_french_interface(false);
  EXPECT_EQ(shortcut_display_text("Delete"), "Delete");
}

class DispatchTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  DispatchTest() {
    command("file.save");
    command("edit.clear", json::Value(json::Object{}), "Delete");
    command("edit.copy", json::Value(obj({{"text", "abc"}})), "Cmd+C");
    command("tool.select");
    std::size_t doc = open_document();
    engine.docs[doc].path = "/w/saved.kvbe";
  }
  static KeyEvent press(Key key, bool ctrl = false, bool shift = false, bool alt = false) {
    KeyEvent e;
    e.key = key;
    e.modifiers.ctrl = e.modifiers.command = ctrl;
    e.modifiers.shift = shift;
    e.modifiers.alt = alt;
    return e;
  }
  void keys(std::vector<KeyEvent> events, bool focused = false) { dispatch_key_events(app, events, focused); }
};

TEST_F(DispatchTest, CtrlSSavesUnlessAFieldOrADialogHasTheKeys) {
  KeyEvent release = press(Key::S, true);
  release.pressed = false;
  KeyEvent repeat = press(Key::S, true);
  repeat.repeat = true;
  keys({press(Key::S, true), release, repeat});
  EXPECT_EQ(calls_of("file.save").size(), 1u);  // a release and a repeat run nothing

  keys({press(Key::S, true)}, /*focused=*/true);
  app.open_dialog = OpenDialog{"print", json::Object{}};
  keys({press(Key::S, true)});
  app.open_dialog.reset();
  app.palette_query = "";
  keys({press(Key::S, true)});
  app.palette_query.reset();
  EXPECT_EQ(calls_of("file.save").size(), 1u);

  app.state.shortcuts["app.save"] = "";  // no shortcut any more
  keys({press(Key::S, true)});
  EXPECT_EQ(calls_of("file.save").size(), 1u);
  app.state.shortcuts["app.save"] = "Cmd+Alt+J";
  keys({press(Key::J, true, false, true)});
  EXPECT_EQ(calls_of("file.save").size(), 2u);
}

TEST_F(DispatchTest, PlainKeysSelectToolsAndDeleteNeverClears) {
  keys({press(Key::W)});
  EXPECT_EQ(app.state.screenMode, ScreenMode::Preview);
  keys({press(Key::Delete)});
  EXPECT_TRUE(calls_of("edit.clear").empty());
  keys({press(Key::P, false, true)});  // Shift+P: the page tool
  ASSERT_EQ(calls_of("tool.select").size(), 1u);
  EXPECT_EQ(calls_of("tool.select")[0], obj({{"tool", "page"}}));
  keys({press(Key::C, true)});
  EXPECT_EQ(calls_of("edit.copy").size(), 1u);
  EXPECT_EQ(app.pending_clipboard_text, std::optional<std::string>("abc"));
}

// While typing, a press that typed a character is text: AltGr comes as
// Ctrl+Alt on Windows layouts, and its "@" must not also run Ctrl+Alt+J.
TEST_F(DispatchTest, WhileTypingAKeyThatTypedRunsNoShortcut) {
  app.state.shortcuts["app.save"] = "Cmd+Alt+J";
  engine.tool = create_tool("type");
  engine.docs[0].selection.text = TextSelection{};
  KeyEvent altgr = press(Key::J, true, false, true);
  altgr.typed = "@";
  keys({altgr});
  EXPECT_TRUE(calls_of("file.save").empty());
  keys({press(Key::J, true, false, true)});
  EXPECT_EQ(calls_of("file.save").size(), 1u);
}

// In a story, Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste the text
// selection; Paste in Place stays an objects' command.
TEST_F(DispatchTest, WhileTypingCutCopyAndPasteTakeTheText) {
  command("edit.cut", json::Value(obj({{"text", "xyz"}})), "Cmd+X");
  command("edit.paste", json::Value(), "Cmd+V");
  command("edit.pasteInPlace", json::Value(), "Cmd+Alt+Shift+V");
  engine.tool = create_tool("type");
  engine.docs[0].selection.text = TextSelection{};
  ASSERT_TRUE(tool_edits_text(engine));
  keys({press(Key::C, true)});
  EXPECT_EQ(calls_of("edit.copy").size(), 1u);
  EXPECT_EQ(app.pending_clipboard_text, std::optional<std::string>("abc"));
  keys({press(Key::X, true)});
  EXPECT_EQ(calls_of("edit.cut").size(), 1u);
  EXPECT_EQ(app.pending_clipboard_text, std::optional<std::string>("xyz"));
  keys({press(Key::V, true)});
  EXPECT_EQ(calls_of("edit.paste").size(), 1u);
  // Paste in Place pastes at the caret as its menu entry does.
  keys({press(Key::V, true, true, true)});
  EXPECT_EQ(calls_of("edit.pasteInPlace").size(), 1u);
}

TEST_F(DispatchTest, EscapeReturnsToTheSelectionTool) {
  set_tool(engine, "pen");
  keys({press(Key::Escape)});
  ASSERT_EQ(calls_of("tool.select").size(), 1u);
  EXPECT_EQ(calls_of("tool.select")[0], obj({{"tool", "selection"}}));
  set_tool(engine, "selection");
  keys({press(Key::Escape)});
  EXPECT_EQ(calls_of("tool.select").size(), 1u);
}

TEST_F(DispatchTest, TheFramesKeyEventsAreRead) {
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGui::SetCurrentContext(ctx);
  // A press and its release in one frame: the press still counts.
  KeyEvent release = press(Key::S, true);
  release.pressed = false;
  ui::set_frame_key_events(*ctx, {press(Key::S, true), release});
  dispatch_shortcuts(app, *ctx);
  EXPECT_EQ(calls_of("file.save").size(), 1u);
  ImGui::DestroyContext(ctx);
}

// Escape closes the pick list on top before the tool or a shortcut sees
// it (the Type tool's caret stays in the story); with no popup open it
// reaches the tool as before; a modal keeps it for its own answer.
TEST_F(DispatchTest, EscapeClosesTheTopPopupFirst) {
  ui::testing::UiTestContext ui(false);
  set_tool(engine, "pen");
  const auto frame = [&](std::vector<KeyEvent> events, const char* open, bool modal = false) {
    ui.begin_frame();
    ui::set_frame_key_events(ui.ctx(), std::move(events));
    dispatch_shortcuts(app, ui.ctx());
    if (open != nullptr && !ImGui::IsPopupOpen(open) && modal) ImGui::OpenPopup(open);
    const bool shown = open != nullptr && (modal ? ImGui::BeginPopupModal(open) : ImGui::BeginPopup(open));
    if (shown) {
      ImGui::TextUnformatted("a row");
      ImGui::EndPopup();
    }
    ui.end_frame();
    return shown;
  };
  frame({press(Key::Escape)}, nullptr);
  EXPECT_EQ(calls_of("tool.select").size(), 1u);

  ui.begin_frame();
  ImGui::OpenPopup("pick list");
  ui.end_frame();
  EXPECT_TRUE(frame({}, "pick list"));
  EXPECT_FALSE(frame({press(Key::Escape)}, "pick list"));
  EXPECT_TRUE(ui::frame_key_events(ui.ctx()).empty());
  EXPECT_EQ(calls_of("tool.select").size(), 1u);

  EXPECT_TRUE(frame({}, "question", true));
  EXPECT_TRUE(frame({press(Key::Escape)}, "question", true));
  EXPECT_EQ(ui::frame_key_events(ui.ctx()).size(), 1u);
}

// A dialog's drop-down open above it: Escape closes the list, and neither
// the dialog nor the toolkit's key state sees the press.
TEST_F(DispatchTest, EscapeInADialogsListClosesTheListOnly) {
  ui::testing::UiTestContext ui(false);
  ImGuiIO& io = ImGui::GetIO();
  for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
  app.open_dialog = OpenDialog{"findChange", json::Object{}};
  bool list_open = false, cancelled = false;
  const auto frame = [&](bool escape, bool open_list) {
    io.KeysDown[ImGuiKey_Escape] = escape;
    ui.begin_frame();
    ui::set_frame_key_events(ui.ctx(),
                             escape ? std::vector<KeyEvent>{press(Key::Escape)} : std::vector<KeyEvent>{});
    dispatch_shortcuts(app, ui.ctx());
    if (!ImGui::IsPopupOpen("dialog")) ImGui::OpenPopup("dialog");
    if (ImGui::BeginPopupModal("dialog")) {
      if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) cancelled = true;
      if (open_list) ImGui::OpenPopup("list");
      list_open = ImGui::BeginPopup("list");
      if (list_open) {
        ImGui::TextUnformatted("Document");
        ImGui::EndPopup();
      }
      ImGui::EndPopup();
    }
    ui.end_frame();
  };
  frame(false, false);
  frame(false, true);
  frame(false, false);
  ASSERT_TRUE(list_open);
  frame(true, false);
  EXPECT_FALSE(list_open);
  EXPECT_FALSE(cancelled);
  EXPECT_TRUE(app.open_dialog.has_value());
  frame(false, false);
  // With the list closed, Escape is the dialog's again.
  frame(true, false);
  EXPECT_FALSE(app.open_dialog.has_value());
}

}  // namespace
}  // namespace pm
