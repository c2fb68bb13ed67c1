// The tool bridge: what the engine builds for a tool call and how it carries
// out the tool's answer.

#include "engine/tool_bridge.h"

#include <gtest/gtest.h>

#include <cmath>

#include "doc/edit/doc_frames.h"
#include "engine/availability.h"
#include "engine/cmd/edit/edit.h"
#include "engine/cmd/inspect/inspect.h"
#include "engine/runner.h"
#include "engine/transfer.h"
#include "engine_fixtures.h"
#include "tools/layout/canvas_layout.h"

namespace pm {
namespace {

using test::obj;

CommandResult fail(Engine&, json::Value) { return Err(CommandError::msg("it failed")); }

const std::vector<CommandSpec>& commands() {
  static const std::vector<CommandSpec> c = [] {
    auto list = register_edit_commands();
    auto inspect = register_inspect_commands();
    list.insert(list.end(), inspect.begin(), inspect.end());
    list.push_back({std::nullopt,
                    "transform.move",
                    "Move",
                    {},
                    "{dx, ids?}",
                    require_selection,
                    test::move_selected,
                    true,
                    true});
    list.push_back({std::nullopt, "test.fail", "Fail", {}, "{}", always_available, fail, true, true});
    return list;
  }();
  return c;
}

tool_cmd::Step move_step(double dx) { return {"transform.move", obj({{"dx", dx}})}; }
tool_cmd::Run move_run(double dx) { return {"transform.move", obj({{"dx", dx}})}; }

// A tool that answers from a script and remembers what it was given.
struct ScriptedTool final : Tool {
  ToolCommands answer;
  bool active = false;
  int calls = 0;
  double zoom = 0;
  bool parents = false;
  bool grid = false;
  std::string_view id() const override { return "scripted"; }
  ToolCommands pointer(const ToolContext& ctx, const PointerEvent&) override { return remember(ctx); }
  ToolCommands key(const ToolContext& ctx, ToolKey, Mods) override { return remember(ctx); }
  bool is_active() const override { return active; }
  ToolCommands remember(const ToolContext& ctx) {
    ++calls;
    zoom = ctx.zoom;
    grid = ctx.snap.snap_to_document_grid;
    parents = !ctx.placements.empty() && ctx.placements.front().spread.kind == SpreadList::Parent;
    return answer;
  }
};

struct ToolBridge : ::testing::Test {
  Engine engine = test::engine_with(commands());
  DocSlot& slot = *engine.active_slot();
  Id first = slot.document->spreads[0]->items[0]->id;
  Shared<Document> start;
  ScriptedTool* tool = nullptr;

