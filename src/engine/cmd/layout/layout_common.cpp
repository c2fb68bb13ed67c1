#include "engine/cmd/layout/layout_common.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "base/json/mapping.h"
#include "doc/edit/doc_geometry.h"
#include "engine/cmd/shared/item_scale.h"
#include "geom/path.h"

namespace pm::layout_cmd {

namespace {

using json::Value;

double centre_x(const Item& item) {
  const Rect b = item_bounds(item);
  return (b.x0 + b.x1) / 2;
}

double distance_to_box(double cx, const PageMarginBox& box) {
  if (cx < box.left) return box.left - cx;
  if (cx > box.right) return cx - box.right;
  return 0;
}

// The ids of the spread's top-level items nearest (by their centre) to the
// page of `self` among the boxes of the same spread.
std::vector<Id> items_nearest_page(const Spread& spread, const std::vector<PageMarginBox>& before,
                                   const PageMarginBox& self) {
  std::vector<const PageMarginBox*> candidates;
  for (const PageMarginBox& box : before)
    if (box.kind == self.kind && box.spread == self.spread) candidates.push_back(&box);
  std::vector<Id> out;
  for (const auto& item : spread.items) {
    const double cx = centre_x(*item);
    const PageMarginBox* best = nullptr;
    double best_d = 0;
    for (const PageMarginBox* box : candidates) {
      const double d = distance_to_box(cx, *box);
      if (!best || d < best_d) {
        best = box;
        best_d = d;
      }
    }
    if (best && best->page == self.page) out.push_back(item->id);
  }
  return out;
}

void transform_gradient(Item& item, const Affine& t) {
  if (!item.fill.gradientVector) return;
  auto& g = *item.fill.gradientVector;
  const Point p0 = t.apply({g[0], g[1]});
  const Point p1 = t.apply({g[2], g[3]});
  g = {p0.x, p0.y, p1.x, p1.y};
}

// Applies T to every anchor and handle of the path and, with `gradient`, to
// the fill's gradient vector.
void transform_item_geometry(Item& item, const Affine& t, bool gradient) {
  transform_path(item.path, t);
  if (gradient) transform_gradient(item, t);
}

// M, re-expressed in the item's own coordinates; none for a singular transform.
std::optional<Affine> local_form(const Item& item, const Affine& m) {
  const auto inv = affine_invert(item.xf);
  if (!inv) return std::nullopt;
  return affine_multiply(*inv, affine_multiply(m, item.xf));
}

void map_outline(Item& item, const Affine& m, bool gradient) {
  if (std::holds_alternative<Group>(item.content)) {
    item.xf = affine_multiply(m, item.xf);
    return;
  }
  const auto t = local_form(item, m);
  if (!t) return;
  transform_item_geometry(item, *t, gradient);
  if (auto* graphic = std::get_if<Graphic>(&item.content)) {
    graphic->xf.e += t->e;
    graphic->xf.f += t->f;
    const Rect box = path_bounds(item.path).value_or(Rect{});
    if (auto placed = fit_content(*graphic, box, graphic->autoFit)) graphic->xf = *placed;
  }
}

std::vector<Shared<Spread>>* list_of(Document& doc, SpreadList list) { return &spread_list(doc, list); }

// The page's liquid guides of one orientation, in list order.
std::vector<double> page_liquid_guide_positions(const Page& page, Orientation orientation) {
  std::vector<double> out;
  for (const Guide& g : page.guides)
    if (g.liquid && g.orientation == orientation) out.push_back(g.position);
  return out;
}

bool crosses(const std::vector<double>& positions, double lo, double hi) {
  return std::any_of(positions.begin(), positions.end(), [&](double g) { return lo < g && g < hi; });
}

// One axis of the object-based rule: the new [lo, hi] of an item's box.
std::pair<double, double> pinned_span(double b0, double b1, double old0, double old1, double new0,
                                      double new1, double factor, bool resize, bool pin_lo, bool pin_hi) {
  const double size = resize ? (b1 - b0) * factor : (b1 - b0);
  const double lo_kept = new0 + (b0 - old0);
  const double hi_kept = new1 - (old1 - b1);
  if (pin_lo && pin_hi) {
    if (resize) return {lo_kept, hi_kept};
    const double mid = (lo_kept + hi_kept) / 2;
    return {mid - size / 2, mid + size / 2};
  }
  if (pin_lo) return {lo_kept, lo_kept + size};
  if (pin_hi) return {hi_kept - size, hi_kept};
  const double c = new0 + ((b0 + b1) / 2 - old0) * factor;
  return {c - size / 2, c + size / 2};
}

}  // namespace

std::optional<std::vector<std::uint64_t>> arg_u64_list(const json::Value& args, std::string_view key) {
  const Value* v = args.find(key);
  if (!v || !v->is_array()) return std::nullopt;
  std::vector<std::uint64_t> out;
  for (const Value& e : v->as_array())
    if (e.kind() == json::Kind::U64) out.push_back(e.as_u64());
  return out;
}

std::optional<double> bounded_page_side(double side) {
  if (!std::isfinite(side)) return std::nullopt;
  return std::clamp(side, 1.0, kMaxPageSide);
}

std::optional<PageSlot> locate_page(const Document& doc, std::size_t index) {
  std::size_t seen = 0;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    const std::size_t n = doc.spreads[s]->pages.size();
    if (index < seen + n) return PageSlot{s, index - seen};
    seen += n;
  }
  return std::nullopt;
}

