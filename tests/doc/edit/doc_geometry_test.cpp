#include "doc/edit/doc_geometry.h"

#include <gtest/gtest.h>

#include <limits>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "geom/shapes.h"

namespace pm {
namespace {

Item box(Id id, Rect r, Id layer = 1) {
  Item item = new_item(id, layer, Shape::Rectangle, rect_path(r));
  item.fill = fill_with_swatch("[Black]");
  return item;
}

Page page_at(double x, double width) {
  Page p;
  p.x = x;
  p.width = width;
  p.height = 100;
  return p;
}

TEST(DocGeometry, StrokeBounds) {
  struct Case {
    std::string swatch;
    double weight;
    StrokeAlign align;
    Arrowhead head;
    bool closed;
    double grow;
  } cases[] = {
      {"[None]", 4, StrokeAlign::Center, Arrowhead::None, true, 0},
      {"[Black]", 0, StrokeAlign::Center, Arrowhead::None, true, 0},
      {"[Black]", -1, StrokeAlign::Outside, Arrowhead::None, true, 0},
      {"[Black]", 4, StrokeAlign::Center, Arrowhead::None, true, 2},
      {"[Black]", 4, StrokeAlign::Inside, Arrowhead::None, true, 0},
      {"[Black]", 4, StrokeAlign::Outside, Arrowhead::None, true, 4},
      {"[Black]", 4, StrokeAlign::Center, Arrowhead::Triangle, false, 5.5 * 4 - 4},
      {"[Black]", 0.2, StrokeAlign::Center, Arrowhead::Bar, false, 5.5 * 0.5 - 0.2},
      // clang-format off
      {"[Black]", 4, StrokeAlign::Center, Arrowhead::Triangle, true, 2},  // closed: no heads drawn
  };
  // clang-format on
  for (const Case& c : cases) {
    Item item =
        new_item(1, 1, Shape::Path, c.closed ? rect_path({0, 0, 10, 20}) : line_path({0, 0}, {10, 20}));
    item.stroke = default_stroke();
    item.stroke.swatch = c.swatch;
    item.stroke.weight = c.weight;
    item.stroke.align = c.align;
    item.stroke.end = c.head;
    const Rect r = item_stroke_bounds(item);
    EXPECT_DOUBLE_EQ(r.x0, -c.grow) << c.swatch << " " << c.weight;
    EXPECT_DOUBLE_EQ(r.y1, 20 + c.grow);
  }
}

TEST(DocGeometry, WorldTransformOfNestedGroups) {
  Document doc;
  Item leaf = box(3, {0, 0, 1, 1});
  Item inner = new_item(2, 1, Shape::Group, {});
  inner.xf = Affine::scale(2, 2);
  inner.content = Group{{share(leaf)}};
  Item outer = new_item(1, 1, Shape::Group, {});
  outer.xf = Affine::translate(10, 0);
  outer.content = Group{{share(inner)}};
  Spread spread;
  spread.items = {share(outer)};
  doc.spreads = {share(spread)};

  const Affine world = item_world_transform(doc, *find_item_location(doc, 3));
  EXPECT_EQ(world.apply({1, 1}), (Point{12, 2}));
  EXPECT_EQ(item_world_transform(doc, *find_item_location(doc, 1)), Affine{});
  EXPECT_EQ(item_world_transform(doc, ItemLocation{SpreadList::Doc, 5, {0, 0}}), Affine{});
  EXPECT_EQ(item_world_transform(doc, ItemLocation{SpreadList::Doc, 0, {0, 7, 0}}), Affine{});
  // The group's bounds: its members through its transform.
  EXPECT_EQ(item_bounds(outer), (Rect{10, 0, 12, 2}));
}

TEST(DocGeometry, PageUnderAPosition) {
  Spread two;
  two.pages = {page_at(0, 612), page_at(612, 612)};
  Spread mirrored;  // a right page laid out after its left one
  mirrored.pages = {page_at(612, 612), page_at(0, 612)};
  struct Case {
    const Spread* spread;
    double x;
    std::optional<std::size_t> page;
  } cases[] = {
      {&two, -5, 0},   {&two, 0, 0},       {&two, 611.9, 0},    {&two, 612, 1},       {&two, 1224, 1},
      {&two, 5000, 1}, {&mirrored, -1, 1}, {&mirrored, 700, 0}, {&mirrored, 1300, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(page_index_at_x(*c.spread, c.x), c.page) << c.x;
  EXPECT_EQ(page_index_at_x(Spread{}, 3), std::nullopt);
  EXPECT_EQ(spread_bounds(two), (Rect{0, 0, 1224, 100}));
  EXPECT_EQ(spread_bounds(Spread{}), Rect{});
}

// The page of an item: on a spread of several pages, the one under its
// centre (the spread's first when none is); on a spread of one page, that
// page for every item there, wherever it stands, measured or not (a group's
// member, a box with no finite bounds); nothing for an item not there.
TEST(DocGeometry, PageOfAnItem) {
  Document doc;
  const auto spread = [&](std::vector<Page> pages, std::vector<Item> items) {
    Spread s;
    s.id = 100 + doc.spreads.size();
    s.pages = std::move(pages);
    for (Item& item : items) s.items.push_back(share(std::move(item)));
    doc.spreads.push_back(share(std::move(s)));
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Item group = new_item(24, 1, Shape::Rectangle, PathData{});
  group.content = Group{{share(box(25, {-900, 0, -800, 10}))}};
  spread({page_at(0, 612)}, {box(1, {10, 10, 20, 20})});
  spread({page_at(0, 612), page_at(612, 612)},
         {box(11, {10, 10, 20, 20}), box(12, {700, 10, 720, 20}), box(13, {2000, 10, 2100, 20})});
  spread({page_at(0, 612)}, {box(21, {10, 10, 20, 20}), box(22, {-500, 0, -400, 10}),
                             box(23, {5000, 0, 5100, 10}), std::move(group), box(26, {nan, 0, nan, 10})});
  const std::pair<Id, std::optional<std::size_t>> cases[] = {
      {1, 0},
      {11, 1},
      {12, 2},
      {13, 1},
      {21, 3},
      {22, 3},
      {23, 3},
      {24, 3},
      {25, 3},
      {26, 3},
      {99, std::nullopt},
  };
  const std::vector<std::size_t> first_pages = document_first_pages(doc);
  for (const auto& [id, page] : cases) {
    EXPECT_EQ(item_page_index(doc, id), page) << id;
    EXPECT_EQ(item_page_index(doc, id, first_pages), page) << id;
  }
}

TEST(DocGeometry, ColumnBoxes) {
  Page p = page_at(612, 600);
  p.height = 800;
  p.margins = Margins{10, 20, 30, 40};
  p.columns = Columns{2, 10, std::nullopt};
  p.side = PageSide::Right;
  EXPECT_EQ(page_column_rects(p), (std::vector<Rect>{{642, 10, 902, 780}, {912, 10, 1172, 780}}));
  p.side = PageSide::Left;  // inside and outside change sides
  EXPECT_EQ(page_column_rects(p), (std::vector<Rect>{{652, 10, 912, 780}, {922, 10, 1182, 780}}));
  p.columns.count = 0;
  p.margins = Margins{500, 500, 400, 400};  // margins past each other
  EXPECT_EQ(page_column_rects(p), (std::vector<Rect>{{1012, 500, 1012, 500}}));
  EXPECT_EQ(split_columns({0, 0, 100, 10}, 3, 5),
            (std::vector<Rect>{{0, 0, 30, 10}, {35, 0, 65, 10}, {70, 0, 100, 10}}));
}

TEST(DocGeometry, HitTests) {
  Item filled = box(1, {0, 0, 100, 100});
  Item line = new_item(2, 1, Shape::GraphicLine, line_path({0, 0}, {100, 0}));
  line.stroke = default_stroke();
  line.stroke.weight = 4;
  Item open_unfilled = new_item(3, 1, Shape::Path, line_path({0, 0}, {100, 100}));
  struct Case {
    const Item* item;
    Point p;
    double tol;
    bool hit;
  } cases[] = {
      // clang-format off
      {&filled, {50, 50}, 0, true},   {&filled, {101, 50}, 0, false}, {&filled, {101, 50}, 2, true},
      {&filled, {-3, -3}, 2, false},  {&line, {50, 2.5}, 0.5, true},  {&line, {50, 3}, 0, false},
      {&open_unfilled, {50, 50}, 0.1, true}, {&open_unfilled, {80, 20}, 1, false},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(item_hit_test(*c.item, c.p, c.tol), c.hit) << c.item->id << " " << c.p.x;

  Item rotated = box(4, {0, 0, 10, 10});
  rotated.xf = Affine{0, 1, -1, 0, 50, 0};  // a quarter turn, then right by 50
  EXPECT_TRUE(item_hit_test(rotated, {45, 5}, 0));
  EXPECT_FALSE(item_hit_test(rotated, {55, 5}, 0));
}

TEST(DocGeometry, TopmostItemByLayer) {
  Document doc;
  doc.layers = {Layer{10, "front", {}, true, false, true, true, false},
                Layer{20, "back", {}, true, false, true, true, false},
                Layer{30, "hidden", {}, false, false, true, true, false},
                Layer{40, "locked", {}, true, true, true, true, false}};
  Item group = new_item(7, 20, Shape::Group, {});
  group.content = Group{{share(box(8, {200, 0, 300, 100}, 20))}};
  Item hidden_item = box(6, {0, 0, 100, 100}, 20);
  hidden_item.hidden = true;
  Spread spread;
  spread.pages = {page_at(0, 612)};
  // Stacking order: front-layer item at the back of the list.
  spread.items = {share(box(1, {0, 0, 100, 100}, 10)), share(box(2, {0, 0, 100, 100}, 20)),
                  share(box(3, {0, 0, 150, 100}, 30)), share(box(4, {0, 0, 160, 100}, 40)),
                  // clang-format off
                  share(hidden_item),                  share(group),
                  share(box(5, {400, 0, 500, 100}, 99)), share(box(9, {400, 0, 500, 100}, 20))};
  // clang-format on
  doc.spreads = {share(spread)};
  struct Case {
    Point p;
    std::optional<Id> id;
  } cases[] = {
      {{50, 50}, 1},              // the front layer wins over a later item of a back layer
      {{120, 50}, std::nullopt},  // only hidden or locked layers there
      {{250, 50}, 7},             // a group answers for its members
      {{450, 50}, 9},             // items of no listed layer come last
      {{700, 50}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(item_at_point(doc, 0, c.p, 0), c.id) << c.p.x;
  EXPECT_EQ(item_at_point(doc, 1, {50, 50}, 0), std::nullopt);
}

TEST(DocGeometry, Transparency) {
  struct Case {
    const char* what;
    void (*change)(Item&);
    bool uses;
  } cases[] = {
      {"plain", [](Item&) {}, false},
      {"opacity", [](Item& i) { i.opacity = 0.5f; }, true},
      {"blend", [](Item& i) { i.blend = BlendMode::Multiply; }, true},
      {"shadow", [](Item& i) { i.effects.dropShadow.on = true; }, true},
      {"feather", [](Item& i) { i.effects.feather = 2; }, true},
      {"satin", [](Item& i) { i.effects.satin.on = true; }, true},
      {"knockout", [](Item& i) { i.knockout = true; }, false},
      // clang-format off
      {"member",
       [](Item& i) {
         Item m = box(2, {0, 0, 1, 1});
         m.effects.bevel.on = true;
         i.content = Group{{share(m)}};
       },
       true},
  };
  // clang-format on
  for (const Case& c : cases) {
    Item item = box(1, {0, 0, 1, 1});
    c.change(item);
    EXPECT_EQ(item_uses_transparency(item), c.uses) << c.what;
  }
}

TEST(DocGeometry, FitContent) {
  Graphic g;
  g.size = {100, 50};
  g.fitAlign = 4;
  const Rect box{0, 0, 200, 200};
  struct Case {
    Fitting fitting;
    std::uint8_t align;
    std::array<double, 4> crop;
    std::optional<Affine> want;
  } cases[] = {
      {Fitting::FillProportionally, 4, {}, Affine{4, 0, 0, 4, -100, 0}},
      {Fitting::FitProportionally, 4, {}, Affine{2, 0, 0, 2, 0, 50}},
      {Fitting::FitProportionally, 0, {}, Affine{2, 0, 0, 2, 0, 0}},
      {Fitting::FitProportionally, 8, {}, Affine{2, 0, 0, 2, 0, 100}},
      {Fitting::FitContentToFrame, 4, {}, Affine{2, 0, 0, 4, 0, 0}},
      {Fitting::CenterContent, 4, {}, Affine{1, 0, 0, 1, 50, 75}},
      {Fitting::FitContentToFrame, 4, {10, 20, 30, 40}, Affine{2.6, 0, 0, 4.8, -20, -10}},
      {Fitting::None, 4, {}, std::nullopt},
      {Fitting::FitProportionally, 4, {-100, 0, -100, 0}, std::nullopt},  // cropped to nothing
  };
  for (const Case& c : cases) {
    g.fitAlign = c.align;
    g.crop = c.crop;
    EXPECT_EQ(fit_content(g, box, c.fitting), c.want) << static_cast<int>(c.fitting) << " " << int(c.align);
  }
  g.crop = {};
  g.size = {0, 50};
  EXPECT_EQ(fit_content(g, box, Fitting::FitProportionally), std::nullopt);
  // Centring keeps a rotation.
  g.size = {100, 50};
  g.xf = Affine{0, 1, -1, 0, 7, 7};
  EXPECT_EQ(fit_content(g, box, Fitting::CenterContent), (Affine{0, 1, -1, 0, 125, 50}));
}

TEST(DocGeometry, GraphicPlacementShowsAPoster) {
  std::map<Id, Shared<Asset>> assets;
  Asset poster;
  poster.id = 5;
  poster.pixels = std::pair<std::uint32_t, std::uint32_t>{200, 100};
  assets[5] = share(poster);
  Asset unsized;
  unsized.id = 6;
  assets[6] = share(unsized);

  Item item = box(1, {0, 0, 100, 50});
  EXPECT_EQ(graphic_placement(item, assets), std::nullopt);
  Graphic g;
  g.asset = 9;
  g.size = {100, 50};
  g.xf = Affine::translate(3, 4);
  item.content = g;
  EXPECT_EQ(graphic_placement(item, assets), g);
  item.media = MediaOptions{};
  item.media->poster = 5;
  const Graphic shown = *graphic_placement(item, assets);
  EXPECT_EQ(shown.asset, 5u);
  EXPECT_EQ(shown.size, (std::pair<double, double>{200, 100}));
  EXPECT_EQ(shown.xf, (Affine{0.5, 0, 0, 0.5, 3, 4}));
  item.media->poster = 6;
  EXPECT_EQ(graphic_placement(item, assets), g);
}

TEST(DocGeometry, TextSpaceOfVerticalFrames) {
  Document doc = document_new(new_document_options_default());
  const auto [frame, story] =
      new_text_frame(doc, SpreadList::Doc, 0, {100, 200, 300, 500}, 1, "x", para_format_default()).value();
  Item* item = item_by_id_mut(doc, frame);
  item->xf = Affine::translate(5, 0);
  std::get<TextFrame>(item->content).options.inset = {10, 20, 30, 40};
  EXPECT_EQ(text_frame_content_transform(doc, *item), Affine{});
  EXPECT_EQ(text_frame_content_box(doc, *item), Affine::translate(5, 0));
  make_mut(doc.stories.at(story)).vertical = true;
  EXPECT_EQ(text_frame_content_transform(doc, *item), (Affine{0, 1, -1, 0, 260, 210}));
  EXPECT_EQ(text_frame_content_box(doc, *item).apply({0, 0}), (Point{265, 210}));
  std::get<TextFrame>(item->content).options.path = PathType{};
  EXPECT_EQ(text_frame_content_transform(doc, *item), Affine{});
}

TEST(DocGeometry, MediaTypes) {
  struct Case {
    const char* name;
    std::optional<std::string_view> type;
  } cases[] = {
      {"clip.MP4", "video/mp4"},
      {"a.m4v", "video/mp4"},
      {"a.b.mov", "video/quicktime"},
      {"x.webm", "video/webm"},
      // clang-format off
      {"x.ogv", "video/ogg"},    {"song.mp3", "audio/mpeg"}, {"x.M4A", "audio/mp4"},    {"x.wav", "audio/wav"},
      {"x.ogg", "audio/ogg"},    {"x.oga", "audio/ogg"},   {"x.aac", "audio/aac"},      {"mp4", std::nullopt},
      {"x.png", std::nullopt},   {"x.", std::nullopt},     {"mp4.txt", std::nullopt},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(media_mime_type(c.name), c.type) << c.name;
}

}  // namespace
}  // namespace pm
