#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <variant>

#include "path_tool_fixtures.h"
#include "tools/lib/tool_kinds.h"

namespace pm {
namespace {

using test::commands_text;
using test::event;
using K = PointerKind;

// One tool on a one-page document with an empty frame at (100, 100)-(200,
// 200) and a text frame at (300, 100)-(380, 200), driven in spread
// coordinates.
struct NavRun {
  test::ToolWorld w;
  std::unique_ptr<Tool> tool;
  Id empty = 0;
  Id text = 0;

  explicit NavRun(std::unique_ptr<Tool> t, Document doc = test::tool_document())
      : w(std::move(doc)), tool(std::move(t)) {
    empty = test::add_rect(w.doc, {100, 100, 200, 200});
    text = test::add_rect(w.doc, {300, 100, 380, 200});
    item_by_id_mut(w.doc, text)->content = TextFrame{};
  }
  ToolContext ctx() { return test::quiet_ctx(w); }
  std::string send(K kind, Point at, Mods mods = {}, std::size_t spread = 0) {
    return commands_text(tool->pointer(ctx(), event(kind, w.canvas(at, spread), mods)));
  }
  // In canvas coordinates, for the tools that work anywhere.
  std::string canvas(K kind, Point at, Mods mods = {}) {
    return commands_text(tool->pointer(ctx(), event(kind, at, mods)));
  }
};

double sent_factor(const std::string& text) {
  const json::Value v = json::parse(text).value();
  return v.as_array().at(0).find("view")->find("factor")->as_f64();
}

TEST(NavTools, IdsAndCursors) {
  struct Case {
    std::unique_ptr<Tool> tool;
    std::string_view id;
    ToolCursor cursor;
  };
  Case cases[] = {
      {make_hand_tool(), "hand", ToolCursor::Hand},
      {make_zoom_tool(), "zoom", ToolCursor::ZoomIn},
      {make_place_gun_tool(), "placeGun", ToolCursor::Place},
      {make_page_tool(), "page", ToolCursor::Arrow},
      {make_type_on_path_tool(), "typeOnPath", ToolCursor::Text},
      {make_gap_tool(), "gap", ToolCursor::Crosshair},
      {make_conveyor_tool(false), "contentCollector", ToolCursor::Crosshair},
      {make_conveyor_tool(true), "contentPlacer", ToolCursor::Crosshair},
  };
  test::ToolWorld w{test::tool_document()};
  for (Case& c : cases) {
    EXPECT_EQ(c.tool->id(), c.id);
    EXPECT_EQ(c.tool->cursor(w.ctx(), 0, 0, {}), c.cursor) << c.id;
    EXPECT_FALSE(c.tool->is_active());
    EXPECT_FALSE(c.tool->edits_text(w.ctx()));
    EXPECT_EQ(commands_text(c.tool->key(w.ctx(), ToolKey::Enter, {})), "[]");
  }
  EXPECT_EQ(make_zoom_tool()->cursor(w.ctx(), 0, 0, {.alt = true}), ToolCursor::ZoomOut);
}

TEST(HandTool, PansByScreenPixelsOrPowerZooms) {
  NavRun t(make_hand_tool());
  t.w.zoom = 2;
  EXPECT_EQ(t.canvas(K::Press, {50, 50}), "[]");
  EXPECT_TRUE(t.tool->is_active());
  EXPECT_EQ(t.tool->cursor(t.ctx(), 0, 0, {}), ToolCursor::HandGrabbing);
  EXPECT_EQ(t.canvas(K::Drag, {55, 50}), R"([{"view":{"pan":[10.0,0.0]}}])");
  EXPECT_EQ(t.canvas(K::Release, {55, 50}), "[]");
  EXPECT_FALSE(t.tool->is_active());
  EXPECT_EQ(t.canvas(K::Drag, {60, 50}), "[]");

  EXPECT_EQ(t.canvas(K::Press, {50, 50}, {.alt = true}),
            R"([{"view":{"at":[50.0,50.0],"powerZoom":"start"}}])");
  EXPECT_EQ(t.canvas(K::Drag, {55, 50}), R"([{"view":{"at":[55.0,50.0],"powerZoom":"move"}}])");
  EXPECT_EQ(t.canvas(K::Release, {55, 50}), R"([{"view":{"at":[55.0,50.0],"powerZoom":"end"}}])");
  // A lost release still ends the power zoom.
  t.canvas(K::Press, {50, 50}, {.alt = true});
  EXPECT_EQ(commands_text(t.tool->pointer_lost(t.ctx())),
            R"([{"view":{"at":[50.0,50.0],"powerZoom":"end"}}])");
  EXPECT_FALSE(t.tool->is_active());
}

TEST(ZoomTool, ClicksDoubleOrHalveAndScrubsStayInRange) {
  NavRun t(make_zoom_tool());
  t.canvas(K::Press, {20, 30});
  EXPECT_EQ(t.canvas(K::Release, {20, 30}), R"([{"view":{"factor":2.0,"zoomAt":[20.0,30.0]}}])");
  t.canvas(K::Press, {20, 30});
  EXPECT_EQ(t.canvas(K::Release, {20, 30}, {.alt = true}),
            R"([{"view":{"factor":0.5,"zoomAt":[20.0,30.0]}}])");
  // Under 3 pixels a drag is still a click.
  t.canvas(K::Press, {20, 30});
  EXPECT_EQ(t.canvas(K::Drag, {22, 30}), "[]");
  EXPECT_FALSE(t.tool->is_active());
  EXPECT_EQ(t.canvas(K::Release, {22, 30}), R"([{"view":{"factor":2.0,"zoomAt":[22.0,30.0]}}])");

  struct Case {
    double zoom, travel;  // the zoom at the press; screen pixels right
    double want;          // the zoom asked for
  };
  const Case cases[] = {
      {1, 150, std::numbers::e},
      {1, -150, 1 / std::numbers::e},
      {2, 150, 2 * std::numbers::e},
      {1, 100000, 40},
      {1, -100000, 0.05},
  };
  for (const Case& c : cases) {
    NavRun z(make_zoom_tool());
    z.w.zoom = c.zoom;
    z.canvas(K::Press, {20, 30});
    const std::string sent = z.canvas(K::Drag, {20 + c.travel / c.zoom, 30});
    EXPECT_NEAR(sent_factor(sent) * c.zoom, c.want, 1e-9) << c.travel;
    EXPECT_NE(sent.find(R"("zoomAt":[20.0,30.0])"), std::string::npos);
    EXPECT_TRUE(z.tool->is_active());
    EXPECT_EQ(z.canvas(K::Release, {20 + c.travel / c.zoom, 30}), "[]");
    EXPECT_FALSE(z.tool->is_active());
  }
}

TEST(PageTool, AClickOnAPageOpensItsSizeDialog) {
  // Facing pages: spreads of 1, 2 and 2 pages.
  NavRun t(make_page_tool(), test::tool_document(5, 400, 600, true));
  ASSERT_EQ(t.w.doc.spreads.size(), 3u);
  const Page& fifth = t.w.doc.spreads[2]->pages[1];
  EXPECT_EQ(t.send(K::Press, {fifth.x + 10, 10}, {}, 2), "[]");
  EXPECT_EQ(t.send(K::Release, {fifth.x + 10, 10}, {}, 2),
            R"([{"dialog":"cmd:layout.pageSize","fields":{"height":600.0,"pages":[5],"width":400.0}}])");
  const Page& first = t.w.doc.spreads[0]->pages[0];
  EXPECT_NE(t.send(K::Release, {first.x + 1, 599}, {}, 0).find(R"("pages":[1])"), std::string::npos);
  // The pasteboard beside and above the pages.
  EXPECT_EQ(t.send(K::Release, {first.x - 20, 10}, {}, 0), "[]");
  EXPECT_EQ(t.send(K::Release, {first.x + 10, -5}, {}, 0), "[]");
  EXPECT_EQ(t.send(K::Release, {first.x + 10, 600}, {}, 0), "[]");
  // Parent spreads have no pages to size.
  t.w.parents = true;
  t.w.relayout();
  EXPECT_EQ(t.canvas(K::Release, {10, 10}), "[]");
}

TEST(GapTool, DragsFromTwoPixelsAsOneGesture) {
  NavRun t(make_gap_tool());
  t.send(K::Press, {250, 150});
  EXPECT_EQ(t.send(K::Drag, {251.9, 150}), "[]");
  EXPECT_FALSE(t.tool->is_active());
  EXPECT_EQ(t.send(K::Drag, {252, 150}),
            R"([{"begin":"Move Gap"},{"args":{"at":[250.0,150.0],"dx":2.0,"dy":0.0,)"
            R"("spread":{"index":0,"kind":"doc"}},"step":"gap.move"}])");
  EXPECT_TRUE(t.tool->is_active());
  EXPECT_EQ(t.send(K::Drag, {251, 160}), R"([{"args":{"at":[250.0,150.0],"dx":1.0,"dy":10.0,)"
                                         R"("spread":{"index":0,"kind":"doc"}},"step":"gap.move"}])");
  EXPECT_EQ(t.send(K::Release, {251, 160}), R"([{"end":true}])");
  EXPECT_FALSE(t.tool->is_active());
  EXPECT_EQ(t.send(K::Drag, {260, 160}), "[]");  // idle again
  // A drag lost mid-way is undone.
  t.send(K::Press, {250, 150});
  t.send(K::Drag, {260, 150});
  EXPECT_EQ(commands_text(t.tool->pointer_lost(t.ctx())), R"([{"cancel":true}])");

  // No spread under the press: nothing at all.
  NavRun none(make_gap_tool());
  none.w.doc.spreads.clear();
  none.w.relayout();
  EXPECT_EQ(test::drive(*none.tool, none.ctx(),
                        {event(K::Press, {0, 0}), event(K::Drag, {50, 0}), event(K::Release, {50, 0})}),
            "[]");
}

TEST(PlaceGun, DropsIntoAFrameOrARectangle) {
  NavRun t(make_place_gun_tool());
  t.send(K::Press, {150, 150});
  EXPECT_EQ(t.send(K::Release, {151, 150}),
            R"([{"args":{"frame":)" + std::to_string(t.empty) + R"(},"run":"place.drop"}])");
  // A text frame is no target: the drop is at the click.
  t.send(K::Press, {340, 150});
  EXPECT_EQ(t.send(K::Release, {340, 150}),
            R"([{"args":{"rect":[340.0,150.0,340.0,150.0],)"
            R"("spread":{"index":0,"kind":"doc"},"x":340.0,"y":150.0},"run":"place.drop"}])");
  // A drag up and to the left gives the normalised rectangle.
  t.send(K::Press, {10, 10});
  t.send(K::Drag, {5, 30});
  const OverlayShapes shapes = t.tool->overlay(t.ctx());
  ASSERT_EQ(shapes.size(), 1u);
  const auto* marquee = std::get_if<overlay::MarqueeRect>(&shapes[0]);
  ASSERT_NE(marquee, nullptr);
  EXPECT_EQ(marquee->a, t.w.canvas({10, 10}));
  EXPECT_EQ(marquee->b, t.w.canvas({5, 30}));
  EXPECT_EQ(t.send(K::Release, {5, 30}),
            R"([{"args":{"rect":[5.0,10.0,10.0,30.0],)"
            R"("spread":{"index":0,"kind":"doc"},"x":10.0,"y":10.0},"run":"place.drop"}])");
  EXPECT_TRUE(t.tool->overlay(t.ctx()).empty());
  EXPECT_EQ(t.send(K::Release, {5, 30}), "[]");  // no press
  // The marquee shows from the press, and a release at no real position drops nothing.
  t.send(K::Press, {10, 10});
  EXPECT_EQ(t.tool->overlay(t.ctx()).size(), 1u);
  EXPECT_EQ(commands_text(t.tool->pointer(t.ctx(), {test::kNaN, 10, K::Release, {}})), "[]");
  EXPECT_TRUE(t.tool->overlay(t.ctx()).empty());
}

TEST(ConveyorTools, CollectTheItemAndPlaceAtThePoint) {
  NavRun collector(make_conveyor_tool(false));
  EXPECT_EQ(collector.send(K::Press, {250, 300}), "[]");
  EXPECT_EQ(collector.send(K::Press, {150, 150}),
            R"([{"args":{"ids":[)" + std::to_string(collector.empty) + R"(]},"run":"conveyor.collect"}])");
  EXPECT_EQ(collector.send(K::Release, {150, 150}), "[]");

  NavRun placer(make_conveyor_tool(true));
  EXPECT_EQ(
      placer.send(K::Press, {20, 40}, {.alt = true}),
      R"([{"args":{"keep":true,"spread":{"index":0,"kind":"doc"},"x":20.0,"y":40.0},"run":"conveyor.place"}])");
  EXPECT_NE(placer.send(K::Press, {20, 40}).find(R"("keep":false)"), std::string::npos);
}

TEST(TypeOnPathTool, PutsTextOnAPathAndSwitchesToType) {
  NavRun t(make_type_on_path_tool());
  EXPECT_EQ(t.send(K::Press, {100, 150}), "[]");
  EXPECT_EQ(t.send(K::Release, {100, 150}), R"([{"args":{"id":)" + std::to_string(t.empty) +
                                                R"(},"run":"type.onPath"},{"switchTool":"type"}])");
  EXPECT_EQ(t.send(K::Release, {340, 150}), "[]");  // a text frame
  EXPECT_EQ(t.send(K::Release, {250, 300}), "[]");  // nothing there
}

}  // namespace
}  // namespace pm
