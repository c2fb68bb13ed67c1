#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "color/gradient.h"
#include "compose/composed.h"
#include "doc/document.h"
#include "doc/item.h"
#include "doc/spread.h"
#include "doc/styles.h"
#include "engine/command.h"
#include "fonts/font_lists.h"
#include "fonts/font_types.h"
#include "tools/layout/canvas_layout.h"
#include "ui/i18n/translate.h"
#include "ui/lib/range_lists.h"
#include "ui/lib/text_layout.h"
#include "ui/shared/generated_submenus.h"
#include "ui/shared/list_builders.h"
#include "ui/shared/natural_order.h"
#include "ui/shared/panel_lists.h"
#include "ui/shared/property_rows.h"
#include "ui/state/action_table.h"

namespace pm {
namespace {

Shared<Item> item(Id id, Id layer) {
  Item it;
  it.id = id;
  it.layer = layer;
  return share(std::move(it));
}

Shared<Spread> spread(std::vector<Id> pages, std::vector<Shared<Item>> items = {}) {
  Spread s;
  for (Id id : pages) {
    Page p;
    p.id = id;
    s.pages.push_back(p);
  }
  s.items = std::move(items);
  return share(std::move(s));
}

// ------------------------------------------------------------ panel lists

TEST(PanelLists, LayersItemsAndPages) {
  Document doc;
  doc.spreads = {spread({1, 2, 3}, {item(10, 100), item(11, 100), item(12, 200)}), spread({4})};

  const Id selection[] = {12, 99, 10, 11};  // 99 was deleted
  EXPECT_EQ(selected_item_layers(doc, selection), (std::vector<Id>{200, 100, 100}));
  EXPECT_TRUE(selected_item_layers(doc, {}).empty());
  EXPECT_EQ(item_ids_on_layer(doc.spreads[0]->items, 100), (std::vector<Id>{10, 11}));
  EXPECT_EQ(all_page_ids(doc.spreads), (std::vector<Id>{1, 2, 3, 4}));

  struct Case {
    std::size_t first, end;
    std::vector<Id> ids;
    std::vector<std::size_t> want;
  } cases[] = {
      {0, 4, {1, 3}, {0, 2}}, {0, 4, {4}, {3}}, {1, 9, {1, 2, 4}, {1, 3}},  // past the last page: skipped
      {2, 2, {3}, {}},        {0, 4, {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(selected_page_indexes(doc, c.first, c.end, c.ids), c.want);
}

TEST(PanelLists, HiddenLayersAndStylisticSets) {
  std::vector<json::Value> rows = {
      json::Value(json::Object::from_members({{"name", "A"}, {"visible", false}})),
      json::Value(json::Object::from_members({{"name", "B"}, {"visible", true}})),
      json::Value(json::Object::from_members({{"name", "C"}, {"visible", 0}})),  // not exactly false
      json::Value(json::Object::from_members({{"visible", false}})),             // no name: null
      json::Value(json::Object::from_members({{"name", "E"}})),
      json::Value("not a row"),
      json::Value(json::Object::from_members({{"name", 7}, {"visible", false}})),
  };
  std::vector<json::Value> hidden = hidden_layer_names(rows);
  ASSERT_EQ(hidden.size(), 3u);
  EXPECT_EQ(hidden[0], json::Value("A"));
  EXPECT_TRUE(hidden[1].is_null());
  EXPECT_EQ(hidden[2], json::Value(7));

  struct Case {
    std::uint32_t first, last, toggled;
    bool on;
    std::uint32_t mask;
    std::vector<std::uint32_t> want;
  } cases[] = {
      {1, 20, 20, true, 0, {20}}, {1, 20, 1, false, 0b11, {2}},    {1, 20, 3, true, 0b1, {1, 3}},
      {1, 20, 5, false, 0, {}},   {5, 1, 3, true, 0xFFFFFFFF, {}},  // an empty range
  };
  for (const Case& c : cases)
    EXPECT_EQ(enabled_stylistic_sets(c.first, c.last, c.toggled, c.on, c.mask), c.want) << c.toggled;
}

TEST(PanelLists, FontFamilySearchAndFavourites) {
  std::vector<FontMenuEntry> families = {
      {"Inter", std::nullopt}, {"Noto Sans JP", "ノト"}, {"DejaVu Sans", {}}};
  auto names = [](const auto& refs) {
    std::vector<std::string> out;
    for (const FontMenuEntry& e : refs) out.push_back(e.family);
    return out;
  };
  const std::vector<std::string> favourites = {"DejaVu Sans", "inter"};
  EXPECT_EQ(names(filter_font_families(families, "", false, favourites)),
            (std::vector<std::string>{"Inter", "Noto Sans JP", "DejaVu Sans"}));
  EXPECT_EQ(names(filter_font_families(families, "sans", false, favourites)),
            (std::vector<std::string>{"Noto Sans JP", "DejaVu Sans"}));
  EXPECT_EQ(names(filter_font_families(families, "ノ", false, favourites)),
            (std::vector<std::string>{"Noto Sans JP"}));
  // Favourites compare byte for byte: "inter" is not "Inter".
  EXPECT_EQ(names(filter_font_families(families, "", true, favourites)),
            (std::vector<std::string>{"DejaVu Sans"}));
}

// ------------------------------------------------------------- range lists

TEST(RangeLists, ClustersAndSectionsInARange) {
  std::vector<GlyphCluster> clusters(4);
  const std::uint64_t starts[] = {0, 3, 5, 5};
  const std::uint64_t lengths[] = {3, 2, 0, 4};
  for (std::size_t i = 0; i < 4; ++i) {
    clusters[i].textStart = starts[i];
    clusters[i].textLength = lengths[i];
    clusters[i].x = 10.0 * double(i);
    clusters[i].width = 10;
  }
  // [4, 9): the cluster at 3 reaches in but starts before; the empty one at 5 never counts.
  EXPECT_EQ(cluster_extents_in_range(clusters, 4, 9), (std::vector<std::pair<double, double>>{{30, 40}}));
  EXPECT_EQ(clusters_in_range(clusters, 3, 6).size(), 2u);
  EXPECT_TRUE(clusters_in_range(clusters, 5, 5).empty());

  std::vector<ui::LayoutSection> sections(3);
  sections[0].begin = 0, sections[0].end = 10;
  sections[1].begin = 10, sections[1].end = 20;
  sections[2].begin = 20, sections[2].end = 30;
  std::vector<ClippedSection> clipped = clip_sections_to_range(sections, 10, 25);
  ASSERT_EQ(clipped.size(), 2u);  // [0, 10) only touches the range
  EXPECT_EQ(clipped[0].section, &sections[1]);
  EXPECT_EQ(clipped[1].start, 20u);
  EXPECT_EQ(clipped[1].end, 25u);
}

TEST(RangeLists, PointLists) {
  std::vector<ImVec2> one = squiggle_points(0, 50, 8, 1, 0, 1);
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[1].x, 8);
  EXPECT_EQ(one[1].y, 52);
  std::vector<ImVec2> four = squiggle_points(0, 50, 8, 4, 0, 4);
  ASSERT_EQ(four.size(), 5u);
  EXPECT_EQ(four[4].y, 50);  // even n ends on the baseline
  EXPECT_EQ(four[3].x, 6);

  std::vector<ImVec2> star(10);
  for (std::size_t i = 0; i < 10; ++i) star[i] = ImVec2(float(i), 0);
  std::vector<ImVec2> inner = star_inner_points(star);
  ASSERT_EQ(inner.size(), 5u);
  EXPECT_EQ(inner[4].x, 9);
  EXPECT_TRUE(star_inner_points(std::span(star).first(9)).empty());

  SpreadPlacement p;
  p.transform = Affine{2, 0, 0, 2, 5, 6};
  std::vector<std::pair<SpreadRef, Affine>> transforms = placement_transforms(std::span(&p, 1));
  ASSERT_EQ(transforms.size(), 1u);
  EXPECT_EQ(transforms[0].second.e, 5);
}

// ---------------------------------------------------------- generated menus

TEST(GeneratedSubmenus, ThemesAndPanels) {
  std::vector<GeneratedMenuEntry> themes = theme_menu_entries();
  ASSERT_EQ(themes.size(), 5u);
  const char* arguments[] = {"dark", "mediumDark", "mediumLight", "light", "highContrast"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(themes[i].id, "window.brightness");
    EXPECT_EQ(themes[i].args, json::Value(json::Object::from_members({{"brightness", arguments[i]}})));
  }
  EXPECT_EQ(themes[0].label, "Kestrova (Dark)");

  // One entry per panel of the one table, docked ones first, in its order:
  // a panel added to the table needs nothing here.
  std::vector<GeneratedMenuEntry> panels = panel_menu_entries();
  std::vector<PanelInfo> table(main_panels().begin(), main_panels().end());
  table.insert(table.end(), further_panels().begin(), further_panels().end());
  ASSERT_EQ(panels.size(), table.size());
  EXPECT_EQ(panels[0].label, "Properties");
  EXPECT_EQ(panels[1].label, "Pages");
  EXPECT_EQ(panels[2].label, "Layers");
  std::set<std::string_view> ids;
  for (std::size_t i = 0; i < panels.size(); ++i) {
    EXPECT_EQ(panels[i].id, "window.panel");
    EXPECT_EQ(panels[i].label, table[i].label);
    EXPECT_EQ(panels[i].args, json::Value(json::Object::from_members({{"panel", std::string(table[i].id)}})));
    EXPECT_TRUE(ids.insert(table[i].id).second) << "twice: " << table[i].id;
    ASSERT_NE(find_panel(table[i].id), nullptr) << table[i].id;
    EXPECT_EQ(find_panel(table[i].id)->label, table[i].label);
  }

  // Panels sharing an icon.
  const std::pair<const char*, const char*> icons[] = {
      {"glyphs", "panel-character"},   {"book", "panel-library"},    {"scripts", "panel-library"},
      {"liquid", "panel-pages"},       {"states", "panel-articles"}, {"trackChanges", "panel-articles"},
      {"pathfinder", "tool-scissors"}, {"gradient", "tool-gradient"}};
  for (auto [id, icon] : icons) {
    ASSERT_NE(find_panel(id), nullptr) << id;
    EXPECT_EQ(find_panel(id)->icon, icon) << id;
  }
  EXPECT_EQ(find_panel("Properties"), nullptr);
}

// ------------------------------------------------------------ list builders

TEST(ListBuilders, TranslatedOptionLabelsKeepTheirValues) {
  const ChoiceOption options[] = {{"millimeters", "Millimeters"}, {"zz", "No such interface text here"}};
  std::vector<ChoiceOption> fr = translated_option_labels<ChoiceOption>(options, true);
  EXPECT_EQ(fr[0].value, "millimeters");
  EXPECT_EQ(fr[0].label, std::string(translate("Millimeters").value_or("Millimeters")));
  EXPECT_EQ(fr[1].label, "No such interface text here");
  EXPECT_EQ(translated_option_labels<ChoiceOption>(options, false)[0].label, "Millimeters");
}

TEST(ListBuilders, ShortcutRows) {
  static constexpr std::string_view kEditMenu[] = {"Edit", "Transform"};
  std::vector<CommandSpec> commands(3);
  commands[0].id = "edit.rotate";
  commands[0].title = "Rotate";
  commands[0].menu = kEditMenu;
  commands[1].id = "hidden.command";  // neither menu nor shortcut: never listed
  commands[1].title = "Hidden";
  commands[2].id = "file.save";
  commands[2].title = "Save";
  commands[2].shortcut = "Cmd+S";

  std::vector<ShortcutRow> all = shortcut_rows_from_commands(commands, "");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].path, "Edit \u203a Transform");
  EXPECT_EQ(all[1].path, "");
  EXPECT_EQ(shortcut_rows_from_commands(commands, "rot").size(), 1u);
  EXPECT_EQ(shortcut_rows_from_commands(commands, "file.").size(), 1u);  // the id matches
  EXPECT_TRUE(shortcut_rows_from_commands(commands, "Rot").empty());     // the search is used as given

  const UiActionInfo actions[] = {{"app.palette", "Quick Apply…", "", "Cmd+Return"},
                                  {"view.rulers", "Rulers", "", {}}};
  std::vector<ShortcutRow> rows = shortcut_rows_from_actions(actions, "");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], (ShortcutRow{"view.rulers", "Rulers", ""}));

