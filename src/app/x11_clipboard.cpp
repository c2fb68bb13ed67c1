#include "app/x11_clipboard.h"

#include <SDL.h>

#include <string_view>

// Last: its macros (None, Status, Bool) would reach the headers above.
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

}  // namespace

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
