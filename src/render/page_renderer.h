#pragma once
// Turns spreads of a document into pixels: decides which spreads, layers and
// items are drawn and in which order, paints background, paper and page
// shadows, and hands each item to the item drawing. Guides, frame edges and
// selection are the canvas's business, drawn over the result.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/id.h"
#include "base/shared.h"
#include "compose/composed.h"
#include "doc/document.h"
#include "geom/transform.h"
#include "images/pixmap.h"
#include "render/glyph_cache.h"
#include "render/raster.h"

namespace pm {

class ComposeCache;

// Largest pixmap side and area a page image may have.
inline constexpr std::uint32_t kMaxRenderSide = 65024;
inline constexpr std::uint64_t kMaxRenderPixels = 536870912;

struct SpreadEntry {
  std::uint64_t kind = 0;  // 0 a document spread, 1 a parent spread
  std::uint64_t index = 0;
  Affine transform;  // spread coordinates (points) to render space
};

struct RenderOptions {
  std::vector<Id> excludedItems;
  double greekBelow = 0;  // device pixels; 0 turns greeking off
  std::optional<std::uint8_t> separation;
  std::optional<std::array<std::uint8_t, 4>> background;
  bool drawPaper = false;
  bool previewMode = false;
  bool pageShadow = false;
  bool highlightSubstitutedFonts = false;
  bool highlightHj = false;
  bool highlightKeeps = false;
  bool highlightCustomTracking = false;
  bool showConditionIndicators = false;
  bool showNoteAnchors = false;
  bool showAddedText = false;
  bool showTagMarkers = false;
  bool richBlack = false;
  bool overprintPreview = false;
  bool simulateBlendSpace = false;
  std::uint8_t displayQuality = 2;  // 0 fast, 1 typical, 2 high
  // The screen's: a placed file that cannot be drawn shows as a grey box
  // (exports leave it out).
  bool placeholders = false;
  // Off for a render that must not wait: a placed file not decoded yet is
  // drawn as a grey box and counted (placed_images_left_out).
  bool decodeImages = true;
  // On for a view: a story is composed only through the frames drawn, the
  // rest of it is finished off the drawing thread (compose_story_through).
  bool composeThroughDrawn = false;
};

// What one spread's items are drawn with; read-only while they are drawn.
struct DrawContext {
  const Document* document = nullptr;
  ComposeCache* composeCache = nullptr;
  const RenderOptions* options = nullptr;
  Affine transform;      // spread coordinates to device pixels
  Rect visibleRect;      // spread coordinates
  double pixelSize = 1;  // points per device pixel
  bool threaded = false;
};

struct PageRenderer {
  std::unique_ptr<RasterContext> context;
  FrameGlyphCache frameGlyphs;
  std::uint64_t renderCount = 0;
  std::map<std::pair<Id, std::optional<std::string>>, Shared<ComposedStory>> composedStories;
  std::uint64_t itemsDrawn = 0;
  std::uint64_t glyphsDrawn = 0;
  std::uint64_t lastRenderMicros = 0;
  std::uint16_t threads = 0;
};

// No context yet, empty caches, `threads` from the render thread count.
PageRenderer page_renderer_new();

Pixmap render_page(PageRenderer& renderer, const Document& doc, ComposeCache& cache,
                   const std::vector<SpreadEntry>& entries, std::uint32_t width, std::uint32_t height,
                   const Affine& transform, const RenderOptions& options);

// One page (absolute index over the document spreads) at `scale` pixels a
// point, cut to the page or to page and bleed, on white. None past the last
// page, or (with a warning) when the image would be too large.
std::optional<Pixmap> render_page_pixmap(PageRenderer& renderer, const Document& doc, ComposeCache& cache,
                                         std::uint64_t page_index, double scale, bool with_bleed,
                                         const RenderOptions& options);

// A document blend mode as the rasteriser numbers it.
std::uint8_t blend_mode_index(std::uint8_t document_blend);

}  // namespace pm
