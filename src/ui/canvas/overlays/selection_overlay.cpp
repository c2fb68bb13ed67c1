#include "ui/canvas/overlays/selection_overlay.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "compose/footnotes.h"
#include "compose/queries.h"
#include "compose/tables.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"

namespace pm::overlay {

namespace {

constexpr CanvasColor kWhite{255, 255, 255, 255};
constexpr CanvasColor kCellFill{28, 49, 90, 90};
constexpr CanvasColor kNoteTextFill{35, 60, 110, 110};
constexpr CanvasColor kCaret{0, 0, 0, 255};
constexpr CanvasColor kOverset{230, 20, 20, 255};
constexpr CanvasColor kCornerMark{255, 229, 0, 255};
constexpr CanvasColor kCentreRings{170, 170, 170, 170};
constexpr CanvasColor kContentBox{196, 111, 43, 255};

ImVec2 map(const Affine& m, Point p) {
  Point q = m.apply(p);
  return {float(q.x), float(q.y)};
}

void join(std::optional<ImVec4>& acc, const ImVec4& r) {
  if (!acc) {
    acc = r;
    return;
  }
  acc->x = std::min(acc->x, r.x);
  acc->y = std::min(acc->y, r.y);
  acc->z = std::max(acc->z, r.z);
  acc->w = std::max(acc->w, r.w);
}

// A square of side `size` centred on `c`: white (or `fill`) first, then its border inside the edge.
void square(ImDrawList& list, ImVec2 c, float size, ImU32 fill, ImU32 border, float border_width) {
  const float h = size / 2;
  ImVec2 min{c.x - h, c.y - h}, max{c.x + h, c.y + h};
  list.AddRectFilled(min, max, fill);
  stroke_rect_inside(list, min, max, border, border_width);
}

void fill_quad(ImDrawList& list, const Affine& m, Point a, Point b, Point c, Point d, ImU32 color) {
  ImVec2 pts[4] = {map(m, a), map(m, b), map(m, c), map(m, d)};
  list.AddConvexPolyFilled(pts, 4, color);
}

// The overlay colour at 60 %: every channel times 0.6, rounded.
CanvasColor frame_feedback_color(const Document& doc, Id layer) {
  if (const Layer* l = find_layer(doc, layer)) {
    auto s = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::floor(v * 0.6 + 0.5)); };
    return {s(l->color[0]), s(l->color[1]), s(l->color[2]), 153};
  }
  return {47, 92, 153, 153};
}

struct FrameGeometry {
  const Item* item = nullptr;
  Affine text_to_screen;
};

std::optional<FrameGeometry> frame_geometry(const Document& doc, std::span<const SpreadPlacement> placements,
                                            const OverlayView& view, Id frame, Shared<Item>& keep) {
  keep = item_by_id(doc, frame);
  if (!keep) return std::nullopt;
  std::optional<Affine> parent = item_parent_transform(doc, placements, frame);
  if (!parent) return std::nullopt;
  return FrameGeometry{
      keep.get(),
      affine_multiply(view.layout_to_screen, affine_multiply(*parent, text_frame_content_box(doc, *keep)))};
}

// Draws the caret when it shows at this time; answers its screen box, shown
// or not, a little grown for the line's smoothing.
ImVec4 draw_caret(ImDrawList& list, const Affine& text_to_screen, double x, double baseline, double ascent,
                  double descent, double input_time) {
  const ImVec2 top = map(text_to_screen, {x, baseline - ascent});
  const ImVec2 bottom = map(text_to_screen, {x, baseline + descent});
  if (caret_visible(input_time)) stroke_segment(list, top, bottom, to_imgui(kCaret), 1.0f);
  return ImVec4(std::min(top.x, bottom.x) - 2, std::min(top.y, bottom.y) - 2, std::max(top.x, bottom.x) + 2,
                std::max(top.y, bottom.y) + 2);
}

struct TextFeedback {
  std::optional<ImVec4> caret_frame_rect;
  std::optional<ImVec4> caret_rect;
  bool caret_found = false;
};

