#include "geom/trace.h"

#include <cmath>

#include "geom/freehand.h"

namespace pm {

namespace {

// Directions of boundary edges between cell corners.
constexpr std::uint8_t kRight = 1, kDown = 2, kLeft = 4, kUp = 8;

constexpr int dx(std::uint8_t d) { return d == kRight ? 1 : d == kLeft ? -1 : 0; }
constexpr int dy(std::uint8_t d) { return d == kDown ? 1 : d == kUp ? -1 : 0; }
// Turning right on the page (y down): right -> down -> left -> up.
constexpr std::uint8_t right_of(std::uint8_t d) {
  return d == kUp ? kRight : static_cast<std::uint8_t>(d << 1);
}
constexpr std::uint8_t left_of(std::uint8_t d) {
  return d == kRight ? kUp : static_cast<std::uint8_t>(d >> 1);
}

std::vector<Point> simplify_ring(const std::vector<Point>& ring, double tolerance) {
  // Split at the point farthest from the first and simplify both halves.
  std::size_t far = 0;
  double best = -1;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    double d = distance(ring[i], ring[0]);
    if (d > best) best = d, far = i;
  }
  std::vector<Point> first(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(far) + 1);
  std::vector<Point> second(ring.begin() + static_cast<std::ptrdiff_t>(far), ring.end());
  second.push_back(ring[0]);
  std::vector<Point> a = simplify_polyline(first, tolerance), b = simplify_polyline(second, tolerance);
  a.insert(a.end(), b.begin() + 1, b.end() - 1);
  return a;
}

}  // namespace

double signed_area(std::span<const Point> ring) {
  double sum = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    Point a = ring[i], b = ring[(i + 1) % ring.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum / 2;
}

std::vector<std::vector<Point>> trace_alpha_outline(std::span<const std::uint8_t> mask, std::size_t columns,
                                                    std::size_t rows, double tolerance, double min_area) {
  std::vector<std::vector<Point>> out;
  if (columns == 0 || rows == 0) return out;
  const std::size_t w = columns + 1;  // corners per row
  auto inside = [&](std::ptrdiff_t x, std::ptrdiff_t y) {
    if (x < 0 || y < 0 || x >= static_cast<std::ptrdiff_t>(columns) || y >= static_cast<std::ptrdiff_t>(rows))
      return false;
    std::size_t i = static_cast<std::size_t>(y) * columns + static_cast<std::size_t>(x);
    return i < mask.size() && mask[i] != 0;
  };
  // The boundary edges leaving each corner, inside cells on their right.
  std::vector<std::uint8_t> edges(w * (rows + 1), 0);
  for (std::size_t y = 0; y < rows; ++y) {
    for (std::size_t x = 0; x < columns; ++x) {
      auto sx = static_cast<std::ptrdiff_t>(x), sy = static_cast<std::ptrdiff_t>(y);
      if (!inside(sx, sy)) continue;
      if (!inside(sx, sy - 1)) edges[y * w + x] |= kRight;           // top, left to right
      if (!inside(sx + 1, sy)) edges[y * w + x + 1] |= kDown;        // right side, downwards
      if (!inside(sx, sy + 1)) edges[(y + 1) * w + x + 1] |= kLeft;  // bottom, right to left
      if (!inside(sx - 1, sy)) edges[(y + 1) * w + x] |= kUp;        // left side, upwards
    }
  }
  auto step = [&](std::size_t v, std::uint8_t d) {
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(v) + dx(d) +
                                    dy(d) * static_cast<std::ptrdiff_t>(w));
  };
  auto corner = [&](std::size_t v) { return Point{static_cast<double>(v % w), static_cast<double>(v / w)}; };
  // Where two boundaries touch at a corner, turn right: regions that meet
  // diagonally stay apart.
  auto next_dir = [](std::uint8_t avail, std::uint8_t dir) -> std::uint8_t {
    if (avail & right_of(dir)) return right_of(dir);
    if (avail & dir) return dir;
    if (avail & left_of(dir)) return left_of(dir);
    return 0;
  };
  for (std::size_t start = 0; start < edges.size(); ++start) {
    while (edges[start]) {
      std::uint8_t first_dir = 0;
      for (std::uint8_t d : {kRight, kDown, kLeft, kUp}) {
        if (edges[start] & d) {
          first_dir = d;
          break;
        }
      }
      std::vector<Point> ring{corner(start)};
      std::size_t v = start;
      std::uint8_t dir = first_dir;
      for (;;) {
        edges[v] &= static_cast<std::uint8_t>(~dir);
        v = step(v, dir);
        std::uint8_t avail = v == start ? static_cast<std::uint8_t>(edges[v] | first_dir) : edges[v];
        std::uint8_t next = next_dir(avail, dir);
        if (v == start && next == first_dir) {
          // Back at the start: it is a corner only if the walk turns there.
          if (dir == first_dir) ring.erase(ring.begin());
          break;
        }
        if (next == 0) break;  // cannot happen: every corner has as many edges in as out
        if (next != dir) ring.push_back(corner(v));
        dir = next;
      }
      double area = signed_area(ring);
      if (std::fabs(area) < min_area) continue;
      if (ring.size() > 3 && tolerance > 0) ring = simplify_ring(ring, tolerance);
      out.push_back(std::move(ring));
    }
  }
  return out;
}

}  // namespace pm
