// The interface themes, the pointer modifier record and the fixed orders of
// sorted interface lists.

#include <gtest/gtest.h>

#include "base/json/value.h"
#include "ui/canvas/list_orders.h"
#include "ui/canvas/mods.h"
#include "ui/lib/themes.h"

namespace pm {
namespace {

TEST(Themes, PalettesNamesAndFallbacks) {
  const UiPalette dark = palette_for_brightness(Brightness::Dark);
  EXPECT_EQ(dark[canvas_slot::pasteboard], (Rgba8{38, 45, 49, 255}));
  EXPECT_EQ(dark[canvas_slot::faint_fill], (Rgba8{18, 23, 26, 255}));
  EXPECT_EQ(dark[canvas_slot::scroll_thumb], (Rgba8{208, 210, 204, 255}));
  EXPECT_EQ(dark[canvas_slot::tool_label_fill], (Rgba8{63, 63, 63, 230}));
  EXPECT_TRUE(dark.dark);
  const UiPalette hc = palette_for_brightness(Brightness::HighContrast);
  EXPECT_EQ(hc[13], (Rgba8{255, 235, 59, 255}));
  EXPECT_EQ(hc[14], (Rgba8{255, 214, 0, 255}));
  EXPECT_FALSE(palette_for_brightness(Brightness::Light).dark);
  EXPECT_EQ(palette_for_brightness(Brightness(9)), dark);
  EXPECT_EQ(palette_for_brightness(Brightness::MediumLight).corner_radius, 2);

  struct Case {
    const char* name;
    std::optional<Brightness> result;
  } cases[] = {{"MEDIUM LIGHT", Brightness::MediumLight},
               {"mediumDark", Brightness::MediumDark},
               {"kestrova (DARK)", Brightness::Dark},
               {"High Contrast", Brightness::HighContrast},
               {"light", Brightness::Light},
               {"medium  light", std::nullopt},
               {"darker", std::nullopt},
               {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(parse_brightness(c.name), c.result) << c.name;
  EXPECT_EQ(brightness_to_json(Brightness::MediumLight).as_string(), "MediumLight");
}

TEST(Mods, ObjectAndArrayForms) {
  struct Case {
    const char* json;
    std::optional<Mods> mods;
  } cases[] = {
      {R"({"shift": true, "space": true})", Mods{true, false, false, false, true}},
      {R"({"shift": true, "other": 7})", Mods{true, false, false, false, false}},
      {R"({"Shift": true})", Mods{}},
      {R"({})", Mods{}},
      {R"({"shift": 1})", std::nullopt},
      {R"({"alt": null})", std::nullopt},
      {R"([true, false, true])", Mods{true, false, true, false, false}},
      {R"([])", Mods{}},
      {R"([true, true, true, true, true, true])", std::nullopt},
      {R"([true, 0])", std::nullopt},
      {R"("shift")", std::nullopt},
      {R"(null)", std::nullopt},
  };
  for (const Case& c : cases) {
    const Result<Mods> m = canvas::mods_from_json(*json::parse(c.json));
    EXPECT_EQ(m.has_value(), c.mods.has_value()) << c.json;
    if (m && c.mods) {
      EXPECT_EQ(*m, *c.mods) << c.json;
    }
  }
}

TEST(ListOrders, EachListInItsOrder) {
  std::vector<std::filesystem::path> picked{"/a/img10.png", "/b/img2.png", "/c/Img2.png",
                                            "/d/10.png",    "/e/a.png",    "/f/a1.png"};
  sort_picked_image_paths(picked);
  std::vector<std::string> names;
  for (const auto& p : picked) names.push_back(p.filename().string());
  EXPECT_EQ(names,
            (std::vector<std::string>{"10.png", "a1.png", "a.png", "img2.png", "Img2.png", "img10.png"}));

  std::vector<std::string> profiles{"beta", "Alpha", "alpha 2"};
  sort_printer_profile_names(profiles);
  EXPECT_EQ(profiles, (std::vector<std::string>{"Alpha", "alpha 2", "beta"}));

  std::vector<FaceName> faces{{"Noto", "Regular"}, {"BIZ UDPGothic", "Bold"}, {"BIZ UDPGothic", "Regular"}};
  std::vector<FaceName> semibold = faces;
  sort_japanese_faces(faces, false);
  EXPECT_EQ(faces, (std::vector<FaceName>{
                       {"BIZ UDPGothic", "Regular"}, {"BIZ UDPGothic", "Bold"}, {"Noto", "Regular"}}));
  sort_japanese_faces(semibold, true);
  EXPECT_EQ(semibold.front(), (FaceName{"BIZ UDPGothic", "Bold"}));

  std::vector<std::string> titles{"apply", "Zoom", "Bold"};
  sort_by_title_bytes(titles, [](const std::string& s) { return s; });
  EXPECT_EQ(titles, (std::vector<std::string>{"Bold", "Zoom", "apply"}));

  std::vector<std::pair<double, double>> stretches{{0.0, 1}, {-0.0, 2}, {-5, 3}};
  sort_line_stretches(stretches);
  EXPECT_EQ(stretches[0].second, 3);
  EXPECT_EQ(stretches[1].second, 2);  // -0 before +0

  std::vector<char32_t> glyphs{U'b', U'a', U'b'};
  sort_glyph_code_points(glyphs);
  EXPECT_EQ(glyphs, (std::vector<char32_t>{U'a', U'b'}));

  EXPECT_EQ(style_group_paths({"A/B/x", "A/y", "C"}), (std::vector<std::string>{"A", "A/B"}));
  std::vector<std::string> empty;
  sort_printer_profile_names(empty);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace pm
