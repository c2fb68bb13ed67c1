#include "ui/lib/gl_window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "base/strings.h"
#include "base/utf8.h"
#include "ui/lib/draw_damage.h"
#include "ui/lib/fonts.h"

namespace pm::ui {

namespace {

// How other threads ask the window for a frame. Shared with the functions
// handed out by repaint_function(), which outlive the window.
struct Wake {
  std::mutex mu;
  std::condition_variable cv;
  bool asked = false;
  bool alive = true;
  Uint32 sdl_event = 0;  // pushed to end SDL's wait; 0: nothing to push

  void request() {
    std::lock_guard lock(mu);
    if (!alive) return;
    asked = true;
    cv.notify_all();
    if (sdl_event != 0) {
      SDL_Event e{};
      e.type = sdl_event;
      SDL_PushEvent(&e);
    }
  }
  bool take() {
    std::lock_guard lock(mu);
    return std::exchange(asked, false);
  }
};

struct KeyCode {
  Key key;
  SDL_Keycode sym;
};
// clang-format off
constexpr KeyCode kKeyCodes[] = {
    {Key::Tab, SDLK_TAB}, {Key::Return, SDLK_RETURN}, {Key::Return, SDLK_KP_ENTER}, {Key::Escape, SDLK_ESCAPE},
    {Key::Space, SDLK_SPACE}, {Key::Backspace, SDLK_BACKSPACE}, {Key::Delete, SDLK_DELETE},
    {Key::Insert, SDLK_INSERT}, {Key::ArrowLeft, SDLK_LEFT}, {Key::ArrowRight, SDLK_RIGHT},
    {Key::ArrowUp, SDLK_UP}, {Key::ArrowDown, SDLK_DOWN}, {Key::Home, SDLK_HOME}, {Key::End, SDLK_END},
    {Key::PageUp, SDLK_PAGEUP}, {Key::PageDown, SDLK_PAGEDOWN}, {Key::Quote, SDLK_QUOTE},
    {Key::Comma, SDLK_COMMA}, {Key::Minus, SDLK_MINUS}, {Key::Period, SDLK_PERIOD},
    {Key::Semicolon, SDLK_SEMICOLON}, {Key::Equals, SDLK_EQUALS}, {Key::OpenBracket, SDLK_LEFTBRACKET},
    {Key::Backslash, SDLK_BACKSLASH}, {Key::CloseBracket, SDLK_RIGHTBRACKET}, {Key::Slash, SDLK_SLASH},
    {Key::Backtick, SDLK_BACKQUOTE},
};

struct KeyPlace {
  Key key;
  SDL_Scancode scancode;
};
// Where ImGui's key state keeps the named keys (the US positions).
constexpr KeyPlace kKeyPlaces[] = {
    {Key::Tab, SDL_SCANCODE_TAB}, {Key::Return, SDL_SCANCODE_RETURN}, {Key::Escape, SDL_SCANCODE_ESCAPE},
    {Key::Space, SDL_SCANCODE_SPACE}, {Key::Backspace, SDL_SCANCODE_BACKSPACE},
    {Key::Delete, SDL_SCANCODE_DELETE}, {Key::Insert, SDL_SCANCODE_INSERT},
    {Key::ArrowLeft, SDL_SCANCODE_LEFT}, {Key::ArrowRight, SDL_SCANCODE_RIGHT},
    {Key::ArrowUp, SDL_SCANCODE_UP}, {Key::ArrowDown, SDL_SCANCODE_DOWN}, {Key::Home, SDL_SCANCODE_HOME},
    {Key::End, SDL_SCANCODE_END}, {Key::PageUp, SDL_SCANCODE_PAGEUP}, {Key::PageDown, SDL_SCANCODE_PAGEDOWN},
    {Key::Quote, SDL_SCANCODE_APOSTROPHE}, {Key::Comma, SDL_SCANCODE_COMMA}, {Key::Minus, SDL_SCANCODE_MINUS},
    {Key::Period, SDL_SCANCODE_PERIOD}, {Key::Semicolon, SDL_SCANCODE_SEMICOLON},
    {Key::Equals, SDL_SCANCODE_EQUALS}, {Key::OpenBracket, SDL_SCANCODE_LEFTBRACKET},
    {Key::Backslash, SDL_SCANCODE_BACKSLASH}, {Key::CloseBracket, SDL_SCANCODE_RIGHTBRACKET},
    {Key::Slash, SDL_SCANCODE_SLASH}, {Key::Backtick, SDL_SCANCODE_GRAVE},
};
// clang-format on

std::optional<Key> key_from_sdl(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (sym - SDLK_0));
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (sym - SDLK_F1));
  if (sym >= SDLK_F13 && sym <= SDLK_F20)
    return static_cast<Key>(static_cast<int>(Key::F13) + (sym - SDLK_F13));
  for (const KeyCode& k : kKeyCodes)
    if (k.sym == sym) return k.key;
  return std::nullopt;
}

bool on_digit_row(SDL_Scancode scancode) { return scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0; }

// The punctuation keys no layout puts on its digit row, which a layout
// without their character gives at their US place ("$" for "]", ":" for "."
// on French keys). The others ("-", "'", "=") may sit on the digit row,
// where the character typed reads them.
bool read_by_place(Key key) {
  switch (key) {
    case Key::OpenBracket:
    case Key::CloseBracket:
    case Key::Period:
    case Key::Comma:
    case Key::Semicolon:
    case Key::Slash:
    case Key::Backslash:
    case Key::Backtick:
      return true;
    default:
      return false;
  }
}

// The character a named punctuation key types on a US keyboard.
SDL_Keycode us_character(Key key) {
  for (const KeyCode& k : kKeyCodes)
    if (k.key == key) return k.sym;
  return SDLK_UNKNOWN;
}

