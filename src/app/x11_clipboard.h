#pragma once
// What SDL cannot tell of X: whether the clipboard's owner offers text,
// asked on a connection of this program's own (SDL, asked for text an owner
// cannot give, a picture, hands back the last text it read from an earlier
// owner instead), and the names of dead keys.

#include <optional>
#include <string>

namespace pm::app {

enum class ClipboardOffer {
  Text,
  NoText,   // no owner, or one offering no text form
  Unknown,  // not on X, or the owner did not answer
};

ClipboardOffer x11_clipboard_offer();
// Whether any window owns the clipboard; false off X.
bool x11_clipboard_has_owner();

// The character a dead key at a punctuation key's place stands for on the X
// keyboard ("^" for dead_circumflex), by SDL scan code; none for any other
// key or off X. Kept until `x11_keymap_changed`.
std::optional<std::string> x11_dead_key_label(int scancode);
void x11_keymap_changed();

}  // namespace pm::app
