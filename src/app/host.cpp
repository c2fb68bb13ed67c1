#include "app/host.h"

#include <SDL.h>
#include <imgui.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "app/x11_clipboard.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "engine/open_files.h"
#include "ui/i18n/translate.h"
#include "ui/lib/key_events.h"

namespace pm::app {

void FileDialogs::start(std::vector<std::string> args, PathAnswer done) {
  open_.push_back(
      Open{platform::start_dialog(platform::ProgramRun{std::move(args), std::nullopt, false}, runner_, wake_),
           std::move(done)});
}

void FileDialogs::deliver(UiApp& app) {
  // An answer may start another dialog: take the answered ones out first.
  std::vector<std::pair<PathAnswer, std::vector<std::string>>> answered;
  for (auto it = open_.begin(); it != open_.end();) {
    if (std::optional<std::vector<std::string>> paths = it->dialog.poll()) {
      answered.emplace_back(std::move(it->done), std::move(*paths));
      it = open_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [done, paths] : answered) {
    std::optional<std::string> path;
    if (!paths.empty()) path = std::move(paths.front());
    if (done) done(app, std::move(path));
  }
}

std::string file_dialog_title(std::string_view purpose, bool save) {
  const std::string_view english = save                                        ? "Save As"
                                   : purpose == "place" || purpose == "images" ? "Place"
                                                                               : "Open";
  return std::string(localize_text(french_interface(), english));
}

namespace {

// SDL tells the clipboard's owner when another program takes it.
std::atomic<std::uint64_t> g_clipboard_taken{0};

int count_clipboard_taken(void*, SDL_Event* event) {
  if (event->type == SDL_CLIPBOARDUPDATE) g_clipboard_taken.fetch_add(1, std::memory_order_relaxed);
  if (event->type == SDL_KEYMAPCHANGED) x11_keymap_changed();
  return 0;
}

// What draws the window while a text field's paste waits; set once, with
// the window, and read on the interface thread alone.
ClipboardWaiting& field_paste_waiting() {
  static ClipboardWaiting* const waiting = new ClipboardWaiting;
  return *waiting;
}

// A text field's paste: the clipboard's text, or nothing.
const char* field_clipboard_text(void*) {
  // The toolkit keeps the pointer until the next call, on this thread alone.
  static std::string text;
  const ClipboardRead r = x11_clipboard_read(field_paste_waiting());
  if (r.offer == ClipboardOffer::Unknown) {
    char* sdl = SDL_GetClipboardText();
    text = sdl ? sdl : "";
    SDL_free(sdl);
  } else {
    text = r.text.value_or(std::string());
  }
  return text.c_str();
}

}  // namespace

void read_field_pastes_through_x(ImGuiContext& context, std::function<bool(float spent)> waiting) {
  field_paste_waiting() = std::move(waiting);
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(&context);
  ImGui::GetIO().GetClipboardTextFn = field_clipboard_text;
  ImGui::SetCurrentContext(previous);
}

void forget_field_paste_waiting() { field_paste_waiting() = {}; }

HostServices make_host_services(const Engine& engine, std::shared_ptr<FileDialogs> dialogs,
                                DocumentFolder document_folder,
                                std::function<bool(float spent)> clipboard_waiting) {
  // Where the user was: the document's folder, else the documents folder.
  auto start = [document_folder = std::move(document_folder)] {
    return platform::dialog_start_folder(document_folder ? document_folder() : std::string());
  };
  // SDL's reader, off X only: on X it asks for UTF-8 alone, hands back an
  // earlier owner's text when refused, and when the owner does not answer
  // makes this program the owner of an empty text, the other program's
  // copy gone for every program.
  platform::HostServices native = platform::native_host_services([]() -> std::optional<std::string> {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string out(text);
    SDL_free(text);
    return out;
  });
  HostServices s;
  s.pick_file = [start](std::string_view purpose) {
    return platform::pick_open_file(purpose, platform::run_program, start());
  };
  s.pick_save_path = [start](std::string_view suggested) {
    return platform::pick_save_file(suggested, platform::run_program, start());
  };
  if (dialogs) {
    s.start_pick_file = [dialogs, start](std::string_view purpose, PathAnswer done) {
      dialogs->start(
          platform::open_dialog_args(
              purpose, false, file_dialog_title(purpose, false),
              [](std::string_view label) { return std::string(localize_text(french_interface(), label)); },
              start()),
          std::move(done));
    };
    s.start_pick_save_path = [dialogs, start](std::string_view suggested, PathAnswer done) {
      dialogs->start(platform::save_dialog_args(suggested, file_dialog_title("", true), start()),
                     std::move(done));
    };
  }
  s.pick_files = [start](std::string_view purpose) {
    return platform::pick_open_files(purpose, platform::run_program, start());
  };
  s.pick_folder = [start] { return platform::pick_folder(platform::run_program, start()); };
  s.read_file_bytes = native.read_file_bytes;
  // On X the owner is asked in every text form it offers, once for the
  // paste's text and for who holds the clipboard, within one bound.
  s.read_clipboard = [waiting = std::move(clipboard_waiting), sdl = native.clipboard_text] {
    const ClipboardRead r = x11_clipboard_read(waiting);
    ClipboardContent c;
    switch (r.offer) {
      case ClipboardOffer::Text:
        c.text = r.text;
        c.replaced_controls = r.replaced_controls;
        // Offered but given in no form: not text that can be pasted, and
        // never this program's own (SDL answers in UTF-8). An empty text
        // may be this program's (copied objects leave one): whether another
        // program took the clipboard since the last copy here tells.
        if (!r.text) c.other_content = true;
        if (r.text && !r.text->empty()) c.other_content = false;
        break;
      case ClipboardOffer::NoText:
        c.other_content = r.owned;
        break;
      case ClipboardOffer::NoAnswer:
        // An owner that says nothing keeps its clipboard: nothing to paste.
        c.other_content = true;
        break;
      case ClipboardOffer::Unknown:
        if (sdl) c.text = sdl();
        break;
    }
    return c;
  };
  // Once, and again after SDL started anew (which forgets its watches).
  SDL_DelEventWatch(count_clipboard_taken, nullptr);
  SDL_AddEventWatch(count_clipboard_taken, nullptr);
  // What another program left on the clipboard before this start was put
  // there after any copy here: a picture then reads as no text, not as an
  // empty clipboard.
  if (x11_clipboard_has_owner()) g_clipboard_taken.fetch_add(1, std::memory_order_relaxed);
  s.clipboard_taken_count = [] { return g_clipboard_taken.load(std::memory_order_relaxed); };
  // The menus name the dead keys that run shortcuts (see gl_window.cpp).
  ui::set_dead_key_labels(x11_dead_key_label);
  // Every file the interface writes is one the user named (the exports,
  // Save Swatches, a picture a script asked for, …): a file the program
  // holds open, a document's, the book's or the library's, is refused in
  // the engine's words, here where every such write passes, so that a flow
  // added later cannot replace a document's saved work while it shows as
  // saved.
  if (native.write_file_bytes)
    s.write_file_bytes = [&engine, write = native.write_file_bytes](
                             std::string_view path, std::string_view bytes) -> std::optional<std::string> {
      if (Result<void, CommandError> free = refuse_open_documents_file(engine, path_from_utf8(path)); !free)
        return fmt_command_error(free.error());
      auto r = write(path, bytes);
      if (r) return std::nullopt;
      return cat(utf8::sanitize(path), ": ", r.error().message);
    };
  s.show_busy = [](bool busy) {
    // The window draws nothing while the work runs; the cursor is the
    // server's, so it shows at once.
    static SDL_Cursor* const wait = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    static SDL_Cursor* before = nullptr;
    if (busy) {
      before = SDL_GetCursor();
      if (wait) SDL_SetCursor(wait);
    } else if (before) {
      SDL_SetCursor(before);
    }
  };
  return s;
}

}  // namespace pm::app
