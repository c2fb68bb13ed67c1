#include "engine/kestrova/bleed_background.h"

#include <cmath>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/item_census.h"
#include "geom/shapes.h"

namespace pm {

namespace {

bool is_bleed_background(const Item& item) {
  return item.label.size() == kBleedBackgroundLabel.size() && item.label == kBleedBackgroundLabel;
}

bool box_matches(const Rect& a, const Rect& b) {
  return std::abs(a.x0 - b.x0) <= 0.01 && std::abs(a.y0 - b.y0) <= 0.01 && std::abs(a.x1 - b.x1) <= 0.01 &&
         std::abs(a.y1 - b.y1) <= 0.01;
}

}  // namespace

std::vector<Rect> page_bleed_boxes(const std::vector<Page>& pages, const DocSettings& s) {
  std::vector<Rect> out;
  out.reserve(pages.size());
  const double top = s.bleed[0], bottom = s.bleed[1], inside = s.bleed[2], outside = s.bleed[3];
  for (const Page& p : pages) {
    double left = inside, right = outside;
    if (s.facingPages) {
      left = p.side == PageSide::Left ? outside : 0;
      right = p.side == PageSide::Left ? 0 : outside;
    }
    out.push_back({p.x - left, -top, p.x + p.width + right, p.height + bottom});
  }
  return out;
}

Rect spread_bleed_box(const std::vector<Page>& pages, const DocSettings& settings) {
  const std::vector<Rect> boxes = page_bleed_boxes(pages, settings);
  if (boxes.empty()) return {};
  Rect r = boxes.front();
  for (const Rect& b : boxes) {
    r.x0 = std::min(r.x0, b.x0);
    r.y0 = std::min(r.y0, b.y0);
    r.x1 = std::max(r.x1, b.x1);
    r.y1 = std::max(r.y1, b.y1);
  }
  return r;
}

bool has_bleed_background(const Document& doc) {
  return ItemCensus(doc).has_top_level_label(kBleedBackgroundLabel);
}

Result<bool, CommandError> refresh_bleed_background(Document& doc) {
  Shared<Item> pattern;
  for (const auto& spread : doc.spreads) {
    for (const auto& item : spread->items)
      if (is_bleed_background(*item)) {
        pattern = item;
        break;
      }
    if (pattern) break;
  }
  if (!pattern) return false;
  bool changed = false;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    const Spread& spread = *doc.spreads[s];
    const std::vector<Rect> boxes = page_bleed_boxes(spread.pages, doc.settings);
    std::vector<bool> covered(spread.pages.size(), false);
    std::vector<Id> removals;
    std::vector<std::pair<Id, Rect>> updates;
    for (const auto& item : spread.items) {
      if (!is_bleed_background(*item)) continue;
      const Rect b = item_bounds(*item);
      const double cx = (b.x0 + b.x1) / 2;
      std::optional<std::size_t> page;
      for (std::size_t i = 0; i < spread.pages.size(); ++i)
        if (spread.pages[i].x <= cx && cx <= spread.pages[i].x + spread.pages[i].width) {
          page = i;
          break;
        }
      if (!page || covered[*page]) {
        removals.push_back(item->id);
        continue;
      }
      covered[*page] = true;
      if (!box_matches(b, boxes[*page])) updates.emplace_back(item->id, boxes[*page]);
    }
    for (Id id : removals)
      if (auto r = remove_item(doc, id); !r) return Err(command_error_from_doc_error(r.error()));
    if (!updates.empty()) {
      Spread& mut = *spread_make_mut(doc, SpreadList::Doc, s);
      for (const auto& [id, box] : updates)
        for (auto& item : mut.items)
          if (item->id == id) {
            Item& m = item_make_mut(item);
            m.path = rect_path(box);
            m.xf = Affine{};
          }
    }
    changed = changed || !removals.empty() || !updates.empty();
    for (std::size_t i = 0; i < covered.size(); ++i) {
      if (covered[i]) continue;
      if (auto ids = require_ids(doc, 1); !ids) return Err(command_error_from_doc_error(ids.error()));
      Item item = new_item(issue_id(doc), pattern->layer, Shape::Rectangle, rect_path(boxes[i]));
      item.fill = pattern->fill;
      item.stroke = pattern->stroke;
      item.name = pattern->name;
      item.label = std::string(kBleedBackgroundLabel);
      item.locked = true;
      if (auto r = insert_item(doc, SpreadList::Doc, s, std::move(item), 0); !r)
        return Err(command_error_from_doc_error(r.error()));
      changed = true;
    }
  }
  return changed;
}

}  // namespace pm
