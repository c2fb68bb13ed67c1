#include "pdf/graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <thread>

// After the standard headers: jpeglib.h uses size_t and FILE undeclared.
#include <jpeglib.h>

#include "doc/item_interactive.h"
#include "images/jpeg_write.h"
#include "images/pixmap.h"
#include "item_fixtures.h"
#include "pdf/items.h"

namespace pm::pdf {
namespace {

using test::ExportFixture;
using Trace = std::vector<std::string>;

// ---- small files made in memory ---------------------------------------------

// A one-page PDF (50 × 40 points, a blue box) with the given header version.
Bytes minimal_pdf(std::string_view version) {
  std::string s = "%PDF-" + std::string(version) + "\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  auto obj = [&](const std::string& body) {
    offsets.push_back(s.size());
    s += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  const std::string content = "0 0 1 rg 0 0 50 40 re f";
  obj("<</Type/Catalog/Pages 2 0 R>>");
  obj("<</Type/Pages/Kids[3 0 R]/Count 1>>");
  obj("<</Type/Page/Parent 2 0 R/MediaBox[0 0 50 40]/Contents 4 0 R/Resources<<>>>>");
  obj("<</Length " + std::to_string(content.size()) + ">>\nstream\n" + content + "\nendstream");
  const std::size_t xref = s.size();
  s += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t o : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    s += line;
  }
  s += "trailer\n<</Size " + std::to_string(offsets.size() + 1) + "/Root 1 0 R>>\nstartxref\n" +
       std::to_string(xref) + "\n%%EOF\n";
  return Bytes(s.begin(), s.end());
}

// 4 × 2 RGBA pixels, opaque except for the given alpha of the last one.
Pixmap small_picture(std::uint8_t last_alpha) {
  Pixmap p;
  p.width = 4;
  p.height = 2;
  std::vector<std::uint8_t> px;
  for (int i = 0; i < 8; ++i) px.insert(px.end(), {std::uint8_t(30 * i), 100, 200, 255});
  px[31] = last_alpha;
  for (int c = 28; c < 31; ++c) px[c] = static_cast<std::uint8_t>(px[c] * last_alpha / 255);  // premultiplied
  p.pixels = PixelBytes(px);
  return p;
}

Bytes png_bytes(std::uint8_t last_alpha) { return encode_png(small_picture(last_alpha)); }

Bytes jpeg_bytes() {
  DecodedImage image;
  image.width = 4;
  image.height = 2;
  image.pixels.assign(4 * 2 * 4, 0);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 7);
  return *encode_jpeg(image, 90);
}

