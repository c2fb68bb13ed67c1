#include "engine/kestrova/image_table.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

#include "base/strings.h"
#include "color/swatch.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/item_census.h"
#include "doc/text/variable_values.h"
#include "engine/autoflow.h"
#include "engine/kestrova/bleed_background.h"
#include "engine/kestrova/template_builders.h"
#include "geom/shapes.h"

namespace pm {

namespace {

constexpr std::string_view kTableErrors = "kestrova.importImages";
constexpr double kTableGap = 3 * kMmToPt;
constexpr double kCaptionRoom = 15 * kMmToPt;

CommandError table_error(std::string_view message) { return invalid_params_error(kTableErrors, message); }

bool is_row_group(const Item& item) { return item.label.starts_with(kImageTableRowPrefix); }

std::string one_line(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

std::uint64_t global_page_at(const Document& doc, std::size_t spread, const Rect& box) {
  std::uint64_t before = 0;
  for (std::size_t s = 0; s < spread && s < doc.spreads.size(); ++s) before += doc.spreads[s]->pages.size();
  return before + page_index_at_x(*doc.spreads[spread], (box.x0 + box.x1) / 2).value_or(0);
}

bool has_page_label(std::string_view text) {
  const std::size_t at = text.find(kPageLabelSeparator);
  return at != std::string_view::npos && at >= 1 && at <= 12 &&
         text.substr(0, at).find(' ') == std::string_view::npos;
}

std::string_view strip_page_label(std::string_view text) {
  if (!has_page_label(text)) return text;
  return text.substr(text.find(kPageLabelSeparator) + kPageLabelSeparator.size());
}

Result<std::uint64_t, CommandError> image_table_rows_per_page(const Document& doc, std::uint64_t page,
                                                              double thumbnail) {
  auto spot = find_page(doc, page);
  if (!spot) return Err(table_error("missing source page"));
  const Page& p = *spot->page;
  const bool left = p.side == PageSide::Left;
  const double l = left ? p.margins.outside : p.margins.inside,
               r = left ? p.margins.inside : p.margins.outside;
  const double w = std::max(0.0, p.width - l - r),
               h = std::max(0.0, p.height - p.margins.top - p.margins.bottom);
  if (w < thumbnail + kTableGap + kCaptionRoom - 1e-9 || h < thumbnail)
    return Err(
        table_error("page margins leave too little room for the image table; reduce the thumbnail size or "
                    "margins"));
  const auto rows = static_cast<std::uint64_t>(std::floor((h + kTableGap) / (thumbnail + kTableGap)));
  if (rows == 0) return Err(table_error("no room for an image table row"));
  return rows;
}

Result<void, CommandError> lay_out_image_table(Document& doc, const std::vector<std::uint64_t>& pages,
                                               const std::vector<TableRow>& rows,
                                               const ImageTableStyle& style) {
  const double t = style.thumbnail;
  const std::uint64_t r = PM_TRY(image_table_rows_per_page(doc, pages.empty() ? 0 : pages.front(), t));
  if (r * pages.size() < rows.size()) return Err(table_error("not enough pages for the image table"));
  if (auto ids = require_ids(doc, 1 + pages.size() + rows.size() * 4); !ids)
    return Err(command_error_from_doc_error(ids.error()));
  const Id generation = issue_id(doc);
  const std::optional<Id> layer = document_first_layer(doc);
  auto doc_error = [](const DocError& e) { return Err(command_error_from_doc_error(e)); };
  if (style.background)
    for (std::uint64_t page : pages) {
      auto spot = find_page(doc, page);
      if (!spot) return Err(table_error("missing table page"));
      const Page& p = *spot->page;
      Item item =
          new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({p.x, 0, p.x + p.width, p.height}));
      item.fill = fill_with_swatch(*style.background);
      item.label = std::string(kImageTableBackground);
      if (auto ok = insert_item(doc, SpreadList::Doc, spot->spread, std::move(item), 0); !ok)
        return doc_error(ok.error());
    }
  for (std::size_t m = 0; m < rows.size(); ++m) {
    if (m / r >= pages.size()) return Err(table_error("missing table page"));
    auto spot = find_page(doc, pages[m / r]);
    if (!spot) return Err(table_error("missing table page"));
    const std::size_t spread = spot->spread;
    const Rect box = page_margin_box(*spot->page);
    const double y = box.y0 + static_cast<double>(m % r) * (t + kTableGap), x = box.x0;
    auto asset = doc.assets.find(rows[m].asset);
    if (asset == doc.assets.end() || !asset->second->pixels)
      return Err(table_error("missing image dimensions"));
    const double w = std::max<double>(asset->second->pixels->first, 1);
    const double h = std::max<double>(asset->second->pixels->second, 1);
    Item thumb = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({x, y, x + t, y + t}));
    const double s = std::min(t / w, t / h);
    Graphic g;
    g.asset = rows[m].asset;
    g.size = {w, h};
    g.xf = {s, 0, 0, s, x + (t - w * s) / 2, y + (t - h * s) / 2};
    g.autoFit = Fitting::FitProportionally;
    g.fitAlign = 4;
    thumb.content = g;
    auto caption = new_text_frame(doc, SpreadList::Doc, spread,
                                  {x + t + kTableGap, y, std::max(x + t + kTableGap, box.x1), y + t}, layer,
                                  one_line(rows[m].caption), ParaFormat{});
    if (!caption) return doc_error(caption.error());
    if (Story* story = story_by_id_mut(doc, caption->second))
      story_edit_runs(*story, 0, story->text.size(), [&](CharAttrs& c) {
        c.size = style.fontSize;
        c.fontFamily = style.fontFamily;
        c.fill = style.textColour;
      });
    if (Item* frame = page_item_mut(doc, pages[m / r], caption->first))
      frame->label = cat(kImageReferencePrefix, generation, ":", m);
    auto detached = detach_item(doc, caption->first);
    if (!detached) return doc_error(detached.error());
    Item group = new_item(issue_id(doc), layer, Shape::Group, PathData{});
    group.label = cat(kImageTableRowPrefix, rows[m].name);
    group.content = Group{{share(std::move(thumb)), *detached}};
    if (auto ok = insert_item(doc, SpreadList::Doc, spread, std::move(group)); !ok)
      return doc_error(ok.error());
  }
  return {};
}

Result<std::uint64_t, CommandError> build_image_table(Document& doc, std::uint64_t start,
                                                      const std::vector<TableImage>& images,
                                                      double thumbnail_mm, std::string_view background,
                                                      std::string_view text_colour,
                                                      std::string_view font_family) {
  const double t = thumbnail_mm * kMmToPt;
  const std::uint64_t r = PM_TRY(image_table_rows_per_page(doc, start == 0 ? 0 : start - 1, t));
  const std::uint64_t needed = (images.size() + r - 1) / r;
  if (needed > 0)
    if (auto ok = insert_pages(doc, start == 0 ? std::nullopt : std::optional<std::size_t>(start - 1), needed,
                               std::nullopt);
        !ok)
      return Err(command_error_from_doc_error(ok.error()));
  const std::string swatch = background == "black" ? "KV Table Noir absolu" : "KV Table Blanc";
  if (std::none_of(doc.swatches.begin(), doc.swatches.end(),
                   [&](const Swatch& s) { return s.name == swatch; }))
    doc.swatches.push_back(new_color_swatch(swatch, background == "black" ? Rgb{0, 0, 0} : Rgb{1, 1, 1}));
  std::vector<TableRow> rows;
  for (const TableImage& image : images) {
    const std::uint64_t page = image.page >= start ? image.page + needed : image.page;
    rows.push_back(
        {image.name, image.asset, cat(section_page_label(doc, page), kPageLabelSeparator, image.name)});
  }
  ImageTableStyle style{std::string(text_colour), std::string(font_family), swatch, t, 10};
  std::vector<std::uint64_t> pages;
  for (std::uint64_t i = 0; i < needed; ++i) pages.push_back(start + i);
  PM_TRY(lay_out_image_table(doc, pages, rows, style));
  return needed;
}

std::vector<ExistingRow> collect_image_table_rows(const Document& doc) {
  std::vector<ExistingRow> out;
  std::uint64_t first_page = 0;
  for (std::size_t s = 0; s < doc.spreads.size(); first_page += doc.spreads[s++]->pages.size())
    for (const auto& item : doc.spreads[s]->items) {
      if (!is_row_group(*item)) continue;
      const auto* group = std::get_if<Group>(&item->content);
      if (!group) continue;
      std::optional<Id> asset, story;
      for (const auto& member : group->items) {
        if (const auto* g = std::get_if<Graphic>(&member->content); g && !asset) asset = g->asset;
        if (const auto* tf = std::get_if<TextFrame>(&member->content); tf && !story) story = tf->story;
      }
      if (!asset || !story) continue;
      const Rect b = item_bounds(*item);
      const std::uint64_t page = first_page + page_index_at_x(*doc.spreads[s], (b.x0 + b.x1) / 2).value_or(0);
      out.push_back({item->id, page, b.y0, *asset, *story});
    }
  std::stable_sort(out.begin(), out.end(), [](const ExistingRow& a, const ExistingRow& b) {
    return a.page != b.page ? a.page < b.page : a.top < b.top;
  });
  return out;
}

std::vector<ImagePage> collect_image_pages(const Document& doc, const std::vector<ExistingRow>& rows,
                                           const std::set<std::uint64_t>& table_pages) {
  std::set<Id> row_assets;
  for (const ExistingRow& r : rows) row_assets.insert(r.asset);
  std::vector<std::pair<double, ImagePage>> found;
  std::uint64_t first_page = 0;
  for (std::size_t s = 0; s < doc.spreads.size(); first_page += doc.spreads[s++]->pages.size()) {
    const Spread& spread = *doc.spreads[s];
    for (const auto& item : spread.items) {
      const auto* g = std::get_if<Graphic>(&item->content);
      if (!g || item->hidden || item->nonprinting || spread.pages.empty()) continue;
      const Rect b = item_bounds(*item);
      const std::size_t in_spread = page_index_at_x(spread, (b.x0 + b.x1) / 2).value_or(0);
      const std::uint64_t page = first_page + in_spread;
      if (table_pages.count(page)) continue;
      bool image = item->label == kImportedImageLabel || row_assets.count(g->asset);
      if (!image) {
        const Page& p = spread.pages[in_spread];
        const double w = std::min(b.x1, p.x + p.width) - std::max(b.x0, p.x);
        const double h = std::min(b.y1, p.height) - std::max(b.y0, 0.0);
        image = w > 0 && h > 0 && w * h >= 0.5 * p.width * p.height;
      }
      if (image) found.push_back({b.y0, {item->id, g->asset, page}});
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.second.page != b.second.page ? a.second.page < b.second.page : a.first < b.first;
  });
  std::vector<ImagePage> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

Result<ImageTableRefresh, CommandError> refresh_image_table(Document& doc) {
  const std::vector<ExistingRow> rows = collect_image_table_rows(doc);
  if (rows.empty()) return ImageTableRefresh{};
  std::set<std::uint64_t> table_pages;
  for (const ExistingRow& r : rows) table_pages.insert(r.page);
  std::vector<Id> backgrounds;
  std::optional<std::string> background;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s)
    for (const auto& item : doc.spreads[s]->items)
      if (item->label == kImageTableBackground) {
        backgrounds.push_back(item->id);
        table_pages.insert(global_page_at(doc, s, item_bounds(*item)));
        if (!background) background = item->fill.swatch;
      }
  double thumbnail = 20 * kMmToPt;
  if (auto group = item_by_id(doc, rows.front().group))
    if (const auto* g = std::get_if<Group>(&group->content))
      for (const auto& member : g->items)
        if (std::holds_alternative<Graphic>(member->content)) {
          const Rect b = item_bounds(*member);
          thumbnail = b.x1 - b.x0;
          break;
        }
  ImageTableStyle style{"[Black]", "Inter", background, thumbnail, 10};
  if (auto story = story_by_id(doc, rows.front().story); story && !story->chars.empty()) {
    const CharAttrs& c = story->chars.front().format.over;
    if (c.size) style.fontSize = *c.size;
    if (c.fontFamily) style.fontFamily = *c.fontFamily;
    if (c.fill) style.textColour = *c.fill;
  }
  std::map<Id, std::deque<std::string>> kept;
  for (const ExistingRow& r : rows)
    if (auto story = story_by_id(doc, r.story)) kept[r.asset].emplace_back(strip_page_label(story->text));
  const std::vector<ImagePage> images = collect_image_pages(doc, rows, table_pages);
  if (images.empty()) return ImageTableRefresh{};
  const std::uint64_t per_page = PM_TRY(image_table_rows_per_page(doc, *table_pages.begin(), thumbnail));
  for (const ExistingRow& r : rows)
    if (auto ok = remove_item(doc, r.group); !ok) return Err(command_error_from_doc_error(ok.error()));
  for (Id id : backgrounds)
    if (auto ok = remove_item(doc, id); !ok) return Err(command_error_from_doc_error(ok.error()));
  std::vector<std::uint64_t> pages(table_pages.begin(), table_pages.end());
  const std::uint64_t needed = (images.size() + per_page - 1) / per_page;
  if (needed > pages.size()) {
    const std::uint64_t last = pages.back();
    std::optional<Id> parent;
    if (auto spot = find_page(doc, last)) parent = spot->page->parent;
    const std::uint64_t missing = needed - pages.size();
    if (auto ok = insert_pages(doc, last, missing, parent); !ok)
      return Err(command_error_from_doc_error(ok.error()));
    for (std::uint64_t i = 1; i <= missing; ++i) pages.push_back(last + i);
  } else {
    for (std::size_t i = pages.size(); i-- > needed;) {
      auto spot = find_page(doc, pages[i]);
      if (!spot || document_page_count(doc) < 2) continue;
      const Page& p = *spot->page;
      const auto& items = doc.spreads[spot->spread]->items;
      const bool holds = std::any_of(items.begin(), items.end(), [&](const Shared<Item>& item) {
        const Rect b = item_bounds(*item);
        const double cx = (b.x0 + b.x1) / 2;
        return cx >= p.x && cx <= p.x + p.width;
      });
      if (!holds)
        if (auto ok = delete_pages(doc, {pages[i]}); !ok)
          return Err(command_error_from_doc_error(ok.error()));
    }
    pages.resize(needed);
  }
  std::vector<TableRow> fresh;
  const std::vector<std::size_t> first_pages = document_first_pages(doc);
  for (const ImagePage& image : images) {
    auto asset = doc.assets.find(image.asset);
    const std::string name = asset == doc.assets.end() ? std::string() : asset->second->name;
    std::string caption = name;
    if (auto q = kept.find(image.asset); q != kept.end() && !q->second.empty()) {
      caption = std::move(q->second.front());
      q->second.pop_front();
    }
    const std::uint64_t page = item_page_index(doc, image.item, first_pages).value_or(image.page);
    fresh.push_back({name, image.asset, cat(section_page_label(doc, page), kPageLabelSeparator, caption)});
  }
  PM_TRY(lay_out_image_table(doc, pages, fresh, style));
  return ImageTableRefresh{true, fresh.size(), pages.size()};
}

std::optional<std::vector<std::pair<std::string, Id>>> image_table_signature(const Document& doc) {
  // Asked after every edit: the census answers without a walk.
  if (!ItemCensus(doc).has_top_level_label_starting(kImageTableRowPrefix)) return std::nullopt;
  const std::vector<ExistingRow> rows = collect_image_table_rows(doc);
  std::set<std::uint64_t> table_pages;
  for (const ExistingRow& r : rows) table_pages.insert(r.page);
  std::vector<std::pair<std::string, Id>> out;
  for (const ImagePage& image : collect_image_pages(doc, rows, table_pages))
    out.emplace_back(section_page_label(doc, image.page), image.asset);
  return out;
}

}  // namespace pm
