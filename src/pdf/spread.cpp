// One spread's page items on a PDF page, and the structure tree a tagged
// export records while drawing them.

#include "pdf/spread.h"

#include <algorithm>
#include <string_view>

#include "base/utf8.h"
#include "compose/chain.h"
#include "doc/document.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/style_ops.h"
#include "doc/text/story_ops.h"
#include "doc/text/variable_values.h"
#include "pdf/items.h"

namespace pm::pdf {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string trim_white_space(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    const auto d = utf8::decode(s, begin);
    if (!is_white_space(d.cp)) break;
    begin += d.size;
  }
  std::size_t end = s.size();
  while (end > begin) {
    const std::size_t prev = utf8::prev_char(s, end);
    if (!is_white_space(utf8::decode(s, prev).cp)) break;
    end = prev;
  }
  return std::string(s.substr(begin, end - begin));
}

// The parent page whose items a page shows: the only one, else the first for
// a left page and the last otherwise.
std::size_t chosen_parent_page(const Spread& parent, const Page& page) {
  if (parent.pages.size() == 1) return 0;
  return page.side == PageSide::Left ? 0 : parent.pages.size() - 1;
}

// The parent page an item belongs to, by the horizontal centre of its bounds.
std::size_t parent_page_of(const Spread& parent, const Item& item) {
  const Rect b = item_bounds(item);
  const double cx = (b.x0 + b.x1) / 2;
  for (std::size_t k = 0; k < parent.pages.size(); ++k) {
    const Page& p = parent.pages[k];
    if (p.x <= cx && cx < p.x + p.width) return k;
  }
  std::size_t leftmost = 0, rightmost = 0;
  for (std::size_t k = 1; k < parent.pages.size(); ++k) {
    if (parent.pages[k].x < parent.pages[leftmost].x) leftmost = k;
    if (parent.pages[k].x + parent.pages[k].width > parent.pages[rightmost].x + parent.pages[rightmost].width)
      rightmost = k;
  }
  return cx < parent.pages[leftmost].x ? leftmost : rightmost;
}

const Spread* find_parent_spread(const Document& doc, Id id) {
  for (const auto& s : doc.parents)
    if (s && s->id == id) return s.get();
  return nullptr;
}

void draw_parent_items(PdfExportContext& ctx, PageSurface& surface, const Spread& spread,
                       std::size_t first_index, Id layer) {
  const Document& doc = *ctx.document;
  const bool tagged = ctx.options->tagged;
  for (std::size_t pos = 0; pos < spread.pages.size(); ++pos) {
    const Page& page = spread.pages[pos];
    if (!page.showParentItems || !page.parent) continue;
    const Spread* parent = find_parent_spread(doc, *page.parent);
    if (!parent || parent->pages.empty()) continue;
    const std::size_t chosen = chosen_parent_page(*parent, page);
    const Affine shift{1, 0, 0, 1, page.x - parent->pages[chosen].x, 0};
    const std::optional<std::string> label = section_page_label(doc, first_index + pos);
    for (const auto& shared : parent->items) {
      if (!shared) continue;
      const Item& item = *shared;
      if (item.layer != layer) continue;
      if (std::find(page.overridden.begin(), page.overridden.end(), item.id) != page.overridden.end())
        continue;
      if (parent->pages.size() > 1 && parent_page_of(*parent, item) != chosen) continue;
      const bool mark = tagged && !item.hidden && !item.nonprinting;
      if (mark) surface.push_artifact("Page");
      pdf_draw_item(ctx, surface, item, shift, label);
      if (mark) surface.pop();
    }
  }
}

void draw_tagged_item(PdfExportContext& ctx, PageSurface& surface, const Item& item) {
  switch (classify_tagged_item(item)) {
    case TaggedRole::Unmarked:
      pdf_draw_item(ctx, surface, item, Affine{}, std::nullopt);
      return;
    case TaggedRole::Artifact:
      surface.push_artifact(std::nullopt);
      pdf_draw_item(ctx, surface, item, Affine{}, std::nullopt);
      surface.pop();
      return;
    case TaggedRole::Figure: {
      const MarkedContentRef ref = surface.push_tagged_span("Figure");
      pdf_draw_item(ctx, surface, item, Affine{}, std::nullopt);
      surface.pop();
      std::optional<std::string> alt;
      if (!item.altText.empty()) alt = item.altText;
      ctx.structure.emplace_back(PdfExportContext::FigureEntry{std::move(alt), ref});
      return;
    }
    case TaggedRole::Text: {
      const auto* tf = std::get_if<TextFrame>(&item.content);
      if (!tf) {
        pdf_draw_item(ctx, surface, item, Affine{}, std::nullopt);
        return;
      }
      if (ctx.seenStories.insert(tf->story).second)
        ctx.structure.emplace_back(PdfExportContext::StoryMarker{tf->story});
      ctx.currentStory = tf->story;
      pdf_draw_item(ctx, surface, item, Affine{}, std::nullopt);
      ctx.currentStory.reset();
      return;
    }
  }
}

}  // namespace

