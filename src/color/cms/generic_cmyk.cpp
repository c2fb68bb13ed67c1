// The generic CMYK output profile, computed from a small press model:
// SWOP-like solid inks on coated paper, a parabolic dot gain per ink, a
// Neugebauer mix in which overprints multiply the inks' XYZ transmittances,
// and a little surface flare that keeps the darkest black from reaching L* 0.
// The inverse table separates with medium grey-component replacement and
// stays under 300 % total ink.

#include "color/cms/generic_cmyk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "base/panic.h"
#include "base/strings.h"
#include "color/cms/lcms_p.h"
#include "color/color.h"
#include "color/settings.h"

namespace pm {

namespace {

using Vec3 = std::array<double, 3>;

struct PressModel {
  Vec3 paper_lab{93.0, 0.0, 3.0};
  // Solids of cyan, magenta, yellow and black on that paper (L*a*b*, D50).
  std::array<Vec3, 4> ink_lab{
      {{55.0, -37.0, -50.0}, {48.0, 74.0, -3.0}, {89.0, -5.0, 93.0}, {16.0, 0.0, 0.0}}};
  // Tone value increase at 50 %.
  std::array<double, 4> dot_gain{0.20, 0.20, 0.18, 0.22};
  double flare = 0.012;
};

constexpr int kForwardGrid = 9;   // CMYK to Lab
constexpr int kInverseGrid = 17;  // Lab to CMYK
constexpr double kTotalInk = 3.0;

Vec3 lab_to_xyz(const Vec3& lab) {
  cmsCIELab l{lab[0], lab[1], lab[2]};
  cmsCIEXYZ x;
  cmsLab2XYZ(cmsD50_XYZ(), &x, &l);
  return {x.X, x.Y, x.Z};
}

class Press {
 public:
  explicit Press(const PressModel& m) : m_(m) {
    paper_xyz_ = lab_to_xyz(m.paper_lab);
    for (int i = 0; i < 4; ++i) {
      Vec3 ink = lab_to_xyz(m.ink_lab[i]);
      for (int ch = 0; ch < 3; ++ch) t_[i][ch] = std::clamp(ink[ch] / paper_xyz_[ch], 0.001, 1.0);
    }
  }

  const Vec3& paper_xyz() const { return paper_xyz_; }

  // Printed dot area for a nominal one.
  double gain(int ink, double a) const {
    a = std::clamp(a, 0.0, 1.0);
    return a + 4.0 * m_.dot_gain[ink] * a * (1.0 - a);
  }

  // Media-relative L*a*b* (paper = L* 100) for printed dot areas. The
  // Neugebauer sum over the 16 overprints factors into one product per
  // channel because every overprint is the product of its inks.
  Vec3 lab_of_printed(const std::array<double, 4>& area) const {
    static const cmsCIEXYZ* d50 = cmsD50_XYZ();
    const double white[3] = {d50->X, d50->Y, d50->Z};
    cmsCIEXYZ rel;
    double* out[3] = {&rel.X, &rel.Y, &rel.Z};
    for (int ch = 0; ch < 3; ++ch) {
      double r = 1.0;
      for (int i = 0; i < 4; ++i) r *= 1.0 - area[i] * (1.0 - t_[i][ch]);
      *out[ch] = (m_.flare + (1.0 - m_.flare) * r) * white[ch];
    }
    cmsCIELab lab;
    cmsXYZ2Lab(d50, &lab, &rel);
    return {lab.L, lab.a, lab.b};
  }

  Vec3 lab_of(const std::array<double, 4>& cmyk) const {
    return lab_of_printed({gain(0, cmyk[0]), gain(1, cmyk[1]), gain(2, cmyk[2]), gain(3, cmyk[3])});
  }

