#include "pdf/strokes.h"

#include "geom/corners.h"
#include "item_fixtures.h"
#include "pdf/colors.h"

namespace pm::pdf {
namespace {

using test::ExportFixture;
using test::Op;

TEST(StrokeDashArray, FollowsTheStrokeKind) {
  struct Case {
    StrokeType type;
    double weight;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {StrokeDashed{{3}}, 1, {3, 3}},
      // A dashed kind with no length above 0 is dashed all the same, as on
      // the canvas: 3 × weight on, 2 × weight off, weight at least 1.
      {StrokeDashed{{0, 0}}, 1, {3, 2}},
      {StrokeDashed{{4, -2}}, 1, {4, 0}},
      {StrokeDashed{{2, 1, 3}}, 1, {2, 1, 3, 2, 1, 3}},
      {StrokeDashed{{}}, 1, {3, 2}},
      {StrokeDashed{{}}, 4, {12, 8}},
      {StrokeDashed{{}}, 0.25, {3, 2}},
      {StrokeDotted{}, 2, {0, 4}},
      {StrokeSolid{}, 2, {}},
      {StrokeThickThin{}, 2, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(stroke_dash_array(c.type, c.weight), c.expected);
}

// Draws the item's stroke as the item drawing would, in item space.
std::vector<Op> stroke_ops(ExportFixture& f, const Item& item) {
  const BezPath outline = path_data_to_bezpath(item.path);
  const auto path = to_pdf_path(outline);
  EXPECT_TRUE(path);
  if (path) pdf_draw_stroke(f.ctx, f.surface, item, outline, *path);
  EXPECT_EQ(f.surface.depth(), 0);
  return f.surface.ops;
}

TEST(PdfDrawStroke, DottedStrokesUseRoundDotsWhateverTheCap) {
  ExportFixture f;
  Item line = f.line({0, 0}, {100, 0});
  line.stroke.type = StrokeDotted{};
  line.stroke.weight = 2;
  line.stroke.cap = Cap::Projecting;
  const auto ops = stroke_ops(f, line);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].style.dash, (std::vector<float>{0, 4}));
  EXPECT_EQ(ops[0].style.cap, LineCap::Round);
  EXPECT_FALSE(ops[0].fill);
}

TEST(PdfDrawStroke, CapsJoinsAndMiterLimit) {
  struct Case {
    Cap cap;
    Join join;
    double miter;
    LineCap pdfCap;
    LineJoin pdfJoin;
    float pdfMiter;
  };
  const Case cases[] = {
      {Cap::Butt, Join::Miter, 4, LineCap::Butt, LineJoin::Miter, 4},
      {Cap::Round, Join::Round, 0.5, LineCap::Round, LineJoin::Round, 1},
      {Cap::Projecting, Join::Bevel, 12, LineCap::Square, LineJoin::Bevel, 12},
  };
  for (const Case& c : cases) {
    ExportFixture f;
    Item line = f.line({0, 0}, {100, 0});
    line.stroke.cap = c.cap;
    line.stroke.join = c.join;
    line.stroke.miterLimit = c.miter;
    const auto ops = stroke_ops(f, line);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].style.cap, c.pdfCap);
    EXPECT_EQ(ops[0].style.join, c.pdfJoin);
    EXPECT_EQ(ops[0].style.miter_limit, c.pdfMiter);
    EXPECT_EQ(test::op_text(ops[0]), "stroke cmyk(0,0,0,255) w1");
  }
}

TEST(PdfDrawStroke, AlignedStrokesAreDoubledUnderAClip) {
  ExportFixture f;
  Item box = f.rect({10, 10, 110, 60});
  box.stroke = default_stroke();
  box.stroke.weight = 2;
  box.stroke.align = StrokeAlign::Outside;
  auto ops = stroke_ops(f, box);
  ASSERT_EQ(f.surface.trace(),
            (std::vector<std::string>{"clip evenodd", "stroke cmyk(0,0,0,255) w4", "pop"}));
  // The outer rectangle lies 2 × 4 + 10 = 18 points outside the bounds.
  ASSERT_GE(ops[0].path.points.size(), 4u);
  EXPECT_EQ(ops[0].path.points[0], (std::array<float, 2>{-8, -8}));
  EXPECT_EQ(ops[0].path.points[2], (std::array<float, 2>{128, 78}));
  EXPECT_EQ(ops[0].path.verbs.size(), 11u);  // the rectangle, then the outline

  ExportFixture g;
  box.stroke.align = StrokeAlign::Inside;
  stroke_ops(g, box);
  EXPECT_EQ(g.surface.trace(), (std::vector<std::string>{"clip", "stroke cmyk(0,0,0,255) w4", "pop"}));

  // Alignment means nothing on an open path.
  ExportFixture h;
  Item line = h.line({0, 0}, {100, 0});
  line.stroke.weight = 2;
  line.stroke.align = StrokeAlign::Outside;
  stroke_ops(h, line);
  EXPECT_EQ(h.surface.trace(), (std::vector<std::string>{"stroke cmyk(0,0,0,255) w2"}));
}

