// Selection commands: set, toggle, select all, deselect all.

#include <gtest/gtest.h>

#include "doc/edit/doc_frames.h"
#include "engine/runner.h"
#include "engine_fixtures.h"

namespace pm {
namespace {

struct SelectionCommands : ::testing::Test {
  Engine engine = engine_new();
  DocSlot* slot = nullptr;
  std::vector<Id> ids;
  void SetUp() override {
    Document doc = test::sample_document(1, 3);
    ids = test::item_ids(doc);
    add_document(engine, doc_slot_new(std::move(doc)));
    slot = engine.active_slot();
  }
  std::string run(std::string_view id, const char* args) {
    auto r = run_command(engine, id, *json::parse(args));
    if (!r) return fmt_command_error(r.error());
    return r->is_null() ? "null" : "?";
  }
  std::string args_with(const char* before, std::vector<Id> list, const char* after = "") {
    std::string out = std::string(before) + "[";
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + std::to_string(list[i]);
    return out + "]" + after;
  }
};

TEST_F(SelectionCommands, SetReplacesOrAdds) {
  const Id a = ids[0], b = ids[1];
  struct Case {
    std::string args;
    std::vector<Id> before;
    std::vector<Id> after;
  };
  const Case cases[] = {
      {args_with(R"({"ids": )", {a, 999}, "}"), {}, {a}},
      {R"({"ids": [")" + std::to_string(a) + R"(", 2.5]})", {b}, {}},
      {"{}", {a}, {}},
      {R"({"ids": 5})", {a}, {}},
      {R"({"add": true})", {a}, {a}},
      // An id given twice is selected once: copied twice, it would make a
      // snippet its reader refuses.
      {args_with(R"({"ids": )", {a, a}, "}"), {}, {a}},
      {args_with(R"({"ids": )", {a, a}, R"(, "add": true})"), {}, {a}},
      {args_with(R"({"ids": )", {b, a}, R"(, "add": true})"), {a}, {a, b}},
  };
  for (const Case& c : cases) {
    slot->selection = Selection{};
    slot->selection.items = c.before;
    slot->selection.text = TextSelection{};
    slot->selection.keyObject = 1;
    const std::uint64_t revision = slot->revision;
    EXPECT_EQ(run("selection.set", c.args.c_str()), "null") << c.args;
    EXPECT_EQ(slot->selection.items, c.after) << c.args;
    EXPECT_FALSE(slot->selection.text) << c.args;
    EXPECT_EQ(slot->revision, revision + 1);
  }
  EXPECT_EQ(run("selection.set", args_with(R"({"content": true, "ids": )", {a}, "}").c_str()), "null");
  EXPECT_TRUE(slot->selection.content);
  EXPECT_FALSE(slot->selection.keyObject);
  EXPECT_EQ(run("selection.set", args_with(R"({"add": true, "ids": )", {b}, "}").c_str()), "null");
  EXPECT_TRUE(slot->selection.content);
  EXPECT_TRUE(slot->undo.empty());
  EXPECT_EQ(engine.journal.size(), 10u);
}

TEST_F(SelectionCommands, Toggle) {
  slot->selection.items = {3, 8, 8};
  EXPECT_EQ(run("selection.toggle", R"({"id": 8})"), "null");
  EXPECT_EQ(slot->selection.items, (std::vector<Id>{3, 8}));
  slot->selection.items = {3};
  EXPECT_EQ(run("selection.toggle", R"({"id": 8})"), "null");
  EXPECT_EQ(slot->selection.items, (std::vector<Id>{3, 8}));
  for (const char* bad : {R"({"id": -1})", R"({"id": "8"})", "{}"})
    EXPECT_EQ(run("selection.toggle", bad), "invalid parameters for `selection.toggle`: missing id") << bad;
}

TEST_F(SelectionCommands, SelectAllSkipsLockedHiddenAndLayerBlockedItems) {
  Document doc = *slot->document;
  Layer hidden = doc.layers.front();
  hidden.id = issue_id(doc);
  hidden.visible = false;
  doc.layers.push_back(hidden);
  auto set = [&](std::size_t i, auto change) {
    Item* item = item_by_id_mut(doc, ids[i]);
    change(*item);
  };
  set(0, [](Item& i) { i.locked = true; });
  set(1, [&](Item& i) { i.layer = hidden.id; });
  Item orphan = new_item(issue_id(doc), 4242, Shape::Rectangle, rect_path({0, 0, 1, 1}));
  const Id orphan_id = insert_item(doc, SpreadList::Doc, 0, std::move(orphan)).value();
  const Id on_parent =
      insert_item(doc, SpreadList::Parent, 0, new_item(issue_id(doc), std::nullopt, Shape::Rectangle, {}))
          .value();
  slot->document = share(std::move(doc));
  slot->selection.points.push_back({1, 0, 0});

  EXPECT_EQ(run("edit.selectAll", "{}"), "null");
  EXPECT_EQ(slot->selection.items, (std::vector<Id>{ids[2], orphan_id}));
  EXPECT_TRUE(slot->selection.points.empty());
  slot->show_parents = true;
  EXPECT_EQ(run("edit.selectAll", "{}"), "null");
  EXPECT_EQ(slot->selection.items, (std::vector<Id>{on_parent}));
  EXPECT_EQ(run("edit.deselectAll", "{}"), "null");
  EXPECT_EQ(slot->selection, Selection{});
}

TEST(SelectionCommandsSpreads, SelectAllCanKeepToTheSpreadInView) {
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(test::sample_document(2, 2)));
  DocSlot& slot = *engine.active_slot();
  const Document& doc = *slot.document;
  ASSERT_EQ(doc.spreads.size(), 2u);
  ASSERT_TRUE(run_command(engine, "edit.selectAll", *json::parse(R"({"spread": 1})")).has_value());
  std::vector<Id> second;
  for (const auto& item : doc.spreads[1]->items) second.push_back(item->id);
  EXPECT_EQ(slot.selection.items, second);
  ASSERT_TRUE(run_command(engine, "edit.selectAll", *json::parse("{}")).has_value());
  EXPECT_EQ(slot.selection.items.size(), doc.spreads[0]->items.size() + second.size());
  const auto bad = run_command(engine, "edit.selectAll", *json::parse(R"({"spread": 2})"));
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(fmt_command_error(bad.error()), "invalid parameters for `edit.selectAll`: no spread 2");
}

TEST_F(SelectionCommands, SelectAllWithACaretSelectsTheWholeText) {
  Document doc = *slot->document;
  const Id story =
      new_text_frame(doc, SpreadList::Doc, 0, {0, 0, 50, 50}, std::nullopt, "hello world", ParaFormat{})
          ->second;
  slot->document = share(std::move(doc));
  slot->selection.items = {ids[0]};
  slot->selection.text = TextSelection{std::nullopt, text_ref_story(story), 3, 3};
  EXPECT_EQ(run("edit.selectAll", "{}"), "null");
  EXPECT_EQ(slot->selection.text->anchor, 0u);
  EXPECT_EQ(slot->selection.text->focus, 11u);
  EXPECT_EQ(slot->selection.items, std::vector<Id>{ids[0]});
  slot->selection.text->ref = text_ref_story(999);
  EXPECT_EQ(run("edit.selectAll", "{}"), "null");
  EXPECT_EQ(slot->selection.text->focus, 0u);
}

TEST(SelectionCommandsNoDocument, AreRefusedByTheirCheck) {
  Engine engine = engine_new();
  for (const char* id : {"selection.set", "selection.toggle", "edit.selectAll", "edit.deselectAll"})
    EXPECT_EQ(fmt_command_error(run_command(engine, id, json::Value()).error()),
              std::string("command `") + id + "` is not available right now: no document open");
}

}  // namespace
}  // namespace pm