  void SetUp() override {
    slot.selection.items = {first};
    start = slot.document;
    auto owned = std::make_unique<ScriptedTool>();
    tool = owned.get();
    engine.tool = std::move(owned);
  }
  double moved() const { return item_by_id(*slot.document, first)->xf.e - item_by_id(*start, first)->xf.e; }
  std::string error_of(const ToolCommands& commands) {
    const auto r = apply_tool_commands(engine, commands);
    return r ? std::string() : fmt_command_error(r.error());
  }
};

TEST_F(ToolBridge, DragIsOneUndoStepNamedByTheLabel) {
  ASSERT_EQ(error_of({tool_cmd::BeginGesture{"Move"}, move_step(10), move_step(25), tool_cmd::EndGesture{}}),
            "");
  EXPECT_EQ(moved(), 25);
  ASSERT_EQ(slot.undo.size(), 1u);
  EXPECT_EQ(slot.undo[0].label, "Move");
  EXPECT_TRUE(same(slot.undo[0].document, start));
  ASSERT_EQ(engine.journal.size(), 1u);
  EXPECT_EQ(engine.journal[0].args, obj({{"dx", 25.0}}));
}

TEST_F(ToolBridge, CancelledDragLeavesNoTrace) {
  const std::uint64_t revision = slot.revision;
  ASSERT_EQ(error_of({tool_cmd::BeginGesture{"Move"}, move_step(10), tool_cmd::CancelGesture{}}), "");
  EXPECT_TRUE(same(slot.document, start));
  EXPECT_TRUE(slot.undo.empty());
  EXPECT_FALSE(slot.gesture.has_value());
  EXPECT_GT(slot.revision, revision);
}

TEST_F(ToolBridge, ListsAsATable) {
  const struct {
    std::string name;
    ToolCommands commands;
    std::string error;
    double moved;
    std::size_t undo;
  } cases[] = {
      {"end with nothing pending", {tool_cmd::EndGesture{}}, "", 0, 0},
      {"cancel with nothing pending", {tool_cmd::CancelGesture{}}, "", 0, 0},
      {"step without a gesture", {move_step(5)}, "no interaction", 0, 0},
      {"runs are their own undo steps", {move_run(5), move_run(7)}, "", 12, 2},
      {"a failing run stops the list",
       {move_run(5), tool_cmd::Run{"test.fail", obj({})}, move_run(7)},
       "it failed",
       5,
       1},
      {"a failing step stops the list",
       {tool_cmd::BeginGesture{"Move"}, tool_cmd::Step{"test.nope", obj({})}, move_run(7)},
       "unknown command `test.nope`",
       0,
       0},
  };
  for (const auto& c : cases) {
    SetUp();
    slot.undo.clear();
    slot.gesture.reset();
    EXPECT_EQ(error_of(c.commands), c.error) << c.name;
    EXPECT_EQ(moved(), c.moved) << c.name;
    EXPECT_EQ(slot.undo.size(), c.undo) << c.name;
  }
}

TEST_F(ToolBridge, RequestsAreQueuedAndToolSwitchesAtOnce) {
  engine.requests.clear();
  const ToolCommands commands = {
      tool_cmd::ShowDialog{"frameSize", obj({{"width", 10}})},
      tool_cmd::View{obj({{"zoomAt", json::Array{1.0, 2.0}}, {"factor", INFINITY}})},
      tool_cmd::SwitchTool{"hand"},
      tool_cmd::Run{"test.fail", obj({})},
      tool_cmd::View{obj({{"pan", json::Array{1.0, 1.0}}})},
  };
  EXPECT_EQ(error_of(commands), "it failed");
  EXPECT_EQ(current_tool(engine).id(), "hand");
  ASSERT_EQ(engine.requests.size(), 2u);
  const auto* dialog = std::get_if<DialogRequest>(&engine.requests[0]);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->dialog, "frameSize");
  EXPECT_EQ(dialog->values, obj({{"width", 10}}));
  const auto* view = std::get_if<ViewRequest>(&engine.requests[1]);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->value, obj({{"zoomAt", json::Array{1.0, 2.0}}, {"factor", json::Value()}}));
}

TEST_F(ToolBridge, EventsReachTheToolWithTheViewSettings) {
  tool->answer = {move_run(4)};
  ViewSettings view;
  view.zoom = 0;
  view.snap.snap_to_document_grid = true;
  ASSERT_TRUE(tool_pointer_event(engine, {10, 10, PointerKind::Press, {}}, view));
  EXPECT_EQ(tool->calls, 1);
  EXPECT_EQ(tool->zoom, 1e-6);
  EXPECT_TRUE(tool->grid);
  EXPECT_FALSE(tool->parents);
  EXPECT_EQ(moved(), 4);

  // Points that are not finite never reach the tool.
  for (const auto& [x, y] : {std::pair{NAN, 1.0}, {1.0, INFINITY}, {-INFINITY, NAN}})
    ASSERT_TRUE(tool_pointer_event(engine, {x, y, PointerKind::Drag, {}}, view));
  EXPECT_EQ(tool->calls, 1);

  // The parent view lays out the parent spreads.
  slot.show_parents = true;
  tool->answer.clear();
  const auto key = tool_key_event(engine, ToolKey::Enter, {}, view);
  ASSERT_TRUE(key.has_value());
  EXPECT_FALSE(*key);
  EXPECT_TRUE(tool->parents);
  tool->answer = {move_run(1)};
  EXPECT_TRUE(*tool_key_event(engine, ToolKey::Enter, {}, view));
}

