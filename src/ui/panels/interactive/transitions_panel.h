#pragma once
// The Page Transitions panel: the transition of the spread in view (kind,
// speed, direction), set for that spread or for every spread.

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/json/value.h"
#include "doc/enums.h"

namespace pm {

struct UiApp;

// The arguments of "page.transition" for one spread, or for all of them
// when `spread` is none. A kind of none sends "none".
json::Value transition_args(std::optional<std::size_t> spread, std::optional<TransitionKind> kind,
                            double duration, bool horizontal);

void show_transitions_panel(UiApp& app);

}  // namespace pm
