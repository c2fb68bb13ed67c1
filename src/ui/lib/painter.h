#pragma once
// A painter over one shape layer of the frame: shapes are appended in call
// order with the painter's clip rectangle, an index reserves a place that
// can be filled later, and a fade-to colour and an opacity factor reach
// every colour of every shape. A painter faded to a fully transparent
// colour, or with opacity 0, draws nothing but still hands out valid
// indexes. Also the number-field settings and bindings, the direction of
// horizontal rows and the percent cell of the justification grid.

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/lib/text_layout.h"

namespace pm::ui {

struct Stroke {
  float width = 0;
  ImU32 color = 0;
};

struct CircleShape {
  ImVec2 centre{};
  float radius = 0;
  ImU32 fill = 0;
  Stroke stroke{};
};
enum class StrokePlacement : std::uint8_t { Inside, Centred, Outside };
struct RectShape {
  ImVec2 min{}, max{};
  float rounding = 0;
  ImU32 fill = 0;
  Stroke stroke{};
  StrokePlacement placement = StrokePlacement::Inside;
};
struct TextShape {
  ImVec2 pos{};  // top-left
  GalleyRef galley{};
  ImU32 fallback_color = 0;
  float opacity = 1;
};
struct LineShape {
  ImVec2 a{}, b{};
  Stroke stroke{};
};
struct EmptyShape {};
using Shape = std::variant<EmptyShape, CircleShape, RectShape, TextShape, LineShape>;

struct ClippedShape {
  Shape shape{};
  ImVec4 clip{};  // min x, min y, max x, max y
};
// One layer's shapes of the frame, in call order.
using ShapeLayer = std::vector<ClippedShape>;

struct Painter {
  ShapeLayer* layer = nullptr;
  ImVec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};
  std::optional<ImU32> fade_to{};
  float opacity = 1;
};

std::size_t painter_add(Painter& p, Shape shape);
std::size_t painter_add_rect(Painter& p, RectShape rect);
std::size_t painter_circle_filled(Painter& p, ImVec2 centre, float radius, ImU32 fill);
std::size_t painter_circle_stroke(Painter& p, ImVec2 centre, float radius, Stroke stroke);
void painter_set(Painter& p, std::size_t index, Shape shape);
void painter_extend(Painter& p, std::vector<Shape> shapes);
// Draws the layer's shapes into a draw list.
void draw_shape_layer(const ShapeLayer& layer, ImDrawList& list);

struct Anchor {
  HAlign h = HAlign::Left;
  VAlign v = VAlign::Top;
};
struct FontId {
  std::string family{};
  float size = 14;
};
// The rectangle (min, max) of a text of size (w, h) placed by its anchor.
std::pair<ImVec2, ImVec2> anchored_rect(ImVec2 pos, Anchor anchor, ImVec2 size);
// Lays the text (after the interface text hook) out on one line and adds
// it; answers its rectangle, also when the painter skipped it.
std::pair<ImVec2, ImVec2> painter_text(ImGuiContext& ctx, Painter& p, ImVec2 pos, Anchor anchor,
                                       std::string_view text, const FontId& font, ImU32 color);
std::pair<ImVec2, ImVec2> painter_text_char(ImGuiContext& ctx, Painter& p, ImVec2 pos, Anchor anchor,
                                            char32_t c, const FontId& font, ImU32 color);

// The polyline cut into dashes (line shapes) and gaps from its first point.
std::vector<Shape> dashed_line_shapes(const std::vector<ImVec2>& points, Stroke stroke, float dash,
                                      float gap);

// ------------------------------------------------------------ number fields

struct NumberField {
  // Stores a new value when given one; answers the variable's value.
  std::function<double(std::optional<double>)> binding;
  double speed = 1;
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool clamp_existing = true;
  std::uint32_t min_decimals = 0;
  std::optional<std::uint32_t> max_decimals{};
  std::string prefix{};
  std::string suffix{};
  bool update_while_editing = true;
};
NumberField number_field_f64(double& value);
NumberField number_field_f32(float& value);
NumberField number_field_u32(std::uint32_t& value);
// A 64-bit unsigned binding; the caller sets the range.
std::function<double(std::optional<double>)> u64_binding(std::uint64_t& value);

// ---------------------------------------------------------------- rows

// A row lays out right to left inside a right-to-left layout, or inside a
// vertical one whose items align to the right edge.
bool row_is_right_to_left(bool parent_horizontal, bool parent_right_to_left, bool parent_aligned_right);

}  // namespace pm::ui
