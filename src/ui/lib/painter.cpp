#include "ui/lib/painter.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "ui/lib/toolkit.h"

namespace pm::ui {

namespace {

ImU32 channel_map(ImU32 c, const std::function<std::uint32_t(std::uint32_t, int)>& f) {
  ImU32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) out |= (f((c >> shift) & 0xFF, shift) & 0xFF) << shift;
  return out;
}

// Halfway towards the fade colour, channel by channel.
ImU32 tint(ImU32 c, ImU32 to) {
  return channel_map(c, [&](std::uint32_t v, int shift) { return (v + ((to >> shift) & 0xFF) + 1) / 2; });
}

ImU32 scale(ImU32 c, float factor) {
  return channel_map(c, [&](std::uint32_t v, int) {
    return static_cast<std::uint32_t>(std::lround(static_cast<float>(v) * factor));
  });
}

// Applies `f` to every colour of the shape.
template <class F>
void each_color(Shape& shape, F f) {
  std::visit(
      [&](auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, CircleShape>) {
          s.fill = f(s.fill);
          s.stroke.color = f(s.stroke.color);
        } else if constexpr (std::is_same_v<S, RectShape>) {
          s.fill = f(s.fill);
          s.stroke.color = f(s.stroke.color);
        } else if constexpr (std::is_same_v<S, TextShape>) {
          s.fallback_color = f(s.fallback_color);
        } else if constexpr (std::is_same_v<S, LineShape>) {
          s.stroke.color = f(s.stroke.color);
        }
      },
      shape);
}

bool skipped(const Painter& p) { return (p.fade_to && *p.fade_to == 0) || p.opacity == 0; }

void adjust(const Painter& p, Shape& shape) {
  if (p.fade_to) each_color(shape, [&](ImU32 c) { return tint(c, *p.fade_to); });
  if (p.opacity < 1) each_color(shape, [&](ImU32 c) { return scale(c, std::max(p.opacity, 0.0f)); });
}

}  // namespace

std::size_t painter_add(Painter& p, Shape shape) {
  if (skipped(p)) {
    // The shape (and the text or brush it holds) is dropped; its place stays.
    p.layer->push_back({EmptyShape{}, p.clip});
  } else {
    adjust(p, shape);
    p.layer->push_back({std::move(shape), p.clip});
  }
  return p.layer->size() - 1;
}

std::size_t painter_add_rect(Painter& p, RectShape rect) { return painter_add(p, std::move(rect)); }

std::size_t painter_circle_filled(Painter& p, ImVec2 centre, float radius, ImU32 fill) {
  return painter_add(p, CircleShape{centre, radius, fill, Stroke{0, 0}});
}

std::size_t painter_circle_stroke(Painter& p, ImVec2 centre, float radius, Stroke stroke) {
  return painter_add(p, CircleShape{centre, radius, 0, stroke});
}

void painter_set(Painter& p, std::size_t index, Shape shape) {
  if (p.fade_to && *p.fade_to == 0) return;
  if (index >= p.layer->size()) return;
  adjust(p, shape);
  (*p.layer)[index] = {std::move(shape), p.clip};
}

void painter_extend(Painter& p, std::vector<Shape> shapes) {
  if (skipped(p)) return;
  for (Shape& s : shapes) {
    if (p.fade_to || p.opacity < 1) adjust(p, s);
    p.layer->push_back({std::move(s), p.clip});
  }
}

void draw_shape_layer(const ShapeLayer& layer, ImDrawList& list) {
  for (const ClippedShape& cs : layer) {
    list.PushClipRect(ImVec2(cs.clip.x, cs.clip.y), ImVec2(cs.clip.z, cs.clip.w), true);
    std::visit(
        [&](const auto& s) {
          using S = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<S, CircleShape>) {
            if (s.fill >> 24) list.AddCircleFilled(s.centre, s.radius, s.fill);
            if (s.stroke.width > 0 && s.stroke.color >> 24)
              list.AddCircle(s.centre, s.radius, s.stroke.color, 0, s.stroke.width);
          } else if constexpr (std::is_same_v<S, RectShape>) {
            if (s.fill >> 24) list.AddRectFilled(s.min, s.max, s.fill, s.rounding);
            if (s.stroke.width > 0 && s.stroke.color >> 24) {
              float inset = s.placement == StrokePlacement::Inside    ? s.stroke.width / 2
                            : s.placement == StrokePlacement::Outside ? -s.stroke.width / 2
                                                                      : 0;
              list.AddRect(ImVec2(s.min.x + inset, s.min.y + inset), ImVec2(s.max.x - inset, s.max.y - inset),
                           s.stroke.color, s.rounding, 0, s.stroke.width);
            }
          } else if constexpr (std::is_same_v<S, TextShape>) {
            if (s.galley) painter_galley(list, s.pos, *s.galley, s.fallback_color);
          } else if constexpr (std::is_same_v<S, LineShape>) {
            if (s.stroke.width > 0) list.AddLine(s.a, s.b, s.stroke.color, s.stroke.width);
          }
        },
        cs.shape);
    list.PopClipRect();
  }
}