std::vector<PageMarginBox> page_margin_boxes(const Document& doc) {
  std::vector<PageMarginBox> out;
  for (SpreadList list : {SpreadList::Doc, SpreadList::Parent}) {
    const auto& spreads = spread_list(doc, list);
    for (std::size_t s = 0; s < spreads.size(); ++s)
      for (const Page& p : spreads[s]->pages) {
        const bool left_page = p.side == PageSide::Left;
        PageMarginBox box{list, s, p.id, 0, 0, 0, 0};
        box.left = p.x + (left_page ? p.margins.outside : p.margins.inside);
        box.right = p.x + p.width - (left_page ? p.margins.inside : p.margins.outside);
        if (box.right < box.left) box.right = box.left;
        box.top = p.margins.top;
        box.bottom = p.height - p.margins.bottom;
        if (box.bottom < box.top) box.bottom = box.top;
        out.push_back(box);
      }
  }
  return out;
}

void adjust_layout_to_margins(Document& doc, const std::vector<PageMarginBox>& before) {
  const std::vector<PageMarginBox> after = page_margin_boxes(doc);
  for (const PageMarginBox& old : before) {
    const auto partner = std::find_if(after.begin(), after.end(), [&](const PageMarginBox& b) {
      return b.kind == old.kind && b.spread == old.spread && b.page == old.page;
    });
    if (partner == after.end() || *partner == old) continue;
    const double bw = old.right - old.left;
    const double bh = old.bottom - old.top;
    if (bw < 1e-6 || bh < 1e-6) continue;
    const double sx = (partner->right - partner->left) / bw;
    const double sy = (partner->bottom - partner->top) / bh;
    const Affine map{sx, 0, 0, sy, partner->left - sx * old.left, partner->top - sy * old.top};
    const auto& spreads = spread_list(doc, old.kind);
    if (old.spread >= spreads.size()) continue;
    for (Id id : items_nearest_page(*spreads[old.spread], before, old))
      if (Item* item = item_by_id_mut(doc, id)) map_outline(*item, map, false);
  }
}

void map_item_outline(Item& item, const Affine& m) { map_outline(item, m, true); }

std::vector<PageLiquidRect> page_liquid_rects(const Document& doc) {
  std::vector<PageLiquidRect> out;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    const auto& pages = doc.spreads[s]->pages;
    for (std::size_t k = 0; k < pages.size(); ++k)
      if (pages[k].liquid != LiquidRule::Off)
        out.push_back({s, k, Rect{pages[k].x, 0, pages[k].x + pages[k].width, pages[k].height}});
  }
  return out;
}

