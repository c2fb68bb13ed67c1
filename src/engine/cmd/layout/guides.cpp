// Ruler guides: adding, moving, deleting and listing them, and laying out
// rows and columns of guides over pages.

#include <algorithm>
#include <cmath>

#include "doc/edit/doc_geometry.h"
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

struct GuideRef {
  SpreadRef spread;
  std::size_t page = 0;
  std::size_t index = 0;
};

Result<GuideRef, CommandError> read_guide_ref(const json::Value& args, std::string_view id) {
  GuideRef ref;
  const auto page = arg_u64(args, "page");
  if (!page) return Err(invalid_params_error(id, "missing page"));
  const auto index = arg_u64(args, "index");
  if (!index) return Err(invalid_params_error(id, "missing index"));
  ref.page = static_cast<std::size_t>(*page);
  ref.index = static_cast<std::size_t>(*index);
  ref.spread = arg_spread_ref(args, "spread");
  return ref;
}

const Spread* spread_at(const Document& doc, SpreadRef ref) {
  const auto& list = spread_list(doc, ref.kind);
  return ref.index < list.size() ? list[ref.index].get() : nullptr;
}

Result<void, CommandError> check_guide_editable(const Document& doc, const GuideRef& ref,
                                                std::string_view id) {
  const Spread* spread = spread_at(doc, ref.spread);
  if (!spread || ref.page >= spread->pages.size() || ref.index >= spread->pages[ref.page].guides.size())
    return Err(invalid_params_error(id, "no such guide"));
  const Guide& guide = spread->pages[ref.page].guides[ref.index];
  constexpr std::string_view kBlocked = "the guide or its layer is locked or hidden";
  if (guide.locked) return Err(invalid_params_error(id, kBlocked));
  if (guide.layer)
    for (const Layer& layer : doc.layers)
      if (layer.id == *guide.layer) {
        if (!layer.visible || layer.locked || !layer.showGuides)
          return Err(invalid_params_error(id, kBlocked));
        break;
      }
  return {};
}

Guide& guide_mut(Document& doc, const GuideRef& ref) {
  Spread& spread = spread_make_mut(spread_list(doc, ref.spread.kind)[ref.spread.index]);
  return spread.pages[ref.page].guides[ref.index];
}

// n cells from a to b with gutter g: the inner edges of the cells (one
// position per division when the gutter is not positive).
std::vector<double> guide_positions(double a, double b, std::uint32_t n, double g) {
  std::vector<double> out;
  if (n <= 1) return out;
  const double cell = (b - a - (n - 1) * g) / n;
  for (std::uint32_t j = 1; j < n; ++j) {
    const double p = (j * cell + a) + (j - 1) * g;
    out.push_back(p);
    if (g > 0) out.push_back(p + g);
  }
  return out;
}

std::optional<Id> active_layer_of(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot || slot->active_layer == 0) return std::nullopt;
  return slot->active_layer;
}

}  // namespace

CommandResult handle_guide_add(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "guide.add";
  const Value* o = args.find("orientation");
  if (!o || !o->is_string() || (o->as_string() != "vertical" && o->as_string() != "horizontal"))
    return Err(invalid_params_error(kId, "orientation: horizontal|vertical"));
  const Orientation orientation =
      o->as_string() == "vertical" ? Orientation::Vertical : Orientation::Horizontal;
  const auto position = arg_f64(args, "position");
  if (!position) return Err(invalid_params_error(kId, "missing position"));
  const SpreadRef ref = arg_spread_ref(args, "spread");
  const bool spread_guide = arg_bool(args, "spreadGuide").value_or(false);
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  std::size_t page = 0;
  if (auto p = arg_u64(args, "page")) {
    page = static_cast<std::size_t>(*p);
  } else if (!spread_guide) {
    if (const Spread* spread = spread_at(*slot->document, ref)) {
      const double x = orientation == Orientation::Vertical ? *position : arg_f64(args, "at").value_or(0);
      page = page_index_at_x(*spread, x).value_or(0);
    }
  }
  const std::optional<Id> layer = active_layer_of(engine);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const Spread* spread = spread_at(doc, ref);
    if (!spread) return Err(invalid_params_error(kId, "no such spread"));
    if (page >= spread->pages.size()) return Err(invalid_params_error(kId, "no such page"));
    auto& guides = spread_make_mut(spread_list(doc, ref.kind)[ref.index]).pages[page].guides;
    Guide guide;
    guide.orientation = orientation;
    guide.position = *position;
    guide.spread = spread_guide;
    guide.layer = layer;
    guides.push_back(guide);
    json::Object out;
    out.insert_or_assign("index", Value(static_cast<std::uint64_t>(guides.size() - 1)));
    out.insert_or_assign("page", Value(static_cast<std::uint64_t>(page)));
    return Value(std::move(out));
  });
}

