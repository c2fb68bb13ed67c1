#pragma once
// Geometry of page items and pages: bounds with the stroke, the transform of
// a group member's parent, hit tests, pages under a position, column boxes,
// graphic fitting and placement, and the text space of a text frame.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "geom/point.h"
#include "geom/transform.h"

namespace pm {

// The item's bounds in its parent's coordinates: its path through its
// transform; a group's members' union through its transform; zeros when
// there is nothing to bound.
Rect item_bounds(const Item& item);
// The absolute page (over the regular spreads) under the horizontal centre
// of the item's bounds, or the spread's first page when none is; nothing
// for an unknown item or one on a parent spread.
std::optional<std::size_t> item_page_index(const Document& doc, Id item);
// The same, with the first page of each document spread given
// (`document_first_pages`): for many items of one document, counting the
// pages before each item's spread anew would grow with the square.
std::optional<std::size_t> item_page_index(const Document& doc, Id item,
                                           std::span<const std::size_t> first_pages);
// The absolute number of each document spread's first page.
std::vector<std::size_t> document_first_pages(const Document& doc);

// item_bounds grown by the stroke: nothing for "[None]" or a weight not above
// 0; w/2 centred, 0 inside, w outside; with an arrowhead on a path with an
// open subpath (or none), at least 5.5 × max(w, 0.5) − w.
// How far an item's stroke reaches beyond its path, arrowheads included.
double stroke_outset(const Item& item);
Rect item_stroke_bounds(const Item& item);

// The product of the transforms of the groups above the item, outermost
// first, without the item's own; the identity for a top-level item or a
// location that does not exist.
Affine item_world_transform(const Document& doc, const ItemLocation& loc);

// Whether the item is hit at the point (in its parent's coordinates): within
// `tolerance` of its outline (widened by half a visible stroke), or inside a
// closed subpath; a group when one of its members is hit.
bool item_hit_test(const Item& item, Point point, double tolerance);

// The id of the topmost top-level item of document spread `spread` hit at
// the point: layers front to back (items on no listed layer last), on each
// layer the front item first; hidden items and hidden or locked layers are
// skipped.
std::optional<Id> item_at_point(const Document& doc, std::size_t spread, Point point, double tolerance);

// The first page whose [x, x + width) holds x; else the leftmost page when x
// lies left of it, else the rightmost; none for a spread without pages.
std::optional<std::size_t> page_index_at_x(const Spread& spread, double x);
// [smallest page x, 0, largest page right edge, largest page height].
Rect spread_bounds(const Spread& spread);
// n (0 as 1) columns of equal width (never below 0) with the gutter between.
std::vector<Rect> split_columns(const Rect& rect, std::uint32_t n, double gutter);
// The page's margin box in spread coordinates, the outside margin on the
// outer edge of a left page.
Rect page_margin_box(const Page& page);
// The page's column boxes in spread coordinates, inside its margins (inside
// and outside swapped on a left page); explicit positions are not used.
std::vector<Rect> page_column_rects(const Page& page);

// Opacity below 1, a blend other than normal, any effect on, or such a member.
bool item_uses_transparency(const Item& item);

// The image-to-frame transform that fits the graphic into the frame box
// (x0, y0, x1, y1 in the frame's coordinates, grown by the crop) by the
// fitting; none for Fitting::None, an empty natural size or an empty area.
std::optional<Affine> fit_content(const Graphic& graphic, const Rect& box, Fitting fitting);

// The graphic to draw for the item: a poster of known pixel size in place of
// a placed medium, scaled to fill the graphic's natural size; else the
// item's own graphic; none when the item holds no graphic.
std::optional<Graphic> graphic_placement(const Item& item, const std::map<Id, Shared<Asset>>& assets);

// From the frame's composition space to the frame: a quarter turn for a
// vertical story's frame without type on a path, else the identity.
Affine text_frame_content_transform(const Document& doc, const Item& frame);
// From the frame's text coordinates to the frame's parent: its own transform
// after text_frame_content_transform.
Affine text_frame_content_box(const Document& doc, const Item& frame);

// The media type of a video or sound file by its extension (any case), or
// none.
std::optional<std::string_view> media_mime_type(std::string_view file_name);

}  // namespace pm
