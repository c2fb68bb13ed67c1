#include "ui/panels/table/table_panel.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "doc/styles.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/panels/table_sections.h"
#include "ui/shared/panel_support.h"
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
      test::find_hovered(ui, test::spin_edit_id("tp_hdr"), ImVec2(10, 10), ImVec2(400, 590), body);
  ASSERT_TRUE(at);
  test::type_into_at(ui, *at, "-3", body);
  const auto calls = calls_of("table.options");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(test::answer(calls[0]), R"({"headerRows":0})");
}

// A table of five rows and one column, id 77, whose target cell has no
// insets; the document adds a table style and a cell style to its own.
class TablePanelGridsTest : public TablePanelTest {
 protected:
  TablePanelGridsTest() {
    command("table.get", obj({{"table", 77},
                              {"rows", json::Value(json::Array{obj({}), obj({}), obj({}), obj({}), obj({})})},
                              {"columns", json::Value(json::Array{obj({{"width", 72}})})},
                              {"range", obj({{"r0", 0}, {"c0", 0}})},
                              {"cells", json::Value(json::Array{obj({{"row", 0}, {"col", 0}})})},
                              {"style", "Grid"}}));
    for (const char* id : {"table.deleteRow", "table.setCell", "style.table.apply", "style.cell.apply",
                           "style.table.create", "style.cell.create"})
      command(id);
    open_document(1);
    Document d = *engine.docs[0].document;
    for (const char* name : {"Grid"}) {
      TableStyle t;
      t.name = name;
      make_mut(d.styles).table.push_back(t);
    }
    for (const char* name : {"Head Cell"}) {
      CellStyle c;
      c.name = name;
      make_mut(d.styles).cell.push_back(c);
    }
    engine.docs[0].document = share(std::move(d));
    props::install_control_rect_recorder([this](std::string_view salt, ImVec2 min, ImVec2 max) {
      rects_[std::string(salt)] = ImRect(min, max);
    });
  }
  std::size_t doc_table_styles() const { return engine.docs[0].document->styles->table.size(); }
  std::size_t doc_cell_styles() const { return engine.docs[0].document->styles->cell.size(); }
  ~TablePanelGridsTest() override { props::install_control_rect_recorder({}); }
  // The centre of the control of that salt, as last drawn.
  ImVec2 centre_of(const std::string& salt) {
    ui.frames(3, [&] { show_table_panel(app); });
    const auto it = rects_.find(salt);
    EXPECT_NE(it, rects_.end()) << salt;
    return it == rects_.end() ? ImVec2(-100, -100) : it->second.GetCenter();
  }
  void type_into_control(const std::string& salt, std::string_view text) {
    test::type_into_at(ui, centre_of(salt), text, [&] { show_table_panel(app); });
  }
  std::map<std::string, ImRect> rects_;
};

TEST_F(TablePanelGridsTest, RowsAndInsetsGridsSendTheirCommands) {
  type_into_control("tp_rows", "2");
  const auto deleted = calls_of("table.deleteRow");
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(test::answer(deleted[0]), R"({"rows":[2,4],"table":77})");
  // A cell without insets shows 4 on every side; a negative one is sent as 0.
  type_into_control("tp_inset2", "-3");
  const auto set = calls_of("table.setCell");
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(test::answer(set[0]), R"({"insets":[4.0,4.0,0.0,4.0]})");
}

TEST_F(TablePanelGridsTest, StyleDropDownsListTheDocumentsStylesAndApplyToTheTable) {
  auto body = [&] { show_table_panel(app); };
  ui.frame(body);
  for (const auto& [kind, command_id, sent] :
       {std::tuple{"table", "style.table.apply", R"({"name":"Grid","table":77})"},
        std::tuple{"cell", "style.cell.apply", R"({"name":"Head Cell","table":77})"}}) {
    SCOPED_TRACE(kind);
    ui.click(centre_of(std::string("tp_style") + kind), body);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ASSERT_FALSE(g.OpenPopupStack.empty());
    ui.frames(2, body);  // the list sizes itself to its entries
    ASSERT_FALSE(g.OpenPopupStack.empty());
    ImGuiWindow* popup = g.OpenPopupStack.back().Window;
    ASSERT_TRUE(popup);
    EXPECT_GE(popup->Size.x, 130);
    // The rows of the list, top to bottom: the last is the style added last.
    std::vector<std::pair<ImGuiID, ImVec2>> rows;
    for (float y = popup->Pos.y; y < popup->Pos.y + popup->Size.y; y += 4) {
      ui.move_to(ImVec2(popup->Pos.x + 20, y));
      ui.frame(body);
      if (g.HoveredId != 0 && (rows.empty() || rows.back().first != g.HoveredId))
        rows.emplace_back(g.HoveredId, ImVec2(popup->Pos.x + 20, y + 2));
    }
    ASSERT_EQ(rows.size(), kind == std::string("table") ? doc_table_styles() : doc_cell_styles());
    const std::optional<ImVec2> row = rows.back().second;
    ASSERT_TRUE(row);
    ui.click(*row, body);
    const auto calls = calls_of(command_id);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(test::answer(calls[0]), sent);
    EXPECT_TRUE(g.OpenPopupStack.empty()) << "a pick closes the list";
  }
}

// Each plus button works (they once shared one id, and neither took a
// click) and proposes the first style name, the same in both interfaces.
TEST_F(TablePanelGridsTest, EachNewStyleButtonTakesItsClick) {
  auto body = [&] { show_table_panel(app); };
  for (const bool french : {false, true}) {
    app.french = french;
    ui.click(centre_of("tp_newtable"), body);
    ui.click(centre_of("tp_newcell"), body);
  }
  EXPECT_EQ(calls_of("style.table.create"), (std::vector<json::Value>(2, obj({{"name", "Table Style 1"}}))));
  EXPECT_EQ(calls_of("style.cell.create"),
            (std::vector<json::Value>(2, obj({{"fromSelection", true}, {"name", "Cell Style 1"}}))));
}

}  // namespace
}  // namespace pm