// A 2 × 2 CMYK JPEG.
Bytes cmyk_jpeg() {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = 2;
  c.image_height = 2;
  c.input_components = 4;
  c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::uint8_t row[8] = {255, 0, 0, 0, 0, 0, 255, 40};
  while (c.next_scanline < 2) {
    JSAMPROW r = row;
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// An uncompressed, chunky 8-bit CMYK TIFF of 2 × 2 pixels.
Bytes cmyk_tiff() {
  Bytes b;
  auto u16 = [&](std::uint16_t v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
  auto u32 = [&](std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
  };
  auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    u16(tag);
    u16(type);
    u32(count);
    if (type == 3 && count == 1) {
      u16(static_cast<std::uint16_t>(value));
      u16(0);
    } else {
      u32(value);
    }
  };
  constexpr std::uint32_t kBits = 8 + 2 + 10 * 12 + 4, kData = kBits + 8;
  b.insert(b.end(), {'I', 'I', 42, 0});
  u32(8);
  u16(10);
  entry(256, 3, 1, 2);      // width
  entry(257, 3, 1, 2);      // height
  entry(258, 3, 4, kBits);  // bits per sample
  entry(259, 3, 1, 1);      // no compression
  entry(262, 3, 1, 5);      // separated
  entry(273, 4, 1, kData);  // strip offset
  entry(277, 3, 1, 4);      // samples per pixel
  entry(278, 3, 1, 2);      // rows per strip
  entry(279, 4, 1, 16);     // strip bytes
  entry(284, 3, 1, 1);      // chunky
  u32(0);
  for (int i = 0; i < 4; ++i) u16(8);
  for (std::uint8_t v : {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255}) b.push_back(v);
  return b;
}

bool contains(const Bytes& hay, std::string_view needle) {
  return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}
bool contains(const Bytes& hay, const Bytes& needle) {
  return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

// ---- the fixture ---------------------------------------------------------------

struct GraphicsFixture : ExportFixture {
  std::unique_ptr<PdfDocument> writer;

  explicit GraphicsFixture(PdfStandard standard = PdfStandard::None, bool compress = false) {
    options.standard = standard;
    options.compressImages = compress;
    refresh();
    WriterSettings settings;
    settings.version = ctx.pdfVersion;
    writer = std::make_unique<PdfDocument>(settings);
    ctx.writer = writer.get();
  }

  Id add_asset(std::string name, Bytes bytes, std::string mime = "application/octet-stream") {
    Asset a;
    a.id = issue_id(doc);
    a.name = std::move(name);
    a.mime = std::move(mime);
    a.bytes = share(std::move(bytes));
    const Id id = a.id;
    doc.assets[id] = share(std::move(a));
    return id;
  }
  static Graphic graphic(Id asset, double w = 100, double h = 50) {
    Graphic g;
    g.asset = asset;
    g.size = {w, h};
    g.xf = Affine::translate(3, 4);
    return g;
  }
  Trace draw(const Graphic& g) {
    surface.ops.clear();
    pdf_draw_graphic(ctx, surface, g);
    EXPECT_EQ(surface.depth(), 0);
    return surface.trace();
  }
  // Draws the graphics on a page of the real writer and returns the file.
  Bytes write(const std::vector<Graphic>& graphics) {
    const std::uint32_t page = writer->start_page(PageSettings{200, 200, std::nullopt, std::nullopt});
    for (const Graphic& g : graphics) pdf_draw_graphic(ctx, writer->page_surface(page), g);
    writer->finish_page(page);
    auto bytes = writer->finish();
    EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().message);
    return bytes ? *bytes : Bytes{};
  }
};

const Trace kPlacedPage = {"transform 1 0 0 1 3 4", "pdfpage 0 100x50", "pop"};
const Trace kImage = {"transform 1 0 0 1 3 4", "image 100x50", "pop"};

// ---- tests ---------------------------------------------------------------------

TEST(PdfDrawGraphic, MediaWithoutPosterShowsThePlaceholder) {
  GraphicsFixture f;
  const Id video = f.add_asset("clip.mp4", Bytes{0, 0, 0, 0x18, 'f', 't', 'y', 'p'}, "video/mp4");
  EXPECT_EQ(f.draw(GraphicsFixture::graphic(video)),
            (Trace{"transform 1 0 0 1 3 4", "fill rgb(48,48,52)", "fill rgb(235,235,235)", "pop"}));
  const auto& play = f.surface.ops[2].path;
  ASSERT_EQ(play.points.size(), 3u);  // s = 0.18 × 50 = 9 about the centre (50, 25)
  EXPECT_NEAR(play.points[0][0], 44.6f, 1e-4);
  EXPECT_NEAR(play.points[0][1], 16, 1e-4);
  EXPECT_NEAR(play.points[1][0], 59, 1e-4);
  EXPECT_NEAR(play.points[2][1], 34, 1e-4);
  EXPECT_TRUE(f.ctx.warnings.empty());
}

TEST(PdfDrawGraphic, MediaWithPosterShowsThePoster) {
  GraphicsFixture f;
  const Id video = f.add_asset("clip.mp4", Bytes{1, 2, 3}, "video/mp4");
  const Id poster = f.add_asset("poster.png", png_bytes(255), "image/png");
  Asset a = *f.doc.assets[poster];
  a.pixels = std::pair<std::uint32_t, std::uint32_t>{4, 2};
  f.doc.assets[poster] = share(a);
  Item frame = f.rect({0, 0, 100, 50}, "[None]");
  frame.content = GraphicsFixture::graphic(video);
  frame.media = MediaOptions{};
  frame.media->poster = poster;
  pdf_draw_item(f.ctx, f.surface, frame, {}, std::nullopt);
  const Trace t = f.surface.trace();
  // The poster's pixel size is its natural size, scaled to the video's.
  EXPECT_TRUE(std::find(t.begin(), t.end(), "image 4x2") != t.end()) << ::testing::PrintToString(t);
}

TEST(PdfDrawGraphic, PlacedPdfVersions) {
  struct Case {
    PdfStandard standard;
    std::string version;
    Trace drawn;
    std::vector<std::string> warnings;
    std::vector<std::string> newer;
  };
  const Case cases[] = {
      {PdfStandard::None, "1.7", kPlacedPage, {}, {}},
      {PdfStandard::PdfX4, "1.4", kPlacedPage, {}, {}},
      {PdfStandard::PdfX4,
       "1.7",
       kPlacedPage,
       {"art.pdf: a PDF 1.7 placed in a PDF 1.6 file, embedded as PDF 1.6"},
       {}},
      {PdfStandard::PdfX4, "2.0", {}, {}, {"art.pdf is PDF 2.0"}},
      {PdfStandard::None, "2.0", {}, {}, {"art.pdf is PDF 2.0"}},
      {PdfStandard::None, "1.8", {}, {}, {"art.pdf is a newer PDF"}},
  };
  for (const Case& c : cases) {
    GraphicsFixture f(c.standard);
    const Id id = f.add_asset("art.pdf", minimal_pdf(c.version), "application/pdf");
    EXPECT_EQ(f.draw(GraphicsFixture::graphic(id)), c.drawn) << c.version;
    // A second frame reuses what the first made and reports nothing more.
    EXPECT_EQ(f.draw(GraphicsFixture::graphic(id)), c.drawn) << c.version;
    EXPECT_EQ(f.ctx.warnings, c.warnings) << c.version;
    EXPECT_EQ(f.ctx.newerPdfs, c.newer) << c.version;
  }
}

TEST(PdfDrawGraphic, PlacedPdfHeaderRewriteStaysInTheFirstKilobyte) {
  for (std::size_t at : {0u, 1016u, 1017u}) {
    Bytes b(at, ' ');
    const std::string_view header = "%PDF-1.7\n";
    b.insert(b.end(), header.begin(), header.end());
    const auto copy = rewrite_pdf_header_17_to_16(b);
    EXPECT_EQ(copy.has_value(), at <= 1016) << at;
    if (copy) {
      EXPECT_EQ(std::string(copy->begin() + at, copy->begin() + at + 8), "%PDF-1.6");
      EXPECT_EQ(copy->size(), b.size());
    }
  }
  EXPECT_FALSE(rewrite_pdf_header_17_to_16(Bytes{}));
}

TEST(PdfDrawGraphic, UnreadablePlacedFilesAreReportedOnce) {
  GraphicsFixture f;
  const Id pdf = f.add_asset("broken.pdf", Bytes{'%', 'P', 'D', 'F', '-', 'x'}, "application/pdf");
  const Id image =
      f.add_asset("broken.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2}, "image/png");
  const std::string svg_text = "<svg xmlns='http://www.w3.org/2000/svg'><g></svg>";
  const Id svg = f.add_asset("broken.svg", Bytes(svg_text.begin(), svg_text.end()), "image/svg+xml");
  for (int frame = 0; frame < 2; ++frame)
    for (Id id : {pdf, image, svg}) EXPECT_TRUE(f.draw(GraphicsFixture::graphic(id)).empty());
  EXPECT_EQ(f.ctx.warnings,
            (std::vector<std::string>{"broken.pdf: can't read the placed PDF",
                                      "image `broken.png` could not be decoded and was skipped",
                                      "broken.svg: can't read the placed SVG"}));
  // A missing asset is passed over in silence.
  EXPECT_TRUE(f.draw(GraphicsFixture::graphic(999)).empty());
  EXPECT_EQ(f.ctx.warnings.size(), 3u);
}

TEST(PdfDrawGraphic, SvgIsPlacedAsAVectorPage) {
  GraphicsFixture f;
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
      "<rect width='40' height='20' fill='#f00'/><text x='2' y='15' font-size='12'>Hi</text></svg>";
  const Id id = f.add_asset("logo.svg", Bytes(svg.begin(), svg.end()), "image/svg+xml");
  EXPECT_EQ(f.draw(GraphicsFixture::graphic(id)), kPlacedPage);
  EXPECT_TRUE(f.ctx.warnings.empty());
  {
    std::lock_guard lock(f.ctx.caches->mutex);
    EXPECT_EQ(f.ctx.caches->svgCache.size(), 1u);
  }
  const Bytes file = f.write({GraphicsFixture::graphic(id)});
  EXPECT_TRUE(contains(file, "/FontFile"));  // the text stays text
}

TEST(PdfDrawGraphic, RasterEncodings) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool compress;
    bool jpeg;
    bool softMask;
  };
  const Case cases[] = {
      {"png opaque", png_bytes(255), false, false, false},
      {"png opaque, compressed", png_bytes(255), true, true, false},
      {"png alpha 254, compressed", png_bytes(254), true, false, true},
      {"jpeg", jpeg_bytes(), false, true, false},
  };
  for (const Case& c : cases) {
    GraphicsFixture f(PdfStandard::None, c.compress);
    const Id id = f.add_asset("pic", c.bytes);
    EXPECT_EQ(f.draw(GraphicsFixture::graphic(id)), kImage) << c.name;
    const Bytes file = f.write({GraphicsFixture::graphic(id)});
    EXPECT_EQ(contains(file, "/DCTDecode"), c.jpeg) << c.name;
    EXPECT_EQ(contains(file, "/SMask"), c.softMask) << c.name;
    EXPECT_TRUE(f.ctx.warnings.empty()) << c.name;
  }
}

TEST(PdfDrawGraphic, JpegIsPassedThroughUnchanged) {
  GraphicsFixture f(PdfStandard::None, true);
  const Bytes jpeg = jpeg_bytes();
  const Id id = f.add_asset("photo.jpg", jpeg);
  const Bytes file = f.write({GraphicsFixture::graphic(id), GraphicsFixture::graphic(id)});
  EXPECT_TRUE(contains(file, jpeg));
  // Stored once for both frames.
  const std::string_view dct = "/DCTDecode";
  EXPECT_EQ(std::search(std::search(file.begin(), file.end(), dct.begin(), dct.end()) + 1, file.end(),
                        dct.begin(), dct.end()),
            file.end());
}

TEST(PdfDrawGraphic, CmykTiffStaysCmykExceptInPdfA) {
  for (PdfStandard standard : {PdfStandard::None, PdfStandard::PdfX4, PdfStandard::PdfA2b}) {
    GraphicsFixture f(standard);
    const Id id = f.add_asset("scan.tif", cmyk_tiff(), "image/tiff");
    EXPECT_EQ(f.draw(GraphicsFixture::graphic(id)), kImage);
    const Bytes file = f.write({GraphicsFixture::graphic(id)});
    const bool pdfa = standard == PdfStandard::PdfA2b;
    EXPECT_EQ(contains(file, "/DeviceCMYK"), !pdfa);
    EXPECT_TRUE(f.ctx.warnings.empty());
  }
}

TEST(PdfDrawGraphic, CmykJpegIsConvertedOnlyForPdfA) {
  EXPECT_TRUE(jpeg_is_cmyk(cmyk_jpeg()));
  EXPECT_FALSE(jpeg_is_cmyk(jpeg_bytes()));
  EXPECT_FALSE(jpeg_is_cmyk(Bytes{0xFF, 0xD8, 0xFF}));
  for (PdfStandard standard : {PdfStandard::None, PdfStandard::PdfA2b}) {
    GraphicsFixture f(standard);
    const Bytes jpeg = cmyk_jpeg();
    const Bytes file = f.write({GraphicsFixture::graphic(f.add_asset("print.jpg", jpeg))});
    const bool pdfa = standard == PdfStandard::PdfA2b;
    EXPECT_EQ(contains(file, jpeg), !pdfa);
    EXPECT_EQ(contains(file, "/DeviceCMYK"), !pdfa);
    EXPECT_TRUE(f.ctx.warnings.empty());
  }
}

TEST(PdfDrawGraphic, PagesOnSeveralThreadsShareOneConversionAndReportAlike) {
  GraphicsFixture f;
  const Id newer = f.add_asset("new.pdf", minimal_pdf("2.0"), "application/pdf");
  const Id image = f.add_asset("pic.png", png_bytes(255));
  std::vector<PdfExportContext> pages(6, f.ctx);  // one context a page, the caches shared
  std::vector<test::RecordingSurface> surfaces(pages.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < pages.size(); ++i)
    threads.emplace_back([&, i] {
      pdf_draw_graphic(pages[i], surfaces[i], GraphicsFixture::graphic(newer));
      pdf_draw_graphic(pages[i], surfaces[i], GraphicsFixture::graphic(image));
    });
  for (std::thread& t : threads) t.join();
  // Every page reports alike, whichever converted the asset.
  std::optional<ImageRef> ref;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].newerPdfs, (std::vector<std::string>{"new.pdf is PDF 2.0"}));
    ASSERT_EQ(surfaces[i].trace(), kImage);
    if (ref) {
      EXPECT_EQ(surfaces[i].ops[1].image, *ref);
    }
    ref = surfaces[i].ops[1].image;
  }
}

