// Aligning and distributing items, and the Gap tool's moving of the empty
// strip between objects.

#include <algorithm>
#include <cmath>

#include "doc/edit/doc_geometry.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/object/object_common.h"
#include "engine/cmd/object/object_handlers.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "geom/path.h"

namespace pm {

using namespace object_cmd;

namespace {

using json::Value;

Rect page_box(const Page& page) { return {page.x, 0, page.x + page.width, page.height}; }

Rect margin_box(const Page& page) {
  double left = page.margins.inside, right = page.margins.outside;
  if (page.side == PageSide::Left) std::swap(left, right);
  const double x0 = page.x + left;
  const double y0 = page.margins.top;
  return {x0, y0, std::max(page.x + page.width - right, x0), std::max(page.height - page.margins.bottom, y0)};
}

void move_by(Item& item, double dx, double dy) {
  item.xf.e += dx;
  item.xf.f += dy;
}

struct Candidate {
  Id id;
  Rect box;
};

struct Gap {
  bool on_x = true;
  double lo = 0, hi = 0;
  std::vector<Id> near, far;
};

// The gap along one axis at (x, y) (for the y axis the caller swaps the
// coordinates of everything).
std::optional<Gap> find_gap(const std::vector<Candidate>& candidates, double x, double y, double page_lo,
                            double page_hi, bool on_x) {
  auto lo_of = [&](const Rect& r) { return on_x ? r.x0 : r.y0; };
  auto hi_of = [&](const Rect& r) { return on_x ? r.x1 : r.y1; };
  auto across_lo = [&](const Rect& r) { return on_x ? r.y0 : r.x0; };
  auto across_hi = [&](const Rect& r) { return on_x ? r.y1 : r.x1; };
  const double along = on_x ? x : y;
  const double across = on_x ? y : x;
  Gap gap{on_x, page_lo, page_hi, {}, {}};
  std::vector<const Candidate*> spanning;
  for (const Candidate& c : candidates)
    if (across_lo(c.box) <= across && across <= across_hi(c.box)) spanning.push_back(&c);
  for (const Candidate* c : spanning) {
    if (hi_of(c->box) <= along) gap.lo = std::max(gap.lo, hi_of(c->box));
    if (lo_of(c->box) >= along) gap.hi = std::min(gap.hi, lo_of(c->box));
  }
  for (const Candidate* c : spanning) {
    if (std::abs(hi_of(c->box) - gap.lo) < 0.5) gap.near.push_back(c->id);
    if (std::abs(lo_of(c->box) - gap.hi) < 0.5) gap.far.push_back(c->id);
  }
  if (gap.near.empty() && gap.far.empty()) return std::nullopt;
  return gap;
}

}  // namespace

CommandResult handle_object_align(Engine& engine, Value args) {
  constexpr std::string_view kId = "object.align";
  const std::string edge(json_get_str(args, "edge").value_or("left"));
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  const std::string to(json_get_str(args, "to").value_or(ids->size() < 2 ? "page" : "selection"));
  return edit_active_document(engine, [&](Document& doc, Selection& selection) -> CommandResult {
    std::vector<Id> found;
    for (Id id : *ids)
      if (item_by_id(doc, id)) found.push_back(id);
    if (found.empty()) return Err(invalid_params_error(kId, "nothing to align"));
    const Rect u = union_item_bounds(doc, found);
    auto loc = find_item_location(doc, ids->front());
    if (!loc || loc->spread >= spread_list(doc, loc->list).size())
      return Err(invalid_params_error(kId, "nothing to align"));
    const Spread& spread = *spread_list(doc, loc->list)[loc->spread];
    const auto page = page_index_at_x(spread, (u.x0 + u.x1) * 0.5);
    Rect r = u;
    if (to == "page" && page) r = page_box(spread.pages[*page]);
    if (to == "margins" && page) r = margin_box(spread.pages[*page]);
    if (to == "spread") r = spread_bounds(spread);
    std::optional<Id> key;
    if (to == "keyObject" && selection.keyObject)
      if (Shared<Item> item = item_by_id(doc, *selection.keyObject)) {
        key = item->id;
        r = item_bounds(*item);
      }
    for (Id id : *ids) {
      if (key && id == *key) continue;
      Shared<Item> found_item = item_by_id(doc, id);
      if (!found_item || found_item->locked) continue;
      const Rect b = item_bounds(*found_item);
      double dx = 0, dy = 0;
      if (edge == "left")
        dx = r.x0 - b.x0;
      else if (edge == "right")
        dx = r.x1 - b.x1;
      else if (edge == "hcenter")
        dx = (r.x0 + r.x1) * 0.5 - (b.x0 + b.x1) * 0.5;
      else if (edge == "top")
        dy = r.y0 - b.y0;
      else if (edge == "bottom")
        dy = r.y1 - b.y1;
      else if (edge == "vcenter")
        dy = (r.y0 + r.y1) * 0.5 - (b.y0 + b.y1) * 0.5;
      else
        return Err(invalid_params_error(kId, "unknown edge `" + edge + "`"));
      move_by(*item_by_id_mut(doc, id), dx, dy);
    }
    return Value();
  });
}

CommandResult handle_object_distribute(Engine& engine, Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  const bool vertical = json_get_str(args, "axis") == std::optional<std::string_view>("vertical");
  const bool spacing_key = json_object_get(args, "spacing") != nullptr;
  const bool spacing_mode =
      spacing_key || json_get_str(args, "by") == std::optional<std::string_view>("spacing");
  const auto spacing = arg_f64(args, "spacing");
  if (ids->size() <= 2 && !spacing_key)
    return Err(invalid_params_error("object.distribute", "select at least three objects"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    struct Record {
      Id id;
      double lead, size;
    };
    std::vector<Record> records;
    for (Id id : *ids)
      if (Shared<Item> item = item_by_id(doc, id)) {
        const Rect b = item_bounds(*item);
        records.push_back(vertical ? Record{id, b.y0, b.y1 - b.y0} : Record{id, b.x0, b.x1 - b.x0});
      }
    if (records.size() < 2) return Value();
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return std::strong_order(a.lead, b.lead) < 0; });
    const std::size_t n = records.size();
    const Record& first = records.front();
    const Record& last = records.back();
    std::vector<double> place(n);
    if (spacing_mode) {
      double total = 0;
      for (const Record& r : records) total += r.size;
      const double g =
          spacing ? *spacing : (last.lead + last.size - first.lead - total) / static_cast<double>(n - 1);
      place[0] = first.lead;
      for (std::size_t i = 0; i + 1 < n; ++i) place[i + 1] = place[i] + records[i].size + g;
    } else {
      const double c_first = first.lead + first.size * 0.5;
      const double c_last = last.lead + last.size * 0.5;
      for (std::size_t i = 0; i < n; ++i)
        place[i] = (static_cast<double>(i) * (c_last - c_first)) / static_cast<double>(n - 1) + c_first -
                   records[i].size * 0.5;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const double d = place[i] - records[i].lead;
      move_by(*item_by_id_mut(doc, records[i].id), vertical ? 0 : d, vertical ? d : 0);
    }
    return Value();
  });
}