// The key a press stands for: the character the active layout gives it.
// SDL reports the digit row as digits whatever the layout types there, so
// for that row the character the press typed (`typed`, when one follows
// it) decides: on AZERTY the key that types "-" unshifted is the minus key.
// Where no named key's character comes (AZERTY "&", "é", or a digit under
// Shift), the digits keep their place, as desktop programs do. A key whose
// character names no key ("$", ":" or a dead key on French keys) is the
// punctuation key of its US place, so that shortcuts with "[", "]" or "."
// can be typed where those need AltGr or Shift.
std::optional<Key> key_of(const SDL_Keysym& ks, std::string_view typed) {
  if (on_digit_row(ks.scancode)) {
    if (typed.size() == 1 && (ks.mod & KMOD_SHIFT) == 0)
      if (std::optional<Key> key = key_from_sdl(SDL_Keycode(typed[0])); key && *key >= Key::Quote) return key;
    if (ks.scancode == SDL_SCANCODE_0) return Key::Num0;
    return static_cast<Key>(static_cast<int>(Key::Num1) + (ks.scancode - SDL_SCANCODE_1));
  }
  if (std::optional<Key> key = key_from_sdl(ks.sym)) return key;
  for (const KeyPlace& p : kKeyPlaces)
    if (p.scancode == ks.scancode && read_by_place(p.key)) return p.key;
  return std::nullopt;
}

// A chord with Ctrl and without Alt commands, it never types: X still gives
// such presses their character ("=" for Ctrl+=). Ctrl with Alt stays text:
// Windows layouts report AltGr ("@", "#", "{" on French keys) as Ctrl+Alt.
bool command_chord(Uint16 mod) { return (mod & KMOD_CTRL) != 0 && (mod & KMOD_ALT) == 0; }

// The slot of ImGui's key state for a key: ImGui reads Ctrl+A, C, V, X, Y
// and Z in its text fields at the US letter places, so letters go by symbol.
int imgui_slot(Key key) {
  const int k = static_cast<int>(key);
  if (key >= Key::A && key <= Key::Z) return SDL_SCANCODE_A + (k - static_cast<int>(Key::A));
  if (key >= Key::Num1 && key <= Key::Num9) return SDL_SCANCODE_1 + (k - static_cast<int>(Key::Num1));
  if (key == Key::Num0) return SDL_SCANCODE_0;
  if (key >= Key::F1 && key <= Key::F12) return SDL_SCANCODE_F1 + (k - static_cast<int>(Key::F1));
  if (key >= Key::F13 && key <= Key::F20) return SDL_SCANCODE_F13 + (k - static_cast<int>(Key::F13));
  for (const KeyPlace& p : kKeyPlaces)
    if (p.key == key) return p.scancode;
  return -1;
}

// The slot of a window key event; none for another symbol on a letter's
// place, which would otherwise pass for that letter.
int imgui_slot(const SDL_Keysym& ks) {
  if (ks.sym >= SDLK_a && ks.sym <= SDLK_z) return SDL_SCANCODE_A + (ks.sym - SDLK_a);
  if (ks.scancode >= SDL_SCANCODE_A && ks.scancode <= SDL_SCANCODE_Z) return -1;
  return ks.scancode;
}

// What the active layout shows on the place of a key it has no key of its
// own for; none where it has one, or where its key there has no character
// SDL can name (a dead key) and the program names none.
std::optional<std::string> layout_label_of(Key key) {
  if (!read_by_place(key) || SDL_GetScancodeFromKey(us_character(key)) != SDL_SCANCODE_UNKNOWN)
    return std::nullopt;
  const int place = imgui_slot(key);
  if (place < 0) return std::nullopt;
  const SDL_Keycode there = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(place));
  if (there <= ' ' || there == SDLK_DELETE || (there & SDLK_SCANCODE_MASK) != 0 || there > 0x10FFFF)
    return dead_key_label(place);
  return utf8::encode(static_cast<char32_t>(there));
}

// The frame just drawn into the default framebuffer, top row first (GL reads
// bottom row first).
void read_frame(Screenshot& shot, int w, int h) {
  shot.width = w;
  shot.height = h;
  std::vector<std::uint8_t> flipped(std::size_t(w) * std::size_t(h) * 4);
  shot.rgba.assign(flipped.size(), 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  const std::size_t row = std::size_t(w) * 4;
  for (int y = 0; y < h; ++y)
    std::memcpy(shot.rgba.data() + std::size_t(y) * row, flipped.data() + std::size_t(h - 1 - y) * row, row);
}

}  // namespace

KeyReading read_key_press(std::int32_t sym, int scancode, std::string_view typed, bool shift) {
  SDL_Keysym ks{};
  ks.sym = sym;
  ks.scancode = static_cast<SDL_Scancode>(scancode);
  ks.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
  return KeyReading{key_of(ks, typed), imgui_slot(ks)};
}

