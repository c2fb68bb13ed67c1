// The Swatches panel's menus against a recording command table: which
// entries each menu offers, the command and arguments of each, the ink list
// read from "ink.list", and the menus closing after a command while the ink
// check boxes leave them open.

#include "ui/panels/swatches/swatch_menus.h"

#include <gtest/gtest.h>

#include "doc/document.h"
#include "engine/engine.h"
#include "panel_probe.h"
#include "popup_probe.h"
#include "ui/app_state.h"
#include "ui/panels/swatches/swatches_panel.h"
#include "ui_commands_fixture.h"
#include "widget_harness.h"

namespace pm {
namespace {

using test::toolkit_label;

class SwatchMenusTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  SwatchMenusTest() {
    for (const char* id : {"object.stroke", "swatch.newColorGroup", "swatch.delete", "swatch.moveToGroup",
                           "swatch.ungroupColorGroup", "ink.options", "object.fill"})
      command(id);
    open_document(1);
    Document& d = make_mut(engine.docs[0].document);
    d.swatches.push_back(Swatch{"Brand Red", SwatchColor{Cmyk{0, 1, 1, 0}, ColorType::Process}});
  }
  const Document& doc() const { return *engine.docs[0].document; }
  const Swatch& swatch(std::string_view name) const {
    for (const Swatch& s : doc().swatches)
      if (s.name == name) return s;
    throw std::runtime_error("no swatch");
  }
  std::string only_call(std::string_view id) const {
    const auto calls = calls_of(id);
    return calls.size() == 1 ? test::answer(calls[0]) : "calls: " + std::to_string(calls.size());
  }

