#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "base/log.h"
#include "doc/edit/doc_geometry.h"
#include "render/fixtures_probe.h"
#include "render/page_renderer_p.h"
#include "render/render_fixtures.h"
#include "support/test_output.h"

namespace pm::test {
namespace {

struct CaptureLog : log::Logger {
  std::vector<std::string> lines;
  void record(log::Level, std::string_view target, std::string_view message) override {
    lines.push_back(std::string(target) + ": " + std::string(message));
  }
};

struct LoggerScope {
  CaptureLog log;
  LoggerScope() { log::set_logger(&log); }
  ~LoggerScope() { log::set_logger(nullptr); }
};

TEST(RenderPagePixmap, SizeLimits) {
  Document doc = probe_doc(1, 1000, 8);
  PageRenderer r = page_renderer_new();
  r.threads = 0;
  ComposeCache cache;
  LoggerScope scope;
  const auto ok = render_page_pixmap(r, doc, cache, 0, 65.024, false, {});
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->width, 65024u);
  EXPECT_EQ(ok->height, 520u);
  EXPECT_EQ(pixel(*ok, 65023, 519), kWhite);
  EXPECT_TRUE(scope.log.lines.empty());

  EXPECT_FALSE(render_page_pixmap(r, doc, cache, 0, 65.03, false, {}).has_value());
  ASSERT_EQ(scope.log.lines.size(), 1u);
  EXPECT_EQ(scope.log.lines[0],
            "pressmere_render: page 0 at 65.03 px/pt would be 65030×520 pixels: too large to render");

  // Past the last page: nothing, silently.
  EXPECT_FALSE(render_page_pixmap(r, doc, cache, 1, 1, false, {}).has_value());
  EXPECT_EQ(scope.log.lines.size(), 1u);

  // The area limit refuses a square page 65024 pixels a side; a tiny page
  // still gives one pixel.
  Document square = probe_doc(1, 1000, 1000);
  EXPECT_FALSE(render_page_pixmap(r, square, cache, 0, 65.024, false, {}).has_value());
  Document tiny = probe_doc(1, 1, 1);
  const auto one = render_page_pixmap(r, tiny, cache, 0, 0.001, false, {});
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->width, 1u);
  EXPECT_EQ(one->height, 1u);
}

TEST(RenderPage, ZeroWidthRendersOnePixelAndBlendTable) {
  Document doc = probe_doc();
  PageRenderer r = page_renderer_new();
  r.threads = 0;
  ComposeCache cache;
  const Pixmap pm = render_page(r, doc, cache, {}, 0, 5, Affine{}, {});
  EXPECT_EQ(pm.width, 1u);
  EXPECT_EQ(pm.height, 5u);
  EXPECT_EQ(pixel(pm, 0, 0), (Rgba{0, 0, 0, 0}));
  const std::uint8_t expected[16] = {0, 4, 1, 7, 5, 2, 6, 3, 9, 8, 10, 11, 12, 13, 14, 15};
  for (std::uint8_t i = 0; i < 16; ++i) EXPECT_EQ(blend_mode_index(i), expected[i]);
}

// One probe: a document built by `setup`, rendered (page, options), and
// the pixels expected at given points.
struct Probe {
  std::string name;
  std::function<void(Document&)> setup;
  std::vector<std::pair<std::array<std::uint32_t, 2>, Rgba>> expect;
  RenderOptions options = {};
  std::uint64_t page = 0;
  int tolerance = 0;
};

Item& item_mut(Document& doc, Id id) { return *item_by_id_mut(doc, id); }

Swatch gradient_swatch(std::string name, GradientKind kind) {
  Swatch s;
  s.name = std::move(name);
  Gradient g;
  g.kind = kind;
  g.stops = {GradientStop{0, Rgb{0, 0, 0}, 1, 0.5f}, GradientStop{1, Rgb{1, 1, 1}, 1, 0.5f}};
  s.value = SwatchGradient{g};
  return s;
}

RenderOptions preview() {
  RenderOptions o;
  o.previewMode = true;
  return o;
}