namespace {

KeyModifiers modifiers_from_sdl(Uint16 mod) {
  KeyModifiers m;
  m.alt = (mod & KMOD_ALT) != 0;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.command = m.ctrl;  // the command modifier is Ctrl here
  return m;
}

bool is_input_event(Uint32 type) {
  return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_TEXTINPUT || type == SDL_TEXTEDITING ||
         type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP ||
         type == SDL_MOUSEWHEEL || type == SDL_WINDOWEVENT || type == SDL_DROPFILE;
}

std::string video_driver_for(const GlWindowOptions& options) {
  if (options.offscreen) return "offscreen";
  if (!options.video_driver.empty()) return options.video_driver;
  if (const char* v = std::getenv("SDL_VIDEODRIVER"); v && *v) return {};
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((display && *display) || (wayland && *wayland)) return {};
  return "offscreen";
}

#if defined(__SANITIZE_ADDRESS__)
// The leak checker runs at exit, after the GL driver was unloaded, and then
// reports what the driver still held without a module to blame. Kept loaded
// to the end, the driver's memory stays reachable from its own globals.
void keep_gl_driver_loaded() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) -> int {
        const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        for (std::string_view part : {"_dri.so", "libEGL_mesa", "libGLX_mesa", "libgallium", "libglapi"})
          if (name.find(part) != std::string_view::npos) {
            static_cast<std::vector<std::string>*>(out)->emplace_back(name);
            break;
          }
        return 0;
      },
      &names);
  for (const std::string& name : names) (void)dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif

}  // namespace

struct GlWindow::Native {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  GLuint glyph_texture = 0;
  // Frames are drawn here and copied to the window, so that a frame that
  // draws one rectangle finds the rest of the last frame in place.
  GLuint target = 0;
  GLuint target_texture = 0;
  int target_width = 0;
  int target_height = 0;
  bool target_filled = false;
  // What the target shows: the last frame's draw lists and clear colour.
  DrawSnapshot drawn;
  float drawn_clear[4] = {0, 0, 0, 0};
  bool backends = false;
  // Drivers with input of their own wait in SDL; the others (offscreen)
  // have nothing to wait for but repaint requests and timers.
  bool waits_in_sdl = true;
  std::shared_ptr<Wake> wake = std::make_shared<Wake>();
  std::deque<SDL_Event> pending;  // polled, not yet given to the toolkit
  // The inside's place and size while not maximised, kept each frame: a
  // maximised window is remembered with the size it goes back to.
  SDL_Rect normal{};
  bool normal_known = false;
  // Copies a rectangle of the back buffer to the screen without a swap
  // (GL's window coordinates), where the window system offers it: a frame
  // that changed a few pixels sends only those. The screen holds all of the
  // last frame while `screen_whole`; a window event may have lost some of it.
  std::function<void(int, int, int, int)> present_rect;
  bool screen_whole = false;
};

namespace {

// The work area of the screen that holds the title bar of `place` (a
// stretch 64 wide and 24 high at its top), if any.
std::optional<SDL_Rect> screen_holding_title(const WindowPlace& place) {
  const SDL_Rect title{place.x, place.y, std::max(place.width, 64), 24};
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_Rect usable{}, meet{};
    if (SDL_GetDisplayUsableBounds(i, &usable) != 0 || usable.w <= 0 || usable.h <= 0) continue;
    if (SDL_IntersectRect(&title, &usable, &meet) && meet.w >= 64 && meet.h >= 24) return usable;
  }
  return std::nullopt;
}

// GLX's copy of a back-buffer rectangle to the window (its pixels go to
// the X server, not the whole window's), when the window's context is a GLX
// one that offers it. Looked up by name, without the X headers.
std::function<void(int, int, int, int)> glx_present_rect() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "x11" ||
      SDL_GetHintBoolean("SDL_VIDEO_X11_FORCE_EGL", SDL_FALSE) ||
      SDL_GetHintBoolean("SDL_VIDEO_FORCE_EGL", SDL_FALSE))
    return {};
  using CurrentDisplay = void* (*)();
  using CurrentContext = void* (*)();
  using CurrentDrawable = unsigned long (*)();
  using QueryContext = int (*)(void*, void*, int, int*);
  using QueryExtensions = const char* (*)(void*, int);
  using CopySubBuffer = void (*)(void*, unsigned long, int, int, int, int);
  const auto display_of = reinterpret_cast<CurrentDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
  const auto context_of = reinterpret_cast<CurrentContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
  const auto drawable_of = reinterpret_cast<CurrentDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
  const auto query_context = reinterpret_cast<QueryContext>(SDL_GL_GetProcAddress("glXQueryContext"));
  const auto extensions =
      reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  const auto copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
  if (!display_of || !context_of || !drawable_of || !query_context || !extensions || !copy) return {};
  void* display = display_of();
  void* context = context_of();
  const unsigned long drawable = drawable_of();
  constexpr int kGlxScreen = 0x800C;
  int screen = 0;
  if (!display || !context || !drawable || query_context(display, context, kGlxScreen, &screen) != 0)
    return {};
  const char* list = extensions(display, screen);
  bool offered = false;
  for (std::string_view rest = list ? list : ""; !rest.empty() && !offered;) {
    const std::size_t end = std::min(rest.find(' '), rest.size());
    offered = rest.substr(0, end) == "GLX_MESA_copy_sub_buffer";
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  if (!offered) return {};
  return [copy, display, drawable](int x, int y, int w, int h) { copy(display, drawable, x, y, w, h); };
}

}  // namespace

