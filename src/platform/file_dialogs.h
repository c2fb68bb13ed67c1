#pragma once
// The native file dialogs, each with the filters of a purpose word, and the
// record of host services the interface is given.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/process.h"

namespace pm::platform {

// One entry of a dialog's type list: its label and extensions (no dot).
struct FileFilter {
  std::string_view label;
  std::vector<std::string_view> extensions;
};

// The filters of a purpose word, in order; a word the table does not have
// (compared exactly: "Place" is not "place") gets the documents' filters.
std::span<const FileFilter> file_dialog_filters(std::string_view purpose);

// Runs the dialog program; tests give a stand-in.
using DialogRunner = std::function<Result<ProgramOutput>(const ProgramRun&)>;

// These dialogs block until the user answers. A cancelled dialog, or one
// that could not be shown at all, gives none (or the empty list). Paths come
// back as UTF-8, with U+FFFD in place of bytes that are not.
// Each starts in `folder` when it is not empty, else in the user's
// documents folder (`dialog_start_folder`).
std::optional<std::string> pick_open_file(std::string_view purpose, const DialogRunner& run = run_program,
                                          std::string_view folder = {});
std::vector<std::string> pick_open_files(std::string_view purpose, const DialogRunner& run = run_program,
                                         std::string_view folder = {});
std::optional<std::string> pick_folder(const DialogRunner& run = run_program, std::string_view folder = {});
std::optional<std::string> pick_save_file(std::string_view suggested_name,
                                          const DialogRunner& run = run_program,
                                          std::string_view folder = {});

// Where a dialog starts: `folder` (a document's own folder) when not empty,
// else the user's documents folder; empty when neither is known (the dialog
// program's own default then applies).
std::string dialog_start_folder(std::string_view folder = {});

// A dialog shown without waiting for it, so that the window goes on drawing
// and answering while the user chooses: the dialog program runs on a thread
// of its own; the caller polls on its frames.
class DialogInProgress;
// Starts the dialog program of `run`; `answered` is called, on the dialog's
// thread, once it has ended (to wake the window).
DialogInProgress start_dialog(ProgramRun run, DialogRunner runner = run_program,
                              std::function<void()> answered = {});

class DialogInProgress {
 public:
  // None while the dialog is open; then, once, the paths it gave (empty:
  // cancelled or not shown).
  std::optional<std::vector<std::string>> poll();

 private:
  friend DialogInProgress start_dialog(ProgramRun, DialogRunner, std::function<void()>);
  struct State;
  std::shared_ptr<State> state_;
};

// The argument lists of the dialog program (zenity): the program is given
// each piece as an argument, never through a shell. A title, when given,
// names the dialog's window; `label`, when given, gives each filter's label
// as shown (in the interface's language). `start`, when not empty, is the
// folder the dialog shows first; a suggested name that holds a folder of its
// own keeps it.
std::vector<std::string> open_dialog_args(std::string_view purpose, bool multiple,
                                          std::string_view title = {},
                                          const std::function<std::string(std::string_view)>& label = {},
                                          std::string_view start = {});
std::vector<std::string> folder_dialog_args(std::string_view title = {}, std::string_view start = {});
std::vector<std::string> save_dialog_args(std::string_view suggested_name, std::string_view title = {},
                                          std::string_view start = {});

// Whole files: the bytes, or the system's message for the failure.
Result<std::string> read_file_bytes(std::string_view path);
// Creates or replaces the file.
Result<void> write_file_bytes(std::string_view path, std::string_view bytes);

// What the application hands the interface: each entry may be empty (tests,
// a run without native services).
struct HostServices {
  std::function<std::optional<std::string>(std::string_view purpose)> pick_open_file;
  std::function<std::vector<std::string>(std::string_view purpose)> pick_open_files;
  std::function<std::optional<std::string>()> pick_folder;
  std::function<std::optional<std::string>(std::string_view suggested_name)> pick_save_file;
  std::function<Result<std::string>(std::string_view path)> read_file_bytes;
  std::function<Result<void>(std::string_view path, std::string_view bytes)> write_file_bytes;
  // The clipboard's text; none when it holds none or cannot be read.
  std::function<std::optional<std::string>()> clipboard_text;
};

// The native services; the clipboard's text comes from `clipboard_text`
// (the window's clipboard), which may be empty.
HostServices native_host_services(std::function<std::optional<std::string>()> clipboard_text);

}  // namespace pm::platform
