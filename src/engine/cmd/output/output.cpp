#include "engine/cmd/output/output.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "compose/chain.h"
#include "compose/compose_cache.h"
#include "compose/composed.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/text/text_unicode.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/shared/open_documents.h"
#include "engine/cmd/shared/text_targets.h"
#include "engine/engine.h"
#include "engine/output_files.h"
#include "epub/epub_writer.h"
#include "epub/html_page.h"
#include "epub/markup.h"
#include "render/page_renderer.h"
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
  PM_TRY(refuse_open_documents_path(engine, args));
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
  PM_TRY(refuse_open_documents_path(engine, args));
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

// The story as plain text, RTF or tagged text: {path, bytes} after writing
// to `path`, {bytes, text} without one.
CommandResult handle_file_export_text(Engine& engine, Value args) {
  PM_TRY(refuse_open_documents_path(engine, args));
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
  std::vector<std::string> losses;
  // A text holding a paragraph its reader would refuse is not made, and
  // nothing is written at the path.
  Result<std::string> made = format == "rtf"      ? export_rtf(doc, *story, &losses)
                             : format == "tagged" ? export_tagged_text(doc, *story, &losses)
                                                  : export_plain_text(doc, *story, &losses);
  if (!made) return Err(CommandError::msg(made.error().message));
  const std::string text = std::move(*made);
  Object o;
  // Tagged text always answers its list; the others only when they leave
  // something out.
  if (format == "tagged" || !losses.empty()) {
    json::Array warnings;
    for (std::string& w : losses) warnings.emplace_back(std::move(w));
    o.insert_or_assign("warnings", Value(std::move(warnings)));
  }
  if (path) {
    PM_TRY(write_file_replacing(path_from_utf8(*path), text));
    o.insert_or_assign("path", Value(*path));
  } else {
    o.insert_or_assign("text", Value(text));
  }
  o.insert_or_assign("bytes", Value(static_cast<std::uint64_t>(text.size())));
  return Value(std::move(o));
}

// ---- EPUB and HTML -----------------------------------------------------------

// Pages of the e-books are drawn at two pixels a point, without bleed.
constexpr double kEpubPageScale = 2;

// The "language" argument: "en" when absent; anything but a language tag is
// refused, since it is written into every document of the book.
Result<std::string, CommandError> epub_language(std::string_view id, const Value& args) {
  const Value* given = json_object_get(args, "language");
  if (!given || given->is_null()) return std::string("en");
  if (!given->is_string() || !is_language_tag(given->as_string()))
    return Err(invalid_params_error(id, "`language` must be a language tag such as \"en\" or \"fr-CA\""));
  return given->as_string();
}

