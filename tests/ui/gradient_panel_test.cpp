#include "ui/panels/gradient/gradient_panel.h"

#include <gtest/gtest.h>

#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "format/project.h"
#include "geom/shapes.h"
#include "ui/app_state.h"
#include "ui/panels/color/color_panel.h"

namespace pm {
namespace {

Gradient three_models() {
  Gradient g;
  g.kind = GradientKind::Linear;
  g.stops = {GradientStop{0, Rgb{1, 0, 0}, 1, 0.5f},
             GradientStop{0.5f, Cmyk{0.2f, 0.4f, 0.6f, 0.1f}, 1, 0.5f}, GradientStop{1, Gray{0.7f}, 1, 0.5f}};
  return g;
}

TEST(GradientStops, ColoursKeepTheirModel) {
  const json::Value v = gradient_stops_json(three_models().stops);
  ASSERT_EQ(v.as_array().size(), 3u);
  EXPECT_EQ(v.as_array()[0].find("color")->as_string(), "#ff0000");
  EXPECT_NEAR(v.as_array()[1].find("color")->find("c")->as_f64(), 20, 1e-4);
  EXPECT_NEAR(v.as_array()[1].find("color")->find("k")->as_f64(), 10, 1e-4);
  EXPECT_NEAR(v.as_array()[2].find("color")->find("gray")->as_f64(), 70, 1e-4);
  EXPECT_NEAR(gradient_fill_angle(std::nullopt, std::array<double, 4>{0, 0, 100, -100}), 45, 1e-9);
  EXPECT_EQ(gradient_fill_angle(30.0, std::nullopt), 30);
}

// Through the real commands: moving the first stop leaves the CMYK and grey
// stops in their models, also after saving and reopening.
TEST(GradientStops, AnotherStopsEditKeepsCmykThroughSaveAndReopen) {
  Engine engine = engine_new();
  NewDocumentOptions o;
  Document doc = document_new(o);
  doc.swatches.push_back(Swatch{"Blend", SwatchGradient{three_models()}});
  Item item;
  item.path = rect_path(Rect{10, 10, 110, 60});
  item.fill.swatch = "Blend";
  const Id id = insert_item(doc, SpreadList::Doc, 0, std::move(item)).value();
  const std::size_t slot = add_document(engine, doc_slot_new(std::move(doc)));
  engine.docs[slot].selection.items = {id};
  engine.active = slot;

  const Gradient g = three_models();
  json::Value stops = gradient_stops_json(g.stops);
  stops.as_array()[0]["location"] = 10.0;
  json::Value args = json::Object{};
  args["stops"] = std::move(stops);
  const CommandResult r = run_command(engine, "object.gradient", std::move(args));
  ASSERT_TRUE(r) << fmt_command_error(r.error());

  // The gradient of the item's fill, whatever swatch the command gave it.
  auto stops_after = [id](const Document& d) {
    const Shared<Item> filled = item_by_id(d, id);
    for (const Swatch& s : d.swatches)
      if (const auto* sg = std::get_if<SwatchGradient>(&s.value);
          sg && filled && s.name == filled->fill.swatch)
        return sg->gradient.stops;
    return std::vector<GradientStop>{};
  };
  const Document& now = *engine.docs[slot].document;
  std::vector<GradientStop> after = stops_after(now);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_NEAR(after[0].offset, 0.1f, 1e-6);
  ASSERT_TRUE(std::holds_alternative<Cmyk>(after[1].color));
  EXPECT_NEAR(std::get<Cmyk>(after[1].color).m, 0.4f, 1e-6);
  ASSERT_TRUE(std::holds_alternative<Gray>(after[2].color));

  const auto bytes = write_project(now);
  ASSERT_TRUE(bytes);
  const auto reopened = read_project(*bytes);
  ASSERT_TRUE(reopened);
  after = stops_after(*reopened);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<Cmyk>(after[1].color));
  EXPECT_TRUE(std::holds_alternative<Gray>(after[2].color));
}

TEST(ColorPanelValues, RampAndCmykShown) {
  EXPECT_EQ(color_ramp_pick(0, 0.5f), (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(color_ramp_pick(0.3f, 0), (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(color_ramp_pick(0.3f, 1), (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(color_ramp_pick(1, 0.5f), color_ramp_pick(0, 0.5f));
  struct Case {
    Color color;
    std::array<float, 4> want;
  };
  const Case cases[] = {
      {Rgb{1, 0, 0}, {0, 1, 1, 0}},
      {Rgb{1, 1, 1}, {0, 0, 0, 0}},
      {Rgb{0, 0, 0}, {0, 0, 0, 1}},
      {Cmyk{0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}},
  };
  for (const Case& c : cases) {
    const std::array<float, 4> got = color_panel_cmyk(c.color);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.want[i], 1e-6);
  }
}

}  // namespace
}  // namespace pm
