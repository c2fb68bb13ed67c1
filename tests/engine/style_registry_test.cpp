// The style family's registry rows against their golden table, byte for
// byte, and what the runner makes of their availability and flags.

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/availability.h"
#include "engine/cmd/shared/text_targets.h"
#include "engine/cmd/style/style_commands.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "text_fixtures.h"

namespace pm {
namespace {

struct GoldenRow {
  std::string_view id, title, help;
  Availability available;
  bool changes_state, edits_document;
};

// clang-format off
const GoldenRow kGolden[] = {
    {"style.compositeFont.list", "List Composite Fonts",
     R"h({} → composite font definitions)h",
     require_document, false, false},
    {"style.compositeFont.set", "Set Composite Font",
     R"h({name, entries: [{name?, characters?, family, style?, relativeSize?, horizontalScale?, verticalScale?, baselineShift?, scaleOption?}]} — replaces a composite font definition; empty characters selects the base entry)h",
     require_document, true, true},
    {"style.exportTag", "Export Tagging",
     R"h({style, character?: bool, tag?: p|h1…h6|blockquote|pre|li|… (span|em|strong|code|sup|sub… for characters; "" = automatic), class?} → the tagging)h",
     require_document, true, true},
    {"style.paragraph.apply", "Apply Paragraph Style",
     R"h({name, clearOverrides?: bool})h",
     require_text_or_frame, true, true},
    {"style.character.apply", "Apply Character Style",
     R"h({name})h",
     require_text_or_frame, true, true},
    {"style.paragraph.create", "New Paragraph Style…",
     R"h({name, basedOn?, nextStyle?, para?: {…}, chars?: {…}, fromSelection?: bool})h",
     require_document, true, true},
    {"style.paragraph.edit", "Paragraph Style Options…",
     R"h({name, rename?, basedOn?, nextStyle?, para?: {…}, chars?: {…}})h",
     require_document, true, true},
    {"style.paragraph.delete", "Delete Paragraph Style",
     R"h({name, replaceWith?})h",
     require_document, true, true},
    {"style.character.create", "New Character Style…",
     R"h({name, basedOn?, chars?: {…}})h",
     require_document, true, true},
    {"style.character.edit", "Character Style Options…",
     R"h({name, rename?, basedOn?, chars?})h",
     require_document, true, true},
    {"style.list", "List Styles",
     R"h({} → paragraph and character style names)h",
     require_document, false, false},
    {"style.object.apply", "Apply Object Style",
     R"h({name, ids?})h",
     require_selection, true, true},
    {"style.object.create", "New Object Style…",
     R"h({name, fromSelection?: true, fill?, paragraphStyle?})h",
     require_document, true, true},
    {"swatch.create", "New Color Swatch…",
     R"h({name?, color: "#rrggbb"|{c,m,y,k}(0..100)|[r,g,b], spot?: bool})h",
     require_document, true, true},
    {"object.gradient", "Gradient",
     R"h({kind?: linear|radial, stops?: [{location: 0–100, color: "#rrggbb"|{c,m,y,k}|[r,g,b], opacity?: 0–100, midpoint?: 13–87}], reverse?: bool, angle?: degrees, from?: [x,y], to?: [x,y] (spread coords: the Gradient Swatch tool's drag), ids?} → {swatch, kind, stops} — edits the fill's gradient (an unnamed gradient unless it equals a gradient swatch))h",
     require_selection, true, true},
    {"style.group", "Move to Group",
     R"h({kind: paragraph|character, names: [style names], group: "Heads" | "Heads/Display" | "" (out of any group)} — styles are named Group/Name; every use is renamed → {renamed: {old: new}})h",
     require_document, true, true},
    {"swatch.load", "Load Swatches…",
     R"h({path?|base64?, replace?: bool} — colour swatches from a swatch exchange (.ase) file; names already in the document are kept unless `replace` → {added, replaced})h",
     require_document, true, true},
    {"swatch.save", "Save Swatches for Exchange…",
     R"h({path?, names?: [swatch names] (default: all colour swatches)} → {base64} or writes `path` (.ase))h",
     require_document, true, false},
    {"object.color", "Apply Color",
     R"h({color: "#rrggbb"|{c,m,y,k}(0..100)|[r,g,b](0..255), target?: fill|stroke, ids?} — an unnamed colour (not in the Swatches panel until Add to Swatches) on the selection)h",
     require_selection, true, true},
    {"swatch.addToSwatches", "Add to Swatches",
     R"h({swatch?: name (default: the selection's fill), target?: fill|stroke, name?: new name} — makes an unnamed colour a swatch)h",
     require_document, true, true},
    {"swatch.addUnnamed", "Add Unnamed Colors",
     R"h({} — every unnamed colour used becomes a swatch)h",
     require_document, true, true},
    {"swatch.delete", "Delete Swatch",
     R"h({name})h",
     require_document, true, true},
    {"ink.list", "Ink Manager",
     R"h({} → {allToProcess, inks: [{name, process: bool (printed as process), alias?}]} — the spot inks)h",
     require_document, false, false},
    {"ink.options", "Ink Manager",
     R"h({allToProcess?: bool, ink?: spot swatch, toProcess?: bool, alias?: spot swatch | null} — output: spots to process, ink aliases)h",
     require_document, true, true},
    {"swatch.newColorGroup", "New Color Group",
     R"h({name?, swatches?: [names]} — a Swatches panel folder (the swatches move into it) → {name})h",
     require_document, true, true},
    {"swatch.moveToGroup", "Move to Color Group",
     R"h({swatches: [names], group: name | null (top level)})h",
     require_document, true, true},
    {"swatch.ungroupColorGroup", "Ungroup Color Group",
     R"h({name} — its swatches go back to the top level)h",
     require_document, true, true},
    {"swatch.renameColorGroup", "Color Group Options",
     R"h({name, to})h",
     require_document, true, true},
};
// clang-format on

// The rows another table of the family supplies; until they exist they are
// simply absent from the list.
bool is_colour_row(std::string_view id) {
  return id.starts_with("swatch.") || id.starts_with("ink.") || id.starts_with("object.") ||
         id.starts_with("style.compositeFont.") || id == "style.exportTag";
}

TEST(StyleRegistry, RowsEqualTheGoldenTableByteForByte) {
  const std::vector<CommandSpec> rows = register_style_commands();
  std::vector<std::string_view> expected_ids, ids;
  for (const GoldenRow& g : kGolden) {
    auto row = std::find_if(rows.begin(), rows.end(), [&](const CommandSpec& s) { return s.id == g.id; });
    if (row == rows.end()) {
      EXPECT_TRUE(is_colour_row(g.id)) << g.id << " is missing";
      continue;
    }
    expected_ids.push_back(g.id);
    EXPECT_EQ(row->title, g.title) << g.id;
    EXPECT_EQ(row->help, g.help) << g.id;
    EXPECT_TRUE(row->menu.empty()) << g.id;
    EXPECT_FALSE(row->shortcut.has_value()) << g.id;
    EXPECT_EQ(row->available, g.available) << g.id;
    EXPECT_EQ(row->changes_state, g.changes_state) << g.id;
    EXPECT_EQ(row->edits_document, g.edits_document) << g.id;
    EXPECT_NE(row->run, nullptr) << g.id;
  }
  for (const CommandSpec& s : rows) ids.push_back(s.id);
  EXPECT_EQ(ids, expected_ids);  // the golden order, nothing else
  if (rows.size() < std::size(kGolden))
    GTEST_LOG_(INFO) << (std::size(kGolden) - rows.size()) << " colour rows not built yet";
}

TEST(StyleRegistry, AllTwentyEightRowsInOrderOnceBothTablesExist) {
  const std::vector<CommandSpec> rows = register_style_commands();
  if (rows.size() < std::size(kGolden)) GTEST_SKIP() << "colour rows not all built yet";
  ASSERT_EQ(rows.size(), std::size(kGolden));
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].id, kGolden[i].id) << i;
}

