#pragma once
// The interface fonts: named families over ImGui's atlas (body, "semibold",
// "mono") and the shaped families ("arabic", "arabic-semibold") whose glyphs
// HarfBuzz picks and FreeType rasterises into a glyph texture the adapter
// owns. ImGui's atlas is keyed by code point and cannot join Arabic letters.

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ui/lib/text_layout.h"

namespace pm::ui {

class ShapedFace;  // a face shaped with HarfBuzz and rasterised with FreeType

// The font that serves one family at one size.
struct ResolvedFont {
  ImFont* atlas_font = nullptr;        // atlas families; also the fallback of shaped ones
  float scale = 1.0f;                  // of atlas_font's metrics to the size asked
  const ShapedFace* shaped = nullptr;  // shaped families only
  float size = 14.0f;                  // pixels
};

// Builds the interface's fonts into the context's atlas and makes it ready to
// use (the atlas is built; a renderer must re-create its font texture after a
// rebuild). `language` is the interface language ("fr" or ""): it decides
// nothing in the Latin faces but is kept for the fallback faces. Faces that
// are missing on the machine fall back to the body face; nothing fails.
void setup_ui_fonts(ImGuiContext& ctx, std::string_view language);
// Adds a font under a family name at the atlas sizes, with the same
// adjustments as the built-in faces, replacing (and releasing) any font
// registered under that name before, and rebuilds the atlas. Call it
// between frames; the renderer then re-creates its font texture. Fails,
// changing nothing, on bytes FreeType cannot read as a font.
Result<void> register_ui_font(ImGuiContext& ctx, std::string_view name, std::vector<std::uint8_t> bytes);
// The language the fonts were last built for; none before the first build.
std::optional<std::string> ui_fonts_language(ImGuiContext& ctx);

// The font for a named family ("", "proportional", "semibold", "mono",
// "arabic", "arabic-semibold"; unknown names give the body face) at a size in
// points.
ResolvedFont resolve_font(ImGuiContext& ctx, std::string_view family, float size);

// Identity token of the current fonts: the same shared object until the fonts
// are rebuilt (the layout of an empty 14-point text).
GalleyRef fonts_token(ImGuiContext& ctx);

// A glyph shaped in a run (for the toolkit's layout).
struct ShapedGlyphPos {
  std::uint32_t glyph = 0;
  std::uint32_t cluster = 0;  // byte offset in the run's text
  float x_advance = 0;        // pixels
  float x_offset = 0;
  float y_offset = 0;          // pixels, y up
  bool right_to_left = false;  // shaped in a right-to-left run
};
// Shapes `text` (one run) with the face at `size` pixels; glyphs in visual
// order (left to right). Right-to-left letters come out right to left.
std::vector<ShapedGlyphPos> shape_run(const ShapedFace& face, std::string_view text, float size,
                                      const std::vector<FontVariation>& variations);
// (ascent, descent) in pixels at the size; descent is positive downwards.
std::pair<float, float> shaped_face_metrics(const ShapedFace& face, float size);

// ----------------------------------------------------------- glyph texture
// Rasterised shaped glyphs, packed in one RGBA texture (white, coverage in
// alpha) that the renderer uploads when it changed.

struct GlyphTextureView {
  const std::uint32_t* pixels = nullptr;  // RGBA, `width` × `height`
  int width = 0;
  int height = 0;
};
struct GlyphQuad {
  ImVec2 offset{0, 0};  // of the bitmap's top-left corner from the pen on the baseline
  ImVec2 size{0, 0};
  ImVec2 uv0{0, 0};
  ImVec2 uv1{0, 0};
};
// Finds or rasterises a glyph of the face at `size` pixels; an empty quad for
// glyphs without ink (spaces).
GlyphQuad glyph_texture_quad(ImGuiContext& ctx, const ShapedFace& face, std::uint32_t glyph, float size);
// The texture id galleys draw shaped glyphs with (set by the renderer).
ImTextureID glyph_texture_id(ImGuiContext& ctx);
void set_glyph_texture_id(ImGuiContext& ctx, ImTextureID id);
// When the texture changed since the last call, its pixels (and the change is
// taken); otherwise an empty view.
GlyphTextureView take_glyph_texture_update(ImGuiContext& ctx);

}  // namespace pm::ui