Result<std::unique_ptr<GlWindow>, WindowError> GlWindow::open(const GlWindowOptions& options) {
  const std::string driver = video_driver_for(options);
  if (!driver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
  SDL_SetHint(SDL_HINT_APP_NAME, options.title.c_str());
  // The close button then arrives as the window's own close event only, and
  // SDL's quit event means a signal asked the process to end.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (!options.window_class.empty()) {
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", options.window_class.c_str(), 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.window_class.c_str(), 0);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const std::string name = !driver.empty() ? driver : asked && *asked ? asked : "default";
    return Err(WindowError{"the window system could not start",
                           cat("WindowSystem { driver: \"", name, "\", error: \"", SDL_GetError(), "\" }")});
  }
  std::unique_ptr<GlWindow> w(new GlWindow);
  w->native_ = std::make_unique<Native>();
  w->offscreen_ = options.offscreen;
  const char* current = SDL_GetCurrentVideoDriver();
  const std::string_view running = current ? current : "";
  w->native_->waits_in_sdl = running != "offscreen" && running != "dummy";
  w->native_->wake->sdl_event = SDL_RegisterEvents(1);
  if (w->native_->wake->sdl_event == Uint32(-1)) w->native_->wake->sdl_event = 0;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.offscreen) flags |= SDL_WINDOW_HIDDEN;
  // Under a window manager the window opens within the work area, with room
  // for the frame's title bar: at the screen's full size its bottom (the
  // status bar) would lie off the screen.
  // The window manager places the frame where asked, so the frame, not the
  // window alone, is centred.
  int width = options.width, height = options.height;
  int x = int(SDL_WINDOWPOS_CENTERED), y = int(SDL_WINDOWPOS_CENTERED);
  SDL_Rect usable{};
  if (w->native_->waits_in_sdl && !options.offscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
      usable.w > 0 && usable.h > 0) {
    constexpr int kFrameRoom = 48;
    width = std::min(width, std::max(usable.w - kFrameRoom / 4, options.min_width));
    height = std::min(height, std::max(usable.h - kFrameRoom, options.min_height));
    x = usable.x + std::max(0, (usable.w - width) / 2);
    y = usable.y + std::max(0, (usable.h - height - kFrameRoom) / 2);
    if (options.place && options.place->width > 0 && options.place->height > 0) {
      if (const std::optional<SDL_Rect> screen = screen_holding_title(*options.place)) {
        width = std::clamp(options.place->width, options.min_width,
                           std::max(screen->w - kFrameRoom / 4, options.min_width));
        height = std::clamp(options.place->height, options.min_height,
                            std::max(screen->h - kFrameRoom, options.min_height));
        x = options.place->x;
        y = options.place->y;
        if (options.place->maximized) flags |= SDL_WINDOW_MAXIMIZED;
      }
    }
  }
  w->native_->window = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
  if (!w->native_->window)
    return Err(
        WindowError{"no window could be made", cat("CreateWindow { error: \"", SDL_GetError(), "\" }")});
  if (options.min_width > 0 || options.min_height > 0)
    SDL_SetWindowMinimumSize(w->native_->window, options.min_width, options.min_height);
  w->native_->gl = SDL_GL_CreateContext(w->native_->window);
  if (!w->native_->gl)
    return Err(WindowError{"the graphics device could not be created",
                           cat("GraphicsDevice { api: \"OpenGL 3.3\", error: \"", SDL_GetError(), "\" }")});
  SDL_GL_MakeCurrent(w->native_->window, w->native_->gl);
  SDL_GL_SetSwapInterval(running == "offscreen" ? 0 : 1);
  w->native_->present_rect = glx_present_rect();
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
#if defined(__SANITIZE_ADDRESS__)
  keep_gl_driver_loaded();
#endif

  ImGuiContext* previous = ImGui::GetCurrentContext();
  w->ctx_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(w->ctx_);
  ImGui::GetIO().IniFilename = nullptr;
  if (!ImGui_ImplSDL2_InitForOpenGL(w->native_->window, w->native_->gl)) {
    ImGui::SetCurrentContext(previous);
    return Err(
        WindowError{"the interface could not attach to its window", "ImGuiBackend { part: \"SDL2\" }"});
  }
  if (!ImGui_ImplOpenGL3_Init("#version 330")) {
    ImGui_ImplSDL2_Shutdown();
    ImGui::SetCurrentContext(previous);
    return Err(WindowError{"the graphics device could not be created", "ImGuiBackend { part: \"OpenGL3\" }"});
  }
  w->native_->backends = true;
  set_layout_key_labels(layout_label_of);
  w->native_->glyph_texture = create_glyph_texture(*w->ctx_);
  w->opened_ = std::chrono::steady_clock::now();
  return w;
}

unsigned create_glyph_texture(ImGuiContext& ctx) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  set_glyph_texture_id(ctx, reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)));
  return texture;
}

bool upload_glyph_texture(ImGuiContext& ctx, unsigned texture) {
  GlyphTextureView update = take_glyph_texture_update(ctx);
  if (!update.pixels) return false;
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, update.width, update.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               update.pixels);
  return true;
}

GlWindow::~GlWindow() {
  if (native_ && native_->backends) set_layout_key_labels(nullptr);
  if (native_) {
    std::lock_guard lock(native_->wake->mu);
    native_->wake->alive = false;
  }
  if (native_ && native_->gl) SDL_GL_MakeCurrent(native_->window, native_->gl);
  if (progress_ctx_) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(progress_ctx_);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(progress_ctx_);
    ImGui::SetCurrentContext(previous == progress_ctx_ ? nullptr : previous);
  }
  if (ctx_) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(ctx_);
    if (native_ && native_->backends) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext(ctx_);
    ImGui::SetCurrentContext(previous == ctx_ ? nullptr : previous);
  }
  if (native_) {
    if (native_->glyph_texture) glDeleteTextures(1, &native_->glyph_texture);
    if (native_->target) glDeleteFramebuffers(1, &native_->target);
    if (native_->target_texture) glDeleteTextures(1, &native_->target_texture);
    if (native_->gl) SDL_GL_DeleteContext(native_->gl);
    if (native_->window) SDL_DestroyWindow(native_->window);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void GlWindow::wait_for_frame() {
  using clock = std::chrono::steady_clock;
  if (continuous_ || quit_ || busy_frames_ > 0 || !native_->pending.empty() || capture_ || capture_once_)
    return;
  Wake& wake = *native_->wake;
  // SDL turns SIGTERM and SIGINT into a quit event only when events are
  // pumped, and the signal may land on another thread than this one: the
  // wait is cut into slices that pump and look for that quit, so a signal to
  // end is answered within a slice, not at the next due repaint.
  constexpr auto kQuitSlice = std::chrono::milliseconds(250);
  for (;;) {
    const auto now = clock::now();
    std::optional<clock::time_point> due = repaint_due_;
    if (partial_due_ && (!due || *partial_due_ < *due)) due = partial_due_;
    if (due && *due <= now) return;
    const clock::time_point until = due ? std::min(*due, now + kQuitSlice) : now + kQuitSlice;
    if (native_->waits_in_sdl) {
      {
        std::lock_guard lock(wake.mu);
        if (wake.asked) return;
      }
      const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()) + 1;
      if (SDL_WaitEventTimeout(nullptr, ms) == 1) return;
    } else {
      std::unique_lock lock(wake.mu);
      wake.cv.wait_until(lock, until, [&] { return wake.asked; });
      if (wake.asked) return;
    }
    SDL_PumpEvents();
    if (SDL_HasEvent(SDL_QUIT)) return;
  }
}

