#include "doc/edit/doc_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "geom/bezier.h"
#include "geom/path.h"

namespace pm {

namespace {

Rect map_rect(const Affine& m, const Rect& r) {
  const std::array<Point, 4> corners{m.apply({r.x0, r.y0}), m.apply({r.x1, r.y0}), m.apply({r.x1, r.y1}),
                                     m.apply({r.x0, r.y1})};
  Rect out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Point& p : corners) {
    out.x0 = std::min(out.x0, p.x);
    out.y0 = std::min(out.y0, p.y);
    out.x1 = std::max(out.x1, p.x);
    out.y1 = std::max(out.y1, p.y);
  }
  return out;
}

std::optional<Rect> bounds_of(const Item& item) {
  if (const auto* group = std::get_if<Group>(&item.content)) {
    std::optional<Rect> all;
    for (const auto& member : group->items) {
      const auto b = bounds_of(*member);
      if (!b) continue;
      all = all ? Rect{std::min(all->x0, b->x0), std::min(all->y0, b->y0), std::max(all->x1, b->x1),
                       std::max(all->y1, b->y1)}
                : *b;
    }
    if (!all) return std::nullopt;
    return map_rect(item.xf, *all);
  }
  return path_bounds(transformed_path(item.path, item.xf));
}

// The item with that id among `items` and their groups, with its bounds in
// the coordinates of `items`' owner.
std::optional<Rect> find_bounds(const std::vector<Shared<Item>>& items, Id id) {
  for (const auto& item : items) {
    if (item->id == id) return item_bounds(*item);
    if (const auto* group = std::get_if<Group>(&item->content)) {
      if (auto inner = find_bounds(group->items, id)) return map_rect(item->xf, *inner);
    }
  }
  return std::nullopt;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

Rect grow(Rect r, double by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }

bool has_open_subpath_or_none(const PathData& path) {
  if (path.subpaths.empty()) return true;
  return std::any_of(path.subpaths.begin(), path.subpaths.end(), [](const SubPath& s) { return !s.closed; });
}

// The box of the path's anchors and handles through `m`: it holds the drawn
// curves, and costs no allocation.
std::optional<Rect> hull_bounds(const PathData& path, const Affine& m) {
  Rect r{kInf, kInf, -kInf, -kInf};
  bool any = false;
  for (const SubPath& sub : path.subpaths)
    for (const Anchor& a : sub.anchors)
      for (Point p : {a.p, a.in, a.out}) {
        const Point q = m.apply(p);
        r = {std::min(r.x0, q.x), std::min(r.y0, q.y), std::max(r.x1, q.x), std::max(r.y1, q.y)};
        any = true;
      }
  if (!any) return std::nullopt;
  return r;
}

double segment_distance(Point p, Point a, Point b) {
  const Point ab = b - a;
  const double len2 = dot(ab, ab);
  const double t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  return distance(p, a + ab * t);
}

// Nonzero winding contribution of the edge a→b for a ray to the right of p.
int winding(Point p, Point a, Point b) {
  if (a.y <= p.y) {
    if (b.y > p.y && cross(b - a, p - a) > 0) return 1;
  } else if (b.y <= p.y && cross(b - a, p - a) < 0) {
    return -1;
  }
  return 0;
}

bool path_hit(const Item& item, Point p, double reach) {
  for (const SubPath& sub : item.path.subpaths) {
    const std::size_t n = segment_count(sub);
    if (sub.anchors.size() == 1 && distance(item.xf.apply(sub.anchors[0].p), p) <= reach) return true;
    int wind = 0;
    for (std::size_t k = 0; k < n; ++k) {
      CubicBez c = subpath_segment(sub, k);
      c = {item.xf.apply(c.p0), item.xf.apply(c.p1), item.xf.apply(c.p2), item.xf.apply(c.p3)};
      const bool straight = is_straight_side(sub.anchors[k], sub.anchors[(k + 1) % sub.anchors.size()]);
      const int steps = straight ? 1 : 16;
      Point prev = c.p0;
      for (int i = 1; i <= steps; ++i) {
        const Point next = i == steps ? c.p3 : c.eval(static_cast<double>(i) / steps);
        if (segment_distance(p, prev, next) <= reach) return true;
        if (sub.closed) wind += winding(p, prev, next);
        prev = next;
      }
    }
    if (sub.closed && wind != 0) return true;
  }
  return false;
}

}  // namespace

// How far the stroke reaches beyond the path, arrowheads included.
double stroke_outset(const Item& item) {
  const Stroke& s = item.stroke;
  const double w = s.weight;
  if (s.swatch == "[None]" || !(w > 0)) return 0;
  double out = 0;
  switch (s.align) {
    case StrokeAlign::Center:
      out = w / 2;
      break;
    case StrokeAlign::Inside:
      out = 0;
      break;
    case StrokeAlign::Outside:
      out = w;
      break;
  }
  if ((s.start != Arrowhead::None || s.end != Arrowhead::None) && has_open_subpath_or_none(item.path))
    out = std::max(out, 5.5 * std::max(w, 0.5) - w);
  return out;
}

Rect item_bounds(const Item& item) { return bounds_of(item).value_or(Rect{}); }

namespace {

std::optional<std::size_t> page_in_spread(const Document& doc, const ItemLocation& at, Id item,
                                          std::size_t passed) {
  const Spread& spread = *doc.spreads[at.spread];
  // On a spread of one page every item that is there stands on that page
  // (one outside it takes the spread's first), so its bounds are not
  // measured: a merge of many records asks this of every record's frame.
  if (spread.pages.size() <= 1) return passed;
  const auto b = find_bounds(spread.items, item);
  if (!b) return std::nullopt;
  const double centre = (b->x0 + b->x1) / 2;
  for (std::size_t i = 0; i < spread.pages.size(); ++i) {
    const Page& page = spread.pages[i];
    if (centre >= page.x && centre < page.x + page.width) return passed + i;
  }
  return passed;
}

}  // namespace

std::optional<std::size_t> item_page_index(const Document& doc, Id item) {
  // The index names the spread: only its items are measured.
  const std::optional<ItemLocation> at = find_item_location(doc, item);
  if (!at || at->list != SpreadList::Doc) return std::nullopt;
  std::size_t passed = 0;
  for (std::size_t s = 0; s < at->spread; ++s) passed += doc.spreads[s]->pages.size();
  return page_in_spread(doc, *at, item, passed);
}

std::optional<std::size_t> item_page_index(const Document& doc, Id item,
                                           std::span<const std::size_t> first_pages) {
  const std::optional<ItemLocation> at = find_item_location(doc, item);
  if (!at || at->list != SpreadList::Doc) return std::nullopt;
  if (at->spread >= first_pages.size()) return item_page_index(doc, item);
  return page_in_spread(doc, *at, item, first_pages[at->spread]);
}

std::vector<std::size_t> document_first_pages(const Document& doc) {
  std::vector<std::size_t> first;
  first.reserve(doc.spreads.size());
  std::size_t passed = 0;
  for (const Shared<Spread>& spread : doc.spreads) {
    first.push_back(passed);
    passed += spread->pages.size();
  }
  return first;
}

Rect item_stroke_bounds(const Item& item) { return grow(item_bounds(item), stroke_outset(item)); }

Affine item_world_transform(const Document& doc, const ItemLocation& loc) {
  const auto& spreads = spread_list(doc, loc.list);
  if (loc.spread >= spreads.size()) return Affine{};
  const std::vector<Shared<Item>>* items = &spreads[loc.spread]->items;
  Affine acc;
  for (std::size_t k = 0; k + 1 < loc.path.size(); ++k) {
    if (loc.path[k] >= items->size()) return Affine{};
    const Item& group = *(*items)[loc.path[k]];
    const auto* members = std::get_if<Group>(&group.content);
    if (!members) return Affine{};
    acc = affine_multiply(acc, group.xf);
    items = &members->items;
  }
  return acc;
}

bool item_hit_test(const Item& item, Point point, double tolerance) {
  if (const auto* group = std::get_if<Group>(&item.content)) {
    const auto inverse = affine_invert(item.xf);
    if (!inverse) return false;
    const Point local = inverse->apply(point);
    return std::any_of(group->items.begin(), group->items.end(), [&](const Shared<Item>& m) {
      return !m->hidden && item_hit_test(*m, local, tolerance);
    });
  }
  const double reach = std::max(tolerance, 0.0) + stroke_outset(item);
  const auto hull = hull_bounds(item.path, item.xf);
  if (!hull) return false;
  const Rect r = grow(*hull, reach);
  if (point.x < r.x0 || point.x > r.x1 || point.y < r.y0 || point.y > r.y1) return false;
  return path_hit(item, point, reach);
}

std::optional<Id> item_at_point(const Document& doc, std::size_t spread, Point point, double tolerance) {
  if (spread >= doc.spreads.size()) return std::nullopt;
  // Rank of each layer, front first; items on no listed layer come last.
  const std::size_t unlisted = doc.layers.size();
  std::unordered_map<Id, std::size_t> rank;
  for (std::size_t i = 0; i < doc.layers.size(); ++i) rank.emplace(doc.layers[i].id, i);
  auto rank_of = [&](Id layer) {
    auto it = rank.find(layer);
    return it == rank.end() ? unlisted : it->second;
  };
  const auto& items = doc.spreads[spread]->items;
  std::size_t best_rank = unlisted + 1;
  std::optional<Id> best;
  for (std::size_t i = items.size(); i-- > 0;) {
    const Item& item = *items[i];
    const std::size_t r = rank_of(item.layer);
    if (r >= best_rank || item.hidden) continue;
    if (r < unlisted && (!doc.layers[r].visible || doc.layers[r].locked)) continue;
    if (!item_hit_test(item, point, tolerance)) continue;
    best_rank = r;
    best = item.id;
    if (r == 0) break;
  }
  return best;
}

std::optional<std::size_t> page_index_at_x(const Spread& spread, double x) {
  const auto& pages = spread.pages;
  if (pages.empty()) return std::nullopt;
  std::size_t leftmost = 0, rightmost = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (x >= pages[i].x && x < pages[i].x + pages[i].width) return i;
    if (pages[i].x < pages[leftmost].x) leftmost = i;
    if (pages[i].x > pages[rightmost].x) rightmost = i;
  }
  return x < pages[leftmost].x ? leftmost : rightmost;
}

