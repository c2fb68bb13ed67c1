// Menu entry activation, held input and the Help menu's web addresses.

#include <gtest/gtest.h>

#include "ui/app_state.h"
#include "ui/dialogs/argument_help.h"
#include "ui/input/held_input.h"
#include "ui/shared/web_addresses.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

using test::obj;

class MenuActivateTest : public ::testing::Test, public test::UiCommandsFixture {};

TEST_F(MenuActivateTest, ClipboardCommandsFromAMenu) {
  command("edit.paste");
  command("edit.copy", json::Value(obj({{"text", "abc"}})));
  command("edit.cut", json::Value(obj({{"other", 1}})));
  app.services.read_clipboard = [] {
    ClipboardContent c;
    c.text = "hello";
    return c;
  };
  activate_menu_entry(app, "edit.paste", json::Value());
  activate_menu_entry(app, "edit.paste", json::Object{});  // given arguments: run as they are
  EXPECT_EQ(calls_of("edit.paste"),
            (std::vector<json::Value>{obj({{"text", "hello"}}), json::Value(json::Object{})}));
  activate_menu_entry(app, "edit.copy", json::Value());
  EXPECT_EQ(app.pending_clipboard_text, std::optional<std::string>("abc"));
  // A cut of objects answers no text: the clipboard takes none, so that
  // what another program copied before is no longer pasted.
  activate_menu_entry(app, "edit.cut", json::Value());
  EXPECT_EQ(app.pending_clipboard_text, std::optional<std::string>(""));
}

// Every copy takes the system clipboard (objects as no text); a Paste after
// another program took it and left no text says so to the command, and the
// refusal reaches the status line.
TEST_F(MenuActivateTest, PasteTellsWhetherTheClipboardChangedElsewhere) {
  command("edit.copy", json::Value());  // objects: no text
  command("edit.paste", Err(CommandError::msg("the clipboard holds no text")));
  std::uint64_t taken = 4;
  app.services.clipboard_taken_count = [&] { return taken; };
  app.services.read_clipboard = [] { return ClipboardContent{}; };
  activate_menu_entry(app, "edit.copy", json::Value());
  EXPECT_EQ(app.pending_clipboard_text, std::optional<std::string>(""));
  app.pending_clipboard_text.reset();           // the next frame hands it to the clipboard
  engine.object_clipboard = share(Document{});  // what the copy left
  activate_menu_entry(app, "edit.paste", json::Value());
  ++taken;  // another program copied a picture
  activate_menu_entry(app, "edit.paste", json::Value());
  EXPECT_EQ(calls_of("edit.paste"),
            (std::vector<json::Value>{json::Value(json::Object{}), obj({{"otherContent", true}})}));
  EXPECT_EQ(app.status_message, "the clipboard holds no text");
}

TEST_F(MenuActivateTest, CommandsThatNeedInputOpenTheirDialog) {
  command("demo.optional", json::Value(json::Object{}), std::nullopt, "{where?: above|below, count? (1)}",
          "Insert Rows");
  command("demo.dots", json::Value(json::Object{}), std::nullopt, "{count?}", "Insert Rows\u2026");
  command("demo.required", json::Value(json::Object{}), std::nullopt, "{name, size?: 12}", "Rename");
  command("demo.none", json::Value(json::Object{}), std::nullopt, "{} — nothing to give", "Do It\u2026");
  struct Case {
    std::string_view id;
    bool runs;
  };
  const Case cases[] = {
      {"demo.optional", true}, {"demo.dots", false}, {"demo.required", false}, {"demo.none", true}};
  for (const Case& c : cases) {
    app.open_dialog.reset();
    activate_menu_entry(app, c.id, json::Value());
    EXPECT_EQ(calls_of(c.id).size(), c.runs ? 1u : 0u) << c.id;
    EXPECT_EQ(app.open_dialog.has_value(), !c.runs) << c.id;
    if (!c.runs) {
      EXPECT_EQ(app.open_dialog->dialog, "cmd:" + std::string(c.id));
    }
  }
  activate_menu_entry(app, "object.textFrameOptions", json::Value());
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->dialog, "textFrameOptions");
  activate_menu_entry(app, "No.Such", json::Value());
  EXPECT_EQ(app.status_message, "unknown command `No.Such`");
}

TEST_F(MenuActivateTest, SelectAllNamesTheSpreadInView) {
  command("edit.selectAll");
  open_document(5);  // one page per spread
  app.canvas_rect = ScreenRect{0, 0, 800, 600};
  go_to_page(app, 3);  // page 4, alone on the fourth spread
  activate_menu_entry(app, "edit.selectAll", json::Value());
  ASSERT_EQ(calls_of("edit.selectAll").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("edit.selectAll")[0]), R"({"spread":3})");
}

