#include "pdf/colors.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "color/convert.h"
#include "color/swatch.h"
#include "doc/document.h"
#include "doc/edit/style_ops.h"

namespace pm::pdf {

namespace {

std::uint8_t to_byte(double v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 1) return 255;
  return static_cast<std::uint8_t>(std::lround(v * 255.0));
}

DeviceColor rgb_bytes(double r, double g, double b) {
  return {DeviceColor::Space::Rgb, {to_byte(r), to_byte(g), to_byte(b), 0}};
}

const Swatch* find_swatch(const Document& doc, std::string_view name) {
  for (const Swatch& s : doc.swatches)
    if (s.name == name) return &s;
  return nullptr;
}

const SwatchColor* spot_of(const Swatch* s) {
  const auto* c = s ? std::get_if<SwatchColor>(&s->value) : nullptr;
  return c && c->color_type == ColorType::Spot ? c : nullptr;
}

// A long chain of tints is left to the general resolver, which also stops
// at loops.
constexpr int kMaxTintChain = 7;

}  // namespace

PdfColor pdf_color(const Color& c, bool cmyk_to_rgb) {
  if (const auto* rgb = std::get_if<Rgb>(&c)) return rgb_bytes(rgb->r, rgb->g, rgb->b);
  if (const auto* cmyk = std::get_if<Cmyk>(&c)) {
    if (cmyk_to_rgb) {
      // Black and greys of the K plate alone stay neutral: through the
      // profile, 100 % K would come out a dark grey, not black.
      if (!(cmyk->c > 0) && !(cmyk->m > 0) && !(cmyk->y > 0)) {
        const double v = 1.0 - double{cmyk->k};
        return rgb_bytes(v, v, v);
      }
      const Rgb3 s = color_to_srgb(c);
      return rgb_bytes(s[0], s[1], s[2]);
    }
    return DeviceColor{DeviceColor::Space::Cmyk,
                       {to_byte(cmyk->c), to_byte(cmyk->m), to_byte(cmyk->y), to_byte(cmyk->k)}};
  }
  const auto& gray = std::get<Gray>(c);
  return DeviceColor{DeviceColor::Space::Gray, {to_byte(1.0 - double{gray.k}), 0, 0, 0}};
}

std::optional<PdfColor> pdf_swatch_color(const PdfExportContext& ctx, std::string_view swatch, double tint) {
  if (!ctx.document) return std::nullopt;
  const Document& doc = *ctx.document;
  const bool to_rgb = ctx.cmykToRgb;
  auto general = [&]() -> std::optional<PdfColor> {
    auto c = resolve_swatch_color(doc.swatches, swatch, static_cast<float>(tint));
    if (!c) return std::nullopt;
    return pdf_color(*c, to_rgb);
  };

  double running = tint;
  const Swatch* s = find_swatch(doc, swatch);
  for (int tints = 0; s && std::holds_alternative<SwatchTint>(s->value); ++tints) {
    if (tints >= kMaxTintChain) return general();
    const auto& t = std::get<SwatchTint>(s->value);
    running *= t.tint;
    s = find_swatch(doc, t.base);
  }
  if (!s || std::holds_alternative<SwatchNone>(s->value)) return std::nullopt;

  if (std::holds_alternative<SwatchPaper>(s->value)) {
    const bool print =
        doc.settings.intent == Intent::Print || (ctx.options && ctx.options->standard == PdfStandard::PdfX4);
    if (print) return pdf_color(Cmyk{0, 0, 0, 0}, to_rgb);
    return general();
  }
  if (std::holds_alternative<SwatchRegistration>(s->value)) return RegistrationColor{to_byte(running)};

  const SwatchColor* spot = spot_of(s);
  if (!spot) return general();
  auto [ink, process] = resolve_ink_alias(doc.inks, s->name);
  const Swatch* target = s;
  if (const Swatch* aliased = find_swatch(doc, ink); spot_of(aliased)) target = aliased;
  const Color& color = spot_of(target)->color;
  if (process) return pdf_color(tint_color(color, static_cast<float>(running)), to_rgb);
  return SeparationColor{target->name, std::get<DeviceColor>(pdf_color(color, to_rgb)), to_byte(running)};
}

std::optional<Path> to_pdf_path(const BezPath& elements) {
  Path out;
  std::size_t drawn_points = 0;
  Point current{0, 0}, start{0, 0};  // for raising quadratics
  auto point = [&](Point p) -> bool {
    const auto x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    out.points.push_back({x, y});
    return true;
  };
  for (const PathEl& el : elements) {
    bool ok = true;
    if (const auto* m = std::get_if<MoveTo>(&el)) {
      if (!out.verbs.empty() && out.verbs.back() == Path::Verb::Move) {
        // A move right after a move replaces it.
        out.verbs.pop_back();
        out.points.pop_back();
        --drawn_points;
      }
      ok = point(m->p);
      current = start = m->p;
      out.verbs.push_back(Path::Verb::Move);
      ++drawn_points;
    } else if (const auto* l = std::get_if<LineTo>(&el)) {
      ok = point(l->p);
      current = l->p;
      out.verbs.push_back(Path::Verb::Line);
      ++drawn_points;
    } else if (const auto* q = std::get_if<QuadTo>(&el)) {
      // Raised to a cubic from the current point.
      const Point c1 = lerp(current, q->c, 2.0 / 3.0), c2 = lerp(q->p, q->c, 2.0 / 3.0);
      ok = point(c1) && point(c2) && point(q->p);
      current = q->p;
      out.verbs.push_back(Path::Verb::Cubic);
      ++drawn_points;
    } else if (const auto* c = std::get_if<CurveTo>(&el)) {
      ok = point(c->c1) && point(c->c2) && point(c->p);
      current = c->p;
      out.verbs.push_back(Path::Verb::Cubic);
      ++drawn_points;
    } else {
      // A close right after a close is dropped.
      if (!out.verbs.empty() && out.verbs.back() != Path::Verb::Close) out.verbs.push_back(Path::Verb::Close);
      current = start;
    }
    if (!ok) return std::nullopt;
  }
  // A trailing move draws nothing.
  while (!out.verbs.empty() && out.verbs.back() == Path::Verb::Move) {
    out.verbs.pop_back();
    out.points.pop_back();
    --drawn_points;
  }
  if (drawn_points < 2 || out.verbs.empty() || out.verbs.front() != Path::Verb::Move) return std::nullopt;
  return out;
}

}  // namespace pm::pdf
