#include "app/app_window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "app/canvas_overlays.h"
#include "app/spelling_adapter.h"
#include "base/strings.h"
#include "ui/canvas/canvas_texture.h"
#include "ui/canvas/pointer/canvas_pointer.h"
#include "ui/lib/fonts.h"
#include "ui/lib/gl_window.h"
#include "ui/lib/key_events.h"

namespace pm::app {

namespace {

using ui::Key;

// The keys the interface knows, by SDL's physical key codes.
const std::vector<std::pair<Key, SDL_Scancode>>& key_table() {
  static const auto* table = [] {
    auto* t = new std::vector<std::pair<Key, SDL_Scancode>>;
    for (int i = 0; i < 26; ++i)
      t->emplace_back(static_cast<Key>(int(Key::A) + i), static_cast<SDL_Scancode>(SDL_SCANCODE_A + i));
    t->emplace_back(Key::Num0, SDL_SCANCODE_0);
    for (int i = 0; i < 9; ++i)
      t->emplace_back(static_cast<Key>(int(Key::Num1) + i), static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i));
    for (int i = 0; i < 12; ++i)
      t->emplace_back(static_cast<Key>(int(Key::F1) + i), static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i));
    for (int i = 0; i < 8; ++i)
      t->emplace_back(static_cast<Key>(int(Key::F13) + i), static_cast<SDL_Scancode>(SDL_SCANCODE_F13 + i));
    const std::pair<Key, SDL_Scancode> named[] = {
        {Key::Tab, SDL_SCANCODE_TAB},
        {Key::Return, SDL_SCANCODE_RETURN},
        {Key::Escape, SDL_SCANCODE_ESCAPE},
        {Key::Space, SDL_SCANCODE_SPACE},
        {Key::Backspace, SDL_SCANCODE_BACKSPACE},
        {Key::Delete, SDL_SCANCODE_DELETE},
        {Key::Insert, SDL_SCANCODE_INSERT},
        {Key::ArrowLeft, SDL_SCANCODE_LEFT},
        {Key::ArrowRight, SDL_SCANCODE_RIGHT},
        {Key::ArrowUp, SDL_SCANCODE_UP},
        {Key::ArrowDown, SDL_SCANCODE_DOWN},
        {Key::Home, SDL_SCANCODE_HOME},
        {Key::End, SDL_SCANCODE_END},
        {Key::PageUp, SDL_SCANCODE_PAGEUP},
        {Key::PageDown, SDL_SCANCODE_PAGEDOWN},
        {Key::Quote, SDL_SCANCODE_APOSTROPHE},
        {Key::Comma, SDL_SCANCODE_COMMA},
        {Key::Minus, SDL_SCANCODE_MINUS},
        {Key::Period, SDL_SCANCODE_PERIOD},
        {Key::Semicolon, SDL_SCANCODE_SEMICOLON},
        {Key::Equals, SDL_SCANCODE_EQUALS},
        {Key::OpenBracket, SDL_SCANCODE_LEFTBRACKET},
        {Key::Backslash, SDL_SCANCODE_BACKSLASH},
        {Key::CloseBracket, SDL_SCANCODE_RIGHTBRACKET},
        {Key::Slash, SDL_SCANCODE_SLASH},
        {Key::Backtick, SDL_SCANCODE_GRAVE},
    };
    t->insert(t->end(), std::begin(named), std::end(named));
    return t;
  }();
  return *table;
}

SDL_Scancode scancode(Key key) {
  for (const auto& [k, sc] : key_table())
    if (k == key) return sc;
  return SDL_SCANCODE_UNKNOWN;
}

std::optional<Key> key_of(SDL_Scancode sc) {
  for (const auto& [k, code] : key_table())
    if (code == sc) return k;
  return std::nullopt;
}

ui::KeyModifiers modifiers_of(Uint16 mod) {
  ui::KeyModifiers m;
  m.alt = (mod & KMOD_ALT) != 0;
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  m.command = m.ctrl;  // the command key is Ctrl here
  return m;
}

bool is_input_event(Uint32 type) {
  return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_TEXTINPUT || type == SDL_MOUSEMOTION ||
         type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP || type == SDL_MOUSEWHEEL ||
         type == SDL_WINDOWEVENT || type == SDL_DROPFILE;
}

std::string video_driver_for(const WindowOptions& options) {
  if (!options.video_driver.empty()) return options.video_driver;
  if (const char* v = std::getenv("SDL_VIDEODRIVER"); v && *v) return {};
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((display && *display) || (wayland && *wayland)) return {};
  return "offscreen";
}

}  // namespace