  test::WidgetHarness ui;
};

TEST_F(SwatchMenusTest, ALockedSwatchOffersOnlyApplyToStroke) {
  const Swatch paper = swatch("[Paper]");
  test::ShownTexts shown;
  test::PopupProbe menu(ui, [&] { swatch_context_menu(app, paper, doc()); });
  menu.draw();
  EXPECT_TRUE(shown.has("Apply to Stroke"));
  for (const char* absent : {"Move to Color Group", "New Color Group with Swatch", "Delete Swatch"})
    EXPECT_FALSE(shown.has(absent)) << absent;
  ASSERT_TRUE(menu.click({toolkit_label("Apply to Stroke")}));
  EXPECT_EQ(only_call("object.stroke"), R"({"swatch":"[Paper]"})");
  EXPECT_FALSE(menu.open());  // closed after the command
}

TEST_F(SwatchMenusTest, AnUnlockedSwatchsEntriesSendItsName) {
  struct Case {
    const char* entry;
    const char* id;
    const char* args;
  };
  const Case cases[] = {
      {"New Color Group with Swatch", "swatch.newColorGroup", R"({"swatches":["Brand Red"]})"},
      {"Delete Swatch", "swatch.delete", R"({"name":"Brand Red"})"},
  };
  for (const Case& c : cases) {
    test::WidgetHarness fresh;
    const Swatch red = swatch("Brand Red");
    test::ShownTexts shown;
    test::PopupProbe menu(fresh, [&] { swatch_context_menu(app, red, doc()); });
    menu.draw();
    EXPECT_EQ(shown.order_of(
                  {"Apply to Stroke", "Move to Color Group", "New Color Group with Swatch", "Delete Swatch"}),
              (std::vector<std::string>{"Apply to Stroke", "Move to Color Group",
                                        "New Color Group with Swatch", "Delete Swatch"}));
    ASSERT_TRUE(menu.click({toolkit_label(c.entry)})) << c.entry;
    EXPECT_EQ(only_call(c.id), c.args) << c.entry;
    EXPECT_FALSE(menu.open()) << c.entry;
  }
}

TEST_F(SwatchMenusTest, MoveToColorGroupOffersTopLevelAndEveryGroup) {
  {
    test::ShownTexts shown;
    test::PopupProbe menu(ui, [&] { move_swatch_to_group_menu(app, "Brand Red", doc()); });
    menu.draw();
    EXPECT_TRUE(shown.has("(Top Level)"));  // alone: the document has no groups
    ASSERT_TRUE(menu.click({toolkit_label("(Top Level)")}));
    EXPECT_EQ(only_call("swatch.moveToGroup"), R"({"group":null,"swatches":["Brand Red"]})");
  }
  Document& d = make_mut(engine.docs[0].document);
  d.colorGroups = {ColorGroup{"Brand", {"Brand Red"}}, ColorGroup{"Web colours", {}}};
  test::WidgetHarness fresh;
  test::PopupProbe menu(fresh, [&] { move_swatch_to_group_menu(app, "Brand Red", doc()); });
  menu.draw();
  // The group that holds the swatch is listed like the others.
  EXPECT_TRUE(menu.find({0, toolkit_label("Brand")}));
  ASSERT_TRUE(menu.click({1, toolkit_label("Web colours")}));
  const auto calls = calls_of("swatch.moveToGroup");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(test::answer(calls[1]), R"({"group":"Web colours","swatches":["Brand Red"]})");
  EXPECT_FALSE(menu.open());
}

TEST_F(SwatchMenusTest, PanelMenuAndGroupHeaderMenu) {
  test::ShownTexts shown;
  test::PopupProbe panel(ui, [&] { swatches_panel_menu(app); });
  panel.draw();
  const std::vector<std::string> order{"Ink Manager", "New Color Group", "Load Swatches…",
                                       "Save Swatches for Exchange…"};
  EXPECT_EQ(
      shown.order_of({"Ink Manager", "New Color Group", "Load Swatches…", "Save Swatches for Exchange…"}),
      order);
  ASSERT_TRUE(panel.click({toolkit_label("New Color Group")}));
  EXPECT_EQ(only_call("swatch.newColorGroup"), "{}");
  EXPECT_FALSE(panel.open());

  // The document holds the group the header shows: a command finds it by
  // its name there.
  const ColorGroup group{"Brand", {"Brand Red"}};
  make_mut(engine.docs[0].document).colorGroups.push_back(group);
  test::WidgetHarness fresh;
  test::PopupProbe header(fresh, [&] { color_group_context_menu(app, group); });
  header.draw();
  ASSERT_TRUE(header.click({toolkit_label("Ungroup Color Group")}));
  EXPECT_EQ(only_call("swatch.ungroupColorGroup"), R"({"name":"Brand"})");
}

TEST_F(SwatchMenusTest, InkListReadsWhatTheQueryAnswers) {
  struct Case {
    const char* answer;
    bool all;
    std::vector<std::pair<std::string, bool>> inks;
  };
  const Case cases[] = {
      {R"({"allToProcess":true,"inks":[{"name":"PMS 185","process":true,"alias":"x"},{"name":"Gold"}]})",
       true,
       {{"PMS 185", true}, {"Gold", false}}},
      {R"({"allToProcess":"yes","inks":{"name":"A"}})", false, {}},
      {R"({"inks":[7,{"name":3,"process":"no"}]})", false, {{"", false}, {"", false}}},
      {R"([])", false, {}},
  };
  for (const Case& c : cases) {
    const InkList list = ink_list_from_json(*json::parse(c.answer));
    EXPECT_EQ(list.all_to_process, c.all) << c.answer;
    std::vector<std::pair<std::string, bool>> got;
    for (const InkListRow& r : list.inks) got.emplace_back(r.name, r.process);
    EXPECT_EQ(got, c.inks) << c.answer;
  }
}

TEST_F(SwatchMenusTest, InkManagerWithoutSpotInks) {
  command("ink.list", json::parse(R"({"allToProcess":false,"inks":[]})").value());
  test::ShownTexts shown;
  test::PopupProbe menu(ui, [&] { ink_manager_menu(app); });
  menu.draw();
  EXPECT_TRUE(shown.has("All Spots to Process"));
  EXPECT_TRUE(shown.has("No spot inks"));
  ASSERT_TRUE(menu.click({toolkit_label("All Spots to Process")}));
  EXPECT_EQ(only_call("ink.options"), R"({"allToProcess":true})");
  EXPECT_TRUE(menu.open());  // a check box leaves the menu open
}

TEST_F(SwatchMenusTest, InkRowsSendTheNameAsListedAndFollowAllToProcess) {
  const std::string gold = "\u0417\u043e\u043b\u043e\u0442\u043e 871";  // Cyrillic, with a space
  command("ink.list", json::Value());                                   // answered below
  test::fake_answers().back() =
      json::parse(R"({"allToProcess":true,"inks":[{"name":"PMS 185","process":true},{"name":")" + gold +
                  R"(","process":false}]})")
          .value();
  test::PopupProbe menu(ui, [&] { ink_manager_menu(app); });
  menu.draw();
  const std::string row0 = "PMS 185 \u2192 process", row1 = gold + " \u2192 process";
  EXPECT_EQ(menu.disabled({0, "PMS 185", toolkit_label(row0)}), std::optional<bool>(true));
  EXPECT_EQ(menu.disabled({1, gold, toolkit_label(row1)}), std::optional<bool>(true));
  (void)menu.click({1, gold, toolkit_label(row1)});
  EXPECT_TRUE(calls_of("ink.options").empty());  // disabled while all spots go to process

  test::fake_answers().back() =
      json::parse(R"({"allToProcess":false,"inks":[{"name":"PMS 185","process":true},{"name":")" + gold +
                  R"(","process":false}]})")
          .value();
  menu.draw(1);  // editable again without reopening
  EXPECT_EQ(menu.disabled({1, gold, toolkit_label(row1)}), std::optional<bool>(false));
  ASSERT_TRUE(menu.click({1, gold, toolkit_label(row1)}));
  EXPECT_EQ(only_call("ink.options"), R"({"ink":")" + gold + R"(","toProcess":true})");
  EXPECT_TRUE(menu.open());
}

