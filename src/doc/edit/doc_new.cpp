#include "doc/edit/doc_new.h"

#include <algorithm>
#include <chrono>

#include "color/swatch.h"
#include "doc/doc_error.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/options_default.h"
#include "doc/edit/story_ops_pages.h"
#include "doc/edit/style_ops.h"
#include "doc/text/date_format.h"
#include "doc/text/story_ops.h"
#include "doc/text/xref_format.h"

namespace pm {

namespace {

// An empty text frame over the page's margin box, in the document's
// columns; its id, none when it could not be made.
std::optional<Id> frame_over_margins(Document& doc, SpreadList list, std::size_t spread, std::size_t page,
                                     std::uint32_t columns, double gutter) {
  const std::optional<Id> layer = doc.layers.empty() ? std::nullopt : std::optional(doc.layers.front().id);
  const Rect box = page_margin_box(spread_list(doc, list)[spread]->pages[page]);
  auto made = new_text_frame(doc, list, spread, box, layer, "", para_format_default());
  if (!made) return std::nullopt;
  if (Item* frame = item_by_id_mut(doc, made->first))
    if (auto* text = std::get_if<TextFrame>(&frame->content)) {
      text->options.columns = columns;
      text->options.gutter = gutter;
    }
  return made->first;
}

// Each parent page gets a primary text frame, and the first page a frame
// whose story is the one smart text reflow follows: it adds pages as the
// story grows. Only the first page: reflow takes empty last frames off the
// end of that story with their pages, so a frame threaded on every page
// would take the new document's blank pages with it.
void add_primary_text_frames(Document& doc, std::uint32_t columns, double gutter) {
  for (std::size_t s = 0; s < doc.parents.size(); ++s)
    for (std::size_t p = 0; p < doc.parents[s]->pages.size(); ++p)
      (void)frame_over_margins(doc, SpreadList::Parent, s, p, columns, gutter);
  if (doc.spreads.empty() || doc.spreads.front()->pages.empty()) return;
  if (const std::optional<Id> first = frame_over_margins(doc, SpreadList::Doc, 0, 0, columns, gutter))
    if (const Shared<Item> frame = item_by_id(doc, *first))
      if (const auto* text = std::get_if<TextFrame>(&frame->content)) doc.settings.primaryStory = text->story;
}

}  // namespace

Document document_new(const NewDocumentOptions& options) {
  Document doc;
  doc.title = options.title;
  DocSettings& s = doc.settings;
  s.intent = options.intent;
  s.pageWidth = options.width;
  s.pageHeight = options.height;
  s.facingPages = options.facingPages;
  s.primaryTextFrame = options.primaryTextFrame;
  s.bleed = options.bleed;
  s.slug = options.slug;
  s.horizontalUnits = options.units;
  s.verticalUnits = options.units;
  s.globalLight = 120;

  doc.layers.push_back(Layer{issue_id(doc), "Layer 1", {43, 155, 255}, true, false, true, true, false});
  doc.swatches = default_swatches();
  doc.styles = share(default_styles());
  doc.textVariables = default_text_variables();
  doc.xrefFormats = default_xref_formats();
  doc.footnoteOptions = footnote_options_default();
  doc.endnoteOptions = endnote_options_default();
  doc.dataMerge.options = merge_options_default();

  const std::uint32_t columns = std::max<std::uint32_t>(options.columns, 1);
  // A fresh document has every id it could need.
  const Id parent = new_parent_spread(doc, "A", "Parent", columns, options.gutter, options.margins).value();
  const std::uint64_t count = std::max<std::uint64_t>(options.pages, 1);
  doc.sections.push_back(
      Section{0, std::max<std::uint32_t>(options.startPage, 1), NumberStyle::Arabic, "", "", false});

  // One page per spread first; re-forming pairs them by the facing setting.
  for (Page& page : new_document_pages(doc, parent, count, columns, options.gutter, options.margins)) {
    Spread spread;
    spread.pages.push_back(std::move(page));
    doc.spreads.push_back(share(std::move(spread)));
  }
  rebuild_spreads(doc);
  if (options.primaryTextFrame) add_primary_text_frames(doc, columns, options.gutter);

  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  doc.created = std::max<std::int64_t>(now.count(), 0);
  return doc;
}

}  // namespace pm