  const std::string_view action_ids[] = {"app.palette", "view.rulers"};
  auto pairs = shortcut_pairs(action_ids, commands, [](std::string_view id) -> std::optional<std::string> {
    if (id == "view.rulers") return std::nullopt;
    if (id == "app.palette") return "Cmd+Return";
    if (id == "file.save") return "Cmd+Alt+S";  // the user's own
    return std::nullopt;
  });
  EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{{"app.palette", "Cmd+Return"},
                                                                     {"file.save", "Cmd+Alt+S"}}));
}

TEST(ListBuilders, FaceKeysAreHandedOutOnce) {
  const UiFaceName first[] = {{"Inter", "Regular"}, {"Inter", "Regular"}, {"Inter", "Semibold"}};
  const UiFaceName second[] = {{"Inter", "Semibold"}, {"DejaVu Sans", "Book"}};
  std::set<std::string> taken = {ui_face_key({"Inter", "Semibold"})};
  std::size_t position = 0;
  std::vector<std::string> keys;
  while (auto key = next_unregistered_face_key(first, second, position, taken)) keys.push_back(*key);
  EXPECT_EQ(keys, (std::vector<std::string>{ui_face_key({"Inter", "Regular"}),
                                            ui_face_key({"DejaVu Sans", "Book"})}));
  EXPECT_NE(ui_face_key({"Inter", "Regular"}), ui_face_key({"Inter", "Semibold"}));
}

