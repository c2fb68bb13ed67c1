#pragma once
// What the PDF exports (pages, booklet, folded notebook) share inside this
// library: drawing pages on workers, joining what the pages recorded, the
// printer's marks and the small conversions of the pipeline.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pdf/export.h"
#include "pdf/writer.h"

namespace pm::pdf {

// ---- pages on workers --------------------------------------------------------

// Draws `count` pages: `start(i)` runs for i = 0, 1, … in order, one at a
// time (the writer numbers pages as they start), and `draw(i, ctx)` may run
// on a worker with a context of its own, copied from `base` with the
// per-page records empty. The page contexts come back in page order. A
// failure on a worker is raised again on the calling thread.
std::vector<PdfExportContext> draw_pages(const PdfExportContext& base, std::size_t count,
                                         const std::function<void(std::size_t)>& start,
                                         const std::function<void(std::size_t, PdfExportContext&)>& draw);

// Joins the pages' records into `into`, as one walk over the pages in order
// would have made them: warnings and newer PDFs listed once, a story's
// marker only where its first frame was drawn, paragraph content appended.
void merge_page_contexts(PdfExportContext& into, std::vector<PdfExportContext>& pages);

// Composes the stories of the text frames on the given spreads into the
// export's compositions, several stories at once. Pages that show one story would otherwise
// each compose it at the same time.
void compose_stories_ahead(PdfExportContext& ctx, const std::vector<std::size_t>& spreads);

// The worker count for `pages` pages (0: the calling thread draws alone).
std::size_t export_worker_count(std::size_t pages);

// ---- conversions -------------------------------------------------------------

PdfExportError writer_error(const Error& e);
// The error for placed PDFs newer than the version the export writes.
Result<void, PdfExportError> check_placed_pdf_versions(const PdfExportContext& ctx);
// Consecutive equal texts reduced to one.
void drop_repeated_warnings(std::vector<std::string>& warnings);
// The title the document information carries: the option's when given
// (even empty), else the document's.
std::string export_title(const Document& doc, const std::optional<std::string>& title);
// The export time: the fixed time, else the clock; none when the clock reads
// before 1970.
std::optional<std::int64_t> export_time(const PdfExportOptions& options);
// Seconds clamped to the years 0 to 9999.
std::int64_t clamp_to_years(std::int64_t seconds);
// "2026-12-17 17:10" (UTC).
std::string format_utc_minutes(std::int64_t seconds);
// The rectangle as a closed path, or none when it gives no drawable path.
std::optional<Path> rect_path_of(const Rect& r);

// ---- page boxes and printer's marks -----------------------------------------

// The page settings of one exported page: the media box's size (at least
// 1 point) and the trim and bleed boxes relative to its top-left corner,
// each left out unless finite and ordered. None when the size is not a
// finite positive single-precision number.
std::optional<PageSettings> export_page_settings(const ExportPage& page);

// The crop, bleed and page-information marks of one page, drawn in spread
// coordinates. `title` is the text of the document information; `time` the
// export time when known.
void draw_printer_marks(PdfExportContext& ctx, PageSurface& surface, const ExportPage& page,
                        const std::string& title, std::optional<std::int64_t> time);

// The first page index of each spread, and the total, over the document spreads.
struct PagePosition {
  std::size_t spread = 0;
  std::size_t indexInSpread = 0;
};
std::optional<PagePosition> find_page(const Document& doc, std::size_t page_index);
std::size_t document_page_count(const Document& doc);

// The largest page width and height over the whole document (values that
// are not numbers ignored).
std::pair<double, double> largest_page_size(const Document& doc);

}  // namespace pm::pdf
