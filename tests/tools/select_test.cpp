#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "command_text.h"
#include "path_tool_fixtures.h"
#include "tools/lib/services.h"
#include "tools/lib/tool_kinds.h"
#include "tools/select/path_points.h"

namespace pm {
namespace {

using test::canon;
using test::event;
using test::text;
using K = PointerKind;

std::string ids(Id id) { return std::to_string(id); }

// Spread 0 of a one-page document with rectangle `a` at (100, 100, 200, 200)
// selected and rectangle `b` at (300, 300, 350, 350) not; snapping off.
struct SelectWorld {
  test::ToolWorld w;
  Id a = 0;
  Id b = 0;
  std::unique_ptr<Tool> tool;
  bool snapping = false;

  explicit SelectWorld(bool direct = false, std::uint64_t pages = 1) : w(test::tool_document(pages)) {
    a = test::add_rect(w.doc, {100, 100, 200, 200});
    b = test::add_rect(w.doc, {300, 300, 350, 350});
    w.relayout();
    w.selection.items = {a};
    tool = make_selection_tool(direct);
  }
  ToolContext ctx() { return snapping ? w.ctx() : test::quiet_ctx(w); }
  Point at(Point p, std::size_t spread = 0) const { return w.canvas(p, spread); }
  std::string send(K kind, Point spread_point, Mods mods = {}) {
    return text(tool->pointer(ctx(), event(kind, at(spread_point), mods)));
  }
  std::string key(ToolKey k, Mods mods = {}) { return text(tool->key(ctx(), k, mods)); }
};

TEST(SelectionTool, MoveGestureSendsTotalsFromThePress) {
  const struct {
    const char* name;
    Mods first, later;
    std::string label, copy_first, copy_later;
  } cases[] = {
      {"plain", {}, {}, "Move", "false", "false"},
      {"alt", {.alt = true}, {.alt = true}, "Duplicate", "true", "true"},
      // The label is fixed when the move starts; "copy" follows every step.
      {"alt let go", {.alt = true}, {}, "Duplicate", "true", "false"},
  };
  for (const auto& c : cases) {
    SelectWorld s;
    EXPECT_EQ(s.send(K::Press, {150, 150}, c.first), canon("[]")) << c.name;
    EXPECT_EQ(s.send(K::Drag, {160, 150}, c.first),
              canon(R"([{"begin":")" + c.label + R"("},{"step":"transform.move","args":{"copy":)" +
                    c.copy_first + R"(,"dx":10,"dy":0}}])"))
        << c.name;
    EXPECT_TRUE(s.tool->is_active());
    EXPECT_EQ(s.send(K::Drag, {175, 155}, c.later),
              canon(R"([{"step":"transform.move","args":{"copy":)" + c.copy_later + R"(,"dx":25,"dy":5}}])"))
        << c.name;
    EXPECT_EQ(s.send(K::Release, {175, 155}, c.later), canon(R"([{"end":true}])")) << c.name;
    EXPECT_FALSE(s.tool->is_active());
  }
}

TEST(SelectionTool, ThreePixelsMakeADrag) {
  const struct {
    double zoom, travel;
    bool on_item, drags;
  } cases[] = {
      {1, 2.9, true, false}, {1, 3.0, true, true},   {2, 1.45, true, false},
      {2, 1.5, true, true},  {1, 2.9, false, false}, {1, 3.0, false, true},
  };
  for (const auto& c : cases) {
    SelectWorld s;
    s.w.zoom = c.zoom;
    const Point from = c.on_item ? Point{150, 150} : Point{50, 50};
    s.send(K::Press, from);
    const std::string drag = s.send(K::Drag, {from.x + c.travel, from.y});
    const std::string release = s.send(K::Release, {from.x + c.travel, from.y});
    const std::string what =
        std::to_string(c.zoom) + " " + std::to_string(c.travel) + " " + std::to_string(c.on_item);
    if (!c.on_item) {
      // Off the items a drag draws a marquee, which selects at the release.
      EXPECT_EQ(drag, canon("[]")) << what;
      EXPECT_EQ(release, canon(c.drags ? R"([{"run":"selection.set","args":{"add":false,"ids":[]}}])" : "[]"))
          << what;
    } else if (c.drags) {
      EXPECT_EQ(drag.rfind(R"([{"begin":"Move"})", 0), 0u) << what;
      EXPECT_EQ(release, canon(R"([{"end":true}])")) << what;
    } else {
      EXPECT_EQ(drag, canon("[]")) << what;
      EXPECT_EQ(release, canon("[]")) << what;
    }
  }
}

TEST(SelectionTool, PressAndReleaseSelect) {
  enum Target { Unselected, Selected, Empty };
  const struct {
    const char* name;
    bool direct;
    Target target;
    Mods mods;
    const char* press;
    const char* release;
  } cases[] = {
      {"unselected",
       false,
       Unselected,
       {},
       R"([{"run":"selection.set","args":{"content":false,"ids":[$B]}}])",
       "[]"},
      {"direct unselected",
       true,
       Unselected,
       {},
       R"([{"run":"selection.set","args":{"content":true,"ids":[$B]}}])",
       "[]"},
      {"selected", false, Selected, {}, "[]", "[]"},
      {"empty", false, Empty, {}, R"([{"run":"selection.set","args":{"ids":[]}}])", "[]"},
      {"shift empty", false, Empty, {.shift = true}, "[]", "[]"},
      {"shift unselected",
       false,
       Unselected,
       {.shift = true},
       R"([{"run":"selection.toggle","args":{"id":$B}}])",
       "[]"},
      {"shift selected",
       false,
       Selected,
       {.shift = true},
       "[]",
       R"([{"run":"selection.toggle","args":{"id":$A}}])"},
  };
  for (const auto& c : cases) {
    SelectWorld s(c.direct);
    const auto expand = [&](std::string text) {
      for (const auto& [mark, id] : {std::pair{"$A", s.a}, std::pair{"$B", s.b}})
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
          text.replace(at, 2, ids(id));
      return text;
    };
    const Point p = c.target == Unselected ? Point{325, 325}
                    : c.target == Selected ? Point{150, 150}
                                           : Point{50, 50};
    EXPECT_EQ(s.send(K::Press, p, c.mods), canon(expand(c.press))) << c.name;
    EXPECT_EQ(s.send(K::Release, p, c.mods), canon(expand(c.release))) << c.name;
  }
}

TEST(SelectionTool, ShiftPressOnSelectedItemThatDragsMovesInstead) {
  SelectWorld s;
  s.send(K::Press, {150, 150}, {.shift = true});
  EXPECT_EQ(s.send(K::Drag, {150, 160}, {.shift = true}),
            canon(R"([{"begin":"Move"},{"step":"transform.move","args":{"copy":false,"dx":0,"dy":10}}])"));
  EXPECT_EQ(s.send(K::Release, {150, 160}), canon(R"([{"end":true}])"));
}

TEST(SelectionTool, MarqueeTakesItemsItOverlaps) {
  const struct {
    const char* name;
    Rect drag;
    Mods mods;
    bool lock_b, hide_b;
    const char* want;  // $A, $B
  } cases[] = {
      {"touching an edge", {50, 50, 100, 150}, {}, false, false, R"({"add":false,"ids":[]})"},
      {"overlapping", {50, 50, 101, 150}, {}, false, false, R"({"add":false,"ids":[$A]})"},
      {"both, stacking order", {400, 400, 50, 50}, {}, false, false, R"({"add":false,"ids":[$A,$B]})"},
      {"locked skipped", {400, 400, 50, 50}, {}, true, false, R"({"add":false,"ids":[$A]})"},
      {"hidden skipped", {400, 400, 50, 50}, {}, false, true, R"({"add":false,"ids":[$A]})"},
      {"shift adds", {50, 50, 60, 60}, {.shift = true}, false, false, R"({"add":true,"ids":[]})"},
  };
  for (const auto& c : cases) {
    SelectWorld s;
    if (c.lock_b || c.hide_b) {
      Item* b = item_by_id_mut(s.w.doc, s.b);
      b->locked = c.lock_b;
      b->hidden = c.hide_b;
    }
    s.w.selection.items.clear();
    s.send(K::Press, {c.drag.x0, c.drag.y0}, c.mods);
    s.send(K::Drag, {c.drag.x1, c.drag.y1}, c.mods);
    const OverlayShapes shapes = s.tool->overlay(s.ctx());
    ASSERT_EQ(shapes.size(), 1u) << c.name;
    const auto* rect = std::get_if<overlay::MarqueeRect>(&shapes.front());
    ASSERT_NE(rect, nullptr) << c.name;
    EXPECT_EQ(rect->a, s.at({std::fmin(c.drag.x0, c.drag.x1), std::fmin(c.drag.y0, c.drag.y1)})) << c.name;
    std::string want = std::string(R"([{"run":"selection.set","args":)") + c.want + "}]";
    for (const auto& [mark, id] : {std::pair{"$A", s.a}, std::pair{"$B", s.b}})
      for (std::size_t at = want.find(mark); at != std::string::npos; at = want.find(mark))
        want.replace(at, 2, ids(id));
    EXPECT_EQ(s.send(K::Release, {c.drag.x1, c.drag.y1}, c.mods), canon(want)) << c.name;
  }
}

TEST(SelectionTool, ShiftLocksTheMoveToOneAxis) {
  const struct {
    Point to;
    const char* args;
  } cases[] = {
      {{160, 154}, R"({"copy":false,"dx":10,"dy":0})"},
      {{153, 158}, R"({"copy":false,"dx":0,"dy":8})"},
  };
  for (const auto& c : cases) {
    SelectWorld s;
    s.send(K::Press, {150, 150});
    const std::string got = s.send(K::Drag, c.to, {.shift = true});
    EXPECT_EQ(got,
              canon(std::string(R"([{"begin":"Move"},{"step":"transform.move","args":)") + c.args + "}]"));
  }
}

TEST(SelectionTool, MoveSnapsUnlessCmdIsHeld) {
  // The left edge comes to rest 2 points right of the page's left edge.
  SelectWorld s;
  s.snapping = true;
  s.w.doc.settings.baselineGrid.increment = 0;  // no baseline grid to snap to
  s.send(K::Press, {150, 150});
  const std::string snapped = s.send(K::Drag, {52, 150});
  EXPECT_EQ(snapped,
            canon(R"([{"begin":"Move"},{"step":"transform.move","args":{"copy":false,"dx":-100,"dy":0}}])"));
  EXPECT_EQ(s.send(K::Drag, {52, 150}, {.cmd = true}),
            canon(R"([{"step":"transform.move","args":{"copy":false,"dx":-98,"dy":0}}])"));
  EXPECT_TRUE(s.tool->overlay(s.ctx()).empty());
}

TEST(SelectionTool, MoveOntoAnotherSpreadNamesIt) {
  SelectWorld s(false, 2);
  s.send(K::Press, {150, 150});
  const ToolCommands out = s.tool->pointer(s.ctx(), event(K::Drag, s.at({150, 150}, 1)));
  EXPECT_EQ(text(out),
            canon(R"([{"begin":"Move"},{"step":"transform.move","args":{"copy":false,"dx":0,"dy":0,)"
                  R"("toSpread":{"index":1,"kind":"doc"}}}])"));
}

TEST(SelectionTool, Keys) {
  const struct {
    ToolKey key;
    Mods mods;
    const char* want;
  } cases[] = {
      {ToolKey::Escape, {}, R"([{"run":"selection.set","args":{"ids":[]}}])"},
      {ToolKey::Delete, {}, R"([{"run":"edit.clear","args":{}}])"},
      {ToolKey::Backspace, {}, R"([{"run":"edit.clear","args":{}}])"},
      {ToolKey::Up, {}, R"([{"run":"transform.move","args":{"copy":false,"dx":0,"dy":-2}}])"},
      {ToolKey::Right, {.shift = true}, R"([{"run":"transform.move","args":{"copy":false,"dx":20,"dy":0}}])"},
      {ToolKey::Left, {.alt = true}, R"([{"run":"transform.move","args":{"copy":true,"dx":-2,"dy":0}}])"},
      {ToolKey::Enter, {}, "[]"},
  };
  for (const auto& c : cases) {
    SelectWorld s;
    s.w.doc.settings.keyboardIncrement = 2;
    EXPECT_EQ(s.key(c.key, c.mods), canon(c.want)) << static_cast<int>(c.key);
    s.w.selection.items.clear();
    EXPECT_EQ(s.key(c.key, c.mods), canon("[]")) << static_cast<int>(c.key);
  }
}

TEST(SelectionTool, DoubleClickOnATextFrameEditsIt) {
  SelectWorld s;
  item_by_id_mut(s.w.doc, s.b)->content = TextFrame{};
  EXPECT_EQ(s.send(K::DoubleClick, {310, 320}),
            canon(R"([{"switchTool":"type"},{"run":"text.placeCaret","args":{"frame":)" + ids(s.b) +
                  R"(,"point":[310,320]}},{"run":"edit.selectAll","args":{}}])"));
  EXPECT_EQ(s.send(K::DoubleClick, {150, 150}), canon("[]"));
  EXPECT_EQ(s.send(K::DoubleClick, {50, 50}), canon("[]"));
}

TEST(SelectionTool, ResizeByAHandle) {
  const struct {
    const char* name;
    Mods mods;
    bool two_selected;
    const char* to;
    const char* flags;
  } cases[] = {
      {"free", {}, false, "[100,100,250,220]", R"("content":false,"distribute":false)"},
      {"proportional", {.shift = true}, false, "[100,100,250,250]", R"("content":false,"distribute":false)"},
      {"from the centre", {.alt = true}, false, "[50,80,250,220]", R"("content":false,"distribute":false)"},
      {"content", {.cmd = true}, false, "[100,100,250,220]", R"("content":true,"distribute":false)"},
      {"distribute", {.space = true}, true, "[100,100,250,220]", R"("content":false,"distribute":true)"},
      {"space, one item",
       {.space = true},
       false,
       "[100,100,250,220]",
       R"("content":false,"distribute":false)"},
  };
  for (const auto& c : cases) {
    SelectWorld s;
    if (c.two_selected) {
      s.w.selection.items = {s.a, test::add_rect(s.w.doc, {150, 150, 180, 180})};
    }
    EXPECT_EQ(s.send(K::Press, {200, 200}), canon(R"([{"begin":"Resize"}])")) << c.name;
    EXPECT_EQ(s.tool->cursor(s.ctx(), 0, 0, {}), ToolCursor::ResizeNwSe) << c.name;
    EXPECT_EQ(s.send(K::Drag, {250, 220}, c.mods),
              canon(std::string(R"([{"step":"transform.resize","args":{)") + c.flags +
                    R"(,"from":[100,100,200,200],"to":)" + c.to + "}}]"))
        << c.name;
    EXPECT_EQ(s.send(K::Release, {250, 220}), canon(R"([{"end":true}])")) << c.name;
  }
}

TEST(SelectionTool, RotateFromJustOutsideACorner) {
  // The bounds' centre is (150, 150); the press lies 9.9 points out from
  // the top-right corner, on the diagonal.
  const struct {
    Point to;
    Mods mods;
    const char* angle;
  } cases[] = {
      {{207, 207}, {}, "-90"},  // a quarter turn clockwise on the screen
      {{150 + 80.61, 150 + 0}, {.shift = true}, "-45"},
  };
  for (const auto& c : cases) {
    SelectWorld s;
    EXPECT_EQ(s.tool->cursor(s.ctx(), s.at({207, 93}).x, s.at({207, 93}).y, {}), ToolCursor::Rotate);
    EXPECT_EQ(s.send(K::Press, {207, 93}), canon(R"([{"begin":"Rotate"}])"));
    EXPECT_EQ(s.send(K::Drag, c.to, c.mods),
              canon(std::string(R"([{"step":"transform.rotate","args":{"angle":)") + c.angle + "}}]"));
  }
}

TEST(SelectionTool, RotationSnapsToAnotherItemsAngle) {
  // `b` is turned 30 degrees; turning `a` 28.5 degrees counter-clockwise
  // about (150, 150) from the press at -45 degrees lands on 30.
  SelectWorld s;
  s.snapping = true;
  const double r = 30 * std::numbers::pi / 180;
  item_by_id_mut(s.w.doc, s.b)->xf = Affine{std::cos(r), -std::sin(r), std::sin(r), std::cos(r), 0, 0};
  const double radius = std::hypot(57.0, 57.0);
  const double to = (-45 - 28.5) * std::numbers::pi / 180;
  s.send(K::Press, {207, 93});
  EXPECT_EQ(s.send(K::Drag, {150 + radius * std::cos(to), 150 + radius * std::sin(to)}),
            canon(R"([{"step":"transform.rotate","args":{"angle":30}}])"));
  EXPECT_FALSE(s.tool->overlay(s.ctx()).empty());
}

TEST(SelectionTool, ResizeSnapsTheMovingEdge) {
  // The right edge dragged to 398 snaps to the page's right edge at 400.
  SelectWorld s;
  s.snapping = true;
  s.w.doc.settings.baselineGrid.increment = 0;
  s.send(K::Press, {200, 200});
  EXPECT_EQ(s.send(K::Drag, {398, 220}),
            canon(R"([{"step":"transform.resize","args":{"content":false,"distribute":false,)"
                  R"("from":[100,100,200,200],"to":[100,100,400,220]}}])"));
}

TEST(SelectionTool, ResizeOnATurnedSpreadUsesTheSpreadsHandle) {
  // A quarter turn clockwise shows the spread's bottom-left corner at the
  // top left of the canvas box.
  SelectWorld s;
  make_mut(s.w.doc.spreads.front()).pages.front().viewRotation = 1;
  s.w.relayout();
  const std::optional<Rect> box = selection_canvas_bounds(s.ctx());
  ASSERT_TRUE(box.has_value());
  const Point corner{box->x0, box->y0};
  EXPECT_EQ(text(s.tool->pointer(s.ctx(), event(K::Press, corner))), canon(R"([{"begin":"Resize"}])"));
  EXPECT_EQ(s.tool->cursor(s.ctx(), corner.x, corner.y, {}), ToolCursor::ResizeNeSw);
  EXPECT_EQ(text(s.tool->pointer(s.ctx(), event(K::Drag, {corner.x - 10, corner.y - 10}))),
            canon(R"([{"step":"transform.resize","args":{"content":false,"distribute":false,)"
                  R"("from":[100,100,200,200],"to":[90,100,200,210]}}])"));
}

TEST(SelectionTool, LostReleaseCancelsTheDrag) {
  SelectWorld s;
  s.send(K::Press, {150, 150});
  s.send(K::Drag, {170, 150});
  EXPECT_EQ(text(s.tool->pointer_lost(s.ctx())), canon(R"([{"cancel":true}])"));
  EXPECT_FALSE(s.tool->is_active());
  EXPECT_EQ(s.send(K::Release, {170, 150}), canon("[]"));

  // A press that arrives in the middle of a drag means its release was lost.
  s.send(K::Press, {150, 150});
  s.send(K::Drag, {170, 150});
  EXPECT_EQ(s.send(K::Press, {150, 150}), canon(R"([{"cancel":true}])"));

  // Coordinates that are not numbers are dropped.
  SelectWorld t;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(text(t.tool->pointer(t.ctx(), PointerEvent{nan, 5, K::Press, {}})), canon("[]"));
  EXPECT_FALSE(t.tool->is_active());
}

// --- Direct selection ---------------------------------------------------------

// A closed path whose first anchor at (100, 100) has its in handle on the
// point and its out handle at (130, 100).
PathData square_with_handle() {
  PathData path = test::open_path({{{100, 100}, {100, 100}, {130, 100}, false},
                                   Anchor::corner({200, 100}),
                                   Anchor::corner({200, 200}),
                                   Anchor::corner({100, 200})},
                                  true);
  return path;
}

TEST(DirectSelectionTool, PressOnAPointOrHandle) {
  const struct {
    const char* name;
    Point press;
    const char* press_out;
    const char* drag_args;  // for a drag by (0, 10)
  } cases[] = {
      {"anchor at 5 px", {100, 95}, R"([{"begin":"Move Anchor"}])", R"("anchors":[[0,0]],"dx":0,"dy":10)"},
      {"handle",
       {130, 104},
       R"([{"begin":"Move Direction Handle"}])",
       R"("anchors":[[0,0]],"dx":0,"dy":10,"handle":"out")"},
      {"second anchor", {200, 100}, R"([{"begin":"Move Anchor"}])", R"("anchors":[[0,1]],"dx":0,"dy":10)"},
      // 5.01 pixels off the anchor but on the outline: the item is hit.
      {"anchor at 5.01 px", {105.01, 100}, "[]", nullptr},
  };
  for (const auto& c : cases) {
    SelectWorld s(true);
    const Id path = test::add_path(s.w.doc, square_with_handle());
    s.w.selection.items = {path};
    EXPECT_EQ(s.send(K::Press, c.press), canon(c.press_out)) << c.name;
    const std::string drag = s.send(K::Drag, {c.press.x, c.press.y + 10});
    if (c.drag_args)
      EXPECT_EQ(drag, canon(R"([{"step":"path.moveAnchors","args":{)" + std::string(c.drag_args) +
                            R"(,"id":)" + ids(path) + "}}]"))
          << c.name;
    else
      EXPECT_EQ(drag.rfind(R"([{"begin":"Move"})", 0), 0u) << c.name;
    EXPECT_EQ(s.tool->cursor(s.ctx(), 0, 0, {}), ToolCursor::DirectArrow) << c.name;
  }
}

TEST(DirectSelectionTool, FirstSelectedItemWinsAndPointsBeforeHandles) {
  SelectWorld s(true);
  const Id far =
      test::add_path(s.w.doc, test::open_path({Anchor::corner({100, 103}), Anchor::corner({0, 103})}));
  const Id near = test::add_path(s.w.doc, square_with_handle());
  const struct {
    std::vector<Id> selected;
    Point at;
    std::optional<PathPointHit> want;
  } cases[] = {
      {{far, near}, {100, 100}, PathPointHit{far, 0, 0, PathPart::Point}},
      {{near, far}, {100, 100}, PathPointHit{near, 0, 0, PathPart::Point}},
      {{near}, {101, 99}, PathPointHit{near, 0, 0, PathPart::Point}},  // its in handle lies on it
      {{near}, {128, 100}, PathPointHit{near, 0, 0, PathPart::Out}},
      {{near}, {150, 150}, std::nullopt},
      {{}, {100, 100}, std::nullopt},
  };
  for (const auto& c : cases) {
    s.w.selection.items = c.selected;
    EXPECT_EQ(path_point_at(s.ctx(), s.at(c.at)), c.want) << c.at.x << "," << c.at.y;
  }
}

TEST(DirectSelectionTool, AnchorFollowsThePointerOnATurnedSpread) {
  for (const std::uint8_t turns : {0, 1}) {
    SelectWorld s(true);
    make_mut(s.w.doc.spreads.front()).pages.front().viewRotation = turns;
    s.w.relayout();
    const Id path = test::add_path(s.w.doc, square_with_handle());
    s.w.selection.items = {path};
    const Point anchor = s.at({200, 200});
    s.tool->pointer(s.ctx(), event(K::Press, anchor));
    const std::string got = text(s.tool->pointer(s.ctx(), event(K::Drag, {anchor.x + 10, anchor.y})));
    const char* want = turns == 0 ? R"("dx":10,"dy":0)" : R"("dx":0,"dy":-10)";
    EXPECT_EQ(got, canon(R"([{"step":"path.moveAnchors","args":{"anchors":[[0,2]],)" + std::string(want) +
                         R"(,"id":)" + ids(path) + "}}]"))
        << int(turns);
  }
}

}  // namespace
}  // namespace pm
