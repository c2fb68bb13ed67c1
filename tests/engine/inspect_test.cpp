// The inspection commands.

#include "engine/cmd/inspect/inspect.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "compose/chain.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_frames.h"
#include "doc/text/story_ops.h"
#include "engine/missing_fonts.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "output_fixtures.h"

namespace pm {
namespace {

json::Value run_inspect(Engine& engine, std::string_view id) {
  auto r = run_command(engine, id, json::Value());
  EXPECT_TRUE(r.has_value()) << (r ? "" : fmt_command_error(r.error()));
  return r ? *r : json::Value();
}

const json::Value& at(const json::Value& v, std::string_view key) { return *v.find(key); }

TEST(Inspect, DocumentListMarksTheActiveDocument) {
  Engine engine = engine_new();
  EXPECT_EQ(run_inspect(engine, "document.list"), json::Value(json::Array{}));
  add_document(engine, doc_slot_new(test::sample_document()));
  add_document(engine, doc_slot_new(test::sample_document()));
  set_active_document(engine, 0);
  EXPECT_EQ(run_inspect(engine, "document.list"), *json::parse(R"([
    {"active": true, "dirty": false, "index": 0, "title": "Sample"},
    {"active": false, "dirty": false, "index": 1, "title": "Sample"}])"));
}

// The addresses about the program, with or without a document.
TEST(Inspect, AppLinksAnswersTheThreeAddresses) {
  Engine engine = engine_new();
  const json::Value expected = *json::parse(R"({"website": "https://kestrova.org",
    "appPage": "https://kestrova.org/tindra", "github": "https://github.com/pressmere/pressmere"})");
  EXPECT_EQ(run_inspect(engine, "app.links"), expected);
  add_document(engine, doc_slot_new(test::sample_document()));
  EXPECT_EQ(run_inspect(engine, "app.links"), expected);
  const CommandSpec* spec = find_command("app.links");
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->title, "Community & Project Links");
  EXPECT_FALSE(spec->changes_state);
  EXPECT_FALSE(spec->edits_document);
}

TEST(Inspect, ANewDocument) {
  NewDocumentOptions o;
  o.title = "Zine";
  o.width = 100;
  o.height = 200;
  o.pages = 3;
  o.facingPages = true;
  Engine engine = engine_new();
  EXPECT_EQ(fmt_command_error(run_command(engine, "document.history", json::Value()).error()),
            "command `document.history` is not available right now: no document open");
  add_document(engine, doc_slot_new(document_new(o)));
  const json::Value doc = run_inspect(engine, "document.inspect");
  EXPECT_EQ(at(doc, "title"), json::Value("Zine"));
  EXPECT_EQ(at(doc, "dirty"), json::Value(false));
  EXPECT_EQ(at(doc, "canUndo"), json::Value(false));
  EXPECT_EQ(at(doc, "pageCount"), json::Value(3));
  EXPECT_EQ(at(doc, "layers").as_array().size(), 1u);
  EXPECT_EQ(at(doc, "selection"), *json::parse(R"({"content": false, "items": []})"));
  const json::Value& second = at(doc, "spreads").as_array()[1];
  const auto& pages = at(second, "pages").as_array();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(at(pages[0], "index"), json::Value(1));
  EXPECT_EQ(at(pages[1], "index"), json::Value(2));
  EXPECT_EQ(at(pages[1], "bounds"), *json::parse("[100.0, 0.0, 200.0, 200.0]"));
  EXPECT_EQ(at(pages[0], "side"), json::Value("left"));
  EXPECT_EQ(at(pages[0], "parent"), json::Value("A-Parent"));
  EXPECT_EQ(run_inspect(engine, "document.history"), *json::parse(R"({"redo": [], "undo": []})"));
}

TEST(Inspect, StoriesAndNestedGroups) {
  Document doc = test::sample_document(1, 0);
  std::string text;
  for (int i = 0; i < 100; ++i) text += "\xc3\xa9";  // two bytes each
  text += std::string(50, '\n');                     // 50 more paragraphs
  const Id story =
      new_text_frame(doc, SpreadList::Doc, 0, {0, 0, 20, 20}, std::nullopt, text, ParaFormat{})->second;
  Item inner = new_item(issue_id(doc), std::nullopt, Shape::Rectangle, {});
  Group members;
  members.items.push_back(share(new_item(issue_id(doc), std::nullopt, Shape::Oval, rect_path({1, 2, 3, 4}))));
  inner.content = members;
  inner.xf = Affine::translate(10, 10);
  Item outer = new_item(issue_id(doc), std::nullopt, Shape::Rectangle, {});
  outer.content = Group{{share(inner)}};
  ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(outer)).has_value());
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(doc)));

  const json::Value result = run_inspect(engine, "document.inspect");
  const json::Value& s = at(result, "stories").as_array()[0];
  EXPECT_EQ(at(s, "id"), json::Value(story));
  EXPECT_EQ(at(s, "preview").as_string().size(), 160u);
  EXPECT_EQ(at(s, "length"), json::Value(250));
  EXPECT_EQ(at(s, "paragraphs"), json::Value(51));
  EXPECT_EQ(at(s, "overset"), json::Value(true));  // 51 lines in a 20-point box

  const json::Value& group = at(at(result, "spreads").as_array()[0], "items").as_array()[1];
  EXPECT_EQ(at(group, "kind"), json::Value("<group>"));
  const json::Value& nested = at(group, "children").as_array()[0];
  EXPECT_EQ(at(nested, "bounds"), *json::parse("[11.0, 12.0, 13.0, 14.0]"));
  const json::Value& leaf = at(nested, "children").as_array()[0];
  EXPECT_EQ(at(leaf, "kind"), json::Value("<ellipse>"));
  EXPECT_EQ(at(leaf, "bounds"), *json::parse("[1.0, 2.0, 3.0, 4.0]"));
}