bool GlWindow::begin_frame(const RawInputHook& raw_input_hook) {
  using clock = std::chrono::steady_clock;
  ImGui::SetCurrentContext(ctx_);
  wait_for_frame();
  SDL_GL_MakeCurrent(native_->window, native_->gl);
  if ((SDL_GetWindowFlags(native_->window) &
       (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN)) == 0) {
    SDL_GetWindowPosition(native_->window, &native_->normal.x, &native_->normal.y);
    SDL_GetWindowSize(native_->window, &native_->normal.w, &native_->normal.h);
    native_->normal_known = true;
  }
  const auto now = clock::now();
  bool full = native_->wake->take() || continuous_ || busy_frames_ > 0;
  if (repaint_due_ && *repaint_due_ <= now) {
    repaint_due_.reset();
    full = true;
  }
  std::optional<PointRect> partial;
  if (partial_due_ && *partial_due_ <= now) {
    partial_due_.reset();
    partial = partial_rect_;
    partial_rect_.reset();
  }
  SDL_Event polled;
  while (SDL_PollEvent(&polled)) native_->pending.push_back(polled);
  // ImGui keeps keys and buttons as a down state: a press and its release in
  // one frame would leave no trace (nor would two clicks in one frame be a
  // double click), so a key's release, and a button's second change, wait
  // for the next frame. So does motion after a button's change: the press
  // lands where the button went down, not where the pointer went after.
  RawInput raw;
  std::vector<SDL_Scancode> pressed;
  bool button_changed[3] = {false, false, false};
  bool input = false;
  auto& pending = native_->pending;
  ImGuiIO& io = ImGui::GetIO();
  while (!pending.empty()) {
    SDL_Event& e = pending.front();
    if (e.type == SDL_KEYUP &&
        std::find(pressed.begin(), pressed.end(), e.key.keysym.scancode) != pressed.end())
      break;
    if (e.type == SDL_MOUSEMOTION && (button_changed[0] || button_changed[1] || button_changed[2])) break;
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
      const int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                    : e.button.button == SDL_BUTTON_RIGHT  ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : -1;
      if (b >= 0) {
        if (button_changed[b]) break;
        button_changed[b] = true;
        buttons_down_[b] = e.type == SDL_MOUSEBUTTONDOWN;
        pointer_ = ImVec2(float(e.button.x), float(e.button.y));
        held_pointer_.reset();
      }
    }
    if (is_input_event(e.type)) input = true;
    if (e.type == SDL_DROPFILE) {
      if (e.drop.file) {
        dropped_.emplace_back(e.drop.file);
        SDL_free(e.drop.file);
      }
    } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
      const bool down = e.type == SDL_KEYDOWN;
      if (down) pressed.push_back(e.key.keysym.scancode);
      if (const int slot = imgui_slot(e.key.keysym); slot >= 0 && slot < IM_ARRAYSIZE(io.KeysDown))
        io.KeysDown[slot] = down;
      // The key's own modifiers: by now SDL's state holds those of the
      // frame's last event (a Ctrl released within the frame is up already).
      const auto mod = static_cast<SDL_Keymod>(e.key.keysym.mod);
      io.KeyShift = (mod & KMOD_SHIFT) != 0;
      io.KeyCtrl = (mod & KMOD_CTRL) != 0;
      io.KeyAlt = (mod & KMOD_ALT) != 0;
      io.KeySuper = (mod & KMOD_GUI) != 0;
      // The text the press types comes as the next event; a command
      // chord's is dropped.
      std::string typed;
      if (down && pending.size() > 1 && pending[1].type == SDL_TEXTINPUT) typed = pending[1].text.text;
      drop_text_ = !typed.empty() && command_chord(e.key.keysym.mod);
      if (std::optional<Key> key = key_of(e.key.keysym, typed))
        raw.events.push_back(KeyEvent{*key, down, e.key.repeat != 0, modifiers_from_sdl(e.key.keysym.mod),
                                      drop_text_ ? std::string() : std::move(typed)});
    } else if (e.type == SDL_TEXTINPUT && std::exchange(drop_text_, false)) {
      // The character of a command chord: not text.
    } else {
      if (e.type == SDL_QUIT) terminate_requested_ = true;
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) close_requested_ = true;
      // Shown, exposed, resized, restored: the screen may have lost pixels
      // the next frame would not send.
      if (e.type == SDL_WINDOWEVENT) native_->screen_whole = false;
      // The pointer follows the window's motion events whether or not the
      // window has the keyboard or a button is held.
      if (e.type == SDL_MOUSEMOTION) {
        pointer_ = ImVec2(float(e.motion.x), float(e.motion.y));
        held_pointer_.reset();
      }
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_LEAVE &&
          SDL_GetMouseState(nullptr, nullptr) == 0)
        pointer_ = ImVec2(-FLT_MAX, -FLT_MAX);
      ImGui_ImplSDL2_ProcessEvent(&e);
    }
    pending.pop_front();
  }
  const std::size_t from_window = raw.events.size();
  if (raw_input_hook) raw_input_hook(raw);
  if (raw.events.size() > from_window) input = true;
  if (input) {
    busy_frames_ = 3;
    full = true;
  }
  for (int slot : release_next_) io.KeysDown[slot] = false;
  release_next_.clear();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  if (pointer_) io.MousePos = *pointer_;
  // The buttons as the events so far left them, not as they are by now.
  for (int b = 0; b < 3; ++b) io.MouseDown[b] = buttons_down_[b];
  if (zoom_ > 0 && zoom_ != 1.0f) {
    io.DisplaySize = ImVec2(io.DisplaySize.x / zoom_, io.DisplaySize.y / zoom_);
    io.DisplayFramebufferScale =
        ImVec2(io.DisplayFramebufferScale.x * zoom_, io.DisplayFramebufferScale.y * zoom_);
    if (io.MousePos.x > -FLT_MAX / 2) io.MousePos = ImVec2(io.MousePos.x / zoom_, io.MousePos.y / zoom_);
  }
  // After the back end has read the real mouse, so held pointer events win.
  apply_held_events(
      std::vector<InputEvent>(raw.events.begin() + std::ptrdiff_t(from_window), raw.events.end()));
  if (held_pointer_) io.MousePos = *held_pointer_;
  for (int b = 0; b < 3; ++b)
    if (held_buttons_[b]) io.MouseDown[b] = true;
  std::vector<KeyEvent> keys;
  for (const InputEvent& e : raw.events)
    if (const auto* key = std::get_if<KeyEvent>(&e)) keys.push_back(*key);
  set_frame_key_events(*ctx_, std::move(keys));
  frame_clip_ = !full && partial ? partial : std::nullopt;
  ImGui::NewFrame();
  if (busy_frames_ > 0) --busy_frames_;
  return !quit_;
}

