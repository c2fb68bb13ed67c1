#include "color/cms/engine.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "base/utf8.h"
#include "color/cms/generic_cmyk.h"
#include "color/cms/profiles.h"
#include "color/cms/proof.h"
#include "color/convert.h"
#include "support/corpus.h"

namespace pm {
namespace {

constexpr RenderingIntent kIntents[] = {RenderingIntent::Perceptual, RenderingIntent::RelativeColorimetric,
                                        RenderingIntent::Saturation, RenderingIntent::AbsoluteColorimetric};

// Registers with the name as given, made valid UTF-8 (the engine's
// registration mends it as outside names are: tests/engine).
Result<ColorProfileInfo> register_profile(std::span<const std::uint8_t> icc) {
  auto r = register_color_profile(
      icc, [](const std::string& given, std::vector<std::string>&) { return utf8::sanitize(given); });
  if (!r) return Err(std::move(r.error()));
  return r->info;
}

// The same conversion made with lcms2 directly, in floats (CMYK 0..100).
template <std::size_t N, std::size_t M>
std::array<float, M> direct(cmsHPROFILE in, cmsUInt32Number in_fmt, cmsHPROFILE out, cmsUInt32Number out_fmt,
                            RenderingIntent intent, bool bpc, std::array<float, N> px) {
  cmsHTRANSFORM t = cmsCreateTransform(in, in_fmt, out, out_fmt, static_cast<cmsUInt32Number>(intent),
                                       bpc ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0);
  EXPECT_NE(t, nullptr);
  std::array<float, M> res{};
  if (t) {
    cmsDoTransform(t, px.data(), res.data(), 1);
    cmsDeleteTransform(t);
  }
  return res;
}

// Restores the default process-wide engine after a test that changes it.
struct DefaultEngineAfter {
  ~DefaultEngineAfter() { EXPECT_TRUE(load_color_profile(ColorSettings{}).has_value()); }
};

TEST(ColorEngine, DefaultsAndFastPaths) {
  DefaultEngineAfter restore;
  ASSERT_TRUE(load_color_profile(ColorSettings{}).has_value());
  EXPECT_EQ(current_color_settings(), ColorSettings{});
  const ColorSettings s = color_engine()->settings();
  EXPECT_EQ(s.rgb, "sRGB IEC61966-2.1");
  EXPECT_EQ(s.cmyk, "Pressmere Generic CMYK (SWOP-like)");
  EXPECT_EQ(s.intent, RenderingIntent::RelativeColorimetric);
  EXPECT_TRUE(s.bpc);
  // RGB passes unchanged, unclamped, in an sRGB working space.
  EXPECT_EQ(color_to_srgb(Rgb{1.5f, 0.25f, -0.1f}), (Rgb3{1.5f, 0.25f, -0.1f}));
  EXPECT_EQ(color_to_cmyk(Gray{0.4f}), (Cmyk4{0, 0, 0, 0.4f}));
  EXPECT_EQ(color_to_cmyk(Cmyk{0.1f, 0.2f, 0.3f, 0.4f}), (Cmyk4{0.1f, 0.2f, 0.3f, 0.4f}));

  ASSERT_TRUE(
      load_color_profile({"sRGB IEC61966-2.1", "Uncalibrated CMYK", RenderingIntent::Perceptual, false})
          .has_value());
  EXPECT_EQ(color_to_srgb(Cmyk{0.5f, 0, 1, 0.5f}), (Rgb3{0.25f, 0.5f, 0}));
  EXPECT_EQ(color_to_cmyk(Rgb{1, 0.5f, 0}), (Cmyk4{0, 0.5f, 1, 0}));
  EXPECT_EQ(color_to_cmyk(Rgb{0, 0, 0}), (Cmyk4{0, 0, 0, 1}));
}

TEST(ColorEngine, RefusedSettingsKeepThePreviousEngine) {
  DefaultEngineAfter restore;
  Shared<ColorEngine> before = color_engine();
  auto r = load_color_profile(
      {"No Such Profile", "Pressmere Generic CMYK (SWOP-like)", RenderingIntent::Perceptual, true});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "unknown color profile `No Such Profile`");
  r = load_color_profile({"Pressmere Generic CMYK (SWOP-like)", "Pressmere Generic CMYK (SWOP-like)",
                          RenderingIntent::Perceptual, true});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "`Pressmere Generic CMYK (SWOP-like)` is not an RGB profile");
  EXPECT_TRUE(same(before, color_engine()));
}

