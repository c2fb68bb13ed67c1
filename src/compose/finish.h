#pragma once
// The last pass over a story's composed frames, once the last paragraph is
// placed or the text has overset: text ranges and used heights, vertical
// justification (tables move with their anchor lines), anchored-object
// positions and the keep-violation flags. Footnotes are placed at the bottom
// of their columns first.

#include <cstdint>
#include <functional>
#include <vector>

#include "compose/chain.h"
#include "compose/composed.h"
#include "compose/keeps.h"
#include "doc/story.h"

namespace pm {

struct Document;
struct FootnoteState;

// Finishes `out.frames` (one per slot) in place; `out.overset` and
// `out.textLength` must be set. `keeps` gives a paragraph's keep options for
// the keep check. `footnotes`, when given with the document, places the
// story's pending notes.
void finish_composed_frames(ComposedStory& out, const std::vector<FrameSlot>& slots, const Story& story,
                            const std::function<KeepOptions(std::uint64_t paragraph)>& keeps,
                            const Document* doc = nullptr, const FootnoteState* footnotes = nullptr);

// Reference fractions (fx, fy) of anchor point k (0..8: top-left ... bottom-right).
std::pair<double, double> anchor_point_fractions(std::uint8_t k);

}  // namespace pm
