#pragma once
// The interface's icons: small vector drawings on a 20 by 20 grid, painted by
// name into any rectangle every frame. No image files: every icon is a few
// strokes, fills and texts scaled to the largest square that fits the
// rectangle, centred in it.

#include <imgui.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

// One shape as it was handed to the painter, in interface points. Tests and
// the icon sheet read these; painting does not need them.
struct IconShape {
  enum class Kind : std::uint8_t {
    Polyline,  // open, stroked
    Polygon,   // closed, stroked
    Fill,      // closed polygon, filled
    RectOutline,
    RectFill,
    Ring,  // circle outline
    Dot,   // filled circle
    Text,  // centred on points[0]
    Segment,
  };
  Kind kind = Kind::Polyline;
  std::vector<ImVec2> points;  // rectangles: the minimum and maximum corner
  float radius = 0;            // rings and dots
  float width = 0;             // stroke width in points; 0: no stroke
  ImU32 color = 0;
  std::string text;  // texts, after the text hook
  float size = 0;    // texts: font size in points
};

// The context of one paint_icon call.
struct IconCanvas {
  ImDrawList* list = nullptr;  // none: only traced
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
  ImU32 color = 0;
  float stroke_width = 1.3f;  // grid units; each icon may change it
  std::vector<IconShape>* trace = nullptr;

  float scale() const;
  ImVec2 map(ImVec2 grid) const;
};

// Draws the named icon into [min, max] in the colour. An unknown name draws
// the square of "format-container". The widgets' icon slot (ui/widgets)
// starts out holding it.
void paint_icon(ImDrawList& list, ImVec2 min, ImVec2 max, std::string_view name, ImU32 color);
// The shapes paint_icon would draw, without drawing them.
std::vector<IconShape> trace_icon(ImVec2 min, ImVec2 max, std::string_view name, ImU32 color);
// Whether the name draws an icon of its own (not the fallback).
bool is_known_icon(std::string_view name);
// Every icon name, in the order the icon sheet shows them.
std::span<const std::string_view> icon_names();

// The colour with its opacity scaled by f (0 to 1): each premultiplied
// component c becomes c × f + 0.5 truncated, which for the toolkit's
// straight-alpha colours is the alpha alone.
ImU32 fade_icon_color(ImU32 color, float f);

// The drawing kinds, in grid units, in the canvas's colour and current
// stroke width.
void icon_polyline(IconCanvas& c, std::span<const ImVec2> points);
void icon_polygon(IconCanvas& c, std::span<const ImVec2> points);
void icon_fill_polygon(IconCanvas& c, std::span<const ImVec2> points, ImU32 color);
void icon_fill_triangle(IconCanvas& c, ImVec2 a, ImVec2 b, ImVec2 d);
void icon_rect_outline(IconCanvas& c, ImVec2 min, ImVec2 max);
void icon_rect_fill(IconCanvas& c, ImVec2 min, ImVec2 max, ImU32 color);
void icon_rect_fill(IconCanvas& c, ImVec2 min, ImVec2 max);
void icon_circle_outline(IconCanvas& c, ImVec2 centre, float radius);
void icon_circle_fill(IconCanvas& c, ImVec2 centre, float radius);
// 32 points around the grid centre, stroked.
void icon_ellipse(IconCanvas& c, float rx, float ry);
void icon_text(IconCanvas& c, std::string_view text, ImVec2 centre, float size);
void icon_segment(IconCanvas& c, ImVec2 a, ImVec2 b, float width, ImU32 color);
// The selection arrow: outlined (stroked) or filled.
void paint_arrow_pointer(IconCanvas& c, bool outline);

// The picture beside an arrowhead's name in the stroke lists, 56 × 14 from
// `min`: a line 1.5 wide across it, 6 inside each end, with the arrowhead
// (an Arrowhead value, 0 none) at its left end for a start arrowhead and at
// its right end otherwise.
void paint_arrowhead_preview(ImDrawList& list, ImVec2 min, std::uint8_t arrowhead, bool start, ImU32 color);

}  // namespace pm
