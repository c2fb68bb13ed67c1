#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "doc/story.h"
#include "path_tool_fixtures.h"
#include "tools/lib/tool_kinds.h"

namespace pm {
namespace {

using test::commands_text;
using test::event;
using K = PointerKind;

// A type tool on a page with an empty frame at (100, 100)-(200, 200) and a
// graphic frame at (300, 100)-(380, 200), driven in spread coordinates.
struct TypeRun {
  test::ToolWorld w{test::tool_document()};
  std::unique_ptr<Tool> tool;
  Id frame = 0;
  Id graphic = 0;

  explicit TypeRun(bool vertical = false) : tool(make_type_tool(vertical)) {
    frame = test::add_rect(w.doc, {100, 100, 200, 200});
    graphic = test::add_rect(w.doc, {300, 100, 380, 200});
    item_by_id_mut(w.doc, graphic)->content = Graphic{};
  }
  ToolContext ctx() { return test::quiet_ctx(w); }
  std::string send(K kind, Point at, Mods mods = {}) {
    return commands_text(tool->pointer(ctx(), event(kind, w.canvas(at), mods)));
  }
  std::string key(ToolKey k, Mods mods = {}) { return commands_text(tool->key(ctx(), k, mods)); }
  std::string in_frame(std::string_view command, std::string_view point) const {
    return R"([{"args":{"frame":)" + std::to_string(frame) + R"(,"point":)" + std::string(point) +
           R"(},"run":")" + std::string(command) + R"("}])";
  }
  // A caret in a story, as after a click in text.
  void caret() { w.selection.text = TextSelection{.frame = frame, .ref = text_ref_story(1)}; }
};

TEST(TypeTool, ClicksInAFramePlaceExtendAndSelect) {
  TypeRun t;
  EXPECT_EQ(t.tool->id(), "type");
  EXPECT_EQ(t.tool->cursor(t.ctx(), 0, 0, {}), ToolCursor::Text);
  EXPECT_EQ(t.send(K::Press, {150, 150}), t.in_frame("text.placeCaret", "[150.0,150.0]"));
  EXPECT_EQ(t.send(K::Release, {150, 150}),
            R"([{"args":{"copy":false,"frame":)" + std::to_string(t.frame) +
                R"(,"moved":false,"point":[150.0,150.0]},"run":"text.release"}])");
  EXPECT_EQ(t.send(K::Press, {150, 150}, {.shift = true}), t.in_frame("text.extendTo", "[150.0,150.0]"));
  t.send(K::Release, {150, 150});
  EXPECT_EQ(t.send(K::DoubleClick, {150, 150}), t.in_frame("text.selectWord", "[150.0,150.0]"));
  EXPECT_EQ(t.send(K::DoubleClick, {150, 150}, {.shift = true}),
            t.in_frame("text.selectWord", "[150.0,150.0]"));
  // A graphic frame takes no caret.
  EXPECT_EQ(t.send(K::Press, {340, 150}), "[]");
  EXPECT_EQ(t.send(K::Release, {340, 150}), "[]");
  EXPECT_EQ(t.send(K::Hover, {150, 150}), "[]");
}

TEST(TypeTool, ADragInTextExtendsAndReleasesAsMovedFromThreePixels) {
  struct Case {
    double travel;  // screen pixels at zoom 2
    bool alt;
    std::string_view moved, copy;
  };
  const Case cases[] = {
      {2.9, false, "false", "false"}, {3, false, "true", "false"}, {10, true, "true", "true"}};
  for (const Case& c : cases) {
    TypeRun t;
    t.w.zoom = 2;
    t.send(K::Press, {150, 150});
    const Point to{150 + c.travel / 2, 150};
    EXPECT_NE(t.send(K::Drag, to).find("text.extendTo"), std::string::npos);
    const std::string released = t.send(K::Release, to, {.alt = c.alt});
    EXPECT_NE(released.find(R"("moved":)" + std::string(c.moved)), std::string::npos) << c.travel;
    EXPECT_NE(released.find(R"("copy":)" + std::string(c.copy)), std::string::npos) << c.travel;
  }
}

TEST(TypeTool, ADragOnEmptyCanvasDrawsATextFrame) {
  struct Case {
    bool vertical;
    Mods mods;
    std::string_view rect, vertical_text;
  };
  const Case cases[] = {
      {false, {}, "[10.0,10.0,40.0,25.0]", "false"},
      {true, {}, "[10.0,10.0,40.0,25.0]", "true"},
      {false, {.shift = true}, "[10.0,10.0,40.0,40.0]", "false"},
      {false, {.alt = true}, "[-20.0,-5.0,40.0,25.0]", "false"},
  };
  for (const Case& c : cases) {
    TypeRun t(c.vertical);
    EXPECT_EQ(t.tool->id(), c.vertical ? "verticalType" : "type");
    EXPECT_EQ(t.send(K::Press, {10, 10}), "[]");
    EXPECT_EQ(t.send(K::Drag, {12, 10}), "[]");  // 2 pixels
    EXPECT_FALSE(t.tool->is_active());
    EXPECT_EQ(t.send(K::Drag, {13, 10}).rfind(R"([{"begin":"Create Text Frame"},{"args":)", 0), 0u);
    EXPECT_TRUE(t.tool->is_active());
    EXPECT_EQ(t.send(K::Drag, {40, 25}, c.mods),
              R"([{"args":{"caret":true,"content":"text","rect":)" + std::string(c.rect) +
                  R"(,"shape":"rectangle","spread":{"index":0,"kind":"doc"},"vertical":)" +
                  std::string(c.vertical_text) + R"(},"step":"frame.create"}])");
    EXPECT_EQ(t.send(K::Release, {40, 25}), R"([{"end":true}])");
    EXPECT_FALSE(t.tool->is_active());
  }
}

TEST(TypeTool, WholeRowsDragToADropOrClickToACaret) {
  TypeRun t;
  Story story;
  story.id = 70;
  Table table;
  table.id = 71;
  table.rows.resize(3);
  table.columns.resize(2);
  story.tables.emplace(71, share(std::move(table)));
  t.w.doc.stories.emplace(70, share(std::move(story)));
  // Rows 0 to 1 of all columns: whole rows.
  t.w.selection.cells = CellSelection{.range = {0, 0, 1, 1}, .story = 70, .table = 71};

  EXPECT_EQ(t.send(K::Press, {150, 150}), "[]");
  EXPECT_EQ(t.send(K::Drag, {150, 160}), "[]");
  EXPECT_EQ(t.send(K::Release, {150, 160}),
            R"([{"args":{"frame":)" + std::to_string(t.frame) +
                R"(,"from":[150.0,150.0],"to":[150.0,160.0]},"run":"table.dropCells"}])");
  t.send(K::Press, {150, 150});
  EXPECT_EQ(t.send(K::Release, {150, 150}), t.in_frame("text.placeCaret", "[150.0,150.0]"));
  // Shift, or a range that is not whole rows or columns, selects text instead.
  EXPECT_NE(t.send(K::Press, {150, 150}, {.shift = true}).find("text.extendTo"), std::string::npos);
  t.send(K::Release, {150, 150});
  t.w.selection.cells->range = {1, 1, 1, 1};
  EXPECT_NE(t.send(K::Press, {150, 150}).find("text.placeCaret"), std::string::npos);
}

TEST(TypeTool, KeysBecomeTextCommandsOnlyWithATextSelection) {
  TypeRun t;
  EXPECT_FALSE(t.tool->edits_text(t.ctx()));
  EXPECT_EQ(t.key(ToolKey::Enter), "[]");
  t.caret();
  EXPECT_TRUE(t.tool->edits_text(t.ctx()));
  struct Case {
    ToolKey key;
    Mods mods;
    std::string_view want;
  };
  const Case cases[] = {
      {ToolKey::Enter, {}, R"([{"args":{"text":"\n"},"run":"text.insert"}])"},
      {ToolKey::Enter, {.shift = true}, "[{\"args\":{\"text\":\"\u2028\"},\"run\":\"text.insert\"}]"},
      {ToolKey::Tab, {}, R"([{"args":{"text":"\t"},"run":"text.insert"}])"},
      {ToolKey::Escape, {}, R"([{"switchTool":"selection"},{"args":{},"run":"text.exitToFrame"}])"},
      {ToolKey::Backspace, {.alt = true}, R"([{"args":{"forward":false,"word":true},"run":"text.delete"}])"},
      {ToolKey::Delete, {}, R"([{"args":{"forward":true,"word":false},"run":"text.delete"}])"},
      {ToolKey::Left,
       {.ctrl = true},
       R"([{"args":{"dir":"left","extend":false,"word":true},"run":"text.move"}])"},
      {ToolKey::Up,
       {.shift = true},
       R"([{"args":{"dir":"up","extend":true,"word":false},"run":"text.move"}])"},
      {ToolKey::Home, {}, R"([{"args":{"dir":"lineStart","extend":false,"word":false},"run":"text.move"}])"},
      {ToolKey::End,
       {.alt = true},
       R"([{"args":{"dir":"lineEnd","extend":false,"word":true},"run":"text.move"}])"},
  };
  for (const Case& c : cases) EXPECT_EQ(t.key(c.key, c.mods), c.want);
}

TEST(TypeTool, BrokenPositionsAndLostPointersCloseTheDrawing) {
  TypeRun t;
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(commands_text(t.tool->pointer(t.ctx(), {nan, 0, K::Press, {}})), "[]");
  t.send(K::Press, {10, 10});
  t.send(K::Drag, {40, 40});
  EXPECT_EQ(commands_text(t.tool->pointer(t.ctx(), {nan, nan, K::Drag, {}})), "[]");
  EXPECT_EQ(commands_text(t.tool->pointer(t.ctx(), {nan, nan, K::Release, {}})), R"([{"cancel":true}])");
  EXPECT_FALSE(t.tool->is_active());
  t.send(K::Press, {10, 10});
  t.send(K::Drag, {40, 40});
  EXPECT_EQ(commands_text(t.tool->pointer_lost(t.ctx())), R"([{"cancel":true}])");
  EXPECT_EQ(t.send(K::Release, {40, 40}), "[]");
}

}  // namespace
}  // namespace pm
