#pragma once
// Numbers in tool command arguments: a coordinate that is not finite goes out
// as null, which the command refuses, instead of a value JSON cannot carry.

#include <cmath>

#include "base/json/value.h"

namespace pm {

inline json::Value number_or_null(double v) {
  return std::isfinite(v) ? json::Value(v) : json::Value(nullptr);
}

}  // namespace pm
