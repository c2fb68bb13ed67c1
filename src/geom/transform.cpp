#include "geom/transform.h"

#include <cmath>
#include <numbers>

namespace pm {

Affine affine_multiply(const Affine& m, const Affine& n) {
  // clang-format off
  return {m.a * n.a + m.c * n.b,       m.b * n.a + m.d * n.b,       m.a * n.c + m.c * n.d,
          m.b * n.c + m.d * n.d,       m.a * n.e + m.c * n.f + m.e, m.b * n.e + m.d * n.f + m.f};
  // clang-format on
}

std::optional<Affine> affine_invert(const Affine& m) {
  double det = m.determinant();
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  return Affine{m.d / det,
                -m.b / det,
                -m.c / det,
                m.a / det,
                (m.c * m.f - m.d * m.e) / det,
                (m.b * m.e - m.a * m.f) / det};
}

TransformParts decompose_transform(const Affine& m) {
  constexpr double kDeg = 180 / std::numbers::pi;
  double sx = std::hypot(m.a, m.b);
  if (!(sx >= 1e-12)) return {};
  double det = m.determinant();
  TransformParts t;
  t.scale_x = sx;
  t.scale_y = det / sx;
  t.rotation = std::atan2(-m.b, m.a) * kDeg;
  if (t.rotation <= -179.999999999) t.rotation = 180;
  // The shear left once rotation and scales are taken out.
  t.skew = det != 0 ? std::atan((m.a * m.c + m.b * m.d) / det) * kDeg : 0;
  return t;
}

}  // namespace pm