Rect spread_bounds(const Spread& spread) {
  if (spread.pages.empty()) return Rect{};
  Rect r{kInf, 0, -kInf, 0};
  for (const Page& p : spread.pages) {
    r.x0 = std::min(r.x0, p.x);
    r.x1 = std::max(r.x1, p.x + p.width);
    r.y1 = std::max(r.y1, p.height);
  }
  return r;
}

std::vector<Rect> split_columns(const Rect& rect, std::uint32_t n, double gutter) {
  if (n == 0) n = 1;
  const double w = std::max((rect.x1 - rect.x0 - (n - 1) * gutter) / n, 0.0);
  std::vector<Rect> out;
  out.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const double x0 = rect.x0 + i * (w + gutter);
    out.push_back({x0, rect.y0, x0 + w, rect.y1});
  }
  return out;
}

Rect page_margin_box(const Page& page) {
  const bool left = page.side == PageSide::Left;
  Rect r;
  r.x0 = page.x + (left ? page.margins.outside : page.margins.inside);
  r.x1 = page.x + page.width - (left ? page.margins.inside : page.margins.outside);
  r.y0 = page.margins.top;
  r.y1 = page.height - page.margins.bottom;
  r.x1 = std::max(r.x1, r.x0);
  r.y1 = std::max(r.y1, r.y0);
  return r;
}

