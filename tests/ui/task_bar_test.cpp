#include "ui/bars/task_bar.h"

#include <gtest/gtest.h>

#include "base/json/writer.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "ui/app_state.h"
#include "ui/bars/task_bar_body.h"
#include "ui/panels/properties/properties_panel.h"
#include "ui/widgets/widgets.h"
#include "ui_commands_fixture.h"
#include "ui_finder.h"

namespace pm {
namespace {

using test::obj;

TEST(TaskBarPlacement, BelowAboveAndWithinTheCanvas) {
  const ImVec4 canvas(100, 50, 1100, 850);
  // Centred below the selection.
  EXPECT_EQ(task_bar_position(ImVec4(500, 200, 700, 300), canvas, 420).x, 390);
  EXPECT_EQ(task_bar_position(ImVec4(500, 200, 700, 300), canvas, 420).y, 314);
  // Near the bottom: above it.
  EXPECT_EQ(task_bar_position(ImVec4(500, 700, 700, 820), canvas, 420).y, 650);
  // Taller than the canvas: 8 points below the canvas top.
  EXPECT_EQ(task_bar_position(ImVec4(500, 0, 700, 900), canvas, 420).y, 58);
  // At the far left: 8 points from the canvas edge.
  EXPECT_EQ(task_bar_position(ImVec4(0, 200, 20, 300), canvas, 420).x, 108);
  // A canvas less than 48 points high.
  EXPECT_EQ(task_bar_position(ImVec4(500, 10, 700, 30), ImVec4(100, 0, 1100, 40), 420).y, -4);
}

class TaskBarTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  TaskBarTest() {
    command("type.char");
    command("type.selectionAttrs",
            obj({{"chars", obj({{"size", 12}, {"fill", "[Black]"}})}, {"para", obj({})}}));
    open_document(1);
    ImGui::GetIO().DisplaySize = ImVec2(1200, 400);
  }
  void size_to(std::string_view typed) {
    auto body = [&] { show_task_bar(app, true); };
    ui.frame(body);
    const std::optional<ImVec2> at =
        test::find_hovered(ui, test::spin_edit_id("tb_size"), ImVec2(10, 10), ImVec2(1000, 40), body);
    ASSERT_TRUE(at);
    test::type_into_at(ui, *at, typed, body);
  }
  test::WidgetHarness ui;
};

TEST_F(TaskBarTest, SizesAreHeldToTheirRange) {
  size_to("2000");
  size_to("0");
  const auto calls = calls_of("type.char");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(test::answer(calls[0]), R"({"attrs":{"size":1296}})");
  EXPECT_EQ(test::answer(calls[1]), R"({"attrs":{"size":0.1}})");
}

TEST_F(TaskBarTest, TheStripShowsTheTextBarForOneTextFrameOrWhenAskedFor) {
  Document& d = make_mut(engine.docs[0].document);
  std::vector<Id> frames;
  for (double y : {36.0, 200.0})
    frames.push_back(new_text_frame(d, SpreadList::Doc, 0, Rect{36, y, 200, y + 100}, std::nullopt, "text",
                                    para_format_default())
                         ->first);
  struct Case {
    std::size_t selected;
    bool text_flag;
    bool text_bar;
  };
  for (const Case c :
       {Case{1, false, true}, Case{2, false, false}, Case{2, true, true}, Case{0, false, false}}) {
    engine.docs[0].selection.items.assign(frames.begin(), frames.begin() + long(c.selected));
    const std::size_t before = calls_of("type.selectionAttrs").size();
    ui.frame([&] { task_bar_strip(app, IM_COL32_WHITE, c.text_flag); });
    // Only the text bar asks for the selection's text attributes.
    EXPECT_EQ(calls_of("type.selectionAttrs").size() > before, c.text_bar) << c.selected << c.text_flag;
  }
}

// The bar's Text Frame Options button opens the dialog with its start
// values, in the document's unit, as the menu does (it opened with none).
TEST_F(TaskBarTest, TextFrameOptionsOpensWithItsStartValues) {
  sync_interface_language(app);  // English
  Document& d = make_mut(engine.docs[0].document);
  d.settings.horizontalUnits = Unit::Millimeters;
  const Id frame = new_text_frame(d, SpreadList::Doc, 0, Rect{36, 36, 200, 136}, std::nullopt, "text",
                                  para_format_default())
                       ->first;
  engine.docs[0].selection.items = {frame};
  std::optional<ImVec2> button;
  install_icon_painter([&](ImDrawList&, ImVec2 min, ImVec2 max, std::string_view name, ImU32) {
    if (name == "frame-options") button = ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2);
  });
  auto body = [&] { task_bar_strip(app, IM_COL32_WHITE, false); };
  ui.frame(body);
  install_icon_painter(nullptr);
  ASSERT_TRUE(button);
  ui.click(*button, body);
  ASSERT_TRUE(app.open_dialog);
  EXPECT_EQ(app.open_dialog->dialog, "textFrameOptions");
  EXPECT_EQ(json::to_compact(app.open_dialog->values),
            R"({"columns":1,"gutter":"4.233 mm","inset":"0 mm","verticalJustification":"top"})");
}

TEST_F(TaskBarTest, ListOptionsOpensTheParagraphPanelInPlaceOfAnother) {
  app.state.openPanel = "stroke";
  auto body = [&] { paragraph_list_options_button(app); };
  ui.frame(body);
  ui.click(ImVec2(10 + 8 + 33, 20), body);
  EXPECT_EQ(app.state.openPanel, std::optional<std::string>("paragraph"));
}

}  // namespace
}  // namespace pm
