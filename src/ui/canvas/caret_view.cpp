#include "ui/canvas/caret_view.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "compose/footnotes.h"
#include "compose/queries.h"
#include "compose/tables.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/overlays/overlay_common.h"
#include "ui/canvas/view_transform.h"

namespace pm::canvas {

namespace {

// The caret's line in a composition, in its frame's text coordinates.
std::optional<CaretPosition> caret_in(const ComposedStory& composed, const TextSelection& text) {
  std::optional<CaretPosition> caret;
  if (!text.ref.part) {
    caret = caret_position(composed, text.focus);
  } else if (text.ref.part->table == kTextRefFootnote) {
    caret = footnote_caret_position(composed, text.ref.part->row, text.focus);
  } else if (auto cell = table_cell_caret(composed, text.ref.part->table, text.ref.part->row,
                                          text.ref.part->column, text.focus)) {
    caret = CaretPosition{cell->frame, cell->x, cell->baseline, cell->ascent, cell->descent};
  }
  if (caret && caret->frame >= composed.frames.size()) return std::nullopt;
  return caret;
}

// How far the area must move along one axis so that [lo, hi] lies within
// [min + margin, max - margin]: the least distance when it is near, to the
// centre when it is farther than the area is long.
double follow_shift(double lo, double hi, double min, double max, double margin) {
  const double length = max - min;
  margin = std::min(margin, length / 4);
  double shift = 0;
  if (lo < min + margin)
    shift = lo - (min + margin);
  else if (hi > max - margin)
    shift = std::min(hi - (max - margin), lo - (min + margin));
  if (std::abs(shift) > length) shift = (lo + hi) / 2 - (min + max) / 2;
  return shift;
}

}  // namespace

std::optional<Rect> caret_layout_box(const Document& doc, std::span<const SpreadPlacement> placements,
                                     ComposeCache& cache, const TextSelection& text) {
  const auto story = doc.stories.find(text.ref.story);
  if (story == doc.stories.end() || !story->second) return std::nullopt;
  // What the cache holds for the document as it is, part or whole: right
  // after a key only the frames in view may be composed, and the rest is
  // being finished off this thread. Waiting for it, or composing the whole
  // story here, would hold up the key's frame.
  Shared<ComposedStory> composed;
  std::optional<CaretPosition> caret;
  if (std::optional<Shared<ComposedStory>> held = find_cached_composition(cache, doc, text.ref.story)) {
    composed = std::move(*held);
    caret = caret_in(*composed, text);
  }
  // Else through the caret's frame only: the one it was placed in, or the
  // one it stood in when the story was composed last.
  const std::vector<Id>& frames = story->second->frames;
  std::optional<std::size_t> through;
  if (const auto placed = text.frame ? std::find(frames.begin(), frames.end(), *text.frame) : frames.end();
      placed != frames.end())
    through = std::size_t(placed - frames.begin());
  if (!caret && !through)
    if (const Shared<ComposedStory> earlier = latest_held_composition(cache, text.ref.story))
      if (const std::optional<CaretPosition> before = caret_in(*earlier, text)) through = before->frame;
  if (!caret && through) {
    composed = compose_story_through(cache, doc, text.ref.story, *through + 1);
    caret = caret_in(*composed, text);
  }
  if (!caret) {
    composed = compose_story_cached(cache, doc, text.ref.story);
    caret = caret_in(*composed, text);
  }
  if (!caret) return std::nullopt;
  const Id frame = composed->frames[caret->frame].frameId;
  const Shared<Item> item = item_by_id(doc, frame);
  if (!item) return std::nullopt;
  const std::optional<Affine> parent = overlay::item_parent_transform(doc, placements, frame);
  if (!parent) return std::nullopt;
  const Affine to_layout = affine_multiply(*parent, text_frame_content_box(doc, *item));
  const Point top = to_layout.apply({caret->x, caret->baseline - caret->ascent});
  const Point bottom = to_layout.apply({caret->x, caret->baseline + caret->descent});
  return Rect{std::min(top.x, bottom.x), std::min(top.y, bottom.y), std::max(top.x, bottom.x),
              std::max(top.y, bottom.y)};
}

bool bring_caret_into_view(UiApp& app, const ScreenRect& rect) {
  const DocSlot* slot = app.engine.active_slot();
  CanvasViewRecord* view = canvas::active_canvas_view(app);
  if (slot == nullptr || view == nullptr || !slot->selection.text || !app.engine.cache || !(view->zoom > 0) ||
      !(rect.width > 0 && rect.height > 0))
    return false;
  const std::shared_ptr<const CanvasLayout> layout = shared_canvas_layout(app);
  const std::optional<Rect> box =
      caret_layout_box(*slot->document, layout->placements, *app.engine.cache, *slot->selection.text);
  if (!box) return false;
  const ViewTransform t = view_transform_for(*view, rect);
  const ScreenBox s = view_rect_to_screen(t, {box->x0, box->y0}, {box->x1, box->y1});
  // A few lines of context around the caret, less in a small area.
  const double margin = std::max(24.0, double(s.height()) * 2);
  const double dx = follow_shift(s.min.x, s.max.x, rect.x, rect.x + rect.width, margin);
  const double dy = follow_shift(s.min.y, s.max.y, rect.y, rect.y + rect.height, margin);
  if (dx == 0 && dy == 0) return false;
  // Moving the area by (dx, dy) on the screen: the turn is undone first.
  const ImVec2 l = view_vector_to_layout(t, float(dx), float(dy));
  return store_view(*view, view->x + l.x / view->zoom, view->y + l.y / view->zoom, view->zoom);
}

}  // namespace pm::canvas
