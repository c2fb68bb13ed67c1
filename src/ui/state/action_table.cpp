#include "ui/state/action_table.h"

#include <algorithm>
#include <array>

#include "engine/app_links.h"

namespace pm {

namespace {

using std::nullopt;

// clang-format off
constexpr std::array<UiActionInfo, kUiActionCount> kActions = {{
    {"app.newDocumentDialog", "New Document…", "{}", "Cmd+N"},
    {"app.openDialog", "Open…", "{}", "Cmd+O"},
    {"app.placeDialog", "Place…", "{}", "Cmd+D"},
    {"app.saveDialog", "Save As…", "{}", "Cmd+Shift+S"},
    {"app.save", "Save", "{}", "Cmd+S"},
    {"app.saveCopyDialog", "Save a Copy…", "{} — choose where to write a copy (the document stays as it is)", "Cmd+Alt+S"},
    {"app.loadSwatches", "Load Swatches…", "{} — pick a swatch exchange (.ase) file", nullopt},
    {"app.packageDialog", "Package…", "{} — choose the package folder to create (file.package)", "Cmd+Alt+Shift+P"},
    {"app.saveSwatches", "Save Swatches for Exchange…", "{path?} — write the colour swatches as .ase", nullopt},
    {"app.exportPng", "Export Page as PNG…", "{}", "Cmd+E"},
    {"app.exportIdml", "Export for InDesign (IDML)…", "{path?} — InDesign Markup (IDML) package", nullopt},
    {"app.openIdml", "Open an InDesign File (IDML)…", "{} — open dialog for .idml files (an .indd is explained, not opened)", nullopt},
    {"help.indesign", "Working with InDesign…", "{notice?} — the step-by-step guide to exchange projects with InDesign (IDML)", nullopt},
    {"app.exportEpub", "Export EPUB…", "{path?} — reflowable EPUB 3 (with the first page as its cover)", nullopt},
    {"app.exportInteractivePdf", "Export PDF (Interactive)…", "{path?, fullScreen?, advanceSeconds?} — single pages fitted, bookmarks panel open, buttons, forms, transitions", nullopt},
    {"app.exportFixedEpub", "Export EPUB (Fixed Layout)…", "{path?} — pre-paginated EPUB 3", nullopt},
    {"app.exportHtml", "Export HTML…", "{path?} — one self-contained web page", nullopt},
    {"app.exportXml", "Export XML…", "{path?} — the tagged content", nullopt},
    {"app.printBooklet", "Print Booklet…", "{path?} — saddle-stitched printer spreads as PDF", nullopt},
    {"app.qrCode", "Generate QR Code…", "{} — the QR Code dialog (object.qrCode does the work)", nullopt},
    {"app.userDictionary", "User Dictionary…", "{} — hyphenation exceptions (hyphenation.* commands)", nullopt},
    {"app.fittingOptions", "Frame Fitting Options…", "{} — the dialog for object.fittingOptions", nullopt},
    {"app.menus", "Menus…", "{} — show or hide menu items", nullopt},
    {"window.hideMenuItem", "Hide Menu Item", "{item: \"Menu/Label\", hidden?: bool}", nullopt},
    {"edit.dynamicSpelling", "Dynamic Spelling", "{on?: bool} — underline misspelled words on the canvas", nullopt},
    {"app.language", "Interface Language", "{lang: \"fr\" (French, default) | \"\" (English)} — the whole interface", nullopt},
    {"app.flattener", "Transparency Flattener Presets", "{preset: \"\"|high|medium|low} — PDF export rasterises spreads with transparency at 300 / 150 / 72 ppi", nullopt},
    {"app.graphicCell", "Convert Cell to Graphic Cell…", "{} — pick an image for the target table cell", nullopt},
    {"app.placeAndLink", "Place and Link", "{} — a linked copy of the selected frame's story, beside it", nullopt},
    {"app.placeWithOptions", "Place with Import Options…", "{} — Word/RTF style mapping before placing", "Cmd+Shift+D"},
    {"app.exportText", "Export Text…", "{path?} — the story being edited, as Text Only (.txt) or Rich Text Format (.rtf)", nullopt},
    {"app.exportPdf", "Export PDF…", "{path?, …file.exportPdf options} — asks for a path when none is given", nullopt},
    {"app.palette", "Quick Apply…", "{} — search styles and commands", "Cmd+Return"},
    {"app.preferences", "Preferences…", "{}", "Cmd+K"},
    {"window.uiScale", "UI Scaling", "{scale: 0.5–3 (1 = 100%)} — the size of the whole interface", nullopt},
    {"app.keyboardShortcuts", "Keyboard Shortcuts…", "{} — view and change the shortcut of any command", nullopt},
    {"window.richBlack", "Appearance of Black", "{on: bool} — show 100% black as rich black on screen (off: accurately)", nullopt},
    {"window.setShortcut", "Set Shortcut", "{id, shortcut: \"Cmd+Alt+J\" | \"\" (none) | null (default)} → {shortcut, conflicts: [ids]}", nullopt},
    {"window.resetShortcuts", "Reset Shortcuts", "{} — every command back to its default shortcut", nullopt},
    {"app.findChange", "Find/Change…", "{}", "Cmd+F"},
    {"app.insertTableDialog", "Create Table…", "{} — Insert Table dialog (body/header/footer rows, columns)", nullopt},
    {"app.footnoteOptionsDialog", "Document Footnote Options…", "{} — numbering, formatting and layout of footnotes", nullopt},
    {"app.rubyDialog", "Ruby…", "{} — the reading set over the selected text", nullopt},
    {"app.findFontDialog", "Find/Replace Font…", "{} — fonts used (missing ones flagged) and replacing them", nullopt},
    {"app.insertXrefDialog", "Insert Cross-Reference…", "{} — New Cross-Reference dialog (paragraph or text anchor, format)", nullopt},
    {"app.deleteAllGuides", "Delete All Guides on Spread", "{} — the spread in view", nullopt},
    {"app.deletePage", "Delete Page", "{} — deletes the page in view", nullopt},
    {"app.duplicateSpread", "Duplicate Spread", "{} — duplicates the spread in view (pages and items)", nullopt},
    {"app.tablePanel", "Table Panel", "{}", "Shift+F9"},
    {"app.storyEditor", "Edit in Story Editor", "{story?}", "Cmd+Y"},
    {"view.zoomIn", "Zoom In", "{}", "Cmd+="},
    {"view.zoomOut", "Zoom Out", "{}", "Cmd+-"},
    {"view.fitPage", "Fit Page in Window", "{}", "Cmd+0"},
    {"view.fitSelection", "Fit Selection in Window", "{}", "Cmd+Alt+="},
    {"view.fitSpread", "Fit Spread in Window", "{}", "Cmd+Alt+0"},
    {"view.actualSize", "Actual Size", "{}", "Cmd+1"},
    {"view.entirePasteboard", "Entire Pasteboard", "{}", "Cmd+Alt+Shift+0"},
    {"view.zoom", "Zoom To", "{zoom: 1.0 = 100%}", nullopt},
    {"view.screenMode", "Screen Mode", "{mode: normal|preview|bleed|slug|presentation}", nullopt},
    {"view.togglePreview", "Toggle Normal/Preview", "{}", "W"},
    {"view.frameEdges", "Show/Hide Frame Edges", "{}", "Cmd+H"},
    {"view.rulers", "Show/Hide Rulers", "{}", "Cmd+R"},
    {"view.guides", "Show/Hide Guides", "{}", "Cmd+;"},
    {"view.snapToGuides", "Snap to Guides", "{}", "Cmd+Shift+;"},
    {"view.snapToDocumentGrid", "Snap to Document Grid", "{}", nullopt},
    {"view.smartGuides", "Smart Guides", "{}", nullopt},
    {"view.snapPreferences", "Smart Guide Options", "{alignEdges?, alignCenters?, smartDimensions?, smartSpacing?: bool, zone?: px} — what smart guides snap to and how close; returns the current values", nullopt},
    {"view.baselineGrid", "Show/Hide Baseline Grid", "{}", "Cmd+Alt+'"},
    {"view.textThreads", "Show/Hide Text Threads", "{}", "Cmd+Alt+Y"},
    {"view.hiddenCharacters", "Show/Hide Hidden Characters", "{}", "Cmd+Alt+I"},
    {"view.taggedFrames", "Show/Hide Tagged Frames", "{} — XML-tagged frames outlined in their tag colour", nullopt},
    {"window.hidePanels", "Show/Hide Panels", "{}", "Tab"},
    {"window.hidePanelsExceptTools", "Show/Hide Panels Except Tools", "{}", "Shift+Tab"},
    {"window.nextDocument", "Next Document", "{}", "Cmd+F6"},
    {"window.previousDocument", "Previous Document", "{}", "Cmd+Shift+F6"},
    {"app.layerOptions", "Object Layer Options…", "{} — show or hide the layers of the selected placed PDF", nullopt},
    {"view.tagMarkers", "Show Tag Markers", "{on?: bool} — brackets around inline-tagged text", nullopt},
    {"view.flattenerPreview", "Flattener Preview", "{on?: bool} — highlight objects that involve transparency", nullopt},
    {"view.rotateSpread", "Rotate Spread", "{angle: 90 (clockwise) | -90 | 180 | 0 (clear)} — turn the view in quarter turns", nullopt},
    {"view.proofColors", "Proof Colors", "{on?: bool} — simulate the proof target on screen", nullopt},
    {"view.proofSetup", "Proof Setup", "{target?: workingCmyk|srgb|legacyMacRgb|monitorRgb|protanopia|deuteranopia|cmyk:<profile>, intent?, simulatePaper?: bool|\"toggle\"}", nullopt},
    {"app.colorSettings", "Color Settings…", "{} — the working spaces, intent and black-point compensation", nullopt},
    {"view.separations", "Separations Preview", "{plate?: cyan|magenta|yellow|black|null, inkLimit?: percent|null}", nullopt},
    {"view.overprintPreview", "Overprint Preview", "{} — show how overprinting inks mix", "Cmd+Alt+Shift+Y"},
    {"view.fastDisplay", "Fast Display", "{} — placed graphics as grey boxes, no effects", "Cmd+Alt+Shift+Z"},
    {"view.typicalDisplay", "Typical Display", "{} — low-resolution image proxies", "Cmd+Alt+Z"},
    {"view.highQualityDisplay", "High Quality Display", "{} — full-resolution images", "Cmd+Alt+H"},
    {"view.goToPage", "Go to Page…", "{page: number (position) | \"name\" (section page name, or \"+n\" for a position)}", "Cmd+J"},
    {"window.panel", "Show Panel", "{panel: properties|pages|layers|swatches|paragraphStyles|characterStyles|stroke|character|paragraph|textWrap|links|table}", nullopt},
    {"window.floatPanel", "Float Panel", "{panel, x?, y?} — the panel in its own movable window", nullopt},
    {"window.dockPanel", "Dock Panel", "{panel} — back into the dock's icon column", nullopt},
    {"window.controlBar", "Control", "{}", "Cmd+Alt+6"},
    {"window.split", "Split Window", "{on?: bool} — two views of the document side by side, each with its own zoom and scroll", nullopt},
    {"window.newWindow", "New Window", "{on?: bool} — another view of the active document in its own window", nullopt},
    {"window.taskBar", "Contextual Task Bar", "{}", nullopt},
    {"help.appPage", "Tindra: download the Kestrova suite", "{} — opens the Tindra page of the course site", nullopt},
    {"help.website", "Kestrova Course Website", "{} — opens the course site", nullopt},
    {"help.github", "Based on Pressmere (source code on GitHub)", "{} — opens https://github.com/pressmere/pressmere", nullopt},
    {"app.templates", "New from Template…", "{} — the printable templates (Kestrova)", "Cmd+Alt+N"},
    {"app.importImages", "Import Images (One Page per Image)…", "{} — choose several images: one page per image", "Cmd+Alt+Shift+I"},
    {"app.importImageFolder", "Import a Folder of Images…", "{} — every image of a folder, one page per image, in number order", "Cmd+Alt+Shift+O"},
    {"app.quickToc", "Insert Table of Contents", "{} — Heading 1 / Heading 2 paragraphs with their page numbers, in the selected text frame or a new one", nullopt},
    {"app.bleedDialog", "Bleed and Printer Template…", "{} — trim size and bleed from a printer's PDF template or a saved profile, objects extended to the bleed, a background behind every page, then a check", nullopt},
    {"app.editOriginal", "Edit Original", "{asset?} — the selected image in the application chosen for its type (Edit With…) or the system's; reloaded when saved (Alt+double-click)", nullopt},
    {"app.editWith", "Edit With…", "{asset?, app?: application path (\"\" = the system's again)} — choose the application for this type of image, remembered", nullopt},
    {"app.exportImageReferences", "Export Image References…", "{} — page, file and caption per line, tab-separated (UTF-8, opens in a spreadsheet)", nullopt},
    {"app.importImageReferences", "Update Image References…", "{} — import the edited references: captions matched by file name", nullopt},
    {"app.tocDialog", "Table of Contents…", "{} — choose the paragraph styles and their levels (toc.generate)", nullopt},
    {"app.exportFolded", "Export Folded Notebook PDF…", "{flip?: bool} — 2 strips per sheet: cut once, fold each strip, nest and staple", nullopt},
    {"app.foldedTest", "Folded Notebook Test Print…", "{flip?: bool} — 8 numbered pages to check duplex printing", nullopt},
    {"help.about", "About Kestrova Dive Ridider", "{open?: true, tab?: \"about\"|\"contributors\"|\"models\"} — the About window: splash with community links, contributor and model credits (open: false closes it)", nullopt},
    {"window.toolsDoubleColumn", "Tools: Double Column", "{}", nullopt},
    {"window.workspace", "Workspace", "{name: Essentials|Advanced|Book|Digital Publishing|Interactive for PDF|Printing and Proofing|Typography}", nullopt},
    {"window.newWorkspace", "New Workspace…", "{name} — saves the current bars and panel arrangement", nullopt},
    {"window.deleteWorkspace", "Delete Workspace…", "{name}", nullopt},
    {"window.resetWorkspace", "Reset Workspace", "{} — back to the current workspace as saved (or its defaults)", nullopt},
    {"window.brightness", "Interface Color Theme", "{brightness: dark|mediumDark|mediumLight|light|highContrast}", nullopt},
}};
// clang-format on

// The source repository's help names its address, which lives with the
// build's other addresses: the two cannot part.
static_assert(std::find_if(kActions.begin(), kActions.end(), [](const UiActionInfo& a) {
                return a.id == "help.github";
              })->help.ends_with(kSourceRepository));

}  // namespace

std::span<const UiActionInfo> ui_action_table() { return kActions; }

const UiActionInfo* find_ui_action(std::string_view id) {
  for (const UiActionInfo& a : kActions)
    if (a.id == id) return &a;
  return nullptr;
}

std::optional<UiActionLookup> ui_action_lookup(std::string_view id) {
  const UiActionInfo* a = find_ui_action(id);
  if (a == nullptr) return std::nullopt;
  return UiActionLookup{a->title, a->shortcut};
}

}  // namespace pm
