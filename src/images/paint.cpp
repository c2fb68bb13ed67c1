#include "images/paint.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "color/cms/engine.h"
#include "color/convert.h"

namespace pm {

RenderSwitches& render_switches() {
  thread_local RenderSwitches switches;
  return switches;
}

namespace {

float q(float v) {
  float c = std::clamp(v, 0.0f, 1.0f) * 255.0f;
  return std::clamp(std::round(c), 0.0f, 255.0f) / 255.0f;
}

}  // namespace

PaintColor paint_color(const Color& color, float opacity) {
  const RenderSwitches& s = render_switches();
  const float a = q(std::clamp(opacity, 0.0f, 1.0f));
  if (s.separation) {
    Cmyk4 cmyk = std::holds_alternative<Cmyk>(color) ? Cmyk4{std::get<Cmyk>(color).c, std::get<Cmyk>(color).m,
                                                             std::get<Cmyk>(color).y, std::get<Cmyk>(color).k}
                                                     : color_to_cmyk(color);
    float v = std::clamp(cmyk[std::min<std::size_t>(*s.separation, 3)], 0.0f, 1.0f);
    float g = q(1.0f - v);
    return {g, g, g, a};
  }
  if (s.richBlack) {
    if (const Cmyk* c = std::get_if<Cmyk>(&color);
        c && c->c <= 0.001f && c->m <= 0.001f && c->y <= 0.001f && c->k >= 0.999f)
      return {0, 0, 0, a};
  }
  Rgb3 rgb = color_to_srgb(color);
  return {q(rgb[0]), q(rgb[1]), q(rgb[2]), a};
}

Cmyk4 srgb_to_cmyk_cached(float r, float g, float b) {
  using Table = std::vector<Cmyk4>;
  static auto* mutex = new std::mutex;
  static auto* key = new std::optional<ColorSettings>;
  static auto* slot = new std::shared_ptr<const Table>;
  const ColorSettings settings = current_color_settings();
  std::shared_ptr<const Table> table;
  {
    std::lock_guard lock(*mutex);
    if (!*key || !(**key == settings)) {
      auto fresh = std::make_shared<Table>(4913);
      Shared<ColorEngine> engine = color_engine();
      for (int ri = 0; ri <= 16; ++ri)
        for (int gi = 0; gi <= 16; ++gi)
          for (int bi = 0; bi <= 16; ++bi)
            (*fresh)[static_cast<std::size_t>(ri * 289 + gi * 17 + bi)] =
                srgb_to_cmyk(static_cast<float>(ri) / 16, static_cast<float>(gi) / 16,
                             static_cast<float>(bi) / 16, *engine);
      *slot = std::move(fresh);
      *key = settings;
    }
    table = *slot;
  }
  float v[3] = {std::clamp(r, 0.0f, 1.0f) * 16, std::clamp(g, 0.0f, 1.0f) * 16,
                std::clamp(b, 0.0f, 1.0f) * 16};
  int cell[3];
  float f[3];
  for (int i = 0; i < 3; ++i) {
    cell[i] = std::min(static_cast<int>(v[i]), 15);
    f[i] = v[i] - static_cast<float>(cell[i]);
  }
  Cmyk4 out{0, 0, 0, 0};
  const int base = cell[0] * 289 + cell[1] * 17 + cell[2];
  for (int dr = 0; dr < 2; ++dr)
    for (int dg = 0; dg < 2; ++dg)
      for (int db = 0; db < 2; ++db) {
        float w = (dr ? f[0] : 1 - f[0]) * (dg ? f[1] : 1 - f[1]) * (db ? f[2] : 1 - f[2]);
        const Cmyk4& e = (*table)[static_cast<std::size_t>(base + dr * 289 + dg * 17 + db)];
        for (int k = 0; k < 4; ++k) out[static_cast<std::size_t>(k)] += w * e[static_cast<std::size_t>(k)];
      }
  return out;
}

void apply_separation_preview(Pixmap& pm, bool showInk, std::uint8_t ink, bool markInkLimit, float limit) {
  const std::size_t ink_index = std::min<std::size_t>(ink, 3);
  for (std::size_t i = 0; i + 3 < pm.pixels.size(); i += 4) {
    std::uint8_t* p = &pm.pixels[i];
    float d = 1.0f - static_cast<float>(p[3]) / 255.0f;
    float rgb[3];
    for (int k = 0; k < 3; ++k) rgb[k] = std::min(static_cast<float>(p[k]) / 255.0f + d, 1.0f);
    float K = 1.0f - std::max({rgb[0], rgb[1], rgb[2]});
    float cmyk[4] = {0, 0, 0, 1};
    if (K < 0.999f)
      for (int k = 0; k < 3; ++k) cmyk[k] = (1.0f - rgb[k] - K) / (1.0f - K), cmyk[3] = K;
    if (showInk) {
      float t = std::clamp(cmyk[ink_index], 0.0f, 1.0f);
      auto v = static_cast<std::uint8_t>(std::clamp(std::round((1.0f - t) * 255.0f), 0.0f, 255.0f));
      p[0] = p[1] = p[2] = v;
    } else {
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(std::clamp(rgb[k] * 255.0f, 0.0f, 255.0f));
    }
    if (markInkLimit && cmyk[0] + cmyk[1] + cmyk[2] + cmyk[3] > limit) p[0] = 230, p[1] = 40, p[2] = 40;
    p[3] = 255;
  }
}

}  // namespace pm
