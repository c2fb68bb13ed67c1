#pragma once
// Closing without losing work: a document with unsaved changes is closed
// only after the user answered Save, Don't Save or Cancel. Quitting asks
// about each unsaved document in turn; Cancel keeps everything open.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/lib/key_events.h"

namespace pm {

struct UiApp;

// Closes the document at `index` (none: nothing) at once when it has no
// unsaved changes; otherwise makes it the active one and asks.
void request_close_document(UiApp& app, std::optional<std::size_t> index);
// Asks about each unsaved document in turn; `quit_confirmed` is set once
// none is left.
void request_quit(UiApp& app);

enum class CloseChoice : std::uint8_t { Save, DontSave, Cancel };
// Save: saves (asking where for a document never saved: then it is saved
// and closed on the frame the user answers) and closes; a save that fails
// or is cancelled keeps the document open, as Cancel does. Don't
// Save closes without saving. Cancel keeps everything and stops quitting.
void answer_close_prompt(UiApp& app, CloseChoice choice);

// The question's texts in the interface language.
struct ClosePromptTexts {
  std::string question;
  std::string detail;
  std::string save;
  std::string dont_save;
  std::string cancel;
};
ClosePromptTexts close_prompt_texts(const UiApp& app);

// Escape answers Cancel; answers whether the events held one while the
// question was asked.
bool cancel_close_prompt_on_escape(UiApp& app, const std::vector<ui::KeyEvent>& events);

// Draws the question above everything while it is asked, and runs the
// answer clicked.
void show_close_prompt(UiApp& app);

}  // namespace pm
