// Every icon of the set, shape by shape in drawing order, on the 20 by 20
// grid (x to the right, y down). Strokes are 1.3 grid units unless a drawing
// sets another width first.

#include "ui/icons/icon_tables.h"

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>
#include <unordered_map>

#include "ui/icons/icon_painter.h"
#include "ui/lib/range_lists.h"

namespace pm {

namespace {

using Pts = std::initializer_list<ImVec2>;

std::span<const ImVec2> span_of(Pts p) { return {p.begin(), p.size()}; }

void line(IconCanvas& c, Pts p) { icon_polyline(c, span_of(p)); }
void polygon(IconCanvas& c, Pts p) { icon_polygon(c, span_of(p)); }
void solid(IconCanvas& c, Pts p) { icon_fill_polygon(c, span_of(p), c.color); }
void box(IconCanvas& c, float x0, float y0, float x1, float y1) { icon_rect_outline(c, {x0, y0}, {x1, y1}); }
void solid_box(IconCanvas& c, float x0, float y0, float x1, float y1) {
  icon_rect_fill(c, {x0, y0}, {x1, y1});
}
void solid_box(IconCanvas& c, float x0, float y0, float x1, float y1, ImU32 color) {
  icon_rect_fill(c, {x0, y0}, {x1, y1}, color);
}
void ring(IconCanvas& c, float x, float y, float r) { icon_circle_outline(c, {x, y}, r); }
void dot(IconCanvas& c, float x, float y, float r) { icon_circle_fill(c, {x, y}, r); }
void text(IconCanvas& c, std::string_view t, float x, float y, float size) { icon_text(c, t, {x, y}, size); }
// A horizontal line from x0 to x1 at y.
void hline(IconCanvas& c, float x0, float x1, float y) { line(c, {{x0, y}, {x1, y}}); }

constexpr ImU32 opaque(int r, int g, int b) { return IM_COL32(r, g, b, 255); }

// ------------------------------------------------------------------ tools

void pen(IconCanvas& c) {
  polygon(c, {{10, 2.5f}, {14.5f, 11}, {12, 15}, {8, 15}, {5.5f, 11}});
  line(c, {{10, 2.5f}, {10, 9.5f}});
  dot(c, 10, 10.5f, 1.1f);
  line(c, {{8, 15}, {8, 18}, {12, 18}, {12, 15}});
}

void frame_cross(IconCanvas& c) {
  c.stroke_width = 1;
  line(c, {{5, 6}, {15, 14}});
  line(c, {{15, 6}, {5, 14}});
}

void five_corners(IconCanvas& c) { polygon(c, {{10, 3}, {17, 8}, {14.5f, 16.5f}, {5.5f, 16.5f}, {3, 8}}); }

void gradient_bars(IconCanvas& c) {
  for (int i = 0; i < 6; ++i) {
    const float f = float(30 + 35 * i) / 255.0f * 1.2f;
    solid_box(c, 3 + 2.33f * float(i), 4, 3 + 2.33f * float(i + 1), 16, fade_icon_color(c.color, f));
  }
  box(c, 3, 4, 17, 16);
}

void pencil(IconCanvas& c) {
  polygon(c, {{4, 16}, {5, 12}, {14, 3}, {17, 6}, {8, 15}});
  line(c, {{12, 5}, {15, 8}});
}

void eyedropper(IconCanvas& c) {
  polygon(c, {{3, 17}, {3.5f, 14.5f}, {11, 7}, {13, 9}, {5.5f, 16.5f}});
  line(c, {{11, 5}, {15, 9}});
  polygon(c, {{12.5f, 6.5f}, {15, 3}, {17, 5}, {13.5f, 7.5f}});
}

void collector(IconCanvas& c) {
  box(c, 3, 6, 17, 16);
  line(c, {{10, 2}, {10, 11}});
  line(c, {{7, 8}, {10, 11}, {13, 8}});
}

void type_on_path(IconCanvas& c) {
  line(c, {{3, 15}, {7, 11}, {13, 14}, {17, 9}});
  line(c, {{6, 3}, {14, 3}});
  line(c, {{10, 3}, {10, 10}});
}

// ------------------------------------------------------------------ panels

void panel_pages(IconCanvas& c) {
  box(c, 3, 3, 9, 11);
  box(c, 11, 3, 17, 11);
  box(c, 7, 13, 13, 18);
}

void panel_character(IconCanvas& c) { text(c, "A", 10, 10.5f, 15); }

void panel_library(IconCanvas& c) {
  box(c, 3, 4, 7, 16);
  box(c, 8, 6, 12, 16);
  line(c, {{13, 6.5f}, {17, 5}, {17.5f, 15.5f}, {13.5f, 16.5f}});
}

void panel_articles(IconCanvas& c) {
  box(c, 3, 3, 11, 8);
  box(c, 3, 12, 11, 17);
  line(c, {{14, 5.5f}, {17, 5.5f}});
  line(c, {{14, 14.5f}, {17, 14.5f}});
}

void style_lines(IconCanvas& c) {
  line(c, {{13, 6}, {18, 6}});
  line(c, {{13, 10}, {18, 10}});
  line(c, {{13, 14}, {18, 14}});
}

// ------------------------------------------------- paragraph and text lines

// Five lines at y = 4, 7, 10, 13, 16, all 1.1 wide.
void paragraph_lines(IconCanvas& c, const std::array<std::array<float, 2>, 5>& x) {
  c.stroke_width = 1.1f;
  for (std::size_t i = 0; i < 5; ++i) hline(c, x[i][0], x[i][1], 4 + 3 * float(i));
}

// Four lines at y = 4.5 + 3.7 i.
void text_lines(IconCanvas& c, const std::array<std::array<float, 2>, 4>& x) {
  for (std::size_t i = 0; i < 4; ++i) hline(c, x[i][0], x[i][1], 4.5f + 3.7f * float(i));
}

void object_alignment(IconCanvas& c, Pts guide, std::array<float, 4> a, std::array<float, 4> b) {
  line(c, guide);
  solid_box(c, a[0], a[1], a[2], a[3]);
  solid_box(c, b[0], b[1], b[2], b[3]);
}

void dashed_frame(IconCanvas& c) {
  c.stroke_width = 1;
  const ImVec2 corners[4] = {{3, 3}, {15, 3}, {15, 15}, {3, 15}};
  constexpr float dashes[4][2] = {{0, 0.15f}, {0.25f, 0.4f}, {0.5f, 0.65f}, {0.75f, 0.9f}};
  for (int s = 0; s < 4; ++s) {
    const ImVec2 a = corners[s], b = corners[(s + 1) % 4];
    for (const auto& d : dashes)
      line(c, {{a.x + (b.x - a.x) * d[0], a.y + (b.y - a.y) * d[0]},
               {a.x + (b.x - a.x) * d[1], a.y + (b.y - a.y) * d[1]}});
  }
  solid(c, {{16, 17}, {19.5f, 17}, {17.75f, 19}});
}

void wrap_text_lines(IconCanvas& c) {
  hline(c, 3, 17, 3);
  hline(c, 3, 17, 5.5f);
  hline(c, 3, 17, 14.5f);
  hline(c, 3, 17, 17);
}

void wrap_object_box(IconCanvas& c) {
  solid_box(c, 7.5f, 7.5f, 12.5f, 12.5f);
  wrap_text_lines(c);
}

void wrap_sides(IconCanvas& c) {
  hline(c, 3, 5.5f, 10);
  hline(c, 14.5f, 17, 10);
}

void fit_frame(IconCanvas& c) { box(c, 3, 5, 17, 15); }

// ---------------------------------------------------------------- settings

void frame_options(IconCanvas& c) {
  c.stroke_width = 1.1f;
  box(c, 3, 3, 17, 17);
  line(c, {{6, 7}, {14, 7}});
  line(c, {{6, 10}, {14, 10}});
  line(c, {{6, 13}, {11, 13}});
}

void guides(IconCanvas& c) {
  line(c, {{6, 2}, {6, 18}});
  line(c, {{10, 2}, {10, 18}});
  line(c, {{2, 7}, {14, 7}});
  line(c, {{2, 12}, {14, 12}});
}

void screen_rect(IconCanvas& c) { box(c, 3, 4, 17, 16); }

// Three rows y = 5, 10, 15 with a line from 7.5 to 17, 14 and 17.
void list_rows(IconCanvas& c, bool numbered) {
  constexpr float ys[3] = {5, 10, 15};
  constexpr float ends[3] = {17, 14, 17};
  constexpr std::string_view numbers[3] = {"1", "2", "3"};
  for (int i = 0; i < 3; ++i) {
    if (numbered)
      text(c, numbers[i], 4, ys[i], 6);
    else
      dot(c, 4, ys[i], 1.5f);
    hline(c, 7.5f, ends[i], ys[i]);
  }
}

struct Entry {
  std::string_view name;
  IconDraw draw;
};

// clang-format off
const Entry kIcons[] = {
    // Tools: selection, page, view and annotation.
    {"tool-selection", [](IconCanvas& c) { paint_arrow_pointer(c, true); }},
    {"tool-direct", [](IconCanvas& c) { paint_arrow_pointer(c, false); }},
    {"tool-page", [](IconCanvas& c) {
       polygon(c, {{5, 3}, {12, 3}, {15, 6}, {15, 17}, {5, 17}});
       line(c, {{12, 3}, {12, 6}, {15, 6}});
       line(c, {{2, 17}, {2, 3}});
     }},
    {"tool-gap", [](IconCanvas& c) {
       box(c, 2, 4, 7, 16);
       box(c, 13, 4, 18, 16);
       line(c, {{8.5f, 10}, {11.5f, 10}});
       line(c, {{9.5f, 8.5f}, {8, 10}, {9.5f, 11.5f}});
       line(c, {{10.5f, 8.5f}, {12, 10}, {10.5f, 11.5f}});
     }},
    {"tool-collector", collector},
    {"tool-placer", collector},
    {"tool-hand", [](IconCanvas& c) {
       line(c, {{6, 11}, {6, 5}});
       line(c, {{8.5f, 10}, {8.5f, 3.5f}});
       line(c, {{11, 10}, {11, 4}});
       line(c, {{13.5f, 10.5f}, {13.5f, 6}});
       line(c, {{6, 11}, {4, 9}, {3, 10}, {6.5f, 16.5f}, {13.5f, 17.5f}, {15, 13}, {13.5f, 10.5f}});
     }},
    {"tool-zoom", [](IconCanvas& c) {
       ring(c, 8.5f, 8.5f, 5.5f);
       c.stroke_width = 2;
       line(c, {{12.5f, 12.5f}, {17.5f, 17.5f}});
     }},
    {"tool-measure", [](IconCanvas& c) {
       polygon(c, {{2, 13}, {13, 2}, {18, 7}, {7, 18}});
       line(c, {{4, 11}, {5.5f, 12.5f}});
       line(c, {{6.5f, 8.5f}, {8, 10}});
       line(c, {{9, 6}, {10.5f, 7.5f}});
       line(c, {{11.5f, 3.5f}, {13, 5}});
     }},
    {"tool-note", [](IconCanvas& c) {
       polygon(c, {{4, 3}, {16, 3}, {16, 13}, {11, 17}, {4, 17}});
       line(c, {{7, 7}, {13, 7}});
       line(c, {{7, 10}, {13, 10}});
     }},
    // Tools: type and drawing.
    {"tool-type", [](IconCanvas& c) {
       line(c, {{4, 4}, {16, 4}});
       line(c, {{10, 4}, {10, 17}});
       line(c, {{7.5f, 17}, {12.5f, 17}});
       line(c, {{4, 4}, {4, 6}});
       line(c, {{16, 4}, {16, 6}});
     }},
    {"tool-type-path", type_on_path},
    {"tool-type-vertical", type_on_path},
    {"tool-line", [](IconCanvas& c) { line(c, {{4, 16}, {16, 4}}); }},
    {"tool-pen", pen},
    {"tool-anchor", pen},
    {"tool-pen-add", [](IconCanvas& c) {
       pen(c);
       line(c, {{15, 3}, {19, 3}});
       line(c, {{17, 1}, {17, 5}});
     }},
    {"tool-pen-delete", [](IconCanvas& c) {
       pen(c);
       line(c, {{15, 3}, {19, 3}});
     }},
    {"tool-pencil", pencil},
    {"tool-smooth", pencil},
    {"tool-erase", pencil},
    {"tool-scissors", [](IconCanvas& c) {
       ring(c, 6, 14.5f, 2.5f);
       ring(c, 14, 14.5f, 2.5f);
       line(c, {{7.5f, 12.5f}, {14, 3}});
       line(c, {{12.5f, 12.5f}, {6, 3}});
     }},
    {"tool-eyedropper", eyedropper},
    {"tool-color-theme", eyedropper},
    // Tools: frames and shapes.
    {"tool-rect", [](IconCanvas& c) { box(c, 3, 4, 17, 16); }},
    {"tool-ellipse", [](IconCanvas& c) { icon_ellipse(c, 7, 6); }},
    {"tool-polygon", five_corners},
    {"tool-rect-frame", [](IconCanvas& c) {
       box(c, 3, 4, 17, 16);
       frame_cross(c);
     }},
    {"tool-ellipse-frame", [](IconCanvas& c) {
       icon_ellipse(c, 7, 6);
       frame_cross(c);
     }},
    {"tool-polygon-frame", [](IconCanvas& c) {
       five_corners(c);
       frame_cross(c);
     }},
    // Tools: transformation and gradients.
    {"tool-free-transform", [](IconCanvas& c) {
       box(c, 4, 4, 13, 13);
       solid_box(c, 2.8f, 2.8f, 5.2f, 5.2f);
       solid_box(c, 11.8f, 11.8f, 14.2f, 14.2f);
       line(c, {{14, 14}, {18, 18}});
       line(c, {{15, 18}, {18, 18}, {18, 15}});
     }},
    {"tool-rotate", [](IconCanvas& c) {
       const std::vector<ImVec2> arc = rotate_arc_points(0, 24);
       icon_polyline(c, arc);
       line(c, {{13, 4}, {15.5f, 6}, {16.5f, 2.8f}});
     }},
    {"tool-scale", [](IconCanvas& c) {
       const ImU32 full = c.color;
       c.stroke_width = 1;
       c.color = fade_icon_color(full, 0.45f);
       box(c, 3, 3, 17, 17);
       c.color = full;
       c.stroke_width = 1.3f;
       box(c, 3, 10, 10, 17);
       line(c, {{10, 10}, {15, 5}});
       line(c, {{11.5f, 5}, {15, 5}, {15, 8.5f}});
     }},
    {"tool-shear", [](IconCanvas& c) {
       const ImU32 full = c.color;
       c.stroke_width = 1;
       c.color = fade_icon_color(full, 0.45f);
       box(c, 3, 8, 13, 17);
       c.color = full;
       c.stroke_width = 1.3f;
       polygon(c, {{7, 8}, {17, 8}, {13, 17}, {3, 17}});
       line(c, {{7, 4}, {16, 4}});
       line(c, {{13.5f, 2}, {16, 4}, {13.5f, 6}});
     }},
    {"tool-gradient", gradient_bars},
    {"tool-gradient-feather", gradient_bars},

    // Panels.
    {"panel-properties", [](IconCanvas& c) {
       hline(c, 3, 17, 5);
       hline(c, 3, 17, 10);
       hline(c, 3, 17, 15);
       dot(c, 7, 5, 1.6f);
       dot(c, 13, 10, 1.6f);
       dot(c, 9, 15, 1.6f);
     }},
    {"panel-pages", panel_pages},
    {"panel-layers", [](IconCanvas& c) {
       polygon(c, {{10, 3}, {18, 7}, {10, 11}, {2, 7}});
       line(c, {{2, 10.5f}, {10, 14.5f}, {18, 10.5f}});
       line(c, {{2, 14}, {10, 18}, {18, 14}});
     }},
    {"panel-stroke", [](IconCanvas& c) {
       c.stroke_width = 0.8f;
       hline(c, 3, 17, 5);
       c.stroke_width = 1.6f;
       hline(c, 3, 17, 9.5f);
       c.stroke_width = 2.8f;
       hline(c, 3, 17, 15);
     }},
    {"panel-swatches", [](IconCanvas& c) {
       solid_box(c, 3, 3, 9, 9);
       box(c, 11, 3, 17, 9);
       box(c, 3, 11, 9, 17);
       solid_box(c, 11, 11, 17, 17);
     }},
    {"panel-color", [](IconCanvas& c) {
       ring(c, 7.5f, 8, 4.5f);
       ring(c, 12.5f, 8, 4.5f);
       ring(c, 10, 12.5f, 4.5f);
     }},
    {"panel-gradient", [](IconCanvas& c) {
       for (int i = 0; i < 7; ++i)
         solid_box(c, 3 + 2 * float(i), 5, 5 + 2 * float(i), 15,
                   fade_icon_color(c.color, 0.15f + 0.14f * float(i)));
     }},
    {"panel-effects", [](IconCanvas& c) { text(c, "fx", 10, 10, 11); }},
    {"panel-pstyles", [](IconCanvas& c) {
       text(c, "\u00b6", 8, 10, 13);
       style_lines(c);
     }},
    {"panel-cstyles", [](IconCanvas& c) {
       text(c, "A", 8, 10, 13);
       style_lines(c);
     }},
    {"panel-character", panel_character},
    {"panel-paragraph", [](IconCanvas& c) { text(c, "\u00b6", 10, 10.5f, 15); }},
    {"panel-wrap", [](IconCanvas& c) {
       solid_box(c, 7, 7, 13, 13);
       hline(c, 3, 17, 3);
       hline(c, 3, 17, 17);
       hline(c, 3, 5, 10);
       hline(c, 15, 17, 10);
     }},
    {"panel-table", [](IconCanvas& c) {
       solid_box(c, 3, 3, 17, 7.5f);
       box(c, 3, 3, 17, 17);
       hline(c, 3, 17, 12);
       line(c, {{10, 3}, {10, 17}});
     }},
    {"panel-align", [](IconCanvas& c) {
       line(c, {{3, 3}, {3, 17}});
       solid_box(c, 5, 5, 15, 9);
       solid_box(c, 5, 11, 11, 15);
     }},
    {"panel-links", [](IconCanvas& c) {
       polygon(c, {{3, 10}, {6, 7}, {10, 7}, {10, 9}, {6.5f, 9}, {5, 10}, {6.5f, 11}, {10, 11}, {10, 13}, {6, 13}});
       polygon(c, {{17, 10}, {14, 7}, {10, 7}});
       line(c, {{8, 10}, {12, 10}});
       line(c, {{17, 10}, {14, 13}, {10, 13}});
     }},
    {"panel-info", [](IconCanvas& c) {
       ring(c, 10, 10, 7);
       text(c, "i", 10, 10.5f, 11);
     }},
    {"panel-preflight", [](IconCanvas& c) {
       ring(c, 10, 10, 7);
       line(c, {{6.5f, 10}, {9, 12.5f}, {13.5f, 7.5f}});
     }},
    {"panel-attributes", [](IconCanvas& c) {
       box(c, 3, 3, 13, 13);
       box(c, 7, 7, 17, 17);
     }},
    {"panel-conditions", [](IconCanvas& c) {
       hline(c, 3, 17, 6);
       hline(c, 3, 17, 10);
       hline(c, 3, 11, 14);
       hline(c, 3, 11, 16.5f);
     }},
    {"panel-notes", [](IconCanvas& c) {
       polygon(c, {{4, 3}, {16, 3}, {16, 13}, {12, 17}, {4, 17}});
       line(c, {{16, 13}, {12, 13}, {12, 17}});
     }},
    {"panel-library", panel_library},
    {"panel-hyperlinks", [](IconCanvas& c) {
       polygon(c, {{3, 10}, {7, 6}, {10, 6}, {7, 9}, {6, 11}, {7, 13}, {5, 14}});
       polygon(c, {{17, 10}, {13, 14}, {10, 14}, {13, 11}, {14, 9}, {13, 7}, {15, 6}});
       line(c, {{8, 12}, {12, 8}});
     }},
    {"panel-bookmarks", [](IconCanvas& c) { polygon(c, {{6, 3}, {14, 3}, {14, 17}, {10, 13}, {6, 17}}); }},
    {"panel-articles", panel_articles},
    {"panel-tags", [](IconCanvas& c) {
       line(c, {{7, 5}, {3, 10}, {7, 15}});
       line(c, {{13, 5}, {17, 10}, {13, 15}});
       line(c, {{11, 4}, {9, 16}});
     }},
    {"panel-datamerge", [](IconCanvas& c) {
       c.stroke_width = 1.2f;
       box(c, 3, 2, 17, 18);
       hline(c, 3, 17, 6);
       line(c, {{6.5f, 10}, {8.5f, 13.5f}, {6.5f, 13.5f}});
       line(c, {{13.5f, 10}, {11.5f, 13.5f}, {13.5f, 13.5f}});
       line(c, {{9.2f, 15}, {11, 9}});
     }},
    {"panel-text-frame", [](IconCanvas& c) {
       box(c, 3, 4, 17, 16);
       text(c, "T", 10, 10, 9);
     }},
    {"panel-transform", [](IconCanvas& c) {
       box(c, 4, 4, 16, 16);
       dot(c, 4, 4, 1.4f);
       dot(c, 16, 4, 1.4f);
       dot(c, 4, 16, 1.4f);
       dot(c, 16, 16, 1.4f);
       dot(c, 10, 10, 1.4f);
     }},

    // Paragraph alignment.
    {"palign-left", [](IconCanvas& c) { paragraph_lines(c, {{{3, 17}, {3, 14}, {3, 16}, {3, 13}, {3, 15}}}); }},
    {"palign-center", [](IconCanvas& c) {
       paragraph_lines(c, {{{3, 17}, {4.5f, 15.5f}, {3.5f, 16.5f}, {5, 15}, {4, 16}}});
     }},
    {"palign-right", [](IconCanvas& c) { paragraph_lines(c, {{{3, 17}, {6, 17}, {4, 17}, {7, 17}, {5, 17}}}); }},
    {"palign-justify-left", [](IconCanvas& c) {
       paragraph_lines(c, {{{3, 17}, {3, 17}, {3, 17}, {3, 17}, {3, 11}}});
     }},
    {"palign-justify-center", [](IconCanvas& c) {
       paragraph_lines(c, {{{3, 17}, {3, 17}, {3, 17}, {3, 17}, {6, 14}}});
     }},
    {"palign-justify-right", [](IconCanvas& c) {
       paragraph_lines(c, {{{3, 17}, {3, 17}, {3, 17}, {3, 17}, {9, 17}}});
     }},
    {"palign-justify-all", [](IconCanvas& c) {
       paragraph_lines(c, {{{3, 17}, {3, 17}, {3, 17}, {3, 17}, {3, 17}}});
     }},
    {"palign-spine-towards", [](IconCanvas& c) {
       paragraph_lines(c, {{{3, 14}, {6, 14}, {3, 14}, {6, 14}, {3, 14}}});
       line(c, {{17, 2}, {17, 18}});
     }},
    {"palign-spine-away", [](IconCanvas& c) {
       paragraph_lines(c, {{{3, 14}, {3, 11}, {3, 14}, {3, 11}, {3, 14}}});
       line(c, {{17, 2}, {17, 18}});
       line(c, {{15.5f, 2}, {15.5f, 18}});
     }},
    // Text alignment.
    {"align-left", [](IconCanvas& c) { text_lines(c, {{{3, 14}, {3, 17}, {3, 12}, {3, 16}}}); }},
    {"align-center", [](IconCanvas& c) { text_lines(c, {{{4.5f, 15.5f}, {3, 17}, {5.5f, 14.5f}, {3.5f, 16.5f}}}); }},
    {"align-right", [](IconCanvas& c) { text_lines(c, {{{6, 17}, {3, 17}, {8, 17}, {4, 17}}}); }},
    {"align-justify", [](IconCanvas& c) { text_lines(c, {{{3, 17}, {3, 17}, {3, 17}, {3, 16}}}); }},
    {"align-justify-all", [](IconCanvas& c) { text_lines(c, {{{3, 17}, {3, 17}, {3, 17}, {3, 17}}}); }},
    {"align-to", dashed_frame},
    {"frame-dashed", dashed_frame},
    // Object alignment.
    {"objalign-left", [](IconCanvas& c) {
       object_alignment(c, {{4, 2}, {4, 18}}, {4, 4.5f, 15, 8.5f}, {4, 11.5f, 11, 15.5f});
     }},
    {"objalign-hcenter", [](IconCanvas& c) {
       object_alignment(c, {{10, 2}, {10, 18}}, {4.5f, 4.5f, 15.5f, 8.5f}, {6.5f, 11.5f, 13.5f, 15.5f});
     }},
    {"objalign-right", [](IconCanvas& c) {
       object_alignment(c, {{16, 2}, {16, 18}}, {5, 4.5f, 16, 8.5f}, {9, 11.5f, 16, 15.5f});
     }},
    {"objalign-top", [](IconCanvas& c) {
       object_alignment(c, {{2, 4}, {18, 4}}, {4.5f, 4, 8.5f, 15}, {11.5f, 4, 15.5f, 11});
     }},
    {"objalign-vcenter", [](IconCanvas& c) {
       object_alignment(c, {{2, 10}, {18, 10}}, {4.5f, 4.5f, 8.5f, 15.5f}, {11.5f, 6.5f, 15.5f, 13.5f});
     }},
    {"objalign-bottom", [](IconCanvas& c) {
       object_alignment(c, {{2, 16}, {18, 16}}, {4.5f, 5, 8.5f, 16}, {11.5f, 9, 15.5f, 16});
     }},
    // Text wrap.
    {"wrap-none", [](IconCanvas& c) {
       wrap_object_box(c);
       hline(c, 3, 17, 10);
     }},
    {"wrap-bbox", [](IconCanvas& c) {
       wrap_object_box(c);
       wrap_sides(c);
     }},
    {"wrap-contour", [](IconCanvas& c) {
       icon_ellipse(c, 4, 4);
       wrap_text_lines(c);
       wrap_sides(c);
     }},
    {"wrap-jump", wrap_object_box},
    {"wrap-next", wrap_object_box},
    // Frame fitting.
    {"fit-fill", [](IconCanvas& c) {
       fit_frame(c);
       solid_box(c, 5, 3, 15, 17);
     }},
    {"fit-prop", [](IconCanvas& c) {
       fit_frame(c);
       solid_box(c, 7, 6.5f, 13, 13.5f);
     }},
    {"fit-content", [](IconCanvas& c) {
       fit_frame(c);
       solid_box(c, 4.5f, 6.5f, 15.5f, 13.5f);
     }},
    {"fit-frame", [](IconCanvas& c) {
       fit_frame(c);
       box(c, 5, 7, 15, 13);
     }},
    {"fit-center", [](IconCanvas& c) {
       fit_frame(c);
       dot(c, 10, 10, 2);
     }},
    {"fit-text", [](IconCanvas& c) {
       line(c, {{10, 2}, {10, 18}});
       line(c, {{7, 5}, {10, 2}, {13, 5}});
       line(c, {{7, 15}, {10, 18}, {13, 15}});
       hline(c, 3, 7, 8);
       hline(c, 3, 7, 12);
       hline(c, 13, 17, 8);
       hline(c, 13, 17, 12);
     }},
    // Orientation.
    {"orient-portrait", [](IconCanvas& c) {
       box(c, 5.5f, 3, 14.5f, 17);
       dot(c, 10, 8, 1.8f);
       solid_box(c, 7.5f, 11, 12.5f, 15);
     }},
    {"orient-landscape", [](IconCanvas& c) {
       box(c, 3, 5.5f, 17, 14.5f);
       dot(c, 13, 10, 1.8f);
       solid_box(c, 5, 8, 9, 12);
     }},
    // Disclosure and column toggles.
    {"chevron-down", [](IconCanvas& c) { line(c, {{6, 8}, {10, 12}, {14, 8}}); }},
    {"chevron-right", [](IconCanvas& c) { line(c, {{8, 6}, {12, 10}, {8, 14}}); }},
    {"chevron-left", [](IconCanvas& c) { line(c, {{12, 6}, {8, 10}, {12, 14}}); }},
    {"double-chevron-left", [](IconCanvas& c) {
       line(c, {{10, 6}, {6, 10}, {10, 14}});
       line(c, {{15, 6}, {11, 10}, {15, 14}});
     }},
    {"double-chevron-right", [](IconCanvas& c) {
       line(c, {{5, 6}, {9, 10}, {5, 14}});
       line(c, {{10, 6}, {14, 10}, {10, 14}});
     }},
    // Spread navigation.
    {"first", [](IconCanvas& c) {
       line(c, {{5, 5}, {5, 15}});
       solid(c, {{15, 5}, {15, 15}, {7, 10}});
     }},
    {"prev", [](IconCanvas& c) { solid(c, {{13, 5}, {13, 15}, {6, 10}}); }},
    {"next", [](IconCanvas& c) { solid(c, {{7, 5}, {7, 15}, {14, 10}}); }},
    {"last", [](IconCanvas& c) {
       line(c, {{15, 5}, {15, 15}});
       solid(c, {{5, 5}, {5, 15}, {13, 10}});
     }},

    // Page, frame and link settings.
    {"margin-top", [](IconCanvas& c) {
       solid_box(c, 2, 3, 18, 7);
       box(c, 2.5f, 9, 17.5f, 17);
     }},
    {"margin-bottom", [](IconCanvas& c) {
       box(c, 2.5f, 3, 17.5f, 11);
       solid_box(c, 2, 13, 18, 17);
     }},
    {"margin-inside", [](IconCanvas& c) {
       solid_box(c, 2, 3, 6, 17);
       box(c, 8, 3.5f, 17.5f, 16.5f);
     }},
    {"margin-outside", [](IconCanvas& c) {
       box(c, 2.5f, 3.5f, 12, 16.5f);
       solid_box(c, 14, 3, 18, 17);
     }},
    {"page-count", [](IconCanvas& c) {
       polygon(c, {{10, 5}, {3, 3}, {3, 15}, {10, 17}});
       polygon(c, {{10, 5}, {17, 3}, {17, 15}, {10, 17}});
       line(c, {{10, 2}, {10, 18}});
     }},
    {"text-columns", [](IconCanvas& c) {
       box(c, 2.5f, 3.5f, 17.5f, 16.5f);
       line(c, {{7.5f, 3.5f}, {7.5f, 16.5f}});
       line(c, {{12.5f, 3.5f}, {12.5f, 16.5f}});
     }},
    {"text-gutter", [](IconCanvas& c) {
       box(c, 2.5f, 3.5f, 17.5f, 16.5f);
       line(c, {{8, 3.5f}, {8, 16.5f}});
       line(c, {{12, 3.5f}, {12, 16.5f}});
       hline(c, 9, 11, 10);
     }},
    {"frame-options", frame_options},
    {"content-collector-frame", frame_options},
    {"ref-point", [](IconCanvas& c) {
       for (float y : {4.0f, 10.0f, 16.0f})
         for (float x : {4.0f, 10.0f, 16.0f}) box(c, x - 1.2f, y - 1.2f, x + 1.2f, y + 1.2f);
     }},
    {"link", [](IconCanvas& c) {
       polygon(c, {{8, 3}, {12, 3}, {12, 9}, {8, 9}});
       polygon(c, {{8, 11}, {12, 11}, {12, 17}, {8, 17}});
       line(c, {{10, 6}, {10, 14}});
     }},
    {"link-broken", [](IconCanvas& c) {
       polygon(c, {{8, 3}, {12, 3}, {12, 7.5f}, {8, 7.5f}});
       polygon(c, {{8, 12.5f}, {12, 12.5f}, {12, 17}, {8, 17}});
       line(c, {{4, 4}, {16, 16}});
     }},
    // Fill, stroke and colour.
    {"none", [](IconCanvas& c) {
       box(c, 3, 3, 17, 17);
       icon_segment(c, {3, 17}, {17, 3}, 1.6f, opaque(230, 40, 40));
     }},
    {"default-colors", [](IconCanvas& c) {
       solid_box(c, 8, 8, 19, 19, opaque(0, 0, 0));
       solid_box(c, 11, 11, 16, 16, opaque(83, 83, 83));
       c.stroke_width = 1.2f;
       box(c, 8, 8, 19, 19);
       solid_box(c, 1, 1, 12, 12, opaque(255, 255, 255));
       icon_segment(c, {1, 12}, {12, 1}, 1.2f, opaque(230, 30, 30));
       box(c, 1, 1, 12, 12);
     }},
    {"swap", [](IconCanvas& c) {
       line(c, {{5, 15}, {5, 8}, {8, 5}, {15, 5}});
       line(c, {{12.5f, 2.5f}, {15, 5}, {12.5f, 7.5f}});
       line(c, {{2.5f, 12.5f}, {5, 15}, {7.5f, 12.5f}});
     }},
    {"fill-proxy", [](IconCanvas& c) { solid_box(c, 3, 3, 13, 13); }},
    {"corner", [](IconCanvas& c) {
       solid_box(c, 3, 3, 6, 6);
       solid_box(c, 14, 3, 17, 6);
       solid_box(c, 3, 14, 6, 17);
       solid_box(c, 14, 14, 17, 17);
       c.stroke_width = 1;
       hline(c, 7, 13, 4.5f);
       hline(c, 7, 13, 15.5f);
       line(c, {{4.5f, 7}, {4.5f, 13}});
       line(c, {{15.5f, 7}, {15.5f, 13}});
     }},
    {"opacity", [](IconCanvas& c) {
       const ImVec2 squares[8] = {{3, 3},  {3, 10},  {6.5f, 6.5f},  {6.5f, 13.5f},
                                      {10, 3}, {10, 10}, {13.5f, 6.5f}, {13.5f, 13.5f}};
       for (ImVec2 p : squares) solid_box(c, p.x, p.y, p.x + 3.5f, p.y + 3.5f);
       c.stroke_width = 0.8f;
       box(c, 3, 3, 17, 17);
     }},
    {"format-container", [](IconCanvas& c) { box(c, 4, 4, 16, 16); }},
    {"format-text", [](IconCanvas& c) { text(c, "T", 10, 10.5f, 15); }},
    // View options.
    {"screen-normal", screen_rect},
    {"screen-preview", [](IconCanvas& c) {
       screen_rect(c);
       solid_box(c, 6, 7, 14, 13);
     }},
    {"screen-mode", [](IconCanvas& c) {
       screen_rect(c);
       hline(c, 3, 17, 7);
     }},
    {"rulers", [](IconCanvas& c) {
       polygon(c, {{3, 3}, {17, 3}, {17, 7}, {7, 7}, {7, 17}, {3, 17}});
       for (int i = 0; i < 4; ++i) {
         const float d = 9 + 2.2f * float(i);
         line(c, {{d, 3}, {d, 5}});
         line(c, {{3, d}, {5, d}});
       }
     }},
    {"grid-document", [](IconCanvas& c) {
       box(c, 3, 3, 17, 17);
       hline(c, 3, 17, 7.7f);
       line(c, {{7.7f, 3}, {7.7f, 17}});
       hline(c, 3, 17, 12.3f);
       line(c, {{12.3f, 3}, {12.3f, 17}});
     }},
    {"grid-baseline", [](IconCanvas& c) {
       box(c, 3, 3, 17, 17);
       hline(c, 3, 17, 6.5f);
       hline(c, 3, 17, 10);
       hline(c, 3, 17, 13.5f);
     }},
    {"guides-show", guides},
    {"guides-lock", [](IconCanvas& c) {
       guides(c);
       solid_box(c, 12.5f, 13.5f, 18, 18);
       line(c, {{13.5f, 13.5f}, {13.5f, 11.5f}, {17, 11.5f}, {17, 13.5f}});
     }},
    {"guides-smart", [](IconCanvas& c) {
       guides(c);
       solid(c, {{16.5f, 9}, {13, 14}, {16.5f, 14}});
       solid(c, {{15, 14}, {18, 14}, {14.5f, 19}});
     }},
    {"eye", [](IconCanvas& c) {
       polygon(c, {{2, 10}, {6, 6}, {10, 5}, {14, 6}, {18, 10}, {14, 14}, {10, 15}, {6, 14}});
       dot(c, 10, 10, 2.5f);
     }},
    {"lock", [](IconCanvas& c) {
       solid_box(c, 5, 9, 15, 17);
       line(c, {{7, 9}, {7, 6}, {8.5f, 4}, {11.5f, 4}, {13, 6}, {13, 9}});
     }},
    // Styles and text attributes.
    {"style-new", [](IconCanvas& c) {
       box(c, 4, 4, 16, 16);
       line(c, {{10, 7}, {10, 13}});
       hline(c, 7, 13, 10);
     }},
    {"style-clear", [](IconCanvas& c) {
       text(c, "\u00b6", 8, 10, 13);
       line(c, {{13, 5}, {17, 9}});
       line(c, {{17, 5}, {13, 9}});
     }},
    {"style-load", [](IconCanvas& c) {
       hline(c, 2, 9, 8);
       line(c, {{6.5f, 5.5f}, {9, 8}, {6.5f, 10.5f}});
       polygon(c, {{11, 3}, {17, 3}, {17, 17}, {8, 17}, {8, 12}});
     }},
    {"pilcrow-menu", [](IconCanvas& c) {
       text(c, "\u00b6", 9, 10, 14);
       solid(c, {{14, 15}, {17, 15}, {15.5f, 17}});
     }},
    {"fx", [](IconCanvas& c) {
       text(c, "fx", 9, 10, 11);
       solid(c, {{16, 15}, {19, 15}, {17.5f, 17}});
     }},
    {"font-size", [](IconCanvas& c) {
       text(c, "T", 6, 12.5f, 10);
       text(c, "T", 13, 10.5f, 17);
     }},
    {"kerning", [](IconCanvas& c) {
       text(c, "VA", 10, 8, 10);
       line(c, {{10, 13}, {10, 18}});
       hline(c, 4, 16, 15.5f);
     }},
    {"tracking", [](IconCanvas& c) {
       text(c, "VA", 10, 8, 10);
       hline(c, 3, 17, 15.5f);
       line(c, {{5, 13.5f}, {3, 15.5f}, {5, 17.5f}});
       line(c, {{15, 13.5f}, {17, 15.5f}, {15, 17.5f}});
     }},
    {"leading", [](IconCanvas& c) {
       text(c, "A", 13, 6, 9);
       text(c, "A", 13, 14.5f, 9);
       line(c, {{4, 3}, {4, 17}});
       line(c, {{2.5f, 5}, {4, 3}, {5.5f, 5}});
       line(c, {{2.5f, 15}, {4, 17}, {5.5f, 15}});
     }},
    {"bullets", [](IconCanvas& c) { list_rows(c, false); }},
    {"numbering", [](IconCanvas& c) { list_rows(c, true); }},
    // General buttons.
    {"home", [](IconCanvas& c) {
       polygon(c, {{3, 9}, {10, 3}, {17, 9}, {17, 17}, {3, 17}});
       box(c, 8, 11, 12, 17);
     }},
    {"menu", [](IconCanvas& c) {
       hline(c, 4, 16, 6);
       hline(c, 4, 16, 10);
       hline(c, 4, 16, 14);
     }},
    {"search", [](IconCanvas& c) {
       ring(c, 8.5f, 8.5f, 5);
       line(c, {{12.5f, 12.5f}, {17, 17}});
     }},
    {"grip", [](IconCanvas& c) {
       for (float y : {5.0f, 10.0f, 15.0f})
         for (float x : {8.0f, 12.0f}) dot(c, x, y, 1.1f);
     }},
    {"plus", [](IconCanvas& c) {
       line(c, {{10, 4}, {10, 16}});
       hline(c, 4, 16, 10);
     }},
    {"trash", [](IconCanvas& c) {
       hline(c, 4, 16, 5);
       polygon(c, {{5.5f, 5}, {6.5f, 17}, {13.5f, 17}, {14.5f, 5}});
       line(c, {{8, 5}, {8.5f, 3}, {11.5f, 3}, {12, 5}});
     }},
    {"share", [](IconCanvas& c) {
       line(c, {{10, 3}, {10, 13}});
       line(c, {{6.5f, 6.5f}, {10, 3}, {13.5f, 6.5f}});
       line(c, {{5, 10}, {4, 10}, {4, 17}, {16, 17}, {16, 10}, {15, 10}});
     }},
};
// clang-format on

constexpr std::size_t kIconCount = std::size(kIcons);
static_assert(kIconCount == 158);

const std::array<std::string_view, kIconCount>& names_in_order() {
  static const auto* names = [] {
    auto* out = new std::array<std::string_view, kIconCount>();
    for (std::size_t i = 0; i < kIconCount; ++i) (*out)[i] = kIcons[i].name;
    return out;
  }();
  return *names;
}

}  // namespace

IconDraw find_icon(std::string_view name) {
  if (name.size() < 2 || name.size() > 23) return nullptr;
  static const auto* index = [] {
    auto* map = new std::unordered_map<std::string_view, IconDraw>();
    for (const Entry& e : kIcons) map->emplace(e.name, e.draw);
    return map;
  }();
  auto it = index->find(name);
  return it == index->end() ? nullptr : it->second;
}

std::span<const std::string_view> icon_names() { return names_in_order(); }

}  // namespace pm