TEST(PdfDrawGraphic, DrawingSizeIsNeverZero) {
  GraphicsFixture f;
  const Id id = f.add_asset("dot.png", png_bytes(255));
  EXPECT_EQ(f.draw(GraphicsFixture::graphic(id, 0, 0)),
            (Trace{"transform 1 0 0 1 3 4", "image 0.001x0.001", "pop"}));
  EXPECT_TRUE(f.draw(GraphicsFixture::graphic(id, std::numeric_limits<double>::infinity(), 1)).empty());
}

TEST(PdfDrawGraphic, EndToEndFileIsValid) {
  GraphicsFixture f(PdfStandard::None, true);
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><circle r='5' cx='5' cy='5'/></svg>";
  const Bytes file = f.write({GraphicsFixture::graphic(f.add_asset("a.png", png_bytes(254))),
                              GraphicsFixture::graphic(f.add_asset("b.jpg", jpeg_bytes())),
                              GraphicsFixture::graphic(f.add_asset("c.tif", cmyk_tiff())),
                              GraphicsFixture::graphic(f.add_asset("d.pdf", minimal_pdf("1.5"))),
                              GraphicsFixture::graphic(f.add_asset("e.svg", Bytes(svg.begin(), svg.end())))});
  if (std::system("qpdf --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf is not installed";
  const std::string path = ::testing::TempDir() + "graphics_end_to_end.pdf";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  EXPECT_EQ(std::system(("qpdf --check " + path + " > /dev/null 2>&1").c_str()), 0);
  if (!::testing::Test::HasFailure()) std::remove(path.c_str());
}

}  // namespace
}  // namespace pm::pdf
