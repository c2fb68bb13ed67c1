// The object, path and effect commands as registered: every row of the
// families, in order, with its exact texts, availability and flags; and the
// families' places in the whole registry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/availability.h"
#include "engine/cmd/object/object.h"
#include "engine/registry.h"

namespace pm {
namespace {

struct ObjectRegistryRow {
  const char* family;
  const char* id;
  const char* title;
  const char* menu;  // joined by " > "
  const char* shortcut;
  const char* help;
  const char* available;
  const char* flags;  // edit, state or query
};

const ObjectRegistryRow kGolden[] = {
    {"register_object_commands", "frame.create", R"~(Create Frame)~", R"~()~", "",
     R"~({spread?, rect: [x0,y0,x1,y1] (spread coords), shape?: rectangle|ellipse|polygon, content?: graphic|text|unassigned, sides?: 6, text?: string, caret?: bool, vertical?: bool (text: a new vertical story)})~",
     "require_document", "edit"},
    {"register_object_commands", "line.create", R"~(Create Line)~", R"~()~", "",
     R"~({spread?, a: [x,y], b: [x,y]})~", "require_document", "edit"},
    {"register_object_commands", "transform.move", R"~(Move)~", R"~(Object > Transform)~", "",
     R"~({dx, dy, copy?: bool, ids?, toSpread?})~", "require_selection", "edit"},
    {"register_object_commands", "transform.resize", R"~(Resize)~", R"~()~", "",
     R"~({from: rect, to: rect, content?: bool (scale content), distribute?: bool (Live Distribute: objects keep their size, their centres spread with the bounds), ids?})~",
     "require_selection", "edit"},
    {"register_object_commands", "transform.rotate", R"~(Rotate)~", R"~(Object > Transform)~", "",
     R"~({angle (degrees, CCW), ids?})~", "require_selection", "edit"},
    {"register_object_commands", "transform.scale", R"~(Scale)~", R"~(Object > Transform)~", "",
     R"~({sx, sy, ids?} (about the selection centre))~", "require_selection", "edit"},
    {"register_object_commands", "transform.again", R"~(Transform Again)~", R"~(Object > Transform Again)~",
     "Cmd+Alt+3",
     R"~({individually?: bool, sequence?: bool, ids?} — repeat the last transform (or the whole sequence applied to this selection), on the selection as a whole or on each object about its own centre)~",
     "require_selection", "edit"},
    {"register_object_commands", "transform.clear", R"~(Clear Transformations)~", R"~(Object > Transform)~",
     "", R"~({ids?} — remove rotation, shear and scaling (the object keeps its centre))~",
     "require_selection", "edit"},
    {"register_object_commands", "transform.shear", R"~(Shear)~", R"~(Object > Transform)~", "",
     R"~({angle (degrees), ids?})~", "require_selection", "edit"},
    {"register_object_commands", "object.matchAttributes", R"~(Apply Attributes (Eyedropper))~", R"~()~", "",
     R"~({from: id, ids?} — copy fill, stroke, corners, opacity, effects, wrap)~", "require_selection",
     "edit"},
    {"register_object_commands", "transform.flip", R"~(Flip)~", R"~(Object > Transform)~", "",
     R"~({axis: horizontal|vertical, ids?})~", "require_selection", "edit"},
    {"register_object_commands", "transform.set", R"~(Transform Panel)~", R"~()~", "",
     R"~({x?, y?, width?, height?, scaleX? (%), scaleY? (%), rotation? (°), shear? (°), ref?: 0..8, ids?} — reference-point based geometry; rotation and shear are absolute (Transformations are Totals decides whether nested objects measure them on the pasteboard))~",
     "require_selection", "edit"},
    {"register_object_commands", "transform.info", R"~(Transform Values)~", R"~()~", "",
     R"~({ids?} → {scaleX, scaleY (%), rotation, shear (°), content?: the same for a placed graphic} of the first target)~",
     "require_selection", "query"},
    {"register_object_commands", "object.arrange", R"~(Arrange)~", R"~(Object > Arrange)~", "",
     R"~({to: front|forward|backward|back, ids?})~", "require_selection", "edit"},
    {"register_object_commands", "object.bringToFront", R"~(Bring to Front)~", R"~(Object > Arrange)~",
     "Cmd+Shift+]", R"~({})~", "require_selection", "edit"},
    {"register_object_commands", "object.bringForward", R"~(Bring Forward)~", R"~(Object > Arrange)~",
     "Cmd+]", R"~({})~", "require_selection", "edit"},
    {"register_object_commands", "object.sendBackward", R"~(Send Backward)~", R"~(Object > Arrange)~",
     "Cmd+[", R"~({})~", "require_selection", "edit"},
    {"register_object_commands", "object.sendToBack", R"~(Send to Back)~", R"~(Object > Arrange)~",
     "Cmd+Shift+[", R"~({})~", "require_selection", "edit"},
    {"register_object_commands", "object.group", R"~(Group)~", R"~(Object)~", "Cmd+G", R"~({ids?})~",
     "require_selection", "edit"},
    {"register_object_commands", "object.ungroup", R"~(Ungroup)~", R"~(Object)~", "Cmd+Shift+G",
     R"~({ids?})~", "require_selection", "edit"},
    {"register_object_commands", "object.lock", R"~(Lock)~", R"~(Object)~", "Cmd+L", R"~({ids?})~",
     "require_selection", "edit"},
    {"register_object_commands", "object.unlockAll", R"~(Unlock All on Spread)~", R"~(Object)~", "Cmd+Alt+L",
     R"~({})~", "require_document", "edit"},
    {"register_object_commands", "object.hide", R"~(Hide)~", R"~(Object)~", "Cmd+3", R"~({ids?})~",
     "require_selection", "edit"},
    {"register_object_commands", "object.showAll", R"~(Show All on Spread)~", R"~(Object)~", "Cmd+Alt+3",
     R"~({})~", "require_document", "edit"},
    {"register_object_commands", "object.setFlags", R"~(Set Visibility / Lock)~", R"~()~", "",
     R"~({ids: [id], hidden?: bool, locked?: bool} — Layers panel eye/lock per object)~", "require_document",
     "edit"},
    {"register_object_commands", "object.fill", R"~(Fill)~", R"~()~", "", R"~({swatch, tint?: 0..1, ids?})~",
     "require_selection", "edit"},
    {"register_object_commands", "object.stroke", R"~(Stroke)~", R"~()~", "",
     R"~({swatch?, tint?, weight?, align?: center|inside|outside, type?: {kind:…}, cap?: butt|round|projecting, join?: miter|round|bevel, miterLimit?, start?, end?: none|simple|simpleWide|triangle|triangleWide|barbed|curved|circle|circleSolid|square|squareSolid|bar, gapSwatch?, gapTint?, gapOverprint?: bool, ids?})~",
     "require_selection", "edit"},
    {"register_object_commands", "object.opacity", R"~(Opacity)~", R"~()~", "",
     R"~({opacity: 0..1, blend?: normal|multiply|…, ids?})~", "require_selection", "edit"},
    {"register_object_commands", "object.dropShadow", R"~(Drop Shadow)~", R"~(Object > Effects)~",
     "Cmd+Alt+M",
     R"~({on?: bool, distance?, angle?, globalLight?: bool, opacity?, size?, spread? (%), color? (swatch), ids?})~",
     "require_selection", "edit"},
    {"register_object_commands", "object.innerShadow", R"~(Inner Shadow)~", R"~(Object > Effects)~", "",
     R"~({on?: bool, distance?, angle?, globalLight?: bool, opacity?, size?, choke? (%), color?, ids?})~",
     "require_selection", "edit"},
    {"register_object_commands", "object.outerGlow", R"~(Outer Glow)~", R"~(Object > Effects)~", "",
     R"~({on?: bool, opacity?, size?, spread? (%), color?, ids?})~", "require_selection", "edit"},
    {"register_object_commands", "object.exportOptions", R"~(Object Export Options…)~", R"~(Object)~", "",
     R"~({ids?, artifact?: bool (tagged PDF decoration), rasterize?: bool (EPUB/HTML image), align?: left|center|right|"", pageBreakBefore?: bool, altText?})~",
     "require_selection", "edit"},
    {"register_object_commands", "object.innerGlow", R"~(Inner Glow)~", R"~(Object > Effects)~", "",
     R"~({on?: bool, opacity?, size?, choke? (%), center?: bool (glow from the centre), color?, ids?})~",
     "require_selection", "edit"},
    {"register_object_commands", "object.bevel", R"~(Bevel and Emboss)~", R"~(Object > Effects)~", "",
     R"~({on?: bool, size?, depth? (%), angle?, globalLight?: bool, highlight?, highlightOpacity?, shadow?, shadowOpacity?, ids?})~",
     "require_selection", "edit"},
    {"register_object_commands", "object.satin", R"~(Satin)~", R"~(Object > Effects)~", "",
     R"~({on?: bool, opacity?, angle?, distance?, size?, invert?: bool, color?, ids?})~", "require_selection",
     "edit"},
    {"register_object_commands", "object.directionalFeather", R"~(Directional Feather)~",
     R"~(Object > Effects)~", "", R"~({on?: bool, widths?: [top, left, bottom, right] | number, ids?})~",
     "require_selection", "edit"},
    {"register_object_commands", "object.feather", R"~(Basic Feather)~", R"~(Object > Effects)~", "",
     R"~({width (0 = off), ids?})~", "require_selection", "edit"},
    {"register_object_commands", "object.content", R"~(Content)~", R"~(Object > Content)~", "",
     R"~({type: graphic|text|unassigned, ids?})~", "require_selection", "edit"},
    {"register_object_commands", "object.textFrameOptions", R"~(Text Frame Options…)~", R"~(Object)~",
     "Cmd+B",
     R"~({columns?, gutter?, inset?: number|[t,l,b,r], verticalJustification?: top|center|bottom|justify, firstBaseline?, autoSize?, ignoreWrap?, balanceColumns?, vertical?: bool (sets the story direction of the frames' stories, as Type ▸ Story Direction), ids?})~",
     "require_selection", "edit"},
    {"register_object_commands", "object.cornerOptions", R"~(Corner Options…)~", R"~(Object)~", "",
     R"~({shape: none|rounded|inverseRounded|inset|bevel|fancy, size, ids?})~", "require_selection", "edit"},
    {"register_object_commands", "object.textWrap", R"~(Text Wrap)~", R"~(Window)~", "Cmd+Alt+W",
     R"~({mode: none|boundingBox|contour|jumpObject|jumpToNextColumn, offset?: number|[t,l,b,r], invert?: bool, ids?})~",
     "require_selection", "edit"},
    {"register_object_commands", "object.fit", R"~(Fitting)~", R"~(Object > Fitting)~", "",
     R"~({mode: fillProportionally|fitProportionally|fitContentToFrame|centerContent|fitFrameToContent, ids?})~",
     "require_selection", "edit"},
    {"register_object_commands", "object.fittingOptions", R"~(Frame Fitting Options…)~",
     R"~(Object > Fitting)~", "",
     R"~({autoFit?: bool, fitting?: none|fillProportionally|fitProportionally|fitContentToFrame|centerContent, align?: 0..8 (reference point, 4 = centre), crop?: n | [t, l, b, r] (negative adds space), ids?})~",
     "require_selection", "edit"},
    {"register_object_commands", "object.rename", R"~(Rename)~", R"~()~", "", R"~({id, name})~",
     "require_document", "edit"},
    {"register_object_commands", "edit.stepAndRepeat", R"~(Step and Repeat…)~", R"~(Edit)~", "Cmd+Alt+U",
     R"~({count?: 1, dx?, dy?, rows?, columns?, ids?} — copies of the selection (or ids) offset by (dx, dy); with rows/columns, a grid)~",
     "require_selection", "edit"},
    {"register_object_commands", "path.create", R"~(Create Path)~", R"~()~", "",
     R"~({spread?, anchors: [{p:[x,y], in?:[x,y], out?:[x,y]}], closed?: bool})~", "require_document",
     "edit"},
    {"register_object_commands", "path.appendAnchor", R"~(Add Anchor)~", R"~()~", "",
     R"~({id, anchor: {p, in?, out?}} (spread coords))~", "require_document", "edit"},
    {"register_object_commands", "path.close", R"~(Close Path)~", R"~(Object > Paths)~", "", R"~({id})~",
     "require_document", "edit"},
    {"register_object_commands", "path.moveAnchors", R"~(Move Anchors)~", R"~()~", "",
     R"~({id, anchors: [[subpath, index]], dx, dy, handle?: in|out})~", "require_document", "edit"},
    {"register_object_commands", "object.align", R"~(Align)~", R"~(Window > Object & Layout > Align)~", "",
     R"~({edge: left|hcenter|right|top|vcenter|bottom, to?: selection|keyObject|margins|page|spread, ids?})~",
     "require_selection", "edit"},
    {"register_object_commands", "object.distribute", R"~(Distribute)~",
     R"~(Window > Object & Layout > Align)~", "",
     R"~({axis: horizontal|vertical, by?: centers|spacing, spacing?: points, ids?})~", "require_selection",
     "edit"},
    {"register_object_commands", "tool.polygonSettings", R"~(Polygon Settings…)~", R"~()~", "",
     R"~({sides?: 3–100, starInset?: 0–100 (%)} → the settings new polygons use)~", "always_available",
     "state"},
    {"register_object_commands", "gap.move", R"~(Move Gap)~", R"~()~", "",
     R"~({at: [x, y] (spread), delta | dx/dy, spread?} — Gap tool: the gap at `at` between objects (or an object and the page edge) moves by `delta`; the objects on both sides resize → {axis, changed})~",
     "require_document", "edit"},
    {"register_object_commands", "frame.grid", R"~(Gridify)~", R"~()~", "",
     R"~({rect, cols, rows, gutter? (pt, 12), shape?, content?, spread?} — a grid of frames filling `rect` (frame tools: arrow keys while dragging))~",
     "require_document", "edit"},
    {"register_object_commands", "object.clippingPath", R"~(Clipping Path…)~", R"~(Object > Clipping Path)~",
     "",
     R"~({type?: alpha|edges (default alpha), threshold?: 0–255 (alpha: opaque above; edges: darker than 255 − threshold counts; default 25), tolerance?: px (2), ids?} — traces the placed graphic and makes the outline the frame (Convert Clipping Path to Frame))~",
     "require_selection", "edit"},
    {"register_object_commands", "object.primaryTextFrame", R"~(Primary Text Frame)~", R"~(Object)~", "",
     R"~({on?: bool (default: toggle), ids?} — the selected text frame's story becomes the primary story (Smart Text Reflow adds and removes pages for it))~",
     "require_selection", "edit"},
    {"register_object_commands", "object.attributes", R"~(Attributes)~", R"~(Window > Output > Attributes)~",
     "",
     R"~({overprintFill?, overprintStroke?, overprintGap?, nonprinting?: bool, ids?} — Attributes panel)~",
     "require_selection", "edit"},
    {"register_object_commands", "object.globalLight", R"~(Global Light…)~", R"~(Object > Effects)~", "",
     R"~({angle} — the light angle shared by shadows that use Global Light)~", "require_document", "edit"},
    {"register_object_commands", "object.label", R"~(Script Label)~",
     R"~(Window > Utilities > Script Label)~", "",
     R"~({label, ids?} — free text scripts and agents can find objects by)~", "require_selection", "edit"},
    {"register_object_commands", "object.altText", R"~(Object Export Options)~", R"~(Object)~", "",
     R"~({text, ids?} — alternative text for tagged PDF and EPUB)~", "require_selection", "edit"},
    {"register_object_commands", "object.transparencyGroup", R"~(Group Transparency)~", R"~()~", "",
     R"~({isolate?: bool, knockout?: bool, ids?} — Effects panel: Isolate Blending, Knockout Group)~",
     "require_selection", "edit"},
    {"register_object_commands", "object.findByLabel", R"~(Find by Script Label)~", R"~()~", "",
     R"~({label} → ids of objects whose label is `label`)~", "require_document", "query"},
    {"register_object_commands", "object.setLayer", R"~(Move to Layer)~", R"~()~", "", R"~({layer, ids?})~",
     "require_selection", "edit"},
    {"register_paths_commands", "object.makeCompoundPath", R"~(Make Compound Path)~", R"~(Object > Paths)~",
     "Cmd+8",
     R"~({ids?} — one path from the selected paths (the backmost object's look); paths inside others become holes → {id})~",
     "require_selection", "edit"},
    {"register_paths_commands", "object.releaseCompoundPath", R"~(Release Compound Path)~",
     R"~(Object > Paths)~", "Cmd+Alt+Shift+8", R"~({ids?} — each subpath becomes its own object → {ids})~",
     "require_selection", "edit"},
    {"register_paths_commands", "type.createOutlines", R"~(Create Outlines)~", R"~(Type)~", "Cmd+Shift+O",
     R"~({ids?} — text frames become compound paths of their glyphs (one per text colour, grouped when several) → {ids})~",
     "require_selection", "edit"},
    {"register_paths_commands", "object.pathfinder", R"~(Pathfinder)~", R"~(Object > Pathfinder)~", "",
     R"~({op: add|subtract|intersect|exclude|minusBack, ids?} — combine the selected shapes into one (the backmost keeps its look; the frontmost for minusBack) → {id})~",
     "require_selection", "edit"},
    {"register_paths_commands", "object.gradientFeather", R"~(Gradient Feather)~", R"~(Object > Effects)~",
     "",
     R"~({on?: true, radial?, angle?, start?: opacity 0–100 (100), end?: (0), from?: [x,y], to?: [x,y] (spread coords: the Gradient Feather tool's drag), ids?})~",
     "require_selection", "edit"},
    {"register_paths_commands", "path.split", R"~(Split Path)~", R"~()~", "",
     R"~({id, at: [x,y] (spread coords; the nearest point on the path)} — Scissors: an open path becomes two, a closed one opens there → {ids})~",
     "require_selection", "edit"},
    {"register_stroke_style_commands", "strokeStyle.list", R"~(Stroke Styles)~", R"~()~", "",
     R"~({} → [{name, kind}])~", "require_document", "query"},
    {"register_stroke_style_commands", "strokeStyle.new", R"~(New Stroke Style…)~",
     R"~(Object > Stroke Styles)~", "",
     R"~({name, type: stripes|dash|dot, bands?: [[start, width] (fractions of the weight)], pattern?: [dash, gap, …] (pt)} — apply with object.stroke {type: {kind: "style", name}})~",
     "require_document", "edit"},
    {"register_stroke_style_commands", "strokeStyle.delete", R"~(Delete Stroke Style)~", R"~()~", "",
     R"~({name} — strokes using it become solid)~", "require_document", "edit"},
    {"register_anchors_commands", "path.addAnchor", R"~(Add Anchor Point)~", R"~()~", "",
     R"~({id, at: [x,y] (spread coords; the nearest point on the path), tolerance?: pt (default 4)} → {subpath, anchor})~",
     "require_document", "edit"},
    {"register_anchors_commands", "path.deleteAnchor", R"~(Delete Anchor Point)~", R"~()~", "",
     R"~({id, subpath, anchor} — removes the point (and the object when no path is left))~",
     "require_document", "edit"},
    {"register_anchors_commands", "path.convertAnchor", R"~(Convert Direction Point)~", R"~()~", "",
     R"~({id, subpath, anchor, to?: [x,y] (spread coords: drag out symmetric handles to there), corner?: bool} — without `to`, a smooth point becomes a corner and a corner gets smooth handles)~",
     "require_document", "edit"},
    {"register_anchors_commands", "path.erase", R"~(Erase)~", R"~()~", "",
     R"~({id, points: [[x,y], …] (spread coords: the Erase tool's drag), tolerance?: pt (default 4)} — removes the stretch of path the drag ran along)~",
     "require_document", "edit"},
    {"register_anchors_commands", "path.smooth", R"~(Smooth)~", R"~()~", "",
     R"~({id, points: [[x,y], …] (spread coords), tolerance?: pt (default 4)} — re-fits the stretch the drag ran along with fewer, smoother anchors)~",
     "require_document", "edit"},
    {"register_type_on_path_entries", "type.onPath", R"~(Type on a Path)~", R"~()~", "",
     R"~({id: path, text?, start?: distance along the path, flip?, align?: baseline|ascender|descender|center} → {story} — the text cursor goes into it)~",
     "require_document", "edit"},
    {"register_type_on_path_entries", "type.pathOptions", R"~(Type on a Path Options…)~",
     R"~(Type > Type on a Path)~", "",
     R"~({id?, start?, flip?, align?: baseline|ascender|descender|center, delete?: true (Delete Type from Path)})~",
     "require_document", "edit"},
    {"register_qr_code_entry", "object.qrCode", R"~(Generate QR Code…)~", R"~(Object)~", "",
     R"~({type?: url|text|sms|email|vcard (default url), content (url/text), number?, message?, to?, subject?, body?, name?, phone?, email?, org?, url?, color? (swatch, [Black]), rect? (new object; else into the selected frame, or re-encode a selected code), spread?} → {id, content})~",
     "require_document", "edit"},
};

std::vector<CommandSpec> family(std::string_view name) {
  if (name == "register_object_commands") return register_object_commands();
  if (name == "register_anchors_commands") return register_anchors_commands();
  if (name == "register_paths_commands") return register_paths_commands();
  if (name == "register_stroke_style_commands") return register_stroke_style_commands();
  if (name == "register_type_on_path_entries") return register_type_on_path_entries();
  return register_qr_code_entry();
}

std::string availability_name(Availability a) {
  if (a == require_document) return "require_document";
  if (a == require_selection) return "require_selection";
  if (a == always_available) return "always_available";
  return "other";
}

TEST(ObjectRegistry, FamiliesEqualTheGoldenTable) {
  std::vector<std::string> families;
  for (const ObjectRegistryRow& row : kGolden)
    if (families.empty() || families.back() != row.family) families.push_back(row.family);
  std::size_t at = 0;
  for (const std::string& name : families) {
    for (const CommandSpec& spec : family(name)) {
      ASSERT_LT(at, std::size(kGolden)) << spec.id;
      const ObjectRegistryRow& row = kGolden[at++];
      EXPECT_EQ(name, row.family) << spec.id;
      EXPECT_EQ(spec.id, row.id);
      EXPECT_EQ(spec.title, row.title) << row.id;
      std::string menu;
      for (std::string_view part : spec.menu) menu += (menu.empty() ? "" : " > ") + std::string(part);
      EXPECT_EQ(menu, row.menu) << row.id;
      EXPECT_EQ(spec.shortcut.value_or(""), row.shortcut) << row.id;
      EXPECT_EQ(spec.help, row.help) << row.id;
      EXPECT_EQ(availability_name(spec.available), row.available) << row.id;
      const std::string flags = spec.edits_document ? "edit" : spec.changes_state ? "state" : "query";
      EXPECT_EQ(flags, row.flags) << row.id;
      EXPECT_TRUE(spec.edits_document ? spec.changes_state : true) << row.id;
      EXPECT_NE(spec.run, nullptr) << row.id;
    }
  }
  EXPECT_EQ(at, std::size(kGolden));
}

TEST(ObjectRegistry, FamiliesSitWhereTheRegistryListsThem) {
  std::vector<std::string_view> ids;
  for (const CommandSpec& spec : command_registry()) ids.push_back(spec.id);
  auto index = [&](std::string_view id) {
    return static_cast<std::size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
  };
  // The object family comes after the edit family with the anchors family
  // right behind it; paths follow; the QR code sits right before the
  // selection family.
  EXPECT_LT(index("edit.duplicate"), index("frame.create"));
  EXPECT_EQ(index("path.addAnchor"), index("object.setLayer") + 1);
  EXPECT_LT(index("object.setLayer"), index("object.makeCompoundPath"));
  EXPECT_LT(index("object.makeCompoundPath"), index("color.settings"));
  EXPECT_EQ(index("object.qrCode") + 1, index("select.firstAbove"));
  EXPECT_LT(index("script.run"), index("object.qrCode"));
  // Two commands share a shortcut.
  EXPECT_EQ(find_command("transform.again")->shortcut, find_command("object.showAll")->shortcut);
}

}  // namespace
}  // namespace pm