void GlWindow::apply_held_events(const std::vector<InputEvent>& events) {
  ImGuiIO& io = ImGui::GetIO();
  std::vector<int> pressed_now;
  auto set_mods = [&](const KeyModifiers& m) {
    io.KeyCtrl = m.ctrl || m.command;
    io.KeyShift = m.shift;
    io.KeyAlt = m.alt;
  };
  for (const InputEvent& event : events) {
    if (const auto* k = std::get_if<KeyEvent>(&event)) {
      set_mods(k->modifiers);
      const int slot = imgui_slot(k->key);
      if (slot < 0 || slot >= IM_ARRAYSIZE(io.KeysDown)) continue;
      if (k->pressed) {
        io.KeysDown[slot] = true;
        pressed_now.push_back(slot);
      } else if (std::find(pressed_now.begin(), pressed_now.end(), slot) != pressed_now.end()) {
        // The key state has no trace of a press released in the same frame:
        // it goes up in the next one.
        release_next_.push_back(slot);
      } else {
        io.KeysDown[slot] = false;
      }
    } else if (const auto* t = std::get_if<TextTyped>(&event)) {
      io.AddInputCharactersUTF8(t->text.c_str());
    } else if (const auto* m = std::get_if<PointerMoved>(&event)) {
      held_pointer_ = ImVec2(m->x, m->y);
    } else if (const auto* b = std::get_if<PointerButton>(&event)) {
      held_pointer_ = ImVec2(b->x, b->y);
      set_mods(b->modifiers);
      const int button = std::clamp(b->button, 0, 2);
      held_buttons_[button] = b->pressed;
      if (!b->pressed) io.MouseDown[button] = false;
    }
  }
}

bool GlWindow::has_pending_input() const { return !native_->pending.empty(); }

void GlWindow::end_frame() {
  static constexpr float kClear[4] = {0.09f, 0.11f, 0.13f, 1.0f};
  end_frame(kClear);
}

void GlWindow::end_frame(const float clear_rgba[4]) {
  ImGui::Render();
  presented_ = false;
  const Uint32 flags = SDL_GetWindowFlags(native_->window);
  // A hidden or minimised window presents nothing, so it has no picture to
  // give; an offscreen one is hidden from the start and draws all the same.
  if (hidden_ || (flags & SDL_WINDOW_MINIMIZED) || ((flags & SDL_WINDOW_HIDDEN) && !offscreen_)) {
    capture_once_ = false;
    return;
  }
  render(clear_rgba);
  presented_ = true;
  // While a text field has the keyboard, its caret blinks; while a button is
  // held, presses that last (a tool's flyout) need frames without motion.
  if (ImGui::GetIO().WantTextInput) repaint_after(std::chrono::milliseconds(500));
  if (ImGui::IsAnyMouseDown()) repaint_after(std::chrono::milliseconds(50));
}

