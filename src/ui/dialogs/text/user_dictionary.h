#pragma once
// The User Dictionary dialog: the hyphenation exceptions, added and removed
// at once from the body; OK and Cancel only close it.

namespace pm {

struct UiApp;
struct OpenDialog;

void user_dictionary_body(UiApp& app, OpenDialog& dialog);

}  // namespace pm
