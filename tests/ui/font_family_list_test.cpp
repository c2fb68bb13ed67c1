// The font family lists in a toolkit context without a window: which rows
// the search and the favourites leave, what a star click does to the
// favourites, what a row click hands back, and when previews are rendered.

#include "ui/shared/font_family_list.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "panel_probe.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/properties/small_panels.h"
#include "ui_commands_fixture.h"
#include "ui_finder.h"
#include "widget_harness.h"

namespace pm {
namespace {

class FakePreviewTexture final : public CanvasTexture {
 public:
  FakePreviewTexture(std::uint32_t w, std::uint32_t h) : w_(w), h_(h) {}
  ImTextureID id() const override { return reinterpret_cast<ImTextureID>(std::uintptr_t(1)); }
  void replace(const std::uint8_t*, std::uint32_t w, std::uint32_t h) override { w_ = w, h_ = h; }
  void update(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) override {}
  std::uint32_t width() const override { return w_; }
  std::uint32_t height() const override { return h_; }

 private:
  std::uint32_t w_, h_;
};

// Three families in two groups; the second shows a native name.
std::vector<FontFamilyEntry> menu_test_entries() {
  return {{"DejaVu Sans", std::nullopt, 0}, {"Beta Serif", "Gar Natif", 0}, {"Gamma Mono", std::nullopt, 1}};
}

class FontFamilyMenuTest : public ::testing::Test {
 protected:
  FontFamilyMenuTest() {
    ImGui::GetIO().DisplaySize = ImVec2(400, 500);
    ui::install_text_hook([this](std::string_view t) -> std::optional<std::string> {
      shown.emplace_back(t);
      return std::nullopt;
    });
  }
  ~FontFamilyMenuTest() override { ui::install_text_hook({}); }

  FontFamilyMenu menu() {
    FontFamilyMenu m{search,
                     favourites_only,
                     entries,
                     favourites,
                     show_english,
                     current,
                     FontFamilyMenuColors{},
                     changed,
                     0,
                     FontSet{&font_catalogue(), nullptr},
                     {},
                     result};
    m.make_texture = [this](const std::uint8_t*, std::uint32_t w, std::uint32_t h) {
      renders.emplace_back(w, h);
      return std::make_unique<FakePreviewTexture>(w, h);
    };
    return m;
  }
  // The menu inside a popup at (10, 10), opened on the first frame.
  void body() {
    if (!opened) ImGui::OpenPopup("family_menu");
    opened = true;
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowSize(ImVec2(330, 460));
    popup_open = ImGui::BeginPopup("family_menu");
    if (popup_open) {
      font_family_menu_list(menu());
      ImGui::EndPopup();
    }
  }
  void draw() {
    shown.clear();
    ui.frame([&] { body(); });
  }
  bool row_shown(std::string_view name) const {
    return std::find(shown.begin(), shown.end(), name) != shown.end();
  }
  // The id of a row's star ("fav") or of the row itself ("row").
  static ImGuiID part_id(std::string_view family, const char* part) {
    ImGuiWindow* w = ImGui::GetCurrentContext()->OpenPopupStack.empty()
                         ? nullptr
                         : ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
    if (!w) return 0;
    const ImGuiID seed = ImHashStr(std::string(family).c_str(), 0, w->ID);
    return ImHashStr(part, 0, seed);
  }
  ImVec2 find(std::string_view family, const char* part) {
    const ImGuiID id = part_id(family, part);
    const std::optional<ImVec2> at = test::find_hovered(
        ui, id, ImVec2(14, 14), ImVec2(320, 200), [&] { body(); }, 4);
    EXPECT_TRUE(at.has_value()) << family << " " << part;
    return at.value_or(ImVec2());
  }
  void click(ImVec2 at) {
    ui.move_to(at);
    draw();
    ui.mouse_down(true);
    draw();
    ui.mouse_down(false);
    draw();
  }

