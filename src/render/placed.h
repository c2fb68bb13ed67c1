#pragma once
// Placed graphics: the raster level for the device scale, separation plates
// and the names of placed-PDF layers the item being drawn hides.

#include <string>
#include <vector>

namespace pm {

// This thread's hidden PDF layers, set only while one graphic is drawn.
std::vector<std::string>& hidden_pdf_layers();

}  // namespace pm
