#pragma once
// Bleed boxes of pages and spreads, the bleed background rectangles and
// their refresh after every document edit.

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "doc/document.h"
#include "engine/command_error.h"
#include "geom/point.h"

namespace pm {

// The exact labels by which the edition finds its own page items again.
inline constexpr std::string_view kBleedBackgroundLabel = "kv-bleed-background";
inline constexpr std::string_view kPrinterTemplateLabel = "kv-printer-template";
inline constexpr std::string_view kImportedImageLabel = "kv-imported-image";

// The page and its bleed from the settings: with facing pages only the
// outer side grows (the outside value), without them the left edge grows by
// the inside value and the right by the outside value.
std::vector<Rect> page_bleed_boxes(const std::vector<Page>& pages, const DocSettings& settings);
Rect spread_bleed_box(const std::vector<Page>& pages, const DocSettings& settings);

// Whether a document spread holds a bleed background rectangle: one pass
// over the top-level items, the label's length compared first.
bool has_bleed_background(const Document& doc);

// Keeps one background rectangle behind every page of every document
// spread, covering the page and its bleed; true when it changed anything.
// A document without such rectangles is left alone.
Result<bool, CommandError> refresh_bleed_background(Document& doc);

}  // namespace pm
