#include "ui/input/held_input.h"

#include <iterator>
#include <utility>

#include "ui/app_state.h"

namespace pm {

void filter_raw_input(UiApp& app, ui::RawInput& raw_input) {
  auto& held = app.held_input;
  if (held.empty()) return;
  const ui::InputEvent& first = held.front();
  if (const auto* move = std::get_if<ui::PointerMoved>(&first)) {
    raw_input.events.push_back(ui::PointerMoved{move->x, move->y});
    raw_input.events.push_back(std::move(held.front()));
    held.erase(held.begin());
    return;
  }
  if (const auto* button = std::get_if<ui::PointerButton>(&first)) {
    raw_input.events.push_back(ui::PointerMoved{button->x, button->y});
    raw_input.events.push_back(std::move(held.front()));
    held.erase(held.begin());
    return;
  }
  auto end = held.begin();
  while (end != held.end()) {
    const auto* key = std::get_if<ui::KeyEvent>(&*end);
    ++end;
    if (key != nullptr && !key->pressed) break;
  }
  std::move(held.begin(), end, std::back_inserter(raw_input.events));
  held.erase(held.begin(), end);
}

}  // namespace pm