std::vector<Rect> page_column_rects(const Page& page) {
  const bool left = page.side == PageSide::Left;
  const double lm = left ? page.margins.outside : page.margins.inside;
  const double rm = left ? page.margins.inside : page.margins.outside;
  const double x0 = page.x + lm;
  const double x1 = std::max(page.x + page.width - rm, x0);
  const double top = page.margins.top;
  const double bottom = std::max(top, page.height - page.margins.bottom);
  return split_columns({x0, top, x1, bottom}, page.columns.count, page.columns.gutter);
}

bool item_uses_transparency(const Item& item) {
  const Effects& e = item.effects;
  if (item.opacity < 1.0f || item.blend != BlendMode::Normal) return true;
  if (e.dropShadow.on || e.innerShadow.on || e.outerGlow.on || e.innerGlow.on || e.bevel.on || e.satin.on ||
      e.gradientFeather.on || e.directionalFeather.on || e.feather > 0)
    return true;
  if (const auto* group = std::get_if<Group>(&item.content))
    return std::any_of(group->items.begin(), group->items.end(),
                       [](const Shared<Item>& m) { return item_uses_transparency(*m); });
  return false;
}

std::optional<Affine> fit_content(const Graphic& graphic, const Rect& box, Fitting fitting) {
  const double w = graphic.size.first, h = graphic.size.second;
  if (fitting == Fitting::None || !(w > 0) || !(h > 0)) return std::nullopt;
  const auto& [t, l, b, r] = graphic.crop;
  const double X = box.x0 - l, Y = box.y0 - t;
  const double W = (box.x1 - box.x0) + l + r, H = (box.y1 - box.y0) + t + b;
  if (!(W > 0) || !(H > 0)) return std::nullopt;
  static constexpr std::array<double, 3> kFactor{0, 0.5, 1};
  const double rx = kFactor[graphic.fitAlign % 3];
  const double ry = kFactor[std::min(graphic.fitAlign / 3, 2)];
  switch (fitting) {
    case Fitting::FillProportionally:
    case Fitting::FitProportionally: {
      const double s =
          fitting == Fitting::FillProportionally ? std::max(W / w, H / h) : std::min(W / w, H / h);
      return Affine{s, 0, 0, s, X + rx * (W - w * s), Y + ry * (H - h * s)};
    }
    case Fitting::FitContentToFrame:
      return Affine{W / w, 0, 0, H / h, X, Y};
    case Fitting::CenterContent: {
      Affine m = graphic.xf;
      m.e = m.f = 0;
      Rect bb{kInf, kInf, -kInf, -kInf};
      for (Point p : {Point{0, 0}, Point{w, 0}, Point{w, h}, Point{0, h}}) {
        const Point q = m.apply(p);
        bb = {std::min(bb.x0, q.x), std::min(bb.y0, q.y), std::max(bb.x1, q.x), std::max(bb.y1, q.y)};
      }
      m.e = X + rx * (W - bb.width()) - bb.x0;
      m.f = Y + ry * (H - bb.height()) - bb.y0;
      return m;
    }
    case Fitting::None:
      break;
  }
  return std::nullopt;
}

