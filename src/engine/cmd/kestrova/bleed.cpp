// Bleed on every page: the settings, objects that touch the trim grown to
// the bleed edge, an optional background behind every page, and a report
// of what the user still has to fix.

#include <charconv>
#include <cmath>
#include <optional>
#include <set>
#include <tuple>

#include "base/strings.h"
#include "color/swatch.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/text/variable_values.h"
#include "engine/args.h"
#include "engine/cmd/kestrova/kestrova.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/kestrova/bleed_background.h"
#include "engine/kestrova/template_builders.h"
#include "engine/runner.h"
#include "geom/path.h"
#include "geom/shapes.h"
#include "geom/transform.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kApplyBleed = "kestrova.applyBleed";
constexpr std::string_view kBleedLayer = "Fond perdu";
constexpr std::string_view kRgbBlack = "KV Noir RVB 0 0 0";
constexpr std::string_view kRichBlack = "KV Noir riche C60 M40 Y40 K100";

struct BleedArgs {
  std::array<double, 4> bleed{};
  std::string background = "none";
  bool extend = true;
  double tolerance = 0, safe = 0, minPpi = 300;
};

std::string shortest_number(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

CommandError range_error(std::string_view key, double lo, double hi) {
  return invalid_params_error_owned(
      kApplyBleed, cat("`", key, "` must be between ", shortest_number(lo), " and ", shortest_number(hi)));
}

Result<double, CommandError> ranged(const Value& args, std::string_view key, double fallback, double lo,
                                    double hi) {
  const auto v = arg_f64(args, key);
  if (!v) return fallback;
  if (!std::isfinite(*v) || *v < lo || *v > hi) return Err(range_error(key, lo, hi));
  return *v;
}

double round2(double v) { return std::round(v * 100) / 100; }

struct Edges {
  bool left = false, top = false, right = false, bottom = false;
  bool any() const { return left || top || right || bottom; }
};

Edges touching_edges(const Rect& b, const Rect& t, const Rect& r, double tol) {
  Edges e;
  e.left = r.x0 < t.x0 - 0.01 && b.x0 > r.x0 + 0.01 && b.x0 <= t.x0 + tol && b.x1 > t.x0 + tol;
  e.top = r.y0 < -0.01 && b.y0 > r.y0 + 0.01 && b.y0 <= tol && b.y1 > tol;
  e.right = r.x1 > t.x1 + 0.01 && b.x1 < r.x1 - 0.01 && b.x1 >= t.x1 - tol && b.x0 < t.x1 - tol;
  e.bottom = r.y1 > t.y1 + 0.01 && b.y1 < r.y1 - 0.01 && b.y1 >= t.y1 - tol && b.y0 < t.y1 - tol;
  return e;
}

Rect trim_box(const Spread& spread) {
  Rect t{0, 0, 0, 0};
  bool first = true;
  for (const Page& p : spread.pages) {
    if (first) t = {p.x, 0, p.x + p.width, p.height};
    t.x0 = std::min(t.x0, p.x);
    t.x1 = std::max(t.x1, p.x + p.width);
    t.y1 = std::max(t.y1, p.height);
    first = false;
  }
  return t;
}

std::size_t page_at_centre(const Spread& spread, const Rect& b) {
  return page_index_at_x(spread, (b.x0 + b.x1) / 2).value_or(0);
}

Rect box_through(const Affine& m, const Rect& r) {
  const Point c[] = {m.apply({r.x0, r.y0}), m.apply({r.x1, r.y0}), m.apply({r.x0, r.y1}),
                     m.apply({r.x1, r.y1})};
  Rect out{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const Point& p : c) {
    out.x0 = std::min(out.x0, p.x);
    out.y0 = std::min(out.y0, p.y);
    out.x1 = std::max(out.x1, p.x);
    out.y1 = std::max(out.y1, p.y);
  }
  return out;
}

bool extend_item(Item& item, bool left, bool top, bool right, bool bottom, const Rect& r) {
  const Affine& x = item.xf;
  if (std::abs(x.b) > 1e-9 || std::abs(x.c) > 1e-9 || item.shape != Shape::Rectangle) return false;
  if (!std::holds_alternative<Unassigned>(item.content) && !std::holds_alternative<Graphic>(item.content))
    return false;
  const Rect b = item_bounds(item);
  Rect nb = b;
  if (left) nb.x0 = r.x0;
  if (top) nb.y0 = r.y0;
  if (right) nb.x1 = r.x1;
  if (bottom) nb.y1 = r.y1;
  if (b.x1 - b.x0 < 1e-6 || b.y1 - b.y0 < 1e-6) return false;
  const double sx = (nb.x1 - nb.x0) / (b.x1 - b.x0), sy = (nb.y1 - nb.y0) / (b.y1 - b.y0);
  const Affine s{sx, 0, 0, sy, nb.x0 - b.x0 * sx, nb.y0 - b.y0 * sy};
  const auto inv = affine_invert(x);
  if (!inv) return false;
  const Affine m = affine_multiply(*inv, affine_multiply(s, x));
  const Rect p0 = path_bounds(item.path).value_or(Rect{});
  transform_path(item.path, m);
  const Rect p1 = path_bounds(item.path).value_or(Rect{});
  if (item.fill.gradientVector) {
    auto& v = *item.fill.gradientVector;
    const Point a = m.apply({v[0], v[1]}), c = m.apply({v[2], v[3]});
    v = {a.x, a.y, c.x, c.y};
  }
  if (auto* g = std::get_if<Graphic>(&item.content)) {
    if (g->autoFit == Fitting::None) {
      const Rect img = box_through(g->xf, {0, 0, g->size.first, g->size.second});
      const bool covered = img.x0 <= p0.x0 + 0.01 && img.y0 <= p0.y0 + 0.01 && img.x1 >= p0.x1 - 0.01 &&
                           img.y1 >= p0.y1 - 0.01;
      if (covered && img.x1 - img.x0 > 1e-6 && img.y1 - img.y0 > 1e-6) {
        const Point c{(p0.x0 + p0.x1) / 2, (p0.y0 + p0.y1) / 2};
        double v = 1;
        for (double q : {(p1.x1 - c.x) / (img.x1 - c.x), (c.x - p1.x0) / (c.x - img.x0),
                         (p1.y1 - c.y) / (img.y1 - c.y), (c.y - p1.y0) / (c.y - img.y0)})
          if (std::isfinite(q)) v = std::max(v, q);
        const Affine about{v, 0, 0, v, c.x - v * c.x, c.y - v * c.y};
        g->xf = affine_multiply(about, g->xf);
      }
    } else if (g->autoFit == Fitting::FillProportionally) {
      if (auto fit = fit_content(*g, p1, Fitting::FillProportionally)) g->xf = *fit;
    }
  }
  return true;
}

// Lowest effective resolutions of the raster images under an item.
void image_resolutions(const Document& doc, const Item& item, const Affine& parent, int depth,
                       std::vector<std::pair<Rect, double>>& out) {
  if (const auto* g = std::get_if<Graphic>(&item.content)) {
    auto it = doc.assets.find(g->asset);
    if (it == doc.assets.end()) return;
    const Asset& a = *it->second;
    if (!a.pixels || !a.mime.starts_with("image/") || a.mime.find("svg") != std::string::npos) return;
    const Affine j = affine_multiply(parent, affine_multiply(item.xf, g->xf));
    const double divisor = g->size.first * std::sqrt(std::abs(j.determinant())) / 72;
    if (divisor <= 1e-6) return;
    out.emplace_back(box_through(parent, item_bounds(item)), a.pixels->first / divisor);
  } else if (const auto* group = std::get_if<Group>(&item.content)) {
    if (depth >= 15) return;
    const Affine next = item.shape == Shape::Group ? affine_multiply(parent, item.xf) : parent;
    for (const auto& member : group->items) image_resolutions(doc, *member, next, depth + 1, out);
  }
}

void text_frames_near_trim(const Item& item, const Affine& parent, std::vector<Rect>& out) {
  if (item.nonprinting) return;
  if (std::holds_alternative<TextFrame>(item.content)) out.push_back(box_through(parent, item_bounds(item)));
  if (const auto* group = std::get_if<Group>(&item.content))
    for (const auto& member : group->items)
      text_frames_near_trim(*member, affine_multiply(parent, item.xf), out);
}

json::Value label_list(const Document& doc, const std::set<std::size_t>& pages) {
  json::Array out;
  for (std::size_t p : pages) out.push_back(Value(section_page_label(doc, p)));
  return Value(std::move(out));
}

std::string ensure_black_swatch(Document& doc, std::string_view name, const Color& color) {
  for (const Swatch& s : doc.swatches)
    if (s.name == name) return std::string(name);
  doc.swatches.push_back(new_color_swatch(std::string(name), color));
  return std::string(name);
}

CommandResult apply_bleed(Engine& engine, const BleedArgs& args) {
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    doc.settings.bleed = args.bleed;
    std::vector<Id> old;
    for (const auto& spread : doc.spreads)
      for (const auto& item : spread->items)
        if (item->label == kBleedBackgroundLabel) old.push_back(item->id);
    for (Id id : old)
      if (auto r = remove_item(doc, id); !r) return Err(command_error_from_doc_error(r.error()));
    std::optional<std::string> fill;
    if (args.background == "black")
      fill = ensure_black_swatch(doc, kRgbBlack, Rgb{0, 0, 0});
    else if (args.background == "richBlack")
      fill = ensure_black_swatch(doc, kRichBlack, Cmyk{0.6f, 0.4f, 0.4f, 1.0f});
    else if (args.background != "none")
      fill = args.background;

    std::uint64_t extended = 0;
    std::set<std::size_t> gaps, near, low, locked;
    const double tol = args.tolerance;
    if (args.extend)
      for (SpreadList list : {SpreadList::Doc, SpreadList::Parent}) {
        auto& spreads = spread_list(doc, list);
        std::size_t first_page = 0;
        for (std::size_t s = 0; s < spreads.size(); ++s) {
          const std::size_t page_count = spreads[s]->pages.size();
          if (page_count == 0) continue;
          const Rect t = trim_box(*spreads[s]), r = spread_bleed_box(spreads[s]->pages, doc.settings);
          Spread& spread = spread_make_mut(spreads[s]);
          for (auto& shared : spread.items) {
            const Rect b = item_bounds(*shared);
            const Edges e = touching_edges(b, t, r, tol);
            if (!e.any() || shared->hidden || shared->label == kBleedBackgroundLabel ||
                shared->label == kPrinterTemplateLabel)
              continue;
            if (shared->locked) {
              if (list == SpreadList::Doc) locked.insert(first_page + page_at_centre(spread, b));
              continue;
            }
            Item copy = *shared;
            if (extend_item(copy, e.left, e.top, e.right, e.bottom, r)) {
              shared = share(std::move(copy));
              ++extended;
            }
          }
          if (list == SpreadList::Doc) first_page += page_count;
        }
      }

    std::uint64_t backgrounds = 0;
    if (fill) {
      Id layer = 0;
      for (const Layer& l : doc.layers)
        if (l.name == kBleedLayer) {
          layer = l.id;
          break;
        }
      if (layer == 0) {
        if (auto ids = require_ids(doc, 1); !ids) return Err(command_error_from_doc_error(ids.error()));
        Layer l;
        l.id = issue_id(doc);
        l.name = std::string(kBleedLayer);
        l.locked = true;
        l.color = {255, 72, 103};
        layer = l.id;
        doc.layers.push_back(std::move(l));
      }
      for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
        const std::vector<Rect> boxes = page_bleed_boxes(doc.spreads[s]->pages, doc.settings);
        for (const Rect& box : boxes) {
          if (auto ids = require_ids(doc, 1); !ids) return Err(command_error_from_doc_error(ids.error()));
          Item item = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path(box));
          item.fill = fill_with_swatch(*fill);
          item.stroke = no_stroke();
          item.name = std::string(kBleedLayer);
          item.label = std::string(kBleedBackgroundLabel);
          item.locked = true;
          if (auto r = insert_item(doc, SpreadList::Doc, s, std::move(item), 0); !r)
            return Err(command_error_from_doc_error(r.error()));
          ++backgrounds;
        }
      }
    }

    std::size_t first_page = 0;
    for (const auto& spread : doc.spreads) {
      const Rect t = trim_box(*spread), r = spread_bleed_box(spread->pages, doc.settings);
      std::set<std::size_t> covered;
      for (const auto& item : spread->items)
        if (item->label == kBleedBackgroundLabel) covered.insert(page_at_centre(*spread, item_bounds(*item)));
      for (const auto& item : spread->items) {
        if (item->hidden || item->nonprinting || item->label == kBleedBackgroundLabel ||
            spread->pages.empty())
          continue;
        const Rect b = item_bounds(*item);
        const std::size_t at = page_at_centre(*spread, b);
        if (touching_edges(b, t, r, tol).any() && !covered.count(at)) gaps.insert(first_page + at);
        std::vector<Rect> frames;
        text_frames_near_trim(*item, Affine{}, frames);
        for (const Rect& f : frames) {
          const std::size_t fp = page_at_centre(*spread, f);
          const Page& p = spread->pages[fp];
          if (f.x1 > p.x + p.width - args.safe || f.x0 < p.x + args.safe || f.y0 < args.safe ||
              f.y1 > p.height - args.safe)
            near.insert(first_page + fp);
        }
        std::vector<std::pair<Rect, double>> images;
        image_resolutions(doc, *item, Affine{}, 0, images);
        for (const auto& [box, ppi] : images)
          if (ppi < args.minPpi) low.insert(first_page + page_at_centre(*spread, box));
      }
      first_page += spread->pages.size();
    }
    json::Object out;
    json::Array bleed;
    for (double v : args.bleed) bleed.push_back(Value(round2(v / kMmToPt)));
    out.insert_or_assign("bleed", Value(std::move(bleed)));
    out.insert_or_assign("extended", Value(extended));
    out.insert_or_assign("backgrounds", Value(backgrounds));
    out.insert_or_assign("gaps", label_list(doc, gaps));
    out.insert_or_assign("textNearTrim", label_list(doc, near));
    out.insert_or_assign("lowResolution", label_list(doc, low));
    out.insert_or_assign("locked", label_list(doc, locked));
    return Value(std::move(out));
  });
}

}  // namespace