TEST(PdfDrawStroke, GapColourOfDashesOnlyWithoutAClip) {
  ExportFixture f;
  Item box = f.rect({0, 0, 50, 50});
  box.stroke = default_stroke();
  box.stroke.type = StrokeDashed{{4, 2}};
  box.stroke.gapSwatch = "Blue";
  auto ops = stroke_ops(f, box);
  ASSERT_EQ(f.surface.trace(),
            (std::vector<std::string>{"stroke rgb(0,0,255) w1", "stroke cmyk(0,0,0,255) w1"}));
  EXPECT_TRUE(ops[0].style.dash.empty());
  EXPECT_EQ(ops[0].style.cap, LineCap::Butt);
  EXPECT_EQ(ops[0].style.miter_limit, 10);
  EXPECT_EQ(ops[1].style.dash, (std::vector<float>{4, 2}));

  ExportFixture g;
  box.stroke.align = StrokeAlign::Inside;
  stroke_ops(g, box);
  EXPECT_EQ(g.surface.trace(), (std::vector<std::string>{"clip", "stroke cmyk(0,0,0,255) w2", "pop"}));

  // A gap swatch that does not resolve draws no gap.
  ExportFixture h;
  box.stroke.align = StrokeAlign::Center;
  box.stroke.gapSwatch = "Missing";
  stroke_ops(h, box);
  EXPECT_EQ(h.surface.trace(), (std::vector<std::string>{"stroke cmyk(0,0,0,255) w1"}));
}

TEST(PdfDrawStroke, ArrowheadsOnlyOnOpenPaths) {
  ExportFixture f;
  Item line = f.line({0, 0}, {100, 0});
  line.stroke.weight = 2;
  line.stroke.end = Arrowhead::TriangleWide;
  const auto ops = stroke_ops(f, line);
  ASSERT_GE(ops.size(), 2u);
  EXPECT_TRUE(ops[0].stroke);
  // The line stops short of its end under the head.
  EXPECT_LT(ops[0].path.points.back()[0], 100);
  for (std::size_t i = 1; i < ops.size(); ++i)
    EXPECT_TRUE(test::op_text(ops[i]).find("cmyk(0,0,0,255)") != std::string::npos);

  ExportFixture g;
  Item box = g.rect({0, 0, 50, 50});
  box.stroke = line.stroke;
  stroke_ops(g, box);
  EXPECT_EQ(g.surface.trace(), (std::vector<std::string>{"stroke cmyk(0,0,0,255) w2"}));
}

TEST(PdfDrawStroke, PatternedStrokesAreFilledOutlines) {
  ExportFixture f;
  Item box = f.rect({0, 0, 50, 50});
  box.stroke = default_stroke();
  box.stroke.weight = 6;
  box.stroke.type = StrokeThickThin{};
  box.stroke.align = StrokeAlign::Outside;  // not applied to patterns
  box.stroke.end = Arrowhead::Bar;
  stroke_ops(f, box);
  EXPECT_EQ(f.surface.trace(), (std::vector<std::string>{"fill cmyk(0,0,0,255)"}));

  ExportFixture g;
  box.stroke.gapSwatch = "Blue";
  auto ops = stroke_ops(g, box);
  EXPECT_EQ(g.surface.trace(), (std::vector<std::string>{"stroke rgb(0,0,255) w6", "fill cmyk(0,0,0,255)"}));
  EXPECT_EQ(ops[0].style.miter_limit, 10);
}

TEST(PdfDrawStroke, NamedStrokeStylesResolveToTheirKind) {
  ExportFixture f;
  f.doc.strokeStyles.push_back(StrokeStyleDef{"Dots", StrokeDotted{}});
  Item line = f.line({0, 0}, {100, 0});
  line.stroke.type = pm::StrokeStyle{"Dots"};
  line.stroke.weight = 3;
  const auto ops = stroke_ops(f, line);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].style.dash, (std::vector<float>{0, 6}));
}

TEST(PdfDrawStroke, UnresolvedColourDrawsNothing) {
  ExportFixture f;
  Item line = f.line({0, 0}, {100, 0});
  line.stroke.swatch = "Missing";
  EXPECT_TRUE(stroke_ops(f, line).empty());
}

}  // namespace
}  // namespace pm::pdf