  test::WidgetHarness ui;
  std::vector<std::string> shown;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> renders;
  std::string search;
  bool favourites_only = false;
  std::vector<FontFamilyEntry> entries = menu_test_entries();
  std::vector<std::string> favourites;
  bool show_english = false;
  std::string current = "DejaVu Sans";
  bool changed = false;
  std::optional<std::string> result;
  bool opened = false;
  bool popup_open = false;
};

TEST_F(FontFamilyMenuTest, SearchAndFavouritesChooseTheRows) {
  struct Case {
    std::string search;
    bool favourites_only;
    std::vector<std::string> favourites;
    std::vector<std::string> rows;  // the names shown, in order
  };
  const std::vector<Case> cases{
      {"", false, {}, {"DejaVu Sans", "Gar Natif", "Gamma Mono"}},
      {"gar", false, {}, {"Gar Natif"}},  // in the native name only
      {"GAMMA", false, {}, {"Gamma Mono"}},
      {"", true, {}, {}},  // no favourites: nothing below the header
      {"", true, {"Gamma Mono"}, {"Gamma Mono"}},
      {"a", true, {"Beta Serif", "Zeta"}, {"Gar Natif"}},
  };
  const std::vector<std::string> all{"DejaVu Sans", "Gar Natif", "Gamma Mono", "Beta Serif"};
  for (const Case& c : cases) {
    search = c.search;
    favourites_only = c.favourites_only;
    favourites = c.favourites;
    draw();
    draw();
    std::vector<std::string> rows;
    for (const std::string& s : shown)
      if (std::find(all.begin(), all.end(), s) != all.end()) rows.push_back(s);
    EXPECT_EQ(rows, c.rows) << "search '" << c.search << "'";
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& t) {
      return t.starts_with("Favorites");
    })) << "the header stays";
  }
}

TEST_F(FontFamilyMenuTest, StarsMarkAndUnmarkFavourites) {
  favourites = {"Beta Serif", "Gamma Mono"};
  draw();
  const ImVec2 star = find("Beta Serif", "fav");
  click(star);
  EXPECT_EQ(favourites, (std::vector<std::string>{"Gamma Mono"}));
  EXPECT_TRUE(changed);
  EXPECT_FALSE(result.has_value()) << "a star click chooses nothing";
  EXPECT_TRUE(popup_open);
  changed = false;
  click(star);
  EXPECT_EQ(favourites, (std::vector<std::string>{"Gamma Mono", "Beta Serif"})) << "appended at the end";
  EXPECT_TRUE(changed);
}

TEST_F(FontFamilyMenuTest, ARowClickHandsBackTheEnglishNameAndCloses) {
  draw();
  const ImVec2 row = find("Beta Serif", "row");
  // The native name is shown, the English one is the hover text.
  ui.move_to(row);
  draw();
  draw();
  EXPECT_TRUE(row_shown("Gar Natif"));
  EXPECT_TRUE(row_shown("Beta Serif")) << "hover text";
  click(row);
  EXPECT_EQ(result, std::optional<std::string>("Beta Serif"));
  EXPECT_FALSE(changed);
  draw();
  EXPECT_FALSE(popup_open);
}

TEST_F(FontFamilyMenuTest, EnglishNamesNeedNoHoverText) {
  show_english = true;
  draw();
  const ImVec2 row = find("Beta Serif", "row");
  ui.move_to(row);
  draw();
  draw();
  EXPECT_FALSE(row_shown("Gar Natif"));
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Beta Serif"), 1) << "the row only, no hover text";
}

TEST_F(FontFamilyMenuTest, OnlyTheCurrentRowIsFilledUntilAnotherIsHovered) {
  const FontFamilyMenuColors colors;
  auto filled_with = [&](ImU32 color) {
    ImGuiWindow* w = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
    const ImVector<ImDrawVert>& v = w->DrawList->VtxBuffer;
    return std::any_of(v.begin(), v.end(), [&](const ImDrawVert& x) { return x.col == color; });
  };
  ui.move_to(ImVec2(390, 490));  // outside the menu
  draw();
  draw();
  EXPECT_TRUE(filled_with(colors.current));
  EXPECT_FALSE(filled_with(colors.hover));
  draw();
  const ImVec2 row = find("Gamma Mono", "row");
  ui.move_to(row);
  draw();
  EXPECT_TRUE(filled_with(colors.current));
  EXPECT_TRUE(filled_with(colors.hover));
}

TEST_F(FontFamilyMenuTest, PreviewsRenderOncePerFamilyAndAgainAtANewScale) {
  draw();
  draw();
  draw();
  ASSERT_EQ(renders.size(), 3u) << "one per family, then from the cache";
  const std::uint32_t height_at_1 = renders.front().second;
  ImGui::GetIO().DisplayFramebufferScale = ImVec2(2, 2);
  draw();
  draw();
  ImGui::GetIO().DisplayFramebufferScale = ImVec2(1, 1);
  ASSERT_EQ(renders.size(), 6u);
  EXPECT_GT(renders[3].second, height_at_1) << "18 physical pixels at twice the scale";
}

