// The registry rows of the layout, guide, liquid-layout and preferences
// families, in registry order. Texts are shown to users and listed by the
// command catalogue: keep them byte for byte.

#include "engine/availability.h"
#include "engine/cmd/layout/layout.h"
#include "engine/cmd/shared/menus.h"

namespace pm {

namespace {
constexpr std::string_view kPagesMenu[] = {"Layout", "Pages"};
constexpr std::string_view kLayoutMenu[] = {"Layout"};
constexpr std::string_view kGuidesMenu[] = {"View", "Grids & Guides"};
constexpr std::string_view kLiquidMenu[] = {"Layout", "Liquid Layout"};
constexpr std::string_view kBlendSpaceMenu[] = {"Edit", "Transparency Blend Space"};
}  // namespace

std::vector<CommandSpec> register_liquid_commands() {
  return {
      {std::nullopt, "liquid.pageRule", "Liquid Page Rule", kLiquidMenu,
       "{rule: off|scale|reCenter|guideBased|objectBased, pages?: [1-based] (default: all)}",
       require_document, handle_liquid_page_rule, true, true},
      {std::nullopt,
       "liquid.object",
       "Object Liquid Settings",
       {},
       "{ids?, resizeWidth?, resizeHeight?, pinTop?, pinBottom?, pinLeft?, pinRight?} — for object-based "
       "pages",
       require_selection,
       handle_liquid_object,
       true,
       true},
      {std::nullopt,
       "guide.liquid",
       "Convert to Liquid Guide",
       {},
       "{spread?, page, index, on?: bool (default true)}",
       require_document,
       handle_guide_liquid,
       true,
       true},
      {std::nullopt, "layout.createAlternate", "Create Alternate Layout…", kLayoutMenu,
       "{name, width, height, rule?: page rule for the copies (default: keep each page's)} — every page "
       "copied after the last at the new size (a new section marked `name`), objects following the liquid "
       "rules",
       require_document, handle_layout_create_alternate, true, true},
  };
}

std::vector<CommandSpec> register_layout_commands() {
  return {
      {"Cmd+Shift+P", "layout.pages.insert", "Insert Pages…", kPagesMenu,
       "{count?: 1, after?: page index (default: last), parent?: \"A\"|null}", require_document,
       handle_layout_pages_insert, true, true},
      {std::nullopt,
       "layout.rotateSpreadView",
       "Rotate Spread",
       {},
       "{spread?: index (0), angle: 90 (clockwise) | -90 | 180 | 0 (clear)} — turn one spread on screen "
       "(output is unaffected)",
       require_document,
       handle_layout_rotate_spread_view,
       true,
       true},
      {std::nullopt, "layout.pages.delete", "Delete Pages", kPagesMenu, "{pages: [index]}", require_document,
       handle_layout_pages_delete, true, true},
      {std::nullopt, "layout.pages.move", "Move Pages…", kPagesMenu, "{from, to}", require_document,
       handle_layout_pages_move, true, true},
      {std::nullopt, "layout.pages.duplicateSpread", "Duplicate Spread", kPagesMenu, "{spread}",
       require_document, handle_layout_pages_duplicate_spread, true, true},
      {std::nullopt, "layout.pages.applyParent", "Apply Parent to Pages…", kPagesMenu,
       "{pages: [index], parent: \"A\"|null}", require_document, handle_layout_pages_apply_parent, true,
       true},
      {std::nullopt, "layout.parents.new", "New Parent…", kPagesMenu, "{prefix?, name?: \"Parent\"}",
       require_document, handle_layout_parents_new, true, true},
      {std::nullopt,
       "layout.parents.edit",
       "Edit Parents",
       {},
       "{on: bool} — show parent spreads on the canvas",
       require_document,
       handle_layout_parents_edit,
       true,
       false},
      {std::nullopt, "layout.marginsAndColumns", "Margins and Columns…", kLayoutMenu,
       "{pages?: [index] (default all), margins?: number|{top,bottom,inside,outside}, columns?, gutter?, "
       "adjustLayout?: bool (objects follow the margins)}",
       require_document, handle_layout_margins_and_columns, true, true},
      {"Cmd+Alt+P", "layout.documentSetup", "Document Setup…", kFileMenu,
       "{width?, height?, pages?: count, startPage?: n, facingPages?, binding?: leftToRight|rightToLeft, "
       "intent?: print|web|mobile, bleed?, slug?: n | [top, bottom, inside, outside], adjustLayout?: bool "
       "(objects follow the new page size)} → the document setup",
       require_document, handle_layout_document_setup, true, true},
      {std::nullopt, "layout.pages.toSpread", "Add Page to Spread", kPagesMenu,
       "{page (1-based), spread (0-based)} — the page joins that spread (up to 10 pages; the spread stops "
       "shuffling)",
       require_document, handle_layout_pages_to_spread, true, true},
      {std::nullopt, "layout.spreadShuffle", "Allow Selected Spread to Shuffle", kPagesMenu,
       "{spread (0-based), allow: bool} — off keeps the spread's pages together when pages are added or "
       "removed",
       require_document, handle_layout_spread_shuffle, true, true},
      {std::nullopt,
       "layout.pageSize",
       "Page Size",
       {},
       "{pages: [1-based page numbers], width?, height?, preset?: \"A4\"|\"Letter\"|…} — pages of their own "
       "size (Page tool); objects on the pages keep their place on them",
       require_document,
       handle_layout_page_size,
       true,
       true},
      {std::nullopt, "layout.section", "Numbering & Section Options…", kLayoutMenu,
       "{page (1-based; starts a section there), startNumber?: n|null (continue), style?: "
       "arabic|upperRoman|lowerRoman|upperLetters|lowerLetters, prefix?, includePrefix?, marker?, remove?: "
       "bool}",
       require_document, handle_layout_section, true, true},
      {std::nullopt,
       "layer.move",
       "Move Layer",
       {},
       "{id, to: index (0 = top/frontmost)}",
       require_document,
       handle_layer_move,
       true,
       true},
      {std::nullopt,
       "layer.selectItems",
       "Select All on Layer",
       {},
       "{id}",
       require_document,
       handle_layer_select_items,
       true,
       false},
      {std::nullopt,
       "layer.new",
       "New Layer…",
       {},
       "{name?}",
       require_document,
       handle_layer_new,
       true,
       true},
      {std::nullopt,
       "layer.set",
       "Layer Options…",
       {},
       "{id, name?, visible?, locked?, printable?, color?: [r,g,b]}",
       require_document,
       handle_layer_set,
       true,
       true},
      {std::nullopt,
       "layer.delete",
       "Delete Layer",
       {},
       "{id}",
       require_document,
       handle_layer_delete,
       true,
       true},
      {std::nullopt,
       "layer.merge",
       "Merge Layers",
       {},
       "{ids: [layer ids], into?: layer id (default: the first)} — their objects move to `into`, the other "
       "layers are deleted",
       require_document,
       handle_layer_merge,
       true,
       true},
      {std::nullopt,
       "layer.deleteUnused",
       "Delete Unused Layers",
       {},
       "{} — layers without objects (one layer always stays)",
       require_document,
       handle_layer_delete_unused,
       true,
       true},
      {std::nullopt,
       "layer.others",
       "Hide/Lock Others",
       {},
       "{id, hide?: bool, lock?: bool, show?: true (Show All Layers), unlock?: true (Unlock All Layers)} — "
       "Hide Others / Lock Others act on every layer but `id`",
       require_document,
       handle_layer_others,
       true,
       true},
      {std::nullopt,
       "layer.activate",
       "Set Active Layer",
       {},
       "{id}",
       require_document,
       handle_layer_activate,
       true,
       false},
  };
}

std::vector<CommandSpec> parent_override_commands() {
  return {
      {"Cmd+Alt+Shift+L", "layout.overrideParentItems", "Override All Parent Page Items", kPagesMenu,
       "{page (0-based), ids?: parent items (default: all on the page's parent page)} → {ids} the page's "
       "editable copies",
       require_document, handle_layout_override_parent_items, true, true},
      {std::nullopt, "layout.removeOverrides", "Remove All Local Overrides", kPagesMenu,
       "{page (0-based)} — deletes the page's overridden copies; the parent items show again",
       require_document, handle_layout_remove_overrides, true, true},
      {std::nullopt, "layout.detachAll", "Detach All Objects from Parent", kPagesMenu,
       "{page (0-based)} — the page's overridden copies become ordinary items", require_document,
       handle_layout_detach_all, true, true},
  };
}

std::vector<CommandSpec> register_prefs_commands() {
  return {
      {std::nullopt, "edit.transparencyBlendSpace", "Transparency Blend Space", kBlendSpaceMenu,
       "{space: cmyk|rgb} — the colour space transparency is composited in for output", require_document,
       handle_edit_transparency_blend_space, true, true},
      {std::nullopt,
       "prefs.set",
       "Preferences",
       {},
       "{showHiddenCharacters?, typographersQuotes?, polygonSides?, starInset?, scaleStrokes?, "
       "dimensionsIncludeStroke?, transformationsAreTotals?, absolutePageNumbers?, highlightHj?, "
       "highlightKeeps?, highlightCustomTracking?, highlightSubstitutedFonts?, richBlackOutput?, "
       "favoriteFonts?: [family], showFontNamesInEnglish?} → all application preferences",
       always_available,
       handle_prefs_set,
       true,
       false},
      {std::nullopt,
       "document.preferences",
       "Document Preferences",
       {},
       "{horizontalUnits?, verticalUnits?: points|picas|inches|millimeters|…, keyboardIncrement? (pt), "
       "baselineGrid?: {start, increment, relativeTo, color, viewThreshold}, grid?: {horizontal, vertical, "
       "subdivisions, color, inBack}, pasteboard?: [h, v], marginColor?, columnColor?, bleedColor?, "
       "slugColor?: [r, g, b], advancedType?: {superscriptSize, superscriptPosition, subscriptSize, "
       "subscriptPosition} (%), overprintBlack?, glyphFallback? (draw characters the font lacks from "
       "fallback fonts; off: as the font's missing-glyph box)} → those settings",
       require_document,
       handle_document_preferences,
       true,
       true},
  };
}

std::vector<CommandSpec> register_guides_commands() {
  return {
      {std::nullopt,
       "guide.add",
       "New Guide",
       {},
       "{orientation: horizontal|vertical, position (spread coordinate), spread?, page? (index in the "
       "spread; default: the page under `at` or the position), at? (the other coordinate), spreadGuide?: "
       "bool} → {page, index}",
       require_document,
       handle_guide_add,
       true,
       true},
      {std::nullopt,
       "guide.move",
       "Move Guide",
       {},
       "{spread?, page, index, position}",
       require_document,
       handle_guide_move,
       true,
       true},
      {std::nullopt,
       "guide.delete",
       "Delete Guide",
       {},
       "{spread?, page, index}",
       require_document,
       handle_guide_delete,
       true,
       true},
      {std::nullopt, "guide.deleteAll", "Delete All Guides on Spread", kGuidesMenu, "{spread?}",
       require_document, handle_guide_delete_all, true, true},
      {std::nullopt,
       "guide.list",
       "Guides",
       {},
       "{spread?} → [{page, index, orientation, position, spread}]",
       require_document,
       handle_guide_list,
       false,
       false},
      {std::nullopt, "layout.createGuides", "Create Guides…", kLayoutMenu,
       "{rows?: 0, columns?: 0, rowGutter?: 12, columnGutter?: 12, fitTo?: margins|page, removeExisting?: "
       "false, spread?, page? (index in the spread; default all pages)}",
       require_document, handle_layout_create_guides, true, true},
  };
}

}  // namespace pm
