#include "ui/lib/gl_window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstring>

#include "ui/lib/fonts.h"

namespace pm::ui {

struct GlWindow::Native {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  GLuint glyph_texture = 0;
  bool backends = false;
};

Result<std::unique_ptr<GlWindow>> GlWindow::open(const GlWindowOptions& options) {
  if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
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
  glGenTextures(1, &w->native_->glyph_texture);
  glBindTexture(GL_TEXTURE_2D, w->native_->glyph_texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  set_glyph_texture_id(*w->ctx_,
                       reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(w->native_->glyph_texture)));
  return w;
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

bool GlWindow::begin_frame() {
  ImGui::SetCurrentContext(ctx_);
  SDL_GL_MakeCurrent(native_->window, native_->gl);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    if (e.type == SDL_QUIT) quit_ = true;
  }
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  return !quit_;
}

void GlWindow::end_frame() {
  ImGui::Render();
  GlyphTextureView update = take_glyph_texture_update(*ctx_);
  if (update.pixels) {
    glBindTexture(GL_TEXTURE_2D, native_->glyph_texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, update.width, update.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 update.pixels);
  }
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