 private:
  PressModel m_;
  Vec3 paper_xyz_;
  double t_[4][3];
};

// Separation: three "CMY equivalents" in 0..1; their common grey part is
// partly replaced with black.
std::array<double, 4> separate(const Vec3& x) {
  const double grey = std::min({x[0], x[1], x[2]});
  const double k = grey <= 0.2 ? 0.0 : std::pow((grey - 0.2) / 0.8, 1.2);
  std::array<double, 4> cmyk{x[0] - 0.4 * k, x[1] - 0.4 * k, x[2] - 0.4 * k, k};
  for (double& v : cmyk) v = std::clamp(v, 0.0, 1.0);
  const double total = cmyk[0] + cmyk[1] + cmyk[2] + cmyk[3];
  if (total > kTotalInk) {
    const double s = (kTotalInk - cmyk[3]) / (cmyk[0] + cmyk[1] + cmyk[2]);
    for (int i = 0; i < 3; ++i) cmyk[i] *= s;
  }
  return cmyk;
}

double error2(const Vec3& a, const Vec3& b) {
  double e = 0;
  for (int i = 0; i < 3; ++i) e += (a[i] - b[i]) * (a[i] - b[i]);
  return e;
}

// Damped Gauss-Newton on the CMY equivalents, kept inside the unit cube; an
// out-of-gamut target ends on the nearest reachable colour it finds.
std::array<double, 4> invert(const Press& press, const Vec3& target) {
  Rgb3 guess = lab_to_srgb(static_cast<float>(target[0]), static_cast<float>(target[1]),
                           static_cast<float>(target[2]));
  Vec3 x{1.0 - guess[0], 1.0 - guess[1], 1.0 - guess[2]};
  auto eval = [&](const Vec3& v) { return press.lab_of(separate(v)); };
  Vec3 f = eval(x);
  double err = error2(f, target);
  for (int iter = 0; iter < 40 && err > 1e-4; ++iter) {
    double jac[3][3];
    for (int j = 0; j < 3; ++j) {
      Vec3 xh = x;
      const double h = x[j] > 0.5 ? -1e-4 : 1e-4;
      xh[j] += h;
      Vec3 fh = eval(xh);
      for (int i = 0; i < 3; ++i) jac[i][j] = (fh[i] - f[i]) / h;
    }
    // Normal equations with a little damping: (JᵀJ + λI) dx = −Jᵀr.
    double a[3][3], rhs[3];
    for (int i = 0; i < 3; ++i) {
      rhs[i] = 0;
      for (int k = 0; k < 3; ++k) rhs[i] -= jac[k][i] * (f[k] - target[k]);
      for (int j = 0; j < 3; ++j) {
        a[i][j] = 0;
        for (int k = 0; k < 3; ++k) a[i][j] += jac[k][i] * jac[k][j];
      }
      a[i][i] += 1e-3 + 1e-3 * a[i][i];
    }
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (std::fabs(det) < 1e-18) break;
    Vec3 dx;
    for (int c = 0; c < 3; ++c) {
      double m[3][3];
      std::memcpy(m, a, sizeof m);
      for (int r = 0; r < 3; ++r) m[r][c] = rhs[r];
      dx[c] = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
              det;
    }
    bool improved = false;
    for (double step = 1.0; step > 1.0 / 256; step *= 0.5) {
      Vec3 xn{std::clamp(x[0] + step * dx[0], 0.0, 1.0), std::clamp(x[1] + step * dx[1], 0.0, 1.0),
              std::clamp(x[2] + step * dx[2], 0.0, 1.0)};
      Vec3 fn = eval(xn);
      double en = error2(fn, target);
      if (en < err) {
        x = xn;
        f = fn;
        err = en;
        improved = true;
        break;
      }
    }
    if (!improved) break;
  }
  return separate(x);
}

cmsUInt16Number to_word(double v) {
  return static_cast<cmsUInt16Number>(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0));
}

int sample_forward(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const Press& press = *static_cast<const Press*>(cargo);
  // The dot-gain curves run before the table, so its inputs are printed areas.
  std::array<double, 4> area{in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0, in[3] / 65535.0};
  Vec3 lab = press.lab_of_printed(area);
  cmsCIELab l{lab[0], lab[1], lab[2]};
  cmsFloat2LabEncoded(out, &l);
  return 1;
}

int sample_inverse(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const Press& press = *static_cast<const Press*>(cargo);
  cmsCIELab l;
  cmsLabEncoded2Float(&l, in);
  std::array<double, 4> cmyk = invert(press, {l.L, l.a, l.b});
  for (int i = 0; i < 4; ++i) out[i] = to_word(cmyk[i]);
  return 1;
}

struct PipelineFree {
  void operator()(cmsPipeline* p) const { cmsPipelineFree(p); }
};
using PipelinePtr = std::unique_ptr<cmsPipeline, PipelineFree>;

cmsStage* identity_curves(cmsContext ctx, int n) {
  cmsToneCurve* linear = cmsBuildGamma(ctx, 1.0);
  std::array<cmsToneCurve*, 4> curves{linear, linear, linear, linear};
  cmsStage* s = cmsStageAllocToneCurves(ctx, static_cast<cmsUInt32Number>(n), curves.data());
  cmsFreeToneCurve(linear);
  return s;
}

void add(cmsPipeline* p, cmsStage* s) {
  if (!s || !cmsPipelineInsertStage(p, cmsAT_END, s)) panic("generic CMYK profile: a pipeline stage failed");
}

PipelinePtr forward_pipeline(const Press& press) {
  PipelinePtr p(cmsPipelineAlloc(nullptr, 4, 3));
  if (!p) panic("generic CMYK profile: no pipeline");
  std::array<cmsToneCurve*, 4> curves{};
  for (int i = 0; i < 4; ++i) {
    std::array<cmsUInt16Number, 256> table;
    for (int j = 0; j < 256; ++j) table[j] = to_word(press.gain(i, j / 255.0));
    curves[i] = cmsBuildTabulatedToneCurve16(nullptr, 256, table.data());
    if (!curves[i]) panic("generic CMYK profile: no dot-gain curve");
  }
  cmsStage* gain = cmsStageAllocToneCurves(nullptr, 4, curves.data());
  for (cmsToneCurve* c : curves) cmsFreeToneCurve(c);
  add(p.get(), gain);
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, kForwardGrid, 4, 3, nullptr);
  if (!clut || !cmsStageSampleCLut16bit(clut, sample_forward, const_cast<Press*>(&press), 0))
    panic("generic CMYK profile: the forward table failed");
  add(p.get(), clut);
  add(p.get(), identity_curves(nullptr, 3));
  return p;
}