TEST(ListBuilders, NamesLabelsAndDocuments) {
  std::vector<FontMenuEntry> families = {{"Noto Sans JP", "ノト"}, {"Inter", std::nullopt}};
  EXPECT_EQ(font_family_display_names(families, false), (std::vector<std::string_view>{"ノト", "Inter"}));
  EXPECT_EQ(font_family_display_names(families, true),
            (std::vector<std::string_view>{"Noto Sans JP", "Inter"}));

  std::vector<ParagraphStyle> styles(4);
  styles[0].name = "[No Paragraph Style]";
  styles[1].name = "[Basic Paragraph]";
  styles[2].name = "Body";
  styles[3].name = "Heading";
  EXPECT_EQ(based_on_style_names(styles, "Body"),
            (std::vector<std::string>{"[No Paragraph Style]", "[Basic Paragraph]", "Heading"}));
  EXPECT_EQ(paragraph_style_choices(std::span(styles).first(3)),
            (std::vector<std::string>{"[Basic Paragraph]", "Body"}));

  std::string label = "#";
  sanitize_list_label("two\nwords\tand\u0085\ue001end", label);
  EXPECT_EQ(label, "#two words and  end");

  const std::filesystem::path paths[] = {"/tmp/été.png", "b.jpg"};
  EXPECT_EQ(path_texts(paths), (std::vector<std::string>{"/tmp/été.png", "b.jpg"}));
}

