// Margins and columns, document setup and the size of single pages.

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/strings.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/presets.h"
#include "engine/args.h"
#include "engine/cmd/layout/layout.h"
#include "engine/cmd/layout/layout_common.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;
using layout_cmd::arg_f64;
using layout_cmd::arg_u64;
using layout_cmd::arg_u64_list;

// {top, bottom, inside, outside}, all four numbers; none otherwise.
std::optional<Margins> margins_object(const Value& v) {
  if (!v.is_object()) return std::nullopt;
  Margins m;
  for (auto [key, field] : {std::pair{"top", &Margins::top}, std::pair{"bottom", &Margins::bottom},
                            std::pair{"inside", &Margins::inside}, std::pair{"outside", &Margins::outside}}) {
    const Value* n = v.find(key);
    if (!n || !n->is_number()) return std::nullopt;
    m.*field = n->as_f64();
  }
  return m;
}

// A number (negative as 0) for all four sides, or exactly four numbers.
std::optional<std::array<double, 4>> edge_arg(const json::Value& args, std::string_view key) {
  const Value* v = args.find(key);
  if (!v) return std::nullopt;
  if (v->is_number()) {
    const double d = v->as_f64() > 0 ? v->as_f64() : 0;
    return std::array<double, 4>{d, d, d, d};
  }
  if (!v->is_array() || v->as_array().size() != 4) return std::nullopt;
  std::array<double, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) {
    const Value& e = v->as_array()[i];
    if (!e.is_number()) return std::nullopt;
    out[i] = std::max(e.as_f64(), 0.0);
  }
  return out;
}

std::string_view intent_to_json(Intent intent) {
  switch (intent) {
    case Intent::Web:
      return "web";
    case Intent::Mobile:
      return "mobile";
    case Intent::Print:
      break;
  }
  return "print";
}

Value edges_json(const std::array<double, 4>& e) {
  json::Array a;
  for (double d : e) a.push_back(finite_or_null(d));
  return Value(std::move(a));
}

json::Value document_setup_json(const Document& doc) {
  const DocSettings& s = doc.settings;
  std::uint64_t start = 1;
  for (const Section& section : doc.sections)
    if (section.start == 0) {
      start = section.startNumber.value_or(1);
      break;
    }
  json::Object o;
  o.insert_or_assign("binding", Value(s.rightToLeftBinding ? "rightToLeft" : "leftToRight"));
  o.insert_or_assign("bleed", edges_json(s.bleed));
  o.insert_or_assign("facingPages", Value(s.facingPages));
  o.insert_or_assign("height", finite_or_null(s.pageHeight));
  o.insert_or_assign("intent", Value(intent_to_json(s.intent)));
  o.insert_or_assign("pages", Value(static_cast<std::uint64_t>(document_page_count(doc))));
  o.insert_or_assign("slug", edges_json(s.slug));
  o.insert_or_assign("startPage", Value(start));
  o.insert_or_assign("width", finite_or_null(s.pageWidth));
  return Value(std::move(o));
}

// Pages placed from x 0; a right page followed by a left page puts the left first.
void place_pages(std::vector<Page>& ps) {
  if (ps.size() == 2 && ps[0].side == PageSide::Right && ps[1].side == PageSide::Left) {
    ps[1].x = 0;
    ps[0].x = ps[1].width;
    return;
  }
  double x = 0;
  for (Page& p : ps) {
    p.x = x;
    x += p.width;
  }
}

}  // namespace

CommandResult handle_layout_margins_and_columns(Engine& engine, json::Value args) {
  const auto pages = arg_u64_list(args, "pages");
  const bool adjust = arg_bool(args, "adjustLayout").value_or(false);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::vector<layout_cmd::PageMarginBox> before;
    if (adjust) before = layout_cmd::page_margin_boxes(doc);
    std::vector<std::uint64_t> list;
    if (pages)
      list = *pages;
    else
      for (std::size_t i = 0; i < document_page_count(doc); ++i) list.push_back(i);
    const Value* margins = args.find("margins");
    const auto columns = arg_u64(args, "columns");
    const auto gutter = arg_f64(args, "gutter");
    for (std::uint64_t index : list) {
      const auto at = layout_cmd::locate_page(doc, index);
      if (!at) continue;
      Page& page = spread_make_mut(doc.spreads[at->spread]).pages[at->page];
      if (margins && margins->is_number()) {
        const double m = margins->as_f64();
        page.margins = Margins{m, m, m, m};
      } else if (margins) {
        if (auto m = margins_object(*margins)) page.margins = *m;
      }
      if (columns)
        page.columns.count =
            static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*columns, 1, layout_cmd::kMaxColumns));
      if (gutter) page.columns.gutter = *gutter > 0 ? *gutter : 0;
    }
    if (adjust) layout_cmd::adjust_layout_to_margins(doc, before);
    return Value();
  });
}

