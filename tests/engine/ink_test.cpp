// Colour groups and the ink manager.

#include <gtest/gtest.h>

#include "engine/cmd/style/color_rows.h"
#include "engine/cmd/style/ink_commands.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;

std::span<const CommandSpec> rows() {
  static const std::vector<CommandSpec> r = color_style_rows();
  return r;
}

const Document& doc_of(const Engine& e) { return *e.active_slot()->document; }

Swatch spot(std::string name) {
  return Swatch{std::move(name), SwatchColor{Rgb{1, 0, 0}, ColorType::Spot}, false, true, false};
}

Document swatch_document() {
  Document doc = test::sample_document();
  for (const char* n : {"A", "B", "C", "D"}) doc.swatches.push_back(spot(n));
  doc.swatches.push_back(new_color_swatch("P", Rgb{0, 1, 0}));
  doc.swatches.push_back(Swatch{"T", SwatchTint{"A", 0.5f}, false, true, false});
  return doc;
}

std::vector<std::string> groups_of(const Engine& e) {
  std::vector<std::string> out;
  for (const ColorGroup& g : doc_of(e).colorGroups) {
    std::string line = g.name + ":";
    for (const std::string& s : g.swatches) line += " " + s;
    out.push_back(line);
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(ColorGroups, NewGroupNamesAndMembers) {
  Engine e = test::engine_with(rows(), swatch_document());
  EXPECT_EQ(run(e, "swatch.newColorGroup"), R"({"name":"Color Group 1"})");
  EXPECT_EQ(run(e, "swatch.newColorGroup", R"({"name": "Color Group 3", "swatches": ["A", "B"]})"),
            R"({"name":"Color Group 3"})");
  EXPECT_EQ(run(e, "swatch.newColorGroup", R"({"swatches": ["B", 4, "C"]})"), R"({"name":"Color Group 2"})");
  EXPECT_EQ(run(e, "swatch.newColorGroup", R"({"name": "color group 1"})"), R"({"name":"color group 1"})");
  EXPECT_EQ(groups_of(e),
            (Lines{"Color Group 1:", "Color Group 3: A", "Color Group 2: B C", "color group 1:"}));

  const std::uint64_t rev = e.active_slot()->revision;
  EXPECT_EQ(run(e, "swatch.newColorGroup", R"({"name": "Color Group 1"})"),
            "invalid parameters for `swatch.newColorGroup`: a group named `Color Group 1` exists");
  EXPECT_EQ(run(e, "swatch.newColorGroup", R"({"name": "X", "swatches": ["D", "[Black]"]})"),
            "invalid parameters for `swatch.newColorGroup`: `[Black]` can't go in a group");
  EXPECT_EQ(run(e, "swatch.newColorGroup", R"({"swatches": ["Nope"]})"),
            "invalid parameters for `swatch.newColorGroup`: `Nope` can't go in a group");
  EXPECT_EQ(e.active_slot()->revision, rev);
}

TEST(ColorGroups, MoveUngroupAndRename) {
  Engine e = test::engine_with(rows(), swatch_document());
  run(e, "swatch.newColorGroup", R"({"name": "G", "swatches": ["A", "B"]})");
  run(e, "swatch.newColorGroup", R"({"name": "H", "swatches": ["C"]})");
  EXPECT_EQ(run(e, "swatch.moveToGroup", R"({"swatches": ["A", "C", "Nope", "[Paper]"], "group": "G"})"),
            "null");
  EXPECT_EQ(groups_of(e), (Lines{"G: B A C", "H:"}));
  EXPECT_EQ(run(e, "swatch.moveToGroup", R"({"swatches": ["A"], "group": "Z"})"),
            "invalid parameters for `swatch.moveToGroup`: no color group `Z`");
  EXPECT_EQ(run(e, "swatch.moveToGroup", R"({"swatches": ["A"], "group": null})"), "null");
  EXPECT_EQ(run(e, "swatch.moveToGroup", R"({"swatches": ["B"]})"), "null");
  EXPECT_EQ(groups_of(e), (Lines{"G: C", "H:"}));

  EXPECT_EQ(run(e, "swatch.renameColorGroup", R"({"name": "G", "to": "  Heads\u3000 "})"), "null");
  EXPECT_EQ(groups_of(e), (Lines{"Heads: C", "H:"}));
  for (const char* args : {R"({"name": "Heads", "to": "Heads"})", R"({"name": "H", "to": " Heads "})"})
    EXPECT_EQ(run(e, "swatch.renameColorGroup", args),
              "invalid parameters for `swatch.renameColorGroup`: can't rename to `Heads`");
  EXPECT_EQ(run(e, "swatch.renameColorGroup", R"({"name": "H", "to": "   "})"),
            "invalid parameters for `swatch.renameColorGroup`: can't rename to ``");
  EXPECT_EQ(run(e, "swatch.renameColorGroup", R"({"name": "Q", "to": "R"})"),
            "invalid parameters for `swatch.renameColorGroup`: no color group `Q`");

  run(e, "swatch.newColorGroup", R"({"name": "H2"})");
  run(e, "swatch.renameColorGroup", R"({"name": "H2", "to": "X"})");
  EXPECT_EQ(run(e, "swatch.ungroupColorGroup", R"({"name": "Heads"})"), "null");
  EXPECT_EQ(groups_of(e), (Lines{"H:", "X:"}));
  EXPECT_EQ(run(e, "swatch.ungroupColorGroup", R"({"name": 3})"),
            "invalid parameters for `swatch.ungroupColorGroup`: no color group ``");
  EXPECT_EQ(doc_of(e).swatches.size(), swatch_document().swatches.size());
}

TEST(InkManager, OptionsAndList) {
  Engine e = test::engine_with(rows(), swatch_document());
  EXPECT_EQ(run(e, "ink.list"),
            R"({"allToProcess":false,"inks":[{"alias":null,"name":"A","process":false},)"
            R"({"alias":null,"name":"B","process":false},{"alias":null,"name":"C","process":false},)"
            R"({"alias":null,"name":"D","process":false}]})");
  EXPECT_EQ(run(e, "ink.options", R"({"ink": "A", "alias": "B"})"), "null");
  EXPECT_EQ(run(e, "ink.options", R"({"ink": "B", "alias": "C"})"), "null");
  EXPECT_EQ(run(e, "ink.options", R"({"ink": "C", "toProcess": true})"), "null");
  EXPECT_EQ(run(e, "ink.options", R"({"ink": "C", "toProcess": true})"), "null");
  EXPECT_EQ(doc_of(e).inks.toProcess, std::vector<std::string>{"C"});
  // A and B follow their aliases to C, which prints as process.
  EXPECT_EQ(run(e, "ink.list"),
            R"({"allToProcess":false,"inks":[{"alias":"B","name":"A","process":true},)"
            R"({"alias":"C","name":"B","process":true},{"alias":null,"name":"C","process":true},)"
            R"({"alias":null,"name":"D","process":false}]})");

  // A loop of aliases ends after eight steps.
  run(e, "ink.options", R"({"ink": "D", "alias": "A"})");
  run(e, "ink.options", R"({"ink": "A", "alias": "D"})");
  EXPECT_EQ(doc_of(e).inks.aliases.back(), (std::pair<std::string, std::string>{"A", "D"}));
  EXPECT_NE(run(e, "ink.list").find(R"({"alias":"A","name":"D","process":false})"), std::string::npos);
  EXPECT_EQ(run(e, "ink.options", R"({"ink": "A", "alias": null, "toProcess": false})"), "null");
  EXPECT_NE(run(e, "ink.list").find(R"({"alias":null,"name":"A","process":false})"), std::string::npos);

  const std::uint64_t rev = e.active_slot()->revision;
  struct Case {
    const char* args;
    const char* msg;
  };
  const Case cases[] = {
      {R"({"allToProcess": true, "ink": "P"})", "`P` isn't a spot ink"},
      {R"({"ink": "T"})", "`T` isn't a spot ink"},
      {R"({"ink": "A", "alias": "A"})", "can't alias to `A`"},
      {R"({"ink": "A", "alias": "P"})", "can't alias to `P`"},
      {R"({"ink": "A", "alias": "Nope"})", "can't alias to `Nope`"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run(e, "ink.options", c.args), std::string("invalid parameters for `ink.options`: ") + c.msg);
  EXPECT_EQ(e.active_slot()->revision, rev);
  EXPECT_FALSE(doc_of(e).inks.allToProcess);  // dropped with the failed edit

  // Without `ink`, only the flag changes.
  EXPECT_EQ(run(e, "ink.options", R"({"allToProcess": true, "toProcess": true, "alias": "B"})"), "null");
  EXPECT_TRUE(doc_of(e).inks.allToProcess);
  EXPECT_EQ(
      run(e, "ink.list").rfind(R"({"allToProcess":true,"inks":[{"alias":null,"name":"A","process":true})", 0),
      0u);
}

TEST(InkManager, OnlyTheOptionsRecordAnUndoStep) {
  Engine e = test::engine_with(rows(), swatch_document());
  const std::size_t undo = e.active_slot()->undo.size();
  run(e, "ink.list");
  EXPECT_EQ(e.active_slot()->undo.size(), undo);
  run(e, "ink.options", R"({"allToProcess": true})");
  ASSERT_EQ(e.active_slot()->undo.size(), undo + 1);
  EXPECT_EQ(e.active_slot()->undo.back().label, "Ink Manager");
  Engine none = test::engine_with(rows(), test::sample_document());
  EXPECT_EQ(run(none, "ink.list"), R"({"allToProcess":false,"inks":[]})");
}

}  // namespace
}  // namespace pm
