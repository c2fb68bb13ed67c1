#include "ui/canvas/view_transform.h"

#include <algorithm>
#include <cmath>

namespace pm {

ImVec2 turn_vector(int turns, ImVec2 d) {
  switch (((turns % 4) + 4) % 4) {
    case 1:
      return {-d.y, d.x};
    case 2:
      return {-d.x, -d.y};
    case 3:
      return {d.y, -d.x};
    default:
      return d;
  }
}

ImVec2 view_to_screen(const ViewTransform& t, double x, double y) {
  ImVec2 s(float((x - t.origin_x) * t.zoom) + t.screen_min_x,
           float((y - t.origin_y) * t.zoom) + t.screen_min_y);
  if (t.rotation % 4 != 0) {
    const ImVec2 d = turn_vector(t.rotation, ImVec2(s.x - t.pivot_x, s.y - t.pivot_y));
    s = ImVec2(t.pivot_x + d.x, t.pivot_y + d.y);
  }
  return s;
}

Point view_to_layout(const ViewTransform& t, float x, float y) {
  ImVec2 s(x, y);
  if (t.rotation % 4 != 0) {
    const ImVec2 d = turn_vector(-int(t.rotation), ImVec2(s.x - t.pivot_x, s.y - t.pivot_y));
    s = ImVec2(t.pivot_x + d.x, t.pivot_y + d.y);
  }
  return {double(s.x - t.screen_min_x) / t.zoom + t.origin_x,
          double(s.y - t.screen_min_y) / t.zoom + t.origin_y};
}

ImVec2 view_vector_to_layout(const ViewTransform& t, float dx, float dy) {
  return turn_vector(-int(t.rotation), ImVec2(dx, dy));
}

ScreenBox view_rect_to_screen(const ViewTransform& t, Point a, Point b) {
  const ImVec2 p = view_to_screen(t, a.x, a.y);
  ImVec2 q = view_to_screen(t, b.x, b.y);
  if (std::isnan(q.x)) q.x = p.x;
  if (std::isnan(q.y)) q.y = p.y;
  return {ImVec2(std::min(p.x, q.x), std::min(p.y, q.y)), ImVec2(std::max(p.x, q.x), std::max(p.y, q.y))};
}

Affine view_texture_transform(const ViewTransform& t, double ppp, ImVec2 top_left) {
  const Affine unturned{
      t.zoom, 0, 0, t.zoom, t.screen_min_x - t.zoom * t.origin_x, t.screen_min_y - t.zoom * t.origin_y};
  // The quarter turn about the pivot, in the sense of turn_vector.
  Affine turn;
  const double px = t.pivot_x, py = t.pivot_y;
  switch (t.rotation % 4) {
    case 1:
      turn = {0, 1, -1, 0, px + py, py - px};
      break;
    case 2:
      turn = {-1, 0, 0, -1, 2 * px, 2 * py};
      break;
    case 3:
      turn = {0, -1, 1, 0, px - py, py + px};
      break;
    default:
      break;
  }
  const Affine to_pixels{ppp, 0, 0, ppp, -double(top_left.x) * ppp, -double(top_left.y) * ppp};
  return affine_multiply(to_pixels, affine_multiply(turn, unturned));
}

Affine view_screen_affine(const ViewTransform& t) { return view_texture_transform(t, 1.0, ImVec2(0, 0)); }

Point screen_to_document(const ViewTransform& t, float x, float y) { return view_to_layout(t, x, y); }

}  // namespace pm
