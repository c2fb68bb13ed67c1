#pragma once
// Keys by name and the frame's input events. ImGui 1.86 keeps keys as a
// down-state array, so a key pressed and released between two frames leaves
// no trace there; the window therefore also hands each frame the list of key
// events it saw, which the shortcut dispatcher reads. The automation server's
// held input uses the same event records.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pm::ui {

enum class Key : std::uint8_t {
  // clang-format off
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19, F20,
  Tab, Return, Escape, Space, Backspace, Delete, Insert,
  ArrowLeft, ArrowRight, ArrowUp, ArrowDown, Home, End, PageUp, PageDown,
  Quote, Comma, Minus, Period, Semicolon, Equals, OpenBracket, Backslash, CloseBracket, Slash, Backtick,
  // clang-format on
};

// The key's name: "A", "7", "F6", "Tab", "Return", "ArrowLeft", and for the
// punctuation keys the character they type ("=", "-", "\\").
std::string_view key_name(Key key);
// The key a name stands for (exact case), also "Enter" and the word names of
// the punctuation keys ("Equals", "Minus"); none for any other text.
std::optional<Key> key_from_name(std::string_view name);

// The label, on the active keyboard layout, of the key that runs a
// punctuation key's shortcuts when that layout has no key of its own for the
// character ("$" for "]", ":" for "." on French keys); none otherwise or
// without a window, which sets where the labels come from.
std::optional<std::string> layout_key_label(Key key);
void set_layout_key_labels(std::optional<std::string> (*labels)(Key key));
// The character of the dead key at an SDL scan code ("^" beside P on French
// keys), which SDL cannot name: the program's source, none without one.
std::optional<std::string> dead_key_label(int scancode);
void set_dead_key_labels(std::optional<std::string> (*labels)(int scancode));

struct KeyModifiers {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool command = false;  // the Ctrl key on this platform
  friend bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

struct KeyEvent {
  Key key = Key::A;
  bool pressed = true;  // false for a release
  bool repeat = false;  // an auto-repeat of a held key
  KeyModifiers modifiers;
  // The text the press typed into the toolkit's input, as the window saw it
  // (never a command chord's: the window drops that).
  std::string typed = {};
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct PointerMoved {
  float x = 0, y = 0;
  friend bool operator==(const PointerMoved&, const PointerMoved&) = default;
};
struct PointerButton {
  float x = 0, y = 0;
  int button = 0;  // 0 primary, 1 secondary, 2 middle
  bool pressed = true;
  KeyModifiers modifiers;
  friend bool operator==(const PointerButton&, const PointerButton&) = default;
};
struct TextTyped {
  std::string text;
  friend bool operator==(const TextTyped&, const TextTyped&) = default;
};

using InputEvent = std::variant<PointerMoved, PointerButton, KeyEvent, TextTyped>;

// The events of one frame before the toolkit reads them.
struct RawInput {
  std::vector<InputEvent> events;
};

// The key events of the current frame, in order, as the window (or a test)
// stored them in the context.
std::vector<KeyEvent> frame_key_events(ImGuiContext& ctx);
void set_frame_key_events(ImGuiContext& ctx, std::vector<KeyEvent> events);

}  // namespace pm::ui
