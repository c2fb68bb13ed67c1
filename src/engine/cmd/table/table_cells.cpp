// Merging, splitting and converting cells, cell options, table options and
// the table description.

#include <algorithm>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "doc/doc_error.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "engine/args.h"
#include "engine/cmd/shared/table_common.h"
#include "engine/cmd/table/table_commands.h"
#include "engine/file_source.h"
#include "images/pdf.h"
#include "images/sniff.h"

namespace pm {

namespace {

using json::Value;

// Without a bound a large count would append that many rows.
bool slot_exists(const Table& t, std::size_t r, std::size_t c) {
  return r < t.rows.size() && c < t.columns.size() && r * t.columns.size() + c < t.cells.size();
}

bool is_own_origin(const std::vector<CellPos>& grid, const Table& t, std::size_t r, std::size_t c) {
  const std::size_t s = r * t.columns.size() + c;
  return s < grid.size() && grid[s] == CellPos{r, c};
}

CommandResult split_target_cell(Engine& engine, const json::Value& args, bool horizontal) {
  constexpr std::string_view kId = "table.split";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  return edit_target_table(engine, *target, kId, [&](Document&, Table& t, Selection&) -> CommandResult {
    split_cell(t, target->r0, target->c0, horizontal);
    json::Object out;
    out.insert_or_assign("cols", Value(t.columns.size()));
    out.insert_or_assign("rows", Value(t.rows.size()));
    return Value(std::move(out));
  });
}

struct CellOptionsArgs {
  std::optional<std::string> fill;
  std::optional<float> tint;
  std::optional<std::array<double, 4>> insets;
  std::optional<VerticalJustification> vj;
  std::optional<std::string> text;
  std::optional<Value> stroke;
};

std::optional<VerticalJustification> vj_from_name(std::string_view name) {
  if (name == "top") return VerticalJustification::Top;
  if (name == "center") return VerticalJustification::Center;
  if (name == "bottom") return VerticalJustification::Bottom;
  if (name == "justify") return VerticalJustification::Justify;
  return std::nullopt;
}

bool side_selected(std::string_view edges, std::size_t side, bool on_boundary) {
  static constexpr std::string_view kSides[] = {"top", "left", "bottom", "right"};
  return edges == "all" || edges == kSides[side] || (edges == "outer" && on_boundary) ||
         (edges == "inner" && !on_boundary);
}

CommandResult apply_cell_options(Engine& engine, const TableTarget& target, std::string_view id,
                                 const CellOptionsArgs& a) {
  return edit_target_table(engine, target, id, [&](Document&, Table& t, Selection&) -> CommandResult {
    const std::vector<CellPos> grid = table_cell_grid(t);
    const std::size_t cols = t.columns.size();
    std::string edges = "all";
    if (a.stroke)
      if (auto e = json_get_str(*a.stroke, "edges")) edges = std::string(*e);
    for (std::size_t r = target.r0; r <= target.r1; ++r) {
      for (std::size_t c = target.c0; c <= target.c1; ++c) {
        if (!slot_exists(t, r, c) || !is_own_origin(grid, t, r, c)) continue;
        Cell& cell = t.cells.mut()[r * cols + c];
        if (a.fill) cell.fill = *a.fill;
        if (a.tint) cell.fillTint = *a.tint;
        if (a.insets) cell.insets = *a.insets;
        if (a.vj) cell.vj = *a.vj;
        if (a.text) {
          story_replace_text(cell.text, 0, cell.text.text.size(), *a.text);
          ++cell.text.rev;
        }
        if (a.stroke) {
          const bool boundary[4] = {r == target.r0, c == target.c0,
                                    r + std::max<std::uint32_t>(cell.rowSpan, 1) - 1 == target.r1,
                                    c + std::max<std::uint32_t>(cell.colSpan, 1) - 1 == target.c1};
          for (std::size_t side = 0; side < 4; ++side)
            if (side_selected(edges, side, boundary[side]))
              cell.strokes[side] = apply_stroke_json(*a.stroke, cell.strokes[side]);
        }
      }
    }
    if (a.stroke) {
      // The neighbours below and to the right share those edges.
      const bool down = edges == "all" || edges == "outer" || edges == "bottom";
      const bool right = edges == "all" || edges == "outer" || edges == "right";
      if (down && target.r1 + 1 < t.rows.size())
        for (std::size_t c = target.c0; c <= target.c1; ++c) {
          const std::size_t from = target.r1 * cols + c, to = (target.r1 + 1) * cols + c;
          if (from < t.cells.size() && to < t.cells.size())
            t.cells.mut()[to].strokes[0] = t.cells[from].strokes[2];
        }
      if (right && target.c1 + 1 < cols)
        for (std::size_t r = target.r0; r <= target.r1; ++r) {
          const std::size_t from = r * cols + target.c1, to = r * cols + target.c1 + 1;
          if (from < t.cells.size() && to < t.cells.size())
            t.cells.mut()[to].strokes[1] = t.cells[from].strokes[3];
        }
    }
    return Value();
  });
}

// Alternating fills as "table.options" reads them.
AltFills alt_fills_from_json(const json::Value& value) {
  AltFills fills;
  if (!value.is_object()) return fills;
  auto count = [&](std::string_view key, std::uint32_t& out) {
    if (auto n = table_arg_u64(value, key)) out = static_cast<std::uint32_t>(*n);
  };
  auto tint = [&](std::string_view key, float& out) {
    if (auto n = table_arg_number(value, key)) out = static_cast<float>(*n);
  };
  auto color = [&](std::string_view key, std::string& out) {
    if (auto s = json_get_str(value, key)) out = std::string(*s);
  };
  count("first", fills.first);
  color("firstColor", fills.firstColor);
  tint("firstTint", fills.firstTint);
  count("next", fills.next);
  color("nextColor", fills.nextColor);
  tint("nextTint", fills.nextTint);
  count("skipFirst", fills.skipFirst);
  count("skipLast", fills.skipLast);
  return fills;
}

Result<TextDirection, Error> direction_from_json(const json::Value& value) {
  return json::read<TextDirection>(value);
}

CommandResult apply_table_options(Engine& engine, const TableTarget& target, std::string_view id,
                                  const json::Value& args) {
  // Every argument is read before anything changes, so a bad one leaves
  // the table as it was.
  std::optional<TextDirection> direction;
  std::optional<std::uint64_t> header, footer;
  if (args.is_object()) {
    if (const Value* d = args.find("direction")) {
      auto read = direction_from_json(*d);
      if (!read) return Err(invalid_params_error(id, read.error().message));
      direction = *read;
    }
    header = table_arg_u64(args, "headerRows");
    footer = table_arg_u64(args, "footerRows");
    if (header && *header > kMaxHeaderFooterRows)
      return Err(invalid_params_error(id, cat("at most ", kMaxHeaderFooterRows, " header rows")));
    if (footer && *footer > kMaxHeaderFooterRows)
      return Err(invalid_params_error(id, cat("at most ", kMaxHeaderFooterRows, " footer rows")));
  }
  return edit_target_table(engine, target, id, [&](Document&, Table& t, Selection&) -> CommandResult {
    TableOptions& o = t.options;
    if (args.is_object()) {
      if (direction) o.direction = *direction;
      if (const Value* b = args.find("border")) o.border = apply_stroke_json(*b, o.border);
      if (auto v = table_arg_number(args, "spaceBefore")) o.spaceBefore = *v;
      if (auto v = table_arg_number(args, "spaceAfter")) o.spaceAfter = *v;
      if (const Value* v = args.find("repeatHeader"); v && v->is_bool()) o.repeatHeader = v->as_bool();
      if (const Value* v = args.find("repeatFooter"); v && v->is_bool()) o.repeatFooter = v->as_bool();
      if (const Value* v = args.find("altRows"))
        o.altRows = v->is_null() ? std::nullopt : std::optional<AltFills>(alt_fills_from_json(*v));
      if (const Value* v = args.find("altCols"))
        o.altCols = v->is_null() ? std::nullopt : std::optional<AltFills>(alt_fills_from_json(*v));
      if (header || footer) {
        const std::size_t h = header ? *header : header_row_count(t);
        const std::size_t f =
            footer ? *footer : (header_row_count(t) == t.rows.size() ? 0 : footer_row_count(t));
        if (t.rows.size() < h + f + 1) insert_rows(t, t.rows.size(), h + f + 1 - t.rows.size());
        const std::size_t n = t.rows.size();
        const std::size_t h2 = std::min(h, n - 1);
        const std::size_t f2 = std::min(f, n - 1 - h2);
        for (std::size_t r = 0; r < n; ++r)
          t.rows[r].kind = r < h2 ? RowKind::Header : r >= n - f2 ? RowKind::Footer : RowKind::Body;
      }
    }
    json::Object out;
    out.insert_or_assign("options", table_options_to_json(o));
    return Value(std::move(out));
  });
}

}  // namespace

CommandResult handle_table_merge(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "table.merge";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  CellRange widened{target->r0, target->c0, target->r1, target->c1};
  auto result =
      edit_target_table(engine, *target, kId, [&](Document&, Table& t, Selection&) -> CommandResult {
        widened = widen_range_over_merged_cells(t, widened);
        auto merged = merge_cells(t, CellRange{target->r0, target->c0, target->r1, target->c1});
        if (!merged) return Err(invalid_params_error(kId, merged.error().message));
        return Value();
      });
  if (!result) return result;
  Selection& sel = engine.active_slot()->selection;
  const std::optional<Id> frame = sel.text ? sel.text->frame : std::nullopt;
  sel.cells.reset();
  sel.keyObject.reset();
  sel.text = TextSelection{frame, text_ref_cell(target->story, target->table, widened.r0, widened.c0), 0, 0};
  sel.items.clear();
  sel.points.clear();
  sel.content = false;
  return result;
}

CommandResult handle_table_unmerge(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "table.unmerge";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  return edit_target_table(engine, *target, kId, [&](Document&, Table& t, Selection&) -> CommandResult {
    for (std::size_t r = target->r0; r <= target->r1; ++r)
      for (std::size_t c = target->c0; c <= target->c1; ++c) unmerge_cells(t, r, c);
    return Value();
  });
}

CommandResult handle_table_split_horizontally(Engine& engine, json::Value args) {
  return split_target_cell(engine, args, true);
}
CommandResult handle_table_split_vertically(Engine& engine, json::Value args) {
  return split_target_cell(engine, args, false);
}

CommandResult handle_table_text_cell(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "table.textCell";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  return edit_target_table(engine, *target, kId, [&](Document&, Table& t, Selection&) -> CommandResult {
    for (std::size_t r = target->r0; r <= target->r1; ++r)
      for (std::size_t c = target->c0; c <= target->c1; ++c)
        if (slot_exists(t, r, c)) t.cells.mut()[r * t.columns.size() + c].graphic.reset();
    return Value();
  });
}

CommandResult handle_table_place_graphic(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "table.placeGraphic";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  auto source = read_picture_source(args, kId);
  if (!source) return Err(source.error());
  Bytes bytes(source->bytes.begin(), source->bytes.end());
  const auto natural = graphic_natural_size(ByteView(bytes));
  // A zero natural size would make the fitting scale infinite.
  if (!natural || natural->first == 0 || natural->second == 0)
    return Err(invalid_params_error(kId, "unsupported or corrupt image"));
  const auto fit = json_get_str(args, "fit");
  const bool fill = fit && *fit == "fill";
  const std::string mime(sniff_mime(ByteView(bytes)));
  return edit_target_table(engine, *target, kId, [&](Document& doc, Table& t, Selection&) -> CommandResult {
    if (auto ok = require_ids(doc, 1); !ok) return Err(command_error_from_doc_error(ok.error()));
    const std::size_t cols = t.columns.size();
    if (!slot_exists(t, target->r0, target->c0)) return Err(invalid_params_error(kId, "no cell"));
    const CellPos origin = table_cell_grid(t)[target->r0 * cols + target->c0];
    const std::size_t r = origin.first, c = origin.second;
    if (!slot_exists(t, r, c)) return Err(invalid_params_error(kId, "no cell"));
    Asset asset;
    asset.id = issue_id(doc);
    asset.name = source->name;
    asset.mime = mime;
    asset.link = source->link;
    asset.pixels = *natural;
    asset.bytes = share(std::move(bytes));
    const Id asset_id = asset.id;
    doc.assets.insert_or_assign(asset_id, share(std::move(asset)));
    Cell& cell = t.cells.mut()[r * cols + c];
    double W = 0, H = 0;
    for (std::size_t i = c; i < std::min<std::size_t>(cols, c + std::max<std::uint32_t>(cell.colSpan, 1));
         ++i)
      W += t.columns[i].width;
    for (std::size_t i = r;
         i < std::min<std::size_t>(t.rows.size(), r + std::max<std::uint32_t>(cell.rowSpan, 1)); ++i)
      H += t.rows[i].height;
    const double w = std::max(W - cell.insets[1] - cell.insets[3], 1.0);
    const double h = std::max(H - cell.insets[0] - cell.insets[2], 1.0);
    const double nw = natural->first, nh = natural->second;
    const double s = fill ? std::max(w / nw, h / nh) : std::min(w / nw, h / nh);
    Graphic graphic;
    graphic.asset = asset_id;
    graphic.size = {nw, nh};
    graphic.xf = Affine{s, 0, 0, s, (w - s * nw) / 2, (h - s * nh) / 2};
    graphic.autoFit = fill ? Fitting::FillProportionally : Fitting::FitProportionally;
    graphic.fitAlign = 4;
    graphic.crop = {0, 0, 0, 0};
    cell.graphic = graphic;
    json::Object out;
    out.insert_or_assign("asset", Value(asset_id));
    out.insert_or_assign("col", Value(c));
    out.insert_or_assign("row", Value(r));
    put_source_warnings(out, *source);
    return Value(std::move(out));
  });
}

CommandResult handle_table_set_cell(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "table.setCell";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  CellOptionsArgs a;
  std::size_t left_out = 0;  // of the characters kept for marks with records
  if (args.is_object()) {
    if (auto fill = json_get_str(args, "fill")) a.fill = std::string(*fill);
    if (auto tint = table_arg_number(args, "tint")) a.tint = static_cast<float>(std::clamp(*tint, 0.0, 1.0));
    if (const Value* insets = args.find("insets")) a.insets = insets_from_json(*insets);
    auto vj = json_get_str(args, "vj");
    if (!vj) vj = json_get_str(args, "verticalJustification");
    if (vj) {
      a.vj = vj_from_name(*vj);
      if (!a.vj) return Err(invalid_params_error(kId, cat("unknown vj `", *vj, "`")));
    }
    // The marker characters stand for notes, anchors and references that
    // typed text cannot bring along.
    // A carriage return breaks the paragraph, as typed text's does.
    if (json_get_str(args, "text")) {
      const std::string text = arg_text(args, "text");
      std::string probe = text;
      left_out = replace_reserved_marks(probe);
      a.text = text_without_markers(text);
    }
    if (const Value* stroke = args.find("stroke")) a.stroke = *stroke;
  }
  CommandResult done = apply_cell_options(engine, *target, kId, a);
  if (done && left_out > 0) {
    json::Object out;
    out.insert_or_assign("warnings", Value(json::Array{Value(reserved_marks_left_out_warning(left_out))}));
    *done = Value(std::move(out));
  }
  return done;
}

CommandResult handle_table_options(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "table.options";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  return apply_table_options(engine, *target, kId, args);
}

CommandResult handle_table_get(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "table.get";
  auto target = resolve_table_target(engine, args, kId);
  if (!target) return Err(target.error());
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  auto s = slot->document->stories.find(target->story);
  const Table* t = find_table(*slot->document, target->story, target->table);
  if (!t || s == slot->document->stories.end()) return Err(invalid_params_error(kId, "no table"));
  const std::vector<CellPos> grid = table_cell_grid(*t);
  json::Array rows, columns, cells;
  for (const Row& row : t->rows) {
    json::Object o;
    o.insert_or_assign("height", json::to_value(row.height));
    o.insert_or_assign("mode", json::to_value(row.mode));
    o.insert_or_assign("kind", json::to_value(row.kind));
    rows.push_back(Value(std::move(o)));
  }
  for (const Column& column : t->columns) {
    json::Object o;
    o.insert_or_assign("width", json::to_value(column.width));
    columns.push_back(Value(std::move(o)));
  }
  const std::size_t cols = t->columns.size();
  for (std::size_t r = 0; r < t->rows.size(); ++r)
    for (std::size_t c = 0; c < cols; ++c) {
      if (!slot_exists(*t, r, c) || !is_own_origin(grid, *t, r, c)) continue;
      const Cell& cell = t->cells[r * cols + c];
      json::Object o;
      o.insert_or_assign("row", Value(r));
      o.insert_or_assign("col", Value(c));
      o.insert_or_assign("rowSpan", Value(cell.rowSpan));
      o.insert_or_assign("colSpan", Value(cell.colSpan));
      o.insert_or_assign("text", Value(cell.text.text));
      o.insert_or_assign("fill", Value(cell.fill));
      o.insert_or_assign("insets", json::to_value(cell.insets));
      o.insert_or_assign("vj", json::to_value(cell.vj));
      o.insert_or_assign("style", Value(cell.style));
      cells.push_back(Value(std::move(o)));
    }
  json::Object out;
  const auto anchor = story_table_anchor_offset(*s->second, target->table);
  out.insert_or_assign("anchor", anchor ? Value(*anchor) : Value());
  out.insert_or_assign("cells", Value(std::move(cells)));
  out.insert_or_assign("columns", Value(std::move(columns)));
  const std::size_t head = header_row_count(*t);
  out.insert_or_assign("footerRows", Value(head == t->rows.size() ? 0 : footer_row_count(*t)));
  out.insert_or_assign("headerRows", Value(head));
  out.insert_or_assign("options", table_options_to_json(t->options));
  out.insert_or_assign("range",
                       cell_range_to_json(CellRange{target->r0, target->c0, target->r1, target->c1}));
  out.insert_or_assign("rows", Value(std::move(rows)));
  out.insert_or_assign("story", Value(target->story));
  out.insert_or_assign("style", Value(t->style));
  out.insert_or_assign("table", Value(target->table));
  return Value(std::move(out));
}

}  // namespace pm
