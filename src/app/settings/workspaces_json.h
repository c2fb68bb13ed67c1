#pragma once
// The records nested in "ui.json" that their field tables cannot describe
// alone: a floating panel is the pair [panel, [x, y]].

#include "app/settings/settings_json.h"
#include "ui/state/ui_state.h"

namespace pm::settings {

template <>
struct Strict<FloatingPanel> {
  static Result<void> scalar(FloatingPanel& out, Scalar& s);
  static Result<std::unique_ptr<Frame>> open(FloatingPanel& out, bool object);
};

template <>
struct Sanitize<FloatingPanel> {
  static void run(FloatingPanel& p, const FloatingPanel&) {
    Sanitize<float>::run(p.x, 0.0f);
    Sanitize<float>::run(p.y, 0.0f);
  }
};

}  // namespace pm::settings
