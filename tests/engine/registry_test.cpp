// The registry's order and look-up, the availability checks and the
// command targets.

#include "engine/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "engine/availability.h"
#include "engine_fixtures.h"

namespace pm {
namespace {

TEST(Registry, HoldsTheBuiltEntriesInOrderWithDistinctIds) {
  // Each family adds its rows here as it is built.
  const std::vector<std::string_view> expected = {"file.new",
                                                  "file.newSample",
                                                  "file.presets",
                                                  "file.open",
                                                  "file.openBytes",
                                                  "file.save",
                                                  "file.saveAs",
                                                  "file.saveACopy",
                                                  "file.revert",
                                                  "file.recovery.list",
                                                  "file.recovery.save",
                                                  "file.recovery.open",
                                                  "file.serialize",
                                                  "file.close",
                                                  "file.activate",
                                                  "snippet.export",
                                                  "place.styles",
                                                  "snippet.place",
                                                  "place.load",
                                                  "place.drop",
                                                  "file.place",
                                                  "file.exportIdml",
                                                  "file.openIdml",
                                                  "file.exportPdf",
                                                  "file.exportEpub",
                                                  "file.exportFixedEpub",
                                                  "file.printBooklet",
                                                  "file.exportHtml",
                                                  "file.exportText",
                                                  "edit.undo",
                                                  "edit.redo",
                                                  "selection.set",
                                                  "selection.toggle",
                                                  "edit.selectAll",
                                                  "edit.deselectAll",
                                                  "edit.clear",
                                                  "edit.copy",
                                                  "edit.cut",
                                                  "edit.pasteWithoutFormatting",
                                                  "edit.paste",
                                                  "edit.pasteInto",
                                                  "edit.pasteInPlace",
                                                  "edit.duplicate",
                                                  "endnote.insert",
                                                  "endnote.edit",
                                                  "endnote.delete",
                                                  "endnote.list",
                                                  "endnote.options",
                                                  "note.new",
                                                  "note.edit",
                                                  "note.delete",
                                                  "note.convertToText",
                                                  "note.list",
                                                  "frame.create",
                                                  "line.create",
                                                  "transform.move",
                                                  "transform.resize",
                                                  "transform.rotate",
                                                  "transform.scale",
                                                  "transform.again",
                                                  "transform.clear",
                                                  "transform.shear",
                                                  "object.matchAttributes",
                                                  "transform.flip",
                                                  "transform.set",
                                                  "transform.info",
                                                  "object.arrange",
                                                  "object.bringToFront",
                                                  "object.bringForward",
                                                  "object.sendBackward",
                                                  "object.sendToBack",
                                                  "object.group",
                                                  "object.ungroup",
                                                  "object.lock",
                                                  "object.unlockAll",
                                                  "object.hide",
                                                  "object.showAll",
                                                  "object.setFlags",
                                                  "object.fill",
                                                  "object.stroke",
                                                  "object.opacity",
                                                  "object.dropShadow",
                                                  "object.innerShadow",
                                                  "object.outerGlow",
                                                  "object.exportOptions",
                                                  "object.innerGlow",
                                                  "object.bevel",
                                                  "object.satin",
                                                  "object.directionalFeather",
                                                  "object.feather",
                                                  "object.content",
                                                  "object.textFrameOptions",
                                                  "object.cornerOptions",
                                                  "object.textWrap",
                                                  "object.fit",
                                                  "object.fittingOptions",
                                                  "object.rename",
                                                  "edit.stepAndRepeat",
                                                  "path.create",
                                                  "path.appendAnchor",
                                                  "path.close",
                                                  "path.moveAnchors",
                                                  "object.align",
                                                  "object.distribute",
                                                  "tool.polygonSettings",
                                                  "gap.move",
                                                  "frame.grid",
                                                  "object.clippingPath",
                                                  "object.primaryTextFrame",
                                                  "object.attributes",
                                                  "object.globalLight",
                                                  "object.label",
                                                  "object.altText",
                                                  "object.transparencyGroup",
                                                  "object.findByLabel",
                                                  "object.setLayer",
                                                  "path.addAnchor",
                                                  "path.deleteAnchor",
                                                  "path.convertAnchor",
                                                  "path.erase",
                                                  "path.smooth",
                                                  "article.list",
                                                  "article.new",
                                                  "article.add",
                                                  "article.remove",
                                                  "article.options",
                                                  "article.delete",
                                                  "object.makeCompoundPath",
                                                  "object.releaseCompoundPath",
                                                  "type.createOutlines",
                                                  "object.pathfinder",
                                                  "object.gradientFeather",
                                                  "path.split",
                                                  "book.new",
                                                  "book.open",
                                                  "book.close",
                                                  "book.add",
                                                  "book.remove",
                                                  "book.styleSource",
                                                  "book.list",
                                                  "book.paginate",
                                                  "book.syncStyles",
                                                  "book.exportPdf",
                                                  "button.set",
                                                  "button.clear",
                                                  "form.set",
                                                  "form.clear",
                                                  "form.list",
                                                  "button.list",
                                                  "object.caption",
                                                  "color.settings",
                                                  "color.loadProfile",
                                                  "color.convert",
                                                  "changes.track",
                                                  "changes.list",
                                                  "changes.accept",
                                                  "changes.reject",
                                                  "changes.acceptAll",
                                                  "changes.rejectAll",
                                                  "condition.list",
                                                  "condition.new",
                                                  "condition.options",
                                                  "condition.delete",
                                                  "condition.apply",
                                                  "library.new",
                                                  "library.open",
                                                  "library.list",
                                                  "library.json",
                                                  "library.add",
                                                  "library.place",
                                                  "library.remove",
                                                  "conveyor.collect",
                                                  "conveyor.place",
                                                  "conveyor.list",
                                                  "conveyor.clear",
                                                  "library.close",
                                                  "list.define",
                                                  "list.delete",
                                                  "story.placeAndLink",
                                                  "story.links",
                                                  "story.updateLink",
                                                  "story.unlink",
                                                  "math.insert",
                                                  "math.svg",
                                                  "media.options",
                                                  "media.get",
                                                  "object.pdfLayers",
                                                  "object.layerOptions",
                                                  "liquid.pageRule",
                                                  "liquid.object",
                                                  "guide.liquid",
                                                  "layout.createAlternate",
                                                  "xml.tags",
                                                  "xml.newTag",
                                                  "xml.deleteTag",
                                                  "xml.tagText",
                                                  "xml.tag",
                                                  "xml.mapStyle",
                                                  "xml.structure",
                                                  "file.exportXml",
                                                  "xml.loadDtd",
                                                  "xml.deleteDtd",
                                                  "xml.validate",
                                                  "file.importXml",
                                                  "strokeStyle.list",
                                                  "strokeStyle.new",
                                                  "strokeStyle.delete",
                                                  "script.run",
                                                  "states.create",
                                                  "states.list",
                                                  "states.show",
                                                  "states.rename",
                                                  "states.release",
                                                  "page.transition",
                                                  "page.transitions",
                                                  "type.onPath",
                                                  "type.pathOptions",
                                                  "object.qrCode",
                                                  "select.firstAbove",
                                                  "select.nextAbove",
                                                  "select.nextBelow",
                                                  "select.lastBelow",
                                                  "select.container",
                                                  "select.content",
                                                  "select.nextInGroup",
                                                  "select.previousInGroup",
                                                  "object.convertShape",
                                                  "file.package",
                                                  "links.copyTo",
                                                  "file.printers",
                                                  "file.print",
                                                  "text.placeCaret",
                                                  "text.release",
                                                  "text.extendTo",
                                                  "text.selectWord",
                                                  "text.select",
                                                  "text.insert",
                                                  "text.delete",
                                                  "text.move",
                                                  "text.exitToFrame",
                                                  "story.setDirection",
                                                  "story.setText",
                                                  "story.replaceRange",
                                                  "story.get",
                                                  "type.fillWithPlaceholder",
                                                  "type.char",
                                                  "type.para",
                                                  "type.align",
                                                  "type.alignLeft",
                                                  "type.alignCenter",
                                                  "type.alignRight",
                                                  "type.justify",
                                                  "type.bold",
                                                  "type.italic",
                                                  "type.underline",
                                                  "type.allCaps",
                                                  "type.tateChuYoko",
                                                  "type.ruby",
                                                  "type.kenten",
                                                  "type.storyDirection",
                                                  "type.sizeUp",
                                                  "type.sizeDown",
                                                  "type.changeCase",
                                                  "type.openType",
                                                  "style.breakLink",
                                                  "type.selectionAttrs",
                                                  "style.compositeFont.list",
                                                  "style.compositeFont.set",
                                                  "style.exportTag",
                                                  "style.paragraph.apply",
                                                  "style.character.apply",
                                                  "style.paragraph.create",
                                                  "style.paragraph.edit",
                                                  "style.paragraph.delete",
                                                  "style.character.create",
                                                  "style.character.edit",
                                                  "style.list",
                                                  "style.object.apply",
                                                  "style.object.create",
                                                  "swatch.create",
                                                  "object.gradient",
                                                  "style.group",
                                                  "swatch.load",
                                                  "swatch.save",
                                                  "object.color",
                                                  "swatch.addToSwatches",
                                                  "swatch.addUnnamed",
                                                  "swatch.delete",
                                                  "ink.list",
                                                  "ink.options",
                                                  "swatch.newColorGroup",
                                                  "swatch.moveToGroup",
                                                  "swatch.ungroupColorGroup",
                                                  "swatch.renameColorGroup",
                                                  "style.cell.create",
                                                  "style.cell.apply",
                                                  "style.cell.edit",
                                                  "style.table.create",
                                                  "style.table.apply",
                                                  "style.table.edit",
                                                  "table.insert",
                                                  "table.convertFromText",
                                                  "table.convertToText",
                                                  "table.insertRow",
                                                  "table.insertRowAbove",
                                                  "table.insertRowBelow",
                                                  "table.insertColumn",
                                                  "table.insertColumnLeft",
                                                  "table.insertColumnRight",
                                                  "table.deleteRow",
                                                  "table.deleteColumn",
                                                  "table.delete",
                                                  "table.merge",
                                                  "table.dropCells",
                                                  "table.placeGraphic",
                                                  "table.textCell",
                                                  "table.moveRow",
                                                  "table.moveColumn",
                                                  "table.sortRows",
                                                  "table.unmerge",
                                                  "table.splitHorizontally",
                                                  "table.splitVertically",
                                                  "table.setCell",
                                                  "table.setRowHeight",
                                                  "table.setColumnWidth",
                                                  "table.distributeColumns",
                                                  "table.options",
                                                  "table.select",
                                                  "table.selectTable",
                                                  "table.selectRow",
                                                  "table.selectColumn",
                                                  "table.nextCell",
                                                  "table.prevCell",
                                                  "table.get",
                                                  "layout.pages.insert",
                                                  "layout.rotateSpreadView",
                                                  "layout.pages.delete",
                                                  "layout.pages.move",
                                                  "layout.pages.duplicateSpread",
                                                  "layout.pages.applyParent",
                                                  "layout.parents.new",
                                                  "layout.parents.edit",
                                                  "layout.marginsAndColumns",
                                                  "layout.documentSetup",
                                                  "layout.pages.toSpread",
                                                  "layout.spreadShuffle",
                                                  "layout.pageSize",
                                                  "layout.section",
                                                  "layer.move",
                                                  "layer.selectItems",
                                                  "layer.new",
                                                  "layer.set",
                                                  "layer.delete",
                                                  "layer.merge",
                                                  "layer.deleteUnused",
                                                  "layer.others",
                                                  "layer.activate",
                                                  "layout.overrideParentItems",
                                                  "layout.removeOverrides",
                                                  "layout.detachAll",
                                                  "edit.transparencyBlendSpace",
                                                  "prefs.set",
                                                  "document.preferences",
                                                  "document.inspect",
                                                  "app.links",
                                                  "document.list",
                                                  "tool.select",
                                                  "tool.list",
                                                  "document.history",
                                                  "find.objects",
                                                  "find.changeObjects",
                                                  "find.find",
                                                  "find.change",
                                                  "find.next",
                                                  "variables.list",
                                                  "variables.define",
                                                  "variables.delete",
                                                  "variables.insert",
                                                  "toc.generate",
                                                  "toc.update",
                                                  "toc.entries",
                                                  "footnote.insert",
                                                  "footnote.options",
                                                  "footnote.list",
                                                  "footnote.setText",
                                                  "footnote.delete",
                                                  "footnote.goToReference",
                                                  "xref.insert",
                                                  "anchor.create",
                                                  "xref.list",
                                                  "anchor.list",
                                                  "xref.formats",
                                                  "xref.defineFormat",
                                                  "xref.setFormat",
                                                  "index.addReference",
                                                  "index.list",
                                                  "index.generate",
                                                  "index.update",
                                                  "anchored.insert",
                                                  "anchored.options",
                                                  "anchored.release",
                                                  "anchored.list",
                                                  "guide.add",
                                                  "guide.move",
                                                  "guide.delete",
                                                  "guide.deleteAll",
                                                  "guide.list",
                                                  "layout.createGuides",
                                                  "links.list",
                                                  "links.relink",
                                                  "links.relinkFolder",
                                                  "links.update",
                                                  "links.embed",
                                                  "links.editTarget",
                                                  "links.goTo",
                                                  "font.list",
                                                  "font.replace",
                                                  "spelling.check",
                                                  "hyphenation.addException",
                                                  "hyphenation.removeException",
                                                  "hyphenation.list",
                                                  "spelling.setWords",
                                                  "spelling.words",
                                                  "spelling.addWord",
                                                  "spelling.change",
                                                  "data.source.select",
                                                  "data.source.update",
                                                  "data.source.remove",
                                                  "data.fields",
                                                  "data.placeholder.add",
                                                  "data.placeholder.remove",
                                                  "data.options",
                                                  "data.preview",
                                                  "data.preview.stop",
                                                  "data.merge",
                                                  "hyperlink.create",
                                                  "hyperlink.delete",
                                                  "hyperlink.list",
                                                  "hyperlink.edit",
                                                  "hyperlink.goToSource",
                                                  "bookmark.rename",
                                                  "bookmark.add",
                                                  "bookmark.delete",
                                                  "bookmark.list",
                                                  "preflight.run",
                                                  "kestrova.templates",
                                                  "kestrova.newFromTemplate",
                                                  "kestrova.importImages",
                                                  "kestrova.applyBleed",
                                                  "kestrova.printerTemplate",
                                                  "kestrova.imageReferences",
                                                  "kestrova.updateImageToc",
                                                  "kestrova.updateImageReferences",
                                                  "kestrova.insertToc",
                                                  "file.exportFolded",
                                                  "kestrova.foldedTest"};
  std::vector<std::string_view> ids;
  for (const CommandSpec& spec : command_registry()) ids.push_back(spec.id);
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(std::set<std::string_view>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_EQ(command_registry().data(), command_registry().data());  // built once
}

TEST(Registry, FindCommandMatchesWholeIdsExactly) {
  const CommandSpec* redo = find_command("edit.redo");
  ASSERT_NE(redo, nullptr);
  EXPECT_EQ(redo->title, "Redo");
  EXPECT_EQ(redo->shortcut, std::optional<std::string_view>("Cmd+Shift+Z"));
  ASSERT_EQ(redo->menu.size(), 1u);
  EXPECT_EQ(redo->menu[0], "Edit");
  EXPECT_TRUE(redo->changes_state);
  EXPECT_FALSE(redo->edits_document);
  for (std::string_view id : {"Edit.redo", "edit.red", "edit.redo ", "", "EDIT.REDO"})
    EXPECT_EQ(find_command(id), nullptr) << id;

  const CommandSpec* print = find_command("file.print");
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->title, "Print…");
  EXPECT_EQ(print->shortcut, std::optional<std::string_view>("Cmd+P"));
  ASSERT_EQ(print->menu.size(), 1u);
  EXPECT_EQ(print->menu[0], "File");
  EXPECT_TRUE(print->changes_state);
  EXPECT_FALSE(print->edits_document);
  for (std::string_view id : {"File.print", "file.prin"}) EXPECT_EQ(find_command(id), nullptr) << id;
}

TEST(Registry, OutputEntriesFlagsAndAvailability) {
  struct Case {
    std::string_view id;
    bool changes_state;
    bool edits_document;
    bool needs_document;
  };
  const Case cases[] = {
      {"file.exportPdf", false, false, true}, {"file.printBooklet", false, false, true},
      {"color.settings", true, false, false}, {"color.loadProfile", true, false, false},
      {"color.convert", false, false, false}, {"file.package", true, false, true},
      {"links.copyTo", true, true, true},     {"file.printers", false, false, false},
      {"file.print", true, false, true},      {"preflight.run", false, false, true},
  };
  Engine engine = engine_new();
  for (const Case& c : cases) {
    const CommandSpec* spec = find_command(c.id);
    ASSERT_NE(spec, nullptr) << c.id;
    EXPECT_EQ(spec->changes_state, c.changes_state) << c.id;
    EXPECT_EQ(spec->edits_document, c.edits_document) << c.id;
    EXPECT_EQ(spec->available(engine).has_value(), !c.needs_document) << c.id;
  }
  const CommandSpec* preflight = find_command("preflight.run");
  EXPECT_EQ(std::vector<std::string_view>(preflight->menu.begin(), preflight->menu.end()),
            (std::vector<std::string_view>{"Window", "Output", "Preflight"}));
}

// The commands run with no document and nothing selected: the ones that
// make or open documents, the settings and the queries of the program.
TEST(Availability, TheCommandsAlwaysAvailable) {
  std::vector<std::string_view> always;
  for (const CommandSpec& spec : command_registry())
    if (spec.available == always_available) always.push_back(spec.id);
  std::sort(always.begin(), always.end());
  std::vector<std::string_view> expected = {"file.new",           "file.newSample",
                                            "file.presets",       "file.open",
                                            "file.openBytes",     "file.recovery.list",
                                            "file.recovery.save", "file.recovery.open",
                                            "file.openIdml",      "tool.polygonSettings",
                                            "book.new",           "book.open",
                                            "color.settings",     "color.loadProfile",
                                            "color.convert",      "library.new",
                                            "library.open",       "conveyor.list",
                                            "conveyor.clear",     "script.run",
                                            "file.printers",      "prefs.set",
                                            "app.links",          "document.list",
                                            "tool.select",        "tool.list",
                                            "kestrova.templates", "kestrova.newFromTemplate",
                                            "kestrova.foldedTest"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(always.size(), 29u);
  EXPECT_EQ(always, expected);
}

TEST(Availability, TheSharedChecks) {
  Engine engine = engine_new();
  for (auto check : {require_document, require_selection, require_text_caret})
    EXPECT_EQ(check(engine).error().message, "no document open");
  EXPECT_TRUE(always_available(engine).has_value());

  add_document(engine, doc_slot_new(test::sample_document()));
  DocSlot& slot = *engine.active_slot();
  slot.selection.text = TextSelection{std::nullopt, text_ref_story(9), 0, 0};
  slot.selection.points.push_back({1, 0, 0});
  EXPECT_EQ(require_selection(engine).error().message, "nothing selected");
  EXPECT_TRUE(require_text_caret(engine).has_value());
  EXPECT_TRUE(require_document(engine).has_value());
  slot.selection.text.reset();
  EXPECT_EQ(require_text_caret(engine).error().message, "no text insertion point");
  slot.selection.items = {4};
  EXPECT_TRUE(require_selection(engine).has_value());
}

TEST(Availability, TargetIds) {
  Engine engine = engine_new();
  EXPECT_EQ(fmt_command_error(target_ids(engine, json::Value()).error()), "no active document");
  EXPECT_EQ(*target_ids(engine, *json::parse(R"({"id": 9})")), std::vector<Id>{9});  // no document needed
  add_document(engine, doc_slot_new(test::sample_document()));
  engine.active_slot()->selection.items = {7, 8, 7};

  const std::pair<const char*, std::vector<Id>> cases[] = {
      {R"({"ids": [3, "4", -1, 2.5, 5, 7.0, 7e0, null, [1]]})", {3, 5}},
      {R"({"ids": []})", {}},
      {R"({"ids": 3, "id": 4})", {4}},
      {R"({"ids": 3})", {7, 8, 7}},
      {R"({"id": -2})", {7, 8, 7}},
      {R"({"id": 9})", {9}},
      {R"([1, 2])", {7, 8, 7}},
      {R"({"ids": [2, 2]})", {2, 2}},
  };
  for (const auto& [text, want] : cases) {
    auto r = target_ids(engine, *json::parse(text));
    ASSERT_TRUE(r.has_value()) << text;
    EXPECT_EQ(*r, want) << text;
  }
}

TEST(Availability, ExplicitTargetsNeedTheWordIdsInTheHelp) {
  struct Case {
    std::string_view help;
    const char* args;
    std::optional<std::vector<Id>> want;
  };
  const Case cases[] = {
      {"{ids?, dx}", R"({"ids": [12]})", std::vector<Id>{12}},
      {"{ids?, dx}", R"({"ids": [], "id": 4})", std::nullopt},
      {"{ids?, dx}", R"({"ids": ["a"], "id": 4})", std::nullopt},
      {"{ids?, dx}", R"({"id": 4})", std::vector<Id>{4}},
      {"{ids?, dx}", R"({"id": 4.0})", std::nullopt},
      {"{dir, assets?: [asset ids] (default: all)}", R"({"id": 4})", std::vector<Id>{4}},
      {"{guides, rids, idsx}", R"({"ids": [12]})", std::nullopt},
      {"{a_ids}", R"({"ids": [12]})", std::vector<Id>{12}},
      {"{}", R"({"ids": [12]})", std::nullopt},
  };
  for (const Case& c : cases) {
    CommandSpec spec;
    spec.help = c.help;
    EXPECT_EQ(explicit_target_ids(spec, *json::parse(c.args)), c.want) << c.help << " " << c.args;
  }
}

}  // namespace
}  // namespace pm
