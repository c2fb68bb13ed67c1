// The folded notebook: the active document imposed two strips to a sheet,
// and an eight-page test document that checks the printer's two-sided
// settings once cut, stacked and folded.

#include <algorithm>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/presets.h"
#include "engine/args.h"
#include "engine/autoflow.h"
#include "engine/cmd/kestrova/kestrova.h"
#include "engine/cmd/shared/open_documents.h"
#include "engine/engine.h"
#include "engine/kestrova/template_builders.h"
#include "engine/output_files.h"
#include "pdf/export.h"

namespace pm {

namespace {

using json::Value;

void story_set_test_font(Story& story, std::uint64_t from, std::uint64_t to, double size, bool bold) {
  story_edit_runs(story, from, to, [&](CharAttrs& c) {
    c.fontFamily = "Bricolage Grotesque";
    c.fontStyle = bold ? "ExtraBold" : "Regular";
    c.size = size;
  });
}

}  // namespace

DocResult<Document> build_folded_test_document(double width_mm, double height_mm, bool french) {
  NewDocumentOptions options;
  options.title = french ? "Test carnet plié" : "Folded notebook test";
  options.width = width_mm * kMmToPt;
  options.height = height_mm * kMmToPt;
  options.pages = 8;
  options.facingPages = false;
  options.columns = 1;
  options.gutter = 12;
  const double m = 6 * kMmToPt;
  options.margins = Margins{m, m, m, m};
  options.units = Unit::Millimeters;
  Document doc = document_new(options);
  PM_TRY(set_page_parent(doc, {0, 1, 2, 3, 4, 5, 6, 7}, std::nullopt));
  const std::string arrow = french ? "↑ haut de la page" : "↑ top of the page";
  for (std::size_t k = 0; k < 8; ++k) {
    auto spot = find_page(doc, k);
    if (!spot) return Err(no_page_error(k));
    const Page& p = *spot->page;
    const double x0 = p.x + p.margins.inside, y0 = p.margins.top;
    const double x1 = std::max(x0, p.x + p.width - p.margins.outside);
    const double y1 = std::max(y0, p.height - p.margins.bottom);
    const auto made =
        PM_TRY(new_text_frame(doc, SpreadList::Doc, spot->spread, {x0, y0, x1, y1}, document_first_layer(doc),
                              cat(arrow, "\n", k + 1), ParaFormat{}));
    Story* story = story_by_id_mut(doc, made.second);
    if (!story) continue;
    story_center_paragraphs(*story, 0, story->text.size());
    const std::size_t nl = story->text.find('\n');
    story_set_test_font(*story, 0, nl, 9, false);
    story_set_test_font(*story, nl + 1, story->text.size(), 72, true);
  }
  return doc;
}

namespace {

pdf::FoldedOptions parse_folded_options(const Value& args, std::string title) {
  pdf::FoldedOptions o;
  o.title = std::move(title);
  if (auto s = json_get_str(args, "stripLabel")) o.stripLabel = std::string(*s);
  o.front = std::string(json_get_str(args, "front").value_or("front"));
  o.back = std::string(json_get_str(args, "back").value_or("back"));
  o.flip = arg_bool(args, "flip").value_or(false);
  return o;
}

CommandResult finish_folded_output(const Value& args, const pdf::ExportedPdf& pdf) {
  json::Object out;
  out.insert_or_assign("bytes", Value(static_cast<std::uint64_t>(pdf.bytes.size())));
  out.insert_or_assign("sheets", Value(static_cast<std::uint64_t>(pdf.pages)));
  json::Array warnings;
  for (const std::string& w : pdf.warnings) warnings.push_back(Value(w));
  out.insert_or_assign("warnings", Value(std::move(warnings)));
  if (auto path = json_get_str(args, "path")) {
    PM_TRY(write_file_replacing(path_from_utf8(*path), std::span<const std::uint8_t>(pdf.bytes)));
    out.insert_or_assign("path", Value(std::string(*path)));
  } else {
    out.insert_or_assign("base64", Value(base64_encode(std::string_view(
                                       reinterpret_cast<const char*>(pdf.bytes.data()), pdf.bytes.size()))));
  }
  return Value(std::move(out));
}

double folded_side(const Value& args, std::string_view key, double fallback) {
  const auto v = arg_f64(args, key);
  return v ? std::clamp(*v, 20.0, 600.0) : fallback;
}

}  // namespace

CommandResult handle_kestrova_folded_test(Engine& engine, Value args) {
  PM_TRY(refuse_open_documents_path(engine, args));
  const double w = folded_side(args, "width", 148.5), h = folded_side(args, "height", 105);
  const auto lang = json_get_str(args, "lang");
  const bool french = !(lang && lang->empty());
  auto doc = build_folded_test_document(w, h, french);
  if (!doc) return Err(invalid_params_error_owned("kestrova.foldedTest", fmt_doc_error(doc.error())));
  const pdf::FoldedOptions options = parse_folded_options(args, doc->title);
  auto pdf = pdf::export_folded_test(*doc, *engine.cache, options);
  if (!pdf) return Err(CommandError::msg(pdf.error().message()));
  return finish_folded_output(args, *pdf);
}

CommandResult handle_file_export_folded(Engine& engine, Value args) {
  PM_TRY(refuse_open_documents_path(engine, args));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const pdf::FoldedOptions options = parse_folded_options(args, slot->document->title);
  auto pdf = pdf::export_folded_test(*slot->document, *engine.cache, options);
  if (!pdf) return Err(CommandError::msg(pdf.error().message()));
  return finish_folded_output(args, *pdf);
}

}  // namespace pm