TEST_F(ToolBridge, NothingReachesTheToolWithoutADocument) {
  close_document(engine, 0);
  tool->answer = {move_run(4)};
  tool->active = true;
  const ViewSettings view;
  EXPECT_TRUE(tool_pointer_event(engine, {10, 10, PointerKind::Press, {}}, view));
  EXPECT_FALSE(*tool_key_event(engine, ToolKey::Enter, {}, view));
  EXPECT_TRUE(tool_pointer_lost(engine, view));
  EXPECT_TRUE(tool_overlay(engine, view).empty());
  EXPECT_EQ(tool_cursor(engine, 0, 0, {}, view), ToolCursor::Arrow);
  EXPECT_FALSE(tool_edits_text(engine));
  EXPECT_EQ(tool->calls, 0);
  EXPECT_EQ(error_of({tool_cmd::BeginGesture{"Move"}}), "no active document");
  EXPECT_EQ(error_of({tool_cmd::EndGesture{}}), "no active document");
}

TEST_F(ToolBridge, LostReleaseCancelsTheDrag) {
  // Whether or not the tool owns up to its drag, no gesture stays open.
  for (const bool active : {true, false}) {
    SetUp();
    slot.undo.clear();
    tool->answer = {tool_cmd::BeginGesture{"Move"}, move_step(10)};
    ASSERT_TRUE(tool_pointer_event(engine, {10, 10, PointerKind::Drag, {}}, {}));
    tool->active = active;
    ASSERT_TRUE(slot.gesture.has_value());
    ASSERT_TRUE(tool_pointer_lost(engine, {}));
    EXPECT_FALSE(slot.gesture.has_value()) << active;
    EXPECT_TRUE(same(slot.document, start)) << active;
    // Later commands keep their undo steps.
    ASSERT_EQ(error_of({move_run(3)}), "");
    EXPECT_EQ(slot.undo.size(), 1u) << active;
  }
}

TEST_F(ToolBridge, SwitchingAwayFromADragCancelsIt) {
  tool->active = true;
  ASSERT_EQ(error_of({tool_cmd::BeginGesture{"Move"}, move_step(10)}), "");
  set_tool(engine, "hand");
  EXPECT_FALSE(slot.gesture.has_value());
  EXPECT_TRUE(same(slot.document, start));
}

struct ToolSwitch : ::testing::Test {
  Engine engine = engine_new();
  Id frame = 0;
  Id story = 0;
  void SetUp() override {
    Document doc = test::sample_document(1, 0);
    const auto made = new_text_frame(doc, SpreadList::Doc, 0, {0, 0, 100, 100}, std::nullopt, "Hello", {});
    ASSERT_TRUE(made.has_value());
    std::tie(frame, story) = *made;
    add_document(engine, doc_slot_new(std::move(doc)));
  }
  Selection& selection() { return engine.active_slot()->selection; }
  void put_caret(std::optional<Id> in_frame) {
    selection() = {};
    selection().text = TextSelection{in_frame, text_ref_story(story), 2, 2};
    selection().cells = CellSelection{};
  }
};