std::pair<ImVec2, ImVec2> anchored_rect(ImVec2 pos, Anchor anchor, ImVec2 size) {
  float left = anchor.h == HAlign::Left     ? pos.x
               : anchor.h == HAlign::Center ? pos.x - size.x / 2
                                            : pos.x - size.x;
  float top = anchor.v == VAlign::Top      ? pos.y
              : anchor.v == VAlign::Center ? pos.y - size.y / 2
                                           : pos.y - size.y;
  return {ImVec2(left, top), ImVec2(left + size.x, top + size.y)};
}

std::pair<ImVec2, ImVec2> painter_text(ImGuiContext& ctx, Painter& p, ImVec2 pos, Anchor anchor,
                                       std::string_view text, const FontId& font, ImU32 color) {
  std::string shown = apply_text_hook(text);
  TextFormat format;
  format.family = font.family;
  format.size = font.size;
  format.color = color;
  GalleyRef galley = ctx_layout_text(ctx, shown, format);
  ImVec2 size = galley ? galley->size() : ImVec2(0, 0);
  auto rect = anchored_rect(pos, anchor, size);
  if (galley && !shown.empty()) painter_add(p, TextShape{rect.first, galley, color, 1});
  return rect;
}

std::pair<ImVec2, ImVec2> painter_text_char(ImGuiContext& ctx, Painter& p, ImVec2 pos, Anchor anchor,
                                            char32_t c, const FontId& font, ImU32 color) {
  return painter_text(ctx, p, pos, anchor, utf8::encode(c), font, color);
}

std::vector<Shape> dashed_line_shapes(const std::vector<ImVec2>& points, Stroke stroke, float dash,
                                      float gap) {
  std::vector<Shape> out;
  if (points.size() < 2 || !(dash > 0) || !(gap >= 0)) return out;
  bool drawing = true;
  float left = dash;  // of the current dash or gap
  for (std::size_t i = 1; i < points.size(); ++i) {
    ImVec2 a = points[i - 1], b = points[i];
    float length = std::hypot(b.x - a.x, b.y - a.y);
    float at = 0;
    while (length > 0 && at < length) {
      float step = std::min(left, length - at);
      auto point = [&](float t) {
        return ImVec2(a.x + (b.x - a.x) * t / length, a.y + (b.y - a.y) * t / length);
      };
      if (drawing) out.push_back(LineShape{point(at), point(at + step), stroke});
      at += step;
      left -= step;
      if (left <= 0) {
        drawing = !drawing;
        left = drawing ? dash : gap;
        if (left <= 0) {
          drawing = true;
          left = dash;
        }
      }
    }
  }
  return out;
}

NumberField number_field_f64(double& value) {
  NumberField f;
  f.binding = [&value](std::optional<double> v) {
    if (v) value = *v;
    return value;
  };
  return f;
}

NumberField number_field_f32(float& value) {
  NumberField f;
  f.binding = [&value](std::optional<double> v) {
    if (v) value = static_cast<float>(*v);
    return static_cast<double>(value);
  };
  return f;
}

namespace {

template <class U>
U to_unsigned(double v) {
  constexpr double kMax = static_cast<double>(std::numeric_limits<U>::max());
  if (!(v >= 0)) return 0;  // negatives and NaN
  if (v >= kMax) return std::numeric_limits<U>::max();
  return static_cast<U>(std::trunc(v));
}

}  // namespace

NumberField number_field_u32(std::uint32_t& value) {
  NumberField f;
  f.binding = [&value](std::optional<double> v) {
    if (v) value = to_unsigned<std::uint32_t>(*v);
    return static_cast<double>(value);
  };
  f.speed = 0.25;
  f.min = 0;
  f.max = 4294967295.0;
  f.max_decimals = 0;
  return f;
}

std::function<double(std::optional<double>)> u64_binding(std::uint64_t& value) {
  return [&value](std::optional<double> v) {
    if (v) value = to_unsigned<std::uint64_t>(*v);
    return static_cast<double>(value);
  };
}

bool row_is_right_to_left(bool parent_horizontal, bool parent_right_to_left, bool parent_aligned_right) {
  return parent_horizontal ? parent_right_to_left : parent_aligned_right;
}

}  // namespace pm::ui
