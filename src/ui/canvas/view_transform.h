#pragma once
// The canvas's mapping between layout points (64-bit) and screen points
// (32-bit, the toolkit's), built once per frame from the view and the
// page-view area. A view turns by quarter turns about the area's centre,
// after scaling, so turning never moves the centre. Every canvas painter and
// the pointer code convert through these functions.

#include <imgui.h>

#include <cstdint>

#include "geom/point.h"
#include "geom/transform.h"

namespace pm {

struct ViewTransform {
  double origin_x = 0, origin_y = 0;  // layout point at the area's minimum corner (unturned)
  float screen_min_x = 0, screen_min_y = 0;
  double zoom = 1;                 // screen points per layout point
  float pivot_x = 0, pivot_y = 0;  // the area's centre
  std::uint8_t rotation = 0;       // quarter turns clockwise on the screen, 0 to 3
};

// A rectangle of screen points.
struct ScreenBox {
  ImVec2 min{0, 0}, max{0, 0};
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
};

// A screen vector turned by `turns` quarter turns (negative: turned back).
ImVec2 turn_vector(int turns, ImVec2 d);

ImVec2 view_to_screen(const ViewTransform& t, double x, double y);
Point view_to_layout(const ViewTransform& t, float x, float y);
// A screen vector turned back by the rotation, still in screen points.
ImVec2 view_vector_to_layout(const ViewTransform& t, float dx, float dy);
// The screen rectangle two layout corners span.
ScreenBox view_rect_to_screen(const ViewTransform& t, Point a, Point b);
// Layout points to the pixels of an image whose top-left corner is at
// `top_left` on the screen, with `ppp` pixels per screen point.
Affine view_texture_transform(const ViewTransform& t, double ppp, ImVec2 top_left);
// Layout points to screen points, turn included: what the overlay painters
// take (`view_texture_transform` with one pixel per point at the screen's
// corner).
Affine view_screen_affine(const ViewTransform& t);

// A screen point to layout (document) coordinates; `view_to_layout` widened.
Point screen_to_document(const ViewTransform& t, float x, float y);

}  // namespace pm