TEST(ColorEngine, ConversionsMatchLcmsForEveryIntentAndBpc) {
  DefaultEngineAfter restore;
  const auto& generic = build_generic_cmyk_profile();
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE cmyk = cmsOpenProfileFromMem(generic.data(), static_cast<cmsUInt32Number>(generic.size()));
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  ASSERT_TRUE(srgb && cmyk && lab);
  const std::array<float, 3> rgbs[] = {
      {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0.2f, 0.6f, 0.9f}, {0.5f, 0.5f, 0.5f}};
  const std::array<float, 4> cmyks[] = {{0, 0, 0, 1}, {1, 0, 0, 0}, {0.1f, 0.7f, 0.3f, 0.2f}, {1, 1, 1, 1}};
  for (RenderingIntent intent : kIntents) {
    for (bool bpc : {false, true}) {
      ASSERT_TRUE(load_color_profile({"sRGB IEC61966-2.1", "Pressmere Generic CMYK (SWOP-like)", intent, bpc})
                      .has_value());
      Shared<ColorEngine> e = color_engine();
      const std::string where = std::to_string(static_cast<int>(intent)) + (bpc ? " bpc" : "");
      for (const auto& c : rgbs) {
        Cmyk4 got = srgb_to_cmyk(c[0], c[1], c[2], *e);
        auto want = direct<3, 4>(srgb, TYPE_RGB_FLT, cmyk, TYPE_CMYK_FLT, intent, bpc, c);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i] / 100, 1e-6) << where;
        Lab3 l = color_to_lab(*e, Rgb{c[0], c[1], c[2]});
        auto lwant = direct<3, 3>(srgb, TYPE_RGB_FLT, lab, TYPE_Lab_FLT,
                                  RenderingIntent::RelativeColorimetric, false, c);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(l[i], lwant[i], 1e-4) << where;
      }
      for (const auto& c : cmyks) {
        Rgb3 got = color_to_srgb(Cmyk{c[0], c[1], c[2], c[3]});
        auto want = direct<4, 3>(cmyk, TYPE_CMYK_FLT, srgb, TYPE_RGB_FLT, intent, bpc,
                                 std::array<float, 4>{c[0] * 100, c[1] * 100, c[2] * 100, c[3] * 100});
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << where;
      }
      // Grey: 1 − k for display whatever the profiles; black only in CMYK.
      EXPECT_EQ(color_to_srgb(Gray{0.25f}), (Rgb3{0.75f, 0.75f, 0.75f}));
      EXPECT_EQ(color_to_cmyk(Gray{0.25f}), (Cmyk4{0, 0, 0, 0.25f}));
    }
  }
  // Black-point compensation moves black towards the press's darkest black.
  ASSERT_TRUE(load_color_profile({"sRGB IEC61966-2.1", "Pressmere Generic CMYK (SWOP-like)",
                                  RenderingIntent::RelativeColorimetric, false})
                  .has_value());
  const Rgb3 black_plain = color_to_srgb(Cmyk{0, 0, 0, 1});
  ASSERT_TRUE(load_color_profile(ColorSettings{}).has_value());
  const Rgb3 black_bpc = color_to_srgb(Cmyk{0, 0, 0, 1});
  EXPECT_LT(black_bpc[0], black_plain[0]);
  cmsCloseProfile(srgb);
  cmsCloseProfile(cmyk);
  cmsCloseProfile(lab);
}

TEST(GenericCmyk, OneProfileThatBehavesLikeAPress) {
  const auto& a = build_generic_cmyk_profile();
  const auto& b = build_generic_cmyk_profile();
  EXPECT_EQ(&a, &b);
  ASSERT_GT(a.size(), 1000u);
  cmsHPROFILE h = cmsOpenProfileFromMem(a.data(), static_cast<cmsUInt32Number>(a.size()));
  ASSERT_NE(h, nullptr);
  char desc[128] = {};
  cmsGetProfileInfoASCII(h, cmsInfoDescription, "en", "US", desc, sizeof desc);
  EXPECT_STREQ(desc, "Pressmere Generic CMYK (SWOP-like)");
  EXPECT_EQ(cmsGetColorSpace(h), cmsSigCmykData);
  cmsCloseProfile(h);

  // Without black-point compensation, so that colours can come back.
  Shared<ColorEngine> e = *ColorEngine::build(
      // clang-format off
      {"sRGB IEC61966-2.1", "Pressmere Generic CMYK (SWOP-like)", RenderingIntent::RelativeColorimetric, false});
  // clang-format on
  // Paper white takes no ink; inks stay within 300 %.
  Cmyk4 white = e->srgb_to_cmyk(1, 1, 1);
  for (float v : white) EXPECT_LT(v, 0.01f);
  for (float r : {0.0f, 0.3f, 1.0f})
    for (float g : {0.0f, 0.5f})
      for (float bl : {0.0f, 0.7f}) {
        Cmyk4 c = e->srgb_to_cmyk(r, g, bl);
        EXPECT_LE(c[0] + c[1] + c[2] + c[3], 3.0f + 1e-3f);
      }
  // A neutral dark grey uses black ink (grey-component replacement).
  EXPECT_GT(e->srgb_to_cmyk(0.2f, 0.2f, 0.2f)[3], 0.3f);
  // In-gamut colours come back close to where they started.
  for (const Rgb3& c : {Rgb3{0.8f, 0.3f, 0.3f}, Rgb3{0.5f, 0.5f, 0.5f}, Rgb3{0.3f, 0.5f, 0.7f}}) {
    Cmyk4 k = e->srgb_to_cmyk(c[0], c[1], c[2]);
    Lab3 back = e->cmyk_to_lab(k[0], k[1], k[2], k[3]);
    Lab3 orig = e->srgb_to_lab(c[0], c[1], c[2]);
    const double de = std::hypot(back[0] - orig[0], back[1] - orig[1], back[2] - orig[2]);
    EXPECT_LT(de, 2.0) << c[0] << " " << c[1] << " " << c[2];
  }
}

