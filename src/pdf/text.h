#pragma once
// Composed text as real PDF text: embedded fonts, actual text for search and
// copy, decoration bars, tables and nested stories.

#include <string_view>
#include <vector>

#include "compose/composed.h"
#include "fonts/shape.h"
#include "pdf/export.h"
#include "pdf/writer.h"

namespace pm {
struct Story;
}

namespace pm::pdf {

void draw_frame_text(PdfExportContext& ctx, PageSurface& surface, const ComposedStory& story,
                     const ComposedFrame& frame, std::string_view story_text);
// The same with the story record the composition was made from (looked up
// by the composition's story id when none is given).
void draw_frame_text(PdfExportContext& ctx, PageSurface& surface, const ComposedStory& story,
                     const ComposedFrame& frame, std::string_view story_text, const Story* record);
// Warns, once per family and export, of text the composition set in a
// fallback face because its font family is not installed.
void note_missing_fonts(PdfExportContext& ctx, const ComposedStory& composed, const ComposedFrame& frame,
                        const Story* story = nullptr);
// A label in "Source Sans 3" "Regular" (page information, strip labels).
void draw_label_text(PdfExportContext& ctx, PageSurface& surface, std::string_view text, Point origin,
                     double size, const PdfColor& paint);

// A plain text shaped with one face, glyphs left to right, in font units,
// each with the byte offset of its cluster.
std::vector<ShapedGlyph> shape_plain_text(const FontFace& face, std::string_view text);

}  // namespace pm::pdf
