// Cross-references and text anchors: inserting them at the insertion point,
// their formats and lists, and what happens to them when text is replaced.

#include "engine/cmd/xref/xref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/edit/validate.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;

constexpr std::string_view kAnchor = "\uE00B";
constexpr std::string_view kSource = "\uE00C";

// The text with the anchor and cross-reference markers shown as {A} and {X}.
std::string shown(std::string text) {
  for (auto [marker, label] : {std::pair{kAnchor, "{A}"}, std::pair{kSource, "{X}"}})
    for (std::size_t at; (at = text.find(marker)) != std::string::npos;)
      text.replace(at, marker.size(), label);
  return text;
}

struct XrefDoc {
  Engine engine;
  Id frame = 0;
  Id target_story = 0;  // "Alpha\nBeta target\nGamma"
  Id other_story = 0;   // "See here."
};

XrefDoc xref_document() {
  test::TextDoc t = test::text_document("Alpha\nBeta target\nGamma");
  auto other = new_text_frame(t.doc, SpreadList::Doc, 0, {36, 320, 500, 380}, std::nullopt, "See here.",
                              para_format_default());
  EXPECT_TRUE(other.has_value());
  XrefDoc x{engine_new(), t.frame, t.story, other->second};
  add_document(x.engine, doc_slot_new(std::move(t.doc)));
  return x;
}

void select(Engine& engine, Id story, std::size_t anchor, std::size_t focus) {
  engine.active_slot()->selection.text = TextSelection{std::nullopt, text_ref_story(story), anchor, focus};
}

const Document& doc_of(const Engine& engine) { return *engine.active_slot()->document; }

std::string xref_text_of(const Engine& engine, Id story) { return shown(test::story_of(engine, story).text); }

// The shown texts of every cross-reference.
std::vector<std::string> source_texts(Engine& engine) {
  std::vector<std::string> texts;
  auto list = run_command(engine, "xref.list", test::parse("{}"));
  EXPECT_TRUE(list);
  for (const json::Value& x : list->as_array()) texts.push_back(x.find("text")->as_string());
  return texts;
}

TEST(CrossReference, InsertCases) {
  struct Case {
    const char* name;
    bool in_target_story;  // else the caret is in the other story
    std::size_t anchor, focus;
    std::string args;  // "$S" stands for the target story's id
    std::string result;
    std::string target_text;
    std::string other_text;
    std::size_t caret;
  };
  const std::string first_anchor = "$A";
  const Case cases[] = {
      {"paragraph text, caret in another story", false, 4, 4, R"({"paragraph": "target"})",
       R"({"pos":4,"target":$A})", "Alpha\n{A}Beta target\nGamma", "See {X}here.", 7},
      {"story + para, caret after the paragraph moves with the new anchor", true, 18, 18,
       R"({"story": $S, "para": 1})", R"({"pos":21,"target":$A})", "Alpha\n{A}Beta target\n{X}Gamma",
       "See here.", 24},
      {"a selection covering the target paragraph's start keeps the anchor", true, 2, 8,
       R"({"story": $S, "para": 1})", R"({"pos":2,"target":$A})", "Al{X}{A}ta target\nGamma", "See here.", 5},
      {"the same selection made backwards", true, 8, 2, R"({"story": $S, "para": 1})",
       R"({"pos":2,"target":$A})", "Al{X}{A}ta target\nGamma", "See here.", 5},
      {"a selected word is replaced", false, 8, 4, R"({"paragraph": "Gamma", "format": "Page Number"})",
       R"({"pos":4,"target":$A})", "Alpha\nBeta target\n{A}Gamma", "See {X}.", 7},
      {"a selection ending where the anchor goes keeps its end", true, 3, 6, R"({"story": $S, "para": 1})",
       R"({"pos":3,"target":$A})", "Alp{X}{A}Beta target\nGamma", "See here.", 6},
  };
  for (const Case& c : cases) {
    XrefDoc x = xref_document();
    const std::string S = std::to_string(x.target_story);
    const std::string A = std::to_string((x.target_story << 24) | 1);
    auto fill = [&](std::string s) {
      for (auto [from, to] : {std::pair{std::string("$S"), S}, std::pair{first_anchor, A}})
        for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, from.size(), to);
      return s;
    };
    select(x.engine, c.in_target_story ? x.target_story : x.other_story, c.anchor, c.focus);
    EXPECT_EQ(run(x.engine, "xref.insert", fill(c.args)), fill(c.result)) << c.name;
    EXPECT_EQ(xref_text_of(x.engine, x.target_story), c.target_text) << c.name;
    EXPECT_EQ(xref_text_of(x.engine, x.other_story), c.other_text) << c.name;
    const TextSelection& caret = *x.engine.active_slot()->selection.text;
    EXPECT_EQ(caret.anchor, c.caret) << c.name;
    EXPECT_EQ(caret.focus, c.caret) << c.name;
    const std::vector<std::string> texts = source_texts(x.engine);
    ASSERT_EQ(texts.size(), 1u) << c.name;
    EXPECT_NE(texts[0], "??") << c.name;
    EXPECT_TRUE(validate_document(doc_of(x.engine)).has_value()) << c.name;
    ASSERT_TRUE(run_command(x.engine, "edit.undo", test::parse("{}"))) << c.name;  // one step
    EXPECT_EQ(xref_text_of(x.engine, x.target_story), "Alpha\nBeta target\nGamma") << c.name;
    EXPECT_EQ(xref_text_of(x.engine, x.other_story), "See here.") << c.name;
  }
}