void GlWindow::render(const float clear_rgba[4]) {
  Native& n = *native_;
  if (upload_glyph_texture(*ctx_, n.glyph_texture)) n.drawn.valid = false;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(n.window, &w, &h);
  if (w <= 0 || h <= 0) return;
  if (!n.target || n.target_width != w || n.target_height != h) {
    if (!n.target) glGenFramebuffers(1, &n.target);
    if (!n.target_texture) glGenTextures(1, &n.target_texture);
    glBindTexture(GL_TEXTURE_2D, n.target_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, n.target);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, n.target_texture, 0);
    n.target_width = w;
    n.target_height = h;
    n.target_filled = false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, n.target);
  ImDrawData* data = ImGui::GetDrawData();
  // Only what differs from the frame the target holds is drawn: the draw
  // lists compared with the last frame's, and the texels uploaded since.
  DrawSnapshot now = snapshot_draw_data(*data);
  const std::vector<TextureChange> textures = take_texture_changes();
  std::optional<PointRect> damage;
  if (n.target_filled && std::equal(clear_rgba, clear_rgba + 4, n.drawn_clear))
    damage = draw_damage(n.drawn, now, textures);
  if (damage && frame_clip_)
    damage = damage->z > damage->x
                 ? PointRect(std::min(damage->x, frame_clip_->x), std::min(damage->y, frame_clip_->y),
                             std::max(damage->z, frame_clip_->z), std::max(damage->w, frame_clip_->w))
                 : *frame_clip_;
  n.drawn = std::move(now);
  std::copy(clear_rgba, clear_rgba + 4, n.drawn_clear);
  // Only the damaged pixels change: every command is clipped to them, as
  // the back end will scissor it, and the clear too, so the rest of the
  // last frame stays.
  const std::optional<PixelRect> pixels = damage ? clip_to_damage(*data, *damage) : std::nullopt;
  const bool partial = pixels.has_value();
  const PixelRect rect = pixels.value_or(PixelRect{0, 0, w, h});
  const int fb_height = int(data->DisplaySize.y * data->FramebufferScale.y);  // as the back end has it
  glViewport(0, 0, w, h);
  glClearColor(clear_rgba[0], clear_rgba[1], clear_rgba[2], clear_rgba[3]);
  if (partial) {
    if (!rect.empty()) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(rect.x0, fb_height - rect.y1, rect.x1 - rect.x0, rect.y1 - rect.y0);
      glClear(GL_COLOR_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
    }
    ++partial_frames_;
  } else {
    glClear(GL_COLOR_BUFFER_BIT);
    ++full_frames_;
  }
  last_frame_pixels_ = rect.area();
  drawn_pixels_ += last_frame_pixels_;
  if (!rect.empty()) ImGui_ImplOpenGL3_RenderDrawData(data);
  n.target_filled = true;
  if (capture_ || capture_once_) {
    capture_once_ = false;
    read_frame(shot_, w, h);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, n.target);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  const bool rect_alone = partial && n.present_rect && n.screen_whole;
  last_frame_sent_pixels_ = rect_alone ? rect.area() : std::uint64_t(w) * std::uint64_t(h);
  if (rect_alone) {
    // The back buffer may hold an older frame elsewhere: only the damaged
    // pixels go into it and from it to the screen.
    if (!rect.empty()) {
      const int x0 = rect.x0, x1 = rect.x1, y0 = fb_height - rect.y1, y1 = fb_height - rect.y0;
      glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      n.present_rect(x0, y0, x1 - x0, y1 - y0);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
  } else {
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(n.window);
    n.screen_whole = true;
  }
  // Nothing shows an offscreen frame: wait for it, so that a frame's time
  // includes its drawing.
  if (offscreen_) glFinish();
}

