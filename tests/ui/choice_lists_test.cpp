// The drop-down choice lists against a recording command table: which
// entries each offers and shows chosen, and what a click stores or sends.

#include "ui/panels/choice_lists.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "doc/document.h"
#include "ui/shared/panel_support.h"
#include "ui/shared/style_names.h"
#include "ui_commands_fixture.h"
#include "widget_harness.h"

namespace pm {
namespace {

class ChoiceListsTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  ChoiceListsTest() {
    for (const char* id :
         {"form.set", "form.clear", "object.gradient", "style.table.apply", "style.cell.apply"})
      command(id);
    props::install_control_rect_recorder([this](std::string_view salt, ImVec2 min, ImVec2 max) {
      rects[std::string(salt)] = ImRect(min, max);
    });
  }
  ~ChoiceListsTest() override {
    props::install_control_rect_recorder({});
    set_french_interface(false);
  }

  void draw(const std::function<void()>& list) {
    rects.clear();
    ui.frame(list);
  }
  // The labels drawn, top to bottom, and those drawn chosen.
  std::vector<std::string> labels(const std::function<void()>& list) {
    draw(list);
    std::vector<std::pair<float, std::string>> by_y;
    for (const auto& [label, r] : rects) by_y.emplace_back(r.Min.y, label);
    std::sort(by_y.begin(), by_y.end());
    std::vector<std::string> out;
    for (auto& [y, label] : by_y) out.push_back(label);
    return out;
  }
  std::vector<std::string> chosen(const std::function<void()>& list) {
    ui.move_to(ImVec2(790, 590));  // a hovered row has the hover fill
    draw(list);
    const ImU32 header = ImGui::GetColorU32(ImGuiCol_Header);
    ImGuiWindow* w = ImGui::FindWindowByName("test");
    std::vector<std::string> out;
    // Each selection fill is one quad; a row is chosen when its centre lies
    // in one.
    const ImVector<ImDrawVert>& v = w->DrawList->VtxBuffer;
    std::vector<ImRect> fills;
    for (int i = 0; i + 3 < v.Size; ++i)
      if (v[i].col == header && v[i + 1].col == header && v[i + 2].col == header && v[i + 3].col == header) {
        ImRect q(v[i].pos, v[i].pos);
        for (int k = 1; k < 4; ++k) q.Add(v[i + k].pos);
        fills.push_back(q);
        i += 3;
      }
    for (const auto& [label, r] : rects)
      if (std::any_of(fills.begin(), fills.end(), [&](const ImRect& q) { return q.Contains(r.GetCenter()); }))
        out.push_back(label);
    return out;
  }
  void click(const std::string& label, const std::function<void()>& list) {
    draw(list);
    ASSERT_TRUE(rects.count(label)) << label;
    ui.click(rects[label].GetCenter(), list);
  }
  std::string sent() const {
    std::string out;
    for (const test::RecordedCall& c : test::fake_calls()) out += c.id + " " + json::to_compact(c.args) + ";";
    return out;
  }

