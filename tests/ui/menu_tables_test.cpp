#include "ui/shared/menu_tables.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/json/writer.h"

namespace pm {
namespace {

const MenuItem* find_child(const std::vector<MenuItem>& items, std::string_view label) {
  for (const MenuItem& i : items)
    if (i.label == label) return &i;
  return nullptr;
}

TEST(MenuTables, NineTablesWithTheirEntryCounts) {
  struct Count {
    std::string_view title;
    std::size_t entries;
  };
  const Count expected[] = {{"File", 35},  {"Edit", 48}, {"Layout", 26}, {"Type", 148}, {"Object", 113},
                            {"Table", 32}, {"View", 30}, {"Window", 44}, {"Help", 7}};
  auto tables = menu_tables();
  ASSERT_EQ(tables.size(), kMenuCount);
  std::size_t total = 0;
  for (std::size_t i = 0; i < kMenuCount; ++i) {
    EXPECT_EQ(tables[i].title, expected[i].title);
    EXPECT_EQ(tables[i].entries.size(), expected[i].entries) << tables[i].title;
    total += tables[i].entries.size();
    // Every span opened is closed.
    long depth = 0;
    for (const std::string& e : tables[i].entries) {
      if (e.starts_with('>')) ++depth;
      if (e == "<") --depth;
      EXPECT_GE(depth, 0) << tables[i].title;
    }
    EXPECT_EQ(depth, 0) << tables[i].title;
  }
  EXPECT_EQ(total, 483u);
}

TEST(MenuTables, ParserCases) {
  // "<" closes only the innermost submenu; a span may run to the end.
  std::vector<std::string> nested = {">Outer", ">A", "x.a",     "<",     ">B", "x.b",
                                     "<",      "<",  "x.after", ">Open", "x.c"};
  std::vector<MenuItem> items = parse_menu_entries(nested);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].kind, MenuItem::Kind::Submenu);
  EXPECT_EQ(items[0].children.size(), 2u);
  EXPECT_EQ(items[1].id, "x.after");
  EXPECT_EQ(items[2].label, "Open");
  EXPECT_EQ(items[2].children.size(), 1u);

  struct Case {
    std::string entry;
    std::string id;
    std::string label;
    std::string args;  // compact JSON
  };
  const Case cases[] = {
      {"cmd:x.y|Mine|{\"a\": 1}", "x.y", "Mine", R"({"a":1})"},
      {"cmd:x.y|Mine", "x.y", "x.y", "null"},       // a label without arguments is not used
      {"cmd:x.y|Mine|{bad", "x.y", "x.y", "null"},  // arguments that do not parse
      {"x.y", "x.y", "x.y", "null"},                // no kind
      {"ui:app.graphicCell|Convert Cell to Graphic Cell…", "app.graphicCell", "Convert Cell to Graphic Cell…",
       "null"},
      {"ui:view.zoomIn", "view.zoomIn", "Zoom In", "null"},
      {"cmd:edit.cut", "edit.cut", "Cut", "null"},
  };
  for (const Case& c : cases) {
    std::vector<MenuItem> one = parse_menu_entries(std::vector<std::string>{c.entry});
    ASSERT_EQ(one.size(), 1u) << c.entry;
    EXPECT_EQ(one[0].kind, MenuItem::Kind::Command) << c.entry;
    EXPECT_EQ(one[0].id, c.id) << c.entry;
    EXPECT_EQ(one[0].label, c.label) << c.entry;
    EXPECT_EQ(json::to_compact(one[0].args), c.args) << c.entry;
  }
  EXPECT_EQ(menu_command_item("view.zoomIn", json::Value()).shortcut, std::optional<std::string>("Cmd+="));
  EXPECT_EQ(menu_command_item("edit.cut", json::Value()).shortcut, std::optional<std::string>("Cmd+X"));
  EXPECT_EQ(menu_command_item("no.such", json::Value()).shortcut, std::nullopt);
}

TEST(MenuTables, TreesOfTheNineMenus) {
  std::vector<Menu> menus = build_menus();
  ASSERT_EQ(menus.size(), 9u);
  const Menu& type = menus[3];
  const MenuItem* special = find_child(type.items, "Insert Special Character");
  ASSERT_NE(special, nullptr);
  ASSERT_EQ(special->children.size(), 5u);
  EXPECT_NE(find_child(type.items, "Insert White Space"), nullptr);  // after the special characters' own "<"
  const MenuItem* glyphs = find_child(type.items, "Glyphs");
  ASSERT_NE(glyphs, nullptr);
  EXPECT_EQ(glyphs->kind, MenuItem::Kind::Command);  // "ui:window.panel|…" is an ordinary item
  const MenuItem* symbols = find_child(special->children, "Symbols");
  ASSERT_NE(symbols, nullptr);
  EXPECT_EQ(json::to_compact(symbols->children[0].args), "{\"raw\":true,\"text\":\"\u2022\"}");
  const MenuItem* other = find_child(special->children, "Other");
  EXPECT_EQ(other->children[0].args.as_object().at("text").as_string(), "\t");

  const Menu& window = menus[7];
  const MenuItem* panels = find_child(window.items, "Panels");
  ASSERT_NE(panels, nullptr);
  EXPECT_EQ(panels->children.size(), 37u);
  const MenuItem* themes = find_child(window.items, "Interface Color Theme");
  ASSERT_NE(themes, nullptr);
  EXPECT_EQ(themes->children.size(), 5u);
  EXPECT_EQ(json::to_compact(themes->children[3].args), R"({"brightness":"light"})");
}

TEST(MenuTables, ListedItemsCarryTheirEnglishPaths) {
  std::vector<MenuItemPath> all = list_menu_items();
  auto has = [&](std::string_view path, std::string_view label) {
    return std::find(all.begin(), all.end(), MenuItemPath{std::string(path), std::string(label)}) !=
           all.end();
  };
  EXPECT_TRUE(has("Window/Panels", "Stroke"));
  EXPECT_TRUE(has("Window/Output", "Preflight Document"));
  EXPECT_TRUE(has("Type/Insert Special Character/Symbols", "Bullet Character"));
  EXPECT_TRUE(has("File", "Export PDF…"));
  for (const MenuItemPath& p : all) {
    EXPECT_NE(p.label, "Panels");
    EXPECT_NE(p.label, "-");
  }
}

TEST(MenuTables, MenuListForAutomation) {
  json::Value list = menu_list_to_json();
  ASSERT_EQ(list.as_array().size(), 9u);
  const json::Array& help = list.as_array()[8].as_array();
  EXPECT_EQ(json::to_compact(list.as_array()[8]),
            R"(["Help",["ui:help.indesign","-","ui:help.appPage","ui:help.website","ui:help.github","-",)"
            R"("ui:help.about"]])");
  EXPECT_EQ(help.size(), 2u);
  EXPECT_EQ(list.as_array()[3].as_array()[1].as_array().size(), 148u);
}

}  // namespace
}  // namespace pm
