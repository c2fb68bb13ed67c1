// What the fuzz harnesses of the picture readers found, and their seeds,
// replayed: each file gives an answer within its bytes and its kind's
// ceiling, under the sanitizers too, whatever it holds. A reproducer is
// committed under tests/data/images/fuzz/ when a harness finds one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "images/picture_end.h"
#include "images/picture_end_p.h"
#include "images/picture_kinds.h"
#include "images/raster.h"
#include "images/sniff.h"
#include "support/corpus.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

bool same_extent(const PictureExtent& a, const PictureExtent& b) {
  return a.kind == b.kind && a.end == b.end && a.need == b.need && a.refusal == b.refusal &&
         a.pixels == b.pixels;
}

// The questions fuzz/picture_fuzz.cpp asks of its input, asked of a copy in
// a buffer of exactly its size (so that the address sanitizer stops at a
// byte read past it), and the walk asked again with the bytes followed by
// zeros and by 0xFF: an answer that changes read past the bytes, with or
// without a sanitizer.
void ask_as_the_harness(const std::string& name, ByteView given, bool decode = true) {
  const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[std::max<std::size_t>(given.size(), 1)]);
  std::copy(given.begin(), given.end(), exact.get());
  const ByteView bytes(exact.get(), given.size());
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
  if (decode && bytes.size() <= 4096) (void)decode_raster_image(bytes);
  for (const std::uint8_t past : {std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
    std::vector<std::uint8_t> padded(given.begin(), given.end());
    padded.resize(given.size() + 16, past);
    EXPECT_TRUE(same_extent(picture_extent(ByteView(padded).first(given.size())), extent))
        << name << ": the answer changes with the bytes after the file (0x" << std::hex << int{past} << ")";
  }
}

// The TIFF walk asked directly (a BigTIFF is no kind the program places, but
// the walk reads one), of the exact bytes and followed by others: the same
// answer.
void walk_within(const std::string& name, ByteView given) {
  const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[std::max<std::size_t>(given.size(), 1)]);
  std::copy(given.begin(), given.end(), exact.get());
  const PictureExtent extent = extent::tiff(ByteView(exact.get(), given.size()));
  if (extent.kind == PictureExtent::Kind::Marked || extent.kind == PictureExtent::Kind::Cut) {
    EXPECT_LE(extent.end, given.size()) << name;
  }
  for (const std::uint8_t past : {std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
    std::vector<std::uint8_t> padded(given.begin(), given.end());
    padded.resize(given.size() + 16, past);
    EXPECT_TRUE(same_extent(extent::tiff(ByteView(padded).first(given.size())), extent))
        << name << ": the walk's answer changes with the bytes after the file (0x" << std::hex << int{past}
        << ")";
  }
}

ByteView bytes_view(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The folders the table is read from, relative to the project's root, where
// the tests run.
TEST(FuzzReplay, EveryPictureReproducerAndSeedIsAnsweredWithinItsBytes) {
  std::size_t reproducers = 0, seeds = 0;
  std::set<std::string> kinds;
  for (const auto& [folder, count] :
       {std::pair{"tests/data/images/fuzz", &reproducers}, std::pair{"fuzz/picture_seeds", &seeds}}) {
    ASSERT_TRUE(fs::is_directory(folder)) << folder << " (run the tests from the project's root)";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string bytes = test::read_file(file);
      ask_as_the_harness(file.filename().string(), bytes_view(bytes));
      if (const PictureKind* kind = picture_kind_of(bytes_view(bytes));
          kind && picture_extent(bytes_view(bytes)).kind != PictureExtent::Kind::Refused)
        kinds.insert(std::string(kind->name));
      ++*count;
    }
  }
  EXPECT_GT(reproducers, 0u);
  EXPECT_GT(seeds, 0u);
  // The harness starts from a picture of every kind the table knows.
  for (const PictureKind& kind : picture_kinds())
    EXPECT_TRUE(kinds.count(std::string(kind.name))) << "no seed holds a " << kind.name << " picture";
}

