// The overlays hooked into the window's canvas, drawn by the canvas itself
// through the offscreen window: a selected frame's handles and a ruler guide
// over the page, inverse video through a GL texture, the caret's repaint
// request, and the spelling marks' word check.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <vector>

#include "app/canvas_overlays.h"
#include "app/spelling_adapter.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/xref_ops.h"
#include "doc/item.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/canvas/overlays/inverse_selection.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/ui_commands_fixture.h"

namespace pm::app {
namespace {

constexpr int kWidth = 640, kHeight = 480;

bool colour_near(const ui::Screenshot& shot, ImVec2 at, int radius, std::array<int, 3> colour, int tol) {
  for (int y = int(at.y) - radius; y <= int(at.y) + radius; ++y)
    for (int x = int(at.x) - radius; x <= int(at.x) + radius; ++x) {
      if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) continue;
      const std::uint8_t* p = &shot.rgba[(std::size_t(y) * std::size_t(shot.width) + std::size_t(x)) * 4];
      if (std::abs(p[0] - colour[0]) <= tol && std::abs(p[1] - colour[1]) <= tol &&
          std::abs(p[2] - colour[2]) <= tol)
        return true;
    }
  return false;
}

class CanvasOverlayWiringTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  void SetUp() override {
    auto opened = ui::GlWindow::open({kWidth, kHeight, true, "overlay wiring"});
    if (!opened) GTEST_SKIP() << "no offscreen GL: " << opened.error().message;
    window_ = std::move(*opened);
    ui::setup_ui_fonts(window_->context(), "fr");
    window_->reload_fonts();
    app.state.rulers = false;
  }

  // One page with a rectangle, a text frame and a horizontal ruler guide.
  void open_page() {
    NewDocumentOptions o;
    o.width = 300;
    o.height = 400;
    o.pages = 1;
    Document doc = document_new(o);
    Guide g;
    g.orientation = Orientation::Horizontal;
    g.position = 330;
    make_mut(doc.spreads[0]).pages[0].guides.push_back(g);
    rect_ = issue_id(doc);
    Item item = new_item(rect_, doc.layers.front().id, Shape::Rectangle, rect_path({60, 80, 240, 200}));
    ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(item)).has_value());
    auto made = new_text_frame(doc, SpreadList::Doc, 0, {60, 220, 240, 300}, doc.layers.front().id,
                               "Hello there, canvas", para_format_default());
    ASSERT_TRUE(made.has_value());
    story_ = made->second;
    layer_ = doc.layers.front().color;
    add_document(engine, doc_slot_new(std::move(doc)));
  }
  DocSlot& slot() { return engine.docs[*engine.active]; }

  // Draws the canvas for a few frames; the last one's pixels.
  const ui::Screenshot& draw(canvas::CanvasHost& host, int frames = 2) {
    host.make_texture = make_gl_canvas_texture;
    host.render->worker_started = true;  // every image on this thread
    for (int frame = 0; frame < frames; ++frame) {
      window_->capture_frames(frame == frames - 1);
      window_->begin_frame();
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      ImGui::Begin("canvas", nullptr, ImGuiWindowFlags_NoDecoration);
      canvas::show_canvas(app, host);
      ImGui::End();
      ImGui::PopStyleVar();
      window_->end_frame();
    }
    return window_->last_frame();
  }

  CanvasOverlayServices services() {
    CanvasOverlayServices s;
    s.load_texture = load_inverse_selection_texture;
    s.release_texture = release_inverse_selection_texture;
    s.repaint_after = [this](std::chrono::milliseconds d) { repaints_.push_back(d); };
    s.spelling = std::make_shared<HunspellSpellChecker>();
    return s;
  }

  std::unique_ptr<ui::GlWindow> window_;
  Id rect_ = 0, story_ = 0;
  std::array<std::uint8_t, 3> layer_{};
  std::vector<std::chrono::milliseconds> repaints_;
};

