#include "app/host.h"

#include <SDL.h>

#include "platform/file_dialogs.h"

namespace pm::app {

HostServices make_host_services() {
  platform::HostServices native = platform::native_host_services([]() -> std::optional<std::string> {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string out(text);
    SDL_free(text);
    return out;
  });
  HostServices s;
  s.pick_file = native.pick_open_file;
  s.pick_save_path = native.pick_save_file;
  s.read_file_bytes = native.read_file_bytes;
  s.read_clipboard_text = native.clipboard_text;
  if (native.write_file_bytes)
    s.write_file_bytes = [write = native.write_file_bytes](
                             std::string_view path, std::string_view bytes) -> std::optional<std::string> {
      auto r = write(path, bytes);
      if (r) return std::nullopt;
      return r.error().message;
    };
  return s;
}

}  // namespace pm::app
