#include "engine/registry.h"

#include "engine/availability.h"
#include "engine/cmd/articles/articles.h"
#include "engine/cmd/book/book.h"
#include "engine/cmd/buttons/buttons.h"
#include "engine/cmd/changes/changes.h"
#include "engine/cmd/color/color_settings.h"
#include "engine/cmd/datamerge/datamerge.h"
#include "engine/cmd/datamerge/merge_options.h"
#include "engine/cmd/datamerge/merge_preview.h"
#include "engine/cmd/datamerge/merge_run.h"
#include "engine/cmd/datamerge/placeholders.h"
#include "engine/cmd/edit/edit.h"
#include "engine/cmd/file/file_doc.h"
#include "engine/cmd/find/find.h"
#include "engine/cmd/fonts/doc_fonts.h"
#include "engine/cmd/index/index.h"
#include "engine/cmd/inspect/inspect.h"
#include "engine/cmd/interactive/hyperlinks.h"
#include "engine/cmd/kestrova/kestrova.h"
#include "engine/cmd/layout/layout.h"
#include "engine/cmd/library/library.h"
#include "engine/cmd/links/links.h"
#include "engine/cmd/lists/lists.h"
#include "engine/cmd/math/math.h"
#include "engine/cmd/media/media.h"
#include "engine/cmd/notes/editorial.h"
#include "engine/cmd/notes/endnotes.h"
#include "engine/cmd/notes/footnotes.h"
#include "engine/cmd/object/object.h"
#include "engine/cmd/output/output.h"
#include "engine/cmd/output/package.h"
#include "engine/cmd/output/preflight.h"
#include "engine/cmd/output/print.h"
#include "engine/cmd/pdflayers/pdf_layers.h"
#include "engine/cmd/script/script.h"
#include "engine/cmd/select/select.h"
#include "engine/cmd/spelling/spelling.h"
#include "engine/cmd/states/states.h"
#include "engine/cmd/story/anchored.h"
#include "engine/cmd/story/conditions.h"
#include "engine/cmd/story/linked_stories.h"
#include "engine/cmd/story/variables.h"
#include "engine/cmd/style/style_commands.h"
#include "engine/cmd/table/table_commands.h"
#include "engine/cmd/text/text_commands.h"
#include "engine/cmd/toc/toc.h"
#include "engine/cmd/transitions/transitions.h"
#include "engine/cmd/xml/xml.h"
#include "engine/cmd/xref/xref.h"

