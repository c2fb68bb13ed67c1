#include "engine/cmd/style/color_rows.h"

#include "engine/availability.h"
#include "engine/cmd/style/color_args.h"
#include "engine/cmd/style/composite_font_commands.h"
#include "engine/cmd/style/export_tag_commands.h"
#include "engine/cmd/style/ink_commands.h"
#include "engine/cmd/style/swatch_commands.h"

namespace pm {

std::vector<CommandSpec> color_style_rows() {
  const auto row = [](std::string_view id, std::string_view title, std::string_view help,
                      Availability available, CommandHandler run, bool changes_state, bool edits_document) {
    return CommandSpec{std::nullopt, id, title, {}, help, available, run, changes_state, edits_document};
  };
  // clang-format off
  return {
      row("style.compositeFont.list", "List Composite Fonts",
          "{} \u2192 composite font definitions",
          require_document, handle_style_composite_font_list, false, false),
      row("style.compositeFont.set", "Set Composite Font",
          "{name, entries: [{name?, characters?, family, style?, relativeSize?, horizontalScale?, verticalScale?, baselineShift?, scaleOption?}]} \u2014 replaces a composite font definition; empty characters selects the base entry",
          require_document, handle_style_composite_font_set, true, true),
      row("style.exportTag", "Export Tagging",
          "{style, character?: bool, tag?: p|h1\u2026h6|blockquote|pre|li|\u2026 (span|em|strong|code|sup|sub\u2026 for characters; \"\" = automatic), class?} \u2192 the tagging",
          require_document, handle_style_export_tag, true, true),
      row("swatch.create", "New Color Swatch\u2026",
          "{name?, color: \"#rrggbb\"|{c,m,y,k}(0..100)|[r,g,b], spot?: bool}",
          require_document, handle_swatch_create, true, true),
      row("object.gradient", "Gradient",
          "{kind?: linear|radial, stops?: [{location: 0\u2013100, color: \"#rrggbb\"|{c,m,y,k}|[r,g,b], opacity?: 0\u2013100, midpoint?: 13\u201387}], reverse?: bool, angle?: degrees, from?: [x,y], to?: [x,y] (spread coords: the Gradient Swatch tool's drag), ids?} \u2192 {swatch, kind, stops} \u2014 edits the fill's gradient (an unnamed gradient unless it equals a gradient swatch)",
          require_selection, handle_object_gradient, true, true),
      row("swatch.load", "Load Swatches\u2026",
          "{path?|base64?, replace?: bool} \u2014 colour swatches from a swatch exchange (.ase) file; names already in the document are kept unless `replace` \u2192 {added, replaced}",
          require_document, handle_swatch_load, true, true),
      row("swatch.save", "Save Swatches for Exchange\u2026",
          "{path?, names?: [swatch names] (default: all colour swatches)} \u2192 {base64} or writes `path` (.ase)",
          require_document, handle_swatch_save, true, false),
      row("object.color", "Apply Color",
          "{color: \"#rrggbb\"|{c,m,y,k}(0..100)|[r,g,b](0..255), target?: fill|stroke, ids?} \u2014 an unnamed colour (not in the Swatches panel until Add to Swatches) on the selection",
          require_selection, handle_object_color, true, true),
      row("swatch.addToSwatches", "Add to Swatches",
          "{swatch?: name (default: the selection's fill), target?: fill|stroke, name?: new name} \u2014 makes an unnamed colour a swatch",
          require_document, handle_swatch_add_to_swatches, true, true),
      row("swatch.addUnnamed", "Add Unnamed Colors",
          "{} \u2014 every unnamed colour used becomes a swatch",
          require_document, handle_swatch_add_unnamed, true, true),
      row("swatch.delete", "Delete Swatch",
          "{name}",
          require_document, handle_swatch_delete, true, true),
      row("ink.list", "Ink Manager",
          "{} \u2192 {allToProcess, inks: [{name, process: bool (printed as process), alias?}]} \u2014 the spot inks",
          require_document, handle_ink_list, false, false),
      row("ink.options", "Ink Manager",
          "{allToProcess?: bool, ink?: spot swatch, toProcess?: bool, alias?: spot swatch | null} \u2014 output: spots to process, ink aliases",
          require_document, handle_ink_options, true, true),
      row("swatch.newColorGroup", "New Color Group",
          "{name?, swatches?: [names]} \u2014 a Swatches panel folder (the swatches move into it) \u2192 {name}",
          require_document, handle_swatch_new_color_group, true, true),
      row("swatch.moveToGroup", "Move to Color Group",
          "{swatches: [names], group: name | null (top level)}",
          require_document, handle_swatch_move_to_group, true, true),
      row("swatch.ungroupColorGroup", "Ungroup Color Group",
          "{name} \u2014 its swatches go back to the top level",
          require_document, handle_swatch_ungroup_color_group, true, true),
      row("swatch.renameColorGroup", "Color Group Options",
          "{name, to}",
          require_document, handle_swatch_rename_color_group, true, true),
  };
  // clang-format on
}

}  // namespace pm
