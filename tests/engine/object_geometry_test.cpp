// Align, distribute and gap on worked examples; fill and stroke; the
// pathfinder and compound paths; QR codes.

#include <cmath>

#include "base/strings.h"
#include "engine/args.h"
#include "geom/bezier.h"
#include "geom/path.h"
#include "geom/shapes.h"
#include "object_fixture.h"

namespace pm {
namespace {

struct Geometry : test::ObjectCommands {
  // Replaces the first spread's items by these paths, ids 1, 2, ... in order.
  std::vector<Id> shapes(const std::vector<PathData>& paths) {
    Document d = doc();
    Spread& spread = spread_make_mut(d.spreads[0]);
    spread.items.clear();
    std::vector<Id> out;
    Id id = d.nextId + 100;
    for (const PathData& path : paths) {
      out.push_back(++id);
      spread.items.push_back(share(new_item(id, d.layers[0].id, Shape::Path, path)));
    }
    d.nextId = id;
    slot().document = share(std::move(d));
    return out;
  }
};

// The enclosed area of a path whose holes run against its outlines.
double area(const PathData& path) {
  double sum = 0;
  for (const SubPath& sub : path.subpaths) {
    const std::size_t n = sub.anchors.size();
    for (std::size_t k = 0; k < (sub.closed ? n : n - 1); ++k) {
      const CubicBez c = subpath_segment(sub, k);
      Point a = c.p0;
      for (int i = 1; i <= 200; ++i) {
        const double t = i / 200.0, u = 1 - t;
        const Point b =
            c.p0 * (u * u * u) + c.p1 * (3 * u * u * t) + c.p2 * (3 * u * t * t) + c.p3 * (t * t * t);
        sum += 0.5 * cross(a, b);
        a = b;
      }
    }
  }
  return sum;
}

TEST_F(Geometry, AlignToPageSelectionAndKeyObject) {
  select({ids[1]});
  ASSERT_TRUE(run("object.align", R"({"edge": "right"})"));  // one item: the page
  EXPECT_EQ(box(ids[1]).x1, 600);
  select({ids[0], ids[2]});
  ASSERT_TRUE(run("object.align", R"({"edge": "bottom"})"));
  EXPECT_EQ(box(ids[0]).y1, 10);
  slot().selection.keyObject = ids[2];
  ASSERT_TRUE(run("object.align", R"({"edge": "left", "to": "keyObject"})"));
  EXPECT_EQ(box(ids[0]).x0, 40);
  EXPECT_EQ(box(ids[2]).x0, 40);
  EXPECT_EQ(text("object.align", R"({"edge": "middle"})"),
            "invalid parameters for `object.align`: unknown edge `middle`");
  EXPECT_EQ(text("object.align", R"({"ids": [999]})"),
            "invalid parameters for `object.align`: nothing to align");
}

TEST_F(Geometry, DistributeWorkedExample) {
  const std::vector<PathData> paths{rect_path({0, 0, 10, 10}), rect_path({15, 0, 35, 10}),
                                    rect_path({80, 0, 100, 10})};
  struct Case {
    const char* args;
    double middle, last;
  };
  const Case cases[] = {
      {R"({"axis": "horizontal"})", 37.5, 80},
      {R"({"by": "spacing"})", 35, 80},
      {R"({"spacing": 5, "by": "centers"})", 15, 40},
  };
  for (const Case& c : cases) {
    const std::vector<Id> items = shapes(paths);
    select(items);
    ASSERT_TRUE(run("object.distribute", c.args)) << c.args;
    EXPECT_EQ(box(items[0]).x0, 0) << c.args;
    EXPECT_DOUBLE_EQ(box(items[1]).x0, c.middle) << c.args;
    EXPECT_DOUBLE_EQ(box(items[2]).x0, c.last) << c.args;
  }
  const auto two = shapes(paths);
  select({two[0], two[1]});
  EXPECT_EQ(text("object.distribute"),
            "invalid parameters for `object.distribute`: select at least three objects");
}

TEST_F(Geometry, GapMovesTheStripBetweenObjects) {
  const auto items = shapes({rect_path({100, 100, 200, 200}), rect_path({220, 100, 320, 200})});
  EXPECT_EQ(text("gap.move", R"({"at": [210, 150], "delta": 10})"), R"({"axis":"x","changed":2})");
  EXPECT_EQ(box(items[0]), (Rect{100, 100, 210, 200}));
  EXPECT_EQ(box(items[1]), (Rect{230, 100, 320, 200}));
  EXPECT_EQ(text("gap.move", R"({"at": [150, 150], "delta": 10})"),
            "invalid parameters for `gap.move`: no gap there");
  EXPECT_EQ(text("gap.move", R"({"delta": 10})"), "invalid parameters for `gap.move`: missing at");
}

TEST_F(Geometry, FillAndStroke) {
  select({ids[0]});
  EXPECT_EQ(text("object.fill", R"({"swatch": 3})"), "invalid parameters for `object.fill`: missing swatch");
  EXPECT_EQ(text("object.fill", R"({"swatch": "Nowhere", "tint": -1, "ids": [$a, $a, 99999]})"),
            R"({"changed":3})");
  EXPECT_EQ(item(ids[0]).fill.swatch, "Nowhere");
  EXPECT_EQ(item(ids[0]).fill.tint, -1.0f);
  ASSERT_TRUE(run("object.stroke", R"({"weight": 3, "align": "middle", "miterLimit": 1000,
                                        "type": {"kind": "dashed", "pattern": [6, 3]}, "start": {"triangle": null},
                                        "end": {"circle": 1}})"));
  const Stroke& s = item(ids[0]).stroke;
  EXPECT_EQ(s.swatch, "[Black]");
  EXPECT_EQ(s.weight, 3);
  EXPECT_EQ(s.align, StrokeAlign::Center);
  EXPECT_EQ(s.miterLimit, 500);
  EXPECT_EQ(s.type, StrokeType(StrokeDashed{{6, 3}}));
  EXPECT_EQ(s.start, Arrowhead::Triangle);
  EXPECT_EQ(s.end, Arrowhead::None);
  EXPECT_EQ(text("object.matchAttributes", R"({"from": $a.0})"),
            "invalid parameters for `object.matchAttributes`: missing from");
  EXPECT_EQ(text("object.matchAttributes", R"({"from": $a, "ids": [$a, $b]})"), R"({"changed":2})");
  EXPECT_EQ(item(ids[1]).stroke, item(ids[0]).stroke);
}

TEST_F(Geometry, PathfinderOnTwoCircles) {
  const PathData left = ellipse_path({0, 0, 200, 200});
  const PathData right = ellipse_path({100, 0, 300, 200});
  struct Case {
    const char* op;
    double area;
  };
  for (const Case& c : {Case{"add", 50548}, Case{"subtract", 19132}, Case{"minusBack", 19132}}) {
    const auto items = shapes({left, right});
    select(items);
    auto r = run("object.pathfinder", std::string(R"({"op": ")") + c.op + "\"}");
    ASSERT_TRUE(r) << fmt_command_error(r.error());
    const Id kept = r->find("id")->as_u64();
    EXPECT_EQ(kept, std::string(c.op) == "minusBack" ? items[1] : items[0]);
    EXPECT_EQ(doc().spreads[0]->items.size(), 1u);
    EXPECT_NEAR(area(item(kept).path), c.area, c.area * 0.001) << c.op;
    EXPECT_EQ(item(kept).shape, Shape::Path);
  }
  select(shapes({rect_path({0, 0, 10, 10}), rect_path({50, 0, 60, 10})}));
  EXPECT_EQ(text("object.pathfinder", R"({"op": "intersect"})"),
            "invalid parameters for `object.pathfinder`: the shapes don't overlap: nothing is left");
  EXPECT_EQ(text("object.pathfinder", R"({"op": "Add"})"),
            "invalid parameters for `object.pathfinder`: unknown op `Add`");
}

TEST_F(Geometry, CompoundPathsHoleRuleAndRelease) {
  // Two concentric circles drawn the same way: the inner one becomes a hole.
  const auto items = shapes({ellipse_path({0, 0, 200, 200}), ellipse_path({50, 50, 150, 150})});
  select(items);
  EXPECT_EQ(text("object.makeCompoundPath"), "{\"id\":" + std::to_string(items[0]) + "}");
  const PathData& path = item(items[0]).path;
  ASSERT_EQ(path.subpaths.size(), 2u);
  EXPECT_NEAR(area(path), 3.14159265 * (10000 - 2500), 40);
  const Id part = doc().nextId + 1;
  EXPECT_EQ(text("object.releaseCompoundPath"),
            "{\"ids\":[" + std::to_string(items[0]) + "," + std::to_string(part) + "]}");
  EXPECT_EQ(test::item_ids(doc()), (std::vector<Id>{items[0], part}));
}

TEST_F(Geometry, QrCodePayloadsAndPlacement) {
  struct Case {
    const char* args;
    const char* payload;
  };
  const Case cases[] = {
      {R"({"content": "   hello  "})", "hello"},
      {R"({"type": "email", "to": "reader"})", "MATMSG:TO:reader;SUB:;BODY:;;"},
      {R"({"type": "vcard", "name": "Doe, Jane", "phone": "123"})", R"(MECARD:N:Doe\, Jane;TEL:123;;)"},
      {R"({"type": "vcard", "org": "a;b"})", R"(MECARD:N:;ORG:a\;b;;)"},
      {R"({"type": "sms", "number": "555", "message": "a:b;c"})", "SMSTO:555:a:b;c"},
      {R"({"type": "vcard", "name": "\\"})", R"(MECARD:N:\\;;)"},
  };
  Id hello = 0;
  for (const Case& c : cases) {
    auto args = json::parse(c.args);
    auto r =
        run_command(engine, "object.qrCode", json_object_with(*args, "rect", *json::parse("[0,0,200,100]")));
    ASSERT_TRUE(r) << c.args << fmt_command_error(r.error());
    EXPECT_EQ(r->find("content")->as_string(), c.payload) << c.args;
    EXPECT_EQ(item(r->find("id")->as_u64()).name, std::string("QR code: ") + c.payload);
    if (!hello) hello = r->find("id")->as_u64();
  }
  // 21 modules of 4 points in the 100-point square from x 50: dark from 58.
  EXPECT_EQ(path_bounds(item(hello).path)->x0, 58);
  EXPECT_EQ(path_bounds(item(hello).path)->y0, 8);
  EXPECT_EQ(text("object.qrCode", R"({"type": "SMS", "rect": [0,0,9,9]})"),
            "invalid parameters for `object.qrCode`: unknown type `SMS` (url, text, sms, email, vcard)");
  EXPECT_EQ(text("object.qrCode", R"({"content": ")" + std::string(3000, 'x') + R"(", "rect": [0,0,9,9]})"),
            "invalid parameters for `object.qrCode`: too much content for a QR code");
  EXPECT_EQ(text("object.qrCode", R"({"content": "x", "color": "Teal", "rect": [0,0,9,9]})"),
            "invalid parameters for `object.qrCode`: no swatch `Teal`");
  // Re-encoding keeps the square the code was made in.
  select({hello});
  ASSERT_TRUE(run("object.qrCode", R"({"content": "a much longer text that needs a bigger version"})"));
  const Rect again = *path_bounds(item(hello).path);
  EXPECT_GT(again.x0, 50);
  EXPECT_LT(again.x1, 150);
  EXPECT_EQ(item(hello).name, "QR code: a much longer text that needs a bigger version");
}

// A frame takes a code when it holds nothing or only a code made into it;
// one holding what was pasted into it keeps that.
TEST_F(Geometry, QrCodeLeavesAFramesPastedContentAlone) {
  const std::vector<Id> ids = shapes({rect_path({0, 0, 100, 100}), rect_path({200, 0, 300, 100})});
  {
    Document d = doc();
    Group pasted;
    pasted.items.push_back(
        share(new_item(++d.nextId, d.layers[0].id, Shape::Rectangle, rect_path({0, 0, 9, 9}))));
    item_by_id_mut(d, ids[1])->content = std::move(pasted);
    slot().document = share(std::move(d));
  }
  select({ids[0]});
  ASSERT_TRUE(run("object.qrCode", R"({"content": "a"})"));
  ASSERT_TRUE(run("object.qrCode", R"({"content": "b"})"));  // over the code it holds
  EXPECT_EQ(std::get<Group>(item(ids[0]).content).items.front()->name, "QR code: b");
  select({ids[1]});
  EXPECT_EQ(text("object.qrCode", R"({"content": "c"})"),
            cat("invalid parameters for `object.qrCode`: object ", ids[1],
                " holds pasted objects; select an empty frame, a QR code, or give `rect`"));
  EXPECT_EQ(std::get<Group>(item(ids[1]).content).items.front()->name, "");
}

}  // namespace
}  // namespace pm
