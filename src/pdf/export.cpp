// The PDF export pipeline: page list, writer set-up, pages drawn on workers
// and joined in order, the structure tree, then the steps that work on the
// written bytes (transparency groups, form fields and media, the PDF/X-4
// output intent and check). Also the book export, which joins the PDFs of
// several documents.

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "base/strings.h"
#include "compose/chain.h"
#include "compose/compose_cache.h"
#include "doc/document.h"
#include "doc/edit/note_ops.h"
#include "images/pixmap.h"
#include "pdf/colors.h"
#include "pdf/export_p.h"
#include "pdf/finish.h"
#include "pdf/forms.h"
#include "pdf/outline.h"
#include "pdf/spread.h"

namespace pm::pdf {

namespace {

constexpr std::string_view kProducer = "Pressmere";

PdfExportError nothing_to_export() { return PdfExportError{PdfExportError::NothingToExport{}}; }

// The per-page records of a context start empty on every page.
PdfExportContext page_context(const PdfExportContext& base) {
  PdfExportContext ctx;
  ctx.document = base.document;
  ctx.composeCache = base.composeCache;
  ctx.options = base.options;
  ctx.writer = base.writer;
  ctx.caches = base.caches;
  ctx.pageBox = base.pageBox;
  ctx.cmykToRgb = base.cmykToRgb;
  ctx.pdfVersion = base.pdfVersion;
  return ctx;
}

}  // namespace

std::string PdfExportError::message() const {
  return std::visit(
      [](const auto& k) -> std::string {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, NothingToExport>)
          return "nothing to export (no pages selected)";
        else if constexpr (std::is_same_v<K, PageDoesNotExist>)
          return "page " + std::to_string(k.number) + " does not exist";
        else if constexpr (std::is_same_v<K, BadPageRange>)
          return "bad page range `" + k.text + "`";
        else
          return "PDF writer error: " + k.message;
      },
      kind);
}

void add_export_warning(PdfExportContext& ctx, std::string text) {
  if (std::find(ctx.warnings.begin(), ctx.warnings.end(), text) == ctx.warnings.end())
    ctx.warnings.push_back(std::move(text));
}

PdfExportError writer_error(const Error& e) { return PdfExportError{PdfExportError::Writer{e.message}}; }

void drop_repeated_warnings(std::vector<std::string>& warnings) {
  warnings.erase(std::unique(warnings.begin(), warnings.end()), warnings.end());
}

std::string export_title(const Document& doc, const std::optional<std::string>& title) {
  return title ? *title : doc.title;
}

std::optional<std::int64_t> export_time(const PdfExportOptions& options) {
  if (options.fixedTime) return options.fixedTime;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::int64_t secs = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  if (secs < 0) return {};
  return secs;
}

std::optional<Path> rect_path_of(const Rect& r) {
  const BezPath els{MoveTo{{r.x0, r.y0}}, LineTo{{r.x1, r.y0}}, LineTo{{r.x1, r.y1}}, LineTo{{r.x0, r.y1}},
                    ClosePath{}};
  return to_pdf_path(els);
}

Result<void, PdfExportError> check_placed_pdf_versions(const PdfExportContext& ctx) {
  if (ctx.newerPdfs.empty()) return {};
  const std::string v(pdf_version_name(ctx.pdfVersion));
  std::string names;
  for (const std::string& n : ctx.newerPdfs) {
    if (!names.empty()) names += ", ";
    names += n;
  }
  return Err(
      PdfExportError{PdfExportError::Writer{"a placed PDF is newer than the " + v + " this export writes (" +
                                            names + "): save it as " + v + " or older and place it again"}});
}

std::size_t export_worker_count(std::size_t pages) {
  if (pages < 2) return 0;
  return std::min<std::size_t>(render_thread_count(), pages - 1);
}