TEST_F(CanvasOverlayWiringTest, HandlesAndGuideShowOverThePage) {
  open_page();
  slot().selection.items = {rect_};
  struct Marks {
    ImVec2 handle, guide;
  };
  auto marks_of = [&](const canvas::CanvasHost& host) {
    const canvas::CanvasFrame& f = *host.last_frame;
    const SpreadPlacement& p = f.layout->placements.at(0);
    auto at = [&](double x, double y) {
      const Point q = p.transform.apply({x, y});
      return view_to_screen(f.transform, q.x, q.y);
    };
    return Marks{at(60, 80), at(30, 330)};
  };
  const std::array<int, 3> layer{layer_[0], layer_[1], layer_[2]};

  // Without the hooks the canvas shows the page alone.
  canvas::CanvasHost bare;
  const ui::Screenshot plain = draw(bare);
  ASSERT_TRUE(bare.last_frame.has_value());
  const Marks before = marks_of(bare);
  EXPECT_FALSE(colour_near(plain, before.handle, 3, layer, 30));
  EXPECT_FALSE(colour_near(plain, before.guide, 2, {74, 227, 255}, 100));

  canvas::CanvasHost host;
  install_canvas_overlays(host, services());
  const ui::Screenshot shot = draw(host);
  ASSERT_TRUE(host.last_frame.has_value());
  const Marks m = marks_of(host);
  // The top-left resize handle: a white square in the layer's colour.
  EXPECT_TRUE(colour_near(shot, m.handle, 3, layer, 30));
  EXPECT_TRUE(colour_near(shot, m.handle, 3, {255, 255, 255}, 10));
  // The ruler guide across the page, a hairline in the guide colour (lighter
  // where it falls between two pixel rows).
  EXPECT_TRUE(colour_near(shot, m.guide, 2, {74, 227, 255}, 100));
  EXPECT_TRUE(repaints_.empty());  // no caret, no blink
}

TEST_F(CanvasOverlayWiringTest, SelectedTextInInverseVideoAndTheCaretsRepaint) {
  open_page();
  canvas::CanvasHost host;
  install_canvas_overlays(host, services());
  TextSelection range;
  range.ref = text_ref_story(story_);
  range.anchor = 0;
  range.focus = 5;
  slot().selection.text = range;
  (void)draw(host);
  auto inverse = overlay::inverse_selection_context(window_->context());
  EXPECT_GE(inverse->renders, 1u);
  EXPECT_NE(inverse->texture, nullptr);
  EXPECT_EQ(inverse->slot_uid, slot().uid);

  range.focus = 0;  // a caret: the canvas asks to be drawn again when it blinks
  slot().selection.text = range;
  (void)draw(host, 1);
  ASSERT_FALSE(repaints_.empty());
  EXPECT_GT(repaints_.back(), std::chrono::milliseconds(0));
  EXPECT_LE(repaints_.back(), std::chrono::milliseconds(627));  // it blinks 1.6 times a second

  // With a way to redraw one rectangle, only the caret's is asked for: a
  // thin box at the start of the story's first line.
  std::vector<ImVec4> rects;
  CanvasOverlayServices with_rects = services();
  with_rects.repaint_rect_after = [&](std::chrono::milliseconds, ImVec4 r) { rects.push_back(r); };
  canvas::CanvasHost boxed;
  boxed.make_texture = make_gl_canvas_texture;
  install_canvas_overlays(boxed, std::move(with_rects));
  const std::size_t before = repaints_.size();
  (void)draw(boxed, 2);
  ASSERT_FALSE(rects.empty());
  EXPECT_EQ(repaints_.size(), before);
  const ImVec4 r = rects.back();
  EXPECT_LE(r.z - r.x, 6.0f);
  EXPECT_GT(r.w - r.y, 4.0f);
  EXPECT_LT(r.w - r.y, 60.0f);
}

TEST(SpellingAdapter, ReportsTheWordsTheDictionaryDoesNotKnow) {
  NewDocumentOptions o;
  Document doc = document_new(o);
  auto made = new_text_frame(doc, SpreadList::Doc, 0, {20, 20, 200, 100}, doc.layers.front().id,
                             "Thiss is a tesst of words", para_format_default());
  ASSERT_TRUE(made.has_value());
  const Story& story = *doc.stories.at(made->second);
  const HunspellSpellChecker checker;
  const overlay::MisspeltRanges ranges = checker.misspelt(doc, story, {});
  if (ranges.empty()) GTEST_SKIP() << "no dictionary for the default language";
  EXPECT_EQ(ranges, (overlay::MisspeltRanges{{0, 5}, {11, 16}}));
  // A word of the user dictionary is known.
  EXPECT_EQ(checker.misspelt(doc, story, {"tesst"}), (overlay::MisspeltRanges{{0, 5}}));
}

}  // namespace
}  // namespace pm::app
