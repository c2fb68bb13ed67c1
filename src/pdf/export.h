#pragma once
// PDF export: a composed document to one PDF file, its booklet and the
// folded-notebook test. The result carries the bytes and the warnings; an
// error returns no bytes at all. The document is only read.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/id.h"
#include "base/result.h"
#include "base/shared.h"
#include "geom/point.h"
#include "pdf/writer.h"

namespace pm {
struct Document;
struct ComposedStory;
class ComposeCache;
}  // namespace pm

namespace pm::pdf {

enum class PdfStandard { None, PdfX4, PdfA2b };

struct PrinterMarks {
  bool crop = false;
  bool bleed = false;
  bool pageInfo = false;
  double weight = 0.25;  // points
  double offset = 6;     // points from the trim box
};

struct PdfExportOptions {
  std::optional<std::int64_t> fixedTime;          // seconds since 1970-01-01 UTC
  std::optional<std::vector<std::size_t>> pages;  // 0-based, document order; none = all
  std::optional<std::string> title;
  std::optional<std::string> author;
  PrinterMarks marks;
  bool spreads = false;
  bool bleed = false;
  bool compressImages = false;
  bool compressStreams = true;
  bool tagged = false;
  bool media = false;
  PdfStandard standard = PdfStandard::None;
};

struct ExportedPdf {
  Bytes bytes;
  std::vector<std::string> warnings;
  std::size_t pages = 0;
};

struct PdfExportError {
  struct NothingToExport {};
  struct PageDoesNotExist {
    std::size_t number = 0;  // 1-based
  };
  struct BadPageRange {
    std::string text;
  };
  struct Writer {
    std::string message;
  };
  std::variant<NothingToExport, PageDoesNotExist, BadPageRange, Writer> kind;

  // "nothing to export (no pages selected)", "page 4 does not exist",
  // "bad page range `1-3,x`", "PDF writer error: …"
  std::string message() const;
};

template <class T>
using PdfResult = Result<T, PdfExportError>;

// One PDF page of an export, in spread coordinates (points, y down).
struct ExportPage {
  std::string label;
  std::size_t spread = 0;
  Rect trim;
  Rect bleed;
  Rect media;
};

// What one export shares between the drawing routines. Pages may be drawn
// on several threads: `shared` guards the resource caches; everything
// recorded per page (warnings, structure, paragraph content) is kept per
// page and joined in page order, so the result does not depend on timing.
struct PdfExportContext {
  // Recorded in drawing order on one page.
  struct FigureEntry {
    std::optional<std::string> alt;
    MarkedContentRef content;
  };
  struct StoryMarker {
    Id story;
  };
  using StructureEntry = std::variant<FigureEntry, StoryMarker>;

  std::optional<Id> currentStory;
  std::vector<std::string> warnings;
  std::vector<std::string> newerPdfs;
  std::vector<StructureEntry> structure;
  const Document* document = nullptr;
  ComposeCache* composeCache = nullptr;
  const PdfExportOptions* options = nullptr;
  PdfDocument* writer = nullptr;

  // Resource caches keyed by asset or face id; a failure is cached as an
  // empty optional. Shared by every page of one export.
  struct Caches {
    std::mutex mutex;
    std::map<Id, std::optional<ImageRef>> imageCache;
    std::map<Id, std::optional<ForeignPdfInfo>> pdfCache;
    std::map<Id, std::optional<ForeignPdfInfo>> svgCache;  // the SVG drawn into a PDF of its own
    // What converting an asset reported, given again on every page that
    // shows it, so that the joined reports do not depend on which page
    // converted it first.
    struct AssetNotes {
      std::vector<std::string> warnings;
      std::vector<std::string> newerPdfs;
    };
    std::map<Id, AssetNotes> assetNotes;
    // Compositions by story and page label: the composition cache works out
    // its key from the whole thread, too slow to ask again on every page.
    std::map<std::pair<Id, std::optional<std::string>>, Shared<ComposedStory>> compositions;
    std::map<std::uint64_t, std::optional<FontRef>> fonts;  // by face id
    std::map<std::uint64_t, std::shared_ptr<const std::map<std::uint32_t, char32_t>>> glyphChars;
    // (composition, style index) already checked for a missing font family.
    std::set<std::pair<const ComposedStory*, std::uint32_t>> missingFontStyles;
  };
  std::shared_ptr<Caches> caches = std::make_shared<Caches>();

  // Items whose drop shadow has a size (a blur or a spread), which the PDF
  // draws as a sharp copy of the outline: named once an export, with a count.
  std::set<Id> sharpShadows;
  std::set<Id> seenStories;
  std::map<std::pair<Id, std::size_t>, std::vector<MarkedContentRef>> paragraphContent;
  Rect pageBox;
  bool cmykToRgb = false;
  PdfVersion pdfVersion = PdfVersion::V1_7;
};

// The story's composition for a page label, through the export's own map of
// compositions and then the composition cache.
Shared<ComposedStory> export_composition(PdfExportContext& ctx, Id story,
                                         const std::optional<std::string>& label = std::nullopt);

// Adds the text unless an equal one is listed.
void add_export_warning(PdfExportContext& ctx, std::string text);
inline void add_export_warning_owned(PdfExportContext& ctx, std::string text) {
  add_export_warning(ctx, std::move(text));
}

PdfResult<ExportedPdf> export_pdf(const Document& doc, ComposeCache& cache, const PdfExportOptions& options);
PdfResult<Bytes> export_pdf_bytes(const Document& doc, ComposeCache& cache, const PdfExportOptions& options);

struct BookDocumentPdf {
  Bytes bytes;
  std::vector<std::pair<float, float>> pageSizes;
};
PdfResult<Bytes> export_book_pdf(const std::vector<BookDocumentPdf>& inputs,
                                 const std::optional<std::string>& title);
// One PDF of every listed page of every entry, in order, each page at least
// 1 point each way; "nothing to export (no pages selected)" when no entry
// lists a page. The pages of the sources are placed through qpdf.
PdfResult<Bytes> join_pdfs(const std::vector<BookDocumentPdf>& entries);

enum class BookletType { saddleStitch, twoUpConsecutive };
struct BookletOptions {
  std::optional<std::string> title;
  double spaceBetween = 0;
  BookletType type = BookletType::saddleStitch;
};
PdfResult<ExportedPdf> export_booklet_pdf(const Document& doc, ComposeCache& cache,
                                          const BookletOptions& options);

struct FoldedOptions {
  std::optional<std::string> title;
  std::optional<std::string> stripLabel;
  std::optional<std::string> front;
  std::optional<std::string> back;
  bool flip = false;
};
PdfResult<ExportedPdf> export_folded_test(const Document& doc, ComposeCache& cache,
                                          const FoldedOptions& options);

// The page list of an export, or the error that ends it.
PdfResult<std::vector<ExportPage>> prepare_export_pages(const Document& doc, const PdfExportOptions& options);
// The spread index of each PDF page; empty on any error.
std::vector<std::size_t> export_page_list(const Document& doc, const PdfExportOptions& options);

// "all", or 1-based positions and ranges ("1-3,5"): 0-based indices without
// repetitions, in the order given.
PdfResult<std::vector<std::size_t>> parse_pdf_pages(std::string_view text, std::size_t page_count);

}  // namespace pm::pdf
