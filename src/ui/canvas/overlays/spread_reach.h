#pragma once
// Where a spread's items lie, so that the painters of each frame pass over
// the spreads out of view without looking at their items: with tens of
// thousands of spreads, the bounds of every item each frame cost more than
// the marks on screen.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "doc/document.h"
#include "geom/point.h"
#include "tools/layout/canvas_layout.h"
#include "ui/canvas/overlays/overlay_common.h"

namespace pm::overlay {

// For each spread of the list, the union of its pages, of its guides and of
// the bounds of its items, in the spread's coordinates, and the most any of
// them reaches past its pages. Kept by the spreads' identity: an edit copies
// only the spreads it changes, and only those are measured again (a shown
// document is replaced, never changed in place).
struct SpreadReaches {
  std::vector<Rect> reach;
  double overhang = 0;  // the most a reach passes its spread's pages, any side
  double extent = 0;    // the most a reach passes the origin or spans across
};
std::shared_ptr<const SpreadReaches> spread_reaches(const std::vector<Shared<Spread>>& spreads);

// How many spreads have had their items measured since the start: what the
// frames have paid for.
std::size_t spread_reach_measurements();

// One frame's test of which placed spreads can show anything: their items,
// with the slack `item_visible` grants, and with `parent_items` the items
// their pages take from their parent spreads.
class SpreadCulling {
 public:
  SpreadCulling(const Document& doc, const OverlayView& view, bool parent_items);
  bool in_view(const SpreadPlacement& placement) const;
  // Of placements in one column in spread order, as `layout_spreads` lays
  // them, those that can meet the view with `margin` more layout points
  // around each: found by halving, so that a frame does not pass over every
  // spread of a long document.
  std::span<const SpreadPlacement> near_view(std::span<const SpreadPlacement> placements,
                                             double margin = 0) const;

 private:
  const Document& doc_;
  const OverlayView& view_;
  bool parent_items_;
  std::shared_ptr<const SpreadReaches> spreads_;
  std::shared_ptr<const SpreadReaches> parents_;
};

// The parent spread a page shows, the parent page it takes, and the shift
// from the parent's coordinates to the page's; none for a page without one.
struct ParentPage {
  const Shared<Spread>* parent = nullptr;  // in the document's parents
  std::size_t page = 0;
  double dx = 0;
};
std::optional<ParentPage> parent_page_of(const Document& doc, const Page& page);

}  // namespace pm::overlay