CommandResult handle_gap_move(Engine& engine, Value args) {
  constexpr std::string_view kId = "gap.move";
  auto at = arg_point(args, "at");
  if (!at) return Err(invalid_params_error(kId, "missing at"));
  const SpreadRef ref = arg_spread_ref(args, "spread");
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& current = *slot->document;
  const auto& spreads = spread_list(current, ref.kind);
  const auto no_gap = [&] { return Err(invalid_params_error(kId, "no gap there")); };
  if (ref.index >= spreads.size()) return no_gap();
  const Spread& spread = *spreads[ref.index];
  const auto page = page_index_at_x(spread, at->x);
  if (!page) return no_gap();
  const Rect p = page_box(spread.pages[*page]);
  std::vector<Candidate> candidates;
  for (const auto& item : spread.items) {
    if (item->hidden || item->locked) continue;
    const auto layer = std::find_if(current.layers.begin(), current.layers.end(),
                                    [&](const Layer& l) { return l.id == item->layer; });
    if (layer != current.layers.end() && (!layer->visible || layer->locked)) continue;
    candidates.push_back({item->id, item_bounds(*item)});
  }
  for (const Candidate& c : candidates)
    if (c.box.x0 <= at->x && at->x < c.box.x1 && c.box.y0 <= at->y && at->y < c.box.y1) return no_gap();
  auto gx = find_gap(candidates, at->x, at->y, p.x0, p.x1, true);
  auto gy = find_gap(candidates, at->x, at->y, p.y0, p.y1, false);
  std::optional<Gap> gap;
  if (gx && gy)
    gap = (gy->hi - gy->lo) < (gx->hi - gx->lo) ? gy : gx;
  else
    gap = gx ? gx : gy;
  if (!gap) return no_gap();
  const double delta = arg_f64(args, "delta").value_or(arg_f64(args, gap->on_x ? "dx" : "dy").value_or(0.0));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::uint64_t changed = 0;
    auto resize = [&](Id id, bool near) {
      Item* item = item_by_id_mut(doc, id);
      if (!item) return;
      const Rect b = item_bounds(*item);
      Rect n = b;
      if (gap->on_x) {
        if (near)
          n.x1 = std::max(b.x1 + delta, b.x0 + 1);
        else
          n.x0 = std::min(b.x0 + delta, b.x1 - 1);
      } else {
        if (near)
          n.y1 = std::max(b.y1 + delta, b.y0 + 1);
        else
          n.y0 = std::min(b.y0 + delta, b.y1 - 1);
      }
      const double sx = gap->on_x ? (n.x1 - n.x0) / std::max(b.x1 - b.x0, 1e-9) : 1.0;
      const double sy = gap->on_x ? 1.0 : (n.y1 - n.y0) / std::max(b.y1 - b.y0, 1e-9);
      const Affine m{sx, 0, 0, sy, n.x0 - sx * b.x0, n.y0 - sy * b.y0};
      if (!affine_finite(m)) return;
      if (item->shape == Shape::Group || std::holds_alternative<Group>(item->content)) {
        const Affine xf = affine_multiply(m, item->xf);
        if (!affine_finite(xf)) return;
        item->xf = xf;
      } else if (!reshape_item(*item, m)) {
        return;  // a transform that cannot be inverted: left as it is
      }
      ++changed;
    };
    for (Id id : gap->near) resize(id, true);
    for (Id id : gap->far) resize(id, false);
    json::Object out;
    out.insert_or_assign("axis", Value(gap->on_x ? "x" : "y"));
    out.insert_or_assign("changed", Value(changed));
    return Value(std::move(out));
  });
}

}  // namespace pm