// The render thread's way to wake the window: cleared, under its lock, when
// the window goes, so a late repaint finds nothing.
struct RepaintTarget {
  std::mutex mu;
  AppWindow* window = nullptr;
};

struct AppWindow::Native {
  std::shared_ptr<RepaintTarget> repaint_target = std::make_shared<RepaintTarget>();
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  GLuint glyph_texture = 0;
  Uint32 wake_event = 0;
  std::atomic<bool> repaint_asked{false};
  bool backends = false;
};

Result<std::unique_ptr<AppWindow>, WindowError> AppWindow::open(const WindowOptions& options) {
  const std::string driver = video_driver_for(options);
  if (!driver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
  SDL_SetHint(SDL_HINT_APP_NAME, options.title.c_str());
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", "org.kestrova.DiveRidider", 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", "org.kestrova.DiveRidider", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const std::string name = !driver.empty() ? driver : asked && *asked ? asked : "default";
    return Err(WindowError{"the window system could not start",
                           cat("WindowSystem { driver: \"", name, "\", error: \"", SDL_GetError(), "\" }")});
  }
  std::unique_ptr<AppWindow> w(new AppWindow);
  w->native_ = std::make_unique<Native>();
  w->native_->wake_event = SDL_RegisterEvents(1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  w->native_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
  if (!w->native_->window)
    return Err(
        WindowError{"no window could be made", cat("CreateWindow { error: \"", SDL_GetError(), "\" }")});
  SDL_SetWindowMinimumSize(w->native_->window, options.min_width, options.min_height);
  w->native_->gl = SDL_GL_CreateContext(w->native_->window);
  if (!w->native_->gl)
    return Err(WindowError{"the graphics device could not be created",
                           cat("GraphicsDevice { api: \"OpenGL 3.3\", error: \"", SDL_GetError(), "\" }")});
  SDL_GL_MakeCurrent(w->native_->window, w->native_->gl);
  SDL_GL_SetSwapInterval(driver == "offscreen" ? 0 : 1);
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);

  w->ctx_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(w->ctx_);
  ImGui::GetIO().IniFilename = nullptr;
  if (!ImGui_ImplSDL2_InitForOpenGL(w->native_->window, w->native_->gl))
    return Err(
        WindowError{"the interface could not attach to its window", "ImGuiBackend { part: \"SDL2\" }"});
  if (!ImGui_ImplOpenGL3_Init("#version 330")) {
    ImGui_ImplSDL2_Shutdown();
    return Err(WindowError{"the graphics device could not be created", "ImGuiBackend { part: \"OpenGL3\" }"});
  }
  w->native_->backends = true;
  w->native_->glyph_texture = ui::create_glyph_texture(*w->ctx_);
  w->native_->repaint_target->window = w.get();
  w->canvas_ = std::make_unique<canvas::CanvasHost>();
  w->canvas_->make_texture = make_gl_canvas_texture;
  w->canvas_->max_texture_side = gl_max_texture_side();
  canvas::install_pointer_hooks(*w->canvas_);
  w->canvas_->repaint = [target = w->native_->repaint_target] {
    std::lock_guard lock(target->mu);
    if (target->window) target->window->repaint();
  };
  AppWindow* self = w.get();
  install_canvas_overlays(
      *w->canvas_,
      CanvasOverlayServices{load_inverse_selection_texture, release_inverse_selection_texture,
                            [self](std::chrono::milliseconds delay) { self->repaint_after(delay); },
                            std::make_shared<HunspellSpellChecker>()});
  w->opened_ = std::chrono::steady_clock::now();
  return w;
}

