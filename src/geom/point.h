#pragma once
// Points and axis-aligned rectangles in points (1/72 inch), y growing
// downwards as on the page.

#include <cmath>

#include "base/json/mapping.h"

namespace pm {

struct Point {
  double x = 0;
  double y = 0;

  friend bool operator==(const Point&, const Point&) = default;
  friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  friend Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }
  friend Point operator*(double s, Point a) { return {a.x * s, a.y * s}; }
};

inline double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
inline double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
inline double length(Point a) { return std::hypot(a.x, a.y); }
inline double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
inline Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// x0 <= x1 and y0 <= y1 for a built rectangle.
struct Rect {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;

  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The rectangle with its corners given in any order.
inline Rect normalized(Rect r) {
  return {std::fmin(r.x0, r.x1), std::fmin(r.y0, r.y1), std::fmax(r.x0, r.x1), std::fmax(r.y0, r.y1)};
}

namespace json {
// A point is [x, y] in the file; [x, y] or {"x": x, "y": y} is read.
template <>
struct Codec<Point> {
  static Result<Point> read(Value&& v, const Ctx& c);
  static void write(JsonWriter& w, const Point& p);
  static Value to_value(const Point& p);
};
}  // namespace json

}  // namespace pm
