#include "ui/canvas/pointer/rulers.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "ui/canvas/overlays/overlay_common.h"
#include "ui/canvas/view_transform.h"
#include "ui/lib/themes.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/canvas_colors.h"

namespace pm::canvas {

namespace {

constexpr double kPointsPerMm = 2.834645669291339;

const std::array<RulerUnit, kUnitCount>& ruler_units() {
  static const std::array<RulerUnit, kUnitCount> units{{
      {72, 1, {8, 4, 2}},                                    // points
      {12, 12, {6, 3, 2}},                                   // picas
      {72, 72, {8, 4, 2}},                                   // inches
      {72, 72, {8, 4, 2}},                                   // inchesDecimal
      {28.346456692913385, kPointsPerMm, {10, 5, 2}},        // millimeters
      {28.346456692913385, 28.346456692913385, {10, 5, 2}},  // centimeters
      {12.792132283464568, 12.792132283464568, {6, 3, 2}},   // ciceros
      {72, 5.142857142857143, {14, 7, 2}},                   // agates
      {72, 1, {8, 4, 2}},                                    // pixels
      {28.34645669291339, 0.7086614173228347, {4, 2}},       // q
      {28.34645669291339, 0.7086614173228347, {4, 2}},       // ha
  }};
  return units;
}

// Whether s ÷ base is a power of ten.
bool power_of_ten(double ratio) {
  const double l = std::log10(ratio);
  return l - std::trunc(l) < 1e-9;
}

// A ruler never draws more ticks than this, whatever the values.
constexpr int kMaxTicks = 4000;

// The numbers at a size the interface fonts are drawn at (smaller ones are
// scaled down into faint smudges), the left ruler's digits one under another.
constexpr float kNumberSize = 11;
constexpr float kDigitStep = 9.5f;

}  // namespace

const RulerUnit& ruler_unit(Unit unit) {
  const std::size_t i = static_cast<std::size_t>(unit);
  return ruler_units()[i < kUnitCount ? i : 0];
}

RulerStep ruler_step(Unit unit, double zoom) {
  const RulerUnit& u = ruler_unit(unit);
  const double b = u.base_step;
  RulerStep out{b, 1};
  if (!(zoom > 0) || !std::isfinite(zoom)) return out;
  double s = b;
  for (int guard = 0; s * zoom < 50 && guard < 200; ++guard) s *= power_of_ten(s / b) ? 2 : 2.5;
  if (s * zoom > 160 && s > b / 64)
    while (s * zoom > 160 && s > b / 64) s /= 2;
  out.major = s;
  for (int n : u.subdivisions)
    if (s * zoom / n >= 6) {
      out.subdivisions = n;
      break;
    }
  return out;
}

std::string ruler_number(double value) {
  char buf[48];
  const double r = std::round(value);
  if (std::abs(value - r) <= 1e-6)
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(r));
  else
    std::snprintf(buf, sizeof buf, "%.1f", value);
  return buf;
}

std::vector<RulerTick> ruler_ticks(Unit unit, double zoom, double zero, double origin, double screen_start,
                                   double from, double to) {
  std::vector<RulerTick> ticks;
  const RulerStep step = ruler_step(unit, zoom);
  const double s = step.major;
  const int d = step.subdivisions;
  if (!std::isfinite(zero) || !std::isfinite(origin) || !std::isfinite(from) || !std::isfinite(to) ||
      !(zoom > 0) || !(s > 0))
    return ticks;
  const double per_unit = ruler_unit(unit).points_per_unit;
  for (double i = std::floor(from / s); i * s <= to && int(ticks.size()) < kMaxTicks; ++i) {
    for (int j = 0; j < d; ++j) {
      const double v = i * s + j * s / d;
      RulerTick t;
      t.screen = (zero + v - origin) * zoom + screen_start;
      t.length = j == 0 ? 15.0f : (d % 2 == 0 && j == d / 2 ? 7.0f : 4.0f);
      if (j == 0) t.label = ruler_number(i * s / per_unit);
      ticks.push_back(std::move(t));
    }
  }
  return ticks;
}

std::optional<Point> ruler_zero_point(std::span<const SpreadPlacement> placements, double middle_y) {
  const SpreadPlacement* best = nullptr;
  double best_distance = 0;
  for (const SpreadPlacement& p : placements) {
    const double distance = std::abs((p.bounds.y0 + p.bounds.y1) * 0.5 - middle_y);
    if (!best || distance < best_distance) {
      best = &p;
      best_distance = distance;
    }
  }
  if (!best) return std::nullopt;
  return Point{best->bounds.x0, best->bounds.y0};
}