TEST(RenderPage, PixelProbes) {
  const std::vector<Probe> probes = {
      {"the first layer lies on top",
       [](Document& doc) {
         doc.layers.push_back(Layer{issue_id(doc), "Back", {}, true, false, true, true, false});
         add_rect(doc, {10, 10, 60, 60}, "Red");
         Item back = rect_item(doc, {40, 40, 90, 90}, "Blue");
         back.layer = doc.layers.back().id;
         add_item(doc, back);
       },
       {{{50, 50}, kRed}, {{80, 80}, kBlue}, {{20, 20}, kRed}, {{5, 5}, kWhite}}},
      {"hidden and non-printable layers in preview",
       [](Document& doc) {
         doc.layers.push_back(Layer{issue_id(doc), "Notes", {}, true, false, false, true, false});
         Item note = rect_item(doc, {10, 10, 40, 40}, "Blue");
         note.layer = doc.layers.back().id;
         add_item(doc, note);
         Item np = rect_item(doc, {60, 60, 90, 90}, "Green");
         np.nonprinting = true;
         add_item(doc, np);
         add_rect(doc, {60, 10, 90, 40}, "Red");
       },
       {{{20, 20}, kWhite}, {{70, 70}, kWhite}, {{70, 20}, kRed}},
       preview()},
      {"without preview both show",
       [](Document& doc) {
         doc.layers.push_back(Layer{issue_id(doc), "Notes", {}, true, false, false, true, false});
         Item note = rect_item(doc, {10, 10, 40, 40}, "Blue");
         note.layer = doc.layers.back().id;
         add_item(doc, note);
         Item np = rect_item(doc, {60, 60, 90, 90}, "Green");
         np.nonprinting = true;
         add_item(doc, np);
       },
       {{{20, 20}, kBlue}, {{70, 70}, kGreen}}},
      {"parent items show on the page, overridden ones do not",
       [](Document& doc) {
         const Id parent = doc.parents.front()->id;
         for (auto& s : doc.spreads) spread_make_mut(s).pages.front().parent = parent;
         add_item(doc, rect_item(doc, {0, 0, 20, 20}, "Blue"), 0, SpreadList::Parent);
         const Id over = add_item(doc, rect_item(doc, {80, 80, 100, 100}, "Green"), 0, SpreadList::Parent);
         spread_make_mut(doc.spreads[1]).pages.front().overridden.push_back(over);
       },
       {{{10, 10}, kBlue}, {{90, 90}, kWhite}},
       {},
       1},
      {"parent items hidden where the page says so",
       [](Document& doc) {
         const Id parent = doc.parents.front()->id;
         Page& page = spread_make_mut(doc.spreads[0]).pages.front();
         page.parent = parent;
         page.showParentItems = false;
         add_item(doc, rect_item(doc, {0, 0, 20, 20}, "Blue"), 0, SpreadList::Parent);
       },
       {{{10, 10}, kWhite}}},
      {"knockout group members do not show through each other",
       [](Document& doc) {
         Item a = rect_item(doc, {10, 10, 60, 60}, "Red");
         Item b = rect_item(doc, {40, 40, 90, 90}, "Blue");
         b.opacity = 0.5f;
         Item g = new_item(issue_id(doc), doc.layers.front().id, Shape::Group, PathData{});
         g.content = Group{{share(std::move(a)), share(std::move(b))}};
         g.knockout = true;
         add_item(doc, g);
       },
       // Half blue over white, not over red.
       {{{50, 50}, {127, 127, 255, 255}}, {{20, 20}, kRed}, {{80, 80}, {127, 127, 255, 255}}},
       {},
       0,
       1},
      {"a plain group lets them show through",
       [](Document& doc) {
         Item a = rect_item(doc, {10, 10, 60, 60}, "Red");
         Item b = rect_item(doc, {40, 40, 90, 90}, "Blue");
         b.opacity = 0.5f;
         Item g = new_item(issue_id(doc), doc.layers.front().id, Shape::Group, PathData{});
         g.content = Group{{share(std::move(a)), share(std::move(b))}};
         add_item(doc, g);
       },
       {{{50, 50}, {127, 0, 128, 255}}},
       {},
       0,
       1},
      {"a 4 pt inside stroke covers 4 pt inside the edge only",
       [](Document& doc) {
         Item it = rect_item(doc, {20, 20, 80, 80}, "[None]");
         it.stroke = default_stroke();
         it.stroke.swatch = "Ink";
         it.stroke.weight = 4;
         it.stroke.align = StrokeAlign::Inside;
         add_item(doc, it);
       },
       {{{21, 50}, kBlack}, {{23, 50}, kBlack}, {{19, 50}, kWhite}, {{25, 50}, kWhite}, {{78, 78}, kBlack}}},
      // The same dash as the PDF's: 3 × weight on, 2 × weight off.
      {"a dashed stroke with no pattern is dashed all the same",
       [](Document& doc) {
         Item it = new_item(issue_id(doc), doc.layers.front().id, Shape::GraphicLine,
                            line_path({0, 50}, {100, 50}));
         it.stroke = default_stroke();
         it.stroke.swatch = "Ink";
         it.stroke.weight = 4;
         it.stroke.type = StrokeDashed{};
         add_item(doc, it);
       },
       {{{6, 50}, kBlack}, {{16, 50}, kWhite}, {{26, 50}, kBlack}, {{36, 50}, kWhite}}},
      {"a dashed stroke draws its own pattern",
       [](Document& doc) {
         Item it = new_item(issue_id(doc), doc.layers.front().id, Shape::GraphicLine,
                            line_path({0, 50}, {100, 50}));
         it.stroke = default_stroke();
         it.stroke.swatch = "Ink";
         it.stroke.weight = 4;
         it.stroke.type = StrokeDashed{{10, 5}};
         add_item(doc, it);
       },
       {{{5, 50}, kBlack}, {{12, 50}, kWhite}, {{20, 50}, kBlack}}},
      {"linear gradient at angle 0 runs left to right",
       [](Document& doc) {
         doc.swatches.push_back(gradient_swatch("Ramp", GradientKind::Linear));
         add_rect(doc, {0, 0, 100, 100}, "Ramp");
       },
       {{{0, 50}, {1, 1, 1, 255}}, {{50, 50}, {128, 128, 128, 255}}, {{99, 50}, {254, 254, 254, 255}}},
       {},
       0,
       3},
      {"radial gradient from the centre",
       [](Document& doc) {
         doc.swatches.push_back(gradient_swatch("Glow", GradientKind::Radial));
         add_rect(doc, {0, 0, 100, 100}, "Glow");
       },
       {{{50, 50}, {1, 1, 1, 255}}, {{75, 50}, {128, 128, 128, 255}}, {{99, 99}, kWhite}},
       {},
       0,
       3},
      {"opacity and blend",
       [](Document& doc) {
         const Id a = add_rect(doc, {10, 10, 50, 50}, "Blue");
         item_mut(doc, a).opacity = 0.5f;
         const Id b = add_rect(doc, {60, 60, 90, 90}, "Red");
         item_mut(doc, b).blend = BlendMode::Multiply;
       },
       {{{20, 20}, {127, 127, 255, 255}}, {{70, 70}, kRed}},
       {},
       0,
       1},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    Document doc = probe_doc(p.page + 1);
    p.setup(doc);
    const Pixmap pm = render(doc, p.page, 1, p.options);
    for (const auto& [at, want] : p.expect) {
      const Rgba got = pixel(pm, at[0], at[1]);
      for (std::size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(got[c], want[c], p.tolerance) << "at " << at[0] << "," << at[1] << " channel " << c;
    }
  }
}

TEST(RenderPage, OpacityLayerThreshold) {
  // 0.999 draws straight into the page; 0.9989 needs a layer of its own.
  std::vector<std::size_t> ops;
  for (const float opacity : {1.0f, 0.999f, 0.9989f}) {
    Document doc = probe_doc();
    const Id id = add_rect(doc, {10, 10, 50, 50}, "Blue");
    item_by_id_mut(doc, id)->opacity = opacity;
    PageRenderer r = page_renderer_new();
    render(doc, 0, 1, {}, 0, &r);
    ops.push_back(r.context->op_count());
    EXPECT_EQ(r.itemsDrawn, 1u);
  }
  EXPECT_EQ(ops[0], ops[1]);
  EXPECT_EQ(ops[2], ops[1] + 2);
}

TEST(RenderPage, DropShadowFollowsTheGlobalLight) {
  Document doc = probe_doc();
  doc.settings.globalLight = 120;
  const Id id = add_rect(doc, {20, 20, 60, 60}, "Blue");
  DropShadow& s = item_by_id_mut(doc, id)->effects.dropShadow;
  s.on = true;
  s.globalLight = true;
  s.angle = 0;  // ignored: the document's light wins
  s.distance = 20;
  s.size = 0;
  s.opacity = 1;
  s.color = "Ink";
  const Pixmap pm = render(doc);
  // Offset (0.5 d, 0.866 d) = (10, 17.32): the shadow spans x 30..70, y 37.3..77.3.
  EXPECT_EQ(pixel(pm, 65, 70), kBlack);
  EXPECT_EQ(pixel(pm, 65, 38), kBlack);
  EXPECT_EQ(pixel(pm, 65, 36), kWhite);
  EXPECT_EQ(pixel(pm, 71, 70), kWhite);
  EXPECT_EQ(pixel(pm, 25, 70), kWhite);
  EXPECT_EQ(pixel(pm, 40, 40), kBlue);
}

TEST(RenderPage, EffectsLookTheSameWithWorkerThreads) {
  Document doc = effects_fixture();
  const Pixmap direct = render(doc, 0, 2, {}, 0);
  const Pixmap threaded = render(doc, 0, 2, {}, 4);
  EXPECT_LE(max_difference(direct, threaded), 2)
      << "both renders are in " << test::kept_output_folder("render");
  {
    // Kept for looking at.
    for (const auto& [name, pm] :
         {std::pair{"effects_direct.png", &direct}, {"effects_threaded.png", &threaded}}) {
      const auto png = encode_png(*pm);
      std::ofstream(test::kept_output_file("render", name), std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
  }
  // Something beyond the plain items was drawn: the shadow under the first.
  EXPECT_NE(pixel(direct, 2 * 62, 2 * 62), kWhite);
}

TEST(RenderPage, ThreadsGiveTheSamePixelsForPlainPages) {
  Document doc = effects_fixture();
  for (auto& s : doc.spreads)
    for (auto& i : spread_make_mut(s).items) item_make_mut(i).effects = Effects{};
  EXPECT_EQ(max_difference(render(doc, 0, 3, {}, 0), render(doc, 0, 3, {}, 3)), 0);
}

}  // namespace
}  // namespace pm::test

namespace pm::test {
namespace {

TEST(RenderPagePixmap, BleedAddsInsideTowardsTheSpine) {
  NewDocumentOptions o;
  o.width = 100;
  o.height = 100;
  o.pages = 3;
  o.facingPages = true;
  o.bleed = {1, 2, 3, 4};  // top, bottom, inside, outside
  Document doc = document_new(o);
  ASSERT_EQ(doc.spreads.size(), 2u);
  Swatch red;
  red.name = "Red";
  red.value = SwatchColor{Rgb{1, 0, 0}, ColorType::Process};
  doc.swatches.push_back(red);
  // A band across the spine of the second spread.
  const double spine = doc.spreads[1]->pages[1].x;
  Item band = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle,
                       rect_path(Rect{spine - 3, 0, spine + 3, 100}));
  band.fill.swatch = "Red";
  add_item(doc, band, 1);
  PageRenderer r = page_renderer_new();
  r.threads = 0;
  ComposeCache cache;
  const auto left = render_page_pixmap(r, doc, cache, 1, 1, true, {});
  const auto right = render_page_pixmap(r, doc, cache, 2, 1, true, {});
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->width, 107u);
  EXPECT_EQ(left->height, 103u);
  // Left page: outside bleed on the left, inside on the right.
  EXPECT_EQ(pixel(*left, 100, 50), kWhite);
  EXPECT_EQ(pixel(*left, 101, 50), kRed);
  EXPECT_EQ(pixel(*left, 106, 50), kRed);
  // Right page: inside bleed on the left.
  EXPECT_EQ(pixel(*right, 5, 50), kRed);
  EXPECT_EQ(pixel(*right, 6, 50), kWhite);
}

}  // namespace
}  // namespace pm::test