namespace pm {

namespace {
constexpr std::string_view kFileMenu[] = {"File"};
constexpr std::string_view kPreflightMenu[] = {"Window", "Output", "Preflight"};
}  // namespace

std::vector<CommandSpec> build_command_registry() {
  std::vector<CommandSpec> all;
  auto append = [&all](std::vector<CommandSpec> family) {
    all.insert(all.end(), family.begin(), family.end());
  };
  // Families in registry order; each adds its entries as it is built.
  append(register_file_commands());
  all.push_back(
      {std::nullopt,
       "file.exportIdml",
       "Export IDML\u2026",
       {},
       "{path?, embedImages?: true} \u2014 writes an IDML package to `path`, or returns {base64} without a "
       "path \u2192 {path, bytes, warnings: what the package left out}",
       require_document,
       handle_file_export_idml,
       false,
       false});
  all.push_back(
      {std::nullopt,
       "file.openIdml",
       "Open IDML",
       {},
       "{path | base64, name?} \u2014 opens an IDML package as a new document (linked images are read "
       "next to the file or from its Links/ folder; the fonts in a `Document Fonts` folder beside it load "
       "first) \u2192 {index, documentFonts, warnings}",
       always_available,
       handle_file_open_idml,
       true,
       false});
  append(register_export_commands());
  append(register_edit_commands());
  append(register_endnote_commands());
  append(register_note_commands());
  append(register_object_commands());
  append(register_anchors_commands());
  append(register_article_commands());
  append(register_paths_commands());
  append(register_book_commands());
  append(register_button_commands());
  append(register_caption_entry());
  append(register_color_settings_commands());
  append(register_changes_commands());
  append(register_conditions_commands());
  append(register_library_commands());
  all.push_back(list_define_command());
  all.push_back(list_delete_command());
  append(register_stories_commands());
  all.push_back(math_insert_command());
  all.push_back(math_svg_command());
  append(media_registry_entries());
  append(pdf_layer_registry_entries());
  append(register_liquid_commands());
  append(register_xml_commands());
  append(register_stroke_style_commands());
  all.push_back(
      {std::nullopt,
       "script.run",
       "Run Script",
       {},
       "{text} — command script lines (`command.id {json}`, JSON lines or a JSON array; `$N.path` refers "
       "to earlier results) → {results, steps}",
       always_available,
       handle_script_run,
       true,
       true});
  append(register_states_commands());
  append(transition_registry_entries());
  append(register_type_on_path_entries());
  append(register_qr_code_entry());
  append(register_select_commands());
  all.push_back(
      {std::nullopt, "file.package", "Package…", kFileMenu,
       "{dir: folder to create, idml?: true, pdf?: false, instructions?: text} — the document (its placed "
       "files relinked to Links/), Links/, the font files that draw its text in Document Fonts/ (fallback "
       "fonts included; unless their licence restricts it), an IDML copy, an optional PDF and a report → "
       "{dir, files, report}",
       require_document, handle_file_package, true, false});
  all.push_back(
      {std::nullopt,
       "links.copyTo",
       "Copy Link(s) To…",
       {},
       "{dir, assets?: [asset ids] (default: all)} — write the placed files to `dir` and relink to the "
       "copies → {copied}",
       require_document,
       handle_links_copy_to,
       true,
       true});
  all.push_back({std::nullopt,
                 "file.printers",
                 "Printers",
                 {},
                 "{} → {printers: [names], default}",
                 always_available,
                 handle_file_printers,
                 false,
                 false});
  all.push_back(
      {"Cmd+P", "file.print", "Print…", kFileMenu,
       "{printer?, copies?: 1, pages?: \"1-3,5\", spreads?, marks?, bleed?, dryRun?: bool (only return the "
       "spool command)} → {printer, copies, pages, command}",
       require_document, handle_file_print, true, false});
  append(register_text_commands());
  append(register_style_commands());
  append(register_table_commands());
  append(register_layout_commands());
  append(parent_override_commands());
  append(register_prefs_commands());
  append(register_inspect_commands());
  append(register_find_commands());
  append(register_variables_commands());
  append(register_toc_commands());
  append(register_footnote_commands());
  append(xref_registry_entries());
  append(register_index_commands());
  append(register_anchored_commands());
  append(register_guides_commands());
  append(register_links_commands());
  append(font_registry_entries());
  append(register_spelling_commands());
  all.push_back(
      {std::nullopt,
       "data.source.select",
       "Select Data Source…",
       {},
       "{path | bytes|base64, name, delimiter?: comma|tab|semicolon, sheet?} → {fields, records, warnings}",
       require_document,
       handle_data_source_select,
       true,
       true});
  all.push_back({std::nullopt,
                 "data.source.update",
                 "Update Data Source",
                 {},
                 "{} → re-read the linked file",
                 require_document,
                 handle_data_source_update,
                 true,
                 true});
  all.push_back({std::nullopt,
                 "data.source.remove",
                 "Remove Data Source",
                 {},
                 "{} → drop the source; placeholders stay",
                 require_document,
                 handle_data_source_remove,
                 true,
                 true});
  all.push_back(
      {std::nullopt,
       "data.fields",
       "Data Fields",
       {},
       "{csv? | rows? | path? | bytes?, name?} → [{name, kind, uses}]; no params reads the linked source "
       "and does not attach one",
       require_document,
       handle_data_fields,
       false,
       false});
  all.push_back({std::nullopt,
                 "data.placeholder.add",
                 "Insert Field",
                 {},
                 "{field, role?: text|image|qr|hyperlink, story?, at?, end?, item?} → {id}",
                 require_document,
                 handle_data_placeholder_add,
                 true,
                 true});
  all.push_back({std::nullopt,
                 "data.placeholder.remove",
                 "Remove Field",
                 {},
                 "{id}",
                 require_document,
                 handle_data_placeholder_remove,
                 true,
                 true});
  all.push_back(
      {std::nullopt,
       "data.options",
       "Data Merge Options",
       {},
       "{records?, one?, range?, perPage?, arrange?, insets?, columnSpacing?, rowSpacing?, fitting?, "
       "center?, linkImages?, limit?}",
       require_document,
       handle_data_options,
       true,
       true});
  all.push_back({std::nullopt,
                 "data.preview",
                 "Preview Record",
                 {},
                 "{record?: n} → fill the template with that record (session only)",
                 require_document,
                 handle_data_preview,
                 false,
                 false});
  all.push_back({std::nullopt,
                 "data.preview.stop",
                 "Stop Preview",
                 {},
                 "{} → restore the unfilled template",
                 require_document,
                 handle_data_preview_stop,
                 true,
                 false});
  all.push_back(
      {std::nullopt,
       "data.merge",
       "Create Merged Document…",
       {},
       "{csv? | rows? | path? | bytes?, name?, records?, one?, range?, perPage?, arrange?, insets?, "
       "columnSpacing?, rowSpacing?, fitting?, center?, linkImages?, limit?} → {records, pages, "
       "missingImages, oversetStories, warnings}",
       require_document,
       handle_data_merge,
       true,
       true});
  append(register_hyperlink_commands());
  all.push_back({std::nullopt, "preflight.run", "Preflight Document", kPreflightMenu,
                 "{minPpi?: 150} → issues [{severity, kind, message, item?, page?}]", require_document,
                 handle_preflight_run, false, false});
  append(register_kestrova_commands());
  return all;
}

std::span<const CommandSpec> command_registry() {
  // Built once, safely against a concurrent first use; never freed so that
  // detached threads never meet a destroyed table.
  static const std::vector<CommandSpec>* registry = new std::vector<CommandSpec>(build_command_registry());
  return *registry;
}

const CommandSpec* find_command_in(std::span<const CommandSpec> commands, std::string_view id) {
  for (const CommandSpec& spec : commands)
    if (spec.id.size() == id.size() && spec.id == id) return &spec;
  return nullptr;
}

const CommandSpec* find_command(std::string_view id) { return find_command_in(command_registry(), id); }

}  // namespace pm
