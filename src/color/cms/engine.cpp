#include "color/cms/engine.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>

#include "base/panic.h"
#include "base/strings.h"
#include "color/cms/profiles_p.h"

namespace pm {

struct ColorEngine::Impl {
  ColorSettings settings;
  bool rgb_srgb = true;
  bool cmyk_uncalibrated = false;
  // Float transforms; CMYK in lcms2's float form is 0..100.
  cms::TransformPtr rgb_to_srgb;  // none while the working RGB is sRGB
  cms::TransformPtr srgb_to_cmyk, cmyk_to_srgb, rgb_to_lab, cmyk_to_lab, srgb_to_lab;
  cms::TransformPtr srgba8_to_cmyka8;

  static Result<std::unique_ptr<Impl>> make(const ColorSettings& s) {
    auto impl = std::make_unique<Impl>();
    impl->settings = s;
    cms::ProfilePtr rgb = PM_TRY(cms::open_working_profile(s.rgb, ColorProfileKind::Rgb));
    cms::ProfilePtr cmyk = PM_TRY(cms::open_working_profile(s.cmyk, ColorProfileKind::Cmyk));
    cms::ProfilePtr srgb(cmsCreate_sRGBProfile());
    cms::ProfilePtr lab(cmsCreateLab4Profile(nullptr));
    if (!srgb || !lab) return Err("the colour engine cannot make its built-in profiles");
    const auto intent = static_cast<cmsUInt32Number>(s.intent);
    const cmsUInt32Number flags = s.bpc ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0;
    const cmsUInt32Number lab_intent = INTENT_RELATIVE_COLORIMETRIC;
    impl->rgb_srgb = s.rgb == kSrgbProfileName;
    impl->cmyk_uncalibrated = !cmyk;
    if (!impl->rgb_srgb)
      impl->rgb_to_srgb = PM_TRY(cms::make_transform(rgb.get(), TYPE_RGB_FLT, srgb.get(), TYPE_RGB_FLT,
                                                     intent, flags, "working RGB to display"));
    impl->rgb_to_lab = PM_TRY(cms::make_transform(rgb.get(), TYPE_RGB_FLT, lab.get(), TYPE_Lab_FLT,
                                                  lab_intent, 0, "working RGB to Lab"));
    impl->srgb_to_lab = PM_TRY(
        cms::make_transform(srgb.get(), TYPE_RGB_FLT, lab.get(), TYPE_Lab_FLT, lab_intent, 0, "sRGB to Lab"));
    if (cmyk) {
      impl->srgb_to_cmyk = PM_TRY(cms::make_transform(srgb.get(), TYPE_RGB_FLT, cmyk.get(), TYPE_CMYK_FLT,
                                                      intent, flags, "sRGB to working CMYK"));
      impl->cmyk_to_srgb = PM_TRY(cms::make_transform(cmyk.get(), TYPE_CMYK_FLT, srgb.get(), TYPE_RGB_FLT,
                                                      intent, flags, "working CMYK to display"));
      impl->cmyk_to_lab = PM_TRY(cms::make_transform(cmyk.get(), TYPE_CMYK_FLT, lab.get(), TYPE_Lab_FLT,
                                                     lab_intent, 0, "working CMYK to Lab"));
      impl->srgba8_to_cmyka8 =
          PM_TRY(cms::make_transform(srgb.get(), TYPE_RGBA_8, cmyk.get(), TYPE_CMYKA_8, intent,
                                     flags | cmsFLAGS_COPY_ALPHA, "sRGB pixels to working CMYK"));
    }
    return impl;
  }
};

ColorEngine::ColorEngine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ColorEngine::~ColorEngine() = default;

Result<Shared<ColorEngine>> ColorEngine::build(const ColorSettings& settings) {
  std::unique_ptr<Impl> impl = PM_TRY(Impl::make(settings));
  return Shared<ColorEngine>(new ColorEngine(std::move(impl)));
}

const ColorSettings& ColorEngine::settings() const { return impl_->settings; }
bool ColorEngine::rgb_is_srgb() const { return impl_->rgb_srgb; }
bool ColorEngine::cmyk_is_uncalibrated() const { return impl_->cmyk_uncalibrated; }

Rgb3 ColorEngine::rgb_to_srgb(float r, float g, float b) const {
  if (!impl_->rgb_to_srgb) return {r, g, b};
  const float in[3] = {r, g, b};
  Rgb3 out{};
  cmsDoTransform(impl_->rgb_to_srgb.get(), in, out.data(), 1);
  return out;
}

Rgb3 ColorEngine::cmyk_to_srgb(float c, float m, float y, float k) const {
  if (impl_->cmyk_uncalibrated) return cms::naive_cmyk_to_srgb(c, m, y, k);
  const float in[4] = {c * 100, m * 100, y * 100, k * 100};
  Rgb3 out{};
  cmsDoTransform(impl_->cmyk_to_srgb.get(), in, out.data(), 1);
  return out;
}

Cmyk4 ColorEngine::srgb_to_cmyk(float r, float g, float b) const {
  if (impl_->cmyk_uncalibrated) return cms::naive_srgb_to_cmyk(r, g, b);
  const float in[3] = {r, g, b};
  Cmyk4 out{};
  cmsDoTransform(impl_->srgb_to_cmyk.get(), in, out.data(), 1);
  for (float& v : out) v /= 100;
  return out;
}

Lab3 ColorEngine::rgb_to_lab(float r, float g, float b) const {
  const float in[3] = {r, g, b};
  Lab3 out{};
  cmsDoTransform(impl_->rgb_to_lab.get(), in, out.data(), 1);
  return out;
}

Lab3 ColorEngine::cmyk_to_lab(float c, float m, float y, float k) const {
  if (impl_->cmyk_uncalibrated) {
    Rgb3 rgb = cms::naive_cmyk_to_srgb(c, m, y, k);
    return srgb_to_lab(rgb[0], rgb[1], rgb[2]);
  }
  Lab3 out{};
  const float in[4] = {c * 100, m * 100, y * 100, k * 100};
  cmsDoTransform(impl_->cmyk_to_lab.get(), in, out.data(), 1);
  return out;
}

Lab3 ColorEngine::srgb_to_lab(float r, float g, float b) const {
  const float in[3] = {r, g, b};
  Lab3 out{};
  cmsDoTransform(impl_->srgb_to_lab.get(), in, out.data(), 1);
  return out;
}

void ColorEngine::srgba8_to_cmyka8(const std::uint8_t* rgba, std::uint8_t* cmyka, std::size_t pixels) const {
  if (impl_->cmyk_uncalibrated) {
    for (std::size_t i = 0; i < pixels; ++i, rgba += 4, cmyka += 5) {
      const int r = rgba[0], g = rgba[1], b = rgba[2];
      const int k = 255 - std::max({r, g, b});
      const int room = 255 - k;
      auto ink = [&](int v) { return room == 0 ? 0 : ((room - v) * 255 + room / 2) / room; };
      cmyka[0] = static_cast<std::uint8_t>(ink(r));
      cmyka[1] = static_cast<std::uint8_t>(ink(g));
      cmyka[2] = static_cast<std::uint8_t>(ink(b));
      cmyka[3] = static_cast<std::uint8_t>(k);
      cmyka[4] = rgba[3];
    }
    return;
  }
  // lcms2 takes a 32-bit pixel count.
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  while (pixels > 0) {
    const std::size_t n = std::min(pixels, kChunk);
    cmsDoTransform(impl_->srgba8_to_cmyka8.get(), rgba, cmyka, static_cast<cmsUInt32Number>(n));
    rgba += n * 4;
    cmyka += n * 5;
    pixels -= n;
  }
}

// ---------------------------------------------------------------------------
// The process-wide engine

namespace {

struct EngineSlot {
  std::shared_mutex mu;
  Shared<ColorEngine> engine;
};

EngineSlot& engine_slot() {
  static EngineSlot* slot = new EngineSlot;
  return *slot;
}

}  // namespace

Shared<ColorEngine> color_engine() {
  EngineSlot& slot = engine_slot();
  {
    std::shared_lock lock(slot.mu);
    if (slot.engine) return slot.engine;
  }
  // Built outside the lock; the first engine installed wins.
  auto built = ColorEngine::build(ColorSettings{});
  if (!built) panic(cat("the default colour engine cannot be built: ", built.error().message));
  std::unique_lock lock(slot.mu);
  if (!slot.engine) slot.engine = std::move(*built);
  return slot.engine;
}

ColorSettings current_color_settings() { return color_engine()->settings(); }

Result<void> load_color_profile(const ColorSettings& settings) {
  Shared<ColorEngine> engine = PM_TRY(ColorEngine::build(settings));
  EngineSlot& slot = engine_slot();
  std::unique_lock lock(slot.mu);
  slot.engine = std::move(engine);
  return {};
}

}  // namespace pm