TEST(ColorProfiles, ListAndRegister) {
  const std::vector<ColorProfileInfo> builtin{
      {"sRGB IEC61966-2.1", ColorProfileKind::Rgb, true},
      {"Pressmere Generic CMYK (SWOP-like)", ColorProfileKind::Cmyk, true},
      {"Uncalibrated CMYK", ColorProfileKind::Cmyk, true},
  };
  std::vector<ColorProfileInfo> listed = list_color_profiles();
  ASSERT_GE(listed.size(), 3u);
  EXPECT_EQ(std::vector(listed.begin(), listed.begin() + 3), builtin);

  const std::uint8_t junk[] = {1, 2, 3};
  EXPECT_FALSE(register_profile(junk).has_value());

  // A CMYK profile of our own: the generic one under another description.
  const auto& generic = build_generic_cmyk_profile();
  cmsHPROFILE h = cmsOpenProfileFromMem(generic.data(), static_cast<cmsUInt32Number>(generic.size()));
  ASSERT_NE(h, nullptr);
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", "Test Press");
  cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(h, nullptr, &size);
  std::vector<std::uint8_t> renamed(size);
  cmsSaveProfileToMem(h, renamed.data(), &size);
  cmsCloseProfile(h);
  auto info = register_profile(renamed);
  ASSERT_TRUE(info.has_value()) << info.error().message;
  EXPECT_EQ(*info, (ColorProfileInfo{"Test Press", ColorProfileKind::Cmyk, false}));
  listed = list_color_profiles();
  EXPECT_NE(std::find(listed.begin(), listed.end(), *info), listed.end());
  EXPECT_TRUE(register_profile(renamed).has_value());  // again: replaces, not a second entry
  EXPECT_EQ(list_color_profiles().size(), listed.size());

  {
    DefaultEngineAfter restore;
    ASSERT_TRUE(load_color_profile({"sRGB IEC61966-2.1", "Test Press", RenderingIntent::Perceptual, true})
                    .has_value());
    EXPECT_GT(color_to_cmyk(Rgb{0, 0, 0})[3], 0.5f);
    // A proof through it is a real proof, and its target id names it.
    ProofSetup p{ProofCmyk{"Test Press"}, RenderingIntent::Perceptual, false, std::nullopt};
    EXPECT_EQ(proof_target_id(p.target), "cmyk:Test Press");
    EXPECT_LT(apply_proof_lut(*proof_lut(*color_engine(), p), {1, 0, 0})[0], 0.99f);
  }

  PM_REQUIRE_CORPUS(corpus);
  auto bytes = [](const std::string& s) {
    return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  const std::string grey = test::read_file(corpus / "icc" / "sGrey-v4.icc");
  auto r = register_profile(bytes(grey));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "only RGB and CMYK profiles can be loaded");
  // This one has only a CMYK-to-Lab table: it cannot take colours into CMYK.
  const std::string input_only = test::read_file(corpus / "icc" / "CGATS001Compat-v2-micro.icc");
  r = register_profile(bytes(input_only));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "the CMYK profile cannot convert colours both to and from CMYK");
  for (const char* name : {"sRGB-v4.icc", "sRGB-v2-micro.icc"}) {
    const std::string rgb = test::read_file(corpus / "icc" / name);
    auto loaded = register_profile(bytes(rgb));
    ASSERT_TRUE(loaded.has_value()) << name << ": " << loaded.error().message;
    EXPECT_EQ(loaded->kind, ColorProfileKind::Rgb);
    DefaultEngineAfter restore;
    ASSERT_TRUE(load_color_profile({loaded->name, "Pressmere Generic CMYK (SWOP-like)",
                                    RenderingIntent::RelativeColorimetric, true})
                    .has_value());
    // Another sRGB: converted rather than passed through, to nearly the same.
    EXPECT_FALSE(color_engine()->rgb_is_srgb());
    Rgb3 c = color_to_srgb(Rgb{0.25f, 0.5f, 0.75f});
    EXPECT_NEAR(c[0], 0.25f, 0.01f) << name;
    EXPECT_NEAR(c[2], 0.75f, 0.01f) << name;
  }
}