CommandResult handle_layout_document_setup(Engine& engine, json::Value args) {
  if (!args.is_object() || args.as_object().empty()) {
    const DocSlot* slot = engine.active_slot();
    if (!slot) return Err(CommandError::no_active_document());
    return document_setup_json(*slot->document);
  }
  constexpr std::string_view kId = "layout.documentSetup";
  const auto bleed = edge_arg(args, "bleed");
  const auto slug = edge_arg(args, "slug");
  std::optional<Intent> intent;
  if (const Value* v = args.find("intent"); v && v->is_string()) {
    const std::string& s = v->as_string();
    if (s == "print") intent = Intent::Print;
    if (s == "web") intent = Intent::Web;
    if (s == "mobile") intent = Intent::Mobile;
  }
  std::optional<std::uint64_t> page_count;
  if (auto n = arg_u64(args, "pages"))
    page_count = std::clamp<std::uint64_t>(*n, 1, layout_cmd::kMaxPageCount);
  const bool adjust = arg_bool(args, "adjustLayout").value_or(false);
  const auto start_page = arg_u64(args, "startPage");
  // The first page's number is a 32-bit field: a larger one is refused, not cut.
  if (start_page && *start_page > std::numeric_limits<std::uint32_t>::max())
    return Err(invalid_params_error(kId, "startPage: at most 4294967295"));
  // Page sides stay within what a new document allows.
  std::optional<double> width, height;
  if (auto w = arg_f64(args, "width")) width = layout_cmd::bounded_page_side(*w);
  if (auto h = arg_f64(args, "height")) height = layout_cmd::bounded_page_side(*h);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::vector<layout_cmd::PageMarginBox> before;
    if (adjust) before = layout_cmd::page_margin_boxes(doc);
    DocSettings& s = doc.settings;
    if (auto f = arg_bool(args, "facingPages")) s.facingPages = *f;
    if (const Value* b = args.find("binding"); b && b->is_string())
      s.rightToLeftBinding = b->as_string() == "rightToLeft";
    if (bleed) s.bleed = *bleed;
    if (slug) s.slug = *slug;
    if (intent) s.intent = *intent;
    if (start_page) {
      auto it = std::find_if(doc.sections.begin(), doc.sections.end(),
                             [](const Section& x) { return x.start == 0; });
      if (it == doc.sections.end()) it = doc.sections.insert(doc.sections.begin(), Section{});
      it->startNumber = static_cast<std::uint32_t>(std::max<std::uint64_t>(*start_page, 1));
    }
    if (page_count) {
      const std::size_t total = document_page_count(doc);
      if (*page_count > total) {
        std::optional<Id> parent;
        if (auto last = layout_cmd::locate_page(doc, total - 1))
          parent = doc.spreads[last->spread]->pages[last->page].parent;
        auto r = insert_pages(doc, total == 0 ? std::nullopt : std::optional<std::size_t>(total - 1),
                              *page_count - total, parent);
        if (!r) return Err(command_error_from_doc_error(r.error()));
      } else if (*page_count < total) {
        std::vector<std::size_t> doomed;
        for (std::size_t i = *page_count; i < total; ++i) doomed.push_back(i);
        if (auto r = delete_pages(doc, doomed); !r) return Err(command_error_from_doc_error(r.error()));
      }
    }
    std::vector<layout_cmd::PageLiquidRect> liquid;
    if (!adjust) liquid = layout_cmd::page_liquid_rects(doc);
    if (width || height) {
      if (width) s.pageWidth = *width;
      if (height) s.pageHeight = *height;
      for (SpreadList list : {SpreadList::Doc, SpreadList::Parent})
        for (auto& shared : spread_list(doc, list)) {
          Spread& spread = spread_make_mut(shared);
          for (Page& p : spread.pages) {
            p.width = s.pageWidth;
            p.height = s.pageHeight;
          }
          place_pages(spread.pages);
        }
    }
    rebuild_spreads(doc);
    if (adjust)
      layout_cmd::adjust_layout_to_margins(doc, before);
    else
      for (const auto& r : liquid)
        layout_cmd::apply_liquid_page_rule(doc, SpreadList::Doc, r.spread, r.page, r.old);
    return document_setup_json(doc);
  });
}

CommandResult handle_layout_page_size(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "layout.pageSize";
  const auto pages = arg_u64_list(args, "pages").value_or(std::vector<std::uint64_t>{});
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const std::size_t total = document_page_count(*slot->document);
  if (pages.empty() ||
      std::any_of(pages.begin(), pages.end(), [&](std::uint64_t p) { return p == 0 || p > total; }))
    return Err(invalid_params_error(kId, "give `pages` (1-based)"));
  auto width = arg_f64(args, "width");
  auto height = arg_f64(args, "height");
  if (const Value* preset = args.find("preset"); preset && preset->is_string()) {
    const std::string wanted = to_lower_ascii(preset->as_string());
    const auto& presets = document_presets();
    const auto it = std::find_if(presets.begin(), presets.end(),
                                 [&](const DocumentPreset& p) { return to_lower_ascii(p.name) == wanted; });
    if (it == presets.end()) return Err(invalid_params_error(kId, "no preset `" + preset->as_string() + "`"));
    width = it->width;
    height = it->height;
  }
  // A side that is not finite is left alone; the others stay within 1 pt to 216 in.
  if (width && !std::isfinite(*width)) width.reset();
  if (height && !std::isfinite(*height)) height.reset();
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    layout_cmd::set_page_size(doc, pages, width, height);
    json::Object o;
    o.insert_or_assign("pages", Value(static_cast<std::uint64_t>(pages.size())));
    return Value(std::move(o));
  });
}

}  // namespace pm
