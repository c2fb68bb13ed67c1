// A data merge's image field reads only what a picture needs: a file that is
// no picture is refused on its first bytes, a /proc entry is not read, and a
// picture is read to its own end.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "engine/cmd/datamerge/merge_fill.h"
#include "engine/cmd/datamerge/merge_frames.h"
#include "geom/shapes.h"
#include "images/pixmap.h"
#include "output_fixtures.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

std::uint64_t bytes_read_so_far() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

TEST(MergeImageRead, ReadsNoMoreThanThePictureNeeds) {
  if (!std::ifstream("/proc/self/io")) GTEST_SKIP() << "no count of the bytes read";
  test::TempFolder folder;
  constexpr std::uintmax_t kTail = std::uintmax_t{32} << 20;  // sparse: no disk used
  Pixmap pixmap;
  pixmap.width = 4;
  pixmap.height = 2;
  pixmap.pixels = std::vector<std::uint8_t>(4 * 2 * 4, 255);
  const auto png = encode_png(pixmap);
  std::ofstream(folder / "tail.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  fs::resize_file(folder / "tail.png", png.size() + kTail);
  std::ofstream(folder / "words.png") << "root:x:0:0:root:/root:/bin/sh\n";
  fs::resize_file(folder / "words.png", kTail);
  const struct {
    std::string cell;
    bool placed;
  } cases[] = {
      {"tail.png", true},
      {"words.png", false},
      {"/proc/self/environ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    NewDocumentOptions options;
    Document doc = document_new(options);
    Item frame =
        new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 100, 100}));
    const Id id = *insert_item(doc, SpreadList::Doc, 0, std::move(frame));
    MergeImageCache cache;
    FillReport report;
    const std::uint64_t before = bytes_read_so_far();
    place_merge_image(doc, id, c.cell, "Logo", 1, MergeOptions{}, folder.path(), std::nullopt, cache, report);
    EXPECT_LT(bytes_read_so_far() - before, std::uint64_t{4} << 20);
    EXPECT_EQ(report.missing.empty(), c.placed);
    ASSERT_EQ(doc.assets.size(), c.placed ? 1u : 0u);
    if (c.placed) {
      EXPECT_EQ(*doc.assets.begin()->second->bytes, png);
    }
  }
}

}  // namespace
}  // namespace pm
