#include "app/x11_clipboard.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Last: its macros (None, Status, Bool) would reach the headers above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pm::app {

namespace {

// One question's answer (not a piece of a text in pieces) is waited for at
// most this, within the read's bound: an owner that never answers one form
// leaves time to ask for the next.
constexpr Uint32 kQuestionWaitMs = 1000;
// Past this the text is not taken: no paste needs more, and the owner is
// someone else's program.
constexpr std::size_t kMostTextBytes = std::size_t{64} << 20;

// The one bound of a read: every wait for the owner ends at its deadline,
// and the window draws now and then meanwhile.
class Deadline {
 public:
  explicit Deadline(const ClipboardWaiting& waiting) : waiting_(waiting) {}
  Uint32 elapsed() const { return SDL_GetTicks() - start_; }
  bool over() const { return stopped_ || elapsed() >= end_; }
  Uint32 left() const { return over() ? 0 : end_ - elapsed(); }
  // A piece of a text in pieces came: a little more time, within the most.
  void piece_came() {
    end_ = std::min<Uint32>(std::max<Uint32>(end_, elapsed() + kClipboardPieceWaitMs), kClipboardMostWaitMs);
  }
  // Each turn of a wait: a frame of the window now and then.
  void tick() {
    const Uint32 now = elapsed();
    if (!waiting_ || now < 100 || now - last_frame_ < 50) return;
    last_frame_ = now;
    if (!waiting_(std::min(1.0f, static_cast<float>(now) / static_cast<float>(end_)))) stopped_ = true;
  }