TEST_F(MenuActivateTest, AnActionThatCannotRunSaysWhy) {
  open_document();
  // The quick contents need heading styles: the command's refusal shows.
  activate_menu_entry(app, "app.quickToc", json::Value());
  EXPECT_EQ(
      app.status_message,
      "invalid parameters for `kestrova.insertToc`: the document has no Heading 1 or Heading 2 paragraph "
      "style (Titre 1, Titre 2)");
}

// Window › Output › Preflight Document shows the findings: the Preflight
// panel comes forward (it makes them on its own thread).
TEST_F(MenuActivateTest, PreflightDocumentOpensThePreflightPanel) {
  command("preflight.run", json::Value(json::Array{}));
  open_document();
  activate_menu_entry(app, "preflight.run", json::Value());
  EXPECT_EQ(app.requested_panel, std::optional<std::string>("preflight"));
  EXPECT_EQ(app.state.openPanel, std::optional<std::string>("preflight"));
}

TEST_F(MenuActivateTest, ACommandThatLeftSomethingOutSaysWhat) {
  const json::Value warned(
      obj({{"warnings", json::Array{json::Value("12 captions were cut at 64 KB or 256 paragraphs")}}}));
  command("demo.warned", warned);
  command("demo.quiet", json::Value(obj({{"warnings", json::Array{}}})));
  activate_menu_entry(app, "demo.warned", json::Value(obj({{"live", true}})));
  EXPECT_EQ(app.status_message, "Warnings: 12 captions were cut at 64 KB or 256 paragraphs");
  activate_menu_entry(app, "demo.quiet", json::Value());
  EXPECT_EQ(app.status_message, "");
  app.state.language = "fr";
  activate_menu_entry(app, "demo.warned", json::Value());
  EXPECT_EQ(app.status_message, "Avertissements : 12 légendes ont été coupées à 64 Ko ou 256 paragraphes");
}

TEST(ArgumentHelp, Parameters) {
  auto names = [](std::string_view help) {
    std::string out;
    for (const HelpParameter& p : parse_argument_help(help))
      out += std::string(p.name) + (p.optional ? "? " : " ");
    return out;
  };
  EXPECT_EQ(names("{where?: above|below, count? (1)}"), "where? count? ");
  EXPECT_EQ(names("{}"), "");
  EXPECT_EQ(names("{rect: [l, t, r, b], spread?}"), "rect spread? ");
  EXPECT_EQ(names("no braces"), "");
}

TEST(HeldInput, OneKeyStrokeOrOnePointerEventPerFrame) {
  Engine engine = engine_new();
  UiApp app(engine);
  ui::KeyEvent a_down{ui::Key::A, true, false, {}};
  ui::KeyEvent a_up{ui::Key::A, false, false, {}};
  ui::KeyEvent b_down{ui::Key::B, true, false, {}};
  app.held_input = {a_down, ui::TextTyped{"a"}, a_up, b_down, ui::PointerButton{5, 6, 0, true, {}}};
  ui::RawInput frame1, frame2, frame3, frame4;
  filter_raw_input(app, frame1);
  EXPECT_EQ(frame1.events, (std::vector<ui::InputEvent>{a_down, ui::TextTyped{"a"}, a_up}));
  filter_raw_input(app, frame2);
  // No release left: everything up to the end, the click included.
  EXPECT_EQ(frame2.events, (std::vector<ui::InputEvent>{b_down, ui::PointerButton{5, 6, 0, true, {}}}));
  app.held_input = {ui::PointerButton{5, 6, 0, true, {}}, ui::PointerButton{5, 6, 0, false, {}}};
  filter_raw_input(app, frame3);
  EXPECT_EQ(frame3.events,
            (std::vector<ui::InputEvent>{ui::PointerMoved{5, 6}, ui::PointerButton{5, 6, 0, true, {}}}));
  filter_raw_input(app, frame4);
  EXPECT_EQ(frame4.events.size(), 2u);
  EXPECT_TRUE(app.held_input.empty());
}

TEST(WebAddresses, OnlyHttpHttpsAndMailtoAreOpened) {
  const std::pair<std::string_view, bool> cases[] = {
      {"https://kestrova.org/apps/tindra", true},
      {"HTTP://example.org", true},
      {"mailto:someone@example.org", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://x.org/a b", false},
      {"https://x.org/$(reboot);x", true},  // one argument: nothing in it runs
      {"--help", false},
      {"mailto:-oProxyCommand=x", false},
      {"https:///etc", false},
      {"", false},
  };
  for (const auto& [url, want] : cases) EXPECT_EQ(is_openable_web_address(url), want) << url;

  Engine engine = engine_new();
  UiApp app(engine);
  app.state.pendingUrls = {"https://kestrova.org", "file:///etc/passwd", "mailto:a@b.org"};
  std::vector<std::string> opened;
  open_pending_urls(app, [&](const std::string& url) { opened.push_back(url); });
  EXPECT_EQ(opened, (std::vector<std::string>{"https://kestrova.org", "mailto:a@b.org"}));
  EXPECT_TRUE(app.state.pendingUrls.empty());
}

}  // namespace
}  // namespace pm
