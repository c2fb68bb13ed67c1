#include "ui/shared/menu_tables.h"

#include <array>
#include <span>

#include "base/json/value.h"
#include "engine/registry.h"
#include "ui/shared/generated_submenus.h"
#include "ui/shared/properties_menus.h"
#include "ui/state/action_table.h"

namespace pm {

namespace {

using MenuTexts = std::vector<std::string>;

// `cmd:{id}|{label}|{args}` items of one command that differ in one member:
// {"key": "value"} with a space after the colon unless `tight`.
void menu_table_choice(MenuTexts& t, std::string_view id, std::string_view key, std::string_view label,
                       std::string_view value, bool tight) {
  std::string entry = std::string(id) + "|" + std::string(label) + "|{\"" + std::string(key) + "\":";
  if (!tight) entry += " ";
  entry += "\"" + std::string(value) + "\"}";
  t.push_back(std::move(entry));
}

void add_choices(MenuTexts& t, std::string_view id, std::string_view key,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> choices,
                 bool tight = false) {
  for (auto [label, value] : choices) menu_table_choice(t, id, key, label, value, tight);
}

// A table the properties panel shows as well, so both offer the same entries.
void add_choices(MenuTexts& t, std::string_view id, std::string_view key,
                 std::span<const PropertiesMenuEntry> choices) {
  for (const PropertiesMenuEntry& e : choices) menu_table_choice(t, id, key, e.label, e.value, false);
}

void add(MenuTexts& t, std::initializer_list<std::string_view> entries) {
  for (std::string_view e : entries) t.emplace_back(e);
}

// A submenu of characters typed as they stand ("raw" skips autocorrect and
// quote substitution). The characters are written as themselves in the JSON,
// except the three that JSON must escape.
void add_insert_submenu(MenuTexts& t, std::string_view title,
                        std::initializer_list<std::pair<std::string_view, std::string_view>> characters) {
  t.push_back(">" + std::string(title));
  for (auto [label, c] : characters) {
    std::string text = c == "\t" ? "\\t" : c == "\n" ? "\\n" : c == "\"" ? "\\\"" : std::string(c);
    // The markers and breaks are the program's own marks, kept as such.
    const bool mark = c.starts_with("\xEE");
    t.push_back("cmd:text.insert|" + std::string(label) + "|{\"text\": \"" + text + "\", \"raw\": true" +
                (mark ? ", \"special\": true}" : "}"));
  }
  t.push_back("<");
}

MenuTexts file_table() {
  MenuTexts t;
  add(t, {"ui:app.newDocumentDialog",
          "ui:app.templates",
          "ui:app.openDialog",
          "ui:app.openIdml",
          "-",
          "cmd:file.close",
          "ui:app.save",
          "ui:app.saveDialog",
          "ui:app.saveCopyDialog",
          "cmd:file.revert",
          "-",
          "ui:app.placeDialog",
          "ui:app.placeWithOptions",
          "ui:app.importImages",
          "ui:app.importImageFolder",
          "-",
          "ui:app.exportPdf",
          "ui:app.packageDialog",
          "ui:app.printBooklet",
          "ui:app.exportFolded",
          "ui:app.foldedTest",
          "ui:app.exportPng",
          "ui:app.exportIdml",
          "ui:app.exportEpub",
          "ui:app.exportFixedEpub",
          "ui:app.exportInteractivePdf",
          "ui:app.exportHtml",
          "ui:app.exportXml",
          "ui:app.exportText",
          ">Export",
          "cmd:snippet.export",
          "<",
          "-",
          "cmd:layout.documentSetup",
          "ui:app.bleedDialog"});
  return t;
}

MenuTexts edit_table() {
  MenuTexts t;
  add(t, {"cmd:edit.undo",
          "cmd:edit.redo",
          "-",
          "cmd:edit.cut",
          "cmd:edit.copy",
          "cmd:edit.paste",
          "cmd:edit.pasteWithoutFormatting",
          "cmd:edit.pasteInto",
          "cmd:edit.pasteInPlace",
          "cmd:edit.clear",
          "-",
          "cmd:edit.duplicate",
          "ui:app.placeAndLink",
          "cmd:edit.stepAndRepeat",
          "-",
          "cmd:edit.selectAll",
          "cmd:edit.deselectAll",
          "-",
          "ui:app.findChange",
          "cmd:find.next",
          "ui:app.storyEditor",
          "-",
          ">Spelling",
          "cmd:spelling.check",
          "ui:edit.dynamicSpelling",
          "cmd:spelling.addWord",
          "ui:app.userDictionary",
          "<",
          ">Transparency Blend Space"});
  add_choices(t, "cmd:edit.transparencyBlendSpace", "space",
              {{"Document RGB", "rgb"}, {"Document CMYK", "cmyk"}});
  add(t, {"<", "ui:app.colorSettings", ">Interface Language"});
  add_choices(t, "ui:app.language", "lang", {{"Français", "fr"}, {"English", ""}});
  add(t, {"<", ">Transparency Flattener Presets"});
  add_choices(t, "ui:app.flattener", "preset",
              {{"None (keep transparency)", ""},
               {"High Resolution", "high"},
               {"Medium Resolution", "medium"},
               {"Low Resolution", "low"}});
  add(t, {"<", "-", "ui:app.palette", "ui:app.keyboardShortcuts", "ui:app.menus", "ui:app.preferences"});
  return t;
}

MenuTexts layout_table() {
  MenuTexts t;
  add(t, {">Pages",
          "cmd:layout.pages.insert",
          "cmd:layout.pages.move",
          "ui:app.duplicateSpread",
          "ui:app.deletePage",
          "-",
          "cmd:layout.pages.applyParent",
          "cmd:layout.parents.new",
          "<",
          "cmd:layout.marginsAndColumns",
          "cmd:layout.createGuides",
          "-",
          "ui:view.goToPage",
          "-",
          "cmd:layout.section",
          "ui:app.quickToc",
          "ui:app.exportImageReferences",
          "ui:app.importImageReferences",
          "cmd:kestrova.updateImageToc|Update Image Table|{}",
          "ui:app.tocDialog",
          "cmd:toc.update",
          ">Index",
          "cmd:index.addReference",
          "cmd:index.generate",
          "cmd:index.update",
          "<"});
  return t;
}

MenuTexts type_table() {
  MenuTexts t;
  add(t, {"ui:app.findFontDialog", "-", "cmd:type.createOutlines", ">Bulleted and Numbered Lists",
          "cmd:list.define", "<", ">Type on a Path", "cmd:type.pathOptions",
          "cmd:type.pathOptions|Delete Type from Path|{\"delete\": true}", "<",
          "ui:window.panel|Glyphs|{\"panel\": \"glyphs\"}", "cmd:type.fillWithPlaceholder",
          ">Insert Special Character"});
  add_insert_submenu(t, "Symbols",
                     {{"Bullet Character", "\u2022"},
                      {"Copyright Symbol", "\u00A9"},
                      {"Ellipsis", "\u2026"},
                      {"Paragraph Symbol", "\u00B6"},
                      {"Registered Trademark Symbol", "\u00AE"},
                      {"Section Symbol", "\u00A7"},
                      {"Trademark Symbol", "\u2122"}});
  add_insert_submenu(t, "Markers",
                     {{"Current Page Number", "\uE000"},
                      {"Next Page Number", "\uE007"},
                      {"Previous Page Number", "\uE008"},
                      {"Section Marker", "\uE001"}});
  add_insert_submenu(t, "Hyphens and Dashes",
                     {{"Em Dash", "\u2014"},
                      {"En Dash", "\u2013"},
                      {"Discretionary Hyphen", "\u00AD"},
                      {"Nonbreaking Hyphen", "\u2011"}});
  add_insert_submenu(t, "Quotation Marks",
                     {{"Double Left Quotation Marks", "\u201C"},
                      {"Double Right Quotation Marks", "\u201D"},
                      {"Single Left Quotation Mark", "\u2018"},
                      {"Single Right Quotation Mark", "\u2019"},
                      {"Straight Double Quotation Marks", "\""},
                      {"Straight Single Quotation Mark (Apostrophe)", "'"}});
  add_insert_submenu(t, "Other",
                     {{"Tab", "\t"}, {"Right Indent Tab", "\uE006"}, {"Indent to Here", "\uE005"}});
  t.push_back("<");
  add_insert_submenu(t, "Insert White Space",
                     {{"Em Space", "\u2003"},
                      {"En Space", "\u2002"},
                      {"Nonbreaking Space", "\u00A0"},
                      {"Hair Space", "\u200A"},
                      {"Sixth Space", "\u2006"},
                      {"Thin Space", "\u2009"},
                      {"Quarter Space", "\u2005"},
                      {"Third Space", "\u2004"},
                      {"Punctuation Space", "\u2008"},
                      {"Figure Space", "\u2007"},
                      {"Flush Space", "\u2001"}});
  add_insert_submenu(t, "Insert Break Character",
                     {{"Column Break", "\uE002"},
                      {"Frame Break", "\uE003"},
                      {"Page Break", "\uE004"},
                      {"Paragraph Return", "\n"},
                      {"Forced Line Break", "\u2028"}});
  add(t, {"-", ">Change Case"});
  add_choices(t, "cmd:type.changeCase", "case",
              {{"UPPERCASE", "upper"},
               {"lowercase", "lower"},
               {"Title Case", "title"},
               {"Sentence case", "sentence"}});
  add(t, {"<",
          "-",
          "cmd:type.alignLeft",
          "cmd:type.alignCenter",
          "cmd:type.alignRight",
          "cmd:type.justify",
          "-",
          "cmd:type.bold",
          "cmd:type.italic",
          "cmd:type.underline",
          "cmd:type.allCaps",
          "-",
          "cmd:type.sizeUp",
          "cmd:type.sizeDown",
          "-",
          "ui:view.hiddenCharacters",
          "ui:view.taggedFrames",
          ">Rotate Spread",
          "ui:view.rotateSpread|90° CW|{\"angle\": 90}",
          "ui:view.rotateSpread|90° CCW|{\"angle\": -90}",
          "ui:view.rotateSpread|180°|{\"angle\": 180}",
          "ui:view.rotateSpread|Clear Rotation|{\"angle\": 0}",
          "<",
          ">Proof Setup"});
  add_choices(t, "ui:view.proofSetup", "target",
              {{"Working CMYK", "workingCmyk"},
               {"Internet Standard RGB (sRGB)", "srgb"},
               {"Legacy Macintosh RGB", "legacyMacRgb"},
               {"Monitor RGB", "monitorRgb"},
               {"Color Blindness – Protanopia", "protanopia"},
               {"Color Blindness – Deuteranopia", "deuteranopia"}});
  add(t, {"-", "ui:view.proofSetup|Simulate Paper Color|{\"simulatePaper\": \"toggle\"}", "<",
          "ui:view.proofColors", "ui:view.flattenerPreview", "ui:view.tagMarkers", ">Separations Preview",
          "ui:view.separations|Off|{\"plate\": null, \"inkLimit\": null}"});
  add_choices(t, "ui:view.separations", "plate",
              {{"Cyan", "cyan"}, {"Magenta", "magenta"}, {"Yellow", "yellow"}, {"Black", "black"}});
  add(t, {"ui:view.separations|Ink Limit 300%|{\"inkLimit\": 300}",
          "<",
          "-",
          ">Hyperlinks & Cross-References",
          "cmd:hyperlink.create",
          "cmd:anchor.create",
          "-",
          "ui:app.insertXrefDialog",
          "cmd:xref.defineFormat",
          "<",
          ">Text Variables",
          "cmd:variables.define",
          "cmd:variables.insert",
          "<",
          "-",
          "cmd:footnote.insert",
          "cmd:endnote.insert",
          "cmd:math.insert",
          ">Story Direction",
          "cmd:type.storyDirection|Horizontal|{\"vertical\": false}",
          "cmd:type.storyDirection|Vertical|{\"vertical\": true}",
          "<",
          "cmd:type.tateChuYoko",
          "ui:app.rubyDialog",
          "cmd:type.kenten",
          ">Track Changes",
          "cmd:changes.track",
          "cmd:changes.acceptAll",
          "cmd:changes.rejectAll",
          "<",
          "ui:app.footnoteOptionsDialog",
          "cmd:footnote.goToReference"});
  return t;
}

MenuTexts object_table() {
  MenuTexts t;
  add(t, {"ui:app.editOriginal",
          "ui:app.editWith",
          "-",
          ">Transform",
          "cmd:transform.move",
          "cmd:transform.scale",
          "cmd:transform.rotate",
          "cmd:transform.shear",
          "-",
          "cmd:transform.flip",
          "-",
          "cmd:transform.clear",
          "<",
          ">Transform Again",
          "cmd:transform.again",
          "cmd:transform.again|Transform Again Individually|{\"individually\": true}",
          "cmd:transform.again|Transform Sequence Again|{\"sequence\": true}",
          "cmd:transform.again|Transform Sequence Again Individually|{\"sequence\": true, \"individually\": "
          "true}",
          "<",
          ">Paths",
          "cmd:object.makeCompoundPath",
          "cmd:object.releaseCompoundPath",
          "<",
          ">Pathfinder"});
  add_choices(t, "cmd:object.pathfinder", "op",
              {{"Add", "add"},
               {"Subtract", "subtract"},
               {"Intersect", "intersect"},
               {"Exclude Overlap", "exclude"},
               {"Minus Back", "minusBack"}});
  add(t, {"<",
          ">Arrange",
          "cmd:object.bringToFront",
          "cmd:object.bringForward",
          "cmd:object.sendBackward",
          "cmd:object.sendToBack",
          "<",
          "-",
          "cmd:object.group",
          "cmd:object.ungroup",
          "cmd:object.lock",
          "cmd:object.unlockAll",
          "cmd:object.hide",
          "cmd:object.showAll",
          "-",
          "cmd:object.textFrameOptions",
          "ui:app.layerOptions",
          "cmd:object.exportOptions",
          "cmd:object.primaryTextFrame",
          "cmd:object.cornerOptions",
          "-",
          ">Effects",
          "cmd:object.dropShadow",
          "cmd:object.innerShadow",
          "cmd:object.outerGlow",
          "cmd:object.innerGlow",
          "cmd:object.bevel",
          "cmd:object.satin",
          "cmd:object.feather",
          "cmd:object.directionalFeather",
          "<",
          ">Select",
          "cmd:select.firstAbove",
          "cmd:select.nextAbove",
          "cmd:select.nextBelow",
          "cmd:select.lastBelow",
          "-",
          "cmd:select.container",
          "cmd:select.content",
          "-",
          "cmd:select.previousInGroup",
          "cmd:select.nextInGroup",
          "<",
          ">Convert Shape"});
  add_choices(t, "cmd:object.convertShape", "to", kConvertShapeEntries);
  t.push_back("-");
  add_choices(t, "cmd:object.convertShape", "to", {{"Open Path", "openPath"}, {"Closed Path", "closedPath"}});
  add(t, {"<", "ui:app.qrCode", ">Clipping Path"});
  add_choices(t, "cmd:object.clippingPath", "type", {{"Alpha Channel", "alpha"}, {"Detect Edges", "edges"}});
  add(t, {"<", ">Captions", "cmd:object.caption", "cmd:object.caption|Generate Live Caption|{\"live\": true}",
          "<", ">Anchored Object", "cmd:anchored.options", "cmd:anchored.release", "<", ">Fitting"});
  add_choices(t, "cmd:object.fit", "mode",
              {{"Fill Frame Proportionally", "fillProportionally"},
               {"Fit Content Proportionally", "fitProportionally"},
               {"Fit Frame to Content", "fitFrameToContent"},
               {"Fit Content to Frame", "fitContentToFrame"},
               {"Center Content", "centerContent"}},
              true);
  add(t, {"-", "ui:app.fittingOptions", "<", ">Content"});
  add_choices(t, "cmd:object.content", "type",
              {{"Graphic", "graphic"}, {"Text", "text"}, {"Unassigned", "unassigned"}}, true);
  t.push_back("<");
  return t;
}

MenuTexts table_table() {
  MenuTexts t;
  add(t, {"ui:app.insertTableDialog",
          "cmd:table.convertFromText",
          "cmd:table.convertToText",
          "-",
          ">Insert",
          "cmd:table.insertRowAbove",
          "cmd:table.insertRowBelow",
          "cmd:table.insertColumnLeft",
          "cmd:table.insertColumnRight",
          "<",
          ">Delete",
          "cmd:table.deleteRow",
          "cmd:table.deleteColumn",
          "cmd:table.delete",
          "<",
          ">Select",
          "cmd:table.selectRow",
          "cmd:table.selectColumn",
          "cmd:table.selectTable",
          "<",
          "-",
          "cmd:table.merge",
          "cmd:table.unmerge",
          ">Convert Cell Type",
          "ui:app.graphicCell|Convert Cell to Graphic Cell…",
          "cmd:table.textCell",
          "<",
          "cmd:table.splitHorizontally",
          "cmd:table.splitVertically",
          "cmd:table.distributeColumns",
          "-",
          "ui:app.tablePanel"});
  return t;
}

MenuTexts view_table() {
  MenuTexts t;
  add(t, {"ui:view.zoomIn",
          "ui:view.zoomOut",
          "ui:view.fitPage",
          "ui:view.fitSelection",
          "ui:view.fitSpread",
          "ui:view.actualSize",
          "ui:view.entirePasteboard",
          "-",
          "ui:view.overprintPreview",
          "ui:view.togglePreview",
          ">Display Performance",
          "ui:view.fastDisplay",
          "ui:view.typicalDisplay",
          "ui:view.highQualityDisplay",
          "<",
          "-",
          "ui:view.rulers",
          "ui:view.frameEdges",
          "ui:view.textThreads",
          "ui:view.hiddenCharacters",
          "-",
          ">Grids & Guides",
          "ui:view.guides",
          "ui:view.snapToGuides",
          "ui:view.snapToDocumentGrid",
          "ui:view.smartGuides",
          "ui:view.baselineGrid",
          "-",
          "ui:app.deleteAllGuides",
          "<"});
  return t;
}

MenuTexts window_table() {
  MenuTexts t;
  add(t, {">Arrange", "ui:window.newWindow", "ui:window.split", "<", "-", "ui:window.hidePanels",
          "ui:window.hidePanelsExceptTools", "ui:window.nextDocument", "ui:window.previousDocument", "-",
          "ui:window.controlBar", "ui:window.taskBar", "ui:window.toolsDoubleColumn", "-", "ui:window.panel",
          "-", ">Type & Tables"});
  add_choices(t, "ui:window.panel", "panel",
              {{"Conditional Text", "conditions"}, {"Notes", "notes"}, {"Glyphs", "glyphs"}});
  add(t, {"<", ">Interactive"});
  add_choices(t, "ui:window.panel", "panel",
              {{"Hyperlinks", "hyperlinks"},
               {"Bookmarks", "bookmarks"},
               {"Articles", "articles"},
               {"Object States", "states"},
               {"Buttons and Forms", "buttons"},
               {"Media", "media"},
               {"Page Transitions", "transitions"},
               {"Track Changes", "trackChanges"},
               {"Scripts", "scripts"},
               {"Liquid Layout", "liquid"},
               {"Tags", "tags"},
               {"Book", "book"}});
  add(t, {"<", ">Utilities"});
  add_choices(t, "ui:window.panel", "panel", {{"Data Merge", "dataMerge"}}, true);
  add(t, {"<", ">Output", "ui:window.panel|Attributes|{\"panel\": \"attributes\"}", "cmd:preflight.run", "<",
          "-", "ui:window.brightness"});
  return t;
}

MenuTexts help_table() {
  MenuTexts t;
  add(t, {"ui:help.indesign", "-", "ui:help.appPage", "ui:help.website", "ui:help.github", "-",
          "ui:help.about"});
  return t;
}

// The end of the span opened by the ">" entry at `open`: the index of its
// closing "<", or the table's size when the span runs to the end.
std::size_t span_end(std::span<const std::string> entries, std::size_t open) {
  std::size_t depth = 1;
  for (std::size_t j = open + 1; j < entries.size(); ++j) {
    if (entries[j].starts_with('>')) {
      ++depth;
    } else if (entries[j] == "<") {
      if (depth == 1) return j;
      --depth;
    }
  }
  return entries.size();
}

MenuItem generated_submenu(std::string_view title, std::vector<GeneratedMenuEntry> entries) {
  std::vector<MenuItem> children;
  for (GeneratedMenuEntry& e : entries) {
    MenuItem item;
    item.kind = MenuItem::Kind::Command;
    item.label = std::move(e.label);
    item.id = std::move(e.id);
    item.args = std::move(e.args);
    children.push_back(std::move(item));
  }
  return MenuItem::submenu(std::string(title), std::move(children));
}

MenuItem parse_item(std::string_view text) {
  if (std::size_t colon = text.find(':'); colon != std::string_view::npos) text.remove_prefix(colon + 1);
  std::size_t bar = text.find('|');
  std::string_view id = text.substr(0, bar);
  if (bar != std::string_view::npos) {
    std::string_view rest = text.substr(bar + 1);
    std::size_t second = rest.find('|');
    if (second != std::string_view::npos) {
      Result<json::Value> args = json::parse(rest.substr(second + 1));
      if (args) {
        MenuItem item = menu_command_item(id, std::move(*args));
        item.label = std::string(rest.substr(0, second));
        return item;
      }
    }
  }
  return menu_command_item(id, json::Value());
}

}  // namespace

MenuItem MenuItem::submenu(std::string label, std::vector<MenuItem> children) {
  MenuItem item;
  item.kind = Kind::Submenu;
  item.label = std::move(label);
  item.children = std::move(children);
  return item;
}

std::span<const MenuTable> menu_tables() {
  static const auto* tables = [] {
    static const auto* texts = new std::array<MenuTexts, kMenuCount>{
        file_table(),  edit_table(), layout_table(), type_table(), object_table(),
        table_table(), view_table(), window_table(), help_table()};
    constexpr std::string_view kTitles[kMenuCount] = {"File",  "Edit", "Layout", "Type", "Object",
                                                      "Table", "View", "Window", "Help"};
    auto* out = new std::array<MenuTable, kMenuCount>;
    for (std::size_t i = 0; i < kMenuCount; ++i) (*out)[i] = MenuTable{kTitles[i], (*texts)[i]};
    return out;
  }();
  return *tables;
}

std::vector<MenuItem> parse_menu_entries(std::span<const std::string> entries) {
  std::vector<MenuItem> out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& e = entries[i];
    if (e == "-") {
      out.push_back(MenuItem::separator());
    } else if (e.starts_with('>')) {
      std::size_t end = span_end(entries, i);
      out.push_back(MenuItem::submenu(e.substr(1), parse_menu_entries(entries.subspan(i + 1, end - i - 1))));
      i = end;  // the closing "<", or past the end
    } else if (e == "<") {
      // A stray close outside any span has nothing to end.
    } else if (e == "ui:window.panel") {
      out.push_back(generated_submenu(kPanelSubmenuTitle, panel_menu_entries()));
    } else if (e == "ui:window.brightness") {
      out.push_back(generated_submenu(kThemeSubmenuTitle, theme_menu_entries()));
    } else {
      out.push_back(parse_item(e));
    }
  }
  return out;
}

