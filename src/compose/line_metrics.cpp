#include "compose/line_metrics.h"

#include <algorithm>
#include <cmath>

#include "fonts/style_lookup.h"

namespace pm {

namespace {

struct EmBox {
  double top = 0;  // negative: y grows down
  double bottom = 0;
};

EmBox em_box(const ShapedCluster& c) {
  const double upem = c.face ? c.face->units_per_em : 1.0;
  const double em = std::abs(c.unitsScaleY) * upem;
  const double top = -em * c.ascent / std::max(c.ascent + c.descent, 1e-9);
  return {top, em + top};
}

double first_offset(FirstBaseline mode, double ascent, double leading) {
  switch (mode) {
    case FirstBaseline::Ascent:
      return ascent;
    case FirstBaseline::CapHeight:
      return 0.72 * ascent;
    case FirstBaseline::Leading:
      return leading;
    case FirstBaseline::XHeight:
      return 0.5 * ascent;
    case FirstBaseline::Fixed:
      return 0;
  }
  return ascent;
}

double at_least(double o, double minimum) { return std::isnan(minimum) ? o : std::max(o, minimum); }

}  // namespace

LineMetrics line_metrics(std::span<const ShapedCluster> line, double s, double leading, const FontSet& fonts,
                         std::string_view font_family, std::string_view font_style) {
  LineMetrics m;
  if (line.empty()) {
    const FontFace& face = static_face_ref(face_or_fallback(fonts, font_family, font_style));
    const double k = s / std::max(face.units_per_em, 1.0);
    m.ascent = face.ascent * k;
    m.descent = face.descent * k;
    m.leading = leading;
    return m;
  }
  bool any_leading = false;
  const auto add = [&](const ShapedCluster& c, double raise) {
    raise += c.baselineShift;
    m.ascent = std::max(m.ascent, c.ascent + std::max(raise, 0.0));
    m.descent = std::max(m.descent, c.descent - std::min(raise, 0.0));
    if (!std::isnan(c.leading)) {
      m.leading = any_leading ? std::max(m.leading, c.leading) : c.leading;
      any_leading = true;
    }
  };
  // R, the last cluster of the largest size, sets the em box. A line whose
  // clusters all stand on the baseline (most lines) is measured in the same
  // pass that finds it.
  std::size_t r = 0;
  double r_size = line[0].fontSize;
  bool on_baseline = true;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const ShapedCluster& c = line[i];
    if (CharacterAlignment(c.characterAlignment) != CharacterAlignment::Baseline) {
      on_baseline = false;
      break;
    }
    if (c.fontSize >= r_size) {
      r = i;
      r_size = c.fontSize;
    }
    add(c, 0);
  }
  if (!on_baseline) {
    m = LineMetrics{};
    any_leading = false;
    r = 0;
    for (std::size_t i = 1; i < line.size(); ++i)
      if (line[i].fontSize >= line[r].fontSize) r = i;
  }
  const ShapedCluster& R = line[r];
  const EmBox rb = em_box(R);
  for (std::size_t i = 0; i < line.size() && !on_baseline; ++i) {
    const ShapedCluster& c = line[i];
    double raise = 0;
    switch (CharacterAlignment(c.characterAlignment)) {
      case CharacterAlignment::Baseline:
        break;
      case CharacterAlignment::EmTop:
        raise = em_box(c).top - rb.top;
        break;
      case CharacterAlignment::EmCenter: {
        const EmBox cb = em_box(c);
        raise = 0.5 * (cb.bottom + cb.top - rb.top - rb.bottom);
        break;
      }
      case CharacterAlignment::EmBottom:
        raise = em_box(c).bottom - rb.bottom;
        break;
      case CharacterAlignment::IcfTop:
        raise = R.ascent - c.ascent;
        break;
      case CharacterAlignment::IcfBottom:
        raise = c.descent - R.descent;
        break;
    }
    add(c, raise);
  }
  switch (LeadingModel(R.leadingModel)) {
    case LeadingModel::Roman:
      m.adjust = 0;
      break;
    case LeadingModel::AkiBelow:
      m.adjust = rb.bottom;
      break;
    case LeadingModel::AkiAbove:
      m.adjust = rb.top;
      break;
    case LeadingModel::Center:
    case LeadingModel::CenterDown:
      m.adjust = 0.5 * (rb.top + rb.bottom);
      break;
  }
  return m;
}

double line_baseline(const LineMetrics& metrics, const FlowPosition& flow, const FrameSlot& frame,
                     GridAlign grid_align, bool first_line_of_paragraph) {
  double y;
  if (flow.hasContent) {
    y = flow.lastBaseline + metrics.leading + flow.pendingSpace + flow.lastAdjust - metrics.adjust;
  } else {
    const double o = first_offset(frame.options.firstBaseline, metrics.ascent, metrics.leading);
    y = flow.columnTop + at_least(o, frame.options.firstBaselineMin);
  }
  if (frame.grid) {
    const auto [start, g] = *frame.grid;
    const bool snaps = grid_align == GridAlign::AllLines ||
                       (grid_align == GridAlign::FirstLineOnly && first_line_of_paragraph);
    if (g > 0 && snaps) y = start + g * std::ceil((y - start) / g - 1e-6);
  }
  return y;
}

double estimated_first_baseline(const FlowPosition& flow, const FrameSlot& frame, double s, double leading) {
  if (flow.hasContent) return flow.lastBaseline + leading + flow.pendingSpace;
  double o = 0;
  switch (frame.options.firstBaseline) {
    case FirstBaseline::Ascent:
      o = 0.75 * s;
      break;
    case FirstBaseline::CapHeight:
      o = 0.75 * 0.72 * s;
      break;
    case FirstBaseline::Leading:
      o = leading;
      break;
    case FirstBaseline::XHeight:
      o = 0.75 * 0.5 * s;
      break;
    case FirstBaseline::Fixed:
      o = 0;
      break;
  }
  return flow.columnTop + at_least(o, frame.options.firstBaselineMin);
}

}  // namespace pm
