#include "ui/shared/brand_marks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "ui/app_state.h"
#include "ui/lib/canvas_texture.h"
#include "ui/lib/text_layout.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widget_core.h"

namespace pm {

namespace {

constexpr std::array<ImU32, 7> kBrandBand{
    IM_COL32(255, 0, 186, 255), IM_COL32(140, 145, 136, 255), IM_COL32(156, 143, 69, 255),
    IM_COL32(255, 0, 186, 255), IM_COL32(142, 90, 120, 255),  IM_COL32(62, 90, 138, 255),
    IM_COL32(166, 80, 62, 255),
};

// Coverage of a pixel centre by a shape given as a signed distance (negative
// inside), anti-aliased over one pixel.
float brand_cover(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

void brand_put(BrandImage& image, std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g,
               std::uint8_t b, float alpha) {
  std::uint8_t* p = &image.rgba[(std::size_t(y) * image.width + x) * 4];
  const std::uint8_t a = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
  if (a <= p[3]) return;
  p[0] = r, p[1] = g, p[2] = b, p[3] = a;
}

BrandImage make_brand_logo() {
  BrandImage image{256, 256, std::vector<std::uint8_t>(256 * 256 * 4, 0)};
  for (std::uint32_t y = 0; y < 256; ++y)
    for (std::uint32_t x = 0; x < 256; ++x) {
      const float px = float(x) + 0.5f, py = float(y) + 0.5f;
      const float ring = std::abs(std::hypot(px - 128, py - 104) - 70) - 12;
      const float bar = std::max(std::abs(px - 128) - 96, std::abs(py - 104) - 10);
      const float line1 = std::max(std::abs(px - 128) - 84, std::abs(py - 204) - 7);
      const float line2 = std::max(std::abs(px - 128) - 56, std::abs(py - 228) - 5);
      const float d = std::min({ring, bar, line1, line2});
      brand_put(image, x, y, 0xFF, 0x00, 0xBA, brand_cover(d));
    }
  return image;
}

BrandImage make_brand_favicon() {
  BrandImage image{128, 130, std::vector<std::uint8_t>(128 * 130 * 4, 0)};
  for (std::uint32_t y = 0; y < 130; ++y)
    for (std::uint32_t x = 0; x < 128; ++x) {
      const float px = float(x) + 0.5f, py = float(y) + 0.5f;
      const float box = std::abs(std::max(std::abs(px - 64) - 50, std::abs(py - 65) - 50)) - 5;
      float dots = 1e9f;
      for (float cx : {40.0f, 64.0f, 88.0f}) dots = std::min(dots, std::hypot(px - cx, py - 65) - 9);
      brand_put(image, x, y, 255, 255, 255, brand_cover(std::min(box, dots)));
    }
  return image;
}

struct BrandTexture {
  std::unique_ptr<CanvasTexture> texture;
};

CanvasTexture* brand_texture(UiApp& app, std::string_view id, const BrandImage& image) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  auto slot = ui::memory_shared<BrandTexture>(ctx, ui::ahash_str_seeded(ui::global_id("kv-brand"), id));
  if (!slot->texture)
    if (CanvasTextureFactory make = canvas_texture_factory(app))
      slot->texture = make(image.rgba.data(), image.width, image.height);
  return slot->texture.get();
}

ui::GalleyRef wordmark_run(std::string_view text, std::string_view family, float size, ImU32 color) {
  ui::TextFormat format;
  format.family = std::string(family);
  format.size = size;
  format.color = color;
  return ui::ctx_layout_text(*ImGui::GetCurrentContext(), text, format);
}

}  // namespace

void paint_brand_band(ImDrawList& list, ImVec2 min, ImVec2 max) {
  const float w = max.x - min.x;
  float left = min.x;
  for (int k = 1; k <= 7; ++k) {
    const float right = min.x + std::round(w * float(k) / 7.0f);
    list.AddRectFilled(ImVec2(left, min.y), ImVec2(right, max.y), kBrandBand[std::size_t(k - 1)]);
    left = right;
  }
}

const BrandImage& brand_logo_image() {
  static const BrandImage image = make_brand_logo();
  return image;
}

const BrandImage& brand_favicon_image() {
  static const BrandImage image = make_brand_favicon();
  return image;
}

ImRect brand_image_rect(std::uint32_t width, std::uint32_t height, float x, float y, float h) {
  const float w = float(width) * h / float(std::max<std::uint32_t>(height, 1));
  return ImRect(ImVec2(x, y - h / 2), ImVec2(x + w, y + h / 2));
}

std::optional<ImRect> paint_brand_logo(UiApp& app, ImDrawList& list, float x, float y, float h) {
  const BrandImage& image = brand_logo_image();
  CanvasTexture* texture = brand_texture(app, "kv-logo", image);
  if (!texture) return std::nullopt;
  const ImRect r = brand_image_rect(image.width, image.height, x, y, h);
  list.AddImage(texture->id(), r.Min, r.Max);
  return r;
}

std::optional<ImRect> paint_brand_favicon(UiApp& app, ImDrawList& list, float x, float y, float h,
                                          ImU32 tint) {
  const BrandImage& image = brand_favicon_image();
  CanvasTexture* texture = brand_texture(app, "kv-favicone", image);
  if (!texture) return std::nullopt;
  const ImRect r = brand_image_rect(image.width, image.height, x, y, h);
  list.AddImage(texture->id(), r.Min, r.Max, ImVec2(0, 0), ImVec2(1, 1), tint);
  return r;
}

float wordmark_width(float size) {
  return wordmark_run("Kestrova", "semibold", size, 0)->size().x + 0.3f * size +
         wordmark_run("Dive Ridider", "", size, 0)->size().x;
}

ImRect paint_wordmark(ImDrawList& list, float x, float y, float size, ImU32 first, ImU32 second) {
  const ui::GalleyRef a = wordmark_run("Kestrova", "semibold", size, first);
  const ui::GalleyRef b = wordmark_run("Dive Ridider", "", size, second);
  const float top = y - a->size().y / 2;
  ui::painter_galley(list, ImVec2(x, top), *a);
  ui::painter_galley(list, ImVec2(x + a->size().x + 0.3f * size, top), *b);
  return ImRect(ImVec2(x, top), ImVec2(x + a->size().x + 0.3f * size + b->size().x, top + a->size().y));
}

bool brand_link_row(std::string_view label, std::string_view tooltip, bool primary) {
  const float h = primary ? 34.0f : 26.0f;
  const ui::Response r =
      widget::allocate(ImVec2(std::max(1.0f, widget::available_width()), h), widget::auto_id(label), true);
  if (r.hovered) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (!tooltip.empty()) ui::show_tooltip(tooltip);
  }
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImU32 fill = primary ? (r.hovered ? IM_COL32(0xA8, 0x00, 0x7A, 255) : IM_COL32(0xC4, 0x00, 0x8F, 255))
                             : (r.hovered ? IM_COL32(0x25, 0x2D, 0x31, 255) : 0);
  if (fill) ui::painter_add_rect(list, r.min, r.max, 4, fill);
  const ui::GalleyRef g = primary
                              ? widget::label_galley(label, 13.5f, "semibold", IM_COL32(255, 255, 255, 255))
                              : widget::label_galley(label, 13, "", IM_COL32(0xFF, 0x00, 0xBA, 255));
  widget::paint_galley_at(list, *g, ImVec2(r.min.x + 12, (r.min.y + r.max.y) / 2), 0, 0.5f);
  return r.clicked;
}

}  // namespace pm