void apply_liquid_page_rule(Document& doc, SpreadList list, std::size_t s, std::size_t k, const Rect& old) {
  auto& spreads = *list_of(doc, list);
  if (s >= spreads.size() || k >= spreads[s]->pages.size()) return;
  const Page page = spreads[s]->pages[k];
  if (page.liquid == LiquidRule::Off) return;
  const double x = page.x, w1 = page.width, h1 = page.height;
  if (old == Rect{x, 0, x + w1, h1}) return;
  const double ow = old.x1 - old.x0, oh = old.y1 - old.y0;
  if (ow < 1e-6 || oh < 1e-6) return;
  const auto vertical = page_liquid_guide_positions(page, Orientation::Vertical);
  const auto horizontal = page_liquid_guide_positions(page, Orientation::Horizontal);
  const double sx = w1 / ow, sy = h1 / oh, sm = std::min(sx, sy);
  const double ocx = (old.x0 + old.x1) / 2, ocy = (old.y0 + old.y1) / 2;
  const double ncx = x + w1 / 2, ncy = h1 / 2;
  const double inf = std::numeric_limits<double>::infinity();
  const double lo = k == 0 ? -inf : old.x0;
  const double hi = k + 1 == spreads[s]->pages.size() ? inf : old.x1;
  Spread& spread = spread_make_mut(spreads[s]);
  for (auto& shared : spread.items) {
    const Rect b = item_bounds(*shared);
    const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    const double bw = b.x1 - b.x0, bh = b.y1 - b.y0;
    if (!(lo <= cx && cx < hi) || bw < 1e-9 || bh < 1e-9) continue;
    Rect n;
    switch (page.liquid) {
      case LiquidRule::Scale: {
        const double ncx_i = ncx + (cx - ocx) * sm, ncy_i = ncy + (cy - ocy) * sm;
        n = {ncx_i - bw * sm / 2, ncy_i - bh * sm / 2, ncx_i + bw * sm / 2, ncy_i + bh * sm / 2};
        break;
      }
      case LiquidRule::ReCenter:
        n = {b.x0 + ncx - ocx, b.y0 + ncy - ocy, b.x1 + ncx - ocx, b.y1 + ncy - ocy};
        break;
      case LiquidRule::GuideBased: {
        const double c_x = x + (cx - old.x0) * sx, c_y = (cy - old.y0) * sy;
        const double nw = crosses(vertical, b.x0, b.x1) ? bw * sx : bw;
        const double nh = crosses(horizontal, b.y0, b.y1) ? bh * sy : bh;
        n = {c_x - nw / 2, c_y - nh / 2, c_x + nw / 2, c_y + nh / 2};
        break;
      }
      case LiquidRule::ObjectBased: {
        const ObjectLiquid o = shared->liquid.value_or(ObjectLiquid{true, true, false, false, false, false});
        const auto [x0, x1] =
            pinned_span(b.x0, b.x1, old.x0, old.x1, x, x + w1, sx, o.resizeWidth, o.pinLeft, o.pinRight);
        const auto [y0, y1] =
            pinned_span(b.y0, b.y1, old.y0, old.y1, 0, h1, sy, o.resizeHeight, o.pinTop, o.pinBottom);
        n = {x0, y0, x1, y1};
        break;
      }
      case LiquidRule::Off:
        continue;
    }
    if (n == b) continue;
    const double rx = (n.x1 - n.x0) / bw, ry = (n.y1 - n.y0) / bh;
    const Affine m{rx, 0, 0, ry, n.x0 - rx * b.x0, n.y0 - ry * b.y0};
    Item& item = item_make_mut(shared);
    if (page.liquid == LiquidRule::Scale)
      object_cmd::scale_item_with_content(item, m, std::abs(rx), false);
    else
      map_outline(item, m, true);
  }
}

Result<LiquidRule, CommandError> parse_liquid_rule_arg(const json::Value& args, std::string_view id) {
  Value rule("off");
  if (const Value* v = args.find("rule")) rule = *v;
  const bool plain = rule.is_string() || (rule.is_object() && rule.as_object().size() == 1 &&
                                          rule.as_object().begin()->second.is_null());
  if (plain)
    if (auto r = json::read<LiquidRule>(std::move(rule))) return *r;
  return Err(invalid_params_error(id, "`rule`: off|scale|reCenter|guideBased|objectBased"));
}

void set_page_size(Document& doc, const std::vector<std::uint64_t>& pages, std::optional<double> width,
                   std::optional<double> height) {
  for (std::uint64_t number : pages) {
    if (number == 0) continue;
    const auto at = layout_cmd::locate_page(doc, number - 1);
    if (!at) continue;
    Spread& spread = spread_make_mut(doc.spreads[at->spread]);
    auto& ps = spread.pages;
    std::vector<double> old_x;
    for (const Page& p : ps) old_x.push_back(p.x);
    Page& page = ps[at->page];
    const double old_w = page.width, old_h = page.height;
    double dx = 0;
    if (width) {
      page.width = bounded_page_side(*width).value_or(old_w);
      dx = page.width - old_w;
    }
    if (height) page.height = bounded_page_side(*height).value_or(old_h);
    const bool left_page = page.side == PageSide::Left;
    if (ps.size() == 2 && ps[0].side == PageSide::Right && ps[1].side == PageSide::Left) {
      ps[1].x = 0;
      ps[0].x = ps[1].width;
    } else {
      double x = 0;
      for (Page& p : ps) {
        p.x = x;
        x += p.width;
      }
    }
    // A left page grows on its outer side: its inner edge stays put.
    if (left_page && dx != 0)
      for (Page& p : ps) p.x -= dx;
    struct Shift {
      double left, right, shift;
    };
    std::vector<Shift> shifts;
    for (std::size_t i = 0; i < ps.size(); ++i) {
      const double w = i == at->page ? old_w : ps[i].width;
      shifts.push_back({old_x[i], old_x[i] + w, ps[i].x - old_x[i]});
    }
    for (auto& shared : spread.items) {
      const double cx = centre_x(*shared);
      for (const Shift& sh : shifts)
        if (sh.left <= cx && cx < sh.right) {
          if (sh.shift != 0) item_make_mut(shared).xf.e += sh.shift;
          break;
        }
    }
    for (std::size_t i = 0; i < ps.size(); ++i)
      if (shifts[i].shift != 0)
        for (Guide& g : ps[i].guides)
          if (g.orientation == Orientation::Vertical) g.position += shifts[i].shift;
    const double left = old_x[at->page] + shifts[at->page].shift;
    apply_liquid_page_rule(doc, SpreadList::Doc, at->spread, at->page, Rect{left, 0, left + old_w, old_h});
  }
}

}  // namespace pm::layout_cmd