TEST(Inspect, SelectionRecord) {
  Selection sel;
  sel.items = {3};
  sel.points.push_back({3, 0, 2});
  sel.text = TextSelection{7, text_ref_cell(5, 9, 1, 2), 4, 0};
  sel.cells = CellSelection{CellRange{1, 0, 2, 3}, 5, 9};
  sel.keyObject = 3;
  EXPECT_EQ(selection_to_json(sel), *json::parse(R"({"anchors": [[3, 0, 2]], "content": false,
    "cells": {"range": {"c0": 0, "c1": 3, "r0": 1, "r1": 2}, "story": 5, "table": 9}, "items": [3], "key": 3,
    "text": {"anchor": 4, "cell": {"col": 2, "row": 1, "table": 9}, "focus": 0, "frame": 7, "story": 5}})"));
}

// A merged document holds a story on every page: the inspection must not
// count the pages of every spread again for each story (it grew as the
// square of the records), whether the stories are composed yet or not.
TEST(Inspect, CountsThePagesOfTheSpreadsOnceForAllStories) {
  NewDocumentOptions o;
  o.pages = 60;
  o.facingPages = false;
  Document doc = document_new(o);
  for (std::size_t s = 0; s < doc.spreads.size(); ++s)
    ASSERT_TRUE(new_text_frame(doc, SpreadList::Doc, s, {36, 36, 336, 136}, doc.layers.front().id,
                               "Dear Person " + std::to_string(s), ParaFormat{}));
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(doc)));
  for (const char* pass : {"composing", "composed"}) {
    const std::uint64_t before = spread_first_pages_count();
    const json::Value inspected = run_inspect(engine, "document.inspect");
    EXPECT_EQ(at(inspected, "stories").as_array().size(), 60u);
    EXPECT_LE(spread_first_pages_count() - before, 2u) << pass;
  }
}

// The other readers of every story (the fonts a document lacks, the page
// texts of a fixed-layout book, the package's fonts, the index) compose
// them under one count of the spreads too.
TEST(WholeDocumentReaders, CountThePagesOfTheSpreadsOnceForAllStories) {
  NewDocumentOptions o;
  o.pages = 60;
  o.facingPages = false;
  Document doc = document_new(o);
  ParaFormat format;
  format.chars.fontFamily = "Nowhere Sans";  // missing: its warning counts the overset frames
  const std::string marker = marker_text(kMarkIndex);
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    const auto made = new_text_frame(doc, SpreadList::Doc, s, {36, 36, 336, 136}, doc.layers.front().id,
                                     marker + "Dear Person " + std::to_string(s), format);
    ASSERT_TRUE(made);
    Story& story = make_mut(doc.stories.at(made->second));
    // One reference for the one marker, as a saved document holds it.
    const Shared<IndexRef> person = share(IndexRef{{"Person"}, {}, {}});
    if (story.indexRefs.empty())
      story.indexRefs.push_back(person);
    else
      story.indexRefs.front() = person;
  }
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(doc)));
  test::TempFolder folder;
  const auto command = [&](std::string_view id, json::Value args) {
    return [&engine, id, args] {
      auto r = run_command(engine, id, args);
      EXPECT_TRUE(r.has_value()) << id << ": " << (r ? "" : fmt_command_error(r.error()));
    };
  };
  const std::pair<const char*, std::function<void()>> readers[] = {
      {"missing fonts",
       [&] {
         const Document& d = *engine.active_slot()->document;
         EXPECT_FALSE(missing_font_warnings(d, *engine.cache).empty());
       }},
      {"index.list", command("index.list", json::Value())},
      {"file.package",
       [&, n = 0]() mutable {
         const std::string dir = (folder / ("P" + std::to_string(++n))).string();
         command("file.package", test::obj({{"dir", json::Value(dir)}}))();
       }},
      {"file.exportFixedEpub",
       command("file.exportFixedEpub", test::obj({{"path", json::Value((folder / "b.epub").string())}}))},
  };
  for (const auto& [name, read] : readers)
    for (const char* pass : {"composing", "composed"}) {
      if (std::string_view(pass) == "composing") engine.cache = std::make_shared<ComposeCache>();
      const std::uint64_t before = spread_first_pages_count();
      read();
      EXPECT_LE(spread_first_pages_count() - before, 2u) << name << ", " << pass;
    }
}

}  // namespace
}  // namespace pm
