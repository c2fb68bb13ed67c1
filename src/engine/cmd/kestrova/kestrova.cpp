#include "engine/cmd/kestrova/kestrova.h"

#include "base/strings.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/kestrova/templates.h"
#include "engine/recovery.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kNewFromTemplate = "kestrova.newFromTemplate";

}  // namespace

std::vector<CommandSpec> register_kestrova_commands() {
  return {
      {std::nullopt,
       "kestrova.templates",
       "Printable Templates",
       {},
       "{} → [{key, name, description, width, height (mm), pages, facing, margins, bleed, folio}]",
       always_available,
       handle_kestrova_templates,
       false,
       false},
      {std::nullopt,
       kNewFromTemplate,
       "New from Template",
       {},
       "{template: carnet|dossier|livret|zine|portfolio|affiche|vierge, width?, height? (mm), pages?, "
       "facing?, "
       "margins?: [top, bottom, inside, outside] (mm), bleed? (mm), layout?: true (the frames ready to "
       "fill), "
       "lang?: \"fr\"|\"\"} → {index}",
       always_available,
       handle_kestrova_new_from_template,
       true,
       false},
      {std::nullopt,
       "kestrova.importImages",
       "Import Images (One Page per Image)",
       {},
       "{paths: [file paths] | folder: path, place?: bleed|trim|margins, fit?: fill|fit, where?: end|after, "
       "page?: 0-based page for `after`, reuse?: true (fill empty pages first), titles?: false (the file "
       "name as "
       "a Heading 1 page title, non-printing), imageToc?: false (editable grouped thumbnails and filenames "
       "after "
       "the last imported page), thumbnailMm?: 20 (5–80), tableBackground?: white|black, textColor?: swatch "
       "name, fontFamily?: Inter} → {pages, first, lowResolution}",
       require_document,
       handle_kestrova_import_images,
       true,
       true},
      {std::nullopt,
       "kestrova.applyBleed",
       "Apply Bleed to Every Page",
       {},
       "{bleed?: 3 (mm, 0–20) | [top, bottom, inside, outside], singlePages?: false (turn facing pages off "
       "first: bleed on the 4 sides of every page), extend?: true (objects touching the trim grow to the "
       "bleed "
       "edge; filled images are re-cropped, fitted images keep their size), tolerance?: 0.5 (mm), "
       "background?: "
       "none|black (RGB 0 0 0, the black of RGB images)|richBlack (C60 M40 Y40 K100)|<swatch> (a rectangle "
       "behind every page, page + bleed, on a locked bottom layer; replaces the previous one), safe?: 5 (mm, "
       "report only), minPpi?: 300, trimWidth?, trimHeight? (mm: the page size, set first), template?: "
       "{path, "
       "page?, trimWidth?, trimHeight?} (a printer template shown first, as kestrova.printerTemplate does)} "
       "→ "
       "{bleed: [top, bottom, inside, outside] (mm), extended, backgrounds, "
       "gaps, "
       "textNearTrim, lowResolution, locked: [page names]}",
       require_document,
       handle_kestrova_apply_bleed,
       true,
       true},
      {std::nullopt,
       "kestrova.printerTemplate",
       "Import a Printer Template",
       {},
       "{path: PDF from the printer, page?: 1, trimWidth?, trimHeight? (mm, when the PDF has no trim box), "
       "apply?: true (the document takes its size and bleed), adjustLayout?: true, guide?: true (the "
       "template "
       "shown on every page, on a locked non-printing layer)} → {trimWidth, trimHeight, bleed: [top, bottom, "
       "inside, outside] (mm), source: trimBox|given, warning?}",
       require_document,
       handle_kestrova_printer_template,
       true,
       true},
      {std::nullopt,
       "kestrova.imageReferences",
       "Image References",
       {},
       "{} → {text, table, entries}; text: one editable reference per line in generation order; table: "
       "tab-separated page, file, caption (with a header) for a spreadsheet",
       require_document,
       handle_kestrova_image_references,
       false,
       false},
      {std::nullopt,
       "kestrova.updateImageToc",
       "Update Image Table",
       {},
       "{} — the illustrated table follows the pages: one row per image with its page number, captions "
       "edited "
       "in the table kept, pages added or removed → {entries, pages} (also runs by itself when image pages "
       "are "
       "inserted, deleted or moved)",
       require_document,
       handle_kestrova_update_image_toc,
       true,
       true},
      {std::nullopt,
       "kestrova.updateImageReferences",
       "Update Image References",
       {},
       "{text} — replaces the illustrated-table titles: one line per reference (exact count required), or "
       "tab-separated page, file, caption lines matched by file name → {entries, unknown?: [files not in the "
       "table]}",
       require_document,
       handle_kestrova_update_image_references,
       true,
       true},
      {std::nullopt,
       "kestrova.insertToc",
       "Insert Table of Contents",
       {},
       "{page?: 0-based page for a new frame, title?: \"Contents\"} — Heading 1 and Heading 2 paragraphs "
       "with "
       "their page numbers, in the selected text frame (replaced) or a new frame on the page → {story, "
       "entries}",
       require_document,
       handle_kestrova_insert_toc,
       true,
       true},
      {std::nullopt,
       "file.exportFolded",
       "Export Folded Notebook PDF",
       {},
       "{path?, flip?: false (backs turned 180°: printer set to the long edge), stripLabel?, front?, back?} "
       "— 2 "
       "strips per sheet (2 × the page size) → {path, bytes, sheets} (no path: {base64, …})",
       require_document,
       handle_file_export_folded,
       true,
       false},
      {std::nullopt,
       "kestrova.foldedTest",
       "Folded Notebook Test Print",
       {},
       "{width?, height? (mm, default 148.5 × 105), path?, flip?, lang?} — 8 numbered pages imposed as a "
       "folded notebook: folded, the numbers must follow 1 to 8, upright → {path, bytes}",
       always_available,
       handle_kestrova_folded_test,
       true,
       false},
  };
}