std::optional<Graphic> graphic_placement(const Item& item, const std::map<Id, Shared<Asset>>& assets) {
  const auto* graphic = std::get_if<Graphic>(&item.content);
  if (!graphic) return std::nullopt;
  Graphic out = *graphic;
  if (item.media && item.media->poster) {
    auto it = assets.find(*item.media->poster);
    if (it != assets.end() && it->second->pixels) {
      const double pw = it->second->pixels->first, ph = it->second->pixels->second;
      if (pw > 0 && ph > 0) {
        out.asset = it->first;
        out.xf =
            affine_multiply(graphic->xf, Affine::scale(graphic->size.first / pw, graphic->size.second / ph));
        out.size = {pw, ph};
      }
    }
  }
  return out;
}

Affine text_frame_content_transform(const Document& doc, const Item& frame) {
  const auto* text = std::get_if<TextFrame>(&frame.content);
  if (!text || text->options.path) return Affine{};
  const Shared<Story> story = story_by_id(doc, text->story);
  if (!story || !story->vertical) return Affine{};
  const Rect b = path_bounds(frame.path).value_or(Rect{});
  const auto& [top, left, bottom, right] = text->options.inset;
  (void)bottom;
  const double e = std::max(b.x1 - right, b.x0 + left);
  return Affine{0, 1, -1, 0, e, b.y0 + top};
}

Affine text_frame_content_box(const Document& doc, const Item& frame) {
  return affine_multiply(frame.xf, text_frame_content_transform(doc, frame));
}

std::optional<std::string_view> media_mime_type(std::string_view file_name) {
  const auto dot_at = file_name.rfind('.');
  if (dot_at == std::string_view::npos) return std::nullopt;
  const std::string_view ext = file_name.substr(dot_at + 1);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kTypes{{
      {"mp4", "video/mp4"},
      {"m4v", "video/mp4"},
      {"mov", "video/quicktime"},
      {"webm", "video/webm"},
      {"ogv", "video/ogg"},
      {"mp3", "audio/mpeg"},
      {"m4a", "audio/mp4"},
      {"wav", "audio/wav"},
      {"ogg", "audio/ogg"},
      {"oga", "audio/ogg"},
      {"aac", "audio/aac"},
  }};
  for (const auto& [e, type] : kTypes)
    if (equals_ascii_ci(ext, e)) return type;
  return std::nullopt;
}

}  // namespace pm
