#pragma once
// What changed on screen between two frames, found from what the toolkit
// drew: the frames' draw lists compared triangle by triangle, and the
// textures whose pixels changed in between (a typed key patches a few
// hundred pixels of the canvas image, which the draw lists do not show). A
// frame whose picture differs only inside that rectangle draws only it, and
// the software GL driver fills a key's worth of pixels instead of the window.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pm::ui {

// One frame's draw lists as they were handed to the renderer.
struct DrawSnapshot {
  struct Command {
    ImVec4 clip;
    ImTextureID texture = nullptr;
    unsigned elements = 0, indexOffset = 0, vertexOffset = 0;
    bool callback = false;
  };
  struct List {
    std::string owner;
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
    std::vector<Command> commands;
  };
  std::vector<List> lists;
  ImVec2 displayPos, displaySize, framebufferScale;
  bool valid = false;
};

DrawSnapshot snapshot_draw_data(const ImDrawData& data);

// A texture whose pixels changed: the texel rectangle [x0, x1) × [y0, y1)
// of a width × height image, or all of it.
struct TextureChange {
  ImTextureID texture = nullptr;
  bool whole = true;
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, width = 0, height = 0;
};

// Recorded where pixels are uploaded (the interface thread), taken by the
// window once a frame.
void note_texture_change(ImTextureID texture);
void note_texture_change(ImTextureID texture, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                         std::uint32_t h, std::uint32_t width, std::uint32_t height);
std::vector<TextureChange> take_texture_changes();

// The damaged rectangle (x0, y0, x1, y1 in display points), empty (x1 <= x0)
// when nothing changed; none when the whole frame must be drawn.
std::optional<ImVec4> draw_damage(const DrawSnapshot& before, const DrawSnapshot& now,
                                  const std::vector<TextureChange>& textures);

// Framebuffer pixels [x0, x1) × [y0, y1), rows counted from the top.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  std::uint64_t area() const { return empty() ? 0 : std::uint64_t(x1 - x0) * std::uint64_t(y1 - y0); }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Clips every command of `data` to the pixels that cover `damage` (display
// points), so that the back end draws in them exactly what a whole frame
// draws there, and nothing outside them: those pixels are what the frame
// must clear. None when a command's clip cannot be made exact (then the
// whole frame is drawn).
std::optional<PixelRect> clip_to_damage(ImDrawData& data, const ImVec4& damage);

}  // namespace pm::ui
