#include "engine/cmd/output/output.h"

#include <cmath>

#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/shared/text_targets.h"
#include "engine/engine.h"
#include "engine/output_files.h"
#include "textimport/export/text_export.h"
#include "textimport/tagged/tagged_text.h"

namespace pm {

namespace {

using json::Object;
using json::Value;

bool flag(const Value& args, std::string_view key) {
  const Value* v = json_object_get(args, key);
  return v && v->is_bool() && v->as_bool();
}

std::optional<double> finite_number(const Value& args, std::string_view key) {
  const Value* v = json_object_get(args, key);
  if (!v || !v->is_number() || !std::isfinite(v->as_f64())) return std::nullopt;
  return v->as_f64();
}

std::optional<std::string> text_arg(const Value& args, std::string_view key) {
  if (auto s = json_get_str(args, key)) return std::string(*s);
  return std::nullopt;
}

// Letters and digits only, lower-cased: "PDF/X-4" and "x4" read alike.
std::string squeeze(std::string_view text) {
  std::string out;
  for (char c : text)
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
      out.push_back(static_cast<char>(c | 0x20));
  return out;
}

Result<pdf::PdfStandard> parse_standard(const Value* v) {
  if (!v || v->is_null()) return pdf::PdfStandard::None;
  if (v->is_string()) {
    const std::string s = squeeze(v->as_string());
    if (s.empty() || s == "none") return pdf::PdfStandard::None;
    if (s == "pdfx4" || s == "x4") return pdf::PdfStandard::PdfX4;
    if (s == "pdfa2b" || s == "a2b") return pdf::PdfStandard::PdfA2b;
  }
  const std::string shown = v->is_string() ? v->as_string() : json::to_compact(*v);
  return Err(cat("unknown PDF standard `", shown, "` (none, PDF/X-4 or PDF/A-2b)"));
}

Value warnings_json(const std::vector<std::string>& warnings) {
  json::Array list;
  for (const std::string& w : warnings) list.push_back(Value(w));
  return Value(std::move(list));
}

// The file to write, none for an answer in Base64 (no path, null or "").
Result<std::optional<std::string>, CommandError> output_path(std::string_view id, const Value& args) {
  const Value* given = json_object_get(args, "path");
  if (!given || given->is_null()) return std::optional<std::string>();
  if (!given->is_string()) return Err(invalid_params_error(id, "`path` must be a file path"));
  if (given->as_string().empty()) return std::optional<std::string>();
  return std::optional<std::string>(given->as_string());
}

// {path, bytes, pages, warnings} after writing to `path`; {base64, bytes,
// pages, warnings} without one.
CommandResult deliver_pdf(const std::optional<std::string>& path, const pdf::ExportedPdf& pdf) {
  Object o;
  if (path) {
    PM_TRY(write_file_replacing(path_from_utf8(*path), pdf.bytes));
    o.insert_or_assign("path", Value(*path));
  } else {
    o.insert_or_assign("base64", Value(base64_encode(std::string_view(
                                     reinterpret_cast<const char*>(pdf.bytes.data()), pdf.bytes.size()))));
  }
  o.insert_or_assign("bytes", Value(static_cast<std::uint64_t>(pdf.bytes.size())));
  o.insert_or_assign("pages", Value(static_cast<std::uint64_t>(pdf.pages)));
  o.insert_or_assign("warnings", warnings_json(pdf.warnings));
  return Value(std::move(o));
}

CommandResult handle_file_export_pdf(Engine& engine, Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  const auto path = PM_TRY(output_path("file.exportPdf", args));
  auto options = parse_pdf_export_options(args, document_page_total(doc));
  if (!options) return Err(CommandError::msg(options.error().message));
  auto pdf = pdf::export_pdf(doc, *engine.cache, *options);
  if (!pdf) return Err(CommandError::msg(pdf.error().message()));
  return deliver_pdf(path, *pdf);
}

CommandResult handle_file_print_booklet(Engine& engine, Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const auto path = PM_TRY(output_path("file.printBooklet", args));
  pdf::BookletOptions options;
  options.title = text_arg(args, "title");
  options.spaceBetween = finite_number(args, "spaceBetween").value_or(0);
  if (const auto type = json_get_str(args, "type")) {
    const std::string t = squeeze(*type);
    if (t == "twoupconsecutive" || t == "2upconsecutive")
      options.type = pdf::BookletType::twoUpConsecutive;
    else if (t != "saddlestitch" && !t.empty())
      return Err(
          CommandError::msg(cat("unknown booklet type `", *type, "` (saddleStitch or twoUpConsecutive)")));
  }
  auto pdf = pdf::export_booklet_pdf(*slot->document, *engine.cache, options);
  if (!pdf) return Err(CommandError::msg(pdf.error().message()));
  return deliver_pdf(path, *pdf);
}

// The exports whose writers are not part of the program yet: listed, so
// that menus and scripts find them, and refused with the reason.
constexpr std::string_view kEpubMissing = "EPUB export is not available in this version";
constexpr std::string_view kHtmlMissing = "HTML export is not available in this version";

template <const std::string_view& Reason>
Result<void> not_built_yet(const Engine& engine) {
  PM_TRY(require_document(engine));
  return Err(Reason);
}

template <const std::string_view& Reason>
CommandResult refuse(std::string_view id) {
  return Err(CommandError::not_available(id, Reason));
}

CommandResult handle_file_export_epub(Engine&, Value) { return refuse<kEpubMissing>("file.exportEpub"); }
CommandResult handle_file_export_fixed_epub(Engine&, Value) {
  return refuse<kEpubMissing>("file.exportFixedEpub");
}
CommandResult handle_file_export_html(Engine&, Value) { return refuse<kHtmlMissing>("file.exportHtml"); }
// The story as plain text, RTF or tagged text: {path, bytes} after writing
// to `path`, {bytes, text} without one.
CommandResult handle_file_export_text(Engine& engine, Value args) {
  constexpr std::string_view kId = "file.exportText";
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const auto path = PM_TRY(output_path(kId, args));
  std::string format = "txt";
  if (const auto given = json_get_str(args, "format")) {
    format = std::string(*given);
    if (format == "text") format = "txt";
    if (format != "txt" && format != "rtf" && format != "tagged")
      return Err(invalid_params_error(kId, cat("unknown format `", *given, "` (txt, rtf, tagged)")));
  } else if (path && to_lower_ascii(*path).ends_with(".rtf")) {
    format = "rtf";
  }
  const std::optional<Id> id = story_or_frame_target(engine, args);
  const Document& doc = *slot->document;
  const Shared<Story> story = id ? story_by_id(doc, *id) : Shared<Story>();
  if (!story)
    return Err(invalid_params_error(kId, "no story: give `story` or `frame`, or select a text frame"));
  const std::string text = format == "rtf"      ? export_rtf(doc, *story)
                           : format == "tagged" ? export_tagged_text(doc, *story)
                                                : export_plain_text(*story);
  Object o;
  if (path) {
    PM_TRY(write_file_replacing(path_from_utf8(*path), text));
    o.insert_or_assign("path", Value(*path));
  } else {
    o.insert_or_assign("text", Value(text));
  }
  o.insert_or_assign("bytes", Value(static_cast<std::uint64_t>(text.size())));
  return Value(std::move(o));
}

}  // namespace

std::size_t document_page_total(const Document& doc) {
  std::size_t n = 0;
  for (const auto& spread : doc.spreads) n += spread->pages.size();
  return n;
}

Result<pdf::PdfExportOptions> parse_pdf_export_options(const Value& args, std::size_t page_count) {
  pdf::PdfExportOptions options;
  if (const Value* pages = json_object_get(args, "pages"); pages && !pages->is_null()) {
    const std::string text = pages->is_string() ? pages->as_string() : json::to_compact(*pages);
    auto list = pdf::parse_pdf_pages(text, page_count);
    if (!list) return Err(list.error().message());
    options.pages = std::move(*list);
  }
  options.spreads = flag(args, "spreads");
  options.bleed = flag(args, "bleed");
  if (const Value* marks = json_object_get(args, "marks")) {
    if (marks->is_bool() && marks->as_bool()) {
      options.marks.crop = options.marks.bleed = options.marks.pageInfo = true;
    } else if (marks->is_object()) {
      options.marks.crop = flag(*marks, "crop");
      options.marks.bleed = flag(*marks, "bleed");
      options.marks.pageInfo = flag(*marks, "pageInfo");
      // Negative widths and distances mean nothing on paper; they keep the defaults.
      if (auto w = finite_number(*marks, "weight"); w && *w >= 0) options.marks.weight = *w;
      if (auto d = finite_number(*marks, "offset"); d && *d >= 0) options.marks.offset = *d;
    }
  }
  options.standard = PM_TRY(parse_standard(json_object_get(args, "standard")));
  options.compressImages = flag(args, "compressImages");
  options.tagged = flag(args, "tagged");
  options.media = flag(args, "media");
  options.title = text_arg(args, "title");
  options.author = text_arg(args, "author");
  options.fixedTime.reset();
  options.compressStreams = true;
  return options;
}

std::vector<CommandSpec> register_export_commands() {
  return {
      {std::nullopt,
       "file.exportPdf",
       "Export PDF…",
       {},
       "{path?, pages?: \"1-3,5\" (all), spreads?, bleed?, marks?: true | {crop, bleed, pageInfo, weight: "
       "0.25, "
       "offset: 6}, standard?: none|PDF/X-4|PDF/A-2b, compressImages?, tagged?, media?, title?, author?} — "
       "writes a PDF to `path`, or returns {base64} without a path → {path, bytes, pages, warnings}",
       require_document,
       handle_file_export_pdf,
       false,
       false},
      {std::nullopt,
       "file.exportEpub",
       "Export EPUB…",
       {},
       "{path?, title?, author?, language?: \"en\", cover?, fixedLayout?} — reflowable EPUB 3 written to "
       "`path`, or {base64} without a path → {path, bytes}",
       not_built_yet<kEpubMissing>,
       handle_file_export_epub,
       false,
       false},
      {std::nullopt,
       "file.exportFixedEpub",
       "Export EPUB (Fixed Layout)…",
       {},
       "{path?, title?, author?, language?: \"en\"} — pre-paginated EPUB 3 written to `path`, or {base64} "
       "without a path → {path, bytes}",
       not_built_yet<kEpubMissing>,
       handle_file_export_fixed_epub,
       false,
       false},
      {std::nullopt,
       "file.printBooklet",
       "Print Booklet…",
       {},
       "{path?, type?: saddleStitch|twoUpConsecutive, spaceBetween?: points (0), title?} — printer spreads "
       "of a folded booklet as PDF, or {base64} without a path → {path, bytes, pages, warnings}",
       require_document,
       handle_file_print_booklet,
       false,
       false},
      {std::nullopt,
       "file.exportHtml",
       "Export HTML…",
       {},
       "{path?, title?, language?} — one self-contained web page written to `path`, or {bytes, text} "
       "without a path",
       not_built_yet<kHtmlMissing>,
       handle_file_export_html,
       false,
       false},
      {std::nullopt,
       "file.exportText",
       "Export Text…",
       {},
       "{path?, story? | frame?, format?: txt|rtf|tagged} — the story as Text Only, Rich Text Format or "
       "tagged text, written to `path` or returned as {text}",
       require_document,
       handle_file_export_text,
       false,
       false},
  };
}

}  // namespace pm