void draw_rulers(ImDrawList& list, const UiApp& app, const ScreenRect& area, const ScreenRect& rect,
                 std::span<const SpreadPlacement> placements, const CanvasViewRecord* view,
                 std::optional<ImVec2> pointer) {
  const UiPalette palette = palette_for_brightness(app.state.brightness);
  const ImU32 fill = to_imgui(palette[canvas_slot::ruler_fill]);
  const ImU32 ticks_colour = to_imgui(palette[canvas_slot::ruler_ticks]);
  const ImU32 text_colour = to_imgui(palette[canvas_slot::ruler_text]);
  const ImU32 marker = to_imgui(palette[canvas_slot::ruler_marker]);
  const float al = float(area.x), at = float(area.y);
  const float ar = float(area.x + area.width), ab = float(area.y + area.height);
  const float rl = float(rect.x), rt = float(rect.y);
  // The rulers lie beside the page view, outside the clip the canvas pieces
  // drawn before them keep: clip to the whole canvas area instead.
  list.PushClipRect(ImVec2(al, at), ImVec2(ar, ab), false);
  // 1–3. Bands, separators and the origin cross.
  list.AddRectFilled(ImVec2(rl, at), ImVec2(ar, rt), fill);
  list.AddRectFilled(ImVec2(al, rt), ImVec2(rl, ab), fill);
  list.AddRectFilled(ImVec2(al, at), ImVec2(rl, rt), fill);
  list.AddLine(ImVec2(rl, rt - 0.25f), ImVec2(ar, rt - 0.25f), ticks_colour, 0.5f);
  list.AddLine(ImVec2(rl - 0.25f, rt), ImVec2(rl - 0.25f, ab), ticks_colour, 0.5f);
  const ImVec2 c((al + rl) * 0.5f, (at + rt) * 0.5f);
  list.AddLine(ImVec2(c.x - 4, c.y), ImVec2(c.x + 4, c.y), ticks_colour, 1);
  list.AddLine(ImVec2(c.x, c.y - 4), ImVec2(c.x, c.y + 4), ticks_colour, 1);
  // 4–5. The rest counts from a spread of the active document.
  const DocSlot* slot = app.engine.active_slot();
  if (slot && view && !placements.empty() && view->zoom > 0) {
    const double z = view->zoom;
    if (const std::optional<Point> zero = ruler_zero_point(placements, view->y + rect.height * 0.5 / z)) {
      const Unit unit = slot->document->settings.horizontalUnits;
      // The rulers show only while the view is not turned: layout = origin + (screen − edge) ÷ zoom.
      const double xl = view->x - zero->x, xr = view->x + (area.x + area.width - rect.x) / z - zero->x;
      for (const RulerTick& t : ruler_ticks(unit, z, zero->x, view->x, rect.x, xl, xr)) {
        const float x = float(t.screen);
        list.AddLine(ImVec2(x, rt - t.length), ImVec2(x, rt), ticks_colour, 1);
        if (t.label)
          ui::painter_text(list, ImVec2(x + 2, at + 1), *t.label, "proportional", kNumberSize, text_colour);
      }
      const double yt = view->y - zero->y, yb = view->y + (area.y + area.height - rect.y) / z - zero->y;
      for (const RulerTick& t : ruler_ticks(unit, z, zero->y, view->y, rect.y, yt, yb)) {
        const float y = float(t.screen);
        list.AddLine(ImVec2(rl - t.length, y), ImVec2(rl, y), ticks_colour, 1);
        if (!t.label) continue;
        for (std::size_t k = 0; k < t.label->size(); ++k)
          ui::painter_text(list, ImVec2(al + 3, y + 2 + float(k) * kDigitStep), t.label->substr(k, 1),
                           "proportional", kNumberSize, text_colour);
      }
    }
    // 10. Pointer markers.
    if (pointer && pointer->x >= rl && pointer->y >= rt && pointer->x <= ar && pointer->y <= ab) {
      overlay::dashed_segment(list, ImVec2(pointer->x, at), ImVec2(pointer->x, rt), marker, 1, 1.5f, 1.5f);
      overlay::dashed_segment(list, ImVec2(al, pointer->y), ImVec2(rl, pointer->y), marker, 1, 1.5f, 1.5f);
    }
  }
  list.PopClipRect();
}

}  // namespace pm::canvas
