#pragma once
// Which clusters take word spacing: the space, and the ideographic space when
// the paragraph treats it as one. Line breaking and line finishing must agree.

#include "compose/cluster.h"

namespace pm {

inline bool takes_word_spacing(const ShapedCluster& c) {
  return c.ch == 0x20 || (c.ch == 0x3000 && c.ideographicSpaceIsSpace);
}

}  // namespace pm