TEST(CrossReference, InsertErrorsLeaveTheDocumentAsItWas) {
  XrefDoc x = xref_document();
  const std::string S = std::to_string(x.target_story);
  select(x.engine, x.other_story, 4, 4);
  const std::pair<std::string, std::string> cases[] = {
      {R"({"anchor": 999})", "no anchor 999"},
      {R"({"paragraph": "nowhere"})", "no paragraph contains `nowhere`"},
      {R"({"story": )" + S + "}", "give `anchor`, `paragraph` or `story` + `para`"},
      {R"({"anchor": "1", "para": 0})", "give `anchor`, `paragraph` or `story` + `para`"},
      {R"({"story": 4242, "para": 0})", "no such story"},
      {R"({"story": )" + S + R"(, "para": 3})", "no such paragraph"},
      {R"({"paragraph": "target", "format": "Nope"})", "no cross-reference format `Nope`"},
  };
  const Shared<Document> before = x.engine.active_slot()->document;
  const std::uint64_t revision = x.engine.active_slot()->revision;
  for (const auto& [args, message] : cases) {
    EXPECT_EQ(run(x.engine, "xref.insert", args), "invalid parameters for `xref.insert`: " + message) << args;
    EXPECT_TRUE(same(x.engine.active_slot()->document, before)) << args;
    EXPECT_EQ(x.engine.active_slot()->revision, revision) << args;
  }
  // The caret's story is looked up last: the resolver's anchor is dropped too.
  select(x.engine, 777, 0, 0);
  EXPECT_EQ(run(x.engine, "xref.insert", R"({"paragraph": "target"})"), "no such story 777");
  EXPECT_TRUE(same(x.engine.active_slot()->document, before));

  x.engine.active_slot()->selection.text->ref = text_ref_cell(x.target_story, 1, 0, 0);
  EXPECT_EQ(run(x.engine, "xref.insert", R"({"paragraph": "target"})"),
            "command `xref.insert` is not available right now: cross-references go in story text (not table "
            "cells or footnotes yet)");
  x.engine.active_slot()->selection.text.reset();
  EXPECT_EQ(run(x.engine, "anchor.create", R"({"name": "a"})"),
            "command `anchor.create` is not available right now: no text insertion point");
}