AppWindow::~AppWindow() {
  if (native_) {
    std::lock_guard lock(native_->repaint_target->mu);
    native_->repaint_target->window = nullptr;
  }
  // Its texture goes while the GL context still exists.
  if (native_ && native_->gl) SDL_GL_MakeCurrent(native_->window, native_->gl);
  canvas_.reset();
  if (ctx_) {
    ImGui::SetCurrentContext(ctx_);
    if (native_ && native_->backends) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext(ctx_);
    ImGui::SetCurrentContext(nullptr);
  }
  if (native_) {
    if (native_->glyph_texture) glDeleteTextures(1, &native_->glyph_texture);
    if (native_->gl) SDL_GL_DeleteContext(native_->gl);
    if (native_->window) SDL_DestroyWindow(native_->window);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool AppWindow::begin_frame(FrameInput& input,
                            const std::function<std::vector<ui::InputEvent>()>& extra_input) {
  ImGui::SetCurrentContext(ctx_);
  SDL_GL_MakeCurrent(native_->window, native_->gl);
  const auto now = std::chrono::steady_clock::now();
  const bool asked = native_->repaint_asked.exchange(false);
  const bool due = repaint_due_ && *repaint_due_ <= now;
  if (!continuous_ && !asked && !due && busy_frames_ <= 0 && !quit_) {
    // Idle: sleep until input, a repaint request or the next due repaint;
    // wake a few times a second all the same for the timers of the step.
    auto wait = std::chrono::milliseconds(250);
    if (repaint_due_)
      wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(*repaint_due_ - now) +
                                std::chrono::milliseconds(1));
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::max<std::int64_t>(wait.count(), 0)));
  }
  if (repaint_due_ && *repaint_due_ <= std::chrono::steady_clock::now()) repaint_due_.reset();
  input = FrameInput{};
  std::vector<ui::KeyEvent> keys;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_DROPFILE) {
      if (e.drop.file) {
        input.dropped.emplace_back(e.drop.file);
        SDL_free(e.drop.file);
      }
      busy_frames_ = 3;
      continue;
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
    // The application decides: unsaved documents are asked about first.
    if (e.type == SDL_QUIT) close_asked_ = true;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) close_asked_ = true;
    if (e.type == SDL_MOUSEMOTION) synthetic_pointer_.reset();
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
      if (auto k = key_of(e.key.keysym.scancode))
        keys.push_back(
            ui::KeyEvent{*k, e.type == SDL_KEYDOWN, e.key.repeat != 0, modifiers_of(e.key.keysym.mod)});
    }
    if (is_input_event(e.type)) busy_frames_ = 3;
  }
  ImGuiIO& io = ImGui::GetIO();
  for (int sc : release_next_) io.KeysDown[sc] = false;
  release_next_.clear();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  if (zoom_ > 0 && zoom_ != 1.0f) {
    // Points are pixels divided by the zoom factor.
    io.DisplaySize = ImVec2(io.DisplaySize.x / zoom_, io.DisplaySize.y / zoom_);
    io.DisplayFramebufferScale =
        ImVec2(io.DisplayFramebufferScale.x * zoom_, io.DisplayFramebufferScale.y * zoom_);
    if (io.MousePos.x > -FLT_MAX / 2) io.MousePos = ImVec2(io.MousePos.x / zoom_, io.MousePos.y / zoom_);
  }
  std::vector<ui::InputEvent> extra = extra_input ? extra_input() : std::vector<ui::InputEvent>{};
  if (!extra.empty()) busy_frames_ = 3;
  apply_events(extra);
  for (const auto& event : extra)
    if (const auto* k = std::get_if<ui::KeyEvent>(&event)) keys.push_back(*k);
  ui::set_frame_key_events(*ctx_, std::move(keys));
  if (synthetic_pointer_) io.MousePos = *synthetic_pointer_;
  for (int b = 0; b < 3; ++b)
    if (synthetic_buttons_[b]) io.MouseDown[b] = true;
  ImGui::NewFrame();
  input.time = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened_).count();
  input.screenshots = std::move(captured_);
  captured_.clear();
  if (busy_frames_ > 0) --busy_frames_;
  return !quit_;
}

void AppWindow::apply_events(const std::vector<ui::InputEvent>& events) {
  ImGuiIO& io = ImGui::GetIO();
  std::vector<int> pressed_now;
  auto set_mods = [&](const ui::KeyModifiers& m) {
    io.KeyCtrl = m.ctrl || m.command;
    io.KeyShift = m.shift;
    io.KeyAlt = m.alt;
  };
  for (const auto& event : events) {
    if (const auto* k = std::get_if<ui::KeyEvent>(&event)) {
      const int sc = scancode(k->key);
      if (sc == SDL_SCANCODE_UNKNOWN) continue;
      set_mods(k->modifiers);
      if (k->pressed) {
        io.KeysDown[sc] = true;
        pressed_now.push_back(sc);
      } else if (std::find(pressed_now.begin(), pressed_now.end(), sc) != pressed_now.end()) {
        // The key state has no trace of a press released in the same frame:
        // it goes up in the next one.
        release_next_.push_back(sc);
      } else {
        io.KeysDown[sc] = false;
      }
    } else if (const auto* t = std::get_if<ui::TextTyped>(&event)) {
      io.AddInputCharactersUTF8(t->text.c_str());
    } else if (const auto* m = std::get_if<ui::PointerMoved>(&event)) {
      synthetic_pointer_ = ImVec2(m->x, m->y);
    } else if (const auto* b = std::get_if<ui::PointerButton>(&event)) {
      synthetic_pointer_ = ImVec2(b->x, b->y);
      set_mods(b->modifiers);
      const int button = std::clamp(b->button, 0, 2);
      synthetic_buttons_[button] = b->pressed;
      if (!b->pressed) io.MouseDown[button] = false;
    }
  }
}

