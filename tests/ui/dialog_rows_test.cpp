// Rows drawn inside dialogs and panels: the contents levels of the Table of
// Contents dialog and the colour panel's colour modes.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/json/writer.h"
#include "ui/dialogs/color/color_dialogs.h"
#include "ui/dialogs/styles/toc_levels.h"
#include "ui/i18n/translate.h"
#include "ui/widgets/color_value_panel.h"
#include "widget_harness.h"

namespace pm {
namespace {

// The points of `ui` inside [from, to] where a new item is hovered, scanning
// rows `step` apart left to right: one per item, in reading order.
template <class Body>
std::vector<ImVec2> hovered_items(test::WidgetHarness& ui, ImVec2 from, ImVec2 to, float step, Body&& body) {
  std::vector<ImVec2> out;
  ImGuiID last = 0;
  std::vector<ImGuiID> seen;
  for (float y = from.y; y <= to.y; y += step)
    for (float x = from.x; x <= to.x; x += step) {
      ui.move_to(ImVec2(x, y));
      ui.frame(body);
      const ImGuiID id = ImGui::GetCurrentContext()->HoveredId;
      if (id == 0 || id == last || std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
      last = id;
      seen.push_back(id);
      out.push_back(ImVec2(x + 1, y + 1));
    }
  return out;
}

TEST(TocLevelsRows, LevelsAreWholeNumbersAndAChoiceStoresOne) {
  struct Case {
    json::Value stored;
    std::uint64_t level;
  };
  const Case cases[] = {{json::Value(std::uint64_t(1)), 1},
                        {json::Value("2"), 0},
                        {json::Value(1.0), 0},
                        {json::Value(std::int64_t(-1)), 0},
                        {json::Value(std::uint64_t(5)), 5}};
  for (const Case& c : cases) EXPECT_EQ(toc_level_of(c.stored), c.level) << json::to_compact(c.stored);

  json::Object levels;
  levels["Body"] = json::Value("x");
  levels["Head"] = json::Value(std::uint64_t(1));
  bool changed = false;
  test::WidgetHarness ui;
  auto body = [&] {
    if (ImGui::BeginTable("kv_toc_levels", 2, ImGuiTableFlags_SizingFixedFit)) {
      toc_levels_rows(levels, changed);
      ImGui::EndTable();
    }
  };
  ui.frame(body);
  // Rows in key order: "Body" then "Head", four choices each.
  const std::vector<ImVec2> items = hovered_items(ui, ImVec2(10, 10), ImVec2(300, 60), 3, body);
  ASSERT_EQ(items.size(), 8u);
  EXPECT_FALSE(changed);
  ui.click(items[2], body);  // "2" of "Body"
  EXPECT_TRUE(changed);
  EXPECT_EQ(json::to_compact(json::Value(levels)), R"({"Body":2,"Head":1})");
  ui.click(items[4], body);  // "—" of "Head"
  EXPECT_EQ(json::to_compact(json::Value(levels)), R"({"Body":2,"Head":0})");
}

TEST(ColorModeOptionList, LabCmykRgbInThatOrderAndAChoiceSetsTheMode) {
  int mode = 0;  // CMYK
  bool chosen = false;
  test::WidgetHarness ui;
  auto body = [&] { chosen = color_mode_option_list(mode) || chosen; };
  ui.frame(body);
  const std::vector<ImVec2> rows = hovered_items(ui, ImVec2(20, 10), ImVec2(20, 80), 2, body);
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& [row, expected] : {std::pair{0, 2}, std::pair{2, 1}, std::pair{1, 0}}) {
    ui.click(rows[std::size_t(row)], body);
    EXPECT_EQ(mode, expected) << row;
  }
  EXPECT_TRUE(chosen);
}

// The Search box of Find/Change names its scopes in French as labels, not
// as the lower-case words they are sent as.
TEST(FindChangeScopes, FrenchLabels) {
  for (const auto& [en, fr] : {std::pair{"document", "Document"}, std::pair{"story", "Article"},
                               std::pair{"selection", "S\u00e9lection"}})
    EXPECT_EQ(translate(en).value_or("(none)"), fr) << en;
}

}  // namespace
}  // namespace pm
