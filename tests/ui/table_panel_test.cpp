#include "ui/panels/table/table_panel.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui_commands_fixture.h"
#include "ui_finder.h"

namespace pm {
namespace {

using test::obj;

class TablePanelTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  test::WidgetHarness ui;
};

TEST_F(TablePanelTest, WithoutATableOnlyTheHintAndCreate) {
  command("table.get", CommandResult(Err(CommandError{})));
  ui.frame([&] { show_table_panel(app); });
  // The hint is all the panel shows; no query error reaches the status line.
  EXPECT_TRUE(app.status_message.empty());
  EXPECT_EQ(calls_of("table.get").size(), 1u);
}

TEST_F(TablePanelTest, HeaderRowsAreWholeAndNeverNegative) {
  EXPECT_EQ(table_row_count_value(-3), 0u);
  EXPECT_EQ(table_row_count_value(2.7), 2u);
  command("table.options");
  command("table.get", obj({{"rows", json::Value(json::Array{obj({}), obj({})})},
                            {"columns", json::Value(json::Array{obj({})})},
                            {"range", obj({{"r0", 0}, {"c0", 0}})},
                            {"headerRows", 1},
                            {"footerRows", 0}}));
  open_document(1);
  auto body = [&] { show_table_panel(app); };
  ui.frame(body);
  const std::optional<ImVec2> at =
      test::find_hovered(ui, test::spin_edit_id("tp_hdr"), ImVec2(10, 10), ImVec2(400, 500), body);
  ASSERT_TRUE(at);
  test::type_into_at(ui, *at, "-3", body);
  const auto calls = calls_of("table.options");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(test::answer(calls[0]), R"({"headerRows":0})");
}

}  // namespace
}  // namespace pm
