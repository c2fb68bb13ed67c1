// The style list's row context menu against a recording command table:
// which entries a row gets and the command each sends.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <map>
#include <string>

#include "doc/document.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/panels/properties/small_panels.h"
#include "ui/shared/panel_support.h"
#include "ui/shared/style_pieces.h"
#include "ui_commands_fixture.h"
#include "widget_harness.h"

namespace pm {
namespace {

class StyleRowMenuTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  StyleRowMenuTest() {
    command("type.selectionAttrs", *json::parse(R"({"paragraphStyle":"Heads/H1","paraOverrides":0})"));
    for (const char* id : {"style.paragraph.apply", "style.breakLink", "style.group"}) command(id);
    open_document();
    Document& doc = make_mut(engine.docs[*engine.active].document);
    for (const char* name : {"Body", "Heads/H1", "Heads/H2", "Notes/Small"}) {
      ParagraphStyle s;
      s.name = name;
      make_mut(doc.styles).paragraph.push_back(s);
    }
    props::install_control_rect_recorder([this](std::string_view salt, ImVec2 min, ImVec2 max) {
      rects[std::string(salt)] = ImRect(min, max);
    });
  }
  ~StyleRowMenuTest() override { props::install_control_rect_recorder({}); }

  void body() { show_style_list(app, true); }
  void draw() {
    rects.clear();
    ui.frame([&] { body(); });
  }
  // Opens the row's menu with a secondary click.
  void open_menu(const std::string& style) {
    draw();
    ASSERT_TRUE(rects.count("style:" + style)) << style;
    ui.move_to(rects["style:" + style].GetCenter());
    draw();
    ImGui::GetIO().MouseDown[1] = true;
    draw();
    ImGui::GetIO().MouseDown[1] = false;
    draw();
    draw();
  }
  void click(const std::string& salt) {
    ASSERT_TRUE(rects.count(salt)) << salt;
    ui.click(rects[salt].GetCenter(), [&] { body(); });
  }
  std::string sent() const {
    std::string out;
    for (const test::RecordedCall& c : test::fake_calls())
      if (c.id != "type.selectionAttrs") out += c.id + " " + json::to_compact(c.args) + ";";
    return out;
  }

  test::WidgetHarness ui;
  std::map<std::string, ImRect> rects;
};

TEST_F(StyleRowMenuTest, EntriesFollowTheRow) {
  struct Case {
    std::string style;
    bool break_link;
    bool move;
  };
  for (const Case& c :
       {Case{"Heads/H1", true, true}, Case{"Body", false, true}, Case{"[Basic Paragraph]", false, false}}) {
    open_menu(c.style);
    EXPECT_TRUE(rects.count("Apply")) << c.style;
    EXPECT_EQ(rects.count("Break Link to Style") > 0, c.break_link) << c.style;
    EXPECT_EQ(rects.count("Move to Group") > 0, c.move) << c.style;
    ui.move_to(ImVec2(790, 590));
    ui.click(ImVec2(790, 590), [&] { body(); });  // a click elsewhere closes it
  }
}

TEST_F(StyleRowMenuTest, ApplyAndBreakLinkSendTheirCommands) {
  open_menu("Heads/H1");
  click("Apply");
  EXPECT_EQ(sent(), R"(style.paragraph.apply {"name":"Heads/H1"};)");
  draw();
  EXPECT_FALSE(rects.count("Apply")) << "the menu closed";
  test::fake_calls().clear();
  open_menu("Heads/H1");
  click("Break Link to Style");
  EXPECT_EQ(sent(), R"(style.breakLink {"kind":"paragraph"};)");
}

TEST_F(StyleRowMenuTest, MoveToGroupOffersTheOtherGroupsAndANewOne) {
  open_menu("Heads/H1");
  ui.move_to(rects["Move to Group"].GetCenter());
  draw();
  draw();
  EXPECT_TRUE(rects.count("[No Group]"));
  EXPECT_TRUE(rects.count("group:Notes"));
  EXPECT_FALSE(rects.count("group:Heads")) << "the style's own group is left out";
  click("group:Notes");
  EXPECT_EQ(sent(), R"(style.group {"group":"Notes","kind":"paragraph","names":["Heads/H1"]};)");

  // A new group typed with spaces around it goes without them.
  test::fake_calls().clear();
  open_menu("Body");
  ui.move_to(rects["Move to Group"].GetCenter());
  draw();
  draw();
  EXPECT_FALSE(rects.count("[No Group]")) << "Body is in no group";
  EXPECT_TRUE(rects.count("group:Heads"));
  ui.click(rects["new_style_group"].GetCenter(), [&] { body(); });
  ui.type("  Team  ");
  draw();
  ui.press(ImGuiKey_Enter, [&] { body(); });
  EXPECT_EQ(sent(), R"(style.group {"group":"Team","kind":"paragraph","names":["Body"]};)");
}

TEST_F(StyleRowMenuTest, ADoubleClickOnAParagraphStyleOpensItsOptions) {
  draw();
  ASSERT_TRUE(rects.count("style:Body"));
  click("style:Body");
  EXPECT_FALSE(app.open_dialog) << "one click only applies";
  click("style:Body");
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->dialog, "paragraphStyleOptions");
  EXPECT_EQ(dialog_field_text(app.open_dialog->values, "name"), "Body");
}

}  // namespace
}  // namespace pm
