// The object, path and effect commands as the registry lists them: the
// object, anchors, paths and stroke-style families, and the type-on-a-path
// and QR-code entries, each in registry order.

#include "engine/availability.h"
#include "engine/cmd/object/object.h"
#include "engine/cmd/object/object_handlers.h"

namespace pm {

namespace {
constexpr std::span<const std::string_view> kNoMenu{};
constexpr std::string_view kMenuObjectTransform[] = {"Object", "Transform"};
constexpr std::string_view kMenuObjectTransformAgain[] = {"Object", "Transform Again"};
constexpr std::string_view kMenuObjectArrange[] = {"Object", "Arrange"};
constexpr std::string_view kMenuObject[] = {"Object"};
constexpr std::string_view kMenuObjectEffects[] = {"Object", "Effects"};
constexpr std::string_view kMenuObjectContent[] = {"Object", "Content"};
constexpr std::string_view kMenuWindow[] = {"Window"};
constexpr std::string_view kMenuObjectFitting[] = {"Object", "Fitting"};
constexpr std::string_view kMenuEdit[] = {"Edit"};
constexpr std::string_view kMenuObjectPaths[] = {"Object", "Paths"};
constexpr std::string_view kMenuWindowObjectLayoutAlign[] = {"Window", "Object & Layout", "Align"};
constexpr std::string_view kMenuObjectClippingPath[] = {"Object", "Clipping Path"};
constexpr std::string_view kMenuWindowOutputAttributes[] = {"Window", "Output", "Attributes"};
constexpr std::string_view kMenuWindowUtilitiesScriptLabel[] = {"Window", "Utilities", "Script Label"};
constexpr std::string_view kMenuType[] = {"Type"};
constexpr std::string_view kMenuObjectPathfinder[] = {"Object", "Pathfinder"};
constexpr std::string_view kMenuObjectStrokeStyles[] = {"Object", "Stroke Styles"};
constexpr std::string_view kMenuTypeTypeonaPath[] = {"Type", "Type on a Path"};
}  // namespace

std::vector<CommandSpec> register_object_commands() {
  return {
      {std::nullopt, "frame.create", "Create Frame", kNoMenu,
       "{spread?, rect: [x0,y0,x1,y1] (spread coords), shape?: rectangle|ellipse|polygon, content?: "
       "graphic|text|unassigned, sides?: 6, text?: string, caret?: bool, vertical?: bool (text: a new "
       "vertical story)}",
       require_document, handle_frame_create, true, true},
      {std::nullopt, "line.create", "Create Line", kNoMenu, "{spread?, a: [x,y], b: [x,y]}", require_document,
       handle_line_create, true, true},
      {std::nullopt, "transform.move", "Move", kMenuObjectTransform, "{dx, dy, copy?: bool, ids?, toSpread?}",
       require_selection, handle_transform_move, true, true},
      {std::nullopt, "transform.resize", "Resize", kNoMenu,
       "{from: rect, to: rect, content?: bool (scale content), distribute?: bool (Live Distribute: objects "
       "keep their size, their centres spread with the bounds), ids?}",
       require_selection, handle_transform_resize, true, true},
      {std::nullopt, "transform.rotate", "Rotate", kMenuObjectTransform, "{angle (degrees, CCW), ids?}",
       require_selection, handle_transform_rotate, true, true},
      {std::nullopt, "transform.scale", "Scale", kMenuObjectTransform,
       "{sx, sy, ids?} (about the selection centre)", require_selection, handle_transform_scale, true, true},
      {"Cmd+Alt+3", "transform.again", "Transform Again", kMenuObjectTransformAgain,
       "{individually?: bool, sequence?: bool, ids?} — repeat the last transform (or the whole sequence "
       "applied to this selection), on the selection as a whole or on each object about its own centre",
       require_selection, handle_transform_again, true, true},
      {std::nullopt, "transform.clear", "Clear Transformations", kMenuObjectTransform,
       "{ids?} — remove rotation, shear and scaling (the object keeps its centre)", require_selection,
       handle_transform_clear, true, true},
      {std::nullopt, "transform.shear", "Shear", kMenuObjectTransform, "{angle (degrees), ids?}",
       require_selection, handle_transform_shear, true, true},
      {std::nullopt, "object.matchAttributes", "Apply Attributes (Eyedropper)", kNoMenu,
       "{from: id, ids?} — copy fill, stroke, corners, opacity, effects, wrap", require_selection,
       handle_object_match_attributes, true, true},
      {std::nullopt, "transform.flip", "Flip", kMenuObjectTransform, "{axis: horizontal|vertical, ids?}",
       require_selection, handle_transform_flip, true, true},
      {std::nullopt, "transform.set", "Transform Panel", kNoMenu,
       "{x?, y?, width?, height?, scaleX? (%), scaleY? (%), rotation? (°), shear? (°), ref?: 0..8, ids?} — "
       "reference-point based geometry; rotation and shear are absolute (Transformations are Totals decides "
       "whether nested objects measure them on the pasteboard)",
       require_selection, handle_transform_set, true, true},
      {std::nullopt, "transform.info", "Transform Values", kNoMenu,
       "{ids?} → {scaleX, scaleY (%), rotation, shear (°), content?: the same for a placed graphic} of the "
       "first target",
       require_selection, handle_transform_info, false, false},
      {std::nullopt, "object.arrange", "Arrange", kMenuObjectArrange,
       "{to: front|forward|backward|back, ids?}", require_selection, handle_object_arrange, true, true},
      {"Cmd+Shift+]", "object.bringToFront", "Bring to Front", kMenuObjectArrange, "{}", require_selection,
       handle_object_bring_to_front, true, true},
      {"Cmd+]", "object.bringForward", "Bring Forward", kMenuObjectArrange, "{}", require_selection,
       handle_object_bring_forward, true, true},
      {"Cmd+[", "object.sendBackward", "Send Backward", kMenuObjectArrange, "{}", require_selection,
       handle_object_send_backward, true, true},
      {"Cmd+Shift+[", "object.sendToBack", "Send to Back", kMenuObjectArrange, "{}", require_selection,
       handle_object_send_to_back, true, true},
      {"Cmd+G", "object.group", "Group", kMenuObject, "{ids?}", require_selection, handle_object_group, true,
       true},
      {"Cmd+Shift+G", "object.ungroup", "Ungroup", kMenuObject, "{ids?}", require_selection,
       handle_object_ungroup, true, true},
      {"Cmd+L", "object.lock", "Lock", kMenuObject, "{ids?}", require_selection, handle_object_lock, true,
       true},
      {"Cmd+Alt+L", "object.unlockAll", "Unlock All on Spread", kMenuObject, "{}", require_document,
       handle_object_unlock_all, true, true},
      {"Cmd+3", "object.hide", "Hide", kMenuObject, "{ids?}", require_selection, handle_object_hide, true,
       true},
      {"Cmd+Alt+3", "object.showAll", "Show All on Spread", kMenuObject, "{}", require_document,
       handle_object_show_all, true, true},
      {std::nullopt, "object.setFlags", "Set Visibility / Lock", kNoMenu,
       "{ids: [id], hidden?: bool, locked?: bool} — Layers panel eye/lock per object", require_document,
       handle_object_set_flags, true, true},
      {std::nullopt, "object.fill", "Fill", kNoMenu, "{swatch, tint?: 0..1, ids?}", require_selection,
       handle_object_fill, true, true},
      {std::nullopt, "object.stroke", "Stroke", kNoMenu,
       "{swatch?, tint?, weight?, align?: center|inside|outside, type?: {kind:…}, cap?: "
       "butt|round|projecting, join?: miter|round|bevel, miterLimit?, start?, end?: "
       "none|simple|simpleWide|triangle|triangleWide|barbed|curved|circle|circleSolid|square|squareSolid|bar,"
       " gapSwatch?, gapTint?, gapOverprint?: bool, ids?}",
       require_selection, handle_object_stroke, true, true},
      {std::nullopt, "object.opacity", "Opacity", kNoMenu, "{opacity: 0..1, blend?: normal|multiply|…, ids?}",
       require_selection, handle_object_opacity, true, true},
      {"Cmd+Alt+M", "object.dropShadow", "Drop Shadow", kMenuObjectEffects,
       "{on?: bool, distance?, angle?, globalLight?: bool, opacity?, size?, spread? (%), color? (swatch), "
       "ids?}",
       require_selection, handle_object_drop_shadow, true, true},
      {std::nullopt, "object.innerShadow", "Inner Shadow", kMenuObjectEffects,
       "{on?: bool, distance?, angle?, globalLight?: bool, opacity?, size?, choke? (%), color?, ids?}",
       require_selection, handle_object_inner_shadow, true, true},
      {std::nullopt, "object.outerGlow", "Outer Glow", kMenuObjectEffects,
       "{on?: bool, opacity?, size?, spread? (%), color?, ids?}", require_selection, handle_object_outer_glow,
       true, true},
      {std::nullopt, "object.exportOptions", "Object Export Options…", kMenuObject,
       "{ids?, artifact?: bool (tagged PDF decoration), rasterize?: bool (EPUB/HTML image), align?: "
       "left|center|right|\"\", pageBreakBefore?: bool, altText?}",
       require_selection, handle_object_export_options, true, true},
      {std::nullopt, "object.innerGlow", "Inner Glow", kMenuObjectEffects,
       "{on?: bool, opacity?, size?, choke? (%), center?: bool (glow from the centre), color?, ids?}",
       require_selection, handle_object_inner_glow, true, true},
      {std::nullopt, "object.bevel", "Bevel and Emboss", kMenuObjectEffects,
       "{on?: bool, size?, depth? (%), angle?, globalLight?: bool, highlight?, highlightOpacity?, shadow?, "
       "shadowOpacity?, ids?}",
       require_selection, handle_object_bevel, true, true},
      {std::nullopt, "object.satin", "Satin", kMenuObjectEffects,
       "{on?: bool, opacity?, angle?, distance?, size?, invert?: bool, color?, ids?}", require_selection,
       handle_object_satin, true, true},
      {std::nullopt, "object.directionalFeather", "Directional Feather", kMenuObjectEffects,
       "{on?: bool, widths?: [top, left, bottom, right] | number, ids?}", require_selection,
       handle_object_directional_feather, true, true},
      {std::nullopt, "object.feather", "Basic Feather", kMenuObjectEffects, "{width (0 = off), ids?}",
       require_selection, handle_object_feather, true, true},
      {std::nullopt, "object.content", "Content", kMenuObjectContent, "{type: graphic|text|unassigned, ids?}",
       require_selection, handle_object_content, true, true},
      {"Cmd+B", "object.textFrameOptions", "Text Frame Options…", kMenuObject,
       "{columns?, gutter?, inset?: number|[t,l,b,r], verticalJustification?: top|center|bottom|justify, "
       "firstBaseline?, autoSize?, ignoreWrap?, balanceColumns?, vertical?: bool (sets the story direction "
       "of the frames' stories, as Type ▸ Story Direction), ids?}",
       require_selection, handle_object_text_frame_options, true, true},
      {std::nullopt, "object.cornerOptions", "Corner Options…", kMenuObject,
       "{shape: none|rounded|inverseRounded|inset|bevel|fancy, size, ids?}", require_selection,
       handle_object_corner_options, true, true},
      {"Cmd+Alt+W", "object.textWrap", "Text Wrap", kMenuWindow,
       "{mode: none|boundingBox|contour|jumpObject|jumpToNextColumn, offset?: number|[t,l,b,r], invert?: "
       "bool, ids?}",
       require_selection, handle_object_text_wrap, true, true},
      {std::nullopt, "object.fit", "Fitting", kMenuObjectFitting,
       "{mode: fillProportionally|fitProportionally|fitContentToFrame|centerContent|fitFrameToContent, ids?}",
       require_selection, handle_object_fit, true, true},
      {std::nullopt, "object.fittingOptions", "Frame Fitting Options…", kMenuObjectFitting,
       "{autoFit?: bool, fitting?: "
       "none|fillProportionally|fitProportionally|fitContentToFrame|centerContent, align?: 0..8 (reference "
       "point, 4 = centre), crop?: n | [t, l, b, r] (negative adds space), ids?}",
       require_selection, handle_object_fitting_options, true, true},
      {std::nullopt, "object.rename", "Rename", kNoMenu, "{id, name}", require_document, handle_object_rename,
       true, true},
      {"Cmd+Alt+U", "edit.stepAndRepeat", "Step and Repeat…", kMenuEdit,
       "{count?: 1, dx?, dy?, rows?, columns?, ids?} — copies of the selection (or ids) offset by (dx, dy); "
       "with rows/columns, a grid",
       require_selection, handle_edit_step_and_repeat, true, true},
      {std::nullopt, "path.create", "Create Path", kNoMenu,
       "{spread?, anchors: [{p:[x,y], in?:[x,y], out?:[x,y]}], closed?: bool}", require_document,
       handle_path_create, true, true},
      {std::nullopt, "path.appendAnchor", "Add Anchor", kNoMenu,
       "{id, anchor: {p, in?, out?}} (spread coords)", require_document, handle_path_append_anchor, true,
       true},
      {std::nullopt, "path.close", "Close Path", kMenuObjectPaths, "{id}", require_document,
       handle_path_close, true, true},
      {std::nullopt, "path.moveAnchors", "Move Anchors", kNoMenu,
       "{id, anchors: [[subpath, index]], dx, dy, handle?: in|out}", require_document,
       handle_path_move_anchors, true, true},
      {std::nullopt, "object.align", "Align", kMenuWindowObjectLayoutAlign,
       "{edge: left|hcenter|right|top|vcenter|bottom, to?: selection|keyObject|margins|page|spread, ids?}",
       require_selection, handle_object_align, true, true},
      {std::nullopt, "object.distribute", "Distribute", kMenuWindowObjectLayoutAlign,
       "{axis: horizontal|vertical, by?: centers|spacing, spacing?: points, ids?}", require_selection,
       handle_object_distribute, true, true},
      {std::nullopt, "tool.polygonSettings", "Polygon Settings…", kNoMenu,
       "{sides?: 3–100, starInset?: 0–100 (%)} → the settings new polygons use", always_available,
       handle_tool_polygon_settings, true, false},
      {std::nullopt, "gap.move", "Move Gap", kNoMenu,
       "{at: [x, y] (spread), delta | dx/dy, spread?} — Gap tool: the gap at `at` between objects (or an "
       "object and the page edge) moves by `delta`; the objects on both sides resize → {axis, changed}",
       require_document, handle_gap_move, true, true},
      {std::nullopt, "frame.grid", "Gridify", kNoMenu,
       "{rect, cols, rows, gutter? (pt, 12), shape?, content?, spread?} — a grid of frames filling `rect` "
       "(frame tools: arrow keys while dragging)",
       require_document, handle_frame_grid, true, true},
      {std::nullopt, "object.clippingPath", "Clipping Path…", kMenuObjectClippingPath,
       "{type?: alpha|edges (default alpha), threshold?: 0–255 (alpha: opaque above; edges: darker than 255 "
       "− threshold counts; default 25), tolerance?: px (2), ids?} — traces the placed graphic and makes the "
       "outline the frame (Convert Clipping Path to Frame)",
       require_selection, handle_object_clipping_path, true, true},
      {std::nullopt, "object.primaryTextFrame", "Primary Text Frame", kMenuObject,
       "{on?: bool (default: toggle), ids?} — the selected text frame's story becomes the primary story "
       "(Smart Text Reflow adds and removes pages for it)",
       require_selection, handle_object_primary_text_frame, true, true},
      {std::nullopt, "object.attributes", "Attributes", kMenuWindowOutputAttributes,
       "{overprintFill?, overprintStroke?, overprintGap?, nonprinting?: bool, ids?} — Attributes panel",
       require_selection, handle_object_attributes, true, true},
      {std::nullopt, "object.globalLight", "Global Light…", kMenuObjectEffects,
       "{angle} — the light angle shared by shadows that use Global Light", require_document,
       handle_object_global_light, true, true},
      {std::nullopt, "object.label", "Script Label", kMenuWindowUtilitiesScriptLabel,
       "{label, ids?} — free text scripts and agents can find objects by", require_selection,
       handle_object_label, true, true},
      {std::nullopt, "object.altText", "Object Export Options", kMenuObject,
       "{text, ids?} — alternative text for tagged PDF and EPUB", require_selection, handle_object_alt_text,
       true, true},
      {std::nullopt, "object.transparencyGroup", "Group Transparency", kNoMenu,
       "{isolate?: bool, knockout?: bool, ids?} — Effects panel: Isolate Blending, Knockout Group",
       require_selection, handle_object_transparency_group, true, true},
      {std::nullopt, "object.findByLabel", "Find by Script Label", kNoMenu,
       "{label} → ids of objects whose label is `label`", require_document, handle_object_find_by_label,
       false, false},
      {std::nullopt, "object.setLayer", "Move to Layer", kNoMenu, "{layer, ids?}", require_selection,
       handle_object_set_layer, true, true},
  };
}

std::vector<CommandSpec> register_anchors_commands() {
  return {
      {std::nullopt, "path.addAnchor", "Add Anchor Point", kNoMenu,
       "{id, at: [x,y] (spread coords; the nearest point on the path), tolerance?: pt (default 4)} → "
       "{subpath, anchor}",
       require_document, handle_path_add_anchor, true, true},
      {std::nullopt, "path.deleteAnchor", "Delete Anchor Point", kNoMenu,
       "{id, subpath, anchor} — removes the point (and the object when no path is left)", require_document,
       handle_path_delete_anchor, true, true},
      {std::nullopt, "path.convertAnchor", "Convert Direction Point", kNoMenu,
       "{id, subpath, anchor, to?: [x,y] (spread coords: drag out symmetric handles to there), corner?: "
       "bool} — without `to`, a smooth point becomes a corner and a corner gets smooth handles",
       require_document, handle_path_convert_anchor, true, true},
      {std::nullopt, "path.erase", "Erase", kNoMenu,
       "{id, points: [[x,y], …] (spread coords: the Erase tool's drag), tolerance?: pt (default 4)} — "
       "removes the stretch of path the drag ran along",
       require_document, handle_path_erase, true, true},
      {std::nullopt, "path.smooth", "Smooth", kNoMenu,
       "{id, points: [[x,y], …] (spread coords), tolerance?: pt (default 4)} — re-fits the stretch the drag "
       "ran along with fewer, smoother anchors",
       require_document, handle_path_smooth, true, true},
  };
}

std::vector<CommandSpec> register_paths_commands() {
  return {
      {"Cmd+8", "object.makeCompoundPath", "Make Compound Path", kMenuObjectPaths,
       "{ids?} — one path from the selected paths (the backmost object's look); paths inside others become "
       "holes → {id}",
       require_selection, handle_object_make_compound_path, true, true},
      {"Cmd+Alt+Shift+8", "object.releaseCompoundPath", "Release Compound Path", kMenuObjectPaths,
       "{ids?} — each subpath becomes its own object → {ids}", require_selection,
       handle_object_release_compound_path, true, true},
      {"Cmd+Shift+O", "type.createOutlines", "Create Outlines", kMenuType,
       "{ids?} — text frames become compound paths of their glyphs (one per text colour, grouped when "
       "several) → {ids}",
       require_selection, handle_type_create_outlines, true, true},
      {std::nullopt, "object.pathfinder", "Pathfinder", kMenuObjectPathfinder,
       "{op: add|subtract|intersect|exclude|minusBack, ids?} — combine the selected shapes into one (the "
       "backmost keeps its look; the frontmost for minusBack) → {id}",
       require_selection, handle_object_pathfinder, true, true},
      {std::nullopt, "object.gradientFeather", "Gradient Feather", kMenuObjectEffects,
       "{on?: true, radial?, angle?, start?: opacity 0–100 (100), end?: (0), from?: [x,y], to?: [x,y] "
       "(spread coords: the Gradient Feather tool's drag), ids?}",
       require_selection, handle_object_gradient_feather, true, true},
      {std::nullopt, "path.split", "Split Path", kNoMenu,
       "{id, at: [x,y] (spread coords; the nearest point on the path)} — Scissors: an open path becomes two, "
       "a closed one opens there → {ids}",
       require_selection, handle_path_split, true, true},
  };
}

std::vector<CommandSpec> register_stroke_style_commands() {
  return {
      {std::nullopt, "strokeStyle.list", "Stroke Styles", kNoMenu, "{} → [{name, kind}]", require_document,
       handle_stroke_style_list, false, false},
      {std::nullopt, "strokeStyle.new", "New Stroke Style…", kMenuObjectStrokeStyles,
       "{name, type: stripes|dash|dot, bands?: [[start, width] (fractions of the weight)], pattern?: [dash, "
       "gap, …] (pt)} — apply with object.stroke {type: {kind: \"style\", name}}",
       require_document, handle_stroke_style_new, true, true},
      {std::nullopt, "strokeStyle.delete", "Delete Stroke Style", kNoMenu,
       "{name} — strokes using it become solid", require_document, handle_stroke_style_delete, true, true},
  };
}

std::vector<CommandSpec> register_type_on_path_entries() {
  return {
      {std::nullopt, "type.onPath", "Type on a Path", kNoMenu,
       "{id: path, text?, start?: distance along the path, flip?, align?: "
       "baseline|ascender|descender|center} → {story} — the text cursor goes into it",
       require_document, handle_type_on_path, true, true},
      {std::nullopt, "type.pathOptions", "Type on a Path Options…", kMenuTypeTypeonaPath,
       "{id?, start?, flip?, align?: baseline|ascender|descender|center, delete?: true (Delete Type from "
       "Path)}",
       require_document, handle_type_path_options, true, true},
  };
}

std::vector<CommandSpec> register_qr_code_entry() {
  return {
      {std::nullopt, "object.qrCode", "Generate QR Code…", kMenuObject,
       "{type?: url|text|sms|email|vcard (default url), content (url/text), number?, message?, to?, "
       "subject?, body?, name?, phone?, email?, org?, url?, color? (swatch, [Black]), rect? (new object; "
       "else into the selected frame, or re-encode a selected code), spread?} → {id, content}",
       require_document, handle_object_qr_code, true, true},
  };
}

}  // namespace pm