TEST(StyleRegistry, AvailabilityThroughTheRunner) {
  Engine empty = engine_new();
  // Every row the family registers, not a copy of them.
  for (const CommandSpec& row : register_style_commands()) {
    ASSERT_TRUE(find_command(row.id)) << row.id;
    EXPECT_EQ(test::run(empty, row.id), std::string("command `") + std::string(row.id) +
                                            "` is not available right now: no document open");
  }
  test::TextDoc t = test::text_document("abc");
  Engine engine = test::engine_with(test::text_command_table(), t.doc);
  DocSlot& slot = *engine.active_slot();
  slot.selection.text = TextSelection{t.frame, text_ref_story(t.story), 1, 1};
  EXPECT_EQ(test::run(engine, "style.object.apply", R"({"name": "[None]"})"),
            "command `style.object.apply` is not available right now: nothing selected");
  EXPECT_EQ(test::run(engine, "style.object.apply",
                      R"({"name": "[None]", "ids": [)" + std::to_string(t.empty_frame) + "]}"),
            "null");
  EXPECT_EQ(test::run(engine, "style.paragraph.apply", R"({"name": "[Basic Paragraph]"})"), "null");
  slot.selection = Selection{};
  slot.selection.items = {t.empty_frame};
  EXPECT_EQ(test::run(engine, "style.paragraph.apply", R"({"name": "[Basic Paragraph]"})"),
            "command `style.paragraph.apply` is not available right now: select text or a text frame");
  slot.selection.items = {t.frame};
  EXPECT_EQ(test::run(engine, "style.paragraph.apply", R"({"name": "[Basic Paragraph]"})"), "null");
  EXPECT_EQ(test::run(engine, "Style.list"), "unknown command `Style.list`");
}

// A row that says it leaves the document alone does, whatever it is given:
// no new version, no undo step (the runner trusts the flag).
TEST(StyleRegistry, RowsThatEditNoDocumentLeaveItAsItWas) {
  Engine engine = test::engine_with(command_registry());
  ASSERT_TRUE(run_command(engine, "file.newSample", json::Object{}));
  std::size_t walked = 0;
  for (const CommandSpec& row : register_style_commands()) {
    if (row.edits_document) continue;
    ++walked;
    for (const char* args : {"{}", R"({"name": "Body"})"}) {
      const Shared<Document> before = engine.active_slot()->document;
      const std::size_t steps = engine.active_slot()->undo.size();
      (void)run_command(engine, row.id, *json::parse(args));
      EXPECT_TRUE(same(engine.active_slot()->document, before)) << row.id << " " << args;
      EXPECT_EQ(engine.active_slot()->undo.size(), steps) << row.id << " " << args;
    }
  }
  EXPECT_GT(walked, 0u);
}

}  // namespace
}  // namespace pm
