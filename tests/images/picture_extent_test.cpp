// Where a picture ends when what follows it is not picture: at its end mark,
// where its structure stops, or at the most its header allows; and that a
// picture whose bytes stop early is told apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "images/picture_end.h"
#include "images/picture_kinds.h"
#include "images/sniff.h"
#include "platform/file_dialogs.h"
#include "support/picture_files.h"

namespace pm {
namespace {

namespace pic = test::pictures;
using Kind = PictureExtent::Kind;

ByteView bytes_of(const std::string& s) {
  return ByteView(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::Marked:
      return "marked";
    case Kind::Cut:
      return "cut";
    case Kind::Short:
      return "short";
    case Kind::Refused:
      return "refused";
    case Kind::Unmarked:
      break;
  }
  return "unmarked";
}

// Larger than any bound a header of these small pictures allows.
const std::string kZeros(std::size_t{4} << 20, '\0');

TEST(PictureExtent, WholePicturesEndAtTheirMarkWhateverFollows) {
  const std::vector<std::pair<std::string, std::string>> pictures = {
      {"png", pic::png(6, 4)}, {"jpeg", pic::jpeg(8, 8)}, {"gif", pic::gif(5, 5)},
      {"bmp", pic::bmp(3, 2)}, {"webp", pic::webp(7, 3)}, {"tiff", pic::tiff(4, 3)},
  };
  for (const auto& [name, picture] : pictures)
    for (const std::string& tail : {std::string(), kZeros, std::string("-----BEGIN PRIVATE KEY-----")}) {
      const std::string file = picture + tail;
      const PictureExtent e = picture_extent(bytes_of(file));
      EXPECT_STREQ(kind_name(e.kind), "marked") << name << " + " << tail.size();
      EXPECT_EQ(e.end, picture.size()) << name << " + " << tail.size();
      EXPECT_EQ(picture_length(bytes_of(file)), picture.size()) << name;
    }
}

// Each damaged picture followed by zeros: cut where it stops being its
// format, or at its header's bound, never at the end of the zeros.
TEST(PictureExtent, WithoutAnEndMarkThePictureIsCutAtItsStructureOrBound) {
  std::string png_big_chunk = pic::png_start(6, 4);  // a chunk length legal but past what 6 × 4 pixels need
  png_big_chunk += std::string("\x70\0\0\0zTXt", 8);
  // A second image whose data never ends, after a whole first one.
  std::string gif_endless_data = pic::gif_without_trailer(2, 2);
  const std::size_t gif_image_at = gif_endless_data.size();
  const std::size_t first_image_at = 13 + 6 + 8;  // after the header, the colour table and an extension
  gif_endless_data += gif_endless_data.substr(first_image_at, 11);  // its data starts
  gif_endless_data += std::string(std::size_t{4} << 20, '\xFF');    // sub-blocks of 255 bytes, none ending
  const struct {
    std::string name, bytes;
    std::size_t least, most;  // where the cut may fall
  } cases[] = {
      {"png without IEND", pic::png_start(6, 4) + kZeros, pic::png_start(6, 4).size(),
       pic::png_start(6, 4).size()},
      {"png length 0xFFFFFFFF", pic::png_false_length(6, 4) + kZeros, pic::png_start(6, 4).size(),
       pic::png_start(6, 4).size()},
      {"png chunk past the pixels' bound", png_big_chunk + kZeros, pic::png_start(6, 4).size(),
       pic::png_start(6, 4).size()},
      {"jpeg without EOI", pic::jpeg_without_eoi(8, 8) + kZeros, pic::jpeg_without_eoi(8, 8).size() + 1,
       (std::size_t{1} << 20) + 1024},
      {"gif without trailer", pic::gif_without_trailer(5, 5) + kZeros, pic::gif_without_trailer(5, 5).size(),
       pic::gif_without_trailer(5, 5).size()},
      {"gif data past its pixels", gif_endless_data, gif_image_at, gif_image_at},
      {"bmp stating 4 GiB", pic::bmp(3, 2, 0xFFFFFFFF) + kZeros, pic::bmp(3, 2).size(),
       pic::bmp(3, 2).size()},
      {"webp stating 2 GiB", pic::webp(7, 3, 0x7FFFFFF0) + kZeros, pic::webp(7, 3).size(),
       pic::webp(7, 3).size()},
  };
  for (const auto& c : cases) {
    const PictureExtent e = picture_extent(bytes_of(c.bytes));
    EXPECT_STREQ(kind_name(e.kind), "cut") << c.name;
    EXPECT_GE(e.end, c.least) << c.name;
    EXPECT_LE(e.end, c.most) << c.name;
    EXPECT_EQ(picture_length(bytes_of(c.bytes)), e.end) << c.name;
  }
}

// Bytes that stop before the picture does: more may come, but never more
// than the header allows.
TEST(PictureExtent, APictureCutShortAsksForNoMoreThanItsHeaderAllows) {
  const std::string tiff = pic::tiff(40, 30), bmp = pic::bmp(30, 20);
  const struct {
    std::string name, bytes;
    std::size_t most;  // 0: no bound known
  } cases[] = {
      {"gif cut in its image", pic::gif_without_trailer(5, 5, false), 0},
      {"png cut after its pixels", pic::png_start(6, 4), (std::size_t{16} << 20) + 1024},
      {"jpeg cut in its scan", pic::jpeg_without_eoi(8, 8), (std::size_t{1} << 20) + 1024},
      {"bmp cut in its pixels", bmp.substr(0, 100), bmp.size()},
      {"tiff cut in its strip", tiff.substr(0, 200), tiff.size()},
  };
  for (const auto& c : cases) {
    const PictureExtent e = picture_extent(bytes_of(c.bytes));
    EXPECT_STREQ(kind_name(e.kind), "short") << c.name;
    EXPECT_GT(e.need, c.bytes.size()) << c.name;
    if (c.most) {
      EXPECT_LE(e.end, c.most) << c.name;
    }
    EXPECT_EQ(picture_length(bytes_of(c.bytes)), c.bytes.size()) << c.name;
  }
}

// Heads that claim the most or hold no picture, followed by zeros: refused
// on their first bytes (or, for a kind read whole, left to its ceiling), or
// cut small; never a bound past the kind's ceiling.
TEST(PictureExtent, AHeadClaimingTooMuchOrHoldingNoPictureIsRefusedOnItsFirstBytes) {
  std::vector<const PictureKind*> met;
  for (const pic::Head& head : pic::hostile_heads()) {
    const PictureKind* kind = picture_kind_of(bytes_of(head.bytes));
    ASSERT_TRUE(kind) << head.name;
    met.push_back(kind);
    if (!kind->extent) continue;  // read whole within the ceiling: the reader's
    // The head alone, then followed: bytes after it never turn it into a picture.
    for (const std::string& file : {head.bytes, head.bytes + kZeros}) {
      const PictureExtent e = picture_extent(bytes_of(file));
      if (head.kept && file.size() > head.bytes.size()) {
        EXPECT_STREQ(kind_name(e.kind), "cut") << head.name;
        EXPECT_LE(e.end, std::size_t{64} << 10) << head.name;
      } else if (!head.kept && file.size() > head.bytes.size()) {
        EXPECT_STREQ(kind_name(e.kind), "refused") << head.name;
      } else if (e.kind == Kind::Short) {
        EXPECT_FALSE(!head.kept && e.pixels && e.need > kind->ceiling) << head.name;
      }
      EXPECT_LE(e.end, kind->ceiling) << head.name;
      EXPECT_LE(e.need, kind->ceiling) << head.name;
    }
  }
  // Every kind of the table has its heads, which the link paths are tried with.
  for (const PictureKind& kind : picture_kinds())
    EXPECT_NE(std::find(met.begin(), met.end(), &kind), met.end()) << kind.name;
}

// Directories sharing one SubIFD array each walked once: the picture ends
// after the last of them, and the array's values are read a bounded number
// of times (4,095 × 4,095 reads with a search of every directory walked,
// before, ran for tens of seconds).
TEST(PictureExtent, TiffDirectoriesSharingOneArrayAreEachWalkedOnce) {
  const std::string tiff = pic::tiff_shared_subifds(4095);
  for (const std::string& file : {tiff, tiff + kZeros}) {
    const PictureExtent e = picture_extent(bytes_of(file));
    EXPECT_STREQ(kind_name(e.kind), "marked");
    EXPECT_EQ(e.end, tiff.size());
  }
}

// The one table: each kind told by its signature, its extensions and its
// media type, each of them once.
TEST(PictureKinds, EachKindIsFoundByItsSignatureNamesAndMediaType) {
  const std::vector<std::pair<std::string, std::string>> samples = {
      {"image/png", pic::png(6, 4)},
      {"image/jpeg", pic::jpeg(8, 8)},
      {"image/gif", pic::gif(5, 5)},
      {"image/bmp", pic::bmp(3, 2)},
      {"image/webp", pic::webp(7, 3)},
      {"image/tiff", pic::tiff(4, 3)},
      {"image/vnd.adobe.photoshop", "8BPS"},
      {"application/pdf", "%PDF-1.7"},
      {"image/svg+xml", "<svg width=\"1\" height=\"1\"/>"},
  };
  ASSERT_EQ(picture_kinds().size(), samples.size());
  for (const auto& [mime, bytes] : samples) {
    const PictureKind* kind = picture_kind_of(bytes_of(bytes));
    ASSERT_TRUE(kind) << mime;
    EXPECT_EQ(kind->mime, mime);
    EXPECT_EQ(sniff_mime(bytes_of(bytes)), mime);
    EXPECT_EQ(picture_kind_of_mime(mime), kind);
    EXPECT_EQ(picture_extension(mime), kind->extensions.front());
    EXPECT_GT(kind->ceiling, 0u) << mime;
    for (std::string_view ext : kind->extensions) {
      EXPECT_EQ(picture_kind_named("photo." + std::string(ext)), kind) << ext;
      std::string upper(ext);
      for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      EXPECT_EQ(picture_kind_named("." + upper), kind) << ext;
      for (const PictureKind& other : picture_kinds()) {
        if (&other == kind) continue;
        for (std::string_view e : other.extensions) EXPECT_NE(e, ext);
      }
    }
  }
  EXPECT_FALSE(picture_kind_named("notes"));
  EXPECT_FALSE(picture_kind_named("server.key"));
  EXPECT_FALSE(picture_kind_of_mime("application/octet-stream"));
  EXPECT_EQ(picture_extension("video/mp4"), "");
}

// The file dialogs, below the table, keep their own lists of extensions:
// each offers every kind's, so that a kind added to the table without them
// fails here. The image lists leave out the kinds of pages (PDF).
TEST(PictureKinds, TheFileDialogsOfferEveryKindsExtensions) {
  const auto offers = [](std::string_view purpose, std::string_view label, std::string_view ext) {
    for (const platform::FileFilter& f : platform::file_dialog_filters(purpose))
      if (f.label == label)
        return std::find(f.extensions.begin(), f.extensions.end(), ext) != f.extensions.end();
    return false;
  };
  for (const PictureKind& kind : picture_kinds())
    for (std::string_view ext : kind.extensions) {
      EXPECT_TRUE(offers("place", "Graphics and text", ext)) << ext;
      EXPECT_TRUE(offers("place", "Graphics", ext)) << ext;
      if (!kind.pages) {
        EXPECT_TRUE(offers("images", "Images", ext)) << ext;
      }
    }
}

}  // namespace
}  // namespace pm
