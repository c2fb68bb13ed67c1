// The registry rows of the layout, guide, liquid-layout and preferences
// families: ids in registry order, titles, menus, shortcuts, help texts,
// availability and flags, against the catalogue text users see.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"

namespace pm {
namespace {

struct Row {
  std::string_view id, title, menu, shortcut, available;
  bool changes_state, edits_document;
  std::string_view help;
};

// Menu paths joined by " > "; "" for no shortcut.
constexpr Row kRows[] = {
    {"liquid.pageRule", "Liquid Page Rule", "Layout > Liquid Layout", "", "require_document", true, true,
     "{rule: off|scale|reCenter|guideBased|objectBased, pages?: [1-based] (default: all)}"},
    {"liquid.object", "Object Liquid Settings", "", "", "require_selection", true, true,
     "{ids?, resizeWidth?, resizeHeight?, pinTop?, pinBottom?, pinLeft?, pinRight?} — for object-based "
     "pages"},
    {"guide.liquid", "Convert to Liquid Guide", "", "", "require_document", true, true,
     "{spread?, page, index, on?: bool (default true)}"},
    {"layout.createAlternate", "Create Alternate Layout…", "Layout", "", "require_document", true, true,
     "{name, width, height, rule?: page rule for the copies (default: keep each page's)} — every page copied "
     "after the last at the new size (a new section marked `name`), objects following the liquid rules"},
    {"layout.pages.insert", "Insert Pages…", "Layout > Pages", "Cmd+Shift+P", "require_document", true, true,
     "{count?: 1, after?: page index (default: last), parent?: \"A\"|null}"},
    {"layout.rotateSpreadView", "Rotate Spread", "", "", "require_document", true, true,
     "{spread?: index (0), angle: 90 (clockwise) | -90 | 180 | 0 (clear)} — turn one spread on screen "
     "(output is unaffected)"},
    {"layout.pages.delete", "Delete Pages", "Layout > Pages", "", "require_document", true, true,
     "{pages: [index]}"},
    {"layout.pages.move", "Move Pages…", "Layout > Pages", "", "require_document", true, true, "{from, to}"},
    {"layout.pages.duplicateSpread", "Duplicate Spread", "Layout > Pages", "", "require_document", true, true,
     "{spread}"},
    {"layout.pages.applyParent", "Apply Parent to Pages…", "Layout > Pages", "", "require_document", true,
     true, "{pages: [index], parent: \"A\"|null}"},
    {"layout.parents.new", "New Parent…", "Layout > Pages", "", "require_document", true, true,
     "{prefix?, name?: \"Parent\"}"},
    {"layout.parents.edit", "Edit Parents", "", "", "require_document", true, false,
     "{on: bool} — show parent spreads on the canvas"},
    {"layout.marginsAndColumns", "Margins and Columns…", "Layout", "", "require_document", true, true,
     "{pages?: [index] (default all), margins?: number|{top,bottom,inside,outside}, columns?, gutter?, "
     "adjustLayout?: bool (objects follow the margins)}"},
    {"layout.documentSetup", "Document Setup…", "File", "Cmd+Alt+P", "require_document", true, true,
     "{width?, height?, pages?: count, startPage?: n, facingPages?, binding?: leftToRight|rightToLeft, "
     "intent?: print|web|mobile, bleed?, slug?: n | [top, bottom, inside, outside], adjustLayout?: bool "
     "(objects follow the new page size)} → the document setup"},
    {"layout.pages.toSpread", "Add Page to Spread", "Layout > Pages", "", "require_document", true, true,
     "{page (1-based), spread (0-based)} — the page joins that spread (up to 10 pages; the spread stops "
     "shuffling)"},
    {"layout.spreadShuffle", "Allow Selected Spread to Shuffle", "Layout > Pages", "", "require_document",
     true, true,
     "{spread (0-based), allow: bool} — off keeps the spread's pages together when pages are added or "
     "removed"},
    {"layout.pageSize", "Page Size", "", "", "require_document", true, true,
     "{pages: [1-based page numbers], width?, height?, preset?: \"A4\"|\"Letter\"|…} — pages of their own "
     "size (Page tool); objects on the pages keep their place on them"},
    {"layout.section", "Numbering & Section Options…", "Layout", "", "require_document", true, true,
     "{page (1-based; starts a section there), startNumber?: n|null (continue), style?: "
     "arabic|upperRoman|lowerRoman|upperLetters|lowerLetters, prefix?, includePrefix?, marker?, remove?: "
     "bool}"},
    {"layer.move", "Move Layer", "", "", "require_document", true, true,
     "{id, to: index (0 = top/frontmost)}"},
    {"layer.selectItems", "Select All on Layer", "", "", "require_document", true, false, "{id}"},
    {"layer.new", "New Layer…", "", "", "require_document", true, true, "{name?}"},
    {"layer.set", "Layer Options…", "", "", "require_document", true, true,
     "{id, name?, visible?, locked?, printable?, color?: [r,g,b]}"},
    {"layer.delete", "Delete Layer", "", "", "require_document", true, true, "{id}"},
    {"layer.merge", "Merge Layers", "", "", "require_document", true, true,
     "{ids: [layer ids], into?: layer id (default: the first)} — their objects move to `into`, the other "
     "layers are deleted"},
    {"layer.deleteUnused", "Delete Unused Layers", "", "", "require_document", true, true,
     "{} — layers without objects (one layer always stays)"},
    {"layer.others", "Hide/Lock Others", "", "", "require_document", true, true,
     "{id, hide?: bool, lock?: bool, show?: true (Show All Layers), unlock?: true (Unlock All Layers)} — "
     "Hide Others / Lock Others act on every layer but `id`"},
    {"layer.activate", "Set Active Layer", "", "", "require_document", true, false, "{id}"},
    {"layout.overrideParentItems", "Override All Parent Page Items", "Layout > Pages", "Cmd+Alt+Shift+L",
     "require_document", true, true,
     "{page (0-based), ids?: parent items (default: all on the page's parent page)} → {ids} the page's "
     "editable copies"},
    {"layout.removeOverrides", "Remove All Local Overrides", "Layout > Pages", "", "require_document", true,
     true, "{page (0-based)} — deletes the page's overridden copies; the parent items show again"},
    {"layout.detachAll", "Detach All Objects from Parent", "Layout > Pages", "", "require_document", true,
     true, "{page (0-based)} — the page's overridden copies become ordinary items"},
    {"edit.transparencyBlendSpace", "Transparency Blend Space", "Edit > Transparency Blend Space", "",
     "require_document", true, true,
     "{space: cmyk|rgb} — the colour space transparency is composited in for output"},
    {"prefs.set", "Preferences", "", "", "always_available", true, false,
     "{showHiddenCharacters?, typographersQuotes?, polygonSides?, starInset?, scaleStrokes?, "
     "dimensionsIncludeStroke?, transformationsAreTotals?, absolutePageNumbers?, highlightHj?, "
     "highlightKeeps?, highlightCustomTracking?, highlightSubstitutedFonts?, richBlackOutput?, "
     "favoriteFonts?: [family], showFontNamesInEnglish?} → all application preferences"},
    {"document.preferences", "Document Preferences", "", "", "require_document", true, true,
     "{horizontalUnits?, verticalUnits?: points|picas|inches|millimeters|…, keyboardIncrement? (pt), "
     "baselineGrid?: {start, increment, relativeTo, color, viewThreshold}, grid?: {horizontal, vertical, "
     "subdivisions, color, inBack}, pasteboard?: [h, v], marginColor?, columnColor?, bleedColor?, "
     "slugColor?: [r, g, b], advancedType?: {superscriptSize, superscriptPosition, subscriptSize, "
     "subscriptPosition} (%), overprintBlack?, glyphFallback? (draw characters the font lacks from fallback "
     "fonts; off: as the font's missing-glyph box)} → those settings"},
    {"guide.add", "New Guide", "", "", "require_document", true, true,
     "{orientation: horizontal|vertical, position (spread coordinate), spread?, page? (index in the spread; "
     "default: the page under `at` or the position), at? (the other coordinate), spreadGuide?: bool} → "
     "{page, index}"},
    {"guide.move", "Move Guide", "", "", "require_document", true, true, "{spread?, page, index, position}"},
    {"guide.delete", "Delete Guide", "", "", "require_document", true, true, "{spread?, page, index}"},
    {"guide.deleteAll", "Delete All Guides on Spread", "View > Grids & Guides", "", "require_document", true,
     true, "{spread?}"},
    {"guide.list", "Guides", "", "", "require_document", false, false,
     "{spread?} → [{page, index, orientation, position, spread}]"},
    {"layout.createGuides", "Create Guides…", "Layout", "", "require_document", true, true,
     "{rows?: 0, columns?: 0, rowGutter?: 12, columnGutter?: 12, fitTo?: margins|page, removeExisting?: "
     "false, spread?, page? (index in the spread; default all pages)}"},
};

std::string joined_menu(const CommandSpec& spec) {
  std::string out;
  for (std::string_view part : spec.menu) {
    if (!out.empty()) out += " > ";
    out += part;
  }
  return out;
}

TEST(LayoutRegistry, RowsAreExactAndContiguousInRegistryOrder) {
  const auto registry = command_registry();
  // The four blocks stand where the registry puts them, each contiguous.
  const std::vector<std::pair<std::size_t, std::size_t>> blocks = {{0, 4}, {4, 33}, {33, 39}};
  for (auto [from, to] : blocks) {
    const CommandSpec* first = find_command(kRows[from].id);
    ASSERT_NE(first, nullptr) << kRows[from].id;
    const std::size_t at = static_cast<std::size_t>(first - registry.data());
    for (std::size_t i = from; i < to; ++i) {
      ASSERT_LT(at + i - from, registry.size());
      EXPECT_EQ(registry[at + i - from].id, kRows[i].id);
    }
  }
  Engine none = engine_new();
  Engine open = test::engine_with(command_registry());
  for (const Row& row : kRows) {
    const CommandSpec* spec = find_command(row.id);
    ASSERT_NE(spec, nullptr) << row.id;
    EXPECT_EQ(spec->title, row.title) << row.id;
    EXPECT_EQ(joined_menu(*spec), row.menu) << row.id;
    EXPECT_EQ(spec->shortcut.value_or(""), row.shortcut) << row.id;
    EXPECT_EQ(spec->help, row.help) << row.id;
    EXPECT_EQ(spec->changes_state, row.changes_state) << row.id;
    EXPECT_EQ(spec->edits_document, row.edits_document) << row.id;
    const auto closed = spec->available(none);
    const auto opened = spec->available(open);
    if (row.available == "always_available") {
      EXPECT_TRUE(closed.has_value()) << row.id;
    } else {
      ASSERT_FALSE(closed.has_value()) << row.id;
      EXPECT_EQ(closed.error().message, "no document open") << row.id;
    }
    if (row.available == "require_selection") {
      ASSERT_FALSE(opened.has_value()) << row.id;
      EXPECT_EQ(opened.error().message, "nothing selected") << row.id;
    } else {
      EXPECT_TRUE(opened.has_value()) << row.id;
    }
  }
}

TEST(LayoutRegistry, SlotOnlyCommandsMakeNoUndoStepAndQueriesNoJournal) {
  Engine engine = test::engine_with(command_registry());
  const Id layer = engine.active_slot()->document->layers.front().id;
  for (const auto& [id, args] : std::vector<std::pair<std::string_view, json::Value>>{
           {"layout.parents.edit", test::obj({})},
           {"layer.selectItems", test::obj({{"id", json::Value(layer)}})},
           {"layer.activate", test::obj({{"id", json::Value(layer)}})},
           {"prefs.set", test::obj({{"showHiddenCharacters", json::Value(true)}})},
           {"guide.list", test::obj({})}}) {
    const std::size_t journal = engine.journal.size();
    ASSERT_TRUE(run_command(engine, id, args).has_value()) << id;
    EXPECT_TRUE(engine.active_slot()->undo.empty()) << id;
    EXPECT_EQ(engine.journal.size(), journal + (id == "guide.list" ? 0 : 1)) << id;
  }
}

TEST(LayoutRegistry, EveryEditingCommandIsOneUndoStepLabelledWithItsTitle) {
  const std::pair<std::string_view, const char*> cases[] = {
      {"layout.pages.insert", "{}"},
      {"layout.rotateSpreadView", "{}"},
      {"layout.pages.delete", R"({"pages": [1]})"},
      {"layout.pages.move", R"({"from": 0, "to": 1})"},
      {"layout.pages.duplicateSpread", "{}"},
      {"layout.pages.applyParent", R"({"pages": [0], "parent": null})"},
      {"layout.parents.new", "{}"},
      {"layout.marginsAndColumns", R"({"margins": 20, "adjustLayout": true})"},
      {"layout.documentSetup", R"({"width": 500, "pages": 4})"},
      {"layout.pages.toSpread", R"({"page": 2, "spread": 0})"},
      {"layout.spreadShuffle", R"({"allow": false})"},
      {"layout.pageSize", R"({"pages": [1], "preset": "A5"})"},
      {"layout.section", R"({"page": 2, "startNumber": 3})"},
      {"layer.move", "LAYER"},
      {"layer.new", "{}"},
      {"layer.set", "LAYER"},
      {"layer.merge", "LAYERS"},
      {"layer.deleteUnused", "{}"},
      {"layer.others", "LAYER"},
      {"layout.overrideParentItems", R"({"page": 0})"},
      {"layout.removeOverrides", R"({"page": 0})"},
      {"layout.detachAll", R"({"page": 0})"},
      {"guide.add", R"({"orientation": "horizontal", "position": 40})"},
      {"guide.deleteAll", "{}"},
      {"layout.createGuides", R"({"rows": 3, "columns": 2})"},
      {"liquid.pageRule", R"({"rule": "scale"})"},
      {"liquid.object", "ITEMS"},
      {"layout.createAlternate", R"({"width": 300, "height": 400})"},
      {"edit.transparencyBlendSpace", R"({"space": "rgb"})"},
      {"document.preferences", R"({"keyboardIncrement": 2})"},
  };
  for (const auto& [id, text] : cases) {
    Engine engine = test::engine_with(command_registry());
    const Document& doc = *engine.active_slot()->document;
    const std::string layer = std::to_string(doc.layers.front().id);
    std::string args = text;
    if (args == "LAYER") args = "{\"id\": " + layer + "}";
    if (args == "LAYERS") args = "{\"ids\": [" + layer + "]}";
    if (args == "ITEMS") args = "{\"ids\": [" + std::to_string(test::item_ids(doc).front()) + "]}";
    auto r = run_command(engine, id, *json::parse(args));
    ASSERT_TRUE(r.has_value()) << id << " " << fmt_command_error(r.error());
    ASSERT_EQ(engine.active_slot()->undo.size(), 1u) << id;
    EXPECT_EQ(engine.active_slot()->undo.back().label, find_command(id)->title) << id;
    // Undo gives back the document as it was.
    ASSERT_TRUE(run_command(engine, "edit.undo", json::Value()).has_value()) << id;
    EXPECT_TRUE(engine.active_slot()->undo.empty()) << id;
  }
}

}  // namespace
}  // namespace pm
