#include <cstdint>
#include <memory>

#include "ui/lib/canvas_texture.h"
#include "ui/lib/draw_damage.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

namespace pm {

namespace {

class GlCanvasTexture final : public CanvasTexture {
 public:
  // A name given again after another texture had it shows other pixels.
  GlCanvasTexture(GLuint name, std::uint32_t w, std::uint32_t h) : name_(name), width_(w), height_(h) {
    ui::note_texture_change(id());
  }
  ~GlCanvasTexture() override { glDeleteTextures(1, &name_); }
  GlCanvasTexture(const GlCanvasTexture&) = delete;
  GlCanvasTexture& operator=(const GlCanvasTexture&) = delete;

  ImTextureID id() const override {
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(name_));
  }
  void replace(const std::uint8_t* rgba, std::uint32_t w, std::uint32_t h) override {
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (w == width_ && h == height_)
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    width_ = w;
    height_ = h;
    ui::note_texture_change(id());
  }
  void update(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
              const std::uint8_t* rgba) override {
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x), GLint(y), GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE,
                    rgba);
    ui::note_texture_change(id(), x, y, w, h, width_, height_);
  }
  std::uint32_t width() const override { return width_; }
  std::uint32_t height() const override { return height_; }

 private:
  GLuint name_;
  std::uint32_t width_, height_;
};

}  // namespace

std::unique_ptr<CanvasTexture> make_gl_canvas_texture(const std::uint8_t* rgba, std::uint32_t width,
                                                      std::uint32_t height) {
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return nullptr;
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba);
  return std::make_unique<GlCanvasTexture>(name, width, height);
}

std::uint32_t gl_max_texture_side() {
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  return side > 0 ? std::uint32_t(side) : 16384;
}

}  // namespace pm