CommandResult handle_kestrova_apply_bleed(Engine& engine, Value args) {
  BleedArgs a;
  a.bleed.fill(3);
  if (const Value* b = json_object_get(args, "bleed")) {
    if (b->is_array()) {
      std::vector<double> n;
      for (const Value& v : b->as_array())
        if (v.is_number()) n.push_back(v.as_f64());
      const bool good = n.size() == 4 && std::all_of(n.begin(), n.end(), [](double v) {
                          return std::isfinite(v) && v >= 0 && v <= 20;
                        });
      if (!good)
        return Err(invalid_params_error(kApplyBleed,
                                        "`bleed` must be a number or [top, bottom, inside, outside], "
                                        "0–20 mm"));
      a.bleed = {n[0], n[1], n[2], n[3]};
    } else if (b->is_number()) {
      const double v = b->as_f64();
      if (!std::isfinite(v) || v < 0 || v > 20) return Err(range_error("bleed", 0, 20));
      a.bleed.fill(v);
    }
  }
  const double tolerance = PM_TRY(ranged(args, "tolerance", 0.5, 0, 5));
  const double safe = PM_TRY(ranged(args, "safe", 5, 0, 50));
  a.minPpi = PM_TRY(ranged(args, "minPpi", 300, 1, 2400));
  a.extend = arg_bool(args, "extend").value_or(true);
  const DocSlot* slot = engine.active_slot();
  if (auto bg = json_get_str(args, "background")) {
    a.background = std::string(*bg);
    if (a.background != "none" && a.background != "black" && a.background != "richBlack") {
      if (!slot) return Err(CommandError::no_active_document());
      const auto& sw = slot->document->swatches;
      if (std::none_of(sw.begin(), sw.end(), [&](const Swatch& s) { return s.name == a.background; }))
        return Err(invalid_params_error_owned(kApplyBleed, cat("unknown swatch `", a.background, "`")));
    }
  }
  const std::optional<double> trim_w = arg_f64(args, "trimWidth"), trim_h = arg_f64(args, "trimHeight");
  const bool resize = trim_w || trim_h;
  if (resize) {
    const auto good = [](std::optional<double> v) {
      return v && std::isfinite(*v) && *v >= 10 && *v <= 2000;
    };
    if (!good(trim_w) || !good(trim_h))
      return Err(
          invalid_params_error(kApplyBleed, "trimWidth and trimHeight must be between 10 and 2000 mm"));
  }
  const Value* printer_template = json_object_get(args, "template");
  if (printer_template && !printer_template->is_object())
    return Err(invalid_params_error(kApplyBleed, "`template` must be an object"));
  for (double& v : a.bleed) v *= kMmToPt;
  a.tolerance = tolerance * kMmToPt;
  a.safe = safe * kMmToPt;

  // The printer's template, the trim size and the facing-pages switch run
  // as parts of this command: the bleed dialog's OK is one undo step. A
  // failed part puts back what the parts before it changed.
  std::optional<std::tuple<Shared<Document>, Selection, std::uint64_t>> before;
  if (slot) before.emplace(slot->document, clone_selection(slot->selection), slot->revision);
  const auto put_back = [&] {
    DocSlot* now = engine.active_slot();
    if (!before || !now) return;
    now->document = std::get<0>(*before);
    now->selection = std::get<1>(*before);
    now->revision = std::get<2>(*before);
  };
  const auto part = [&](std::string_view id, Value part_args) -> Result<void, CommandError> {
    CommandResult r = run_handler(engine, id, std::move(part_args));
    if (!r) {
      put_back();
      return Err(std::move(r).error());
    }
    return {};
  };
  if (printer_template) {
    Value template_args = *printer_template;
    template_args.as_object().insert_or_assign("apply", Value(true));
    PM_TRY(part("kestrova.printerTemplate", std::move(template_args)));
  }
  if (resize) {
    json::Object setup;
    setup.insert_or_assign("width", Value(*trim_w * kMmToPt));
    setup.insert_or_assign("height", Value(*trim_h * kMmToPt));
    setup.insert_or_assign("adjustLayout", Value(true));
    PM_TRY(part("layout.documentSetup", Value(std::move(setup))));
  }
  slot = engine.active_slot();
  if (arg_bool(args, "singlePages").value_or(false) && slot && slot->document->settings.facingPages) {
    json::Object setup;
    setup.insert_or_assign("facingPages", Value(false));
    PM_TRY(part("layout.documentSetup", Value(std::move(setup))));
  }
  CommandResult result = apply_bleed(engine, a);
  if (!result) put_back();
  return result;
}

}  // namespace pm
