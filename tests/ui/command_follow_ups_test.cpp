// What the interface does with the requests a command leaves: dialogs
// through their defaults, view changes through the canvas (with the
// window's power-zoom gesture), file requests through the picker, and a
// default view for a document that has none.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/canvas/canvas_view.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

using test::obj;

json::Value pair(double x, double y) { return json::Array{json::Value(x), json::Value(y)}; }

class CommandFollowUpsTest : public ::testing::Test, public test::UiCommandsFixture {
 public:
  CommandFollowUpsTest() {
    app.dialog_defaults = [](std::string_view dialog, const json::Value& fields) {
      json::Object values = fields.as_object();
      values.emplace("from", std::string(dialog));  // the defaults were asked
      return json::Value(std::move(values));
    };
    app.services.pick_file = [this](std::string_view purpose) {
      picked.push_back(std::string(purpose));
      return std::optional<std::string>();  // cancelled
    };
  }
  std::uint64_t uid() const { return engine.docs[*engine.active].uid; }
  std::vector<std::string> picked;
};

TEST_F(CommandFollowUpsTest, ServedInQueueOrder) {
  struct Case {
    const char* name;
    std::vector<InterfaceRequest> queue;
    std::function<void(CommandFollowUpsTest&)> check;
  };
  const Case cases[] = {
      {"two dialogs: the second stays open, built from its defaults",
       {DialogRequest{"frameSize", obj({{"width", 72}})}, DialogRequest{"cmd:layout.pageSize", obj({})}},
       [](CommandFollowUpsTest& t) {
         ASSERT_TRUE(t.app.open_dialog.has_value());
         EXPECT_EQ(t.app.open_dialog->dialog, "cmd:layout.pageSize");
         EXPECT_EQ(t.app.open_dialog->values, obj({{"from", "cmd:layout.pageSize"}}));
       }},
      {"pan, then zoom about a layout point that keeps its screen spot",
       {ViewRequest{obj({{"pan", pair(10, 0)}})}, ViewRequest{obj({{"zoomAt", pair(300, 200)}})}},
       [](CommandFollowUpsTest& t) {
         const CanvasViewRecord& v = t.app.canvas_views.at(t.uid());
         EXPECT_DOUBLE_EQ(v.zoom, 4);  // "factor" missing: 2
         // Before the zoom (300, 200) was at ((300 - 95) × 2, (200 - 100) × 2).
         EXPECT_DOUBLE_EQ((300 - v.x) * 4, 410);
         EXPECT_DOUBLE_EQ((200 - v.y) * 4, 200);
       }},
      {"a file to place: the picker is asked, its cancel is no failure",
       {FileRequest{"place", obj({})}},
       [](CommandFollowUpsTest& t) {
         EXPECT_EQ(t.picked, std::vector<std::string>{"place"});
         EXPECT_EQ(t.app.status_message, "");
         EXPECT_FALSE(t.app.open_dialog.has_value());
       }},
      {"a view request the canvas does not understand changes nothing",
       {ViewRequest{json::Value("zoom please")}, ViewRequest{obj({{"pan", pair(1e308, 0)}})}},
       [](CommandFollowUpsTest& t) {
         EXPECT_EQ(t.app.canvas_views.at(t.uid()), (CanvasViewRecord{100, 100, 2, 0, true}));
       }},
  };
  open_document();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.open_dialog.reset();
    picked.clear();
    app.canvas_rect = ScreenRect{0, 0, 800, 600};
    app.canvas_views[uid()] = CanvasViewRecord{100, 100, 2, 0, true};
    engine.requests = c.queue;
    after_command(app);
    EXPECT_TRUE(engine.requests.empty());
    c.check(*this);
  }
}

TEST_F(CommandFollowUpsTest, ADocumentWithoutAViewGetsTheFirstPanesDefault) {
  after_command(app);
  EXPECT_TRUE(app.canvas_views.empty());  // no document, no view
  open_document();
  app.current_pane = 1;  // split: the second pane makes its own when drawn
  after_command(app);
  ASSERT_EQ(app.canvas_views.size(), 1u);
  EXPECT_EQ(app.canvas_views.at(uid()), (CanvasViewRecord{-100, -100, 0.5, 0, false}));
  app.canvas_views.at(uid()).zoom = 3;
  after_command(app);  // an existing view is left alone
  EXPECT_EQ(app.canvas_views.at(uid()).zoom, 3);
}

TEST_F(CommandFollowUpsTest, PowerZoomKeepsItsGestureInTheWindowsCanvas) {
  open_document();
  canvas::CanvasHost host;
  app.canvas_host = &host;
  app.canvas_rect = ScreenRect{0, 0, 800, 600};
  app.canvas_views[uid()] = CanvasViewRecord{0, 0, 2, 0, true};
  engine.requests = {ViewRequest{obj({{"powerZoom", "start"}})}};
  after_command(app);
  EXPECT_TRUE(host.power_zoom.active);
  EXPECT_DOUBLE_EQ(host.power_zoom.saved_zoom, 2);
  EXPECT_LT(app.canvas_views.at(uid()).zoom, 2);  // the whole spread is shown
  engine.requests = {ViewRequest{obj({{"powerZoom", "end"}})}};
  after_command(app);
  EXPECT_FALSE(host.power_zoom.active);
  const CanvasViewRecord& v = app.canvas_views.at(uid());
  EXPECT_DOUBLE_EQ(v.zoom, 2);
  // Centred again on the point that was at the centre when it began.
  EXPECT_DOUBLE_EQ(v.x + 400 / 2.0, 200);
  EXPECT_DOUBLE_EQ(v.y + 300 / 2.0, 150);
}

}  // namespace
}  // namespace pm