TEST(CrossReference, ShowsQuestionMarksOnceTheAnchorIsGoneAndReusesAnchors) {
  XrefDoc x = xref_document();
  select(x.engine, x.other_story, 4, 4);
  ASSERT_EQ(run(x.engine, "xref.insert", R"({"paragraph": "Beta"})").substr(0, 8), R"({"pos":4)");
  // A second reference to the same paragraph reuses its anchor.
  select(x.engine, x.other_story, 0, 0);
  ASSERT_TRUE(run_command(x.engine, "xref.insert", test::parse(R"({"paragraph": "target"})")));
  EXPECT_EQ(xref_text_of(x.engine, x.target_story), "Alpha\n{A}Beta target\nGamma");
  EXPECT_EQ(xref_text_of(x.engine, x.other_story), "{X}See {X}here.");
  std::vector<std::string> texts = source_texts(x.engine);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("Beta target"), std::string::npos) << texts[0];
  EXPECT_EQ(texts[0], texts[1]);

  // Deleting the anchor's marker leaves both references pointing at nothing.
  ASSERT_EQ(run(x.engine, "spelling.change",
                R"({"story": )" + std::to_string(x.target_story) + R"(, "start": 6, "end": 9})"),
            "null");
  EXPECT_EQ(source_texts(x.engine), (std::vector<std::string>{"??", "??"}));
  EXPECT_EQ(run(x.engine, "anchor.list"), "[]");
  EXPECT_TRUE(validate_document(doc_of(x.engine)).has_value());
}

TEST(CrossReference, ReplacingTheTargetParagraphKeepsItsAnchor) {
  XrefDoc x = xref_document();
  select(x.engine, x.other_story, 4, 4);
  ASSERT_TRUE(run_command(x.engine, "xref.insert", test::parse(R"({"paragraph": "target"})")));
  // A selection in "Gamma": each of its ends follows the text.
  select(x.engine, x.target_story, 21, 26);
  EXPECT_EQ(run(x.engine, "find.change", R"({"find": "Alpha\\n.Beta", "change": "X", "grep": true})"),
            R"({"count":1})");
  EXPECT_EQ(xref_text_of(x.engine, x.target_story), "X{A} target\nGamma");
  const TextSelection& sel = *x.engine.active_slot()->selection.text;
  EXPECT_EQ(sel.anchor, 12u);
  EXPECT_EQ(sel.focus, 17u);
  const std::vector<std::string> texts = source_texts(x.engine);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0], "??");
  EXPECT_TRUE(validate_document(doc_of(x.engine)).has_value());

  // An anchor nothing points at is replaced with the text.
  select(x.engine, x.other_story, 0, 0);
  ASSERT_TRUE(run_command(x.engine, "anchor.create", test::parse(R"({"name": "loose"})")));
  EXPECT_EQ(run(x.engine, "find.change", R"({"find": ".See", "change": "Look", "grep": true})"),
            R"({"count":1})");
  EXPECT_EQ(xref_text_of(x.engine, x.other_story), "Look {X}here.");
  EXPECT_TRUE(validate_document(doc_of(x.engine)).has_value());
}

TEST(TextAnchor, CreateAndList) {
  XrefDoc x = xref_document();
  const std::string S = std::to_string(x.target_story);
  const std::string first = std::to_string((x.target_story << 24) | 1);
  const std::string second = std::to_string((x.target_story << 24) | 2);
  // A backwards selection: the anchor goes in at its start, the caret after it.
  select(x.engine, x.target_story, 10, 6);
  EXPECT_EQ(run(x.engine, "anchor.create", R"({"name": ""})"), R"({"id":)" + first + "}");
  EXPECT_EQ(xref_text_of(x.engine, x.target_story), "Alpha\n{A}Beta target\nGamma");
  EXPECT_EQ(x.engine.active_slot()->selection.text->focus, 9u);
  EXPECT_EQ(x.engine.active_slot()->selection.text->anchor, 9u);
  // A forwards one collapses after the selected text.
  select(x.engine, x.target_story, 0, 5);
  EXPECT_EQ(run(x.engine, "anchor.create", R"({"name": " top "})"), R"({"id":)" + second + "}");
  EXPECT_EQ(xref_text_of(x.engine, x.target_story), "{A}Alpha\n{A}Beta target\nGamma");
  EXPECT_EQ(x.engine.active_slot()->selection.text->anchor, 8u);
  EXPECT_EQ(run(x.engine, "anchor.create", "{}"), "invalid parameters for `anchor.create`: missing name");

  auto list = run_command(x.engine, "anchor.list", test::parse("{}"));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->as_array().size(), 2u);
  const json::Value& top = list->as_array()[0];
  EXPECT_EQ(top.find("name")->as_string(), " top ");
  EXPECT_EQ(top.find("pos")->as_u64(), 0u);
  EXPECT_EQ(top.find("story")->as_u64(), x.target_story);
  const json::Value* page = top.find("page");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->is_string() && page->as_string() == "1") << test::compact(*list);
  EXPECT_EQ(list->as_array()[1].find("pos")->as_u64(), 9u);
  EXPECT_TRUE(validate_document(doc_of(x.engine)).has_value());
}

