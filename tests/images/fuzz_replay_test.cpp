// What the fuzz harnesses of the picture readers found, and their seeds,
// replayed: each file gives an answer within its bytes and its kind's
// ceiling, under the sanitizers too, whatever it holds. A reproducer is
// committed under tests/data/images/fuzz/ when a harness finds one.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "images/picture_end.h"
#include "images/picture_kinds.h"
#include "images/raster.h"
#include "images/sniff.h"
#include "support/corpus.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

// The questions fuzz/picture_fuzz.cpp asks of its input.
void ask_as_the_harness(const std::string& name, ByteView bytes) {
  const PictureExtent extent = picture_extent(bytes);
  if (const PictureKind* kind = picture_kind_of(bytes)) {
    EXPECT_LE(extent.end, kind->ceiling) << name;
    EXPECT_LE(extent.need, kind->ceiling) << name;
    if (kind->pixels) (void)kind->pixels(bytes);
  }
  EXPECT_LE(picture_length(bytes), bytes.size()) << name;
  if (const auto end = marked_picture_end(bytes)) {
    EXPECT_LE(*end, bytes.size()) << name;
  }
  (void)image_pixel_size(bytes);
  if (bytes.size() <= 4096) (void)decode_raster_image(bytes);
}

// The folders the table is read from, relative to the project's root, where
// the tests run.
TEST(FuzzReplay, EveryPictureReproducerAndSeedIsAnsweredWithinItsBytes) {
  std::size_t reproducers = 0, seeds = 0;
  for (const auto& [folder, count] :
       {std::pair{"tests/data/images/fuzz", &reproducers}, std::pair{"fuzz/picture_seeds", &seeds}}) {
    ASSERT_TRUE(fs::is_directory(folder)) << folder << " (run the tests from the project's root)";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string bytes = test::read_file(file);
      ask_as_the_harness(file.filename().string(),
                         ByteView(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
      ++*count;
    }
  }
  EXPECT_GT(reproducers, 0u);
  EXPECT_GT(seeds, 0u);
}

}  // namespace
}  // namespace pm