TEST(ListBuilders, GradientStopsAsJson) {
  std::vector<GradientStop> stops(2);
  stops[0].offset = 0.5f;
  stops[0].color = Rgb{1, 0, 0};
  stops[1].offset = NAN;
  stops[1].color = Rgb{1.2f, -0.1f, 0.5f};
  json::Value v = gradient_stops_to_json(stops);
  ASSERT_TRUE(v.is_array());
  const json::Object& a = v.as_array()[0].as_object();
  EXPECT_EQ(a.at("location"), json::Value(50.0));
  EXPECT_EQ(a.at("color"), json::Value("#ff0000"));
  EXPECT_EQ(a.at("opacity"), json::Value(100.0));
  EXPECT_EQ(a.at("midpoint"), json::Value(50.0));
  const json::Object& b = v.as_array()[1].as_object();
  EXPECT_TRUE(b.at("location").is_null());
  EXPECT_EQ(b.at("color"), json::Value("#ff0080"));
}

TEST(ListBuilders, VariableAxisValues) {
  std::vector<VariationAxisInfo> axes(3);
  axes[0].tag = "wght", axes[0].default_value = 400;
  axes[1].tag = "wdth", axes[1].default_value = 100;
  axes[2].tag = "opsz5", axes[2].default_value = 12;  // not four bytes: always the default
  const auto tag = [](const char* t) {
    return std::uint32_t(t[0]) << 24 | std::uint32_t(t[1]) << 16 | std::uint32_t(t[2]) << 8 |
           std::uint32_t(t[3]);
  };
  const VariationSetting coords[] = {{tag("wght"), 700}, {tag("wght"), 300}, {tag("opsz"), 9}};
  EXPECT_EQ(variable_axis_values(axes, coords),
            (std::vector<AxisValue>{{"wght", 700}, {"wdth", 100}, {"opsz5", 12}}));
  EXPECT_EQ(variable_axis_values(axes, {})[0].value, 400);
}

TEST(ListBuilders, StyleGroupRows) {
  const std::vector<std::string> names = {"Headings/Level 1", "Headings/Sub/Level 2", "Body"};
  auto shown = [&](std::string_view group) {
    std::vector<std::string> out;
    style_group_rows(names, group, [&](const std::string& n) { out.push_back(n); });
    return out;
  };
  EXPECT_EQ(shown("Headings"), (std::vector<std::string>{"Headings/Level 1"}));
  EXPECT_EQ(shown("Headings/Sub"), (std::vector<std::string>{"Headings/Sub/Level 2"}));
  EXPECT_TRUE(shown("").empty());
}

// ----------------------------------------------------------- natural order

TEST(NaturalOrder, NamesAndDroppedFiles) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  } cases[] = {
      {"img2.png", "img10.png", -1},
      {"Img2.png", "img2.png", 0},
      {"10.png", "a.png", -1},
      {"a1.png", "a.png", -1},
      {"007", "7", -1},
      {"img", "img1", -1},
      {"É2", "é10", -1},
      {"99999999999999999999999", "1", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(natural_compare(natural_sort_key(c.a), natural_sort_key(c.b)), c.want) << c.a << " " << c.b;
    EXPECT_EQ(natural_compare(natural_sort_key(c.b), natural_sort_key(c.a)), -c.want) << c.b << " " << c.a;
  }
  std::vector<std::string> dropped = {"C:\\scans\\p10.jpg", "/home/u/p9.jpg", "Img2.png", "img2.png",
                                      "img10.png"};
  sort_by_natural_file_name(dropped);
  EXPECT_EQ(dropped, (std::vector<std::string>{"Img2.png", "img2.png", "img10.png", "/home/u/p9.jpg",
                                               "C:\\scans\\p10.jpg"}));
}

}  // namespace
}  // namespace pm
