#pragma once
// The document's bookmarks as the PDF outline, and its hyperlinks as link
// annotations of the exported pages.

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "pdf/export.h"
#include "pdf/writer.h"

namespace pm::pdf {

// None when the document has no bookmarks; otherwise one entry per bookmark
// whose page is exported, pointing at the first PDF page that shows it, with
// its children (a bookmark left out takes its children with it).
std::optional<std::vector<OutlineEntry>> build_outline(const Document& doc,
                                                       const std::vector<ExportPage>& pages);

// The first PDF page of the list that shows document page `page_index`:
// the same spread, and the page's horizontal centre within its trim span.
std::optional<std::size_t> pdf_page_showing(const Document& doc, const std::vector<ExportPage>& pages,
                                            std::size_t page_index);

// The link annotations of PDF page `position`: each hyperlink whose source
// item, or a line of whose source text, lies on the page, in the order of
// the document's hyperlinks. Links to a page that is not exported, or to
// nowhere, are left out.
// One warning per hyperlink whose address add_links leaves out for its
// scheme (a document from before such addresses were refused).
std::vector<std::string> refused_link_warnings(const Document& doc);
std::vector<LinkAnnotation> add_links(const Document& doc, ComposeCache& cache,
                                      const std::vector<ExportPage>& pages, std::size_t position);

// The hyperlinks whose source lies on each exported spread, in the
// document's order, and where each goes (none for one left out): made once
// for an export, so that a page's links cost what the page holds, not
// every link.
struct PageLinks {
  std::vector<std::vector<std::size_t>> bySpread;
  std::vector<std::optional<std::variant<std::string, LinkAnnotation::PageTarget>>> targets;
};
PageLinks index_links(const Document& doc, ComposeCache& cache, const std::vector<ExportPage>& pages);
std::vector<LinkAnnotation> add_links(const Document& doc, ComposeCache& cache,
                                      const std::vector<ExportPage>& pages, const PageLinks& links,
                                      std::size_t position);

}  // namespace pm::pdf
