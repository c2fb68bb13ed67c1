#pragma once
// The edition's identity: a square logo, a small line-drawn icon and the
// two-part wordmark, for the application bar, the about box and the welcome
// screen. The two images are drawn into pixels once and kept as textures in
// the toolkit's memory.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pm {

struct UiApp;

struct BrandImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // straight alpha
};
// "kv-logo": 256 × 256, magenta shapes on transparency.
const BrandImage& brand_logo_image();
// "kv-favicone": 128 × 130, a white box with dots on transparency (tinted when drawn).
const BrandImage& brand_favicon_image();

// The rectangle an image of that pixel size takes with its left edge at x,
// centred on y and h high.
ImRect brand_image_rect(std::uint32_t width, std::uint32_t height, float x, float y, float h);

// Both paint nothing and answer none without a texture maker.
std::optional<ImRect> paint_brand_logo(UiApp& app, ImDrawList& list, float x, float y, float h);
std::optional<ImRect> paint_brand_favicon(UiApp& app, ImDrawList& list, float x, float y, float h,
                                          ImU32 tint);

// "Kestrova" semibold, 0.3 × size of space, "Dive Ridider" regular.
float wordmark_width(float size);
ImRect paint_wordmark(ImDrawList& list, float x, float y, float size, ImU32 first, ImU32 second);

// The edition's seven-segment band across the rectangle.
void paint_brand_band(ImDrawList& list, ImVec2 min, ImVec2 max);

// The whole available width, 26 points high (34 for the primary row).
bool brand_link_row(std::string_view label, std::string_view tooltip, bool primary);

}  // namespace pm