bool GlWindow::show_progress(std::string_view title, float fraction, std::string_view detail,
                             std::string_view stop, ProgressInput input) {
  Native& n = *native_;
  const Uint32 flags = SDL_GetWindowFlags(n.window);
  if (hidden_ || (flags & SDL_WINDOW_MINIMIZED) || ((flags & SDL_WINDOW_HIDDEN) && !offscreen_)) {
    SDL_PumpEvents();
    return true;
  }
  ImGuiContext* previous = ImGui::GetCurrentContext();
  // The two contexts share the font atlas, and the progress back end gives
  // it a texture of its own: the interface's texture is given back after,
  // as a frame of the interface may be half drawn under a wait (a text
  // field's paste) and its draw list holds the texture it began with.
  ImGui::SetCurrentContext(ctx_);
  ImFontAtlas* const shared_fonts = ImGui::GetIO().Fonts;
  const ImTextureID interface_texture = shared_fonts->TexID;
  if (!progress_ctx_) {
    ImFontAtlas* fonts = shared_fonts;
    const ImGuiStyle style = ImGui::GetStyle();
    progress_ctx_ = ImGui::CreateContext(fonts);
    ImGui::SetCurrentContext(progress_ctx_);
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetStyle() = style;
    if (!ImGui_ImplSDL2_InitForOpenGL(n.window, n.gl) || !ImGui_ImplOpenGL3_Init("#version 330")) {
      shared_fonts->SetTexID(interface_texture);
      ImGui::SetCurrentContext(previous);
      return true;
    }
  }
  ImGui::SetCurrentContext(progress_ctx_);
  ImGuiIO& io = ImGui::GetIO();
  bool go_on = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    const bool press = e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT || e.type == SDL_TEXTEDITING ||
                       e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEWHEEL;
    bool stops = false;
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) stops = true;
    // Frames come only between steps of the work, seconds apart: a press
    // on Stop is taken at once, as its release may come only after the
    // last frame.
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
      const float scale = zoom_ > 0 ? zoom_ : 1.0f;
      const float x = static_cast<float>(e.button.x) / scale, y = static_cast<float>(e.button.y) / scale;
      if (x >= progress_stop_[0] && x < progress_stop_[2] && y >= progress_stop_[1] && y < progress_stop_[3])
        stops = true;
    }
    if (stops) go_on = false;
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
      go_on = false;
    // A kept press is the interface's, not this window's: the progress
    // window sees only what stops it.
    const bool kept = press && input == ProgressInput::Kept && !stops;
    if (!kept) ImGui_ImplSDL2_ProcessEvent(&e);
    if (!press || kept) n.pending.push_back(e);
  }
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  if (zoom_ > 0 && zoom_ != 1.0f) {
    io.DisplaySize = ImVec2(io.DisplaySize.x / zoom_, io.DisplaySize.y / zoom_);
    io.DisplayFramebufferScale =
        ImVec2(io.DisplayFramebufferScale.x * zoom_, io.DisplayFramebufferScale.y * zoom_);
    if (io.MousePos.x > -FLT_MAX / 2) io.MousePos = ImVec2(io.MousePos.x / zoom_, io.MousePos.y / zoom_);
  }
  ImGui::NewFrame();
  ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), io.DisplaySize, IM_COL32(0, 0, 0, 110));
  const float width = std::min(io.DisplaySize.x - 40.0f, 28.0f * ImGui::GetFontSize());
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y / 2), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  // A size of its own: a window that fits itself to its content is hidden
  // in its first frame, and each progress frame may be the only one.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float height = 2 * style.WindowPadding.y + ImGui::GetTextLineHeightWithSpacing() +
                       ImGui::GetFrameHeightWithSpacing() + ImGui::GetFrameHeight();
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::Begin("##progress", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  ImGui::TextUnformatted(title.data(), title.data() + title.size());
  const std::string shown(detail);
  ImGui::ProgressBar(std::clamp(fraction, 0.0f, 1.0f), ImVec2(-1, 0), shown.c_str());
  const std::string label(stop);
  const float button = ImGui::CalcTextSize(label.c_str()).x + 2 * style.FramePadding.x;
  ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - button);
  if (ImGui::Button(label.c_str())) go_on = false;
  const ImVec2 stop_min = ImGui::GetItemRectMin(), stop_max = ImGui::GetItemRectMax();
  progress_stop_[0] = stop_min.x;
  progress_stop_[1] = stop_min.y;
  progress_stop_[2] = stop_max.x;
  progress_stop_[3] = stop_max.y;
  ImGui::End();
  ImGui::Render();

  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(n.window, &w, &h);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  if (n.target_filled && n.target_width == w && n.target_height == h) {
    // The interface as last drawn stays under the progress.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, n.target);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  } else {
    glClearColor(0.09f, 0.11f, 0.13f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (capture_ || capture_once_) {
    read_frame(shot_, w, h);
  }
  SDL_GL_SwapWindow(n.window);
  if (offscreen_) glFinish();
  // The next interface frame sends the whole window again.
  n.screen_whole = false;
  shared_fonts->SetTexID(interface_texture);
  ImGui::SetCurrentContext(previous);
  return go_on;
}

void GlWindow::reload_fonts() {
  ImGui::SetCurrentContext(ctx_);
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  ImGui_ImplOpenGL3_CreateFontsTexture();
  if (native_) native_->drawn.valid = false;
}

std::vector<std::string> GlWindow::take_dropped_files() { return std::exchange(dropped_, {}); }

bool GlWindow::take_close_request() { return std::exchange(close_requested_, false); }

bool GlWindow::take_terminate_request() { return std::exchange(terminate_requested_, false); }

double GlWindow::time() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened_).count();
}

void GlWindow::repaint() { native_->wake->request(); }

void GlWindow::repaint_after(std::chrono::milliseconds delay) {
  const auto due = std::chrono::steady_clock::now() + delay;
  if (!repaint_due_ || due < *repaint_due_) repaint_due_ = due;
}

void GlWindow::repaint_rect_after(std::chrono::milliseconds delay, PointRect rect) {
  const auto due = std::chrono::steady_clock::now() + delay;
  if (!partial_due_ || due < *partial_due_) partial_due_ = due;
  if (partial_rect_)
    rect = PointRect(std::min(rect.x, partial_rect_->x), std::min(rect.y, partial_rect_->y),
                     std::max(rect.z, partial_rect_->z), std::max(rect.w, partial_rect_->w));
  partial_rect_ = rect;
}

std::function<void()> GlWindow::repaint_function() const {
  return [wake = native_->wake] { wake->request(); };
}

void GlWindow::set_hidden(bool hidden) {
  hidden_ = hidden;
  if (hidden)
    SDL_HideWindow(native_->window);
  else
    SDL_ShowWindow(native_->window);
}

void GlWindow::close() {
  quit_ = true;
  repaint();
}

void GlWindow::focus() {
  SDL_RaiseWindow(native_->window);
  SDL_SetWindowInputFocus(native_->window);
}

void GlWindow::set_inner_size(float width, float height) {
  const float z = zoom_ > 0 ? zoom_ : 1.0f;
  SDL_SetWindowSize(native_->window, static_cast<int>(width * z), static_cast<int>(height * z));
  repaint();
}

std::optional<WindowPlace> GlWindow::place() const {
  if (offscreen_ || !native_->waits_in_sdl) return std::nullopt;
  const Uint32 flags = SDL_GetWindowFlags(native_->window);
  const bool maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
  SDL_Rect inside = native_->normal;
  if (!native_->normal_known || (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) == 0) {
    SDL_GetWindowPosition(native_->window, &inside.x, &inside.y);
    SDL_GetWindowSize(native_->window, &inside.w, &inside.h);
  }
  // The window manager puts the frame where the window is asked to be: the
  // frame's corner is what goes back.
  int top = 0, left = 0;
  if (SDL_GetWindowBordersSize(native_->window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  return WindowPlace{inside.x - left, inside.y - top, inside.w, inside.h, maximized};
}

std::pair<float, float> GlWindow::inner_size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(native_->window, &w, &h);
  const float z = zoom_ > 0 ? zoom_ : 1.0f;
  return {static_cast<float>(w) / z, static_cast<float>(h) / z};
}

}  // namespace pm::ui
