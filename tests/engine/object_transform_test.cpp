// Transform commands against hand-computed matrices, the transform panel's
// values, Transform Again, and the refusal of transforms that would leave
// an item without a finite, invertible geometry.

#include <cmath>

#include "geom/path.h"
#include "object_fixture.h"

namespace pm {
namespace {

using test::expect_affine_near;

struct Transforms : test::ObjectCommands {};

TEST_F(Transforms, RotateQuarterTurnAboutTheUnionCentre) {
  const Id a = ids[0], b = ids[1];  // [0,0,10,10] and [20,0,30,10]: centre (15, 5)
  select({a, b});
  ASSERT_EQ(text("transform.rotate", R"({"angle": 90})"), "null");
  // x' = y + 10, y' = −x + 20: the point right of the centre goes above it.
  expect_affine_near(item(a).xf, Affine{0, -1, 1, 0, 10, 20});
  expect_affine_near(item(b).xf, Affine{0, -1, 1, 0, 10, 20});
  EXPECT_NEAR(item(a).xf.apply({25, 5}).y, -5, 1e-12);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(run("transform.rotate", R"({"angle": 90})"));
  expect_affine_near(item(a).xf, Affine{}, 1e-9);
  expect_affine_near(item(b).xf, Affine{}, 1e-9);
}

// "toSpread" is a spread reference only: a bare number or a refused form
// moves the item as if it were absent.
TEST_F(Transforms, MoveToSpreadTakesOnlyASpreadReference) {
  const Id a = ids[0];
  select({a});
  const auto spread_of = [&] { return find_item_location(*engine.active_slot()->document, a)->spread; };
  for (const char* ignored :
       {R"({"dx": 1, "toSpread": 2})", R"({"dx": 1, "toSpread": ["doc", 2, 0]})",
        R"({"dx": 1, "toSpread": {"kind": "Doc", "index": 2}})", R"({"dx": 1, "toSpread": {"index": 2}})"}) {
    ASSERT_TRUE(run("transform.move", ignored)) << ignored;
    EXPECT_EQ(spread_of(), 0u) << ignored;
  }
  EXPECT_EQ(item(a).xf.e, 4);
  ASSERT_TRUE(run("transform.move", R"({"toSpread": ["doc", 2]})"));
  EXPECT_EQ(spread_of(), 2u);
  ASSERT_TRUE(run("transform.move", R"({"toSpread": {"kind": {"doc": null}, "index": 1}})"));
  EXPECT_EQ(spread_of(), 1u);
}

TEST_F(Transforms, ShearIsClampedAndFlipMirrorsAboutTheCentre) {
  select({ids[0]});
  ASSERT_TRUE(run("transform.shear", R"({"angle": 90})"));
  const double t = std::tan(85 * 0.017453292519943295);
  expect_affine_near(item(ids[0]).xf, Affine{1, 0, t, 1, -t * 5, 0});
  select({ids[1]});
  ASSERT_TRUE(run("transform.flip", R"({"axis": "Vertical"})"));  // not "vertical": horizontal
  expect_affine_near(item(ids[1]).xf, Affine{-1, 0, 0, 1, 50, 0});
  ASSERT_TRUE(run("transform.flip", R"({"axis": "vertical", "ids": [)" + std::to_string(ids[2]) + "]}"));
  expect_affine_near(item(ids[2]).xf, Affine{1, 0, 0, -1, 0, 10});
}

TEST_F(Transforms, MoveCountsLockedTargetsAndRefusesMissingOnes) {
  Document d = doc();
  item_by_id_mut(d, ids[1])->locked = true;
  slot().document = share(std::move(d));
  select({ids[2]});  // explicit ids are checked by the runner only without a selection
  EXPECT_EQ(text("transform.move", R"({"dx": 5, "dy": 7, "ids": )" + ids_json(ids) + "}"), R"({"moved":3})");
  EXPECT_EQ(item(ids[0]).xf.e, 5);
  EXPECT_EQ(item(ids[1]).xf.e, 0);
  const auto revision = slot().revision;
  EXPECT_EQ(text("transform.move", R"({"dx": 5, "ids": [)" + std::to_string(ids[0]) + ",999]}"),
            "no such item 999");
  EXPECT_EQ(item(ids[0]).xf.e, 5);
  EXPECT_EQ(slot().revision, revision);
  // Only locked items to move (a nudge, say): nothing is done, no undo step,
  // the document not changed.
  const Shared<Document> before = slot().document;
  const std::size_t steps = slot().undo.size();
  for (const std::string& args :
       {std::string(R"({"dx": 5})"), R"({"dy": -1, "ids": [)" + std::to_string(ids[1]) + "]}"}) {
    select({ids[1]});
    EXPECT_EQ(text("transform.move", args), R"({"moved":0})") << args;
    EXPECT_TRUE(same(slot().document, before)) << args;
    EXPECT_EQ(slot().revision, revision) << args;
    EXPECT_EQ(slot().undo.size(), steps) << args;
  }
}

TEST_F(Transforms, MoveToAnotherSpread) {
  select({ids[0]});
  ASSERT_TRUE(run("transform.move", R"({"dx": 1, "toSpread": {"kind": "doc", "index": 2}})"));
  EXPECT_EQ(find_item_location(doc(), ids[0])->spread, 2u);
  EXPECT_EQ(item(ids[0]).xf.e, 1);
  EXPECT_EQ(text("transform.move", R"({"toSpread": ["doc", 9]})"), "no spread Doc(9)");
}

TEST_F(Transforms, ResizeScaleAndClear) {
  select({ids[0]});
  EXPECT_EQ(text("transform.resize", R"({"from": [0,0,10,0], "to": [0,0,20,20]})"),
            "invalid parameters for `transform.resize`: degenerate source rect");
  EXPECT_EQ(text("transform.resize", R"({"from": [0,0,10,10], "to": [5,5,25,15]})"), R"({"resized":1})");
  EXPECT_EQ(box(ids[0]), (Rect{5, 5, 25, 15}));
  EXPECT_EQ(item(ids[0]).xf, Affine{});  // reshaped, not transformed
  EXPECT_EQ(text("transform.scale", R"({"sx": 0.00005})"),
            "invalid parameters for `transform.scale`: scale too small");
  ASSERT_TRUE(run("transform.scale", R"({"sx": 2})"));  // about the centre (15, 10)
  EXPECT_EQ(box(ids[0]), (Rect{-5, 0, 35, 20}));
  ASSERT_TRUE(run("transform.rotate", R"({"angle": 30})"));
  ASSERT_TRUE(run("transform.clear"));
  EXPECT_EQ(item(ids[0]).xf.a, 1);
  EXPECT_NEAR((box(ids[0]).x0 + box(ids[0]).x1) / 2, 15, 1e-9);
}

TEST_F(Transforms, SingularOrNonFiniteTransformsChangeNothing) {
  select({ids[0]});
  const Shared<Document> before = slot().document;
  // A factor that overflows the path's coordinates.
  EXPECT_EQ(text("transform.scale", R"({"sx": 1e308, "sy": 1e308})"),
            "invalid parameters for `transform.scale`: the transform is singular or not finite");
  EXPECT_EQ(text("transform.move", R"({"dx": 1e308})"), R"({"moved":1})");
  EXPECT_EQ(text("transform.move", R"({"dx": 1e308})"),
            "invalid parameters for `transform.move`: the transform is singular or not finite");
  // An item read with a flat transform has no local form to reshape.
  Document d = doc();
  item_by_id_mut(d, ids[1])->xf = Affine{1, 0, 2, 0, 0, 0};
  slot().document = share(std::move(d));
  const Shared<Document> flat = slot().document;
  select({ids[1]});
  EXPECT_EQ(text("transform.resize", R"({"from": [0,0,10,10], "to": [0,0,20,20]})"),
            "invalid parameters for `transform.resize`: the transform is singular or not finite");
  EXPECT_TRUE(same(slot().document, flat));
  for (const auto& sub : item(ids[1]).path.subpaths)
    for (const auto& anchor : sub.anchors) EXPECT_TRUE(std::isfinite(anchor.p.x));
  (void)before;
}

TEST_F(Transforms, InfoReportsTheValuesOfTheFirstTarget) {
  select({ids[0]});
  ASSERT_TRUE(run("transform.rotate", R"({"angle": 180})"));
  EXPECT_EQ(text("transform.info"), R"({"rotation":180.0,"scaleX":100.0,"scaleY":100.0,"shear":0.0})");
  ASSERT_TRUE(run("transform.flip", R"({"axis": "vertical"})"));
  EXPECT_EQ(text("transform.info"), R"({"rotation":180.0,"scaleX":100.0,"scaleY":-100.0,"shear":0.0})");
  EXPECT_EQ(text("transform.info", R"({"ids": []})"),
            "invalid parameters for `transform.info`: nothing selected");
}

TEST_F(Transforms, SetRotationAndPosition) {
  select({ids[1]});  // [20,0,30,10]
  ASSERT_TRUE(run("transform.set", R"({"rotation": 30})"));
  EXPECT_EQ(text("transform.info"), R"({"rotation":30.0,"scaleX":100.0,"scaleY":100.0,"shear":0.0})");
  const Rect turned = box(ids[1]);
  EXPECT_NEAR((turned.x0 + turned.x1) / 2, 25, 1e-9);
  ASSERT_TRUE(run("transform.set", R"({"rotation": 0, "x": 10, "y": 4, "width": 20})"));
  expect_affine_near(item(ids[1]).xf, Affine{}, 1e-9);
  const Rect placed = box(ids[1]);
  EXPECT_NEAR(placed.x0, 10, 1e-9);
  EXPECT_NEAR(placed.y0, 4, 1e-9);
  EXPECT_NEAR(placed.x1 - placed.x0, 20, 1e-9);
  EXPECT_EQ(text("transform.set", R"({"scaleX": 0.005})"),
            "invalid parameters for `transform.set`: scale too small");
}

TEST_F(Transforms, AgainRepeatsTheLastTransformAndCopiesAgain) {
  select({ids[0]});
  EXPECT_EQ(text("transform.again"), "invalid parameters for `transform.again`: no transform to repeat");
  ASSERT_TRUE(run("transform.rotate", R"({"angle": 15})"));
  EXPECT_EQ(text("transform.again"), R"({"repeated":1})");
  EXPECT_NEAR(std::atan2(-item(ids[0]).xf.b, item(ids[0]).xf.a), 30 * 0.017453292519943295, 1e-12);

  select({ids[2]});
  ASSERT_TRUE(run("transform.move", R"({"dx": 100, "copy": true})"));
  const Id first_copy = slot().selection.items.at(0);
  EXPECT_EQ(box(first_copy), (Rect{140, 0, 150, 10}));
  ASSERT_TRUE(run("transform.again"));
  ASSERT_EQ(slot().selection.items.size(), 1u);
  const Id second_copy = slot().selection.items[0];
  EXPECT_NE(second_copy, first_copy);
  EXPECT_EQ(box(second_copy), (Rect{240, 0, 250, 10}));
  EXPECT_EQ(doc().spreads[0]->items.size(), 5u);
  // The memory is left as it was found.
  EXPECT_EQ(engine.transform_memory.sequence.size(), 1u);
}

TEST_F(Transforms, AgainSequenceIndividually) {
  select({ids[0], ids[1]});
  ASSERT_TRUE(run("transform.scale", R"({"sx": 2})"));
  ASSERT_TRUE(run("transform.move", R"({"dx": 3})"));
  EXPECT_EQ(text("transform.again", R"({"sequence": true, "individually": true})"), R"({"repeated":2})");
}

}  // namespace
}  // namespace pm
