#include <gtest/gtest.h>

#include "base/json/value.h"
#include "base/json/writer.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "tools/layout/canvas_layout.h"
#include "ui/app_state.h"
#include "ui/control/control.h"

namespace pm::control {
namespace {

struct Harness {
  Engine engine = engine_new();
  UiApp app = new_ui_app(engine, HostServices{});
  ControlContext ctx;

  json::Value run(const std::string& method, const std::string& params) {
    auto p = json::parse(params);
    EXPECT_TRUE(p.has_value()) << params;
    auto out = execute_control_request(app, ctx, ControlRequest{method, *p, nullptr});
    return std::get<json::Value>(out);
  }
  // The batches the coming frames receive.
  std::vector<std::vector<ui::InputEvent>> frames() {
    std::vector<std::vector<ui::InputEvent>> out;
    while (!app.held_input.empty()) out.push_back(take_injected_batch(app.held_input));
    return out;
  }
};

TEST(ControlInput, FramesOfQueuedInput) {
  Harness h;
  using ui::PointerButton, ui::PointerMoved;
  // A double click: the move, then each press and release in a frame of its own.
  h.run("ui.click", R"({"x":10,"y":20,"count":2})");
  auto f = h.frames();
  ASSERT_EQ(f.size(), 5u);
  EXPECT_EQ(f[0], (std::vector<ui::InputEvent>{PointerMoved{10, 20}}));
  EXPECT_EQ(f[1], (std::vector<ui::InputEvent>{PointerMoved{10, 20}, PointerButton{10, 20, 0, true, {}}}));
  EXPECT_EQ(f[4], (std::vector<ui::InputEvent>{PointerMoved{10, 20}, PointerButton{10, 20, 0, false, {}}}));

  // A key with text: press and release together, the text in the next frame.
  h.run("ui.key", R"({"key":"return","text":"é","shift":true})");
  f = h.frames();
  ASSERT_EQ(f.size(), 2u);
  ui::KeyModifiers shift;
  shift.shift = true;
  EXPECT_EQ(f[0], (std::vector<ui::InputEvent>{ui::KeyEvent{ui::Key::Return, true, false, shift},
                                               ui::KeyEvent{ui::Key::Return, false, false, shift}}));
  EXPECT_EQ(f[1], (std::vector<ui::InputEvent>{ui::TextTyped{"é"}}));

  struct Drag {
    const char* params;
    std::size_t moves;  // on the way
    PointerButton release;
  } drags[] = {{R"({"x":0,"y":0,"toX":10,"toY":10,"steps":0})", 1, {10, 10, 0, false, {}}},
               {R"({"x":0,"y":0,"toX":10,"toY":10,"steps":50000})", 10000, {10, 10, 0, false, {}}},
               {R"({"x":5,"y":5,"button":"middle"})", 8, {0, 0, 2, false, {}}}};
  for (const auto& d : drags) {
    h.run("ui.drag", d.params);
    f = h.frames();
    ASSERT_EQ(f.size(), 3 + d.moves) << d.params;
    EXPECT_EQ(std::get<PointerButton>(f.back()[1]), d.release) << d.params;
  }
}

// Counts and sizes too large to queue or to allocate are held to a bound.
TEST(ControlInput, ClickCountAndWindowSizeAreBounded) {
  struct Window : WindowCommands {
    std::vector<std::pair<float, float>> sizes;
    void repaint() override {}
    void close() override {}
    void focus() override {}
    void set_inner_size(float width, float height) override { sizes.emplace_back(width, height); }
    std::pair<float, float> inner_size() const override { return {0, 0}; }
  } window;
  Harness h;
  h.ctx.window = &window;
  h.run("ui.click", R"({"x":300,"y":300,"count":100000000})");
  EXPECT_EQ(h.frames().size(), 201u);
  h.run("ui.click", R"({"x":300,"y":300,"count":0})");
  EXPECT_EQ(h.frames().size(), 3u);

  h.run("ui.resize", R"({"width":100000,"height":100000})");
  h.run("ui.resize", R"({"width":-5,"height":"tall"})");
  h.run("ui.resize", R"({"width":800})");
  EXPECT_EQ(window.sizes, (std::vector<std::pair<float, float>>{{4096, 4096}, {64, 900}, {800, 900}}));
}

TEST(ControlInput, Failures) {
  Harness h;
  struct Case {
    const char* method;
    const char* params;
    const char* error;
  } cases[] = {
      {"ui.key", R"({"key":"enterr"})", "unknown or missing `key`"},
      {"ui.key", R"([])", "unknown or missing `key`"},
      {"ui.pointer", R"({})", "missing `events`"},
      {"ui.pointer", R"({"events":[{"kind":"hover"}]})", "unknown pointer kind `hover`"},
      {"ui.pointer", R"({"events":[{"kind":"down","space":"screen"}]})", "no canvas yet"},
      {"command", R"("x")", "missing `command`"},
      {"ui.dialog.set", R"({})", "no dialog open"},
      {"ui.dialog.open", R"({})", "missing `id`"},
      {"ui.render", R"({})", "no document"},
      {"nope", R"({})", "unknown method `nope`"},
  };
  for (const auto& c : cases) {
    json::Value reply = h.run(c.method, c.params);
    const json::Value* error = reply.find("error");
    ASSERT_NE(error, nullptr) << c.method << " " << c.params;
    EXPECT_EQ(error->as_string(), c.error) << c.method << " " << c.params;
  }
  // Known key names: the toolkit's own, then the short ones.
  for (const char* name : {"Enter", "enter", "return", "F5", "ArrowDown", "esc", "Escape"})
    EXPECT_TRUE(key_from_name_or_alias(name).has_value()) << name;
}

// A scripted drag snaps as the interface's switches say, as one by hand
// does: a frame whose right edge is dragged to x 298, beside a guide at 300
// and another frame's left edge at 296.
TEST(ControlInput, PointerDragsSnapAsTheInterfaceSwitchesSay) {
  const struct {
    bool guides, smart;
    double right_edge;
  } cases[] = {{false, false, 298}, {true, false, 300}, {false, true, 296}};
  for (const auto& c : cases) {
    Harness h;
    auto run = [&](std::string_view id, const char* args) {
      auto parsed = json::parse(args);
      ASSERT_TRUE(parsed.has_value()) << args;
      auto r = run_command(h.engine, id, *parsed);
      ASSERT_TRUE(r) << id << ": " << fmt_command_error(r.error());
    };
    run("file.new", R"({"width":500,"height":500,"pages":1})");
    run("frame.create", R"({"rect":[296,300,340,340]})");
    run("guide.add", R"({"orientation":"vertical","position":300})");
    run("frame.create", R"({"rect":[100,100,150,150]})");  // selected, as made last
    h.app.state.snapToGuides = c.guides;
    h.app.state.smartGuides = c.smart;
    const Document& doc = *h.engine.active_slot()->document;
    const Id moved = doc.spreads[0]->items.back()->id;
    const double x0 = doc.spreads[0]->items.back()->xf.e;
    const Point at = layout_spreads(doc, false).placements[0].transform.apply({125, 125});
    json::Array events;
    for (const auto& [kind, dx] : {std::pair{"down", 0.0}, {"drag", 74.0}, {"drag", 148.0}, {"up", 148.0}}) {
      json::Object e;
      e.emplace("kind", json::Value(kind));
      e.emplace("x", json::Value(at.x + dx));
      e.emplace("y", json::Value(at.y));
      events.push_back(json::Value(std::move(e)));
    }
    json::Object params;
    params.emplace("events", json::Value(std::move(events)));
    const std::string drag = json::to_compact(json::Value(std::move(params)));
    const json::Value reply = h.run("ui.pointer", drag);
    ASSERT_EQ(reply.find("error"), nullptr) << json::describe(reply);
    const Shared<Item> item = item_by_id(*h.engine.active_slot()->document, moved);
    ASSERT_TRUE(item);
    EXPECT_NEAR(150 + item->xf.e - x0, c.right_edge, 1e-6) << "guides " << c.guides << ", smart " << c.smart;
  }
}

}  // namespace
}  // namespace pm::control
