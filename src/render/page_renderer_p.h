#pragma once
// Drawing one page item into a page render: placing it, its transparency
// layer, groups, knockout and object states, then its fill, content and
// stroke, its effects, and the composed text of its frame.

#include <optional>
#include <span>
#include <string>

#include "color/swatch.h"
#include "compose/composed.h"
#include "doc/item.h"
#include "render/page_renderer.h"
#include "render/raster.h"

namespace pm {

// The world transform `first` · `second` (second applied first).
inline Affine operator*(const Affine& first, const Affine& second) { return affine_multiply(first, second); }

void draw_item(PageRenderer& renderer, RasterContext& ctx, const DrawContext& dc, const Item& item,
               const Affine& parent, const std::optional<std::string>& page_label);

void draw_frame_content(PageRenderer& renderer, RasterContext& ctx, const DrawContext& dc, const Item& item,
                        const BezPath& outline, const Affine& world,
                        const std::optional<std::string>& page_label);

// Outer effects beneath, feathers on, inner effects over the item.
void draw_item_layers(PageRenderer& renderer, RasterContext& ctx, const DrawContext& dc, const Item& item,
                      const BezPath& outline, const Affine& world,
                      const std::optional<std::string>& page_label);

void draw_item_stroke(RasterContext& ctx, const DrawContext& dc, const Item& item, const BezPath& path,
                      const Affine& world);

// Sets the paint of a fill over `bounds` (item coordinates); false when there
// is nothing to fill with.
bool set_fill_paint(RasterContext& ctx, std::span<const Swatch> swatches, const Fill& fill,
                    const Rect& bounds);

void draw_text_lines(PageRenderer& renderer, RasterContext& ctx, const DrawContext& dc,
                     const Shared<ComposedStory>& story, const ComposedFrame& frame,
                     const Affine& text_transform);

void draw_placed_graphic(RasterContext& ctx, const DrawContext& dc, const Graphic& placement,
                         const Affine& item_xf);

// A document colour at an opacity as the rasteriser's solid paint, with the
// separation and rich-black views of this thread applied.
RasterPaint color_paint(const Color& color, float opacity);
// The swatch's colour at `tint` as a paint; none when it does not resolve.
std::optional<RasterPaint> swatch_paint(std::span<const Swatch> swatches, std::string_view name, float tint,
                                        float opacity = 1);

// Drawing elements of a rectangle.
BezPath rect_elements(const Rect& r);
// Bounding box of four corners through `m`; a corner that is not a number
// gives way to the others.
Rect map_rect(const Affine& m, const Rect& r);
bool overlaps(const Rect& a, const Rect& b);

}  // namespace pm
