#pragma once
// Placed graphics: the raster level for the device scale, separation plates
// and the names of placed-PDF layers the item being drawn hides.

#include <cstdint>
#include <string>
#include <vector>

namespace pm {

// This thread's hidden PDF layers, set only while one graphic is drawn.
std::vector<std::string>& hidden_pdf_layers();

// How many placed files renders drew as grey boxes because they were not
// decoded yet (RenderOptions::decodeImages off): a count that only grows,
// compared before and after a render.
std::uint64_t placed_images_left_out();

}  // namespace pm
