// The view follows the text caret: typing, an arrow, Return or a shortcut
// with the caret out of view scrolls the canvas until the caret shows, keeping the
// zoom; a caret already in view leaves the view where it is. Run in a
// GL-free toolkit context over the real engine, with the window's canvas
// hooks.

#include "ui/canvas/caret_view.h"

#include <gtest/gtest.h>

#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/tool_bridge.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/canvas/pointer/canvas_pointer.h"
#include "ui/lib/key_events.h"
#include "widget_harness.h"

namespace pm::canvas {
namespace {

class CaretViewTest : public ::testing::Test {
 protected:
  CaretViewTest() {
    NewDocumentOptions o;
    o.width = 400;
    o.height = 300;
    o.pages = 6;
    o.facingPages = false;
    Document doc = document_new(o);
    // The story's frame on the last page, out of the first page's view.
    auto made = new_text_frame(doc, SpreadList::Doc, 5, Rect{40, 40, 360, 260}, doc.layers.front().id,
                               "Far away", para_format_default());
    EXPECT_TRUE(made.has_value());
    story_ = made->second;
    add_document(engine, doc_slot_new(std::move(doc)));
    app.state.rulers = false;
    install_pointer_hooks(host_);
    set_tool(engine, "type");
    TextSelection caret;
    caret.ref = text_ref_story(story_);
    caret.anchor = caret.focus = 8;
    engine.active_slot()->selection.text = caret;
  }
  void frame() {
    ui_.frame([&] { show_canvas(app, host_); });
  }
  // Where the caret stands on the screen now, and whether that lies in the
  // page-view area.
  bool caret_in_view() {
    const DocSlot& slot = *engine.active_slot();
    const auto layout = shared_canvas_layout(app);
    const std::optional<Rect> box =
        caret_layout_box(*slot.document, layout->placements, *engine.cache, *slot.selection.text);
    EXPECT_TRUE(box.has_value());
    if (!box || !app.canvas_rect) return false;
    const ScreenRect r = *app.canvas_rect;
    const ViewTransform t = view_transform_for(*canvas::active_canvas_view(app), r);
    const ScreenBox s = view_rect_to_screen(t, {box->x0, box->y0}, {box->x1, box->y1});
    return s.min.x >= r.x && s.max.x <= r.x + r.width && s.min.y >= r.y && s.max.y <= r.y + r.height;
  }
  // Back to the first page, at the zoom the view has.
  void view_first_page() {
    CanvasViewRecord& v = *canvas::active_canvas_view(app);
    v.x = -50;
    v.y = -50;
  }
  const std::string& text() { return engine.active_slot()->document->stories.at(story_)->text; }

  Engine engine = engine_new();
  UiApp app{engine};
  test::WidgetHarness ui_;
  CanvasHost host_;
  Id story_ = 0;
};

TEST_F(CaretViewTest, TypingArrowsAndReturnBringTheCaretIntoView) {
  frame();
  frame();
  ASSERT_TRUE(app.canvas_rect);
  view_first_page();
  const double zoom = canvas::active_canvas_view(app)->zoom;
  ASSERT_FALSE(caret_in_view());
  // A character typed out of view: the text takes it and the view follows.
  ui_.type("!");
  frame();
  EXPECT_EQ(text(), "Far away!");
  EXPECT_TRUE(caret_in_view());
  EXPECT_DOUBLE_EQ(canvas::active_canvas_view(app)->zoom, zoom);
  // Typed again with the caret in view: the view stays where it is.
  const CanvasViewRecord kept = *canvas::active_canvas_view(app);
  ui_.type("!");
  frame();
  EXPECT_EQ(text(), "Far away!!");
  EXPECT_DOUBLE_EQ(canvas::active_canvas_view(app)->x, kept.x);
  EXPECT_DOUBLE_EQ(canvas::active_canvas_view(app)->y, kept.y);
  // An arrow and Return, each from the first page.
  for (const ui::Key key : {ui::Key::ArrowLeft, ui::Key::Return}) {
    SCOPED_TRACE(std::string(ui::key_name(key)));
    view_first_page();
    frame();
    ASSERT_FALSE(caret_in_view());
    ui::set_frame_key_events(ui_.context(), {ui::KeyEvent{key, true, false, {}, {}}});
    frame();
    ui::set_frame_key_events(ui_.context(), {});
    EXPECT_TRUE(caret_in_view());
  }
  // A shortcut that moved the caret before the canvas took the keys (a
  // paste with Ctrl+V) is followed too.
  view_first_page();
  frame();
  ASSERT_FALSE(caret_in_view());
  json::Object pasted;
  pasted.emplace("text", json::Value("?"));
  ASSERT_TRUE(run_ui_command(app, "text.insert", json::Value(std::move(pasted))).has_value());
  ui::KeyEvent paste{ui::Key::V, true, false, {}, {}};
  paste.modifiers.ctrl = paste.modifiers.command = true;
  ui::set_frame_key_events(ui_.context(), {paste});
  frame();
  ui::set_frame_key_events(ui_.context(), {});
  EXPECT_TRUE(caret_in_view());
  // The caret stepped back over the last "!" and Return broke the line there.
  EXPECT_GT(text().size(), std::string("Far away!!").size());
  EXPECT_EQ(text().back(), '!');
}

// A character kept for marks typed through the window's text input becomes
// U+FFFD, and the status line says so, as it does for a paste.
TEST_F(CaretViewTest, AReservedCharacterTypedIsSaidInTheStatusLine) {
  frame();
  frame();
  ui_.type("\uE00A");
  frame();
  EXPECT_EQ(text(), "Far away\uFFFD");
  EXPECT_NE(app.status_message.find("U+E000\u2013U+E010"), std::string::npos) << app.status_message;
}

// A zoom chosen from the status bar's list (or its shortcuts) keeps the
// view's centre: the caret is brought back into view at the zoom chosen.
TEST_F(CaretViewTest, AZoomChosenFromTheListFollowsTheCaret) {
  frame();
  frame();
  ASSERT_TRUE(app.canvas_rect);
  struct Case {
    std::string_view id;
    double zoom;  // 0: no argument
  };
  for (const Case c :
       {Case{"view.zoom", 4}, Case{"view.zoom", 2}, Case{"view.zoomIn", 0}, Case{"view.actualSize", 0}}) {
    SCOPED_TRACE(cat(c.id, " ", c.zoom));
    view_first_page();
    frame();
    ASSERT_FALSE(caret_in_view());
    json::Object args;
    if (c.zoom > 0) args.emplace("zoom", json::Value(c.zoom));
    const double before = canvas::active_canvas_view(app)->zoom;
    activate_menu_entry(app, c.id, c.zoom > 0 ? json::Value(std::move(args)) : json::Value());
    frame();
    EXPECT_TRUE(caret_in_view());
    const double after = canvas::active_canvas_view(app)->zoom;
    EXPECT_NEAR(after, c.zoom > 0 ? c.zoom : c.id == "view.zoomIn" ? before * 1.5 : 1.0, 1e-9);
  }
}

}  // namespace
}  // namespace pm::canvas