 private:
  const ClipboardWaiting& waiting_;
  const Uint32 start_ = SDL_GetTicks();
  Uint32 end_ = kClipboardWaitMs;
  Uint32 last_frame_ = 0;
  bool stopped_ = false;
};

// A MIME type's name in lower case without spaces, for comparing.
std::string mime_key(std::string_view n) {
  std::string out;
  for (char c : n)
    if (c != ' ') out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  return out;
}

// The text forms, best first: the rank of a target name, or none.
std::optional<int> text_rank(std::string_view n) {
  if (n == "UTF8_STRING") return 0;
  if (n.starts_with("text/plain")) {
    const std::string key = mime_key(n);
    if (key == "text/plain;charset=utf-8") return 1;
    if (key == "text/plain") return 2;
    return std::nullopt;  // another charset we do not read
  }
  if (n == "STRING") return 3;
  if (n == "TEXT") return 4;
  if (n == "COMPOUND_TEXT") return 5;
  return std::nullopt;
}

std::string atom_name(Display* x, Atom a) {
  char* name = a != None ? XGetAtomName(x, a) : nullptr;
  if (!name) return {};
  std::string out(name);
  XFree(name);
  return out;
}

// Waits for an event of `type` on `w` (and, for a property, of that
// property's new value) at most `most` ms within the read's bound, pumping
// SDL's events: the owner may be this program's own window, which SDL
// answers as it pumps.
bool wait_for(Display* x, Window w, int type, Atom property, Deadline& deadline, Uint32 most, XEvent& e) {
  for (const Uint32 start = SDL_GetTicks(); !deadline.over() && SDL_GetTicks() - start < most;) {
    while (XCheckTypedWindowEvent(x, w, type, &e)) {
      if (type != PropertyNotify) return true;
      if (e.xproperty.atom == property && e.xproperty.state == PropertyNewValue) return true;
    }
    SDL_PumpEvents();
    deadline.tick();
    SDL_Delay(1);
  }
  return false;
}

struct Property {
  Atom type = None;
  int format = 0;
  std::string bytes;
  bool whole = true;  // false: more than the bound, not taken
};

// The whole property, read in pieces and deleted.
Property take_property(Display* x, Window w, Atom property, std::size_t room) {
  Property p;
  long offset = 0;
  for (;;) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    constexpr long kPiece = 1 << 18;  // in 32-bit units: 1 MiB
    if (XGetWindowProperty(x, w, property, offset, kPiece, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success) {
      p.type = None;
      break;
    }
    p.type = type;
    p.format = format;
    const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    const std::size_t size = data && unit > 0 ? count * unit : 0;
    if (p.bytes.size() + size > room)
      p.whole = false;
    else if (size)
      p.bytes.append(reinterpret_cast<const char*>(data), size);
    if (data) XFree(data);
    if (after == 0 || !p.whole || type == None) break;
    offset += static_cast<long>(count * static_cast<unsigned long>(format) / 32);
  }
  XDeleteProperty(x, w, property);
  return p;
}

// Latin-1 as UTF-8; its C1 controls (0x80-0x9F), which a Latin-1 text form
// does not carry, become U+FFFD, counted in `replaced`.
std::string latin1_to_utf8(std::string_view in, std::size_t& replaced) {
  std::string out;
  out.reserve(in.size());
  for (unsigned char c : in) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0xA0) {
      out += "\xEF\xBF\xBD";
      ++replaced;
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

struct Decoded {
  std::string text;
  std::size_t replaced_controls = 0;
};

// The bytes as text, by the type the owner gave them (TEXT answers with a
// type of the owner's choice).
std::optional<Decoded> decode_text(Display* x, const Property& p) {
  if (p.format != 8) return std::nullopt;
  Decoded d;
  std::string bytes = p.bytes;
  while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();  // some owners end with a NUL
  const std::string type = atom_name(x, p.type);
  const std::string key = mime_key(type);
  if (type == "STRING") {
    d.text = latin1_to_utf8(bytes, d.replaced_controls);
    return d;
  }
  if (type == "COMPOUND_TEXT") {
    XTextProperty prop{reinterpret_cast<unsigned char*>(bytes.data()), p.type, 8, bytes.size()};
    char** list = nullptr;
    int n = 0;
    if (Xutf8TextPropertyToTextList(x, &prop, &list, &n) < Success || !list) return std::nullopt;
    for (int i = 0; i < n; ++i) d.text += list[i];
    XFreeStringList(list);
    return d;
  }
  // A text/plain that names no charset: UTF-8 where its bytes are, Latin-1
  // (which every byte is) as the guess where not.
  if (key == "text/plain") {
    d.text = valid_utf8(bytes) ? std::move(bytes) : latin1_to_utf8(bytes, d.replaced_controls);
    return d;
  }
  // The forms that name UTF-8, and an owner answering TEXT as TEXT: UTF-8,
  // an invalid byte left for the paste to mend and say.
  if (type == "UTF8_STRING" || type == "TEXT" || key == "text/plain;charset=utf-8") {
    d.text = std::move(bytes);
    return d;
  }
  return std::nullopt;
}

// The owner's answer to the question for `target`: an answer to an earlier
// question that came late is passed over.
bool wait_for_answer(Display* x, Window w, Atom target, Deadline& deadline, XEvent& e) {
  while (wait_for(x, w, SelectionNotify, None, deadline, kQuestionWaitMs, e))
    if (e.xselection.target == target) return true;
  return false;
}

// The clipboard converted to `target` into a property of `w`: the text, or
// none when the owner refused, did not answer within the bound or sent
// more than the text bound.
std::optional<Decoded> convert_text(Display* x, Window w, Atom clipboard, Atom target, Deadline& deadline) {
  const Atom into = XInternAtom(x, "PM_CLIPBOARD_TEXT", False);
  XDeleteProperty(x, w, into);
  XConvertSelection(x, clipboard, target, into, w, CurrentTime);
  XFlush(x);
  XEvent e;
  if (!wait_for_answer(x, w, target, deadline, e) || e.xselection.property == None) return std::nullopt;
  // The owner's setting of the property came before its answer: that
  // notice is not a piece of a text sent in pieces.
  while (XCheckTypedWindowEvent(x, w, PropertyNotify, &e)) {
  }
  Property p = take_property(x, w, into, kMostTextBytes);
  if (!p.whole) return std::nullopt;
  if (atom_name(x, p.type) == "INCR") {
    // In pieces: each new value of the property is the next piece, deleting
    // it asks for another, and an empty one ends the text. Each piece that
    // comes gives a little more time; an owner that stalls has the bound.
    XFlush(x);
    Property whole;
    for (;;) {
      if (!wait_for(x, w, PropertyNotify, into, deadline, kClipboardMostWaitMs, e)) return std::nullopt;
      Property piece = take_property(x, w, into, kMostTextBytes - whole.bytes.size());
      XFlush(x);
      if (!piece.whole) return std::nullopt;
      if (piece.bytes.empty()) break;
      deadline.piece_came();
      whole.type = piece.type;
      whole.format = piece.format;
      whole.bytes += piece.bytes;
    }
    return decode_text(x, whole);
  }
  return decode_text(x, p);
}

struct Targets {
  ClipboardOffer offer = ClipboardOffer::NoAnswer;
  std::vector<Atom> text;  // the text forms offered, best first
};

Targets ask_targets(Display* x, Window w, Atom clipboard, Deadline& deadline) {
  Targets out;
  const Atom targets = XInternAtom(x, "TARGETS", False);
  const Atom into = XInternAtom(x, "PM_CLIPBOARD_TARGETS", False);
  XConvertSelection(x, clipboard, targets, into, w, CurrentTime);
  XFlush(x);
  XEvent e;
  if (!wait_for_answer(x, w, targets, deadline, e)) return out;  // no answer: NoAnswer
  if (e.xselection.property == None) {
    // An owner that answers but will not list its forms: asked for the
    // usual two, within the same bound.
    out.offer = ClipboardOffer::Text;
    out.text = {XInternAtom(x, "UTF8_STRING", False), XA_STRING};
    return out;
  }
  out.offer = ClipboardOffer::NoText;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, w, into, 0, 1024, True, XA_ATOM, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_ATOM && format == 32 && data) {
    std::vector<std::pair<int, Atom>> ranked;
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i)
      if (std::optional<int> rank = text_rank(atom_name(x, atoms[i]))) ranked.emplace_back(*rank, atoms[i]);
    // One name of each form, so that an owner listing many spellings of one
    // is asked a few times at most.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < ranked.size(); ++i)
      if (i == 0 || ranked[i].first != ranked[i - 1].first) out.text.push_back(ranked[i].second);
    if (!out.text.empty()) out.offer = ClipboardOffer::Text;
  }
  if (data) XFree(data);
  return out;
}

// Asks the clipboard's owner for its text, on a window of our own, within
// one bound.
ClipboardRead read_owner(Display* x, const ClipboardWaiting& waiting) {
  ClipboardRead r;
  const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
  if (XGetSelectionOwner(x, clipboard) == None) {
    r.offer = ClipboardOffer::NoText;
    return r;
  }
  r.owned = true;
  Deadline deadline(waiting);
  const Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(x, w, PropertyChangeMask);
  const Targets t = ask_targets(x, w, clipboard, deadline);
  r.offer = t.offer;
  for (Atom target : t.text) {
    if (deadline.over()) break;
    if (std::optional<Decoded> d = convert_text(x, w, clipboard, target, deadline)) {
      r.text = std::move(d->text);
      r.replaced_controls = d->replaced_controls;
      break;
    }
  }
  XDestroyWindow(x, w);
  return r;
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

ClipboardRead x11_clipboard_read(const ClipboardWaiting& waiting) {
  ClipboardRead r;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "x11") return r;
  Display* x = XOpenDisplay(nullptr);
  if (!x) return r;
  r = read_owner(x, waiting);
  XCloseDisplay(x);
  return r;
}

}  // namespace pm::app
