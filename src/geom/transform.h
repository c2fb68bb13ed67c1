#pragma once
// Affine transforms [a, b, c, d, e, f]: (x, y) maps to
// (a·x + c·y + e, b·x + d·y + f).

#include <optional>

#include "geom/point.h"

namespace pm {

struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static Affine translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
  static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  double determinant() const { return a * d - b * c; }
  friend bool operator==(const Affine&, const Affine&) = default;
};

// The composition in which `second` is applied first, then `first`.
Affine affine_multiply(const Affine& first, const Affine& second);
// None when the transform is not invertible (determinant 0 or not finite).
std::optional<Affine> affine_invert(const Affine& m);

struct TransformParts {
  double scale_x = 0;
  double scale_y = 0;   // signed: negative for a mirrored transform
  double rotation = 0;  // degrees, in (-180, 180]
  double skew = 0;      // degrees: atan((a·c + b·d) / (a·d − b·c)), 0 when flat
  friend bool operator==(const TransformParts&, const TransformParts&) = default;
};
// All four parts are 0 when hypot(a, b) < 1e-12.
TransformParts decompose_transform(const Affine& m);

namespace json {
// Written as an array of six numbers; only that form is read.
template <>
struct Codec<Affine> {
  static Result<Affine> read(Value&& v, const Ctx& c);
  static void write(JsonWriter& w, const Affine& m);
  static Value to_value(const Affine& m);
};
}  // namespace json

}  // namespace pm
