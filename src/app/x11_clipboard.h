#pragma once
// What SDL cannot tell of X: whether the clipboard's owner offers text, and
// its text in whichever form it offers it, asked on a connection of this
// program's own (SDL asks for UTF-8 alone and, refused, hands back the last
// text it read from an earlier owner instead), and the names of dead keys.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace pm::app {

enum class ClipboardOffer {
  Text,
  NoText,    // no owner, or one offering no text form
  NoAnswer,  // an owner that did not say in time what it offers
  Unknown,   // not on X
};

// The clipboard's text as its owner names it, read from the first text form
// it offers of UTF8_STRING, text/plain;charset=utf-8, text/plain, STRING,
// TEXT and COMPOUND_TEXT. A form that names UTF-8 is taken as it is (its
// invalid bytes are the paste's to mend and say, as for every text from
// outside); Latin-1 only for STRING and a text/plain that names no charset
// and is not UTF-8, their C1 controls (which such text does not carry)
// replaced by U+FFFD and counted. `text` is none when the owner offers text
// but gave none in any form in time.
struct ClipboardRead {
  ClipboardOffer offer = ClipboardOffer::Unknown;
  bool owned = false;  // a window owns the clipboard
  std::optional<std::string> text;
  std::size_t replaced_controls = 0;
};
// The whole read, every question and form, waits for the owner at most
// kClipboardWaitMs; a text sent in pieces that keep coming may take longer,
// each piece allowing kClipboardPieceWaitMs more, kClipboardMostWaitMs in
// all. `waiting`, where given, is called about every 50 ms while the owner
// is waited for (after the first 100 ms), with the share of the bound
// spent: the window draws a frame; false ends the wait as if the owner had
// not answered.
inline constexpr unsigned kClipboardWaitMs = 5000;
inline constexpr unsigned kClipboardPieceWaitMs = 1000;
inline constexpr unsigned kClipboardMostWaitMs = 60000;
using ClipboardWaiting = std::function<bool(float spent)>;
ClipboardRead x11_clipboard_read(const ClipboardWaiting& waiting = {});
// Whether any window owns the clipboard; false off X.
bool x11_clipboard_has_owner();

// The character a dead key at a punctuation key's place stands for on the X
// keyboard ("^" for dead_circumflex), by SDL scan code; none for any other
// key or off X. Kept until `x11_keymap_changed`.
std::optional<std::string> x11_dead_key_label(int scancode);
void x11_keymap_changed();

}  // namespace pm::app
