#pragma once
// Laid-out text: a layout job (a text cut into sections, each with its own
// format, plus wrapping settings) becomes a galley: rows of positioned
// glyphs that can be measured, joined and drawn. ImGui 1.86 lays text out
// with one font and a wrap width only; this adds sections, row limits with an
// overflow character, break-anywhere, alignment and shaped (joined)
// right-to-left glyphs for the "arabic" families.

#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/lib/toolkit.h"

namespace pm::ui {

enum class VAlign : std::uint8_t { Top, Center, Bottom };
enum class HAlign : std::uint8_t { Left, Center, Right };

struct FontVariation {
  std::string axis;  // four letters, such as "wght"
  float value = 0;
  friend bool operator==(const FontVariation&, const FontVariation&) = default;
};

struct TextFormat {
  std::string family;  // a named family ("semibold", "mono", "arabic", …); empty: the body face
  float size = 14.0f;  // points
  ImU32 color = IM_COL32(233, 231, 224, 255);
  float extra_letter_spacing = 0;
  std::optional<float> line_height;  // none: the font's own
  ImU32 background = 0;              // 0: none
  bool italics = false;
  bool underline = false;
  bool strikethrough = false;
  VAlign valign = VAlign::Bottom;
  std::vector<FontVariation> variations;
  friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

struct LayoutSection {
  float leading_space = 0;  // points of space before the section
  std::size_t begin = 0;    // byte range of the job's text
  std::size_t end = 0;
  TextFormat format;
  friend bool operator==(const LayoutSection&, const LayoutSection&) = default;
};

struct TextWrapping {
  float max_width = std::numeric_limits<float>::infinity();
  std::uint32_t max_rows = std::numeric_limits<std::uint32_t>::max();
  bool break_anywhere = false;
  std::optional<char32_t> overflow_character = U'\u2026';
  friend bool operator==(const TextWrapping&, const TextWrapping&) = default;
};

struct LayoutJob {
  std::string text;  // UTF-8
  std::vector<LayoutSection> sections;
  TextWrapping wrap;
  float first_row_min_height = 0;
  bool break_on_newline = true;
  HAlign halign = HAlign::Left;
  bool justify = false;
  bool round_output_to_pixels = true;

  // Appends `text` as a new section.
  void append(std::string_view more, float leading_space, TextFormat format);
  // A job of one section covering `text`.
  static LayoutJob single(std::string_view text, TextFormat format,
                          float max_width = std::numeric_limits<float>::infinity());
  friend bool operator==(const LayoutJob&, const LayoutJob&) = default;
};

// One glyph of a galley. Atlas glyphs come from ImGui's font atlas by code
// point; shaped glyphs (the "arabic" families) by glyph id from the
// adapter's own glyph texture.
struct GalleyGlyph {
  ImVec2 pos{0, 0};  // left end of the glyph's advance on the baseline, galley coordinates
  float advance = 0;
  char32_t ch = 0;          // the character drawn (mirrored where shown mirrored); for a shaped
                            // cluster of several characters, its first
  std::uint32_t glyph = 0;  // shaped glyph id; 0 for atlas glyphs
  std::uint32_t byte = 0;   // offset of the character in the job's text
  float size = 14.0f;       // pixels
  ImU32 color = 0;
  const void* font = nullptr;  // ImFont* (atlas) or the shaped face
  bool shaped = false;
};

struct GalleyRect {
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
  ImU32 color = 0;
};

struct GalleyRow {
  ImVec2 min{0, 0};  // the row's rectangle, galley coordinates
  ImVec2 max{0, 0};
  float baseline = 0;               // y of the baseline
  std::vector<GalleyGlyph> glyphs;  // left to right as drawn
  std::vector<GalleyRect> backgrounds;
  std::vector<GalleyRect> lines;  // underlines and strikethroughs
  bool ends_with_newline = false;
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
};

struct Galley {
  std::shared_ptr<const LayoutJob> job;  // the request it was made from
  std::vector<GalleyRow> rows;
  ImVec2 min{0, 0};  // bounds of all rows
  ImVec2 max{0, 0};
  bool elided = false;  // rows were dropped by the row limit
  float pixels_per_point = 1.0f;

  ImVec2 size() const { return {max.x - min.x, max.y - min.y}; }
  // The characters of every row as drawn, left to right, rows joined by "\n".
  std::u32string visual_text() const;
};
using GalleyRef = std::shared_ptr<const Galley>;

// Lays the job out with the toolkit's own (left-to-right) layout. Needs the
// fonts of setup_ui_fonts (ui/lib/fonts.h); without them ImGui's default font
// serves every family.
GalleyRef ctx_layout_job(ImGuiContext& ctx, LayoutJob job);
// Lays out a plain text in one format.
GalleyRef ctx_layout_text(ImGuiContext& ctx, std::string_view text, const TextFormat& format,
                          float max_width = std::numeric_limits<float>::infinity());

// Joins galleys one below the other into one galley (rows keep their x;
// `job` becomes the joined galley's request).
Galley join_galleys(const std::vector<GalleyRef>& parts, std::shared_ptr<const LayoutJob> job);
// Recomputes a galley's bounds from its rows.
void update_galley_bounds(Galley& galley);
// Moves a row and everything drawn in it `dx` points to the right.
void shift_galley_row(GalleyRow& row, float dx);

// Draws the galley with its top-left bound at `pos`. A colour given
// replaces every glyph's own.
void painter_galley(ImDrawList& list, ImVec2 pos, const Galley& galley,
                    std::optional<ImU32> color = std::nullopt);
// A widget showing the galley at the layout cursor; senses clicks.
Response galley_label(const Galley& galley, std::string_view id = "galley");

}  // namespace pm::ui
