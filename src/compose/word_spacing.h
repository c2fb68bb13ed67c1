#pragma once
// Which clusters are word spaces and which take word spacing: the space, and
// the ideographic space when the paragraph treats it as one. Line breaking
// and line finishing must agree.

#include "compose/cluster.h"

namespace pm {

// U+0020, U+2002 to U+200A, and U+3000 when it counts as a space; most
// characters are told apart at one test.
inline bool is_word_space(const ShapedCluster& c) {
  if (c.ch < 0x2002) return c.ch == 0x20;
  return c.ch <= 0x200A || (c.ch == 0x3000 && c.ideographicSpaceIsSpace);
}

inline bool takes_word_spacing(const ShapedCluster& c) {
  return c.ch == 0x20 || (c.ch == 0x3000 && c.ideographicSpaceIsSpace);
}

}  // namespace pm
