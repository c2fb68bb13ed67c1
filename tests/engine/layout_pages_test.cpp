// Pages and spreads, sections and parent overrides, run as the interface
// runs them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/edit/doc_pages.h"
#include "doc/text/variable_values.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"

namespace pm {
namespace {

Document facing_document(std::uint64_t pages) {
  NewDocumentOptions options;
  options.title = "Facing";
  options.width = 600;
  options.height = 800;
  options.pages = pages;
  options.facingPages = true;
  return document_new(options);
}

CommandResult run_pages(Engine& engine, std::string_view id, std::string_view args) {
  auto parsed = json::parse(args);
  EXPECT_TRUE(parsed.has_value()) << args;
  return run_command(engine, id, *parsed);
}

std::string error_text(const CommandResult& r) {
  return r ? std::string("(ok)") : fmt_command_error(r.error());
}

const Document& layout_pages_doc_of(const Engine& engine) { return *engine.active_slot()->document; }

std::vector<Id> page_ids(const Document& doc) {
  std::vector<Id> out;
  for (const auto& spread : doc.spreads)
    for (const Page& p : spread->pages) out.push_back(p.id);
  return out;
}

// Each spread as its pages' sides: "R", "LR", ...
std::vector<std::string> spread_sides(const Document& doc) {
  std::vector<std::string> out;
  for (const auto& spread : doc.spreads) {
    std::string s;
    for (const Page& p : spread->pages)
      s += p.side == PageSide::Left ? 'L' : p.side == PageSide::Right ? 'R' : 'S';
    out.push_back(s);
  }
  return out;
}

std::vector<std::string> labels(const CommandResult& r) {
  std::vector<std::string> out;
  if (!r || !r->find("names")) return out;
  for (const json::Value& v : r->find("names")->as_array()) out.push_back(v.as_string());
  return out;
}

TEST(LayoutPages, InsertingAfterTheFirstPageRepairsFacingPages) {
  Engine engine = test::engine_with(command_registry(), facing_document(4));
  const std::vector<Id> before = page_ids(layout_pages_doc_of(engine));
  ASSERT_EQ(spread_sides(layout_pages_doc_of(engine)), (std::vector<std::string>{"R", "LR", "L"}));
  auto r = run_pages(engine, "layout.pages.insert", R"({"after": 0})");
  ASSERT_TRUE(r.has_value()) << error_text(r);
  EXPECT_EQ(*r, *json::parse(R"({"pages": 1, "total": 5})"));
  const std::vector<Id> after = page_ids(layout_pages_doc_of(engine));
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(std::vector<Id>(after.begin() + 2, after.end()),
            std::vector<Id>(before.begin() + 1, before.end()));
  // The old page 1 is now a right page: every spread after the insertion re-paired.
  EXPECT_EQ(spread_sides(layout_pages_doc_of(engine)), (std::vector<std::string>{"R", "LR", "LR"}));
  // The new page shows the document's first parent.
  EXPECT_EQ(layout_pages_doc_of(engine).spreads[1]->pages[0].parent,
            layout_pages_doc_of(engine).parents.front()->id);
  EXPECT_EQ(engine.active_slot()->undo.size(), 1u);
  EXPECT_EQ(engine.active_slot()->undo.back().label, "Insert Pages…");
}

TEST(LayoutPages, InsertCountsAndParents) {
  struct Case {
    const char* args;
    std::size_t inserted;
    bool parent;
  };
  const Case cases[] = {
      {R"({})", 1, true},
      {R"({"count": 0})", 1, true},
      {R"({"count": 2.0})", 1, true},
      {R"({"count": 3, "after": 99})", 3, true},
      {R"({"parent": null})", 1, false},
      {R"({"parent": "[None]"})", 1, false},
      {R"({"parent": "B"})", 1, false},
      {R"({"parent": "A-Parent"})", 1, true},
      {R"({"parent": 5})", 1, true},
  };
  for (const Case& c : cases) {
    Engine engine = test::engine_with(command_registry(), test::sample_document(2, 0));
    auto r = run_pages(engine, "layout.pages.insert", c.args);
    ASSERT_TRUE(r.has_value()) << c.args << error_text(r);
    EXPECT_EQ(r->find("pages")->as_u64(), c.inserted) << c.args;
    const Page& last = layout_pages_doc_of(engine).spreads.back()->pages.back();
    EXPECT_EQ(last.parent.has_value(), c.parent) << c.args;
  }
}

TEST(LayoutPages, DeletingEveryPageIsRefused) {
  Engine engine = test::engine_with(command_registry(), test::sample_document(2, 0));
  auto all = run_pages(engine, "layout.pages.delete", R"({"pages": [0, 1]})");
  EXPECT_EQ(error_text(all), "a document needs at least one page");
  EXPECT_TRUE(engine.active_slot()->undo.empty());
  // Indices that name no page, or none at all, change nothing: no new
  // revision and no undo step.
  for (const char* args : {R"({"pages": [7]})", R"({"pages": [2, 9]})", R"({"pages": []})", "{}"}) {
    SCOPED_TRACE(args);
    const Shared<Document> before = engine.active_slot()->document;
    const std::uint64_t revision = engine.active_slot()->revision;
    auto none = run_pages(engine, "layout.pages.delete", args);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->is_null());
    EXPECT_TRUE(same(engine.active_slot()->document, before));
    EXPECT_EQ(engine.active_slot()->revision, revision);
    EXPECT_TRUE(engine.active_slot()->undo.empty());
  }
  EXPECT_EQ(document_page_count(layout_pages_doc_of(engine)), 2u);
  const Id second = page_ids(layout_pages_doc_of(engine))[1];
  EXPECT_TRUE(run_pages(engine, "layout.pages.delete", R"({"pages": [0, 0]})").has_value());
  EXPECT_EQ(page_ids(layout_pages_doc_of(engine)), std::vector<Id>{second});
  EXPECT_EQ(error_text(run_pages(engine, "layout.pages.delete", R"({"pages": [0]})")),
            "a document needs at least one page");
}

TEST(LayoutPages, DeletingAPageDropsItsItemsFromTheSelection) {
  Engine engine = test::engine_with(command_registry(), test::sample_document(2, 2));
  const std::vector<Id> items = test::item_ids(layout_pages_doc_of(engine));
  engine.active_slot()->selection.items = items;
  ASSERT_TRUE(run_pages(engine, "layout.pages.delete", R"({"pages": [0]})").has_value());
  EXPECT_TRUE(engine.active_slot()->selection.items.empty());
  EXPECT_FALSE(item_by_id(layout_pages_doc_of(engine), items[0]));
}

TEST(LayoutPages, MovingPagesAndItsErrors) {
  Engine engine = test::engine_with(command_registry(), test::sample_document(5, 0));
  const std::vector<Id> ids = page_ids(layout_pages_doc_of(engine));
  ASSERT_TRUE(run_pages(engine, "layout.pages.move", R"({"from": 0, "to": 2})").has_value());
  EXPECT_EQ(page_ids(layout_pages_doc_of(engine)), (std::vector<Id>{ids[1], ids[2], ids[0], ids[3], ids[4]}));
  EXPECT_EQ(error_text(run_pages(engine, "layout.pages.move", R"({"from": 0})")),
            "invalid parameters for `layout.pages.move`: missing to");
  EXPECT_EQ(error_text(run_pages(engine, "layout.pages.move", R"({"to": 1})")),
            "invalid parameters for `layout.pages.move`: missing from");
  EXPECT_EQ(error_text(run_pages(engine, "layout.pages.move", R"({"from": 1, "to": 7})")), "no such page 7");
  EXPECT_EQ(engine.active_slot()->undo.size(), 1u);
}

TEST(LayoutPages, DuplicateSpreadCopiesItsItemsOntoTheNewPages) {
  Engine engine = test::engine_with(command_registry(), test::sample_document(2, 3));
  ASSERT_TRUE(run_pages(engine, "layout.pages.duplicateSpread", R"({"spread": 0})").has_value());
  const Document& doc = layout_pages_doc_of(engine);
  ASSERT_EQ(doc.spreads.size(), 3u);
  EXPECT_EQ(doc.spreads[1]->items.size(), 3u);
  EXPECT_EQ(doc.spreads[0]->items.size(), 3u);
  EXPECT_EQ(error_text(run_pages(engine, "layout.pages.duplicateSpread", R"({"spread": 9})")),
            "invalid parameters for `layout.pages.duplicateSpread`: no such spread");
}

TEST(LayoutPages, SpreadsJoinShuffleAndRotate) {
  Engine engine = test::engine_with(command_registry(), test::sample_document(3, 0));
  auto joined = run_pages(engine, "layout.pages.toSpread", R"({"page": 2, "spread": 0})");
  ASSERT_TRUE(joined.has_value()) << error_text(joined);
  EXPECT_EQ(*joined, *json::parse(R"({"spreads": 2})"));
  EXPECT_FALSE(layout_pages_doc_of(engine).spreads[0]->allowShuffle);
  EXPECT_EQ(error_text(run_pages(engine, "layout.pages.toSpread", R"({"page": 0, "spread": 0})")),
            "invalid parameters for `layout.pages.toSpread`: missing page");
  ASSERT_TRUE(run_pages(engine, "layout.spreadShuffle", R"({"spread": 0, "allow": true})").has_value());
  EXPECT_EQ(layout_pages_doc_of(engine).spreads.size(), 3u);
  std::vector<std::uint64_t> turns;
  for (int i = 0; i < 4; ++i)
    turns.push_back(
        run_pages(engine, "layout.rotateSpreadView", R"({"angle": 90})")->find("rotation")->as_u64());
  EXPECT_EQ(turns, (std::vector<std::uint64_t>{90, 180, 270, 0}));
  EXPECT_EQ(run_pages(engine, "layout.rotateSpreadView", R"({"angle": -45})")->find("rotation")->as_u64(),
            270u);
  EXPECT_EQ(run_pages(engine, "layout.rotateSpreadView", R"({"angle": 0})")->find("rotation")->as_u64(), 0u);
}

TEST(LayoutSections, LabelsByStyleStartAndPrefix) {
  struct Case {
    const char* args;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {R"({"page": 1, "startNumber": 5})", {"5", "6", "7", "8", "9"}},
      {R"({"page": 3, "style": "lowerRoman"})", {"1", "2", "iii", "iv", "v"}},
      {R"({"page": 3, "startNumber": 1, "prefix": "A-", "includePrefix": true})",
       {"1", "2", "A-1", "A-2", "A-3"}},
      {R"({"page": 3, "style": "upperLetters", "startNumber": 26})", {"1", "2", "Z", "AA", "BB"}},
      {R"({"page": 2, "style": {"upperRoman": null}})", {"1", "II", "III", "IV", "V"}},
      {R"({"page": 2, "startNumber": 0})", {"1", "1", "2", "3", "4"}},
  };
  for (const Case& c : cases) {
    Engine engine = test::engine_with(command_registry(), test::sample_document(5, 0));
    auto r = run_pages(engine, "layout.section", c.args);
    ASSERT_TRUE(r.has_value()) << c.args << error_text(r);
    EXPECT_EQ(labels(r), c.names) << c.args;
  }
}

TEST(LayoutSections, SymbolsRunPastTheSixSigns) {
  Engine engine = test::engine_with(command_registry(), test::sample_document(8, 0));
  auto r = run_pages(engine, "layout.section", R"({"page": 1, "style": "symbols"})");
  EXPECT_EQ(labels(r), (std::vector<std::string>{"*", "†", "‡", "§", "¶", "‖", "**", "††"}));
}

TEST(LayoutSections, RemovingContinuingAndErrors) {
  Engine engine = test::engine_with(command_registry(), test::sample_document(5, 0));
  ASSERT_TRUE(run_pages(engine, "layout.section", R"({"page": 3, "startNumber": 10})").has_value());
  EXPECT_EQ(labels(run_pages(engine, "layout.section", R"({"page": 3, "prefix": "B"})")),
            (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  auto removed = run_pages(engine, "layout.section", R"({"page": 3, "remove": true})");
  ASSERT_TRUE(removed.has_value());
  EXPECT_TRUE(removed->is_null());
  ASSERT_TRUE(run_pages(engine, "layout.section", R"({"page": 1, "startNumber": 10})").has_value());
  EXPECT_EQ(labels(run_pages(engine, "layout.section", R"({"page": 1, "style": "upperRoman"})")).front(),
            "X");
  const std::pair<const char*, const char*> errors[] = {
      {R"({})", "invalid parameters for `layout.section`: missing page"},
      {R"({"page": 0})", "invalid parameters for `layout.section`: no page 0"},
      {R"({"page": 6})", "invalid parameters for `layout.section`: no page 6"},
      // A start number the 32-bit field cannot hold is refused, never cut down.
      {R"({"page": 2, "startNumber": 4294967296})",
       "invalid parameters for `layout.section`: startNumber: at most 4294967295"},
  };
  for (const auto& [args, text] : errors)
    EXPECT_EQ(error_text(run_pages(engine, "layout.section", args)), text) << args;
  for (const char* bad : {R"({"page": 2, "style": "Arabic"})", R"({"page": 2, "style": 3})"})
    EXPECT_FALSE(run_pages(engine, "layout.section", bad).has_value()) << bad;
  EXPECT_TRUE(run_pages(engine, "layout.section", R"({"page": 2, "startNumber": 4294967295})").has_value());
  EXPECT_EQ(section_page_label(layout_pages_doc_of(engine), 1), "4294967295");
}

TEST(LayoutParents, NewParentsAndOverrides) {
  Document doc = facing_document(3);
  // A parent item on the right page of parent "A".
  const Id layer = doc.layers.front().id;
  const Spread& parent = *doc.parents.front();
  ASSERT_EQ(parent.pages.size(), 2u);
  const double right_x = parent.pages[1].x;
  Item item =
      new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({right_x + 50, 50, right_x + 100, 100}));
  const Id parent_item = item.id;
  ASSERT_TRUE(insert_item(doc, SpreadList::Parent, 0, std::move(item)).has_value());
  Engine engine = test::engine_with(command_registry(), std::move(doc));

  auto made = run_pages(engine, "layout.parents.new", "{}");
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->find("prefix")->as_string(), "B");
  EXPECT_EQ(layout_pages_doc_of(engine).parents.back()->pages.size(), 2u);

  // Page 0 is a right page: it shows the parent's right page.
  auto over = run_pages(engine, "layout.overrideParentItems", R"({"page": 0})");
  ASSERT_TRUE(over.has_value()) << error_text(over);
  ASSERT_EQ(over->find("ids")->as_array().size(), 1u);
  const Id copy = over->find("ids")->as_array()[0].as_u64();
  EXPECT_EQ(item_by_id(layout_pages_doc_of(engine), copy)->overrides, parent_item);
  EXPECT_EQ(engine.active_slot()->selection.items, std::vector<Id>{copy});
  EXPECT_EQ(*run_pages(engine, "layout.overrideParentItems", R"({"page": 0})"),
            *json::parse(R"({"ids": []})"));
  EXPECT_EQ(*run_pages(engine, "layout.detachAll", R"({"page": 0})"), *json::parse(R"({"detached": 1})"));
  EXPECT_EQ(*run_pages(engine, "layout.removeOverrides", R"({"page": 0})"),
            *json::parse(R"({"removed": 0})"));
  EXPECT_TRUE(item_by_id(layout_pages_doc_of(engine), copy));
  EXPECT_TRUE(layout_pages_doc_of(engine).spreads[0]->pages[0].overridden.empty());
  EXPECT_EQ(error_text(run_pages(engine, "layout.removeOverrides", R"({"page": 9})")),
            "invalid parameters for `layout.removeOverrides`: no page 9");

  // Showing the parents is no edit: no undo step, an empty selection.
  const std::size_t steps = engine.active_slot()->undo.size();
  ASSERT_TRUE(run_pages(engine, "layout.parents.edit", "{}").has_value());
  EXPECT_TRUE(engine.active_slot()->show_parents);
  EXPECT_TRUE(engine.active_slot()->selection.items.empty());
  ASSERT_TRUE(run_pages(engine, "layout.parents.edit", "{}").has_value());
  EXPECT_FALSE(engine.active_slot()->show_parents);
  EXPECT_EQ(engine.active_slot()->undo.size(), steps);
}

}  // namespace
}  // namespace pm
