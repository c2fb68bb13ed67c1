#include "app/x11_clipboard.h"

#include <SDL.h>

#include <map>
#include <string_view>

// Last: its macros (None, Status, Bool) would reach the headers above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace pm::app {

namespace {

// Long enough for a busy owner, short enough not to be felt.
constexpr Uint32 kAnswerWaitMs = 500;

bool names_text(Display* x, Atom target) {
  char* name = XGetAtomName(x, target);
  if (!name) return false;
  const std::string_view n(name);
  const bool text = n == "UTF8_STRING" || n == "STRING" || n == "TEXT" || n == "COMPOUND_TEXT" ||
                    n.starts_with("text/plain");
  XFree(name);
  return text;
}

ClipboardOffer ask_targets(Display* x) {
  const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
  if (XGetSelectionOwner(x, clipboard) == None) return ClipboardOffer::NoText;
  const Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  const Atom targets = XInternAtom(x, "TARGETS", False);
  const Atom into = XInternAtom(x, "PM_CLIPBOARD_TARGETS", False);
  XConvertSelection(x, clipboard, targets, into, w, CurrentTime);
  XFlush(x);
  ClipboardOffer offer = ClipboardOffer::Unknown;
  XEvent e;
  bool answered = false;
  for (const Uint32 start = SDL_GetTicks(); !answered && SDL_GetTicks() - start < kAnswerWaitMs;) {
    answered = XCheckTypedWindowEvent(x, w, SelectionNotify, &e) != 0;
    if (!answered) {
      // The owner may be this program's own window: SDL answers as it pumps.
      SDL_PumpEvents();
      SDL_Delay(1);
    }
  }
  if (answered && e.xselection.property != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, w, into, 0, 1024, True, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_ATOM && format == 32 && data) {
      offer = ClipboardOffer::NoText;
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count && offer != ClipboardOffer::Text; ++i)
        if (names_text(x, atoms[i])) offer = ClipboardOffer::Text;
    }
    if (data) XFree(data);
  }
  XDestroyWindow(x, w);
  return offer;
}

// The X key codes of the punctuation places a layout may fill with a dead
// key, by SDL scan code.
struct KeyPlace {
  int scancode;
  unsigned keycode;
};
constexpr KeyPlace kPlaces[] = {{47, 34}, {48, 35}, {55, 60}, {54, 59},
                                {51, 47}, {56, 61}, {49, 51}, {53, 49}};

struct DeadKey {
  std::string_view keysym;
  std::string_view text;
};
constexpr DeadKey kDeadKeys[] = {
    {"dead_circumflex", "^"}, {"dead_diaeresis", "\u00a8"}, {"dead_grave", "`"},
    {"dead_acute", "\u00b4"}, {"dead_tilde", "~"},          {"dead_cedilla", "\u00b8"},
    {"dead_caron", "\u02c7"}, {"dead_abovering", "\u02da"},
};

// Asked of the interface thread only, as menus are drawn.
std::map<int, std::optional<std::string>>& dead_key_cache() {
  static std::map<int, std::optional<std::string>> cache;
  return cache;
}

std::optional<std::string> ask_dead_key(unsigned keycode) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "x11") return std::nullopt;
  Display* x = XOpenDisplay(nullptr);
  if (!x) return std::nullopt;
  XkbStateRec state{};
  const unsigned group = XkbGetState(x, XkbUseCoreKbd, &state) == Success ? state.group : 0;
  const KeySym sym = XkbKeycodeToKeysym(x, static_cast<KeyCode>(keycode), static_cast<int>(group), 0);
  std::optional<std::string> label;
  if (const char* name = sym != NoSymbol ? XKeysymToString(sym) : nullptr)
    for (const DeadKey& d : kDeadKeys)
      if (d.keysym == name) label = std::string(d.text);
  XCloseDisplay(x);
  return label;
}

}  // namespace

std::optional<std::string> x11_dead_key_label(int scancode) {
  auto& cache = dead_key_cache();
  if (auto it = cache.find(scancode); it != cache.end()) return it->second;
  std::optional<std::string> label;
  for (const KeyPlace& p : kPlaces)
    if (p.scancode == scancode) label = ask_dead_key(p.keycode);
  cache.emplace(scancode, label);
  return label;
}

void x11_keymap_changed() { dead_key_cache().clear(); }

bool x11_clipboard_has_owner() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "x11") return false;
  Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  const bool owned = XGetSelectionOwner(x, XInternAtom(x, "CLIPBOARD", False)) != None;
  XCloseDisplay(x);
  return owned;
}

ClipboardOffer x11_clipboard_offer() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "x11") return ClipboardOffer::Unknown;
  Display* x = XOpenDisplay(nullptr);
  if (!x) return ClipboardOffer::Unknown;
  const ClipboardOffer offer = ask_targets(x);
  XCloseDisplay(x);
  return offer;
}

}  // namespace pm::app