// A TIFF head whose first directory names a 1 × 1 picture in one strip,
// then holds `tag` with `count` values of `type`; when they do not fit in
// the entry, they lie at the file's end, its last byte the last value's. A
// strip or tile array gets its partner of the same type and count just
// before it, so that the walk reads both.
std::string tiff_head(bool little, bool big, std::uint16_t type, std::uint16_t tag, std::uint64_t count) {
  const std::uint64_t word = big ? 8 : 4, entry_size = big ? 20 : 12, count_size = big ? 8 : 2;
  const std::uint64_t size = std::max<std::uint64_t>(tiff_type_size(type), 1);
  const auto put = [&](std::string& s, std::uint64_t v, std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i)
      s.push_back(static_cast<char>(v >> (8 * (little ? i : n - 1 - i)) & 0xFF));
  };
  std::uint16_t partner = 0;
  for (const auto& [a, b] :
       {std::pair{kTiffStripOffsets, kTiffStripByteCounts}, std::pair{kTiffTileOffsets, kTiffTileByteCounts},
        std::pair{kTiffJpegOffset, kTiffJpegLength}}) {
    if (tag == a) partner = b;
    if (tag == b) partner = a;
  }
  struct Field {
    std::uint16_t tag, type;
    std::uint64_t count, value;
    bool array;
  };
  std::vector<Field> fields = {{kTiffWidth, 3, 1, 1, false},
                               {kTiffHeight, 3, 1, 1, false},
                               {kTiffStripOffsets, 4, 1, 0, false},
                               {kTiffStripByteCounts, 4, 1, 1, false}};
  const bool outside = count * size > word;
  if (partner) fields.push_back({partner, type, count, 0, outside});
  fields.push_back({tag, type, count, 0, outside});
  const std::uint64_t header = big ? 16 : 8;
  const std::uint64_t after = header + count_size + fields.size() * entry_size + word;
  std::string t = little ? std::string("II", 2) : std::string("MM", 2);
  put(t, big ? 43 : 42, 2);
  if (big) {
    put(t, 8, 2);
    put(t, 0, 2);
  }
  put(t, header, word);
  put(t, fields.size(), count_size);
  std::uint64_t array_at = after;
  std::string arrays;
  for (const Field& f : fields) {
    put(t, f.tag, 2);
    put(t, f.type, 2);
    put(t, f.count, word);
    if (f.array) {
      put(t, array_at, word);
      // Values that name the first directory again, or a byte of the file.
      for (std::uint64_t k = 0; k < f.count; ++k) put(arrays, header, size);
      array_at += f.count * size;
    } else {
      std::string inline_value;
      // Left in the field, as the format stores a value that fits.
      const std::uint64_t own = std::max<std::uint64_t>(tiff_type_size(f.type), 1);
      put(inline_value, f.value, std::min(word, f.count * own));
      inline_value.resize(word, '\0');
      t += inline_value;
    }
  }
  put(t, 0, word);  // no next directory
  return t + arrays;
}

// Every type the walk's table gives a size (and the numbers past it) × every
// tag the walk reads × both byte orders × classic and BigTIFF, with one
// value and with an array just too long for the entry ending at the file's
// last byte: each answered from its own bytes only.
TEST(FuzzReplay, EveryTiffTypeOfEveryTagTheWalkReadsIsReadAtItsSizeToTheLastByte) {
  std::size_t heads = 0, last_type = 0;
  for (std::uint16_t type = 0; type < 64; ++type)
    if (tiff_type_size(type) != 0) last_type = type;
  ASSERT_GE(last_type, 18u);  // BYTE 1 to IFD8 18
  EXPECT_EQ(tiff_type_size(1), 1u);
  for (const bool little : {true, false})
    for (const bool big : {false, true})
      for (std::uint16_t type = 0; type <= last_type + 2; ++type)
        for (const std::uint16_t tag : tiff_walked_tags()) {
          const std::uint64_t word = big ? 8 : 4, size = std::max<std::uint64_t>(tiff_type_size(type), 1);
          for (const std::uint64_t count : {std::uint64_t{1}, word / size + 1}) {
            const std::string head = tiff_head(little, big, type, tag, count);
            const std::string name = std::string(little ? "II" : "MM") + (big ? " BigTIFF" : "") + " type " +
                                     std::to_string(type) + " tag " + std::to_string(tag) + " × " +
                                     std::to_string(count);
            ask_as_the_harness(name, bytes_view(head), false);
            walk_within(name, bytes_view(head));
            ++heads;
          }
        }
  EXPECT_GE(heads, 2u * 2 * 19 * tiff_walked_tags().size() * 2);
}

// The directory arrays and the strips and tiles of 1-byte types (BYTE,
// ASCII, SBYTE, UNDEFINED) were read four bytes a value past the last one
// checked; at the file's end the walk read past the file and answered from
// the bytes there. The file stops where its array does: a whole picture.
TEST(FuzzReplay, AnArrayOfBytesEndingAtTheFilesLastByteIsReadWithinIt) {
  const std::string reproducer =
      test::read_file("tests/data/images/fuzz/tiff-subifd-bytes-to-the-last-byte.tif");
  ASSERT_EQ(reproducer.size(), 80u);
  ask_as_the_harness("80-byte SubIFD array", bytes_view(reproducer));
  const PictureExtent extent = picture_extent(bytes_view(reproducer));
  EXPECT_EQ(extent.kind, PictureExtent::Kind::Marked);
  EXPECT_EQ(extent.end, 80u);
  for (const std::uint16_t type : {1, 2, 6, 7})
    for (const std::uint16_t tag :
         {kTiffSubIfds, kTiffExifIfd, kTiffGpsIfd, kTiffInteroperabilityIfd, kTiffStripOffsets,
          kTiffStripByteCounts, kTiffTileOffsets, kTiffTileByteCounts}) {
      const std::string head = tiff_head(true, false, type, tag, 5);
      const PictureExtent e = picture_extent(bytes_view(head));
      EXPECT_NE(e.kind, PictureExtent::Kind::Short) << "type " << type << " tag " << tag;
      EXPECT_LE(e.end, head.size()) << "type " << type << " tag " << tag;
    }
}

}  // namespace
}  // namespace pm
