// The small pieces the panels share with the canvas, the menus, the
// automation channel and the about box.

#include "ui/shared/panel_pieces.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/json/writer.h"
#include "compose/composed.h"
#include "ui/dialogs/interface/credits_table.h"
#include "ui/records/ui_records.h"
#include "ui/shared/menu_tables.h"
#include "ui/widgets/widgets.h"
#include "widget_harness.h"

namespace pm {
namespace {

CommandCatalogEntry catalogue_entry(std::string id, bool enabled) {
  CommandCatalogEntry e;
  e.id = std::move(id);
  e.label = "Label";
  e.enabled = enabled;
  if (!enabled) e.disabled_reason = "no document open";
  return e;
}

TEST(CatalogueEntriesToJson, OneValuePerEntryInOrder) {
  EXPECT_EQ(json::to_compact(catalogue_entries_to_json({})), "[]");
  const json::Value v = catalogue_entries_to_json(
      {catalogue_entry("a.one", true), catalogue_entry("b.two", false), catalogue_entry("c.three", true)});
  ASSERT_EQ(v.as_array().size(), 3u);
  EXPECT_EQ(v.as_array()[0].find("id")->as_string(), "a.one");
  EXPECT_EQ(v.as_array()[1].find("disabled_reason")->as_string(), "no document open");
  EXPECT_FALSE(v.as_array()[2].find("disabled_reason"));
}

TEST(UnionOfRects, GrowsToHoldEveryRectangleAndNeverTakesANaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Rect start;
    std::vector<Rect> list;
    Rect expected;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {}, {0, 0, 10, 10}},
      {{0, 0, 10, 10}, {{5, -2, 8, 4}, {-1, 3, 2, 12}}, {-1, -2, 10, 12}},
      {{0, 0, 10, 10}, {{nan, 1, 11, 9}}, {0, 0, 11, 10}},
      {{nan, 0, 10, 10}, {{3, 1, 4, 9}}, {3, 0, 10, 10}},
  };
  for (const Case& c : cases) EXPECT_EQ(union_of_rects(c.start, c.list), c.expected);
}

TEST(ShortcutConflicts, ExactBytesOtherCommandsInListOrder) {
  const std::vector<std::pair<std::string, std::string>> pairs{{"type.bold", "Cmd+J"},
                                                               {"self", "Cmd+J"},
                                                               {"x.shift", "Cmd+Shift+J"},
                                                               {"x.lower", "cmd+j"},
                                                               {"view.fit", "Cmd+J"}};
  EXPECT_EQ(shortcut_conflicts("self", std::string("Cmd+J"), pairs),
            (std::vector<std::string>{"type.bold", "view.fit"}));
  EXPECT_TRUE(shortcut_conflicts("self", std::nullopt, pairs).empty());
  EXPECT_TRUE(shortcut_conflicts("type.bold", std::string("Cmd+K"), pairs).empty());
}

TEST(TakeObjectMenu, ReleasesTheMenusBeforeAndLeavesTheRest) {
  std::vector<Menu> menus;
  for (const char* title : {"File", "Edit", "Layout", "Type", "Object", "Table", "View", "Window", "Help"}) {
    Menu m;
    m.title = title;
    m.items.push_back(MenuItem::separator());
    menus.push_back(std::move(m));
  }
  const auto object = take_object_menu(menus);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->first, "Object");
  EXPECT_EQ(object->second.size(), 1u);
  ASSERT_EQ(menus.size(), 4u);
  EXPECT_EQ(menus.front().title, "Table");
  EXPECT_FALSE(take_object_menu(menus));
}

TEST(TextRangeQuads, OneQuadPerRangeFromAscentToDescent) {
  ComposedLine line;
  line.baseline = 100;
  line.ascent = 8;
  line.descent = 3;
  std::vector<TextQuad> out;
  text_range_quads({}, line, out);
  EXPECT_TRUE(out.empty());
  text_range_quads({{10, 40}, {60, 75}}, line, out);
  ASSERT_EQ(out.size(), 2u);
  const TextQuad first{Point{10, 92}, Point{40, 92}, Point{40, 103}, Point{10, 103}};
  const TextQuad second{Point{60, 92}, Point{75, 92}, Point{75, 103}, Point{60, 103}};
  EXPECT_EQ(out[0], first);
  EXPECT_EQ(out[1], second);
}