// The PNG of each listed page (empty when it yields no picture), drawn on
// the calling thread and up to the render worker count more, each with a
// renderer of its own; the results keep the order of the list.
std::vector<Bytes> render_epub_pages(const Document& doc, ComposeCache& cache,
                                     const std::vector<std::uint64_t>& pages) {
  std::vector<Bytes> out(pages.size());
  const std::size_t workers =
      pages.size() < 2 ? 0 : std::min<std::size_t>(render_thread_count(), pages.size() - 1);
  std::atomic<std::size_t> next{0};
  const auto work = [&](bool alone) {
    PageRenderer renderer = page_renderer_new();
    if (!alone) renderer.threads = 0;  // the pages run side by side instead of the bands
    for (std::size_t i = next++; i < pages.size(); i = next++) {
      const std::optional<Pixmap> image =
          render_page_pixmap(renderer, doc, cache, pages[i], kEpubPageScale, false, RenderOptions{});
      if (image) out[i] = encode_png(*image);
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (std::size_t k = 0; k < workers; ++k) threads.emplace_back(work, false);
  work(workers == 0);
  for (std::thread& t : threads) t.join();
  return out;
}

// The text of one composed line as the page's text layer holds it: without
// private-use characters and trailing line feeds; empty when blank.
std::string page_line_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    if (d.cp < 0xE000 || d.cp > 0xF8FF) out.append(text, i, d.size);
    i += d.size;
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  if (trim_unicode_white_space(out).empty()) out.clear();
  return out;
}

// Appends each line of a composition's frames over `text`, one line feed
// after each, with the text of the tables placed in them after their anchor
// lines and the notes at the foot of each frame: the hidden layer is what a
// reader's search and read-aloud see of the page, so it holds what the picture
// shows.
void append_composed_text(std::string& out, const ComposedFrame& frame, std::string_view text, int depth);

void append_composition_text(std::string& out, const ComposedStory* composed, std::string_view text,
                             int depth) {
  if (!composed) return;
  for (const ComposedFrame& frame : composed->frames) append_composed_text(out, frame, text, depth);
}

void append_composed_text(std::string& out, const ComposedFrame& frame, std::string_view text, int depth) {
  for (std::size_t i = 0; i < frame.lines.size(); ++i) {
    const ComposedLine& line = frame.lines[i];
    const std::uint64_t start = std::min<std::uint64_t>(line.textStart, text.size());
    const std::uint64_t end = std::clamp<std::uint64_t>(line.textEnd, start, text.size());
    const std::string shown = page_line_text(text.substr(start, end - start));
    if (!shown.empty()) out += shown + "\n";
    // Cells hold compositions of their own; a table nested in a cell is
    // written too, to the depth the composer itself goes.
    if (depth > 8) continue;
    for (const TablePlacement& table : frame.tables) {
      if (table.lineIndex != i) continue;
      for (const ComposedCell& cell : table.cells)
        if (cell.text && !cell.repeated)
          append_composition_text(out, cell.composition.get(), cell.text->text, depth + 1);
    }
  }
  for (const PlacedFootnote& note : frame.footnotes) {
    if (!note.text) continue;
    std::string noted;
    append_composition_text(noted, note.composition.get(), *note.text, depth + 1);
    if (!noted.empty()) out += note.numberText.empty() ? noted : cat(note.numberText, " ", noted);
  }
}

// Each page's text: every story in ascending id order, each composed line
// of its frames on that page in order, one line feed after each.
std::vector<std::string> page_texts(const Document& doc, ComposeCache& cache, std::size_t page_count) {
  std::vector<std::string> texts(page_count);
  const std::vector<std::size_t> first_pages = document_first_pages(doc);
  const DocumentPass pass(doc);  // each story's chain reads every spread: once for all of them
  for (const auto& [id, story] : doc.stories) {
    if (!story || story->frames.empty()) continue;
    const Shared<ComposedStory> composed = compose_story_cached(cache, doc, id);
    if (!composed) continue;
    for (const ComposedFrame& frame : composed->frames) {
      const std::optional<std::size_t> page = item_page_index(doc, frame.frameId, first_pages);
      if (!page || *page >= page_count) continue;
      append_composed_text(texts[*page], frame, story->text, 0);
    }
  }
  return texts;
}

// {path, bytes, warnings} after writing the book to `path`; {base64, bytes,
// warnings} without one.
CommandResult deliver_epub(const std::optional<std::string>& path, const std::string& bytes,
                           const std::vector<std::string>& warnings) {
  Object o;
  o.insert_or_assign("warnings", warnings_json(warnings));
  if (path) {
    PM_TRY(write_file_replacing(path_from_utf8(*path), bytes));
    o.insert_or_assign("path", Value(*path));
  } else {
    o.insert_or_assign("base64", Value(base64_encode(bytes)));
  }
  o.insert_or_assign("bytes", Value(static_cast<std::uint64_t>(bytes.size())));
  return Value(std::move(o));
}

CommandResult export_epub(Engine& engine, const Value& args, std::string_view id, bool fixed_layout) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  const auto path = PM_TRY(output_path(id, args));
  EpubOptions options;
  options.title = text_arg(args, "title");
  options.author = text_arg(args, "author");
  options.language = PM_TRY(epub_language(id, args));
  ComposeCache& cache = *engine.cache;
  Result<std::string> book = std::string();
  std::vector<std::string> warnings;
  if (fixed_layout) {
    const std::size_t count = document_page_total(doc);
    std::vector<std::uint64_t> indexes(count);
    for (std::size_t i = 0; i < count; ++i) indexes[i] = i;
    const std::vector<std::string> texts = page_texts(doc, cache, count);
    std::vector<Bytes> pictures = render_epub_pages(doc, cache, indexes);
    std::vector<FixedLayoutPage> pages;
    std::size_t index = 0;
    for (const auto& spread : doc.spreads) {
      for (const Page& page : spread->pages) {
        if (!pictures[index].empty())
          pages.push_back({std::move(pictures[index]), texts[index], page.width, page.height});
        ++index;
      }
    }
    book = export_epub_fixed_layout(doc, pages, options);
    warnings = fixed_layout_warnings(doc);
  } else {
    if (flag(args, "cover")) {
      std::vector<Bytes> cover = render_epub_pages(doc, cache, {0});
      if (!cover.front().empty()) options.coverPng = std::move(cover.front());
    }
    book = export_epub_reflowable(doc, options, &warnings);
  }
  if (!book) return Err(CommandError::msg(book.error().message));
  return deliver_epub(path, *book, warnings);
}

CommandResult handle_file_export_epub(Engine& engine, Value args) {
  PM_TRY(refuse_open_documents_path(engine, args));
  return export_epub(engine, args, "file.exportEpub", flag(args, "fixedLayout"));
}

CommandResult handle_file_export_fixed_epub(Engine& engine, Value args) {
  PM_TRY(refuse_open_documents_path(engine, args));
  return export_epub(engine, args, "file.exportFixedEpub", true);
}

CommandResult handle_file_export_html(Engine& engine, Value args) {
  PM_TRY(refuse_open_documents_path(engine, args));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const auto path = PM_TRY(output_path("file.exportHtml", args));
  HtmlOptions options;
  options.title = text_arg(args, "title");
  if (const Value* given = json_object_get(args, "language"); given && !given->is_null())
    options.language = PM_TRY(epub_language("file.exportHtml", args));
  std::vector<std::string> warnings;
  std::string page = export_html(*slot->document, options, &warnings);
  Object o;
  o.insert_or_assign("warnings", warnings_json(warnings));
  if (path) {
    PM_TRY(write_file_replacing(path_from_utf8(*path), page));
    o.insert_or_assign("path", Value(*path));
    o.insert_or_assign("bytes", Value(static_cast<std::uint64_t>(page.size())));
  } else {
    o.insert_or_assign("bytes", Value(static_cast<std::uint64_t>(page.size())));
    o.insert_or_assign("text", Value(std::move(page)));
  }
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
       "`path`, or {base64} without a path → {path, bytes, warnings}",
       require_document,
       handle_file_export_epub,
       false,
       false},
      {std::nullopt,
       "file.exportFixedEpub",
       "Export EPUB (Fixed Layout)…",
       {},
       "{path?, title?, author?, language?: \"en\"} — pre-paginated EPUB 3 written to `path`, or {base64} "
       "without a path → {path, bytes, warnings}",
       require_document,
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
       "without a path → {path, bytes, warnings}",
       require_document,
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
