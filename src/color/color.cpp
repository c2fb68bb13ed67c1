#include "color/color.h"

#include <algorithm>
#include <cmath>

#include "base/strings.h"
#include "base/utf8.h"

namespace pm {

Color tint_color(const Color& c, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (std::fabs(t - 1.0f) <= 1.2e-7f) return c;
  if (const Rgb* rgb = std::get_if<Rgb>(&c))
    return Rgb{1 - t * (1 - rgb->r), 1 - t * (1 - rgb->g), 1 - t * (1 - rgb->b)};
  if (const Cmyk* cmyk = std::get_if<Cmyk>(&c))
    return Cmyk{cmyk->c * t, cmyk->m * t, cmyk->y * t, cmyk->k * t};
  return Gray{std::get<Gray>(c).k * t};
}

namespace {

bool is_unicode_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

std::string_view trim_unicode(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    utf8::Decoded d = utf8::decode(s, start);
    if (!is_unicode_space(d.cp)) break;
    start += d.size;
  }
  std::size_t end = s.size();
  while (end > start) {
    std::size_t prev = utf8::prev_char(s, end);
    if (!is_unicode_space(utf8::decode(s, prev).cp)) break;
    end = prev;
  }
  return s.substr(start, end - start);
}

int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

float byte_fraction(int v) { return static_cast<float>(v / 255.0); }

}  // namespace

std::optional<Color> parse_color_text(std::string_view text) {
  const std::string s = to_lower_ascii(trim_unicode(text));
  if (s == "red") return Rgb{1, 0, 0};
  if (s == "green") return Rgb{0, byte_fraction(128), 0};
  if (s == "blue") return Rgb{0, 0, 1};
  if (s == "black") return Rgb{0, 0, 0};
  if (s == "white") return Rgb{1, 1, 1};
  std::string_view hex = s;
  if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
  if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
  int d[8];
  for (std::size_t i = 0; i < hex.size(); ++i) {
    d[i] = hex_digit(hex[i]);
    if (d[i] < 0) return std::nullopt;
  }
  if (hex.size() == 3)
    return Rgb{byte_fraction(d[0] * 17), byte_fraction(d[1] * 17), byte_fraction(d[2] * 17)};
  return Rgb{byte_fraction(d[0] * 16 + d[1]), byte_fraction(d[2] * 16 + d[3]),
             byte_fraction(d[4] * 16 + d[5])};
}

std::string cmyk_swatch_name(float c, float m, float y, float k) {
  auto pct = [](float v) -> long long {
    if (std::isnan(v)) return 0;
    // Beyond this no float has a fractional part, and the cast stays defined.
    const float r = std::clamp(std::round(v * 100.0f), -9.0e15f, 9.0e15f);
    return static_cast<long long>(r);
  };
  return cat("C=", pct(c), " M=", pct(m), " Y=", pct(y), " K=", pct(k));
}

namespace {

float srgb_encode(double v) {
  v = std::clamp(v, 0.0, 1.0);
  double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
  if (e > 0.99999) return 1.0f;
  if (e < 0.000001) return 0.0f;
  return static_cast<float>(e);
}

}  // namespace

Rgb3 xyz_to_srgb(float x, float y, float z) {
  // XYZ (D50) to linear sRGB through the Bradford-adapted matrix.
  const double X = x, Y = y, Z = z;
  const double r = 3.1338561 * X - 1.6168667 * Y - 0.4906146 * Z;
  const double g = -0.9787684 * X + 1.9161415 * Y + 0.0334540 * Z;
  const double b = 0.0719453 * X - 0.2289914 * Y + 1.4052427 * Z;
  return {srgb_encode(r), srgb_encode(g), srgb_encode(b)};
}

Rgb3 lab_to_srgb(float l, float a, float b) {
  constexpr double kEpsilon = 0.008856452;
  constexpr double kKappa = 903.2963;
  constexpr double kWhite[3] = {0.96422, 1.0, 0.82521};
  const double fy = (l + 16.0) / 116.0;
  const double fx = fy + a / 500.0;
  const double fz = fy - b / 200.0;
  auto inv = [&](double f) {
    const double f3 = f * f * f;
    return f3 > kEpsilon ? f3 : (116.0 * f - 16.0) / kKappa;
  };
  const double xr = inv(fx);
  const double yr = l > kKappa * kEpsilon ? fy * fy * fy : l / kKappa;
  const double zr = inv(fz);
  return xyz_to_srgb(static_cast<float>(xr * kWhite[0]), static_cast<float>(yr * kWhite[1]),
                     static_cast<float>(zr * kWhite[2]));
}

}  // namespace pm
