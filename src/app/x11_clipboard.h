#pragma once
// Whether the X clipboard's owner offers text, asked on a connection of
// this program's own. SDL, asked for text an owner cannot give (a picture),
// hands back the last text it read from an earlier owner instead.

namespace pm::app {

enum class ClipboardOffer {
  Text,
  NoText,   // no owner, or one offering no text form
  Unknown,  // not on X, or the owner did not answer
};

ClipboardOffer x11_clipboard_offer();

}  // namespace pm::app
