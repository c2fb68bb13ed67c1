#pragma once
// The host services the application hands to the interface: file dialogs,
// whole-file reads and writes, the clipboard.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_dialogs.h"
#include "ui/app_state.h"

struct ImGuiContext;

namespace pm::app {

// The file dialogs that are open while the window goes on drawing and
// answering: started by the interface's services, their answers handed over
// on the frame after the user answered.
class FileDialogs {
 public:
  // `wake` asks the window for a frame (from the dialog's thread).
  explicit FileDialogs(std::function<void()> wake, platform::DialogRunner runner = platform::run_program)
      : wake_(std::move(wake)), runner_(std::move(runner)) {}
  void start(std::vector<std::string> args, PathAnswer done);
  // Gives the answers that came to their callers.
  void deliver(UiApp& app);
  std::size_t open_count() const { return open_.size(); }

 private:
  struct Open {
    platform::DialogInProgress dialog;
    PathAnswer done;
  };
  std::vector<Open> open_;
  std::function<void()> wake_;
  platform::DialogRunner runner_;
};

// The dialog's window title for a purpose of the open dialog, or of the save
// dialog, in the interface language.
std::string file_dialog_title(std::string_view purpose, bool save);

// The folder of the active document's file; empty when it has none.
using DocumentFolder = std::function<std::string()>;

// Without `dialogs`, the file dialogs block the interface until answered.
// The dialogs start in `document_folder`'s answer when it gives one, else in
// the user's documents folder. `clipboard_waiting` draws the window while a
// paste waits for the clipboard's owner (with the share of the wait spent;
// false: the user stopped it). The writer refuses a file `engine` holds
// open (a document's, the book's, the library's), as the engine's own
// writers do.
HostServices make_host_services(const Engine& engine, std::shared_ptr<FileDialogs> dialogs = nullptr,
                                DocumentFolder document_folder = {},
                                std::function<bool(float spent)> clipboard_waiting = {});

// The interface's text fields paste through the same reader of the
// clipboard as the Paste commands (within its bound, the window drawn by
// `waiting` meanwhile, SDL's off X only): SDL's, which the toolkit's back
// end would ask, takes the clipboard from an owner that does not answer.
void read_field_pastes_through_x(ImGuiContext& context, std::function<bool(float spent)> waiting = {});
// The window that drew the waits is going: the field pastes draw nothing.
void forget_field_paste_waiting();

}  // namespace pm::app
