#include "compose/finish.h"

#include <algorithm>
#include <variant>

#include "compose/footnotes.h"
#include "doc/edit/doc_geometry.h"

namespace pm {

namespace {

void vertical_justify(ComposedFrame& frame, const FrameSlot& slot) {
  const VerticalJustification vj = slot.options.verticalJustification;
  if (vj == VerticalJustification::Top || frame.lines.empty()) return;
  const std::size_t columns = std::max<std::size_t>(frame.columns.size(), 1);
  for (std::size_t c = 0; c < columns; ++c) {
    std::vector<ComposedLine*> lines;
    for (ComposedLine& line : frame.lines.mut())
      if (line.column == c) lines.push_back(&line);
    if (lines.empty()) continue;
    const double free = slot.contentRect.y1 - (lines.back()->baseline + lines.back()->descent);
    if (free <= 0) continue;  // also lets NaN through
    const std::size_t n = lines.size();
    for (std::size_t j = 0; j < n; ++j) {
      double move = 0;
      if (vj == VerticalJustification::Center)
        move = 0.5 * free;
      else if (vj == VerticalJustification::Bottom)
        move = free;
      else if (n > 1)
        move = static_cast<double>(j) * free / static_cast<double>(n - 1);
      lines[j]->baseline += move;
    }
  }
}

void move_table(TablePlacement& table, double delta) {
  table.y0 += delta;
  table.y1 += delta;
  for (ComposedCell& cell : table.cells) {
    cell.cellRect.y0 += delta;
    cell.cellRect.y1 += delta;
    cell.textOrigin.y += delta;
    cell.contentRect.y0 += delta;
    cell.contentRect.y1 += delta;
  }
  for (StrokeSegment& s : table.strokes) {
    s.y0 += delta;
    s.y1 += delta;
  }
}

// The rectangle the reference point of a custom anchor is measured on.
Rect reference_rect(AnchorRelative rel, const Rect& column, const FrameSlot& slot) {
  switch (rel) {
    case AnchorRelative::TextFrame:
      return slot.contentRect;
    case AnchorRelative::ColumnEdge:
      return column;
    case AnchorRelative::PageMargin:
      return slot.onPage ? slot.marginBox : slot.contentRect;
    case AnchorRelative::PageEdge:
      return slot.onPage ? slot.pageBox : slot.contentRect;
    case AnchorRelative::Anchor:
      break;
  }
  return column;
}

void place_anchored_objects(ComposedFrame& frame, const FrameSlot& slot, const Story& story) {
  for (AnchoredPlacement& placed : frame.anchoredObjects) {
    if (placed.lineIndex >= frame.lines.size() || placed.objectIndex >= story.objects.size()) continue;
    const auto line = frame.lines.peek(placed.lineIndex);  // geometry only
    const double b = line.baseline, x0 = line->leftX, x1 = line->rightX;
    const double w = placed.width, h = placed.height;
    const AnchorPosition& pos = story.objects[placed.objectIndex]->position;
    if (const auto* in = std::get_if<AnchorInline>(&pos)) {
      placed.x = placed.markerX;
      placed.y = b - in->y_offset - h;
    } else if (const auto* above = std::get_if<AnchorAboveLine>(&pos)) {
      // clang-format off
      placed.x = above->align == AnchorAlign::Left    ? x0
                 // clang-format on
                 : above->align == AnchorAlign::Right ? x1 - w
                                                      : 0.5 * (x0 + x1 - w);
      placed.y = b - placed.lineAscent - above->space_after - h;
    } else if (const auto* custom = std::get_if<AnchorCustom>(&pos)) {
      const Rect column = line.column < frame.columns.size() ? frame.columns[line.column] : slot.contentRect;
      const auto [fx, fy] = anchor_point_fractions(custom->ref_point);
      const auto [ox, oy] = anchor_point_fractions(custom->object_point);
      double rx = placed.markerX, ry = b;
      if (custom->x_relative != AnchorRelative::Anchor) {
        const Rect r = reference_rect(custom->x_relative, column, slot);
        rx = r.x0 + fx * (r.x1 - r.x0);
      }
      if (custom->y_relative != AnchorRelative::Anchor) {
        const Rect r = reference_rect(custom->y_relative, column, slot);
        ry = r.y0 + fy * (r.y1 - r.y0);
      }
      placed.x = rx + custom->x_offset - w * ox;
      placed.y = ry + custom->y_offset - h * oy;
      if (custom->keep_within_column)
        placed.y = std::clamp(placed.y, column.y0, std::max(column.y0, column.y1 - h));
    }
  }
}

}  // namespace

std::pair<double, double> anchor_point_fractions(std::uint8_t k) {
  static constexpr double f[3] = {0, 0.5, 1};
  return {f[k % 3], f[std::min(k / 3, 2)]};
}

void finish_composed_frames(ComposedStory& out, const std::vector<FrameSlot>& slots, const Story& story,
                            const std::function<KeepOptions(std::uint64_t paragraph)>& keeps,
                            const Document* doc, const FootnoteState* footnotes) {
  if (doc && footnotes) {
    std::vector<std::vector<Rect>> columns;
    columns.reserve(out.frames.size());
    for (const ComposedFrame& frame : out.frames) columns.push_back(frame.columns);
    place_footnotes(*footnotes, *doc, slots.size(), columns, out);
  }
  const std::uint64_t no_line_end = out.overset.value_or(out.textLength);
  for (std::size_t i = 0; i < out.frames.size(); ++i) {
    ComposedFrame& frame = out.frames[i];
    const FrameSlot* slot = i < slots.size() ? &slots[i] : nullptr;
    if (frame.lines.empty()) {
      frame.textStart = frame.textEnd = no_line_end;
    } else {
      // Peeked: lines taken over from an earlier composition stay shared
      // with it until something reads them.
      const auto last = frame.lines.peek(frame.lines.size() - 1);
      frame.textStart = frame.lines.peek(0).textStart();
      frame.textEnd = last.textEnd();
      frame.usedHeight = last.baseline + last->descent - (slot ? slot->contentRect.y0 : 0);
    }
    if (!slot) continue;

    std::vector<double> anchor_baselines;
    anchor_baselines.reserve(frame.tables.size());
    for (const TablePlacement& t : frame.tables)
      anchor_baselines.push_back(t.lineIndex < frame.lines.size() ? frame.lines.peek(t.lineIndex).baseline
                                                                  : 0);

    vertical_justify(frame, *slot);

    for (std::size_t t = 0; t < frame.tables.size(); ++t) {
      TablePlacement& table = frame.tables[t];
      const double now =
          table.lineIndex < frame.lines.size() ? frame.lines.peek(table.lineIndex).baseline : 0;
      const double delta = now - anchor_baselines[t];
      if (delta != 0) move_table(table, delta);  // NaN moves too
    }

    place_anchored_objects(frame, *slot, story);
  }

  // Frames without lines carry the end reached so far, or the overset
  // offset when that lies further on.
  std::uint64_t running = 0;
  for (ComposedFrame& frame : out.frames) {
    if (!frame.lines.empty()) {
      running = frame.textEnd;
    } else {
      frame.textStart = frame.textEnd = out.overset ? std::max(*out.overset, running) : running;
    }
  }

  mark_keep_violations(out.frames, keeps, out.tookOverFrom ? out.tookOverAfter + 1 : out.frames.size());
}

}  // namespace pm
