#include "ui/lib/key_events.h"

#include <array>
#include <utility>

#include "ui/lib/toolkit.h"

namespace pm::ui {

namespace {

constexpr std::array<std::string_view, 84> kNames = {
    "A",         "B",          "C",       "D",         "E",      "F",     "G",         "H",        "I",
    "J",         "K",          "L",       "M",         "N",      "O",     "P",         "Q",        "R",
    "S",         "T",          "U",       "V",         "W",      "X",     "Y",         "Z",        "0",
    "1",         "2",          "3",       "4",         "5",      "6",     "7",         "8",        "9",
    "F1",        "F2",         "F3",      "F4",        "F5",     "F6",    "F7",        "F8",       "F9",
    "F10",       "F11",        "F12",     "F13",       "F14",    "F15",   "F16",       "F17",      "F18",
    "F19",       "F20",        "Tab",     "Return",    "Escape", "Space", "Backspace", "Delete",   "Insert",
    "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home",   "End",   "PageUp",    "PageDown", "'",
    ",",         "-",          ".",       ";",         "=",      "[",     "\\",        "]",        "/",
    "`",         "",           "",
};
static_assert(static_cast<std::size_t>(Key::Backtick) == 81);

struct Alias {
  std::string_view name;
  Key key;
};
constexpr Alias kAliases[] = {
    {"Enter", Key::Return},        {"Quote", Key::Quote},
    {"Comma", Key::Comma},         {"Minus", Key::Minus},
    {"Period", Key::Period},       {"Semicolon", Key::Semicolon},
    {"Equals", Key::Equals},       {"OpenBracket", Key::OpenBracket},
    {"Backslash", Key::Backslash}, {"CloseBracket", Key::CloseBracket},
    {"Slash", Key::Slash},         {"Backtick", Key::Backtick},
};

ImGuiID frame_events_id() { return global_id("pm.frame.key_events"); }

// Set and read on the interface thread only.
std::optional<std::string> (*g_layout_labels)(Key) = nullptr;
std::optional<std::string> (*g_dead_key_labels)(int) = nullptr;

}  // namespace

std::optional<std::string> layout_key_label(Key key) {
  if (!g_layout_labels) return std::nullopt;
  return g_layout_labels(key);
}

void set_layout_key_labels(std::optional<std::string> (*labels)(Key)) { g_layout_labels = labels; }

std::optional<std::string> dead_key_label(int scancode) {
  if (!g_dead_key_labels) return std::nullopt;
  return g_dead_key_labels(scancode);
}

void set_dead_key_labels(std::optional<std::string> (*labels)(int)) { g_dead_key_labels = labels; }

std::string_view key_name(Key key) {
  auto i = static_cast<std::size_t>(key);
  return i < kNames.size() ? kNames[i] : std::string_view();
}

std::optional<Key> key_from_name(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (std::size_t i = 0; i <= static_cast<std::size_t>(Key::Backtick); ++i)
    if (kNames[i] == name) return static_cast<Key>(i);
  for (const Alias& a : kAliases)
    if (a.name == name) return a.key;
  return std::nullopt;
}

std::vector<KeyEvent> frame_key_events(ImGuiContext& ctx) {
  return memory_get_temp<std::vector<KeyEvent>>(ctx, frame_events_id()).value_or(std::vector<KeyEvent>{});
}

void set_frame_key_events(ImGuiContext& ctx, std::vector<KeyEvent> events) {
  memory_insert_temp(ctx, frame_events_id(), std::move(events));
}

}  // namespace pm::ui
