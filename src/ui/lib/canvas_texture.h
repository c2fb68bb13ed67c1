#pragma once
// The canvas's page image as a toolkit texture: made from a whole image,
// replaced whole or in a sub-rectangle. The window makes GL textures; tests
// give a recording implementation. Pixels handed over are straight
// (not premultiplied) RGBA, the form the toolkit's renderer blends.

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace pm {

class CanvasTexture {
 public:
  virtual ~CanvasTexture() = default;
  virtual ImTextureID id() const = 0;
  // Replaces the whole image (its size may change).
  virtual void replace(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) = 0;
  // Replaces the rectangle at (x, y); it lies inside the image.
  virtual void update(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                      const std::uint8_t* rgba) = 0;
  virtual std::uint32_t width() const = 0;
  virtual std::uint32_t height() const = 0;
};

// Makes the texture from its first image; none when the device refuses.
using CanvasTextureFactory = std::function<std::unique_ptr<CanvasTexture>(
    const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height)>;

// Textures of the current OpenGL context: linear filtering both ways,
// clamped to the edge, no mipmaps.
std::unique_ptr<CanvasTexture> make_gl_canvas_texture(const std::uint8_t* rgba, std::uint32_t width,
                                                      std::uint32_t height);
// The largest texture side of the current OpenGL context (16384 without one).
std::uint32_t gl_max_texture_side();

}  // namespace pm
