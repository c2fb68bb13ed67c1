#include "ui/lib/gl_window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

#include "ui/lib/fonts.h"

namespace pm::ui {

struct GlWindow::Native {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  GLuint glyph_texture = 0;
  bool backends = false;
  std::deque<SDL_Event> pending;  // polled, not yet given to the toolkit
};

namespace {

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

SDL_Keycode sdl_from_key(Key key) {
  int k = static_cast<int>(key);
  if (key >= Key::A && key <= Key::Z) return SDLK_a + (k - static_cast<int>(Key::A));
  if (key >= Key::Num0 && key <= Key::Num9) return SDLK_0 + (k - static_cast<int>(Key::Num0));
  if (key >= Key::F1 && key <= Key::F12) return SDLK_F1 + (k - static_cast<int>(Key::F1));
  if (key >= Key::F13 && key <= Key::F20) return SDLK_F13 + (k - static_cast<int>(Key::F13));
  for (const KeyCode& c : kKeyCodes)
    if (c.key == key) return c.sym;
  return SDLK_UNKNOWN;
}

KeyModifiers modifiers_from_sdl(Uint16 mod) {
  KeyModifiers m;
  m.alt = (mod & KMOD_ALT) != 0;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.command = m.ctrl;  // the command modifier is Ctrl here
  return m;
}

// Held input the window did not see itself: given to ImGui's state.
void feed(ImGuiIO& io, const InputEvent& event) {
  if (const auto* move = std::get_if<PointerMoved>(&event)) {
    io.MousePos = ImVec2(move->x, move->y);
  } else if (const auto* button = std::get_if<PointerButton>(&event)) {
    io.MousePos = ImVec2(button->x, button->y);
    if (button->button >= 0 && button->button < 5) io.MouseDown[button->button] = button->pressed;
  } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
    SDL_Scancode code = SDL_GetScancodeFromKey(sdl_from_key(key->key));
    if (code > SDL_SCANCODE_UNKNOWN && code < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[code] = key->pressed;
    io.KeyCtrl = key->modifiers.ctrl || key->modifiers.command;
    io.KeyShift = key->modifiers.shift;
    io.KeyAlt = key->modifiers.alt;
  } else if (const auto* text = std::get_if<TextTyped>(&event)) {
    io.AddInputCharactersUTF8(text->text.c_str());
  }
}

}  // namespace

Result<std::unique_ptr<GlWindow>> GlWindow::open(const GlWindowOptions& options) {
  if (options.offscreen)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  else if (!options.video_driver.empty())
    SDL_SetHint(SDL_HINT_VIDEODRIVER, options.video_driver.c_str());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return Err(std::string("the window system could not start: ") + SDL_GetError());
  std::unique_ptr<GlWindow> w(new GlWindow);
  w->native_ = std::make_unique<Native>();
  w->offscreen_ = options.offscreen;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.offscreen) flags |= SDL_WINDOW_HIDDEN;
  w->native_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
  if (!w->native_->window) return Err(std::string("no window could be made: ") + SDL_GetError());
  w->native_->gl = SDL_GL_CreateContext(w->native_->window);
  if (!w->native_->gl) return Err(std::string("no OpenGL 3.3 context could be made: ") + SDL_GetError());
  SDL_GL_MakeCurrent(w->native_->window, w->native_->gl);
  SDL_GL_SetSwapInterval(options.offscreen ? 0 : 1);

  ImGuiContext* previous = ImGui::GetCurrentContext();
  w->ctx_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(w->ctx_);
  ImGui::GetIO().IniFilename = nullptr;
  if (!ImGui_ImplSDL2_InitForOpenGL(w->native_->window, w->native_->gl)) {
    ImGui::SetCurrentContext(previous);
    return Err("the interface could not attach to its window");
  }
  if (!ImGui_ImplOpenGL3_Init("#version 330")) {
    ImGui_ImplSDL2_Shutdown();
    ImGui::SetCurrentContext(previous);
    return Err("the interface could not start its OpenGL renderer");
  }
  w->native_->backends = true;
  w->native_->glyph_texture = create_glyph_texture(*w->ctx_);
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

void upload_glyph_texture(ImGuiContext& ctx, unsigned texture) {
  GlyphTextureView update = take_glyph_texture_update(ctx);
  if (!update.pixels) return;
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, update.width, update.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               update.pixels);
}

GlWindow::~GlWindow() {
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
    if (native_->gl) SDL_GL_DeleteContext(native_->gl);
    if (native_->window) SDL_DestroyWindow(native_->window);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool GlWindow::begin_frame(const RawInputHook& raw_input_hook) {
  ImGui::SetCurrentContext(ctx_);
  SDL_GL_MakeCurrent(native_->window, native_->gl);
  SDL_Event polled;
  while (SDL_PollEvent(&polled)) native_->pending.push_back(polled);
  // ImGui keeps keys as a down state: a press and its release in one frame
  // would leave no trace, so the release waits for the next frame.
  RawInput raw;
  std::vector<SDL_Scancode> pressed;
  auto& pending = native_->pending;
  while (!pending.empty()) {
    const SDL_Event& e = pending.front();
    if (e.type == SDL_KEYUP &&
        std::find(pressed.begin(), pressed.end(), e.key.keysym.scancode) != pressed.end())
      break;
    if (e.type == SDL_KEYDOWN) pressed.push_back(e.key.keysym.scancode);
    ImGui_ImplSDL2_ProcessEvent(&e);
    if (e.type == SDL_QUIT) quit_ = true;
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP)
      if (std::optional<Key> key = key_from_sdl(e.key.keysym.sym))
        raw.events.push_back(
            KeyEvent{*key, e.type == SDL_KEYDOWN, e.key.repeat != 0, modifiers_from_sdl(e.key.keysym.mod)});
    pending.pop_front();
  }
  const std::size_t from_window = raw.events.size();
  if (raw_input_hook) raw_input_hook(raw);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // After the back end has read the real mouse, so held pointer events win.
  ImGuiIO& io = ImGui::GetIO();
  for (std::size_t i = from_window; i < raw.events.size(); ++i) feed(io, raw.events[i]);
  std::vector<KeyEvent> keys;
  for (const InputEvent& e : raw.events)
    if (const auto* key = std::get_if<KeyEvent>(&e)) keys.push_back(*key);
  set_frame_key_events(*ctx_, std::move(keys));
  ImGui::NewFrame();
  return !quit_;
}

bool GlWindow::has_pending_input() const { return !native_->pending.empty(); }

void GlWindow::end_frame() {
  ImGui::Render();
  upload_glyph_texture(*ctx_, native_->glyph_texture);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(native_->window, &w, &h);
  glViewport(0, 0, w, h);
  glClearColor(0.09f, 0.11f, 0.13f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (capture_) {
    shot_.width = w;
    shot_.height = h;
    shot_.rgba.assign(std::size_t(w) * std::size_t(h) * 4, 0);
    std::vector<std::uint8_t> flipped(shot_.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    std::size_t row = std::size_t(w) * 4;
    for (int y = 0; y < h; ++y)
      std::memcpy(shot_.rgba.data() + std::size_t(y) * row, flipped.data() + std::size_t(h - 1 - y) * row,
                  row);
  }
  SDL_GL_SwapWindow(native_->window);
  // Nothing shows an offscreen frame: wait for it, so that a frame's time
  // includes its drawing.
  if (offscreen_) glFinish();
}

void GlWindow::reload_fonts() {
  ImGui::SetCurrentContext(ctx_);
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  ImGui_ImplOpenGL3_CreateFontsTexture();
}

}  // namespace pm::ui