PipelinePtr inverse_pipeline(const Press& press) {
  PipelinePtr p(cmsPipelineAlloc(nullptr, 3, 4));
  if (!p) panic("generic CMYK profile: no pipeline");
  add(p.get(), identity_curves(nullptr, 3));
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, kInverseGrid, 3, 4, nullptr);
  if (!clut || !cmsStageSampleCLut16bit(clut, sample_inverse, const_cast<Press*>(&press), 0))
    panic("generic CMYK profile: the inverse table failed");
  add(p.get(), clut);
  add(p.get(), identity_curves(nullptr, 4));
  return p;
}

void write_text_tag(cmsHPROFILE h, cmsTagSignature sig, const char* text) {
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  if (!mlu || !cmsMLUsetASCII(mlu, "en", "US", text) || !cmsWriteTag(h, sig, mlu))
    panic("generic CMYK profile: a text tag failed");
  cmsMLUfree(mlu);
}

std::vector<std::uint8_t> make_generic_cmyk_profile() {
  cms::install_error_handler();
  const Press press{PressModel{}};
  cms::ProfilePtr h(cmsCreateProfilePlaceholder(nullptr));
  if (!h) panic("generic CMYK profile: no profile");
  cmsSetProfileVersion(h.get(), 4.3);
  cmsSetDeviceClass(h.get(), cmsSigOutputClass);
  cmsSetColorSpace(h.get(), cmsSigCmykData);
  cmsSetPCS(h.get(), cmsSigLabData);
  cmsSetHeaderRenderingIntent(h.get(), INTENT_PERCEPTUAL);
  write_text_tag(h.get(), cmsSigProfileDescriptionTag, std::string(kGenericCmykProfileName).c_str());
  write_text_tag(h.get(), cmsSigCopyrightTag, "No copyright, use freely");
  const Vec3& paper = press.paper_xyz();
  cmsCIEXYZ white{paper[0], paper[1], paper[2]};
  if (!cmsWriteTag(h.get(), cmsSigMediaWhitePointTag, &white)) panic("generic CMYK profile: white point");
  PipelinePtr a2b = forward_pipeline(press);
  PipelinePtr b2a = inverse_pipeline(press);
  // One table pair serves every intent.
  if (!cmsWriteTag(h.get(), cmsSigAToB0Tag, a2b.get()) || !cmsWriteTag(h.get(), cmsSigBToA0Tag, b2a.get()) ||
      !cmsLinkTag(h.get(), cmsSigAToB1Tag, cmsSigAToB0Tag) ||
      !cmsLinkTag(h.get(), cmsSigBToA1Tag, cmsSigBToA0Tag) ||
      !cmsLinkTag(h.get(), cmsSigAToB2Tag, cmsSigAToB0Tag) ||
      !cmsLinkTag(h.get(), cmsSigBToA2Tag, cmsSigBToA0Tag))
    panic("generic CMYK profile: the tables cannot be written");
  cmsUInt32Number size = 0;
  if (!cmsSaveProfileToMem(h.get(), nullptr, &size) || size < 128)
    panic("generic CMYK profile: cannot be saved");
  std::vector<std::uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(h.get(), bytes.data(), &size)) panic("generic CMYK profile: cannot be saved");
  bytes.resize(size);
  // A fixed creation date (2024-01-01 00:00:00) so the bytes are the same in
  // every run; the profile ID stays zero, so nothing else depends on it.
  const std::uint8_t date[12] = {0x07, 0xE8, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
  std::memcpy(bytes.data() + 24, date, sizeof date);
  return bytes;
}

}  // namespace

const std::vector<std::uint8_t>& build_generic_cmyk_profile() {
  static const std::vector<std::uint8_t>* bytes = new std::vector<std::uint8_t>(make_generic_cmyk_profile());
  return *bytes;
}

}  // namespace pm
