// A fitted two-page spread drawn by the canvas through the offscreen window:
// pasteboard, paper, drop shadow, border and the page image in the themes'
// colours, compared with a golden image.

#include <gtest/gtest.h>

#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/item.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "screenshot_golden.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/lib/gl_window.h"
#include "ui_commands_fixture.h"

namespace pm::canvas {
namespace {

const std::filesystem::path kGolden = "tests/data/ui/canvas_fitted_spread.png";

std::array<int, 3> rgb_at(const ui::Screenshot& shot, int x, int y) {
  const std::uint8_t* p = &shot.rgba[(std::size_t(y) * shot.width + x) * 4];
  return {p[0], p[1], p[2]};
}

// Whether a pixel within `r` of (x, y) is within `tol` of the colour in every
// channel (lines and edges straddle pixels).
bool colour_near(const ui::Screenshot& shot, int x, int y, int r, std::array<int, 3> colour, int tol) {
  for (int yy = y - r; yy <= y + r; ++yy)
    for (int xx = x - r; xx <= x + r; ++xx) {
      if (xx < 0 || yy < 0 || xx >= shot.width || yy >= shot.height) continue;
      const std::array<int, 3> c = rgb_at(shot, xx, yy);
      if (std::abs(c[0] - colour[0]) <= tol && std::abs(c[1] - colour[1]) <= tol &&
          std::abs(c[2] - colour[2]) <= tol)
        return true;
    }
  return false;
}

class CanvasPixelsTest : public ::testing::Test, public test::UiCommandsFixture {};

TEST_F(CanvasPixelsTest, AFittedSpreadInThePartsColours) {
  ui::GlWindowOptions options;
  options.width = 640;
  options.height = 480;
  options.offscreen = true;
  auto window = ui::GlWindow::open(options);
  if (!window) GTEST_SKIP() << "no offscreen GL: " << window.error().message;

  NewDocumentOptions o;
  o.width = 300;
  o.height = 400;
  o.pages = 3;
  o.facingPages = true;
  Document doc = document_new(o);
  doc.swatches.push_back(
      Swatch{"Blue", SwatchColor{Rgb{0.1f, 0.3f, 0.8f}, ColorType::Process}, false, true, false});
  Item item = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({60, 80, 240, 200}));
  item.fill.swatch = "Blue";
  ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 1, std::move(item)).has_value());
  add_document(engine, doc_slot_new(std::move(doc)));
  app.state.rulers = false;
  // Start the view near the two-page spread so that the first frame fits it.
  const CanvasLayout layout = canvas_layout(app);
  ASSERT_GE(layout.placements.size(), 2u);
  const Rect spread = layout.placements[1].bounds;
  ASSERT_GT(spread.width(), 500);
  *canvas::canvas_view_mut(app) = CanvasViewRecord{spread.x0, (spread.y0 + spread.y1) / 2 - 240, 1, 0, false};

  CanvasHost host;
  host.make_texture = make_gl_canvas_texture;
  host.render->worker_started = true;  // every image on this thread
  for (int frame = 0; frame < 2; ++frame) {
    window->get()->capture_frames(frame == 1);
    window->get()->begin_frame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("canvas", nullptr, ImGuiWindowFlags_NoDecoration);
    show_canvas(app, host);
    ImGui::End();
    ImGui::PopStyleVar();
    window->get()->end_frame();
  }
  const ui::Screenshot& shot = window->get()->last_frame();
  ASSERT_EQ(shot.width, 640);
  const std::filesystem::path out = ui::testing::write_screenshot(shot, "canvas_fitted_spread.png");

  // Fitted: 40 points of pasteboard at least on each side.
  const CanvasViewRecord& view = *canvas::active_canvas_view(app);
  EXPECT_TRUE(view.fitted);
  EXPECT_NEAR(view.zoom, (640 - 80) / spread.width(), 1e-9);
  const ViewTransform t = host.last_frame->transform;
  const ImVec2 lo = view_to_screen(t, spread.x0, spread.y0), hi = view_to_screen(t, spread.x1, spread.y1);
  EXPECT_EQ(rgb_at(shot, 10, 10), (std::array<int, 3>{38, 45, 49}));                             // pasteboard
  EXPECT_EQ(rgb_at(shot, int(lo.x) + 20, int(lo.y) + 10), (std::array<int, 3>{255, 255, 255}));  // paper
  // The 1.5-point shadow lies mostly under the one-pixel border at one pixel
  // per point; the golden image holds what shows of it.
  EXPECT_TRUE(colour_near(shot, int(lo.x) - 1, int((lo.y + hi.y) / 2), 1, {74, 74, 74}, 12));  // border
  const float zoom = float(view.zoom);
  const std::array<int, 3> blue = rgb_at(shot, int(lo.x + 150 * zoom), int(lo.y + 140 * zoom));
  EXPECT_EQ(blue, (std::array<int, 3>{26, 77, 204}));  // the page image: the blue frame
  ui::testing::expect_matches_golden(shot, out, kGolden);
}

}  // namespace
}  // namespace pm::canvas