TEST_F(ToolSwitch, LeavingTheTypeToolSelectsTheFrame) {
  set_tool(engine, "type");
  const Tool* type_tool = &current_tool(engine);
  put_caret(frame);
  set_tool(engine, "type");
  EXPECT_EQ(&current_tool(engine), type_tool);
  EXPECT_TRUE(selection().text.has_value());

  const struct {
    std::optional<Id> recorded;
    std::string_view next;
  } cases[] = {{frame, "selection"}, {std::nullopt, "verticalType"}, {Id{999999}, "hand"}};
  for (const auto& c : cases) {
    set_tool(engine, "type");
    put_caret(c.recorded);
    const std::uint64_t revision = engine.active_slot()->revision;
    set_tool(engine, c.next);
    EXPECT_EQ(current_tool(engine).id(), c.next);
    EXPECT_FALSE(selection().text.has_value()) << c.next;
    EXPECT_FALSE(selection().cells.has_value()) << c.next;
    EXPECT_EQ(selection().items, std::vector<Id>{frame}) << c.next;
    EXPECT_EQ(engine.active_slot()->revision, revision);
  }

  // A story that is gone leaves only the text selection to drop.
  set_tool(engine, "type");
  put_caret(std::nullopt);
  selection().text->ref = text_ref_story(424242);
  set_tool(engine, "selection");
  EXPECT_FALSE(selection().text.has_value());
  EXPECT_TRUE(selection().items.empty());
  EXPECT_TRUE(selection().cells.has_value());
}

TEST_F(ToolSwitch, TheCurrentToolKeepsItsState) {
  EXPECT_EQ(current_tool(engine).id(), "selection");
  set_tool(engine, "hand");
  const Tool* hand = &current_tool(engine);
  set_tool(engine, "hand");
  EXPECT_EQ(&current_tool(engine), hand);
}

TEST_F(ToolSwitch, SelectToolCommand) {
  const struct {
    json::Value args;
    std::string result;  // the tool, or the error
  } cases[] = {
      {obj({{"tool", "Rectangle"}}), "invalid parameters for `tool.select`: unknown tool `Rectangle`"},
      {obj({{"tool", "rectangle"}}), "rectangle"},
      {obj({{"tool", "placeGun"}}), "placeGun"},
      {obj({{"tool", "measure"}}), "measure"},
      {obj({{"tool", 3}}), "selection"},
      {json::Value(), "selection"},
  };
  for (const auto& c : cases) {
    set_tool(engine, "hand");
    const CommandResult r = run_command(engine, "tool.select", c.args);
    if (r) {
      EXPECT_EQ(r.value(), obj({{"tool", c.result}}));
      EXPECT_EQ(current_tool(engine).id(), c.result);
    } else {
      EXPECT_EQ(fmt_command_error(r.error()), c.result);
      EXPECT_EQ(current_tool(engine).id(), "hand");
    }
  }
  const CommandResult list = run_command(engine, "tool.list", json::Value());
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list.value(), tool_list_json());
}

// "transform.move" as the selection tool uses it: dx, dy and, with `copy`,
// the moved copies replace the selection.
CommandResult move_or_copy(Engine& engine, json::Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  const auto num = [&](std::string_view key) {
    const json::Value* v = args.find(key);
    return v && v->is_number() ? v->as_f64() : 0.0;
  };
  const json::Value* copy = args.find("copy");
  const bool copying = copy && copy->is_bool() && copy->as_bool();
  const Shared<Document> before = engine.active_slot()->document;
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    if (copying) {
      auto copies = duplicate_items(doc, *before, *ids, SpreadRef{}, num("dx"), num("dy"));
      if (!copies) return Err(command_error_from_doc_error(copies.error()));
      selection.items = *copies;
      return json::Value();
    }
    for (Id id : *ids)
      if (Item* item = item_by_id_mut(doc, id)) {
        item->xf.e += num("dx");
        item->xf.f += num("dy");
      }
    return json::Value();
  });
}

const std::vector<CommandSpec>& selection_tool_commands() {
  static const std::vector<CommandSpec> c = [] {
    auto list = register_edit_commands();
    list.push_back({std::nullopt,
                    "transform.move",
                    "Move",
                    {},
                    "{dx, dy, copy?, ids?}",
                    require_selection,
                    move_or_copy,
                    true,
                    true});
    return list;
  }();
  return c;
}

