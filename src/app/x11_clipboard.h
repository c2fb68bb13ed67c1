#pragma once
// What SDL cannot tell of X: whether the clipboard's owner offers text, and
// its text in whichever form it offers it, asked on a connection of this
// program's own (SDL asks for UTF-8 alone and, refused, hands back the last
// text it read from an earlier owner instead), and the names of dead keys.

#include <optional>
#include <string>

namespace pm::app {

enum class ClipboardOffer {
  Text,
  NoText,   // no owner, or one offering no text form
  Unknown,  // not on X, or the owner did not answer
};

// The clipboard's text as its owner gives it, in UTF-8, read from the first
// text form it offers of UTF8_STRING, text/plain;charset=utf-8, text/plain,
// STRING (Latin-1), TEXT and COMPOUND_TEXT. `text` is none when the owner
// offers text but gave none in any form; off X the offer is Unknown.
struct ClipboardRead {
  ClipboardOffer offer = ClipboardOffer::Unknown;
  std::optional<std::string> text;
};
ClipboardRead x11_clipboard_read();
// Whether any window owns the clipboard; false off X.
bool x11_clipboard_has_owner();

// The character a dead key at a punctuation key's place stands for on the X
// keyboard ("^" for dead_circumflex), by SDL scan code; none for any other
// key or off X. Kept until `x11_keymap_changed`.
std::optional<std::string> x11_dead_key_label(int scancode);
void x11_keymap_changed();

}  // namespace pm::app
