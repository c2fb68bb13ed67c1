// Bands skip the calls that cannot reach them: drawing that spills past its
// path (miters, square caps) or clears outside itself (destination-in) must
// still come out the same with workers as on one thread.
#include <gtest/gtest.h>

#include <functional>

#include "render/raster.h"

namespace pm {
namespace {

Pixmap draw(std::uint16_t threads, const std::function<void(RasterContext&)>& scene) {
  RasterContext ctx(64, 60, threads);  // four bands of 15 rows with 3 workers
  scene(ctx);
  return ctx.render();
}

std::uint8_t alpha(const Pixmap& pm, std::uint32_t x, std::uint32_t y) {
  return pm.pixels[(std::size_t{y} * pm.width + x) * 4 + 3];
}

TEST(RasterBands, CallsSpillingIntoOtherBandsDrawTheSameWithWorkers) {
  struct Case {
    const char* name;
    std::function<void(RasterContext&)> scene;
    std::uint32_t x, y;  // a pixel only the spill reaches
    bool painted;
  };
  const RasterColor red{1, 0, 0, 1};
  const std::vector<Case> cases = {
      {"miter tip below its path",
       [&](RasterContext& c) {
         c.set_paint(RasterPaint::solid(red));
         RasterStroke s;
         s.width = 6;
         s.miterLimit = 10;
         c.stroke_path({MoveTo{{10, 5}}, LineTo{{20, 28}}, LineTo{{30, 5}}}, s);
       },
       20, 33, true},
      {"square cap past the line end",
       [&](RasterContext& c) {
         c.set_paint(RasterPaint::solid(red));
         RasterStroke s;
         s.width = 8;
         s.startCap = s.endCap = RasterCap::Square;
         c.stroke_path({MoveTo{{40, 5}}, LineTo{{40, 28}}}, s);
       },
       40, 31, true},
      {"destination-in clears the other bands",
       [&](RasterContext& c) {
         c.set_paint(RasterPaint::solid(red));
         c.fill_rect({0, 0, 64, 60});
         c.push_layer(LayerOptions{});
         c.pop_layer();
         LayerOptions keep;
         keep.compose = Compose::DestinationIn;
         c.push_layer(keep);
         c.fill_rect({4, 4, 20, 10});
         c.pop_layer();
       },
       30, 50, false},
      {"a layer never closed hides what follows",
       [&](RasterContext& c) {
         c.set_paint(RasterPaint::solid(red));
         c.fill_rect({0, 40, 64, 60});
         c.push_layer(LayerOptions{});
         c.fill_rect({0, 0, 64, 30});
       },
       10, 10, false},
      {"a rotated fill across all bands",
       [&](RasterContext& c) {
         c.set_paint(RasterPaint::solid(red));
         c.set_transform(Affine{0.6, 0.8, -0.8, 0.6, 40, 2});
         c.fill_rect({0, 0, 60, 10});
       },
       60, 37, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pixmap one = draw(0, c.scene), banded = draw(3, c.scene);
    EXPECT_TRUE(one.pixels == banded.pixels);
    EXPECT_EQ(alpha(banded, c.x, c.y) > 0, c.painted);
  }
}

}  // namespace
}  // namespace pm
