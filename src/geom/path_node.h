#pragma once
// Points, anchors and transforms read straight from a parsed tape, with the
// rules and messages of their codecs. Include it wherever records holding
// them are read from nodes.

#include "base/json/node_read.h"
#include "geom/path.h"
#include "geom/point.h"
#include "geom/transform.h"

namespace pm::json {

template <>
struct NodeReader<Codec<Point>> {
  static Result<Point> read(const Node& n, const Ctx& c);
};
template <>
struct NodeReader<Codec<Anchor>> {
  static Result<Anchor> read(const Node& n, const Ctx& c);
};
template <>
struct NodeReader<Codec<Affine>> {
  static Result<Affine> read(const Node& n, const Ctx& c);
};

}  // namespace pm::json