TaggedRole classify_tagged_item(const Item& item) {
  if (item.hidden || item.nonprinting) return TaggedRole::Unmarked;
  if (item.exportOptions.artifact) return TaggedRole::Artifact;
  const auto* group = std::get_if<Group>(&item.content);
  const bool graphic = std::holds_alternative<Graphic>(item.content);
  const bool figure_like =
      !item.altText.empty() || graphic || (group && !group->items.empty() && item.shape != Shape::Group);
  if (graphic || group) return figure_like ? TaggedRole::Figure : TaggedRole::Artifact;
  return TaggedRole::Text;
}

void draw_spread_content(PdfExportContext& ctx, PageSurface& surface, std::size_t spread_index) {
  const Document& doc = *ctx.document;
  if (spread_index >= doc.spreads.size() || !doc.spreads[spread_index]) return;
  const Spread& spread = *doc.spreads[spread_index];
  // Counted once for the export, not once a spread: a merged document of
  // one spread a record would otherwise grow with the square of the spreads.
  std::vector<std::size_t> own;
  const std::size_t first_index = spread_first_pages(doc, own)[spread_index];
  const bool tagged = ctx.options->tagged;

  // The first layer of the list is the frontmost, so it is drawn last.
  for (auto layer = doc.layers.rbegin(); layer != doc.layers.rend(); ++layer) {
    if (!layer->visible || !layer->printable) continue;
    draw_parent_items(ctx, surface, spread, first_index, layer->id);
    for (const auto& shared : spread.items) {
      if (!shared || shared->layer != layer->id) continue;
      if (tagged)
        draw_tagged_item(ctx, surface, *shared);
      else
        pdf_draw_item(ctx, surface, *shared, Affine{}, std::nullopt);
    }
  }
}

StructElement build_structure_tree(
    const Document& doc, const std::vector<PdfExportContext::StructureEntry>& structure,
    std::map<std::pair<Id, std::size_t>, std::vector<MarkedContentRef>>& paragraph_content) {
  StructElement root;
  root.type = "Document";
  for (const auto& entry : structure) {
    if (const auto* fig = std::get_if<PdfExportContext::FigureEntry>(&entry)) {
      StructElement e;
      e.type = "Figure";
      e.alt = fig->alt;
      e.kids.emplace_back(fig->content);
      root.kids.emplace_back(std::move(e));
      continue;
    }
    const Id story_id = std::get<PdfExportContext::StoryMarker>(entry).story;
    // The map is ordered by (story, paragraph): this story's paragraphs in ascending order.
    auto it = paragraph_content.lower_bound({story_id, 0});
    std::vector<std::pair<std::size_t, std::vector<MarkedContentRef>>> paragraphs;
    while (it != paragraph_content.end() && it->first.first == story_id) {
      paragraphs.emplace_back(it->first.second, std::move(it->second));
      it = paragraph_content.erase(it);
    }
    if (paragraphs.empty()) continue;
    const Shared<Story> story = story_by_id(doc, story_id);
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    if (story) ranges = story_paragraph_ranges(*story);
    for (auto& [k, ids] : paragraphs) {
      StructElement e;
      e.type = "P";
      if (story && doc.styles && k < story->paras.size()) {
        const auto tag = find_export_tag(*doc.styles, story->paras[k].style, false);
        const std::string_view t = tag ? std::string_view(tag->tag) : std::string_view();
        if (t.size() == 2 && t[0] == 'h') {
          int level = 1;
          if (t[1] >= '1' && t[1] <= '9') level = std::min(t[1] - '0', 6);
          e.type = "H" + std::to_string(level);
          if (k < ranges.size())
            e.title = trim_white_space(
                std::string_view(story->text).substr(ranges[k].first, ranges[k].second - ranges[k].first));
        } else if (t == "blockquote") {
          e.type = "BlockQuote";
        }
      }
      e.kids.reserve(ids.size());
      for (const MarkedContentRef& ref : ids) e.kids.emplace_back(ref);
      root.kids.emplace_back(std::move(e));
    }
  }
  paragraph_content.clear();
  return root;
}

}  // namespace pm::pdf
