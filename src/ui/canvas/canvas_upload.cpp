#include "ui/canvas/canvas_upload.h"

#include <algorithm>

#include "render/soft_proof.h"
#include "ui/shared/canvas_colors.h"

namespace pm {

void ink_limit_view(Pixmap& image, double limit) {
  std::uint8_t* p = image.pixels.data();
  const std::size_t n = std::size_t(image.width) * image.height;
  for (std::size_t i = 0; i < n && p; ++i, p += 4) {
    // Premultiplied over white.
    const double a = p[3] / 255.0;
    const double r = p[0] / 255.0 + (1 - a), g = p[1] / 255.0 + (1 - a), b = p[2] / 255.0 + (1 - a);
    const double k = 1 - std::max({r, g, b});
    double total = k;
    if (k < 1) total += ((1 - r - k) + (1 - g - k) + (1 - b - k)) / (1 - k);
    if (total > limit + 1e-12) {
      p[0] = 230, p[1] = 40, p[2] = 40;
    } else {
      p[0] = std::uint8_t(std::clamp(r * 255 + 0.5, 0.0, 255.0));
      p[1] = std::uint8_t(std::clamp(g * 255 + 0.5, 0.0, 255.0));
      p[2] = std::uint8_t(std::clamp(b * 255 + 0.5, 0.0, 255.0));
    }
    p[3] = 255;
  }
}

void apply_view_treatments(const UiApp& app, Pixmap& image) {
  if (app.state.proofColors) soft_proof_pixmap(image, app.state.proofSetup);
  if (!app.separation_plate && app.ink_limit) ink_limit_view(image, *app.ink_limit);
}

void upload_canvas_texture(const UiApp& app, CanvasRenderState& state,
                           const CanvasTextureFactory& make_texture, Pixmap image) {
  apply_view_treatments(app, image);
  unpremultiply_pixels(image.pixels.data(), std::size_t(image.width) * image.height);
  if (state.texture)
    state.texture->replace(image.pixels.data(), image.width, image.height);
  else if (make_texture)
    state.texture = make_texture(image.pixels.data(), image.width, image.height);
}

void upload_canvas_patch(const UiApp& app, CanvasRenderState& state, std::uint32_t x, std::uint32_t y,
                         Pixmap patch) {
  if (!state.texture) return;
  apply_view_treatments(app, patch);
  unpremultiply_pixels(patch.pixels.data(), std::size_t(patch.width) * patch.height);
  state.texture->update(x, y, patch.width, patch.height, patch.pixels.data());
}

}  // namespace pm
