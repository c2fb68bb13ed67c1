#pragma once
// Which parts of which spreads may look different between two snapshots of
// one document, so that views repaint only those. Unchanged records are
// recognised by identity (copy on write shares them); replaced ones are
// compared by value or bounded by rectangles.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "base/id.h"
#include "base/shared.h"
#include "compose/composed.h"
#include "doc/document.h"
#include "geom/point.h"

namespace pm {

class ComposeCache;

struct ChangedRegion {
  std::uint64_t list = 0;  // 0 the document spreads, 1 the parent spreads
  std::uint64_t index = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // spread coordinates, points
  friend bool operator==(const ChangedRegion&, const ChangedRegion&) = default;
};

// Whether a view shows any of a region.
using RegionShown = std::function<bool(const ChangedRegion&)>;

// None: everything may have changed. An empty list: nothing visible did.
// With `shown`, a text frame whose composition changed where the view
// shows none of it (nor of where its text may reach) gives no region: a
// key that moves every later page of a book compares the lines of the
// pages in view only, and composes the story only through the frames in
// view (compose_story_through).
std::optional<std::vector<ChangedRegion>> changed_regions(const Shared<Document>& old_doc,
                                                          const Shared<Document>& new_doc,
                                                          ComposeCache* cache, const RegionShown& shown = {});

// Bounds of an item on a spread grown by its stroke and text margin; none
// when its effects or wrap reach further than can be bounded.
std::optional<Rect> item_change_region(const Item& item);
bool has_unbounded_effects(const Item& item);
std::vector<Id> frame_story_ids(const Item& item);
// `ink`, in the frame's own coordinates, is where its composed text reaches
// (a word longer than its column runs past the frame's edge). With `only`
// (frame coordinates), the region is that box alone, not the frame's.
std::optional<ChangedRegion> frame_region(const Document& doc, Id item,
                                          const std::optional<Rect>& ink = std::nullopt,
                                          const std::optional<Rect>& only = std::nullopt);
// The box, in the frame's own coordinates, of the lines of one frame that do
// not draw alike in the two compositions, with the margin the renderer culls
// lines by (an empty box when all do); none when more than its lines differ
// or the frame is not in both.
std::optional<Rect> changed_lines_box(const ComposedStory& a, const ComposedStory& b, Id frame);
// Where the composed lines of the frame reach, in its own coordinates; none
// for a frame it does not hold or one of vertical text.
std::optional<Rect> composed_ink(const ComposedStory& story, Id frame);
// `cache`, when given, answers whether a story holds a variable's marker.
bool has_page_dependent_story(const Document& doc, const ComposeCache* cache = nullptr);
std::vector<Id> common_item_ids(const std::vector<Shared<Item>>& items, const std::set<Id>& old_ids,
                                const std::set<Id>& new_ids);

}  // namespace pm
