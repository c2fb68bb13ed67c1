#pragma once
// View marks beneath composed text: substituted fonts, keep and
// justification problems, custom tracking, XML tags, added text, note
// anchors and conditions, each behind its own view switch.

#include "compose/composed.h"
#include "render/page_renderer.h"

namespace pm {

// `m` maps frame coordinates to device pixels; `visible` is in frame
// coordinates.
void draw_text_highlights(RasterContext& ctx, const DrawContext& dc, const ComposedStory& story,
                          const ComposedFrame& frame, const Affine& m, const Rect& visible);

}  // namespace pm