MenuItem menu_command_item(std::string_view id, json::Value args) {
  MenuItem item;
  item.kind = MenuItem::Kind::Command;
  item.id = std::string(id);
  item.args = std::move(args);
  if (const UiActionInfo* action = find_ui_action(id)) {
    item.label = std::string(action->title);
    if (action->shortcut) item.shortcut = std::string(*action->shortcut);
  } else if (const CommandSpec* command = find_command(id)) {
    item.label = std::string(command->title);
    if (command->shortcut) item.shortcut = std::string(*command->shortcut);
  } else {
    item.label = std::string(id);
  }
  return item;
}

std::vector<Menu> build_menus() {
  std::vector<Menu> out;
  for (const MenuTable& table : menu_tables())
    out.push_back(Menu{std::string(table.title), parse_menu_entries(table.entries)});
  return out;
}

const std::vector<Menu>& menu_trees() {
  static const auto* trees = new std::vector<Menu>(build_menus());
  return *trees;
}

namespace {

void walk(const std::vector<MenuItem>& items, const std::string& path, std::vector<MenuItemPath>& out) {
  for (const MenuItem& item : items) {
    if (item.kind == MenuItem::Kind::Submenu)
      walk(item.children, path + "/" + item.label, out);
    else if (item.kind == MenuItem::Kind::Command)
      out.push_back({path, item.label});
  }
}

}  // namespace

std::vector<MenuItemPath> list_menu_items() {
  std::vector<MenuItemPath> out;
  for (const Menu& menu : build_menus()) walk(menu.items, menu.title, out);
  return out;
}

json::Value menu_to_json_pair(const MenuTable& table) {
  json::Array entries;
  for (const std::string& e : table.entries) entries.emplace_back(e);
  return json::Value(json::Array{json::Value(std::string(table.title)), json::Value(std::move(entries))});
}

json::Value menu_list_to_json() {
  json::Array out;
  for (const MenuTable& table : menu_tables()) out.push_back(menu_to_json_pair(table));
  return json::Value(std::move(out));
}

}  // namespace pm