TEST(SoftProof, TablesPerTarget) {
  Shared<ColorEngine> e = color_engine();
  const ProofSetup press{ProofWorkingCmyk{}, RenderingIntent::Perceptual, true, std::nullopt};
  Shared<ProofLut> a = proof_lut(*e, press);
  EXPECT_TRUE(same(a, proof_lut(*e, press)));  // cached
  // Pure sRGB red is outside the press gamut: the proof dulls it.
  Rgb3 red = apply_proof_lut(*a, {1, 0, 0});
  EXPECT_LT(red[0], 0.98f);
  // Paper simulation darkens white to the paper colour.
  Rgb3 paper = apply_proof_lut(*a, {1, 1, 1});
  EXPECT_LT(paper[2], 0.97f);

  // Display targets pass colours unchanged; an unknown named profile too.
  for (ProofTarget t :
       {ProofTarget{ProofSrgb{}}, ProofTarget{ProofMonitorRgb{}}, ProofTarget{ProofCmyk{"Nobody"}}}) {
    Shared<ProofLut> lut = proof_lut(*e, {t, RenderingIntent::Perceptual, false, std::nullopt});
    Rgb3 c = apply_proof_lut(*lut, {0.3f, 0.55f, 0.8f});
    EXPECT_NEAR(c[0], 0.3f, 1e-5);
    EXPECT_NEAR(c[1], 0.55f, 1e-5);
    EXPECT_NEAR(c[2], 0.8f, 1e-5);
  }
  // Gamma 1.8 values shown on an sRGB display come out lighter.
  Rgb3 mac =
      apply_proof_lut(*proof_lut(*e, {ProofLegacyMacRgb{}, RenderingIntent::Perceptual, false, std::nullopt}),
                      {0.5f, 0.5f, 0.5f});
  EXPECT_GT(mac[0], 0.55f);
  // Protanopia cannot tell red from green as well: red loses most of its red.
  Rgb3 prot = apply_proof_lut(
      *proof_lut(*e, {ProofProtanopia{}, RenderingIntent::Perceptual, false, std::nullopt}), {1, 0, 0});
  EXPECT_LT(prot[0], 0.7f);
  EXPECT_GT(prot[1], 0.2f);
  // Showing only the black plate leaves a red colour grey-ish.
  ProofSetup black_only{ProofWorkingCmyk{}, RenderingIntent::RelativeColorimetric, false,
                        std::vector<std::string>{"Black"}};
  Rgb3 k = apply_proof_lut(*proof_lut(*e, black_only), {0.6f, 0.1f, 0.1f});
  EXPECT_NEAR(k[0], k[1], 0.03f);
}

TEST(ColorEngine, ConcurrentReadersAndASwap) {
  DefaultEngineAfter restore;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i) {
        Rgb3 c = color_to_srgb(Cmyk{0, 0, 0, 0});
        EXPECT_GT(c[0], 0.9f);
      }
    });
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(load_color_profile(
                    {"sRGB IEC61966-2.1", "Pressmere Generic CMYK (SWOP-like)", kIntents[i % 4], i % 2 == 0})
                    .has_value());
  for (std::thread& t : threads) t.join();
}

TEST(ColorEngine, PixelsKeepTheirAlpha) {
  Shared<ColorEngine> e = color_engine();
  const std::uint8_t rgba[] = {255, 255, 255, 7, 0, 0, 0, 200};
  std::uint8_t cmyka[10] = {};
  e->srgba8_to_cmyka8(rgba, cmyka, 2);
  EXPECT_EQ(cmyka[4], 7);
  EXPECT_EQ(cmyka[9], 200);
  EXPECT_LT(cmyka[0] + cmyka[1] + cmyka[2] + cmyka[3], 8);  // white: no ink
  EXPECT_GT(cmyka[8], 200);                                 // black: mostly K
}

}  // namespace
}  // namespace pm