TextFeedback paint_text_feedback(ImDrawList& list, const Document& doc,
                                 std::span<const SpreadPlacement> placements, const OverlayView& view,
                                 const SelectionOverlayInputs& in) {
  TextFeedback out;
  const TextSelection& ts = *in.selection.text;
  const Id story_id = ts.ref.story;
  Shared<ComposedStory> composed = compose_story_shown(in.compose, doc, story_id);
  Shared<Item> keep;

  if (in.selection.cells && in.selection.cells->story == story_id) {
    const CellSelection& cs = *in.selection.cells;
    const ImU32 fill = to_imgui(kCellFill);
    for (const ComposedFrame& frame : composed->frames) {
      std::optional<FrameGeometry> g;
      for (const TablePlacement& table : frame.tables) {
        if (table.tableId != cs.table) continue;
        if (!g) g = frame_geometry(doc, placements, view, frame.frameId, keep);
        if (!g) break;
        for (const ComposedCell& cell : table.cells) {
          if (cell.row < cs.range.r0 || cell.row > cs.range.r1 || cell.column < cs.range.c0 ||
              cell.column > cs.range.c1)
            continue;
          const Rect& r = cell.cellRect;
          fill_quad(list, g->text_to_screen, {r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}, fill);
        }
      }
    }
  } else if (ts.ref.part) {
    const TextRefPart& part = *ts.ref.part;
    const bool note = part.table == kTextRefFootnote;
    Shared<ComposedStory> inner;
    Point origin;
    std::optional<std::size_t> frame_index;
    for (std::size_t fi = 0; fi < composed->frames.size() && !frame_index; ++fi) {
      const ComposedFrame& frame = composed->frames[fi];
      if (note) {
        for (const PlacedFootnote& fn : frame.footnotes)
          if (fn.noteId == part.row) {
            inner = fn.composition;
            origin = {fn.originX, fn.originY};
            frame_index = fi;
            break;
          }
      }
    }
    if (!note) {
      const ComposedCell* repeated = nullptr;
      std::size_t repeated_frame = 0;
      for (std::size_t fi = 0; fi < composed->frames.size() && !frame_index; ++fi)
        for (const TablePlacement& table : composed->frames[fi].tables) {
          if (table.tableId != part.table || frame_index) continue;
          for (const ComposedCell& cell : table.cells) {
            if (cell.row != part.row || cell.column != part.column) continue;
            if (!cell.repeated) {
              inner = cell.composition;
              origin = cell.textOrigin;
              frame_index = fi;
              break;
            }
            if (repeated == nullptr) {
              repeated = &cell;
              repeated_frame = fi;
            }
          }
        }
      if (!frame_index && repeated != nullptr) {
        inner = repeated->composition;
        origin = repeated->textOrigin;
        frame_index = repeated_frame;
      }
    }
    if (frame_index) {
      std::optional<FrameGeometry> g =
          frame_geometry(doc, placements, view, composed->frames[*frame_index].frameId, keep);
      if (g && !ts.is_caret() && inner && !inner->frames.empty()) {
        const ImU32 fill = to_imgui(kNoteTextFill);
        for (const ComposedLine& line : inner->frames.front().lines) {
          auto share = line_share(line, ts.start(), ts.end());
          if (!share) continue;
          auto [x0, x1] = bar_ends(line, share->first, share->second, ts.end());
          const double top = line.baseline - line.ascent + origin.y,
                       bottom = line.baseline + line.descent + origin.y;
          fill_quad(list, g->text_to_screen, {x0 + origin.x, top}, {x1 + origin.x, top},
                    {x1 + origin.x, bottom}, {x0 + origin.x, bottom}, fill);
        }
      }
      if (ts.is_caret()) {
        std::optional<CaretPosition> caret;
        if (note) {
          caret = footnote_caret_position(*composed, part.row, ts.focus);
        } else if (auto cc = table_cell_caret(*composed, part.table, part.row, part.column, ts.focus)) {
          caret = CaretPosition{cc->frame, cc->x, cc->baseline, cc->ascent, cc->descent};
        }
        if (caret && caret->frame < composed->frames.size()) {
          out.caret_found = true;
          if (g)
            out.caret_rect = draw_caret(list, g->text_to_screen, caret->x, caret->baseline, caret->ascent,
                                        caret->descent, in.input_time);
        }
      }
    }
  } else {
    for (const ComposedFrame& frame : composed->frames) {
      Shared<Item> item = item_by_id(doc, frame.frameId);
      if (!item) continue;
      std::optional<Affine> parent = item_parent_transform(doc, placements, frame.frameId);
      if (!parent || !item_visible(*item, view, *parent)) continue;
      const ImU32 color = to_imgui(frame_feedback_color(doc, item->layer));
      for (const ScreenPolyline& line : item_screen_outline(*item, view, *parent))
        stroke_polyline(list, line, color, 1.0f);
    }
    if (!ts.is_caret() && in.inverse != nullptr)
      paint_inverse_selection(list, doc, placements, view, *composed, ts, *in.inverse);
    if (ts.is_caret()) {
      if (auto caret = caret_position(*composed, ts.focus); caret && caret->frame < composed->frames.size()) {
        out.caret_found = true;
        if (auto g = frame_geometry(doc, placements, view, composed->frames[caret->frame].frameId, keep))
          out.caret_rect = draw_caret(list, g->text_to_screen, caret->x, caret->baseline, caret->ascent,
                                      caret->descent, in.input_time);
      }
    }
  }

  // The frame that holds the caret.
  std::optional<Id> caret_frame = ts.frame;
  if (!caret_frame) {
    if (auto caret = caret_position(*composed, ts.focus); caret && caret->frame < composed->frames.size())
      caret_frame = composed->frames[caret->frame].frameId;
  }
  if (caret_frame) {
    Shared<Item> item = item_by_id(doc, *caret_frame);
    std::optional<Affine> parent = item_parent_transform(doc, placements, *caret_frame);
    if (item && parent)
      out.caret_frame_rect = view.rect_to_screen(transformed_box(*parent, item_bounds(*item)));
  }
  return out;
}