  test::WidgetHarness ui;
  std::map<std::string, ImRect> rects;
};

TEST_F(ChoiceListsTest, CommandListsSendOneCommandPerClick) {
  const json::Value table = *json::parse(R"({"story":5,"table":2})");
  const std::vector<std::string> names{"[Basic Table]", "Grid"};
  struct Case {
    std::function<void()> list;
    std::vector<std::string> chosen;
    std::string click;
    std::string sent;
  };
  const std::vector<Case> cases{
      {[&] { form_field_kind_list(app, kFormFieldKindChoices, 1); },
       {"Check Box"},
       "Not a form field",
       "form.clear {};"},
      {[&] { form_field_kind_list(app, kFormFieldKindChoices, kNoFormField); },
       {"Not a form field"},
       "Check Box",
       R"(form.set {"kind":"checkBox"};)"},
      {[&] { gradient_type_list(app, 2); }, {}, "Linear", R"(object.gradient {"kind":"linear"};)"},
      {[&] { gradient_type_list(app, 1); }, {"Radial"}, "Radial", R"(object.gradient {"kind":"radial"};)"},
      {[&] { table_style_list(app, "table", names, "Grid", table); },
       {"Grid"},
       "[Basic Table]",
       R"(style.table.apply {"name":"[Basic Table]","table":{"story":5,"table":2}};)"},
      {[&] { table_style_list(app, "cell", names, "", table); },
       {},
       "Grid",
       R"(style.cell.apply {"name":"Grid","table":{"story":5,"table":2}};)"},
  };
  for (const Case& c : cases) {
    test::fake_calls().clear();
    EXPECT_EQ(chosen(c.list), c.chosen) << c.click;
    click(c.click, c.list);
    EXPECT_EQ(sent(), c.sent) << c.click;
  }
}

TEST_F(ChoiceListsTest, StoringListsWriteTheHostsSlot) {
  std::string action = "none";
  const std::array<TextChoice, 4> actions{
      {{"nextPage", "Go To Next Page"}, {"firstPage", "Go To First Page"}, {"", ""}, {"url", "Go To URL"}}};
  const std::function<void()> action_list = [&] { button_action_list(actions, action); };
  EXPECT_EQ(labels(action_list), (std::vector<std::string>{"Go To Next Page", "Go To First Page"}))
      << "a missing value ends the list";
  click("Go To First Page", action_list);
  EXPECT_EQ(action, "firstPage");

  std::uint8_t transition = 3;
  const std::function<void()> transitions = [&] { page_transition_list(transition); };
  EXPECT_EQ(labels(transitions).front(), "None");
  EXPECT_EQ(chosen(transitions), std::vector<std::string>{"Cover"});
  click("None", transitions);
  EXPECT_EQ(transition, 255);

  std::uint8_t rule = 0;
  click("Guide-based", [&] { liquid_page_rule_list(rule); });
  EXPECT_EQ(rule, 3);

  json::Value fields = *json::parse(R"({"k":"a","other":1})");
  const std::vector<std::pair<std::string, std::string>> pairs{{"a", "Alpha"}, {"b", "Beta"}};
  const std::function<void()> dialog = [&] { dialog_choice_list(pairs, "k", fields); };
  EXPECT_EQ(chosen(dialog), std::vector<std::string>{"Alpha"});
  click("Beta", dialog);
  EXPECT_EQ(json::to_compact(fields), R"({"k":"b","other":1})");

  std::optional<std::string> style;
  const std::vector<std::string> styles{"Regular", "Bold"};
  // A plain pick list: its second row lies below the first.
  ui.frame([&] { font_style_list(styles, "Regular", style); });
  ui.click(ImVec2(30, 33), [&] { font_style_list(styles, "Regular", style); });
  EXPECT_EQ(style, std::optional<std::string>("Bold"));
  EXPECT_TRUE(test::fake_calls().empty());
}

TEST_F(ChoiceListsTest, ParagraphStylesShowBuiltInNamesTranslatedAndStoreThemAsTheyAre) {
  set_french_interface(true);
  const std::vector<std::string> names{"[No Paragraph Style]", "[Basic Paragraph]", "Body"};
  std::optional<std::string> picked;
  const std::function<void()> list = [&] { paragraph_style_list(names, "Body", picked); };
  const std::string basic(localize_style_name("fr", "[Basic Paragraph]"));
  std::vector<std::string> texts;
  ui::install_text_hook([&](std::string_view t) -> std::optional<std::string> {
    texts.emplace_back(t);
    return std::nullopt;
  });
  ui.frame(list);
  ui::install_text_hook({});
  EXPECT_EQ(texts, (std::vector<std::string>{basic, "Body"})) << "no [No Paragraph Style]";
  // The first row is the built-in style.
  ui.click(ImVec2(30, 16), list);
  EXPECT_EQ(picked, std::optional<std::string>("[Basic Paragraph]"));
}

TEST_F(ChoiceListsTest, ImageTableListsOfferSwatchesButNoneAndSetTheFontFamily) {
  std::string color = "[Black]";
  const std::function<void()> colors = [&] { image_table_color_list(app, color); };
  EXPECT_TRUE(labels(colors).empty()) << "nothing without a document";
  open_document();
  const std::vector<std::string> offered = labels(colors);
  EXPECT_FALSE(offered.empty());
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "[None]"), 0);
  EXPECT_EQ(chosen(colors), std::vector<std::string>{"[Black]"});
  click(offered.back(), colors);
  EXPECT_EQ(color, offered.back());
}

TEST_F(ChoiceListsTest, GlyphFamilyTakesTheFirstStyleOrRegular) {
  const FontSet fonts{&font_catalogue(), nullptr};
  const std::vector<FontFamilyEntry> entries{{"No Such Family Here", std::nullopt, 0}};
  std::string family = "Old";
  std::string style = "Bold";
  // The family list's rows are plain selectables: the first is at the top.
  const std::function<void()> list = [&] { glyph_font_family_list(app, entries, fonts, family, style); };
  ui.frame(list);
  ui.click(ImVec2(30, 16), list);
  EXPECT_EQ(family, "No Such Family Here");
  EXPECT_EQ(style, "Regular") << "a family without styles";

  json::Value options = json::Object{};
  ui.click(ImVec2(30, 16), [&] { image_table_font_list(app, entries, options); });
  EXPECT_EQ(json::to_compact(options), R"({"fontFamily":"No Such Family Here"})");
}

}  // namespace
}  // namespace pm