CommandResult handle_guide_move(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "guide.move";
  auto ref = read_guide_ref(args, kId);
  if (!ref) return Err(ref.error());
  const auto position = arg_f64(args, "position");
  if (!position) return Err(invalid_params_error(kId, "missing position"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (auto ok = check_guide_editable(doc, *ref, kId); !ok) return Err(ok.error());
    guide_mut(doc, *ref).position = *position;
    return Value();
  });
}

CommandResult handle_guide_delete(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "guide.delete";
  auto ref = read_guide_ref(args, kId);
  if (!ref) return Err(ref.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (auto ok = check_guide_editable(doc, *ref, kId); !ok) return Err(ok.error());
    Spread& spread = spread_make_mut(spread_list(doc, ref->spread.kind)[ref->spread.index]);
    auto& guides = spread.pages[ref->page].guides;
    guides.erase(guides.begin() + static_cast<std::ptrdiff_t>(ref->index));
    return Value();
  });
}

CommandResult handle_guide_delete_all(Engine& engine, json::Value args) {
  const SpreadRef ref = arg_spread_ref(args, "spread");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (!spread_at(doc, ref)) return Err(invalid_params_error("guide.deleteAll", "no such spread"));
    std::uint64_t deleted = 0;
    for (Page& page : spread_make_mut(spread_list(doc, ref.kind)[ref.index]).pages) {
      deleted += page.guides.size();
      page.guides.clear();
    }
    json::Object out;
    out.insert_or_assign("deleted", Value(deleted));
    return Value(std::move(out));
  });
}

CommandResult handle_guide_list(Engine& engine, json::Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Spread* spread = spread_at(*slot->document, arg_spread_ref(args, "spread"));
  if (!spread) return Err(invalid_params_error("guide.list", "no such spread"));
  json::Array out;
  for (std::size_t p = 0; p < spread->pages.size(); ++p) {
    const auto& guides = spread->pages[p].guides;
    for (std::size_t i = 0; i < guides.size(); ++i) {
      json::Object g;
      g.insert_or_assign("index", Value(static_cast<std::uint64_t>(i)));
      g.insert_or_assign("orientation",
                         Value(guides[i].orientation == Orientation::Vertical ? "vertical" : "horizontal"));
      g.insert_or_assign("page", Value(static_cast<std::uint64_t>(p)));
      g.insert_or_assign("position", finite_or_null(guides[i].position));
      g.insert_or_assign("spread", Value(guides[i].spread));
      out.push_back(Value(std::move(g)));
    }
  }
  return Value(std::move(out));
}

CommandResult handle_layout_create_guides(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "layout.createGuides";
  // Rows and columns are bounded: a count in the billions would make a
  // guide list no page could hold.
  const auto count = [&](std::string_view key) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(arg_u64(args, key).value_or(0), layout_cmd::kMaxGuideCells));
  };
  const std::uint32_t rows = count("rows");
  const std::uint32_t columns = count("columns");
  const double row_gutter = arg_f64(args, "rowGutter").value_or(12);
  const double column_gutter = arg_f64(args, "columnGutter").value_or(12);
  const Value* fit = args.find("fitTo");
  const bool to_page = fit && fit->is_string() && fit->as_string() == "page";
  const bool remove_existing = arg_bool(args, "removeExisting").value_or(false);
  const SpreadRef ref = arg_spread_ref(args, "spread");
  const auto only = arg_u64(args, "page");
  const std::optional<Id> layer = active_layer_of(engine);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (!spread_at(doc, ref)) return Err(invalid_params_error(kId, "no such spread"));
    std::uint64_t made = 0;
    auto& pages = spread_make_mut(spread_list(doc, ref.kind)[ref.index]).pages;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      if (only && *only != p) continue;
      Page& page = pages[p];
      if (remove_existing) page.guides.clear();
      double top = 0, bottom = page.height, left = page.x, right = page.x + page.width;
      if (!to_page) {
        const bool left_page = page.side == PageSide::Left;
        const double lm = left_page ? page.margins.outside : page.margins.inside;
        const double rm = left_page ? page.margins.inside : page.margins.outside;
        top = page.margins.top;
        bottom = std::max(top, page.height - page.margins.bottom);
        left = page.x + lm;
        right = std::max(left, page.x + page.width - rm);
      }
      const auto add = [&](Orientation o, const std::vector<double>& at) {
        for (double pos : at) {
          Guide g;
          g.orientation = o;
          g.position = pos;
          g.layer = layer;
          page.guides.push_back(g);
          ++made;
        }
      };
      add(Orientation::Horizontal, guide_positions(top, bottom, rows, row_gutter));
      add(Orientation::Vertical, guide_positions(left, right, columns, column_gutter));
    }
    json::Object out;
    out.insert_or_assign("guides", Value(made));
    return Value(std::move(out));
  });
}

}  // namespace pm