void paint_ports(ImDrawList& list, const Document& doc, const OverlayView& view, const Item& item,
                 const TextFrame& text, const Affine& parent, ImU32 color, ComposeCache& compose) {
  auto story = doc.stories.find(text.story);
  if (story == doc.stories.end()) return;
  const std::vector<Id>& thread = story->second->frames;
  const std::size_t n = thread.size();
  auto at = std::find(thread.begin(), thread.end(), item.id);
  const std::size_t i = at == thread.end() ? 0 : std::size_t(at - thread.begin());
  const bool last = i + 1 == n;
  const bool overset = last && latest_complete_composition(compose, doc, text.story)->overset.has_value();
  Rect b = path_bounds(item.path).value_or(Rect{});
  const Affine m = affine_multiply(view.layout_to_screen, affine_multiply(parent, item.xf));
  ImVec2 in_pt = map(m, {b.x0, b.y0});
  ImVec2 out_pt = map(m, {b.x1, b.y1});
  in_pt.y += 14.5f;
  out_pt.y -= 12.0f;
  const float hairline = view.hairline();
  for (int port = 0; port < 2; ++port) {
    const ImVec2 p = port == 0 ? in_pt : out_pt;
    square(list, p, 8.5f, to_imgui(kWhite), color, hairline);
    if (port == 1 && overset) {
      const ImU32 red = to_imgui(kOverset);
      stroke_segment(list, {p.x - 2.5f, p.y}, {p.x + 2.5f, p.y}, red, 1.5f);
      stroke_segment(list, {p.x, p.y - 2.5f}, {p.x, p.y + 2.5f}, red, 1.5f);
    } else if (port == 0 ? i > 0 : i + 1 != n) {
      list.AddTriangleFilled({p.x - 2, p.y - 2.5f}, {p.x + 2.5f, p.y}, {p.x - 2, p.y + 2.5f}, color);
    }
  }
}

}  // namespace

bool caret_visible(double input_time) {
  return static_cast<long long>(std::floor(input_time * 1.6)) % 2 == 0;
}

double seconds_to_caret_change(double input_time) {
  return (std::floor(input_time * 1.6) + 1) / 1.6 - input_time;
}

