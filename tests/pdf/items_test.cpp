#include "pdf/items.h"

#include <algorithm>

#include "doc/edit/doc_frames.h"
#include "item_fixtures.h"

namespace pm::pdf {
namespace {

using test::ExportFixture;
using test::Op;
using Trace = std::vector<std::string>;

const std::string kIdentity = "transform 1 0 0 1 0 0";

Trace draw(ExportFixture& f, const Item& item, const Affine& transform = {}) {
  pdf_draw_item(f.ctx, f.surface, item, transform, std::nullopt);
  EXPECT_EQ(f.surface.depth(), 0);
  return f.surface.trace();
}

Shared<Item> member(ExportFixture& f, Rect r, std::string fill) { return share(f.rect(r, std::move(fill))); }

TEST(PdfDrawItem, TransparencyGroups) {
  struct Case {
    float opacity;
    pm::BlendMode blend;
    Trace groups;
  };
  const Case cases[] = {
      {1, pm::BlendMode::Normal, {}},
      {0.9995f, pm::BlendMode::Normal, {}},
      {0.5f, pm::BlendMode::Normal, {"opacity 0.5"}},
      {-1, pm::BlendMode::Normal, {"opacity 0"}},
      {1, pm::BlendMode::Multiply, {"blend Multiply", "isolated"}},
      {0.25f, pm::BlendMode::ColorDodge, {"blend ColorDodge", "opacity 0.25"}},
  };
  for (const Case& c : cases) {
    ExportFixture f;
    Item item = f.rect({0, 0, 10, 10});
    item.opacity = c.opacity;
    item.blend = c.blend;
    Trace expected = c.groups;
    for (const char* s : {"transform 1 0 0 1 0 0", "fill rgb(255,0,0)", "pop"}) expected.push_back(s);
    for (std::size_t i = 0; i < c.groups.size(); ++i) expected.push_back("pop");
    EXPECT_EQ(draw(f, item), expected) << c.opacity;
  }
}

TEST(PdfDrawItem, OnlyClosedPathsAreFilled) {
  ExportFixture f;
  Item line = f.line({0, 0}, {100, 0});
  line.fill.swatch = "Red";
  EXPECT_EQ(draw(f, line), (Trace{kIdentity, "stroke cmyk(0,0,0,255) w1", "pop"}));

  // A frame holding pasted-in items is filled whatever its path.
  ExportFixture g;
  Item frame = g.line({0, 0}, {100, 100});
  frame.shape = Shape::Path;
  frame.fill.swatch = "Blue";
  frame.stroke = no_stroke();
  frame.content = Group{{member(g, {10, 10, 20, 20}, "Red")}};
  EXPECT_EQ(draw(g, frame), (Trace{kIdentity, "fill rgb(0,0,255)", "pop", "clip", kIdentity,
                                   "fill rgb(255,0,0)", "pop", "pop"}));
}

TEST(PdfDrawItem, HiddenAndNonprintingItemsAreLeftOut) {
  for (int which = 0; which < 2; ++which) {
    ExportFixture f;
    Item item = f.rect({0, 0, 10, 10});
    (which ? item.hidden : item.nonprinting) = true;
    item.effects.gradientFeather.on = true;
    EXPECT_TRUE(draw(f, item).empty());
  }
}

TEST(PdfDrawItem, ItemsOutsideThePageAreCulled) {
  // An unstroked rectangle has the margin 1 + 2 (the default weight counts).
  struct Case {
    double x0;
    bool drawn;
  };
  for (const Case& c : {Case{203, true}, Case{203.01, false}, Case{-13, true}, Case{-13.01, false}}) {
    ExportFixture f;
    Item item = f.rect({c.x0, 50, c.x0 + 10, 60});
    item.stroke = no_stroke();
    EXPECT_EQ(!draw(f, item).empty(), c.drawn) << c.x0;
  }
  // The shadow widens the margin; the transform moves the bounds.
  ExportFixture f;
  Item item = f.rect({213, 50, 220, 60});
  item.effects.dropShadow.on = true;
  item.effects.dropShadow.distance = 5;
  item.effects.dropShadow.size = 5;
  EXPECT_FALSE(draw(f, item).empty());
  ExportFixture g;
  EXPECT_TRUE(draw(g, g.rect({0, 0, 10, 10}), Affine::translate(300, 0)).empty());
}

TEST(PdfDrawItem, GroupsDrawMembersUnderTheirTransform) {
  ExportFixture f;
  Item group = f.rect({0, 0, 0, 0});
  group.shape = Shape::Group;
  group.xf = Affine::translate(10, 20);
  group.content = Group{{member(f, {0, 0, 10, 10}, "Red"), member(f, {20, 0, 30, 10}, "Blue")}};
  group.isolate = true;
  group.opacity = 0.5f;
  EXPECT_EQ(draw(f, group),
            (Trace{"opacity 0.5", "isolated", "transform 1 0 0 1 10 20", "fill rgb(255,0,0)", "pop",
                   "transform 1 0 0 1 10 20", "fill rgb(0,0,255)", "pop", "pop", "pop"}));

  // Object states: only the active member; past the end, nothing.
  for (std::uint64_t state : {1u, 2u}) {
    ExportFixture g;
    Item states = group;
    states.isolate = false;
    states.opacity = 1;
    states.states = {"One", "Two"};
    states.activeState = state;
    const Trace t = draw(g, states);
    if (state == 1)
      EXPECT_EQ(t, (Trace{"transform 1 0 0 1 10 20", "fill rgb(0,0,255)", "pop"}));
    else
      EXPECT_TRUE(t.empty());
  }
}

TEST(PdfDrawItem, DropShadowIsAnOffsetCopyOfTheOutline) {
  ExportFixture f;
  f.doc.settings.globalLight = 180;
  Item item = f.rect({0, 0, 10, 10});
  item.stroke = no_stroke();
  DropShadow& s = item.effects.dropShadow;
  s.on = true;
  s.distance = 10;
  s.angle = 0;
  s.opacity = 0.75f;
  EXPECT_EQ(draw(f, item), (Trace{"transform 1 0 0 1 -10 0", "fill cmyk(0,0,0,255) a0.75", "pop", kIdentity,
                                  "fill rgb(255,0,0)", "pop"}));
  ExportFixture g;
  g.doc.settings.globalLight = 180;
  s.globalLight = true;
  s.color = "Missing";
  EXPECT_EQ(draw(g, item), (Trace{kIdentity, "fill rgb(255,0,0)", "pop"}));
  s.color = "Blue";
  ExportFixture h;
  h.doc.settings.globalLight = 180;
  EXPECT_EQ(draw(h, item)[0], "transform 1 0 0 1 10 1.22465e-15");
}

TEST(PdfDrawItem, TaggedFramesKeepFillAndStrokeAsArtifacts) {
  ExportFixture f;
  f.ctx.currentStory = 7;
  Item item = f.rect({0, 0, 10, 10});
  item.stroke = default_stroke();
  item.effects.dropShadow.on = true;
  item.effects.dropShadow.distance = 0;
  EXPECT_EQ(draw(f, item),
            (Trace{"artifact", kIdentity, "fill cmyk(0,0,0,255) a0.75", "pop", kIdentity, "fill rgb(255,0,0)",
                   "pop", "pop", kIdentity, "artifact", "stroke cmyk(0,0,0,255) w1", "pop", "pop"}));
}

TEST(PdfDrawItem, GradientFeatherMasksTheItem) {
  ExportFixture f;
  Item item = f.rect({0, 0, 100, 50});
  item.stroke = no_stroke();  // weight 1 still widens the mask
  item.xf = Affine::translate(5, 0);
  item.effects.gradientFeather.on = true;
  item.effects.gradientFeather.start = 1;
  item.effects.gradientFeather.end = 0.5f;
  const Trace t = draw(f, item);
  ASSERT_EQ(t, (Trace{"mask", "transform 1 0 0 1 5 0", "fill rgb(255,0,0)", "pop", "pop"}));
  const std::vector<Op>& mask = f.surface.ops[0].mask;
  ASSERT_EQ(mask.size(), 3u);
  EXPECT_EQ(test::op_text(mask[0]), "transform 1 0 0 1 5 0");
  ASSERT_TRUE(mask[1].fill);
  const auto& g = std::get<Gradient>(*mask[1].fill);
  EXPECT_EQ(g.kind, Gradient::Kind::Linear);
  EXPECT_EQ(g.p0, (Point{0, 25}));
  EXPECT_EQ(g.p1, (Point{100, 25}));
  ASSERT_EQ(g.stops.size(), 2u);
  EXPECT_EQ(g.stops[0].rgb, (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(g.stops[1].rgb, (std::array<std::uint8_t, 3>{128, 128, 128}));
  // The box grown by the weight and 4.
  EXPECT_EQ(mask[1].path.points[0], (std::array<float, 2>{-5, -5}));
  EXPECT_EQ(mask[1].path.points[2], (std::array<float, 2>{105, 55}));

  ExportFixture r;
  item.effects.gradientFeather.radial = true;
  item.stroke = default_stroke();
  item.stroke.end = Arrowhead::Simple;  // 0.5 floor: 5.5 + 4
  draw(r, item);
  const auto& radial = std::get<Gradient>(*r.surface.ops[0].mask[1].fill);
  EXPECT_EQ(radial.kind, Gradient::Kind::Radial);
  EXPECT_EQ(radial.p0, (Point{50, 25}));
  EXPECT_EQ(radial.r1, 50);
  EXPECT_EQ(r.surface.ops[0].mask[1].path.points[0], (std::array<float, 2>{-9.5f, -9.5f}));
}

TEST(PdfFillPaint, GradientsSpanTheBoundsAtFullStrength) {
  ExportFixture f;
  Item item = f.rect({0, 0, 100, 50}, "Linear");
  item.fill.tint = 0.5f;
  auto paint = pdf_fill_paint(f.ctx, item, {0, 0, 100, 50});
  ASSERT_TRUE(paint && std::holds_alternative<Gradient>(*paint));
  const auto& g = std::get<Gradient>(*paint);
  EXPECT_EQ(g.p0, (Point{0, 25}));
  EXPECT_EQ(g.p1, (Point{100, 25}));
  ASSERT_EQ(g.stops.size(), 2u);
  EXPECT_EQ(g.stops[0].rgb, (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(g.stops[1].rgb, (std::array<std::uint8_t, 3>{0, 0, 255}));
  EXPECT_EQ(g.stops[1].opacity, 0.5f);

  item.fill.gradientAngle = 90;  // upwards
  const Gradient up = std::get<Gradient>(*pdf_fill_paint(f.ctx, item, {0, 0, 100, 50}));
  EXPECT_NEAR(up.p0.y, 50, 1e-9);
  EXPECT_NEAR(up.p1.y, 0, 1e-9);

  item.fill.gradientVector = std::array<double, 4>{1, 2, 3, 4};
  const Gradient v = std::get<Gradient>(*pdf_fill_paint(f.ctx, item, {0, 0, 100, 50}));
  EXPECT_EQ(v.p0, (Point{1, 2}));
  EXPECT_EQ(v.p1, (Point{3, 4}));

  Item round = f.rect({0, 0, 100, 50}, "Radial");
  const Gradient r = std::get<Gradient>(*pdf_fill_paint(f.ctx, round, {0, 0, 100, 50}));
  EXPECT_EQ(r.kind, Gradient::Kind::Radial);
  EXPECT_EQ(r.p0, (Point{50, 25}));
  EXPECT_EQ(r.p1, r.p0);
  EXPECT_EQ(r.r0, 0);
  EXPECT_EQ(r.r1, 50);
  round.fill.gradientVector = std::array<double, 4>{10, 10, 10, 10};
  EXPECT_EQ(std::get<Gradient>(*pdf_fill_paint(f.ctx, round, {0, 0, 100, 50})).r1, 0.001);

  // A flat box still gets a usable axis.
  const Gradient flat =
      std::get<Gradient>(*pdf_fill_paint(f.ctx, f.rect({0, 0, 0, 0}, "Linear"), {5, 5, 5, 5}));
  EXPECT_NEAR(flat.p1.x - flat.p0.x, 0.002, 1e-12);
}

TEST(PdfFillPaint, GradientStopsAreOrderedAndClamped) {
  ExportFixture f;
  Swatch s = test::gradient_swatch("Odd", GradientKind::Linear);
  auto& g = std::get<SwatchGradient>(s.value).gradient;
  g.stops[0].offset = 0.6f;
  g.stops[1].offset = 0.2f;  // before the first: raised to it
  g.stops.push_back(pm::GradientStop{1.5f, Gray{1}, 2, 0.5f});
  f.doc.swatches.push_back(s);
  const auto paint = pdf_fill_paint(f.ctx, f.rect({0, 0, 10, 10}, "Odd"), {0, 0, 10, 10});
  const auto& stops = std::get<Gradient>(*paint).stops;
  ASSERT_EQ(stops.size(), 3u);
  EXPECT_EQ(stops[1].offset, 0.6f);
  EXPECT_EQ(stops[2].offset, 1.0f);
  EXPECT_EQ(stops[2].opacity, 1.0f);
  EXPECT_EQ(stops[2].rgb, (std::array<std::uint8_t, 3>{0, 0, 0}));
}

TEST(PdfDrawItem, FillOverprintIsReportedOnce) {
  ExportFixture f;
  Item item = f.rect({0, 0, 10, 10});
  item.fill.overprint = true;
  draw(f, item);
  draw(f, item);
  EXPECT_EQ(f.ctx.warnings, (std::vector<std::string>{"overprint is not exported yet"}));
  EXPECT_EQ(f.surface.draws().size(), 2u);  // still filled
}

}  // namespace
}  // namespace pm::pdf

namespace pm::pdf {
namespace {

// A text frame of "Hi ", an anchored 8 × 8 rectangle and " there".
struct TextFixture : test::ExportFixture {
  std::unique_ptr<PdfDocument> writer = std::make_unique<PdfDocument>(WriterSettings{});
  Id frameId = 0;

  TextFixture() {
    ctx.writer = writer.get();
    auto ids = new_text_frame(doc, SpreadList::Doc, 0, {10, 10, 190, 100}, doc.layers.front().id,
                              "Hi \xEE\x80\x8E there", ParaFormat{});
    EXPECT_TRUE(ids.has_value());
    frameId = ids->first;
    AnchoredObject object;
    object.item = rect({0, 0, 8, 8}, "Red");
    story_by_id_mut(doc, ids->second)->objects = {share(object)};
  }
  Item& frame() { return *item_by_id_mut(doc, frameId); }
};

TEST(PdfDrawItem, AnchoredObjectsComeAfterTheFrameAndItsGroups) {
  TextFixture f;
  f.frame().opacity = 0.5f;
  const Trace t = draw(f, *item_by_id(f.doc, f.frameId));
  ASSERT_GE(t.size(), 6u);
  EXPECT_EQ(t.front(), "opacity 0.5");
  EXPECT_TRUE(std::find(t.begin(), t.end(), "glyphs") != t.end()) << ::testing::PrintToString(t);
  // The frame's group is closed before the object, drawn at its own opacity.
  const Trace tail(t.end() - 4, t.end());
  EXPECT_EQ(tail[0], "pop");
  EXPECT_EQ(tail[1].rfind("transform 1 0 0 1 ", 0), 0u);
  EXPECT_EQ(tail[2], "fill rgb(255,0,0)");
  EXPECT_EQ(tail[3], "pop");
}

TEST(PdfDrawItem, TextOnAPathIsFilledOutlines) {
  TextFixture f;
  f.frame().path = line_path({10, 50}, {190, 50});
  std::get<TextFrame>(f.frame().content).options.path = PathType{};
  const Trace t = draw(f, *item_by_id(f.doc, f.frameId));
  EXPECT_TRUE(std::find(t.begin(), t.end(), "glyphs") == t.end());
  EXPECT_TRUE(std::find(t.begin(), t.end(), "fill cmyk(0,0,0,255)") != t.end())
      << ::testing::PrintToString(t);
}

// Effects the canvas draws but the PDF leaves out are named, once per kind.
TEST(PdfDrawItem, EffectsLeftOutAreNamedOnce) {
  ExportFixture f;
  Item item = f.rect({0, 0, 10, 10});
  item.effects.innerShadow.on = true;
  item.effects.outerGlow.on = true;
  item.effects.dropShadow.on = true;  // drawn
  draw(f, item);
  draw(f, item);
  EXPECT_EQ(f.ctx.warnings, (std::vector<std::string>{"the inner shadow effect is not drawn in PDF",
                                                      "the outer glow effect is not drawn in PDF"}));
  Item plain = f.rect({0, 0, 10, 10});
  ExportFixture g;
  draw(g, plain);
  EXPECT_TRUE(g.ctx.warnings.empty());
}

}  // namespace
}  // namespace pm::pdf