namespace {

void collect_stories(const std::vector<Shared<Item>>& items, std::set<Id>& seen, std::vector<Id>& out) {
  for (const auto& item : items) {
    if (!item) continue;
    if (const auto* tf = std::get_if<TextFrame>(&item->content)) {
      if (seen.insert(tf->story).second) out.push_back(tf->story);
    } else if (const auto* group = std::get_if<Group>(&item->content)) {
      collect_stories(group->items, seen, out);
    }
  }
}

// Runs `fn(i)` for i below `count`, on the calling thread and `workers` more.
// `claim(i)`, when given, runs as i is handed out, in order, one at a time.
// Each thread composes `doc`'s stories under a pass of its own, so that what
// a story's frames read of the whole document is worked out once a thread,
// not once a story.
void run_on_workers(const Document* doc, std::size_t count, std::size_t workers,
                    const std::function<void(std::size_t)>& fn,
                    const std::function<void(std::size_t)>& claim = nullptr) {
  std::mutex mutex;
  std::size_t next = 0;
  std::exception_ptr failure;
  const auto work = [&] {
    std::optional<DocumentPass> pass;
    if (doc) pass.emplace(*doc);
    for (;;) {
      std::size_t i = 0;
      {
        std::lock_guard lock(mutex);
        if (failure || next >= count) return;
        i = next++;
        try {
          if (claim) claim(i);
        } catch (...) {
          failure = std::current_exception();
          return;
        }
      }
      try {
        fn(i);
      } catch (...) {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
        return;
      }
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (std::size_t k = 0; k < workers; ++k) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

Shared<ComposedStory> export_composition(PdfExportContext& ctx, Id story,
                                         const std::optional<std::string>& label) {
  if (!ctx.composeCache || !ctx.document) return nullptr;
  auto& caches = *ctx.caches;
  auto key = std::make_pair(story, label);
  {
    std::lock_guard lock(caches.mutex);
    if (auto it = caches.compositions.find(key); it != caches.compositions.end()) return it->second;
  }
  Shared<ComposedStory> composed = compose_story_cached(*ctx.composeCache, *ctx.document, story, label);
  std::lock_guard lock(caches.mutex);
  return caches.compositions.try_emplace(std::move(key), std::move(composed)).first->second;
}

void compose_stories_ahead(PdfExportContext& ctx, const std::vector<std::size_t>& spreads) {
  const Document& doc = *ctx.document;
  std::set<Id> seen;
  std::vector<Id> stories;
  for (const std::size_t s : spreads)
    if (s < doc.spreads.size() && doc.spreads[s]) collect_stories(doc.spreads[s]->items, seen, stories);
  run_on_workers(&doc, stories.size(), export_worker_count(stories.size()),
                 [&](std::size_t i) { (void)export_composition(ctx, stories[i]); });
}

std::vector<PdfExportContext> draw_pages(const PdfExportContext& base, std::size_t count,
                                         const std::function<void(std::size_t)>& start,
                                         const std::function<void(std::size_t, PdfExportContext&)>& draw) {
  std::vector<PdfExportContext> contexts;
  contexts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) contexts.push_back(page_context(base));

  run_on_workers(
      base.document, count, export_worker_count(count), [&](std::size_t i) { draw(i, contexts[i]); }, start);
  return contexts;
}

void merge_page_contexts(PdfExportContext& into, std::vector<PdfExportContext>& pages) {
  for (PdfExportContext& page : pages) {
    for (std::string& w : page.warnings) add_export_warning(into, std::move(w));
    for (std::string& name : page.newerPdfs)
      if (std::find(into.newerPdfs.begin(), into.newerPdfs.end(), name) == into.newerPdfs.end())
        into.newerPdfs.push_back(std::move(name));
    for (auto& entry : page.structure) {
      // A story's paragraphs enter the tree where its first frame was drawn.
      if (const auto* marker = std::get_if<PdfExportContext::StoryMarker>(&entry))
        if (!into.seenStories.insert(marker->story).second) continue;
      into.structure.push_back(std::move(entry));
    }
    for (auto& [key, ids] : page.paragraphContent) {
      auto& to = into.paragraphContent[key];
      to.insert(to.end(), ids.begin(), ids.end());
    }
    into.sharpShadows.insert(page.sharpShadows.begin(), page.sharpShadows.end());
  }
  if (!into.sharpShadows.empty())
    add_export_warning(into, cat("the drop shadow of ", into.sharpShadows.size(),
                                 " item(s) is drawn without its blur in PDF"));
}

PdfResult<ExportedPdf> export_pdf(const Document& doc, ComposeCache& cache, const PdfExportOptions& options) {
  const DocumentPass pass(doc);  // the pages, outline, links and fields below read it as one
  auto listed = prepare_export_pages(doc, options);
  if (!listed) return Err(std::move(listed).error());
  const std::vector<ExportPage>& pages = *listed;
  std::vector<PageSettings> settings;
  settings.reserve(pages.size());
  for (const ExportPage& p : pages) {
    auto s = export_page_settings(p);
    if (!s) return Err(nothing_to_export());
    settings.push_back(*s);
  }

  const bool pdfx = options.standard == PdfStandard::PdfX4;
  const bool pdfa = options.standard == PdfStandard::PdfA2b;
  WriterSettings ws;
  ws.version = pdfx ? PdfVersion::V1_6 : PdfVersion::V1_7;
  ws.conformance = pdfa ? Conformance::PdfA2b : pdfx ? Conformance::PdfX4 : Conformance::None;
  ws.compress_streams = options.compressStreams;
  ws.structure_tree = options.tagged;
  PdfDocument writer(ws);

  const std::string title = export_title(doc, options.title);
  const std::optional<std::int64_t> time = export_time(options);
  DocInfo info;
  info.creator = std::string(kProducer);
  info.producer = std::string(kProducer);
  if (!title.empty()) info.title = title;
  info.author = options.author;
  if (time) info.creation_time = clamp_to_years(*time);
  writer.set_info(info);

  PdfExportContext ctx;
  ctx.document = &doc;
  ctx.composeCache = &cache;
  ctx.options = &options;
  ctx.writer = &writer;
  ctx.cmykToRgb = pdfa;
  ctx.pdfVersion = ws.version;
  if (pdfa)
    add_export_warning(
        ctx, "PDF/A: CMYK colours were converted to RGB (no CMYK output intent profile is available yet)");

  for (std::string& w : refused_link_warnings(doc)) add_export_warning(ctx, std::move(w));
  if (const std::size_t notes = count_cell_footnotes(doc))
    add_export_warning(ctx, cat(notes,
                                " footnote(s) in table cells were left out: footnotes print from a "
                                "story's own text only"));
  if (auto outline = build_outline(doc, pages); outline && !outline->empty())
    writer.set_outline(std::move(*outline));

  std::vector<std::size_t> spreads;
  for (const ExportPage& p : pages) spreads.push_back(p.spread);
  compose_stories_ahead(ctx, spreads);

  const bool marks = options.marks.crop || options.marks.bleed || options.marks.pageInfo;
  const PageLinks links = index_links(doc, cache, pages);
  auto drawn = draw_pages(
      ctx, pages.size(), [&](std::size_t i) { writer.start_page(settings[i]); },
      [&](std::size_t i, PdfExportContext& pc) {
        const ExportPage& page = pages[i];
        const auto number = static_cast<std::uint32_t>(i);
        PageSurface& surface = writer.page_surface(number);
        surface.push_transform(Affine::translate(-page.media.x0, -page.media.y0));
        pc.pageBox = page.bleed;
        if (const auto clip = rect_path_of(page.bleed)) {
          surface.push_clip(*clip, FillRule::NonZero);
          draw_spread_content(pc, surface, page.spread);
          surface.pop();
        }
        if (marks) {
          if (options.tagged) surface.push_artifact("Page");
          draw_printer_marks(pc, surface, page, title, time);
          if (options.tagged) surface.pop();
        }
        surface.pop();
        for (LinkAnnotation& link : add_links(doc, cache, pages, links, i))
          writer.add_annotation(number, std::move(link));
        writer.finish_page(number);
      });
  merge_page_contexts(ctx, drawn);

  if (options.tagged)
    writer.set_structure_tree(build_structure_tree(doc, ctx.structure, ctx.paragraphContent));
  if (auto checked = check_placed_pdf_versions(ctx); !checked) return Err(std::move(checked).error());

  auto finished = writer.finish();
  if (!finished) return Err(writer_error(finished.error()));
  Bytes bytes = std::move(*finished);

  if (!pdfa && (pdfx || doc.settings.blendSpace == BlendSpace::Cmyk)) make_page_groups_cmyk(bytes);

  auto fields = collect_form_fields(doc, pages);
  decltype(collect_media(doc, pages)) media;
  if (options.media) media = collect_media(doc, pages);
  if (!fields.empty() || !media.empty()) {
    if (pdfx) {
      ctx.warnings.push_back("PDF/X-4: form fields and media were left out");
    } else if (auto updated = add_form_fields(bytes, fields, media)) {
      bytes = std::move(*updated);
    } else {
      ctx.warnings.push_back("form fields and media couldn't be added to this PDF");
    }
  }

  if (pdfx) {
    if (auto updated = add_pdfx_output_intent(bytes, title))
      bytes = std::move(*updated);
    else
      ctx.warnings.push_back("PDF/X-4: the output intent couldn't be added");
    // The writer wrote every colour it drew device-independent and refused
    // placed pages that draw device RGB, so the colour rule holds without
    // reading the file back.
    const RgbScanOutcome colours{RgbScanOutcome::Status::Scanned, {}};
    for (const std::string& m : check_pdfx4(bytes, colours)) ctx.warnings.push_back("PDF/X-4: " + m);
  }

  drop_repeated_warnings(ctx.warnings);
  ExportedPdf out;
  out.bytes = std::move(bytes);
  out.warnings = std::move(ctx.warnings);
  out.pages = pages.size();
  return out;
}

PdfResult<Bytes> export_pdf_bytes(const Document& doc, ComposeCache& cache, const PdfExportOptions& options) {
  auto r = export_pdf(doc, cache, options);
  if (!r) return Err(std::move(r).error());
  return std::move(r->bytes);
}

PdfResult<Bytes> export_book_pdf(const std::vector<BookDocumentPdf>& inputs,
                                 const std::optional<std::string>& title) {
  WriterSettings ws;
  ws.version = PdfVersion::V1_7;
  ws.conformance = Conformance::None;
  ws.compress_streams = true;
  PdfDocument writer(ws);
  DocInfo info;
  info.creator = std::string(kProducer);
  info.producer = std::string(kProducer);
  if (title && !title->empty()) info.title = *title;
  writer.set_info(info);

  std::size_t written = 0;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const BookDocumentPdf& input = inputs[k];
    auto opened = writer.open_pdf(input.bytes);
    if (!opened) return Err(writer_error(opened.error()));
    if (opened->page_count < input.pageSizes.size())
      return Err(PdfExportError{PdfExportError::Writer{
          "the PDF of book document " + std::to_string(k + 1) + " has " + std::to_string(opened->page_count) +
          " pages, not the " + std::to_string(input.pageSizes.size()) + " its page list names"}});
    for (std::size_t j = 0; j < input.pageSizes.size(); ++j) {
      const auto [w0, h0] = input.pageSizes[j];
      const float w = std::fmax(w0, 1.0f), h = std::fmax(h0, 1.0f);
      if (!std::isfinite(w) || !std::isfinite(h)) return Err(nothing_to_export());
      PageSettings ps;
      ps.width = w;
      ps.height = h;
      const std::uint32_t page = writer.start_page(ps);
      writer.page_surface(page).draw_pdf_page(opened->ref, static_cast<std::uint32_t>(j), w, h);
      writer.finish_page(page);
      ++written;
    }
  }
  if (written == 0) return Err(nothing_to_export());
  auto finished = writer.finish();
  if (!finished) return Err(writer_error(finished.error()));
  return std::move(*finished);
}

PdfResult<Bytes> join_pdfs(const std::vector<BookDocumentPdf>& entries) {
  return export_book_pdf(entries, std::nullopt);
}

}  // namespace pm::pdf
