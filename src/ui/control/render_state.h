#pragma once
// The page renderer that automation renders with on the interface thread.

#include "render/page_renderer.h"

namespace pm::control {

struct RenderState {
  PageRenderer renderer = page_renderer_new();
  double last_render_ms = 0;  // the last page rendered here
};

}  // namespace pm::control
