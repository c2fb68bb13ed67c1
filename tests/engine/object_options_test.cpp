// Output attributes, opacity and effects, text frame options, wrap and
// corners, fitting and clipping paths, stroke styles, anchor editing, type
// on a path and create outlines.

#include <cmath>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "geom/path.h"
#include "geom/shapes.h"
#include "images/pixmap.h"
#include "object_fixture.h"

namespace pm {
namespace {

struct Options : test::ObjectCommands {
  void edit(auto&& fn) {
    Document d = doc();
    fn(d);
    slot().document = share(std::move(d));
  }
  // A text frame on the first spread holding `text`; its id.
  Id text_frame(std::string_view text, Rect r = {0, 100, 200, 200}) {
    Id frame = 0;
    edit([&](Document& d) {
      frame = new_text_frame(d, SpreadList::Doc, 0, r, d.layers[0].id, text, ParaFormat{})->first;
    });
    return frame;
  }
  // A graphic frame [0, 0, 100, 100] showing a 200 × 100 image.
  Id graphic_frame(std::vector<std::uint8_t> png = {}) {
    Id frame = 0;
    edit([&](Document& d) {
      Asset asset;
      asset.id = issue_id(d);
      asset.name = "image.png";
      asset.mime = "image/png";
      asset.bytes = share(Bytes(std::move(png)));
      const Id asset_id = asset.id;
      d.assets.insert_or_assign(asset_id, share(std::move(asset)));
      Item item = new_item(issue_id(d), d.layers[0].id, Shape::Rectangle, rect_path({0, 0, 100, 100}));
      item.content = Graphic{asset_id, {200, 100}, Affine{}, Fitting::None, 4, {}};
      frame = *insert_item(d, SpreadList::Doc, 0, std::move(item));
    });
    return frame;
  }
  const Graphic& graphic(Id id) { return std::get<Graphic>(item(id).content); }
};

TEST_F(Options, OutputAttributesAndPrimaryStory) {
  select({ids[0]});
  EXPECT_EQ(text("object.attributes", R"({"nonprinting": true, "overprintStroke": 1})"), R"({"changed":1})");
  EXPECT_TRUE(item(ids[0]).nonprinting);
  EXPECT_FALSE(item(ids[0]).stroke.overprint);
  EXPECT_EQ(text("object.exportOptions", R"({"align": "middle", "altText": "logo"})"), R"({"objects":1})");
  EXPECT_EQ(item(ids[0]).exportOptions.align, "middle");
  EXPECT_EQ(text("object.altText"), R"({"changed":1})");
  EXPECT_EQ(item(ids[0]).altText, "");
  EXPECT_EQ(text("object.primaryTextFrame"),
            "invalid parameters for `object.primaryTextFrame`: select a text frame");
  const Id frame = text_frame("x");
  select({ids[0], frame});
  const std::string story = std::to_string(std::get<TextFrame>(item(frame).content).story);
  EXPECT_EQ(text("object.primaryTextFrame"), R"({"primary":true,"story":)" + story + "}");
  EXPECT_EQ(text("object.primaryTextFrame"), R"({"primary":false,"story":)" + story + "}");
  EXPECT_FALSE(doc().settings.primaryStory);
}

TEST_F(Options, OpacityGlobalLightAndEffects) {
  select({ids[0]});
  struct Case {
    const char* args;
    float opacity;
    BlendMode blend;
  };
  const Case cases[] = {
      {R"({"opacity": 1.7})", 1, BlendMode::Normal},
      {R"({"opacity": 0.5, "blend": "multiply"})", 0.5, BlendMode::Normal},
      {R"({"opacity": 0.5, "blend": {"Screen": null}})", 0.5, BlendMode::Screen},
      {R"({"blend": "Multiply"})", 0.5, BlendMode::Multiply},  // the opacity stays
      {R"({"opacity": "half"})", 0.5, BlendMode::Multiply},
      {R"({"opacity": 1.7})", 1, BlendMode::Multiply},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(run("object.opacity", c.args));
    EXPECT_EQ(item(ids[0]).opacity, c.opacity) << c.args;
    EXPECT_EQ(item(ids[0]).blend, c.blend) << c.args;
  }
  for (auto [angle, want] :
       {std::pair{190.0, "-170.0"}, {180.0, "-180.0"}, {540.0, "-180.0"}, {-190.0, "170.0"}})
    EXPECT_EQ(text("object.globalLight", R"({"angle": )" + std::to_string(angle) + "}"),
              std::string(R"({"angle":)") + want + "}");
  EXPECT_EQ(text("object.globalLight"), "invalid parameters for `object.globalLight`: angle required");

  ASSERT_TRUE(run("object.dropShadow"));
  EXPECT_TRUE(item(ids[0]).effects.dropShadow.on);
  ASSERT_TRUE(run("object.dropShadow", R"({"on": "yes", "size": -3})"));
  EXPECT_FALSE(item(ids[0]).effects.dropShadow.on);
  EXPECT_EQ(item(ids[0]).effects.dropShadow.size, -3);
  ASSERT_TRUE(run("object.directionalFeather", R"({"on": true, "widths": [0, 4, -2, 0]})"));
  EXPECT_EQ(item(ids[0]).effects.directionalFeather.widths, (std::array<double, 4>{0, 4, 0, 0}));
  ASSERT_TRUE(run("object.directionalFeather", R"({"on": true, "widths": -5})"));
  EXPECT_EQ(item(ids[0]).effects.directionalFeather.widths, (std::array<double, 4>{9, 9, 9, 9}));
  ASSERT_TRUE(run("object.feather", R"({"width": "3"})"));
  EXPECT_EQ(item(ids[0]).effects.feather, 9);
  ASSERT_TRUE(run("transform.move", R"({"dx": 100, "dy": 50})"));
  ASSERT_TRUE(
      run("object.gradientFeather", R"({"from": [100, 50], "to": [200, 50], "start": 150, "end": -10})"));
  const GradientFeather& g = item(ids[0]).effects.gradientFeather;
  EXPECT_TRUE(g.on);
  EXPECT_EQ(g.start, 1.0f);
  EXPECT_EQ(g.end, 0.0f);
  EXPECT_EQ(g.vector, (std::array<double, 4>{0, 0, 100, 0}));
}

TEST_F(Options, TextFrameOptionsWrapAndCorners) {
  const Id a = text_frame("one"), b = ids[0];
  select({b, a});
  EXPECT_EQ(text("object.textFrameOptions", R"({"columns": 41, "gutter": -5, "inset": [1, 2, 3, 4],
                 "verticalJustification": {"bottom": null}, "autoSize": "HeightOnly", "vertical": true})"),
            R"({"changed":2})");
  const auto& o = std::get<TextFrame>(item(a).content).options;
  EXPECT_EQ(o.columns, 40u);
  EXPECT_EQ(o.gutter, 0);
  EXPECT_EQ(o.inset, (std::array<double, 4>{1, 2, 3, 4}));
  EXPECT_EQ(o.verticalJustification, VerticalJustification::Bottom);
  EXPECT_EQ(o.autoSize, AutoSize::Off);
  const Id story = std::get<TextFrame>(item(a).content).story;
  const auto rev = story_by_id(doc(), story)->rev;
  EXPECT_TRUE(story_by_id(doc(), story)->vertical);
  ASSERT_TRUE(run("object.textFrameOptions", R"({"vertical": true})"));
  EXPECT_EQ(story_by_id(doc(), story)->rev, rev);