CommandResult handle_kestrova_templates(Engine&, Value) {
  json::Array out;
  for (const PrintableTemplate& t : printable_templates()) out.push_back(printable_template_to_json(t));
  return Value(std::move(out));
}

CommandResult handle_kestrova_new_from_template(Engine& engine, Value args) {
  const auto key = json_get_str(args, "template");
  if (!key) return Err(invalid_params_error(kNewFromTemplate, "missing `template`"));
  if (!find_printable_template(*key))
    return Err(invalid_params_error_owned(kNewFromTemplate, cat("unknown template `", *key, "`")));
  TemplateOverrides o;
  o.width = arg_f64(args, "width");
  o.height = arg_f64(args, "height");
  if (auto pages = arg_u64(args, "pages")) o.pages = std::min<std::uint64_t>(*pages, 999);
  o.facing = arg_bool(args, "facing");
  if (const Value* m = json_object_get(args, "margins"); m && m->is_array()) {
    std::vector<double> numbers;
    for (const Value& v : m->as_array())
      if (v.is_number()) numbers.push_back(v.as_f64());
    if (numbers.size() == 4)
      o.margins = std::array<double, 4>{numbers[0], numbers[1], numbers[2], numbers[3]};
  }
  o.bleed = arg_f64(args, "bleed");
  o.layout = arg_bool(args, "layout").value_or(true);
  o.lang = std::string(json_get_str(args, "lang").value_or("fr"));
  auto doc = build_template_document(*key, o);
  if (!doc) return Err(invalid_params_error_owned(kNewFromTemplate, std::move(doc.error().message)));
  PM_TRY(check_new_document(*doc));
  if (engine.recovery_dir) reserve_recovery_uids(*engine.recovery_dir);
  const std::size_t index = add_document(engine, doc_slot_new(std::move(*doc)));
  json::Object out;
  out.insert_or_assign("index", Value(static_cast<std::uint64_t>(index)));
  return Value(std::move(out));
}

}  // namespace pm