double offset_x_in_line(const ComposedLine& line, std::uint64_t offset) {
  const GlyphCluster* last = nullptr;
  for (const GlyphCluster& c : line.clusters) {
    if (c.textLength == 0) continue;
    last = &c;
    if (offset >= c.textStart && offset < c.textStart + c.textLength) {
      const double f = double(offset - c.textStart) / double(c.textLength);
      return c.rtl ? c.x + (1 - f) * c.width : c.x + f * c.width;
    }
    if (c.textStart >= offset) return c.rtl ? c.x + c.width : c.x;
  }
  if (last != nullptr && last->rtl) return last->x;
  return line.endX;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> line_share(const ComposedLine& line,
                                                                  std::uint64_t start, std::uint64_t end) {
  const std::uint64_t s = std::max(line.textStart, start), e = std::min(line.textEnd, end);
  if (s > e) return std::nullopt;
  if (s == e && !(line.textEnd < end)) return std::nullopt;
  return std::pair{s, e};
}

std::pair<double, double> bar_ends(const ComposedLine& line, std::uint64_t s, std::uint64_t e,
                                   std::uint64_t end) {
  const double x0 = offset_x_in_line(line, s);
  const double x1 = line.textEnd < end ? std::max(line.endX, x0 + 3) : offset_x_in_line(line, e);
  return {x0, x1};
}

bool is_path_tool(std::string_view tool) {
  return tool == "pen" || tool == "addAnchor" || tool == "deleteAnchor" || tool == "directSelection" ||
         tool == "convertDirection";
}

std::optional<Point> thread_port_point(const Document& doc, std::span<const SpreadPlacement> placements,
                                       Id frame, bool out_side) {
  Shared<Item> item = item_by_id(doc, frame);
  if (!item) return std::nullopt;
  std::optional<Affine> parent = item_parent_transform(doc, placements, frame);
  if (!parent) return std::nullopt;
  Point p = out_side ? Point{-10, 0} : Point{10, 0};
  if (std::optional<Rect> b = path_bounds(item->path))
    p = out_side ? Point{b->x1 - 10, b->y1} : Point{b->x0 + 10, b->y0};
  return affine_multiply(*parent, item->xf).apply(p);
}

void paint_path_anchors(ImDrawList& list, const Document& doc, std::span<const SpreadPlacement> placements,
                        const OverlayView& view, const std::vector<Id>& items) {
  for (Id id : items) {
    Shared<Item> item = item_by_id(doc, id);
    if (!item) continue;
    std::optional<Affine> parent = item_parent_transform(doc, placements, id);
    if (!parent || !item_visible(*item, view, *parent)) continue;
    const ImU32 color = to_imgui(layer_overlay_color(doc, item->layer));
    const Affine m = affine_multiply(view.layout_to_screen, affine_multiply(*parent, item->xf));
    for (const SubPath& sub : item->path.subpaths)
      for (const Anchor& a : sub.anchors) {
        const ImVec2 p = map(m, a.p);
        for (const Point& handle : {a.in, a.out}) {
          if (std::hypot(handle.x - a.p.x, handle.y - a.p.y) <= 1e-9) continue;
          const ImVec2 h = map(m, handle);
          stroke_segment(list, p, h, color, 1.0f);
          list.AddCircleFilled(h, 2.5f, color);
        }
        square(list, p, 5.0f, to_imgui(kWhite), color, 1.0f);
      }
  }
}

SelectionOverlayResult paint_selection_overlay(ImDrawList& list, const Document& doc,
                                               std::span<const SpreadPlacement> placements,
                                               const OverlayView& view, const SelectionOverlayInputs& in) {
  SelectionOverlayResult result;
  const Selection& sel = in.selection;
  TextFeedback text;
  if (sel.text) {
    text = paint_text_feedback(list, doc, placements, view, in);
    result.repaint_for_caret = text.caret_found;
    result.caret_rect = text.caret_rect;
  }

  std::optional<ImVec4> rect;
  ImU32 handle_color = to_imgui(layer_overlay_color(doc, 0));
  const float hairline = view.hairline();
  for (Id id : sel.items) {
    Shared<Item> item = item_by_id(doc, id);
    if (!item) continue;
    std::optional<Affine> parent = item_parent_transform(doc, placements, id);
    if (!parent) continue;
    const ImU32 color = to_imgui(layer_overlay_color(doc, item->layer));
    handle_color = color;
    const ImVec4 box = view.rect_to_screen(transformed_box(*parent, item_bounds(*item)));
    join(rect, box);
    // Marks of items off screen would all be clipped away.
    if (!item_visible(*item, view, *parent)) continue;
    for (const ScreenPolyline& line : item_screen_outline(*item, view, *parent))
      stroke_polyline(list, line, color, 1.0f);
    if (sel.items.size() == 1 && !sel.text)
      stroke_rect_centred(list, {box.x, box.y}, {box.z, box.w}, color, 1.0f);
    if (const auto* tf = std::get_if<TextFrame>(&item->content))
      paint_ports(list, doc, view, *item, *tf, *parent, color, in.compose);
    if (const auto* graphic = std::get_if<Graphic>(&item->content); graphic && sel.content) {
      Rect natural = transformed_box(graphic->xf, {0, 0, graphic->size.first, graphic->size.second});
      Rect layout = transformed_box(affine_multiply(*parent, item->xf), natural);
      ImVec4 s = view.rect_to_screen(layout);
      stroke_rect_centred(list, {s.x, s.y}, {s.z, s.w}, to_imgui(kContentBox), 1.0f);
    }
  }

  if (is_path_tool(in.tool)) {
    paint_path_anchors(list, doc, placements, view, sel.items);
  } else if (rect && !sel.text) {
    const ImVec2 min{rect->x, rect->y}, max{rect->z, rect->w};
    const float cx = (min.x + max.x) / 2, cy = (min.y + max.y) / 2;
    if (sel.items.size() > 1) stroke_rect_centred(list, min, max, handle_color, 1.0f);
    list.AddRectFilled({cx - 1.75f, cy - 1.75f}, {cx + 1.75f, cy + 1.75f}, handle_color);
    Shared<Item> single = sel.items.size() == 1 ? item_by_id(doc, sel.items.front()) : nullptr;
    if (single && single->shape == Shape::Rectangle) {
      const auto* group = std::get_if<Group>(&single->content);
      if (group == nullptr || group->items.empty())
        square(list, {max.x, min.y + 11.5f}, 6, to_imgui(kCornerMark), handle_color, 1.0f);
    }
    const ImVec2 handles[8] = {{min.x, min.y}, {cx, min.y}, {max.x, min.y}, {max.x, cy},
                               {max.x, max.y}, {cx, max.y}, {min.x, max.y}, {min.x, cy}};
    for (const ImVec2& h : handles) square(list, h, 6.5f, to_imgui(kWhite), handle_color, hairline);
    if (single && std::holds_alternative<Graphic>(single->content)) {
      list.AddCircle({cx, cy}, 8, to_imgui(kCentreRings), 0, 1.5f);
      list.AddCircle({cx, cy}, 4, to_imgui(kCentreRings), 0, 1.5f);
    }
  }

  // Thread lines of every selected frame's story.
  for (Id id : sel.items) {
    Shared<Item> item = item_by_id(doc, id);
    const auto* tf = item ? std::get_if<TextFrame>(&item->content) : nullptr;
    if (tf == nullptr) continue;
    auto story = doc.stories.find(tf->story);
    if (story == doc.stories.end() || story->second->frames.size() < 2) continue;
    const std::vector<Id>& thread = story->second->frames;
    for (std::size_t k = 0; k + 1 < thread.size(); ++k) {
      auto p = thread_port_point(doc, placements, thread[k], true);
      auto q = thread_port_point(doc, placements, thread[k + 1], false);
      if (!p || !q) continue;
      Shared<Item> from = item_by_id(doc, thread[k]);
      stroke_segment(list, view.to_screen(*p), view.to_screen(*q),
                     to_imgui(layer_overlay_color(doc, from->layer)), 1.0f);
    }
  }

  result.selection_rect = text.caret_frame_rect ? text.caret_frame_rect : rect;
  return result;
}

}  // namespace pm::overlay