  EXPECT_EQ(text("object.textWrap", R"({"offset": 5})"), R"({"changed":2})");
  EXPECT_EQ(item(b).wrap.mode, WrapMode::BoundingBox);
  EXPECT_EQ(item(b).wrap.offsets, (std::array<double, 4>{5, 5, 5, 5}));
  ASSERT_TRUE(run("object.cornerOptions"));
  EXPECT_EQ(item(b).corners.corners[2].shape, CornerShape::Rounded);
  EXPECT_EQ(item(b).corners.corners[2].size, 12);
}

TEST_F(Options, FittingWorkedExamples) {
  const Id frame = graphic_frame();
  select({frame, ids[0]});
  struct Case {
    const char* args;
    Affine xf;
  };
  const Case cases[] = {
      {R"({"mode": "fillProportionally"})", {1, 0, 0, 1, -50, 0}},
      {R"({"mode": 3})", {0.5, 0, 0, 0.5, 0, 25}},
      {R"({"mode": "fitContentToFrame"})", {0.5, 0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(run("object.fit", c.args)) << c.args;
    EXPECT_EQ(graphic(frame).xf, c.xf) << c.args;
  }
  EXPECT_EQ(text("object.fit", R"({"mode": "stretch"})"),
            "invalid parameters for `object.fit`: unknown mode `stretch`");
  EXPECT_EQ(text("object.fittingOptions", R"({"crop": [1, 2, 3]})"),
            "invalid parameters for `object.fittingOptions`: bad `crop`: [1,2,3] (n or [t, l, b, r])");
  EXPECT_EQ(text("object.fittingOptions", R"({"fitting": "fitFrameToContent"})"),
            "invalid parameters for `object.fittingOptions`: unknown fitting `fitFrameToContent`");
  EXPECT_EQ(text("object.fittingOptions",
                 R"({"crop": [10, 10, 10, 10], "fitting": "fitContentToFrame", "align": 12})"),
            R"({"changed":1})");
  EXPECT_EQ(graphic(frame).xf, (Affine{0.6, 0, 0, 1.2, -10, -10}));
  EXPECT_EQ(graphic(frame).fitAlign, 8);
  EXPECT_EQ(graphic(frame).autoFit, Fitting::None);
  ASSERT_TRUE(run("object.fittingOptions", R"({"autoFit": true})"));
  EXPECT_EQ(graphic(frame).autoFit, Fitting::FillProportionally);
}

TEST_F(Options, ClippingPathTracedFromAnImage) {
  // 20 × 10 pixels, opaque in the columns 5 to 14 and the rows 2 to 7.
  Pixmap image;
  image.width = 20;
  image.height = 10;
  std::vector<std::uint8_t> px(20 * 10 * 4, 0);
  for (int y = 2; y < 8; ++y)
    for (int x = 5; x < 15; ++x)
      for (int k = 0; k < 4; ++k) px[(y * 20 + x) * 4 + k] = 255;
  image.pixels = px;
  const Id frame = graphic_frame(encode_png(image));
  select({frame});
  EXPECT_EQ(text("object.clippingPath", R"({"type": "luma"})"),
            "invalid parameters for `object.clippingPath`: unknown type `luma` (alpha, edges)");
  EXPECT_EQ(text("object.clippingPath", R"({"threshold": 300})"),
            "invalid parameters for `object.clippingPath`: nothing to trace (the image is empty at this "
            "threshold)");
  EXPECT_EQ(text("object.clippingPath"), R"({"changed":1})");
  // Cells are 10 points of the 200 × 100 image: the opaque block.
  EXPECT_EQ(*path_bounds(item(frame).path), (Rect{50, 20, 150, 80}));
  EXPECT_EQ(item(frame).shape, Shape::Path);
  select({ids[0]});
  EXPECT_EQ(text("object.clippingPath"),
            "invalid parameters for `object.clippingPath`: select a frame with a placed graphic");
}

TEST_F(Options, StrokeStyles) {
  EXPECT_EQ(text("strokeStyle.list"), "[]");
  EXPECT_EQ(text("strokeStyle.new", R"({"name": "  Rail  ", "bands": [[-0.5, 0.3], [0.6, 0.4]]})"),
            R"({"name":"Rail"})");
  EXPECT_EQ(text("strokeStyle.new", R"({"name": "Dots", "type": "dot"})"), R"({"name":"Dots"})");
  EXPECT_EQ(
      text("strokeStyle.list"),
      R"([{"kind":{"bands":[[0.0,0.3],[0.6,0.4]],"kind":"stripes"},"name":"Rail"},{"kind":{"kind":"dotted"},"name":"Dots"}])");
  struct Case {
    const char* args;
    const char* error;
  };
  const Case cases[] = {
      {R"({"name": "  "})", "`name` required"},
      {R"({"name": "x", "type": "Dash"})", "unknown type `Dash` (stripes, dash, dot)"},
      {R"({"name": "x", "type": "dash", "pattern": [0, -2]})", "a dash `pattern` needs a positive length"},
      {R"({"name": "x", "bands": [[0.8, 0.5]]})", "stripes need `bands`: [[start, width], …] inside 0–1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text("strokeStyle.new", c.args),
              std::string("invalid parameters for `strokeStyle.new`: ") + c.error);
  EXPECT_EQ(text("strokeStyle.delete", R"({"name": "  Rail  "})"),
            "invalid parameters for `strokeStyle.delete`: no stroke style `  Rail  `");
  EXPECT_EQ(text("strokeStyle.delete", R"({"name": "Rail"})"), "null");
}

TEST_F(Options, AnchorEditing) {
  select({ids[0]});  // [0,0,10,10]
  EXPECT_EQ(text("path.addAnchor", R"({"id": $a, "at": [5, -3]})"), R"({"anchor":1,"subpath":0})");
  EXPECT_EQ(item(ids[0]).shape, Shape::Path);
  EXPECT_EQ(text("path.addAnchor", R"({"id": $a, "at": [5, -30]})"),
            "invalid parameters for `path.addAnchor`: not on the path");
  EXPECT_EQ(text("path.convertAnchor", R"({"id": $a, "anchor": 1})"), R"({"kind":"smooth"})");
  EXPECT_EQ(text("path.convertAnchor", R"({"id": $a, "anchor": 9})"),
            "invalid parameters for `path.convertAnchor`: no such anchor");
  ASSERT_TRUE(run("path.moveAnchors", R"({"id": $a, "anchors": [[0, 0]], "dx": -2, "dy": -2})"));
  EXPECT_EQ(item(ids[0]).path.subpaths[0].anchors[0].p, (Point{-2, -2}));
  ASSERT_TRUE(run("path.moveAnchors", R"({"id": $a, "anchors": [[0, 0], [0, -1]], "dx": 5})"));
  EXPECT_EQ(item(ids[0]).path.subpaths[0].anchors[0].p, (Point{-2, -2}));
  // A line loses its last subpath: the item goes and leaves the selection.
  ASSERT_TRUE(run("line.create", R"({"a": [0, 50], "b": [40, 50]})"));
  const Id line = slot().selection.items.at(0);
  select({line, ids[1]});
  EXPECT_EQ(text("path.deleteAnchor", R"({"id": )" + std::to_string(line) + R"(, "anchor": 0})"),
            R"({"deleted":true})");
  EXPECT_FALSE(item_by_id(doc(), line));
  EXPECT_EQ(slot().selection.items, std::vector<Id>{ids[1]});
}

TEST_F(Options, SplitEraseAndSmooth) {
  ASSERT_TRUE(run("line.create", R"({"a": [0, 50], "b": [40, 50]})"));
  const Id line = slot().selection.items.at(0);
  const std::string id = std::to_string(line);
  EXPECT_EQ(text("path.split", R"({"id": )" + id + R"(, "at": [0, 40]})"),
            "invalid parameters for `path.split`: that's an end point");
  EXPECT_EQ(text("path.split", R"({"id": )" + id + R"(, "at": [20, 40]})"),
            "{\"ids\":[" + id + "," + std::to_string(line + 1) + "]}");
  EXPECT_EQ(item(line).shape, Shape::GraphicLine);
  const Rect piece = *path_bounds(item(line + 1).path);
  EXPECT_NEAR(piece.x0, 20, 1e-6);
  EXPECT_NEAR(piece.x1, 40, 1e-6);
  EXPECT_NEAR(piece.y0, 50, 1e-6);
  EXPECT_EQ(text("path.split", R"({"id": $a, "at": [5, 0]})"), S(R"({"ids":[$a]})"));
  EXPECT_EQ(item(ids[0]).path.subpaths[0].anchors.size(), 6u);
  EXPECT_FALSE(item(ids[0]).path.subpaths[0].closed);

  EXPECT_EQ(text("path.erase", R"({"id": $b, "points": [[22, 0], [28, 0]]})"), R"({"subpaths":1})");
  EXPECT_EQ(text("path.erase", R"({"id": $b, "points": [[22, 50]]})"),
            "invalid parameters for `path.erase`: the drag didn't touch the path");
  EXPECT_EQ(text("path.smooth", R"({"id": $c, "points": [[40, 2], [40, 8]]})"), R"({"subpaths":1})");
  EXPECT_EQ(item(ids[2]).shape, Shape::Path);
}

TEST_F(Options, TypeOnAPath) {
  EXPECT_EQ(text("type.onPath", R"({"id": $a, "text": "ab", "start": -20})"), S(R"({"story":$1})"));
  ASSERT_TRUE(slot().selection.text);
  EXPECT_EQ(slot().selection.text->focus, 2u);
  EXPECT_EQ(std::get<TextFrame>(item(ids[0]).content).options.path->start, 0);
  EXPECT_EQ(text("type.onPath", R"({"id": $a})"),
            "invalid parameters for `type.onPath`: the object already holds text");
  EXPECT_EQ(text("type.pathOptions", R"({"flip": "yes", "align": "center"})"),
            R"({"align":"center","flip":false,"start":0.0})");
  EXPECT_EQ(text("type.pathOptions", R"({"id": $a, "align": "middle"})")
                .rfind("invalid parameters for `type.pathOptions`: align: ", 0),
            0u);
  EXPECT_EQ(text("type.pathOptions", R"({"id": $a, "delete": true})"), R"({"deleted":true})");
  EXPECT_FALSE(story_by_id(doc(), n0 + 1));
  EXPECT_EQ(text("type.pathOptions", R"({"id": $a})"),
            "invalid parameters for `type.pathOptions`: not type on a path");
}

TEST_F(Options, CreateOutlinesComposesEveryTargetFirst) {
  // Two frames of one thread, the first holding one line: each gives the
  // glyphs it showed, together as many as one frame holding all the text.
  Id first = 0, second = 0, alone = 0;
  edit([&](Document& d) {
    first = new_text_frame(d, SpreadList::Doc, 0, Rect{0, 100, 200, 118}, d.layers[0].id, "Hi\nWorld",
                           ParaFormat{})
                ->first;
    second = new_text_frame(d, SpreadList::Doc, 0, Rect{0, 200, 200, 300}, d.layers[0].id, "", ParaFormat{})
                 ->first;
    ASSERT_TRUE(thread_frames(d, first, second).has_value());
    alone = new_text_frame(d, SpreadList::Doc, 0, Rect{300, 100, 500, 300}, d.layers[0].id, "Hi\nWorld",
                           ParaFormat{})
                ->first;
  });
  auto contours = [&](Id id) {
    const Item& it = item(id);
    std::size_t n = 0;
    if (const auto* g = std::get_if<Group>(&it.content))
      for (const auto& m : g->items) n += m->path.subpaths.size();
    return n + it.path.subpaths.size();
  };
  select({first, ids[0], second});
  auto r = run("type.createOutlines");
  ASSERT_TRUE(r) << fmt_command_error(r.error());
  const auto& list = r->find("ids")->as_array();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].as_u64(), ids[0]);
  const Id top = list[0].as_u64(), bottom = list[2].as_u64();
  EXPECT_GT(item_bounds(item(top)).y0, 100);
  EXPECT_LT(item_bounds(item(top)).y1, 118);
  EXPECT_GT(item_bounds(item(bottom)).y0, 200);
  EXPECT_FALSE(item_by_id(doc(), first));
  EXPECT_EQ(slot().selection.items, (std::vector<Id>{top, ids[0], bottom}));
  auto whole = run("type.createOutlines", "{\"id\": " + std::to_string(alone) + "}");
  ASSERT_TRUE(whole);
  EXPECT_EQ(contours(top) + contours(bottom), contours(whole->find("ids")->as_array()[0].as_u64()));
  EXPECT_GT(contours(top), 0u);
}

TEST_F(Options, CreateOutlinesKeepsWhereTheTextStood) {
  // A vertical story in two paints, and a horizontal frame inside a moved
  // group.
  Id vertical = 0, nested = 0, group = 0;
  edit([&](Document& d) {
    auto [frame, story] =
        *new_text_frame(d, SpreadList::Doc, 0, Rect{0, 100, 100, 300}, d.layers[0].id, "abcd", ParaFormat{});
    vertical = frame;
    Story& s = story_make_mut(d.stories.at(story));
    s.vertical = true;
    CharRun red = s.chars.front();
    red.len = 2;
    red.format.over.fill = "Red";
    s.chars.mut().front().len = 2;
    s.chars.insert(s.chars.begin(), red);
    nested =
        new_text_frame(d, SpreadList::Doc, 0, Rect{0, 0, 100, 40}, d.layers[0].id, "xy", ParaFormat{})->first;
    Item holder = new_item(issue_id(d), d.layers[0].id, Shape::Group, PathData{});
    holder.content = Group{{*detach_item(d, nested)}};  // the story stays
    holder.xf = Affine{1, 0, 0, 1, 300, 400};
    group = *insert_item(d, SpreadList::Doc, 0, std::move(holder));
  });
  const Affine turned = text_frame_content_box(doc(), item(vertical));
  ASSERT_NE(turned, item(vertical).xf);
  select({vertical, nested});
  auto r = run("type.createOutlines");
  ASSERT_TRUE(r) << fmt_command_error(r.error());
  ASSERT_EQ(r->find("ids")->as_array().size(), 2u) << json::to_compact(*r);
  const Id outlines = r->find("ids")->as_array()[0].as_u64();
  ASSERT_TRUE(std::holds_alternative<Group>(item(outlines).content));  // two paints
  EXPECT_EQ(item(outlines).xf, turned);
  const Rect moved = item_bounds(item(r->find("ids")->as_array()[1].as_u64()));
  EXPECT_GE(moved.x0, 300);
  EXPECT_GE(moved.y0, 400);
  EXPECT_LE(moved.y1, 440);
  (void)group;
}

}  // namespace
}  // namespace pm