TEST(DropdownPopupBody, AtLeastTheButtonsWidthScrollingOnlyPastItsHeight) {
  struct Case {
    int rows;
    bool scrolls;
  };
  for (const Case c : {Case{30, true}, Case{3, false}}) {
    test::WidgetHarness ui;
    float width = 0, height = 0, scroll_max = 0;
    auto body = [&] {
      dropdown_button("Style", 150, [&] {
        for (int i = 0; i < c.rows; ++i)
          ImGui::Selectable(("row " + std::to_string(i)).c_str(), false, 0, ImVec2(0, 21));
        width = ImGui::GetWindowWidth();
        height = ImGui::GetWindowHeight();
        scroll_max = ImGui::GetScrollMaxY();
        return 0;
      });
    };
    ui.frame(body);
    ui.click(ImVec2(60, 20), body);
    ui.frames(3, body);
    EXPECT_GE(width, 150) << c.rows;
    EXPECT_LE(height, 320) << c.rows;
    EXPECT_EQ(scroll_max > 0, c.scrolls) << c.rows;
    if (!c.scrolls) {
      EXPECT_LT(height, 3 * 21 + 40) << "the area shrinks to the list";
    }
  }
}

TEST(CreditsTable, HeaderMarksAndClicks) {
  CreditsViewState s;
  s.sort_column = 1;
  s.ascending = false;
  EXPECT_EQ(credits_header_text(1, s), "PRs \u25bc");
  for (std::size_t c : {0u, 2u, 4u, 9u})
    EXPECT_EQ(credits_header_text(c, s).find("\u25b2"), std::string::npos);
  EXPECT_EQ(credits_header_text(4, s), "\u2212LOC");
  credits_header_clicked(s, 1);
  EXPECT_EQ(credits_header_text(1, s), "PRs \u25b2");
  credits_header_clicked(s, 9);
  EXPECT_EQ(s.sort_column, 9);
  EXPECT_TRUE(s.ascending);
  credits_header_clicked(s, 4);
  EXPECT_EQ(s.sort_column, 4);
  EXPECT_FALSE(s.ascending);
}

TEST(CreditsTable, NumberDateAndNameForms) {
  struct Delta {
    std::uint64_t added, deleted;
    const char* shown;
  };
  for (const Delta d :
       {Delta{1234567, 1234568, "\u22121"}, Delta{5, 5, "+0"}, Delta{1000, 0, "+1,000"},
        Delta{0, std::numeric_limits<std::uint64_t>::max(), "\u221218,446,744,073,709,551,615"}})
    EXPECT_EQ(credits_signed_delta(d.added, d.deleted), d.shown);
  EXPECT_EQ(credits_date("2024-03-05T09:30:00Z"), "2024-03-05");
  EXPECT_EQ(credits_date(""), "\u2014");
  EXPECT_EQ(credits_date("2024-03-05"), "2024-03-05");
  EXPECT_EQ(credits_date("2024-03-0\u00e9x"), "2024-03-0\u00e9x");  // the 11th byte is inside é

  CreditsEntry e;
  e.handle = "ada";
  e.name_b = "Ada L.";
  e.merged_prs = 1000;
  e.commits = 12;
  e.lines_added = 1000;
  e.first_commit = "2024-03-05T09:30:00Z";
  EXPECT_EQ(credits_shown_name(e, 0), "@ada");
  EXPECT_EQ(credits_shown_name(e, 1), "@ada");
  EXPECT_EQ(credits_shown_name(e, 2), "Ada L.");
  EXPECT_EQ(credits_hover_text(e),
            "@ada: 1000 PRs, 12 commits, +1,000 / \u22120 lines (\u0394 +1,000), +0 / \u22120 binary assets, "
            "2024-03-05 \u2013 \u2014");
}

TEST(CreditsTable, BodyDrawsAHeaderAndARowPerEntryAndSortsOnAClick) {
  test::WidgetHarness ui;
  CreditsViewState s;
  CreditsEntry a, b;
  a.handle = "a";
  b.handle = "b";
  const std::vector<std::reference_wrapper<const CreditsEntry>> rows{a, b};
  int drawn_rows = 0;
  auto body = [&] {
    if (!ImGui::BeginTable("credits", int(kCreditsColumns))) return;
    show_credits_table_body(s, rows);
    drawn_rows = ImGui::TableGetRowIndex() + 1;
    ImGui::EndTable();
  };
  ui.frame(body);
  EXPECT_EQ(drawn_rows, 3);
  ui.click(ImVec2(20, 18), body);  // the "Name" header
  EXPECT_EQ(s.sort_column, 0);
  EXPECT_TRUE(s.ascending);
}

}  // namespace
}  // namespace pm
