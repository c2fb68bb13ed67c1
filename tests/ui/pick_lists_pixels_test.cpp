// The Swatches panel's menus and the formatting drop-downs drawn on SDL's
// offscreen driver, in English and in French. The screenshots are written
// to the temporary folder to be looked at; no golden is kept, but each
// menu must show on its background with its entries drawn, in each
// language its own labels.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "doc/document.h"
#include "engine/engine.h"
#include "offscreen_window.h"
#include "screenshot_golden.h"
#include "ui/i18n/translate.h"
#include "ui/panels/swatches/swatch_menus.h"
#include "ui/shared/pickers.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

using test::obj;

class PickListsPixelsTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  void SetUp() override {
    auto w = test::open_offscreen_app_window();
    if (!w) GTEST_SKIP() << "no offscreen GL: " << w.error().message;
    window = std::move(*w);
    command("ink.list",
            json::parse(R"({"allToProcess":false,"inks":[{"name":"PANTONE 185 C","process":false},)"
                        R"({"name":"Gold 871","process":true}]})")
                .value());
    open_document(1);
    Document d = *engine.docs[0].document;
    d.swatches.push_back(Swatch{"Brand Red", SwatchColor{Cmyk{0, 1, 1, 0}, ColorType::Spot}});
    d.swatches.push_back(Swatch{"Sky", SwatchColor{Rgb{0.3f, 0.6f, 0.9f}, ColorType::Process}});
    d.colorGroups.push_back(ColorGroup{"Brand", {"Brand Red"}});
    engine.docs[0].document = share(std::move(d));
  }
  void TearDown() override { ui::install_text_hook({}); }

  // A menu body in a window styled as a popup at `at`; its place on the
  // screen is kept for the checks.
  void menu_window(const char* id, ImVec2 at, const std::function<void()>& body) {
    ImGui::SetNextWindowPos(at);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_PopupBg));
    if (ImGui::Begin(id, nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                         ImGuiWindowFlags_NoSavedSettings)) {
      body();
      const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
      menus[id] = ImRect(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    }
    ImGui::End();
    ImGui::PopStyleColor();
  }

  void shoot(const std::string& name, const std::function<void()>& body) {
    std::optional<ui::Screenshot> english;
    for (const std::string language : {"", "fr"}) {
      SCOPED_TRACE(name + " " + language);
      app.state.language = language;
      sync_interface_language(app);
      menus.clear();
      for (int f = 0; f < 4; ++f) {
        window->capture_frames(f == 3);
        window->begin_frame();
        body();
        window->end_frame();
      }
      const ui::Screenshot& shot = window->last_frame();
      (void)ui::testing::write_screenshot(shot, "t45d_" + name + (language.empty() ? "_en.png" : "_fr.png"));
      ASSERT_FALSE(menus.empty());
      const auto pixel = [&](int x, int y) {
        const std::uint8_t* p = &shot.rgba[(std::size_t(y) * std::size_t(shot.width) + std::size_t(x)) * 4];
        return std::array<std::uint8_t, 3>{p[0], p[1], p[2]};
      };
      for (const auto& [id, r] : menus) {
        SCOPED_TRACE(id);
        ASSERT_GT(r.GetWidth(), 20);
        ASSERT_GT(r.GetHeight(), 10);
        // The menu's own background inside its corner, not the window's
        // clear colour, then its entries drawn on it.
        const int x = int(r.Min.x) + 2, y = int(r.Min.y) + 2;
        EXPECT_NE(pixel(x, y), pixel(5, 5));
        EXPECT_GT(ui::testing::ink_pixels(shot, x, y, int(r.Max.x) - 2, int(r.Max.y) - 2), 40u);
      }
      if (!english)
        english = shot;
      else
        EXPECT_TRUE(ui::testing::area_differs(*english, shot, 0, 0, shot.width, shot.height))
            << "the French menus show the English labels";
    }
  }

  std::unique_ptr<ui::GlWindow> window;
  std::map<std::string, ImRect> menus;
};

TEST_F(PickListsPixelsTest, SwatchMenus) {
  const Document& doc = *engine.docs[0].document;
  const Swatch& red = doc.swatches[4];
  shoot("swatch_menus", [&] {
    menu_window("panel_menu", ImVec2(40, 40), [&] { swatches_panel_menu(app); });
    menu_window("ink_menu", ImVec2(40, 200), [&] { ink_manager_menu(app); });
    menu_window("row_menu", ImVec2(400, 40), [&] { swatch_context_menu(app, red, doc); });
    menu_window("paper_menu", ImVec2(400, 200), [&] { swatch_context_menu(app, doc.swatches[2], doc); });
    menu_window("group_menu", ImVec2(700, 40), [&] { move_swatch_to_group_menu(app, red.name, doc); });
  });
}

TEST_F(PickListsPixelsTest, FormattingDropDowns) {
  const Document& doc = *engine.docs[0].document;
  shoot("formatting_dropdowns", [&] {
    menu_window("stroke_types", ImVec2(40, 40), [&] { stroke_type_menu(app, "dashed"); });
    menu_window("corners", ImVec2(260, 40), [&] { corner_shape_menu(app, 1, 6); });
    menu_window("kerning", ImVec2(480, 40), [&] { kerning_menu(app, "Optical"); });
    menu_window("sizes", ImVec2(700, 40), [&] { (void)page_size_menu(595.276, 841.89); });
    menu_window("swatches", ImVec2(40, 330), [&] {
      std::optional<std::string> chosen;
      show_swatch_picker_list(doc, "Brand Red", chosen);
    });
    menu_window("sets", ImVec2(480, 330), [&] { stylistic_sets_menu(app, {"ss02", "ss+5"}); });
  });
}

}  // namespace
}  // namespace pm