void AppWindow::end_frame(const float clear_rgba[4]) {
  ImGui::Render();
  const Uint32 flags = SDL_GetWindowFlags(native_->window);
  // A hidden or minimised window presents nothing, so it has no picture to give.
  if (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) return;
  ui::upload_glyph_texture(*ctx_, native_->glyph_texture);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(native_->window, &w, &h);
  glViewport(0, 0, w, h);
  glClearColor(clear_rgba[0], clear_rgba[1], clear_rgba[2], clear_rgba[3]);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (!capture_ids_.empty() && w > 0 && h > 0) {
    control::Image shot;
    shot.width = static_cast<std::uint32_t>(w);
    shot.height = static_cast<std::uint32_t>(h);
    const std::size_t row = std::size_t(w) * 4;
    std::vector<std::uint8_t> flipped(row * std::size_t(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    shot.rgba.resize(flipped.size());
    for (int y = 0; y < h; ++y)
      std::memcpy(shot.rgba.data() + std::size_t(y) * row, flipped.data() + std::size_t(h - 1 - y) * row,
                  row);
    // The window's picture is opaque whatever the clear colour's alpha.
    for (std::size_t i = 3; i < shot.rgba.size(); i += 4) shot.rgba[i] = 255;
    for (std::size_t i = 0; i + 1 < capture_ids_.size(); ++i) captured_.emplace_back(capture_ids_[i], shot);
    captured_.emplace_back(capture_ids_.back(), std::move(shot));
    capture_ids_.clear();
    busy_frames_ = std::max(busy_frames_, 1);
  }
  SDL_GL_SwapWindow(native_->window);
}

void AppWindow::reload_fonts() {
  ImGui::SetCurrentContext(ctx_);
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  ImGui_ImplOpenGL3_CreateFontsTexture();
}

void AppWindow::show_canvas(UiApp& ui, float top, float bottom) {
  ui.canvas_host = canvas_.get();  // for the view requests served between frames
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x, vp->Pos.y + top));
  ImGui::SetNextWindowSize(ImVec2(vp->Size.x, std::max(vp->Size.y - top - bottom, 1.0f)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                 ImGuiWindowFlags_NoScrollWithMouse;
  if (ImGui::Begin("##canvas_area", nullptr, flags)) canvas::show_canvas(ui, *canvas_);
  ImGui::End();
  ImGui::PopStyleVar(2);
}

void AppWindow::request_screenshot(std::uint64_t capture_id) {
  capture_ids_.push_back(capture_id);
  repaint();
}

void AppWindow::repaint_after(std::chrono::milliseconds delay) {
  auto due = std::chrono::steady_clock::now() + delay;
  if (!repaint_due_ || due < *repaint_due_) repaint_due_ = due;
}

void AppWindow::repaint() {
  native_->repaint_asked.store(true);
  SDL_Event e{};
  e.type = native_->wake_event;
  SDL_PushEvent(&e);
}

bool AppWindow::take_close_request() { return std::exchange(close_asked_, false); }

void AppWindow::close() {
  quit_ = true;
  repaint();
}

void AppWindow::focus() {
  SDL_RaiseWindow(native_->window);
  SDL_SetWindowInputFocus(native_->window);
}

void AppWindow::set_inner_size(float width, float height) {
  const float z = zoom_ > 0 ? zoom_ : 1.0f;
  SDL_SetWindowSize(native_->window, static_cast<int>(width * z), static_cast<int>(height * z));
  repaint();
}

void AppWindow::set_hidden(bool hidden) {
  if (hidden)
    SDL_HideWindow(native_->window);
  else
    SDL_ShowWindow(native_->window);
}

std::pair<float, float> AppWindow::inner_size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(native_->window, &w, &h);
  const float z = zoom_ > 0 ? zoom_ : 1.0f;
  return {static_cast<float>(w) / z, static_cast<float>(h) / z};
}

}  // namespace pm::app
