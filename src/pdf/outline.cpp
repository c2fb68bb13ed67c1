// Bookmarks to the PDF outline and hyperlinks to link annotations.

#include "pdf/outline.h"

#include <algorithm>
#include <cmath>

#include "base/strings.h"
#include "compose/compose_cache.h"
#include "doc/document.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "pdf/export_p.h"

namespace pm::pdf {

namespace {

void add_bookmarks(const Document& doc, const std::vector<ExportPage>& pages,
                   const std::vector<Bookmark>& marks, std::vector<OutlineEntry>& out) {
  for (const Bookmark& b : marks) {
    const auto page = pdf_page_showing(doc, pages, b.page);
    if (!page) continue;
    OutlineEntry e;
    e.title = b.name;
    e.page = static_cast<std::uint32_t>(*page);
    e.at = Point{0, 0};
    add_bookmarks(doc, pages, b.children, e.children);
    out.push_back(std::move(e));
  }
}

using LinkTarget = std::variant<std::string, LinkAnnotation::PageTarget>;

Rect transformed_box(const Affine& m, const Rect& r) {
  const Point p[] = {m.apply({r.x0, r.y0}), m.apply({r.x1, r.y0}), m.apply({r.x0, r.y1}),
                     m.apply({r.x1, r.y1})};
  Rect out{p[0].x, p[0].y, p[0].x, p[0].y};
  for (const Point& q : p) {
    out.x0 = std::fmin(out.x0, q.x);
    out.y0 = std::fmin(out.y0, q.y);
    out.x1 = std::fmax(out.x1, q.x);
    out.y1 = std::fmax(out.y1, q.y);
  }
  return out;
}

// The part of `r` on the PDF page (its bleed box), in page coordinates; none
// when nothing of it is there.
std::optional<Rect> on_page(const Rect& r, const ExportPage& page) {
  const Rect c{std::fmax(r.x0, page.bleed.x0), std::fmax(r.y0, page.bleed.y0), std::fmin(r.x1, page.bleed.x1),
               std::fmin(r.y1, page.bleed.y1)};
  if (!(c.x0 < c.x1) || !(c.y0 < c.y1)) return {};
  return Rect{c.x0 - page.media.x0, c.y0 - page.media.y0, c.x1 - page.media.x0, c.y1 - page.media.y0};
}

// The areas of a hyperlink's source on spread `spread`, in spread coordinates.
std::vector<Rect> source_areas(const Document& doc, ComposeCache& cache, const HyperlinkSource& source,
                               std::size_t spread) {
  std::vector<Rect> out;
  if (const auto* src = std::get_if<HyperlinkSourceItem>(&source)) {
    const auto loc = find_item_location(doc, src->id);
    if (!loc || loc->list != SpreadList::Doc || loc->spread != spread) return out;
    const Shared<Item> item = item_by_id(doc, src->id);
    if (!item) return out;
    out.push_back(transformed_box(item_world_transform(doc, *loc), item_bounds(*item)));
    return out;
  }
  const auto& text = std::get<HyperlinkSourceText>(source);
  if (text.start >= text.end) return out;
  const Shared<ComposedStory> composed = compose_story_cached(cache, doc, text.story);
  if (!composed) return out;
  for (const ComposedFrame& frame : composed->frames) {
    if (frame.textEnd <= text.start || frame.textStart >= text.end) continue;
    const auto loc = find_item_location(doc, frame.frameId);
    if (!loc || loc->list != SpreadList::Doc || loc->spread != spread) continue;
    const Shared<Item> item = item_by_id(doc, frame.frameId);
    const auto* tf = item ? std::get_if<TextFrame>(&item->content) : nullptr;
    if (!tf || tf->options.path) continue;
    const Affine to_spread =
        affine_multiply(item_world_transform(doc, *loc), text_frame_content_box(doc, *item));
    for (const ComposedLine& line : frame.lines) {
      if (line.textEnd <= text.start || line.textStart >= text.end) continue;
      double x0 = INFINITY, x1 = -INFINITY;
      for (const GlyphCluster& c : line.clusters) {
        if (c.textLength == 0 || c.textStart + c.textLength <= text.start || c.textStart >= text.end)
          continue;
        x0 = std::fmin(x0, std::fmin(c.x, c.x + c.width));
        x1 = std::fmax(x1, std::fmax(c.x, c.x + c.width));
      }
      if (!(x0 < x1)) continue;
      out.push_back(transformed_box(to_spread,
                                    Rect{x0, line.baseline - line.ascent, x1, line.baseline + line.descent}));
    }
  }
  return out;
}

// The PDF pages of each spread, in order: made once, so that finding the
// page a link goes to does not walk every page for each link.
std::vector<std::vector<std::size_t>> pages_by_spread(const Document& doc,
                                                      const std::vector<ExportPage>& pages) {
  std::vector<std::vector<std::size_t>> out(doc.spreads.size());
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (pages[i].spread < out.size()) out[pages[i].spread].push_back(i);
  return out;
}

std::optional<std::size_t> page_showing(const Document& doc, const std::vector<ExportPage>& pages,
                                        const std::vector<std::vector<std::size_t>>& by_spread,
                                        std::size_t page_index) {
  const auto pos = find_page(doc, page_index);
  if (!pos || pos->spread >= by_spread.size()) return {};
  const Page& page = doc.spreads[pos->spread]->pages[pos->indexInSpread];
  const double centre = page.x + page.width / 2;
  for (std::size_t i : by_spread[pos->spread])
    if (pages[i].trim.x0 <= centre && centre <= pages[i].trim.x1) return i;
  return {};
}

std::optional<LinkTarget> link_target(const Document& doc, const std::vector<ExportPage>& pages,
                                      const std::vector<std::vector<std::size_t>>& by_spread,
                                      const HyperlinkDest& dest) {
  std::string buffer;
  if (const auto address = outside_address(dest, buffer)) {
    // Older documents may hold any address: only the safe ones become actions.
    if (auto safe = link_address(*address)) return std::move(*safe);
    return {};
  }
  const auto* page_dest = std::get_if<DestPage>(&dest);
  if (!page_dest) return {};
  const auto& page = *page_dest;
  const auto shown = page_showing(doc, pages, by_spread, page.value.index);
  if (!shown) return {};
  return LinkAnnotation::PageTarget{static_cast<std::uint32_t>(*shown), Point{0, 0}};
}

// The spreads a hyperlink's source lies on, each once: its item's, or
// those of the frames that hold its text. A story none of whose frames is
// exported is not composed for it.
std::vector<std::size_t> source_spreads(const Document& doc, ComposeCache& cache,
                                        const HyperlinkSource& source,
                                        const std::vector<std::vector<std::size_t>>& by_spread) {
  std::vector<std::size_t> out;
  const auto spread_of = [&](Id item) -> std::optional<std::size_t> {
    const auto loc = find_item_location(doc, item);
    if (!loc || loc->list != SpreadList::Doc || loc->spread >= by_spread.size() ||
        by_spread[loc->spread].empty())
      return {};
    return loc->spread;
  };
  const auto add = [&](Id item) {
    const auto spread = spread_of(item);
    if (spread && std::find(out.begin(), out.end(), *spread) == out.end()) out.push_back(*spread);
  };
  if (const auto* src = std::get_if<HyperlinkSourceItem>(&source)) {
    add(src->id);
    return out;
  }
  const auto& text = std::get<HyperlinkSourceText>(source);
  const Shared<Story> story = story_by_id(doc, text.story);
  if (text.start >= text.end || !story || std::none_of(story->frames.begin(), story->frames.end(), [&](Id f) {
        return spread_of(f).has_value();
      }))
    return out;
  const Shared<ComposedStory> composed = compose_story_cached(cache, doc, text.story);
  if (!composed) return out;
  for (const ComposedFrame& frame : composed->frames)
    if (frame.textEnd > text.start && frame.textStart < text.end) add(frame.frameId);
  return out;
}

}  // namespace

std::optional<std::size_t> pdf_page_showing(const Document& doc, const std::vector<ExportPage>& pages,
                                            std::size_t page_index) {
  return page_showing(doc, pages, pages_by_spread(doc, pages), page_index);
}

PageLinks index_links(const Document& doc, ComposeCache& cache, const std::vector<ExportPage>& pages) {
  PageLinks out;
  out.bySpread.resize(doc.spreads.size());
  out.targets.reserve(doc.hyperlinks.size());
  const auto by_spread = pages_by_spread(doc, pages);
  for (std::size_t i = 0; i < doc.hyperlinks.size(); ++i) {
    const Hyperlink& link = doc.hyperlinks[i];
    out.targets.push_back(link_target(doc, pages, by_spread, link.dest));
    if (!out.targets.back()) continue;
    for (std::size_t spread : source_spreads(doc, cache, link.source, by_spread))
      if (spread < out.bySpread.size()) out.bySpread[spread].push_back(i);
  }
  return out;
}

std::optional<std::vector<OutlineEntry>> build_outline(const Document& doc,
                                                       const std::vector<ExportPage>& pages) {
  if (doc.bookmarks.empty()) return {};
  std::vector<OutlineEntry> out;
  add_bookmarks(doc, pages, doc.bookmarks, out);
  return out;
}

std::vector<std::string> refused_link_warnings(const Document& doc) {
  std::vector<std::string> out;
  for (const Hyperlink& link : doc.hyperlinks) {
    std::string buffer;
    const auto address = outside_address(link.dest, buffer);
    if (address && !link_address(*address))
      out.push_back(
          cat("hyperlink `", link.name, "` left out: only http, https and mailto addresses are exported"));
  }
  return out;
}

std::vector<LinkAnnotation> add_links(const Document& doc, ComposeCache& cache,
                                      const std::vector<ExportPage>& pages, const PageLinks& links,
                                      std::size_t position) {
  std::vector<LinkAnnotation> out;
  if (position >= pages.size() || pages[position].spread >= links.bySpread.size()) return out;
  const ExportPage& page = pages[position];
  for (std::size_t i : links.bySpread[page.spread])
    for (const Rect& area : source_areas(doc, cache, doc.hyperlinks[i].source, page.spread))
      if (const auto rect = on_page(area, page)) out.push_back(LinkAnnotation{*rect, *links.targets[i]});
  return out;
}

std::vector<LinkAnnotation> add_links(const Document& doc, ComposeCache& cache,
                                      const std::vector<ExportPage>& pages, std::size_t position) {
  return add_links(doc, cache, pages, index_links(doc, cache, pages), position);
}

}  // namespace pm::pdf