TEST(FontFamilyList, PickStoresTheEnglishNameAndCloses) {
  test::UiCommandsFixture f;
  test::WidgetHarness ui;
  const FontFamilyListState state{share(menu_test_entries()), "Gamma Mono"};
  std::optional<std::string> slot = "earlier";
  bool open = false;
  bool opened = false;
  auto body = [&] {
    if (!opened) ImGui::OpenPopup("families");
    opened = true;
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    open = ImGui::BeginPopup("families");
    if (open) {
      pick_font_family(f.app, state, slot);
      ImGui::EndPopup();
    }
  };
  ui.frame(body);
  ui.frame(body);
  ASSERT_TRUE(open);
  // Find the second row by scanning until the hover text names it.
  std::optional<ImVec2> row;
  for (float y = 14; y < 120 && !row; y += 3) {
    ui.move_to(ImVec2(30, y));
    ui.frame(body);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.HoveredId != 0 && g.HoveredIdPreviousFrame == g.HoveredId) {
      // The row of "Gar Natif" is the one whose tooltip exists.
      ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
      if (tip && tip->Active) row = ImVec2(30, y);
    }
  }
  ASSERT_TRUE(row.has_value());
  ui.click(*row, body);
  EXPECT_EQ(slot, std::optional<std::string>("Beta Serif"));
  ui.frame(body);
  EXPECT_FALSE(open);
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

// The Character panel's family menu: a star sends the whole favourites list
// to the preferences, a row the family with the style it starts in over the
// selection's.
TEST(CharacterPanelFontMenu, StarsAndRowsBecomeCommands) {
  test::UiCommandsFixture f;
  f.command("type.selectionAttrs",
            *json::parse(R"({"chars":{"fontFamily":"Nowhere Sans","fontStyle":"Bold"}})"));
  f.command("type.char");
  f.command("prefs.set");
  f.open_document();
  const std::vector<FontFamilyEntry> entries = *font_family_entries(f.app);
  ASSERT_GE(entries.size(), 2u) << "the machine's fonts";
  test::WidgetHarness ui;
  ImGui::GetIO().DisplaySize = ImVec2(440, 700);
  auto body = [&] { show_character_panel(f.app); };
  ui.frame(body);
  const ImGuiID box = test::probe_id({"font_family", "Nowhere Sans"});  // the face shows the family
  const std::optional<ImVec2> at = test::find_hovered(ui, box, ImVec2(10, 10), ImVec2(240, 120), body, 5);
  ASSERT_TRUE(at.has_value());
  ui.click(*at, body);
  ui.frame(body);
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ASSERT_FALSE(g.OpenPopupStack.empty());
  ImGuiWindow* popup = g.OpenPopupStack.back().Window;
  ASSERT_NE(popup, nullptr);
  auto part = [&](const std::string& family, const char* what) {
    return ImHashStr(what, 0, ImHashStr(family.c_str(), 0, popup->ID));
  };
  const ImVec2 from(popup->Pos.x + 2, popup->Pos.y + 20);
  const ImVec2 to(popup->Pos.x + 30, popup->Pos.y + 200);
  const std::optional<ImVec2> star =
      test::find_hovered(ui, part(entries[0].family, "fav"), from, to, body, 3);
  ASSERT_TRUE(star.has_value());
  ui.click(*star, body);
  ASSERT_EQ(f.calls_of("prefs.set").size(), 1u);
  json::Array expected;
  for (const std::string& fav : f.app.engine.prefs.favoriteFonts) expected.emplace_back(fav);
  expected.emplace_back(entries[0].family);
  EXPECT_EQ(json::to_compact(f.calls_of("prefs.set")[0]),
            json::to_compact(test::obj({{"favoriteFonts", json::Value(expected)}})));
  const std::optional<ImVec2> row =
      test::find_hovered(ui, part(entries[1].family, "row"), ImVec2(popup->Pos.x + 120, popup->Pos.y + 20),
                         ImVec2(popup->Pos.x + 120, popup->Pos.y + 200), body, 3);
  ASSERT_TRUE(row.has_value());
  ui.click(*row, body);
  ASSERT_EQ(f.calls_of("type.char").size(), 1u);
  const json::Value sent = f.calls_of("type.char")[0];
  const json::Value* attrs = sent.find("attrs");
  ASSERT_NE(attrs, nullptr);
  EXPECT_EQ(attrs->find("fontFamily")->as_string(), entries[1].family);
  // The selection is bold: the new family keeps Bold where it has it.
  EXPECT_EQ(attrs->find("fontStyle")->as_string(),
            starting_style_of_family(active_font_set(f.app), entries[1].family, "Bold"));
}

}  // namespace
}  // namespace pm
