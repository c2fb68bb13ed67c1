#pragma once
// Paths of anchor points: a path is a list of subpaths, a subpath a list of
// anchors and a closed flag. Each anchor holds its point and its two handles
// as absolute coordinates; a handle on its point makes that side straight.
// Drawing elements (move, line, quadratic, cubic, close) are the other form
// of a path, for renderers and for measuring.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "base/enum_names.h"
#include "base/json/mapping.h"
#include "geom/bezier.h"
#include "geom/point.h"
#include "geom/transform.h"

namespace pm {

enum class AnchorKind : std::uint8_t { Corner, Smooth };

struct Anchor {
  Point p;
  Point in;   // the handle towards the previous anchor
  Point out;  // the handle towards the next anchor
  bool smooth = false;

  // A corner anchor with both handles on its point.
  static Anchor corner(Point p) { return {p, p, p, false}; }
  friend bool operator==(const Anchor&, const Anchor&) = default;
};

struct SubPath {
  std::vector<Anchor> anchors;
  bool closed = false;

  static constexpr std::string_view type_name = "SubPath";
  template <class V>
  static void fields(V& v) {
    v("anchors", &SubPath::anchors, json::required);
    v("closed", &SubPath::closed);
  }
  friend bool operator==(const SubPath&, const SubPath&) = default;
};

struct PathData {
  std::vector<SubPath> subpaths;

  static constexpr std::string_view type_name = "PathData";
  template <class V>
  static void fields(V& v) {
    v("subpaths", &PathData::subpaths, json::required);
  }
  friend bool operator==(const PathData&, const PathData&) = default;
};

// The stored form of an anchor: handles on the point are left out, and so is
// the kind of a corner.
struct AnchorRepr {
  Point p;
  std::optional<Point> in;
  std::optional<Point> out;
  AnchorKind kind = AnchorKind::Corner;

  static constexpr std::string_view type_name = "AnchorRepr";
  template <class V>
  static void fields(V& v) {
    v("p", &AnchorRepr::p, json::required);
    v("in", &AnchorRepr::in).when(json::if_some);
    v("out", &AnchorRepr::out).when(json::if_some);
    v("kind", &AnchorRepr::kind).when(json::if_not_default);
  }
};

AnchorRepr anchor_to_repr(const Anchor& a);
Anchor anchor_from_repr(const AnchorRepr& r);

// Smooth: both handles more than 1e-9 from the point, on opposite sides, and
// collinear within 1e-6 × max(1, |in|) × max(1, |out|).
bool is_smooth_anchor(const Anchor& a);
// An anchor at `p` with the left direction as in-handle and the right one as
// out-handle, smooth by is_smooth_anchor.
Anchor anchor_from_directions(Point p, Point left, Point right);

// Segment k of a subpath: from anchor k through its out-handle and the next
// anchor's in-handle to anchor k + 1 (modulo the anchor count).
CubicBez subpath_segment(const SubPath& sub, std::size_t k);
// Segments of a subpath: n - 1 when open, n when closed; none under two
// anchors.
std::size_t segment_count(const SubPath& sub);
// Both handles of a side within 1e-9 of their points.
bool is_straight_side(const Anchor& from, const Anchor& to);

// ---------------------------------------------------------------------------
// Drawing elements

struct MoveTo {
  Point p;
  friend bool operator==(const MoveTo&, const MoveTo&) = default;
};
struct LineTo {
  Point p;
  friend bool operator==(const LineTo&, const LineTo&) = default;
};
struct QuadTo {
  Point c;
  Point p;
  friend bool operator==(const QuadTo&, const QuadTo&) = default;
};
struct CurveTo {
  Point c1;
  Point c2;
  Point p;
  friend bool operator==(const CurveTo&, const CurveTo&) = default;
};
struct ClosePath {
  friend bool operator==(const ClosePath&, const ClosePath&) = default;
};
using PathEl = std::variant<MoveTo, LineTo, QuadTo, CurveTo, ClosePath>;
using BezPath = std::vector<PathEl>;

// Appends the subpath: a move to the first anchor, a cubic per side (a line
// when both handles of the side lie within 1e-9 of their points), the side
// back to the first anchor and a close when closed; nothing when empty.
void path_to_bezpath(const SubPath& sub, BezPath& out);
BezPath path_to_bezpath(const SubPath& sub);
// Every subpath, one after the other.
BezPath path_data_to_bezpath(const PathData& path);
// The same elements under the name the renderers use.
inline BezPath path_elements(const PathData& path) { return path_data_to_bezpath(path); }

// Drawing elements back to anchors: a move starts a subpath, each curve adds
// an anchor at its end (quadratics raised to cubics); a close drops a last
// anchor lying within 1e-7 of the first (its in-handle going to the first)
// and closes the subpath.
PathData elements_to_path(const BezPath& els);

// ---------------------------------------------------------------------------
// Transforms and bounds

void transform_path(PathData& path, const Affine& m);
PathData transformed_path(const PathData& path, const Affine& m);

// The exact bounds of the drawn curves (not of the control points); none for
// a path without anchors.
std::optional<Rect> path_bounds(const PathData& path);
// The box of a path's points and control points: a safe cover of the curve,
// cheaper than its exact bounds. None for a path with no points.
std::optional<Rect> bez_control_bounds(const BezPath& path);

namespace json {
template <>
struct EnumInfo<AnchorKind> {
  static constexpr std::string_view name = "AnchorKind";
  static constexpr auto wire = enum_names<AnchorKind>("Corner", "Smooth");
};

// An anchor is read and written through its stored form, AnchorRepr.
template <>
struct Codec<Anchor> {
  static Result<Anchor> read(Value&& v, const Ctx& c);
  static void write(JsonWriter& w, const Anchor& a);
  static Value to_value(const Anchor& a);
};
}  // namespace json

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::AnchorRepr)
PM_JSON_EXTERN_RECORD(pm::SubPath)
PM_JSON_EXTERN_RECORD(pm::PathData)
