#pragma once
// Every page image the canvas takes, whole or a patched rectangle, reaches
// its texture through here: the soft proof, then the ink-limit view, then
// the conversion to the toolkit's straight colours. A patch goes through the
// same passes as a whole image, so an edit never shows unproofed pixels.

#include <cstdint>
#include <optional>

#include "images/pixmap.h"
#include "ui/app_state.h"
#include "ui/lib/canvas_texture.h"
#include "ui/render_worker/render_worker.h"

namespace pm {

// Every pixel composited over white, opaque; one whose total ink (naive
// C + M + Y + K, each 0 to 1) exceeds `limit` turns RGB 230, 40, 40.
void ink_limit_view(Pixmap& image, double limit);

// The soft proof (when proof colours are on) and the ink-limit view (when a
// limit is set and no plate is chosen), in that order, in place.
void apply_view_treatments(const UiApp& app, Pixmap& image);

// Treats the image and puts it into the state's texture, making the texture
// with `make_texture` at the first upload.
void upload_canvas_texture(const UiApp& app, CanvasRenderState& state,
                           const CanvasTextureFactory& make_texture, Pixmap image);
// Treats the patch and writes it into the texture at (x, y); nothing when
// there is no texture.
void upload_canvas_patch(const UiApp& app, CanvasRenderState& state, std::uint32_t x, std::uint32_t y,
                         Pixmap patch);

}  // namespace pm
