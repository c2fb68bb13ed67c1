// Colour arguments, unnamed colours and gradients put straight onto items.

#include "engine/cmd/style/color_args.h"

#include <gtest/gtest.h>

#include <cmath>

#include "doc/edit/doc_items.h"
#include "engine/cmd/style/color_rows.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::parse;
using test::run;

std::span<const CommandSpec> rows() {
  static const std::vector<CommandSpec> r = color_style_rows();
  return r;
}

const Document& doc_of(const Engine& e) { return *e.active_slot()->document; }

const Swatch* swatch_named(const Document& doc, std::string_view name) {
  for (const Swatch& s : doc.swatches)
    if (s.name == name) return &s;
  return nullptr;
}

std::string ids_arg(Id id) { return "[" + std::to_string(id) + "]"; }

TEST(ColorArgs, ArgumentForms) {
  const Color red = Rgb{1, 0, 0};
  struct Case {
    const char* json;
    std::optional<Color> want;
  };
  const Case cases[] = {
      {R"([1, 1, 1])", Rgb{1, 1, 1}},  // each 1 a fraction
      {R"([2, 2, 2])", Rgb{2.0f / 255, 2.0f / 255, 2.0f / 255}},
      {R"([255, 0, 0])", red},
      {R"([1.0, 0, 0])", red},
      {R"([10, 20, 30, 40])", Rgb{10.0f / 255, 20.0f / 255, 30.0f / 255}},
      {R"([300, -1, 0.5])", Rgb{300.0f / 255, -1, 0.5f}},  // nothing clamped
      {R"([10, 20])", std::nullopt},
      {R"([10, "20", 30])", std::nullopt},
      {R"({"c": 1, "m": 0, "y": 0, "k": 0})", Cmyk{1, 0, 0, 0}},
      {R"({"c": 100, "m": 0, "y": 0, "k": 0, "spot": true})", Cmyk{1, 0, 0, 0}},
      {R"({"c": 50, "m": 0, "y": 0})", std::nullopt},
      {R"({"gray": 40})", Gray{0.4f}},
      {R"({"gray": "40"})", std::nullopt},
      {R"({"c": 50, "m": 0, "y": 0, "k": "0"})", std::nullopt},
      {R"("FF0000")", red},
      {R"("ff0000")", red},
      {R"(" #f00 ")", red},
      {R"("red")", red},
      {R"("ff000080")", red},
      {R"("#ff00")", std::nullopt},
      {R"(12)", std::nullopt},
      {R"(null)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(arg_color(parse(c.json)), c.want) << c.json;
}

TEST(ColorArgs, GeneratedNames) {
  EXPECT_EQ(unnamed_color_name(Cmyk{0, 1, 1, 0}), "C=0 M=100 Y=100 K=0");
  EXPECT_EQ(unnamed_color_name(Rgb{1, 0, 0}), "R=255 G=0 B=0");
  EXPECT_EQ(unnamed_color_name(Rgb{254.9f / 255, 0, 0}), "R=255 G=0 B=0");
  EXPECT_EQ(unnamed_color_name(Gray{0.25f}), "R=191 G=191 B=191");
  EXPECT_EQ(unnamed_color_name(Rgb{2, -0.5f, 0}), "R=510 G=-128 B=0");  // not clamped
}

TEST(ColorArgs, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_white_space("\xE3\x80\x80 Heads\t\xC2\xA0"), "Heads");
  EXPECT_EQ(trim_white_space(" \xE2\x80\xAF "), "");
  EXPECT_EQ(trim_white_space("a b"), "a b");
}

TEST(ObjectColor, EqualColourReusesItsSwatch) {
  Engine e = test::engine_with(rows());
  const std::vector<Id> ids = test::item_ids(doc_of(e));
  const std::size_t before = doc_of(e).swatches.size();

  EXPECT_EQ(run(e, "object.color", R"({"color": "ff0000", "ids": )" + ids_arg(ids[0]) + "}"),
            R"({"swatch":"R=255 G=0 B=0"})");
  const Swatch* s = swatch_named(doc_of(e), "R=255 G=0 B=0");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->hidden);
  EXPECT_FALSE(s->named);
  EXPECT_FALSE(s->locked);
  // The same colour again, in another form: no new swatch.
  EXPECT_EQ(
      run(e, "object.color", R"({"color": [255, 0, 0], "target": "stroke", "ids": )" + ids_arg(ids[1]) + "}"),
      R"({"swatch":"R=255 G=0 B=0"})");
  EXPECT_EQ(doc_of(e).swatches.size(), before + 1);
  EXPECT_EQ(item_by_id(doc_of(e), ids[1])->stroke.swatch, "R=255 G=0 B=0");
  EXPECT_EQ(item_by_id(doc_of(e), ids[1])->fill.swatch, "[None]");
  // A different colour with the same generated name gets a free one.
  EXPECT_EQ(run(e, "object.color", R"({"color": [254.9, 0, 0], "ids": )" + ids_arg(ids[2]) + "}"),
            R"({"swatch":"R=255 G=0 B=0 2"})");
  // A process swatch that already holds the colour serves, locked or not.
  EXPECT_EQ(run(e, "object.color",
                R"({"color": {"c": 0, "m": 0, "y": 0, "k": 100}, "ids": )" + ids_arg(ids[2]) + "}"),
            R"({"swatch":"[Black]"})");
  EXPECT_EQ(doc_of(e).swatches.size(), before + 2);
}

TEST(ObjectColor, SpotNeverMatchesAndTargetIsExact) {
  Document doc = test::sample_document();
  doc.swatches.push_back(Swatch{"Spot Red", SwatchColor{Rgb{1, 0, 0}, ColorType::Spot}, false, true, false});
  const Id id = test::item_ids(doc)[0];
  Engine e = test::engine_with(rows(), std::move(doc));
  EXPECT_EQ(run(e, "object.color", R"({"color": "red", "target": "Stroke", "ids": )" + ids_arg(id) + "}"),
            R"({"swatch":"R=255 G=0 B=0"})");
  EXPECT_EQ(item_by_id(doc_of(e), id)->fill.swatch, "R=255 G=0 B=0");
  EXPECT_EQ(item_by_id(doc_of(e), id)->fill.tint, 1.0f);
}

TEST(ObjectColor, RefusalsAndMissingItems) {
  Engine e = test::engine_with(rows());
  e.active_slot()->selection.items = {test::item_ids(doc_of(e))[0]};
  const std::uint64_t rev = e.active_slot()->revision;
  for (const char* args :
       {R"({})", R"({"color": [1, 2]})", R"({"color": "nope"})", R"({"colour": "red"})", R"([1])"})
    EXPECT_EQ(run(e, "object.color", args), "invalid parameters for `object.color`: missing or bad color")
        << args;
  EXPECT_EQ(e.active_slot()->revision, rev);
  // Ids that name nothing (the runner refuses them first) still add the
  // colour in the handler.
  auto r = handle_object_color(e, parse(R"({"color": "#00ff00", "ids": [9999]})"));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(test::compact(*r), R"({"swatch":"R=0 G=255 B=0"})");
  EXPECT_NE(swatch_named(doc_of(e), "R=0 G=255 B=0"), nullptr);
}

// A document whose first item is filled with a two-stop gradient swatch.
Document gradient_document(GradientKind kind = GradientKind::Linear) {
  Document doc = test::sample_document();
  Gradient g;
  g.kind = kind;
  g.stops = {GradientStop{0, Rgb{1, 0, 0}, 1, 0.5f}, GradientStop{1, Rgb{0, 0, 1}, 1, 0.5f}};
  doc.swatches.push_back(Swatch{"Sunset", SwatchGradient{g}, false, true, false});
  make_mut(make_mut(doc.spreads[0]).items[0]).fill.swatch = "Sunset";
  make_mut(make_mut(doc.spreads[0]).items[0]).fill.tint = 0.5f;
  return doc;
}

TEST(ObjectGradient, DefaultAndReusedGradients) {
  Engine e = test::engine_with(rows(), gradient_document());
  const std::vector<Id> ids = test::item_ids(doc_of(e));
  // No change to a gradient swatch keeps it, at full tint.
  EXPECT_EQ(run(e, "object.gradient", "{\"ids\": " + ids_arg(ids[0]) + "}"),
            R"({"kind":"linear","stops":[{"color":"#ff0000","location":0.0,"midpoint":50,"opacity":100},)"
            R"({"color":"#0000ff","location":100.0,"midpoint":50,"opacity":100}],"swatch":"Sunset"})");
  EXPECT_EQ(item_by_id(doc_of(e), ids[0])->fill.tint, 1.0f);
  // A plain fill takes white to black; the second item reuses that swatch.
  const std::string both = "{\"ids\": [" + std::to_string(ids[1]) + ", " + std::to_string(ids[2]) + "]}";
  EXPECT_EQ(run(e, "object.gradient", both),
            R"({"kind":"linear","stops":[{"color":"#ffffff","location":0.0,"midpoint":50,"opacity":100},)"
            R"({"color":"#000000","location":100.0,"midpoint":50,"opacity":100}],"swatch":"Gradient"})");
  EXPECT_EQ(item_by_id(doc_of(e), ids[2])->fill.swatch, "Gradient");
  const Swatch* g = swatch_named(doc_of(e), "Gradient");
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->hidden);
  EXPECT_FALSE(g->named);
  // Reversing the red-to-blue swatch makes a new unnamed gradient.
  EXPECT_EQ(run(e, "object.gradient", "{\"reverse\": true, \"ids\": " + ids_arg(ids[0]) + "}"),
            R"({"kind":"linear","stops":[{"color":"#0000ff","location":0.0,"midpoint":50,"opacity":100},)"
            R"({"color":"#ff0000","location":100.0,"midpoint":50,"opacity":100}],"swatch":"Gradient 2"})");
  // No target: nothing added, null.
  const std::size_t n = doc_of(e).swatches.size();
  auto none = handle_object_gradient(e, parse(R"({"kind": "radial", "ids": [9999]})"));
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->is_null());
  EXPECT_EQ(doc_of(e).swatches.size(), n);
}

TEST(ObjectGradient, StopsAreSortedClampedAndMidpointsBounded) {
  Engine e = test::engine_with(rows());
  const Id id = test::item_ids(doc_of(e))[0];
  EXPECT_EQ(run(e, "object.gradient",
                R"({"kind": "radial", "stops": [{"location": 150, "color": "blue", "midpoint": 5},)"
                R"( {"location": 0, "color": [255, 0, 0], "opacity": 33.3, "midpoint": 95},)"
                R"( {"location": 12.5, "color": [128, 128, 128], "midpoint": "x"}], "ids": )" +
                    ids_arg(id) + "}"),
            R"({"kind":"radial","stops":[{"color":"#ff0000","location":0.0,"midpoint":87,"opacity":33},)"
            R"({"color":"#808080","location":12.5,"midpoint":50,"opacity":100},)"
            R"({"color":"#0000ff","location":100.0,"midpoint":13,"opacity":100}],"swatch":"Gradient"})");
  const auto& stops = std::get<SwatchGradient>(swatch_named(doc_of(e), "Gradient")->value).gradient.stops;
  ASSERT_EQ(stops.size(), 3u);
  EXPECT_FLOAT_EQ(stops[2].midpoint, 0.13f);
  EXPECT_FLOAT_EQ(stops[0].midpoint, 0.87f);
  EXPECT_FLOAT_EQ(stops[2].offset, 1.0f);
}

TEST(ObjectGradient, Refusals) {
  Engine e = test::engine_with(rows());
  e.active_slot()->selection.items = {test::item_ids(doc_of(e))[0]};
  const std::uint64_t rev = e.active_slot()->revision;
  struct Case {
    const char* args;
    const char* msg;
  };
  const Case cases[] = {
      {R"({"kind": "Linear"})", "unknown kind Linear"},
      {R"({"stops": [{"color": "red"}, {"location": 100}]})", "a stop needs a color"},
      {R"({"stops": [{"color": "red"}, 7]})", "a stop needs a color"},
      {R"({"stops": [{"color": "red"}]})", "a gradient needs at least two stops"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run(e, "object.gradient", c.args),
              std::string("invalid parameters for `object.gradient`: ") + c.msg);
  EXPECT_EQ(e.active_slot()->revision, rev);
}

TEST(ObjectGradient, AngleAndVectorInItemCoordinates) {
  Document doc = gradient_document(GradientKind::Freeform);
  const std::vector<Id> ids = test::item_ids(doc);
  // Put the second item in a group turned by 90 degrees and moved.
  Item& inner = make_mut(make_mut(doc.spreads[0]).items[1]);
  inner.xf = Affine::translate(5, 0);
  Item group = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 1, 1}));
  group.xf = Affine{0, 1, -1, 0, 100, 0};
  group.content = Group{{doc.spreads[0]->items[1]}};
  auto& items = make_mut(doc.spreads[0]).items;
  items.erase(items.begin() + 1);
  ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(group)).has_value());
  Engine e = test::engine_with(rows(), std::move(doc));

  // A freeform swatch changed by stops alone stays freeform, reported linear.
  EXPECT_NE(run(e, "object.gradient",
                R"({"stops": [{"color": "red"}, {"color": "white", "location": 100}], "angle": 90, "ids": )" +
                    ids_arg(ids[0]) + "}")
                .find(R"("kind":"linear")"),
            std::string::npos);
  const Item& first = *item_by_id(doc_of(e), ids[0]);
  EXPECT_EQ(first.fill.gradientAngle, std::optional<double>(90));
  EXPECT_FALSE(first.fill.gradientVector);
  EXPECT_EQ(std::get<SwatchGradient>(swatch_named(doc_of(e), first.fill.swatch)->value).gradient.kind,
            GradientKind::Freeform);

  // Spread (100, 10) and (100, 20) lie in the group at (10, 0) and (20, 0),
  // that is (5, 0) and (15, 0) in the item's own coordinates.
  run(e, "object.gradient", R"({"from": [100, 10], "to": [100, 20], "ids": )" + ids_arg(ids[1]) + "}");
  const auto v = item_by_id(doc_of(e), ids[1])->fill.gradientVector;
  ASSERT_TRUE(v);
  const std::array<double, 4> want{5, 0, 15, 0};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR((*v)[i], want[i], 1e-9) << i;
  // "from" alone, or two equal points, leave the vector as it is.
  run(e, "object.gradient", R"({"from": [0, 0], "ids": )" + ids_arg(ids[1]) + "}");
  run(e, "object.gradient", R"({"from": [3, 3], "to": [3, 3], "ids": )" + ids_arg(ids[1]) + "}");
  EXPECT_EQ(item_by_id(doc_of(e), ids[1])->fill.gradientVector, v);
}

}  // namespace
}  // namespace pm
