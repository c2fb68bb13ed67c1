// The File menu's actions and the edition's own features: a file or a path
// is asked of the platform, then the engine command runs through the runner,
// or the export flow takes over.

#include <array>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/strings.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/styles.h"
#include "doc/text/language.h"
#include "engine/args.h"
#include "engine/engine.h"
#include "images/pdf.h"
#include "ui/actions/action_support.h"
#include "ui/actions/edit_original.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/place/indesign_guide.h"
#include "ui/edition/bleed_dialog.h"
#include "ui/edition/folded_dialog.h"
#include "ui/edition/image_references.h"
#include "ui/edition/import_images_dialog.h"
#include "ui/edition/template_dialog.h"
#include "ui/edition/toc_dialog.h"
#include "ui/export/export_flows.h"
#include "ui/i18n/translate.h"
#include "ui/state/action_table.h"

namespace pm::actions {

namespace {

// What file names are suggested from: the saved name, else the title.
std::string title_of(const UiApp& app) {
  std::optional<std::size_t> index = active_document_index(app);
  return index ? document_display_name(app.engine.docs[*index]) : std::string();
}

json::Value path_object(std::string key, std::string path) { return object(std::pair{key, std::move(path)}); }

bool ends_with_ci(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && equals_ascii_ci(text.substr(text.size() - suffix.size()), suffix);
}

CommandResult save_as(UiApp& app, std::string_view command, const std::string& suggested) {
  return with_save_path(app, suggested, [command = std::string(command)](UiApp& a, const std::string& path) {
    return run_ui_command(a, command, path_object("path", with_default_extension(path)));
  });
}

CommandResult package_into(UiApp& app, const std::string& dir) {
  CommandResult result = run_ui_command(app, "file.package", path_object("dir", dir));
  if (!result) return result;
  const json::Value* files = result->find("files");
  const json::Value* where = result->find("dir");
  std::size_t count = files != nullptr && files->is_array() ? files->as_array().size() : 0;
  std::string folder = where != nullptr && where->is_string() ? where->as_string() : std::string();
  std::string message = app.french ? cat(count, " fichiers rassembl\u00e9s dans ", folder)
                                   : cat("Packaged ", count, " files into ", folder);
  // The IDML copy is named: it is what goes to InDesign users.
  if (files != nullptr && files->is_array())
    for (const json::Value& f : files->as_array())
      if (f.is_string() && ends_with_ci(f.as_string(), ".idml"))
        message += app.french ? cat(", dont la copie IDML ", file_name_of(f.as_string()))
                              : cat(", with the IDML copy ", file_name_of(f.as_string()));
  // What the copies lack (the IDML, the PDF, links not found) is named too.
  std::string line = message;
  if (const std::string warnings = said_warnings(app, *result); !warnings.empty()) line += ". " + warnings;
  set_status_message(app, std::move(line));
  keep_document_report(app, std::move(message), localized_warnings(app, *result));
  return result;
}

CommandResult package(UiApp& app) {
  const std::string title = title_of(app);
  return with_save_path(app, localize_format(app.french, "{} Folder", std::span(&title, 1)), package_into);
}

CommandResult place_with_options_from(UiApp& app, const std::string& picked) {
  const std::string* path = &picked;
  if (ends_with_ci(*path, ".docx") || ends_with_ci(*path, ".rtf")) {
    CommandResult styles = run_ui_command(app, "place.styles", path_object("path", *path));
    if (!styles) return styles;
    auto take = [&](std::string_view key) {
      const json::Value* v = styles->find(key);
      return v ? *v : json::Value();
    };
    json::Object fields;
    fields.emplace("path", *path);
    fields.emplace("styles", take("paragraph"));
    fields.emplace("charStyles", take("character"));
    fields.emplace("conflicts", take("conflicts"));
    fields.emplace("styleConflicts", "useExisting");
    fields.emplace("removeStyles", false);
    fields.emplace("map", json::Object{});
    open_ui_dialog(app, "importOptions", json::Value(std::move(fields)));
    return null_answer();
  }
  return place_file(app, path_object("path", *path));
}

CommandResult place_with_options(UiApp& app) {
  return with_picked_file(app, "place", place_with_options_from);
}

constexpr std::string_view kPlaceCursorHint =
    "Click to place the image, drag to size its frame; Escape cancels";

// An image, or a PDF's first page, loads the place cursor (a click then
// places it at the pointer, a drag sizes its frame, Escape unloads it); a
// PDF of several pages goes through its import dialog when there is one;
// text and other files are placed as they come.
CommandResult place_picked(UiApp& app, const std::string& picked) {
  const std::string* path = &picked;
  const bool pdf = ends_with_ci(*path, ".pdf");
  if (!is_placeable_image_name(*path) && !pdf) return open_or_place_path(app, "place", *path);
  if (pdf && app.services.read_file_bytes) {
    Result<std::string> bytes = app.services.read_file_bytes(*path);
    std::optional<std::uint32_t> pages;
    if (bytes)
      pages = pdf_page_count(ByteView(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    if (pages && *pages > 1) return open_or_place_path(app, "place", *path);  // it asks which page
  }
  CommandResult loaded = run_ui_command(app, "place.load", path_object("path", *path));
  if (loaded) set_status_message(app, std::string(localize_text(app.french, kPlaceCursorHint)));
  return loaded;
}

// Place…: the file is asked for without stopping the window; what it
// places goes to the document that was active when the dialog opened.
CommandResult place_dialog(UiApp& app) {
  if (!app.services.start_pick_file && !app.services.pick_file) return open_or_place_file(app, "place");
  return with_picked_file(app, "place", place_picked);
}

CommandResult save_swatches_to(UiApp& app, const std::string& picked) {
  const std::string* path = &picked;
  CommandResult result = run_ui_command(app, "swatch.save", json::Object{});
  if (!result) return result;
  const json::Value* b64 = result->find("base64");
  std::string bytes = base64_decode(b64 != nullptr && b64->is_string() ? b64->as_string() : std::string());
  if (!app.services.write_file_bytes) return fail("no writer");
  if (std::optional<std::string> error = app.services.write_file_bytes(*path, bytes)) return fail(*error);
  return object(std::pair{"path", *path}, std::pair{"bytes", static_cast<std::uint64_t>(bytes.size())});
}

CommandResult save_swatches(UiApp& app, const json::Value& args) {
  if (std::optional<std::string> path = arg_text(args, "path")) return save_swatches_to(app, *path);
  return with_save_path(app, "Swatches.ase", save_swatches_to);
}

json::Object copy_object(const json::Value& args) {
  return args.is_object() ? args.as_object() : json::Object{};
}

// The e-book's language when the caller names none: the document's text
// language (its default paragraph style's), so a French book is not tagged
// English.
json::Value with_text_language(const UiApp& app, const json::Value& args) {
  json::Object options = copy_object(args);
  const DocSlot* slot = app.engine.active_slot();
  if (!slot || options.find("language") != options.end()) return json::Value(std::move(options));
  const Styles& styles = *slot->document->styles;
  for (const ParagraphStyle& style : styles.paragraph) {
    if (style.name != styles.defaultParagraph || !style.chars.language) continue;
    if (std::optional<std::string_view> tag = language_to_bcp47(*style.chars.language))
      options.insert_or_assign("language", std::string(*tag));
    break;
  }
  return json::Value(std::move(options));
}

// Text export writes one story: without one to name, the user is told what
// to select before being asked where to save.
bool names_a_story(const UiApp& app, const json::Value& args) {
  if (args.is_object() && (args.find("story") || args.find("frame"))) return true;
  const DocSlot* slot = app.engine.active_slot();
  if (!slot) return true;  // the export answers that there is no document
  const Selection& selection = slot->selection;
  if (!selection.items.empty()) {
    const Shared<Item> item = item_by_id(*slot->document, selection.items.front());
    return item && std::holds_alternative<TextFrame>(item->content);
  }
  return selection.text.has_value();
}

}  // namespace

Answer run_file_action(UiApp& app, std::string_view id, const json::Value& args) {
  if (id == "app.openDialog") return open_or_place_file(app, "open");
  if (id == "app.openIdml") return open_or_place_file(app, "idml");
  if (id == "app.placeDialog") return place_dialog(app);
  if (id == "app.save") {
    std::optional<std::size_t> index = active_document_index(app);
    if (index && app.engine.docs[*index].path) return run_ui_command(app, "file.save", json::Object{});
    return save_as(app, "file.saveAs", title_of(app) + ".kvbe");
  }
  if (id == "app.saveDialog") return save_as(app, "file.saveAs", title_of(app) + ".kvbe");
  if (id == "app.saveCopyDialog") return save_as(app, "file.saveACopy", title_of(app) + " copie.kvbe");
  if (id == "app.packageDialog") return package(app);
  if (id == "app.placeWithOptions") return place_with_options(app);
  if (id == "app.graphicCell" || id == "app.loadSwatches") {
    const bool cell = id == "app.graphicCell";
    return with_picked_file(app, cell ? "place" : "swatches", [cell](UiApp& a, const std::string& path) {
      return run_ui_command(a, cell ? "table.placeGraphic" : "swatch.load", path_object("path", path));
    });
  }
  if (id == "app.saveSwatches") return save_swatches(app, args);

  if (id == "app.exportPdf") {
    update_toc_before_output(app);
    return export_pdf_to_file(app, args);
  }
  if (id == "app.exportInteractivePdf") {
    json::Object options = copy_object(args);
    options.emplace("pageLayout", "single");
    options.emplace("view", "fitPage");
    options.emplace("bookmarksPanel", true);
    options.emplace("media", true);
    return export_pdf_to_file(app, json::Value(std::move(options)));
  }
  if (id == "app.printBooklet") {
    update_toc_before_output(app);
    return export_to_file(app, args, "pdf", "file.printBooklet");
  }
  if (id == "app.exportPng") return export_page_png(app, args);
  if (id == "app.exportIdml") return export_idml_to_file(app, args);
  if (id == "app.exportEpub") {
    json::Object options = copy_object(args);
    options.insert_or_assign("cover", true);
    return export_to_file(app, with_text_language(app, json::Value(std::move(options))), "epub",
                          "file.exportEpub");
  }
  if (id == "app.exportFixedEpub")
    return export_to_file(app, with_text_language(app, args), "epub", "file.exportFixedEpub");
  if (id == "app.exportHtml")
    return export_to_file(app, with_text_language(app, args), "html", "file.exportHtml");
  if (id == "app.exportXml") return export_to_file(app, args, "xml", "file.exportXml");
  if (id == "app.exportText") {
    if (!names_a_story(app, args))
      return fail("Select a text frame, or click in its text, to export its story.");
    return export_to_file(app, args, "rtf", "file.exportText");
  }

  if (id == "app.templates") {
    app.open_dialog = open_template_dialog(arg_text(args, "template").value_or("carnet"), app.french);
    return null_answer();
  }
  if (id == "app.tocDialog") {
    app.open_dialog = open_toc_dialog(app);
    return null_answer();
  }
  if (id == "app.bleedDialog") {
    open_bleed_dialog(app);
    return null_answer();
  }
  if (id == "app.exportFolded" || id == "app.foldedTest") {
    // The dialog holds the flip choice; the argument is not read.
    app.open_dialog = open_folded_dialog(id == "app.foldedTest");
    return null_answer();
  }
  if (id == "app.importImages" || id == "app.importImageFolder")
    return run_import_images_action(app, id == "app.importImageFolder");
  if (id == "app.quickToc") return quick_insert_toc(app);
  if (id == "app.exportImageReferences") return export_image_references(app);
  if (id == "app.importImageReferences") return import_image_references(app);
  if (id == "app.editOriginal" || id == "app.editWith")
    return edit_original_image(app, args, id == "app.editWith");
  return std::nullopt;
}

}  // namespace pm::actions

namespace pm {

CommandResult place_file(UiApp& app, json::Value args) {
  if (args.is_object() && !args.find("page"))
    if (std::optional<std::size_t> page = page_at_view_centre(app))
      args.as_object().insert_or_assign("page", static_cast<std::uint64_t>(*page + 1));
  CommandResult result = while_busy(app, [&] { return run_ui_command(app, "file.place", std::move(args)); });
  if (!result || !result->is_object()) return result;
  // Where the text went, then what the import left out.
  std::string text;
  const json::Value* story = result->find("story");
  const DocSlot* slot = app.engine.active_slot();
  const Shared<Story> placed =
      story && story->is_number() && slot ? story_by_id(*slot->document, Id(story->as_u64())) : nullptr;
  if (placed && !placed->frames.empty()) {
    const std::optional<std::size_t> page = item_page_index(*slot->document, placed->frames.front());
    const json::Value* overset = result->find("overset");
    const bool more = overset && overset->is_bool() && overset->as_bool();
    const std::string label = page ? page_label(app.engine, *page) : "?";
    text = localize_format(
        app.french,
        more ? "Text placed on page {}; some of it does not fit (overset)" : "Text placed on page {}",
        std::array{label});
  }
  std::string said = text.empty() ? std::string(localize_text(app.french, "Placed, with warnings")) : text;
  std::vector<std::string> warnings = localized_warnings(app, *result);
  for (const std::string& w : warnings) {
    // Notices that end their own sentence are not given a second stop.
    if (!text.empty()) text += text.back() == '.' ? " " : ". ";
    text += w;
  }
  if (!text.empty()) set_status_message(app, std::move(text));
  // The line is cut at the window's edge; the list it opens reads whole.
  if (!warnings.empty()) keep_document_report(app, std::move(said), std::move(warnings));
  return result;
}

// Opening or placing a chosen file, which the application object declares:
// a PDF of several pages to place asks for its page first, and InDesign
// documents are explained rather than opened.
CommandResult open_or_place_path(UiApp& app, std::string_view purpose, const std::string& picked) {
  const bool place = purpose == "place";
  const std::string_view id = place ? "file.place" : "file.open";
  const std::string* path = &picked;
  if (place && actions::ends_with_ci(*path, ".pdf")) {
    std::optional<std::uint32_t> pages;
    if (app.services.read_file_bytes) {
      if (Result<std::string> bytes = app.services.read_file_bytes(*path))
        pages = pdf_page_count(ByteView(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    }
    if (pages && *pages > 1) {
      json::Object fields;
      fields.emplace("path", *path);
      fields.emplace("page", "1");  // the page field is a text the user edits
      fields.emplace("pages", static_cast<std::uint64_t>(*pages));
      app.open_dialog = OpenDialog{"pdfImport", json::Value(std::move(fields))};
      return json::Value();
    }
    return place_file(app, actions::path_object("path", *path));
  }

  if (is_indesign_document_name(*path)) {
    explain_indesign_document(app, *path);
    return json::Value();
  }

  const std::string name(file_name_of(*path));
  const std::string status =
      localize_format(app.french, place ? "Placing {}…" : "Opening {}…", std::array{name});
  return run_after_status(app, status, [place, id, picked](UiApp& a) {
    CommandResult result =
        place ? place_file(a, actions::path_object("path", picked))
              : while_busy(a, [&] { return run_ui_command(a, id, actions::path_object("path", picked)); });
    if (!place && result && is_idml_name(picked))
      report_idml_opened(a, *result);
    else if (!place && result)
      show_open_warnings(a, *result);
    return result;
  });
}

}  // namespace pm