TEST(ToolBridgeSelectionTool, DragMovesOrDuplicatesAsOneUndoStep) {
  ViewSettings view;
  view.snap.snap_to_guides = false;
  view.snap.smart_guides = false;
  const struct {
    Mods mods;
    std::string label;
    std::size_t items_after;
    double moved;  // of the original item
  } cases[] = {{{}, "Move", 3, 40}, {{.alt = true}, "Duplicate", 4, 0}};
  for (const auto& c : cases) {
    Engine engine = test::engine_with(selection_tool_commands());
    DocSlot& slot = *engine.active_slot();
    const Id item = slot.document->spreads[0]->items[0]->id;
    const double x0 = item_by_id(*slot.document, item)->xf.e;
    const CanvasLayout layout = layout_spreads(*slot.document, false);
    const Point at = layout.placements[0].transform.apply({5, 5});
    set_tool(engine, "selection");

    for (const auto& [kind, dx] : {std::pair{PointerKind::Press, 0.0},
                                   {PointerKind::Drag, 20.0},
                                   {PointerKind::Drag, 40.0},
                                   {PointerKind::Release, 40.0}})
      ASSERT_TRUE(tool_pointer_event(engine, {at.x + dx, at.y, kind, c.mods}, view)) << c.label;

    EXPECT_FALSE(slot.gesture.has_value()) << c.label;
    EXPECT_FALSE(current_tool(engine).is_active()) << c.label;
    ASSERT_EQ(slot.undo.size(), 1u) << c.label;
    EXPECT_EQ(slot.undo.back().label, c.label);
    EXPECT_EQ(slot.document->spreads[0]->items.size(), c.items_after) << c.label;
    EXPECT_EQ(item_by_id(*slot.document, item)->xf.e - x0, c.moved) << c.label;
    ASSERT_EQ(engine.journal.size(), 2u) << c.label;  // the selecting press, then the drag's last step
    EXPECT_EQ(engine.journal.back().id, "transform.move");
  }
}

TEST(ToolBridgeSelectionTool, LostReleaseCancelsAndTheNextDragWorks) {
  ViewSettings view;
  view.zoom = 4;  // the 10-point item's middle lies clear of its handles once selected
  view.snap.snap_to_guides = false;
  view.snap.smart_guides = false;
  Engine engine = test::engine_with(selection_tool_commands());
  DocSlot& slot = *engine.active_slot();
  const Id item = slot.document->spreads[0]->items[0]->id;
  const CanvasLayout layout = layout_spreads(*slot.document, false);
  const Point at = layout.placements[0].transform.apply({5, 5});
  const auto x = [&] { return item_by_id(*slot.document, item)->xf.e; };
  const double x0 = x();

  ASSERT_TRUE(tool_pointer_event(engine, {at.x, at.y, PointerKind::Press, {}}, view));
  ASSERT_TRUE(tool_pointer_event(engine, {at.x + 30, at.y, PointerKind::Drag, {}}, view));
  ASSERT_TRUE(slot.gesture.has_value());
  ASSERT_TRUE(tool_pointer_lost(engine, view));
  EXPECT_FALSE(slot.gesture.has_value());
  EXPECT_EQ(x(), x0);
  EXPECT_TRUE(slot.undo.empty());

  for (const auto& [kind, dx] : {std::pair{PointerKind::Hover, 0.0},
                                 {PointerKind::Press, 0.0},
                                 {PointerKind::Drag, 15.0},
                                 {PointerKind::Release, 15.0}}) {
    const auto r = tool_pointer_event(engine, {at.x + dx, at.y, kind, {}}, view);
    ASSERT_TRUE(r) << static_cast<int>(kind) << ": " << fmt_command_error(r.error());
  }
  EXPECT_EQ(x(), x0 + 15);
  ASSERT_EQ(slot.undo.size(), 1u);
  EXPECT_EQ(slot.undo.back().label, "Move");
}

}  // namespace
}  // namespace pm
