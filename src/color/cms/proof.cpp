#include "color/cms/proof.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "base/panic.h"
#include "base/strings.h"
#include "color/cms/profiles_p.h"

namespace pm {

namespace {

constexpr std::size_t kN = ProofLut::kSize;
constexpr float kStep = 1.0f / (kN - 1);

// Tables kept at once; a rare settings change simply starts over.
constexpr std::size_t kMaxCached = 16;

std::string cache_key(const ColorSettings& s, const ProofSetup& p) {
  std::string key = cat(s.rgb, "\x1f", s.cmyk, "\x1f", static_cast<int>(s.intent), "\x1f", s.bpc ? 1 : 0,
                        "\x1f", proof_target_id(p.target), "\x1f", static_cast<int>(p.intent), "\x1f",
                        p.simulatePaper ? 1 : 0, "\x1f");
  if (!p.separations) {
    key += "all";
  } else {
    for (const std::string& ink : *p.separations) key += cat(ink, "\x1e");
  }
  return key;
}

template <class F>
void fill(ProofLut& lut, F&& f) {
  for (std::size_t r = 0; r < kN; ++r)
    for (std::size_t g = 0; g < kN; ++g)
      for (std::size_t b = 0; b < kN; ++b)
        lut.entries[(r * kN + g) * kN + b] = f(Rgb3{r * kStep, g * kStep, b * kStep});
}

double to_linear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
float to_encoded(double v) {
  v = std::clamp(v, 0.0, 1.0);
  return static_cast<float>(v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055);
}

// Colour-vision deficiency simulation on linear sRGB (Machado, Oliveira and
// Fernandes 2009, severity 1).
using Matrix = std::array<std::array<double, 3>, 3>;
constexpr Matrix kProtanopia{
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix kDeuteranopia{
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};

Rgb3 simulate_cvd(const Matrix& m, Rgb3 c) {
  const double lin[3] = {to_linear(c[0]), to_linear(c[1]), to_linear(c[2])};
  Rgb3 out;
  for (int i = 0; i < 3; ++i) out[i] = to_encoded(m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2]);
  return out;
}

// Which of C, M, Y, K a separations list shows (all without a list).
std::array<bool, 4> shown_inks(const std::optional<std::vector<std::string>>& seps) {
  if (!seps) return {true, true, true, true};
  static constexpr std::array<std::string_view, 4> kInks{"cyan", "magenta", "yellow", "black"};
  std::array<bool, 4> shown{};
  for (const std::string& ink : *seps) {
    const std::string lower = to_lower_ascii(ink);
    for (std::size_t i = 0; i < 4; ++i)
      if (lower == kInks[i]) shown[i] = true;
  }
  return shown;
}

// Display RGB through a CMYK space and back: to CMYK with the proof intent,
// back to the display relative colorimetric, or absolute when the paper is
// simulated.
Result<void> fill_cmyk_proof(ProofLut& lut, const ColorSettings& s, const ProofSetup& p,
                             std::string_view cmyk_name) {
  cms::ProfilePtr cmyk = PM_TRY(cms::open_working_profile(cmyk_name, ColorProfileKind::Cmyk));
  const std::array<bool, 4> shown = shown_inks(p.separations);
  if (!cmyk) {
    fill(lut, [&](Rgb3 c) {
      Cmyk4 k = cms::naive_srgb_to_cmyk(c[0], c[1], c[2]);
      for (int i = 0; i < 4; ++i)
        if (!shown[i]) k[i] = 0;
      return cms::naive_cmyk_to_srgb(k[0], k[1], k[2], k[3]);
    });
    return {};
  }
  cms::ProfilePtr srgb(cmsCreate_sRGBProfile());
  if (!srgb) return Err("soft proof: no sRGB profile");
  const cmsUInt32Number flags = s.bpc ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0;
  cms::TransformPtr to_cmyk =
      PM_TRY(cms::make_transform(srgb.get(), TYPE_RGB_FLT, cmyk.get(), TYPE_CMYK_FLT,
                                 static_cast<cmsUInt32Number>(p.intent), flags, "soft proof to CMYK"));
  const cmsUInt32Number back_intent =
      p.simulatePaper ? INTENT_ABSOLUTE_COLORIMETRIC : INTENT_RELATIVE_COLORIMETRIC;
  cms::TransformPtr to_display = PM_TRY(cms::make_transform(
      cmyk.get(), TYPE_CMYK_FLT, srgb.get(), TYPE_RGB_FLT, back_intent, 0, "soft proof to display"));
  // One call for the whole grid, then the inks that are not shown go.
  constexpr std::size_t kCount = kN * kN * kN;
  std::vector<float> rgb(kCount * 3), cmyk_px(kCount * 4), out(kCount * 3);
  fill(lut, [&, i = std::size_t{0}](Rgb3 c) mutable {
    std::copy(c.begin(), c.end(), rgb.begin() + 3 * i++);
    return c;
  });
  cmsDoTransform(to_cmyk.get(), rgb.data(), cmyk_px.data(), kCount);
  for (std::size_t i = 0; i < kCount; ++i)
    for (std::size_t j = 0; j < 4; ++j)
      if (!shown[j]) cmyk_px[i * 4 + j] = 0;
  cmsDoTransform(to_display.get(), cmyk_px.data(), out.data(), kCount);
  for (std::size_t i = 0; i < kCount; ++i) lut.entries[i] = {out[i * 3], out[i * 3 + 1], out[i * 3 + 2]};
  return {};
}

// Values taken as gamma-1.8 RGB and shown on an sRGB display.
Result<void> fill_legacy_mac(ProofLut& lut) {
  cmsCIExyY d65{0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
  if (!gamma) return Err("soft proof: no gamma curve");
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cms::ProfilePtr mac(cmsCreateRGBProfile(&d65, &primaries, curves));
  cmsFreeToneCurve(gamma);
  cms::ProfilePtr srgb(cmsCreate_sRGBProfile());
  if (!mac || !srgb) return Err("soft proof: no RGB profiles");
  cms::TransformPtr t = PM_TRY(cms::make_transform(mac.get(), TYPE_RGB_FLT, srgb.get(), TYPE_RGB_FLT,
                                                   INTENT_RELATIVE_COLORIMETRIC, 0, "soft proof gamma 1.8"));
  fill(lut, [&](Rgb3 c) {
    Rgb3 out{};
    cmsDoTransform(t.get(), c.data(), out.data(), 1);
    return out;
  });
  return {};
}

Result<Shared<ProofLut>> build_lut(const ColorSettings& s, const ProofSetup& p) {
  auto lut = std::make_shared<ProofLut>();
  const ProofTarget& t = p.target;
  if (std::holds_alternative<ProofWorkingCmyk>(t)) {
    PM_TRY(fill_cmyk_proof(*lut, s, p, s.cmyk));
  } else if (const auto* named = std::get_if<ProofCmyk>(&t)) {
    std::optional<cms::ProfileEntry> e = cms::find_profile(named->profile);
    if (e && !e->builtin && e->kind == ColorProfileKind::Cmyk)
      PM_TRY(fill_cmyk_proof(*lut, s, p, named->profile));
    else
      fill(*lut, [](Rgb3 c) { return c; });
  } else if (std::holds_alternative<ProofLegacyMacRgb>(t)) {
    PM_TRY(fill_legacy_mac(*lut));
  } else if (std::holds_alternative<ProofProtanopia>(t)) {
    fill(*lut, [](Rgb3 c) { return simulate_cvd(kProtanopia, c); });
  } else if (std::holds_alternative<ProofDeuteranopia>(t)) {
    fill(*lut, [](Rgb3 c) { return simulate_cvd(kDeuteranopia, c); });
  } else {
    fill(*lut, [](Rgb3 c) { return c; });
  }
  return Shared<ProofLut>(std::move(lut));
}

struct LutCache {
  std::mutex mu;
  std::map<std::string, Shared<ProofLut>> tables;
};

LutCache& lut_cache() {
  static LutCache* c = new LutCache;
  return *c;
}

}  // namespace

Shared<ProofLut> proof_lut(const ColorEngine& engine, const ProofSetup& setup) {
  const std::string key = cache_key(engine.settings(), setup);
  LutCache& cache = lut_cache();
  {
    std::lock_guard lock(cache.mu);
    auto it = cache.tables.find(key);
    if (it != cache.tables.end()) return it->second;
  }
  // Built without the lock; when two threads race, the first one stored wins.
  auto built = build_lut(engine.settings(), setup);
  Shared<ProofLut> lut;
  if (built) {
    lut = std::move(*built);
  } else {
    // The engine's own profiles always open, so this is a registered profile
    // gone bad: show the colours unproofed rather than fail a render.
    auto identity = std::make_shared<ProofLut>();
    fill(*identity, [](Rgb3 c) { return c; });
    lut = std::move(identity);
  }
  std::lock_guard lock(cache.mu);
  if (cache.tables.size() >= kMaxCached) cache.tables.clear();
  auto [it, inserted] = cache.tables.emplace(key, lut);
  return it->second;
}

Rgb3 apply_proof_lut(const ProofLut& lut, Rgb3 rgb) {
  std::size_t i0[3];
  float f[3];
  for (int a = 0; a < 3; ++a) {
    float v = std::clamp(std::isnan(rgb[a]) ? 0.0f : rgb[a], 0.0f, 1.0f) * (kN - 1);
    std::size_t i = std::min(static_cast<std::size_t>(v), kN - 2);
    i0[a] = i;
    f[a] = v - static_cast<float>(i);
  }
  auto at = [&](std::size_t r, std::size_t g, std::size_t b) -> const Rgb3& {
    return lut.entries[(r * kN + g) * kN + b];
  };
  Rgb3 out{};
  for (int dr = 0; dr < 2; ++dr)
    for (int dg = 0; dg < 2; ++dg)
      for (int db = 0; db < 2; ++db) {
        const float w = (dr ? f[0] : 1 - f[0]) * (dg ? f[1] : 1 - f[1]) * (db ? f[2] : 1 - f[2]);
        const Rgb3& e = at(i0[0] + dr, i0[1] + dg, i0[2] + db);
        for (int c = 0; c < 3; ++c) out[c] += w * e[c];
      }
  return out;
}

}  // namespace pm