TEST(CrossReference, FormatsAreDefinedAndAssignedByName) {
  XrefDoc x = xref_document();
  auto formats = run_command(x.engine, "xref.formats", test::parse("{}"));
  ASSERT_TRUE(formats);
  const std::size_t count = formats->as_array().size();
  EXPECT_EQ(count, 11u);
  const std::string second = formats->as_array()[1].find("name")->as_string();
  EXPECT_EQ(
      run(x.engine, "xref.defineFormat", R"({"name": ")" + second + R"(", "definition": "<pageNum />"})"),
      "null");
  EXPECT_EQ(run(x.engine, "xref.defineFormat", R"({"name": "Mine", "definition": ""})"), "null");
  formats = run_command(x.engine, "xref.formats", test::parse("{}"));
  ASSERT_EQ(formats->as_array().size(), count + 1);
  EXPECT_EQ(formats->as_array()[1].find("definition")->as_string(), "<pageNum />");  // kept its place
  EXPECT_EQ(formats->as_array()[count].find("name")->as_string(), "Mine");
  EXPECT_EQ(run(x.engine, "xref.defineFormat", R"({"name": "x"})"),
            "invalid parameters for `xref.defineFormat`: missing definition");

  select(x.engine, x.other_story, 4, 4);
  ASSERT_TRUE(run_command(x.engine, "xref.insert", test::parse(R"({"paragraph": "Gamma"})")));
  const std::string S = std::to_string(x.other_story);
  const std::uint64_t story_rev = test::story_of(x.engine, x.other_story).rev;
  const std::pair<std::string, std::string> cases[] = {
      {R"({"index": 0, "format": "Mine"})", "invalid parameters for `xref.setFormat`: missing story"},
      {R"({"story": )" + S + R"(, "format": "Mine"})",
       "invalid parameters for `xref.setFormat`: missing index"},
      {R"({"story": )" + S + R"(, "index": 0})", "invalid parameters for `xref.setFormat`: missing format"},
      {R"({"story": 4242, "index": 0, "format": "Nope"})",
       "invalid parameters for `xref.setFormat`: no cross-reference format `Nope`"},
      {R"({"story": 4242, "index": 0, "format": "Mine"})", "no such story 4242"},
      {R"({"story": )" + S + R"(, "index": 1, "format": "Mine"})",
       "invalid parameters for `xref.setFormat`: no such cross-reference"},
      {R"({"story": )" + S + R"(, "index": 0, "format": "Mine"})", "null"},
  };
  for (const auto& [args, expected] : cases)
    EXPECT_EQ(run(x.engine, "xref.setFormat", args), expected) << args;
  EXPECT_EQ(test::story_of(x.engine, x.other_story).xrefs[0]->format, "Mine");
  EXPECT_EQ(test::story_of(x.engine, x.other_story).rev, story_rev + 1);
  EXPECT_EQ(source_texts(x.engine), std::vector<std::string>{""});  // the empty definition shows nothing
  EXPECT_TRUE(validate_document(doc_of(x.engine)).has_value());
}

}  // namespace
}  // namespace pm