TEST_F(SwatchMenusTest, AFailingInkQueryLeavesTheSubmenuEmptyAndTheStatusAlone) {
  command("ink.list", Err(CommandError::msg("no document")));
  app.status_message = "before";
  test::ShownTexts shown;
  test::PopupProbe menu(ui, [&] { ink_manager_menu(app); });
  menu.draw();
  EXPECT_FALSE(shown.has("All Spots to Process"));
  EXPECT_EQ(app.status_message, "before");
}

TEST_F(SwatchMenusTest, FrenchLabels) {
  app.french = true;
  set_french_interface(true);
  Document& d = make_mut(engine.docs[0].document);
  d.colorGroups = {ColorGroup{"Brand", {}}};
  const Swatch red = swatch("Brand Red");
  test::ShownTexts shown;
  test::PopupProbe menu(ui, [&] {
    swatches_panel_menu(app);
    swatch_context_menu(app, red, doc());
    move_swatch_to_group_menu(app, red.name, doc());
    color_group_context_menu(app, d.colorGroups[0]);
  });
  menu.draw();
  for (const char* fr : {"Gestionnaire d'encres", "Nouveau groupe de couleurs", "Charger des nuances…",
                         "Enregistrer les nuances pour l'échange…", "Appliquer au contour",
                         "Déplacer vers le groupe de couleurs", "Nouveau groupe de couleurs avec la nuance",
                         "Supprimer la nuance", "(Niveau supérieur)", "Dissocier le groupe de couleurs"})
    EXPECT_TRUE(shown.has(fr)) << fr;
}

// A secondary click on a row of the panel opens that row's menu.
TEST_F(SwatchMenusTest, TheSwatchesPanelOpensTheRowMenuOnASecondaryClick) {
  test::ShownTexts shown;
  auto body = [&] { show_swatches_panel(app); };
  ui.frames(2, body);
  const std::optional<ImVec2> paper = test::find_hovered(ui, test::probe_id({2, "swatch:[Paper]"}),
                                                         ImVec2(12, 10), ImVec2(300, 200), body, 6);
  ASSERT_TRUE(paper);
  ui.move_to(*paper);
  ui.frame(body);
  ImGui::GetIO().MouseDown[1] = true;
  ui.frame(body);
  ImGui::GetIO().MouseDown[1] = false;
  shown.clear();
  ui.frames(2, body);
  EXPECT_TRUE(shown.has("Apply to Stroke"));
  EXPECT_FALSE(shown.has("Delete Swatch"));
  ASSERT_TRUE(test::PopupProbe::top_window());
}

TEST_F(SwatchMenusTest, TheMenuButtonOpensThePanelMenu) {
  auto body = [&] { show_swatches_panel(app); };
  test::ShownTexts shown;
  ui.frames(2, body);
  EXPECT_FALSE(shown.has("Ink Manager"));
  ASSERT_TRUE(test::click_widget(ui, test::probe_id({"menu"}), body));
  shown.clear();
  ui.frames(2, body);
  EXPECT_TRUE(shown.has("Ink Manager"));
  EXPECT_TRUE(shown.has("Save Swatches for Exchange…"));
}

}  // namespace
}  // namespace pm
