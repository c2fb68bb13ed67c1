#include "pdf/writer.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "fonts/embedded_fonts.h"
#include "pdf/objects.h"
#include "pdf_file_fixture.h"
#include "support/corpus.h"

namespace pm::pdf {
namespace {

using test::run_judge;
using test::text_of;

// ---- fixtures -------------------------------------------------------------------

WriterSettings settings(Conformance c = Conformance::None, bool compress = true,
                        PdfVersion v = PdfVersion::V1_7) {
  WriterSettings s;
  s.version = v;
  s.conformance = c;
  s.compress_streams = compress;
  return s;
}

Path rect_path(double x0, double y0, double x1, double y1) {
  Path p;
  p.verbs = {Path::Verb::Move, Path::Verb::Line, Path::Verb::Line, Path::Verb::Line, Path::Verb::Close};
  auto f = [](double v) { return static_cast<float>(v); };
  p.points = {{f(x0), f(y0)}, {f(x1), f(y0)}, {f(x1), f(y1)}, {f(x0), f(y1)}};
  return p;
}

DeviceColor rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return {DeviceColor::Space::Rgb, {r, g, b, 0}};
}

void chunk(std::string& png, std::string_view type, std::string_view data) {
  auto be = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) png += static_cast<char>((v >> s) & 0xFF);
  };
  be(static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type) + std::string(data);
  png += body;
  be(static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// An 8-bit RGBA PNG.
Bytes make_png(std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& rgba) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  for (std::uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) ihdr += static_cast<char>((v >> s) & 0xFF);
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  chunk(png, "IHDR", ihdr);
  std::string raw;
  for (std::uint32_t y = 0; y < h; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(rgba.data()) + y * w * 4, w * 4);
  }
  chunk(png, "IDAT", deflate_bytes(raw));
  chunk(png, "IEND", "");
  return Bytes(png.begin(), png.end());
}

// A baseline JPEG of one flat colour; CMYK ones carry the Adobe marker.
Bytes make_jpeg(std::uint32_t w, std::uint32_t h, int components) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(w * static_cast<std::uint32_t>(components), 200);
  while (c.next_scanline < h) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  Bytes bytes(out, out + size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return bytes;
}

const Bytes kGif = [] {
  const char g[] =
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
      "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
      "D\x01\x00;";
  return Bytes(g, g + sizeof g - 1);
}();

// Pixels of a page rendered at 72 dpi; empty when pdftoppm is missing.
struct Raster {
  int w = 0, h = 0;
  std::string px;
  std::array<int, 3> at(int x, int y) const {
    auto i = static_cast<std::size_t>((y * w + x) * 3);
    return {static_cast<unsigned char>(px[i]), static_cast<unsigned char>(px[i + 1]),
            static_cast<unsigned char>(px[i + 2])};
  }
};
std::optional<Raster> render(const Bytes& pdf, int page) {
  auto r =
      run_judge("pdftoppm", "-r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) + " {}", pdf);
  if (!r || r->status != 0) return std::nullopt;
  Raster out;
  int maxval = 0, consumed = 0;
  if (std::sscanf(r->output.c_str(), "P6 %d %d %d%n", &out.w, &out.h, &maxval, &consumed) != 3)
    return std::nullopt;
  out.px = r->output.substr(static_cast<std::size_t>(consumed) + 1);
  if (out.px.size() < static_cast<std::size_t>(out.w * out.h * 3)) return std::nullopt;
  return out;
}

std::size_t count_of(const std::string& hay, std::string_view needle) {
  std::size_t n = 0;
  for (auto at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

void expect_qpdf_clean(const Bytes& bytes) {
  auto judge = test::qpdf_check(bytes);
  if (!judge) GTEST_SKIP() << "qpdf not installed";
  EXPECT_EQ(judge->status, 0) << judge->output;
}

// ---- a document with every kind of content --------------------------------------

struct Images {
  std::vector<ImageRef> refs;
};

Images make_images(PdfDocument& doc) {
  Images im;
  std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 255, 255, 255, 255};
  auto add = [&](Result<ImageRef> r) {
    EXPECT_TRUE(r) << (r ? "" : r.error().message);
    if (r) im.refs.push_back(*r);
  };
  add(doc.image_from_jpeg(make_jpeg(8, 4, 3)));
  add(doc.image_from_jpeg(make_jpeg(4, 4, 4)));
  add(doc.image_from_png(make_png(2, 2, rgba)));
  add(doc.image_from_gif(kGif));
  add(doc.image_from_rgba(2, 2, rgba));
  std::vector<std::uint8_t> cmyk(16, 60), alpha = {255, 0, 128, 255};
  add(doc.image_from_cmyk(2, 2, cmyk, alpha));
  return im;
}

// Draws a page that uses every paint and every group kind.
void draw_rich_page(PageSurface& s, const Images& im, int seed) {
  s.push_transform(Affine::translate(10, 10 + seed));
  s.push_clip(rect_path(0, 0, 280, 380), FillRule::EvenOdd);

  s.set_fill(PdfColor{rgb(255, 0, 0)});
  s.set_stroke(std::nullopt, {});
  s.draw_path(rect_path(0, 0, 20, 20));  // fill
  s.set_stroke(PdfColor{DeviceColor{DeviceColor::Space::Gray, {40}}},
               StrokeStyle{2, 4, LineCap::Round, LineJoin::Bevel, {3, 1}, 0.5f});
  s.draw_path(rect_path(30, 0, 50, 20));                     // fill and stroke
  s.draw_path(rect_path(60, 0, 80, 20), FillRule::EvenOdd);  // the same, even-odd
  s.set_fill(std::nullopt);
  s.draw_path(rect_path(90, 0, 110, 20));  // stroke only
  s.set_stroke(std::nullopt, {});
  s.draw_path(rect_path(120, 0, 140, 20));  // paints nothing

  s.set_fill(PdfColor{DeviceColor{DeviceColor::Space::Cmyk, {0, 255, 255, 0}}}, 0.5f);
  s.draw_path(rect_path(0, 30, 20, 50));
  s.set_fill(PdfColor{
      SeparationColor{"PANTONE 185 C", DeviceColor{DeviceColor::Space::Cmyk, {0, 230, 200, 0}}, 128}});
  s.draw_path(rect_path(30, 30, 50, 50));
  s.set_fill(PdfColor{RegistrationColor{}});
  s.draw_path(rect_path(60, 30, 80, 50));

  Gradient lin{Gradient::Kind::Linear,
               {0, 60},
               {100, 60},
               0,
               0,
               {{0, {255, 0, 0}, 1}, {0.5f, {0, 255, 0}, 1}, {1, {0, 0, 255}, 1}}};
  s.set_fill(lin);
  s.draw_path(rect_path(0, 60, 100, 80));
  Gradient rad{
      Gradient::Kind::Radial, {150, 70}, {150, 70}, 0, 20, {{0.2f, {255, 255, 0}, 1}, {1, {0, 0, 0}, 0.2f}}};
  s.set_fill(rad);
  s.set_stroke(lin, {});
  s.draw_path(rect_path(130, 50, 170, 90));

  for (std::size_t i = 0; i < im.refs.size(); ++i) {
    double x = 30.0 * static_cast<double>(i);
    s.draw_image(im.refs[i], {x, 100, x + 25, 125});
  }

  s.set_stroke(std::nullopt, {});
  s.set_fill(PdfColor{rgb(0, 0, 255)});
  s.push_opacity_group(0.5f);
  s.draw_path(rect_path(0, 140, 40, 180));
  s.pop();
  s.push_blend_group(BlendMode::Multiply);
  s.draw_path(rect_path(50, 140, 90, 180));
  s.push_isolated_group();
  s.draw_path(rect_path(60, 150, 80, 170));
  s.pop();
  s.pop();
  s.push_luminosity_mask([](PageSurface& m) {
    m.set_fill(PdfColor{rgb(255, 255, 255)});
    m.draw_path(rect_path(100, 140, 120, 180));
  });
  s.draw_path(rect_path(100, 140, 140, 180));
  s.pop();

  s.pop();
  s.pop();
}

TEST(PdfWriter, RichDocumentPassesTheJudges) {
  WriterSettings ws;
  ws.structure_tree = true;
  PdfDocument doc(ws);
  doc.set_info(
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       "An Author", "Pressmere", "Pressmere", 86400});
  Images im = make_images(doc);
  ASSERT_EQ(im.refs.size(), 6u);

  auto p0 = doc.start_page({300, 400, Rect{9, 9, 291, 391}, Rect{0, 0, 300, 400}});
  auto p1 = doc.start_page({200, 200, std::nullopt, std::nullopt});
  EXPECT_EQ(p0, 0u);
  EXPECT_EQ(p1, 1u);
  auto& s0 = doc.page_surface(p0);
  MarkedContentRef heading = s0.push_tagged_span("H1");
  s0.set_fill(PdfColor{rgb(0, 0, 0)});
  s0.draw_path(rect_path(10, 10, 100, 20));
  s0.pop();
  draw_rich_page(s0, im, 0);
  s0.push_artifact("Pagination");
  s0.draw_path(rect_path(0, 390, 10, 400));
  s0.pop();
  s0.push_artifact(std::nullopt);
  s0.pop();
  EXPECT_EQ(heading, (MarkedContentRef{0, 0}));

  auto& s1 = doc.page_surface(p1);
  s1.set_fill(PdfColor{rgb(0, 128, 0)});
  MarkedContentRef para = s1.push_tagged_span();
  s1.draw_path(rect_path(10, 10, 50, 50));
  s1.pop();
  EXPECT_EQ(para, (MarkedContentRef{1, 0}));
  s1.push_opacity_group(0.5f);
  MarkedContentRef in_group = s1.push_tagged_span();
  s1.draw_path(rect_path(60, 10, 90, 50));
  s1.pop();
  s1.pop();

  doc.add_annotation(p0, {Rect{10, 10, 100, 20}, std::string("https://example.org/a(b)")});
  doc.add_annotation(p1, {Rect{10, 10, 50, 50}, LinkAnnotation::PageTarget{0, {10, 10}}});
  doc.finish_page(p1);  // out of order on purpose
  doc.finish_page(p0);

  doc.set_outline({{"Start", 0, {0, 0}, {{"Inner", 1, {5, 5}, {}}}}, {"End", 1, {0, 100}, {}}});
  StructElement fig{"Figure", std::nullopt, "A green square", {para, in_group}};
  doc.set_structure_tree(
      {"Document", "Doc", std::nullopt, {StructElement{"H1", std::nullopt, std::nullopt, {heading}}, fig}});

  auto bytes = doc.finish();
  ASSERT_TRUE(bytes) << bytes.error().message;
  std::string file = text_of(*bytes);
  expect_qpdf_clean(*bytes);

  // The forms of groups and masks, and the page that uses them.
  EXPECT_GE(count_of(file, "/Group<</Type/Group/S/Transparency/I true/CS/DeviceRGB>>"), 1u);
  EXPECT_GE(count_of(file, "/Group<</Type/Group/S/Transparency/CS/DeviceRGB>>"), 3u);
  EXPECT_EQ(count_of(file, "/Subtype/Image"), 10u);  // 6 images, 4 soft masks (the GIF has a clear colour)
  EXPECT_NE(file.find("/Decode[1 0 1 0 1 0 1 0]"), std::string::npos);  // the Adobe CMYK JPEG
  EXPECT_NE(file.find("/Interpolate true"), std::string::npos);
  EXPECT_NE(file.find("/Separation/PANTONE#20185#20C/DeviceCMYK"), std::string::npos);
  EXPECT_NE(file.find("/Separation/All/DeviceCMYK"), std::string::npos);
  EXPECT_NE(file.find("/ShadingType 2"), std::string::npos);
  EXPECT_NE(file.find("/ShadingType 3"), std::string::npos);
  EXPECT_NE(file.find("/FunctionType 3"), std::string::npos);
  EXPECT_NE(file.find("/BM/Multiply"), std::string::npos);
  EXPECT_NE(file.find("/S/Luminosity"), std::string::npos);
  EXPECT_NE(file.find("/Title <FEFF0047007200FC00DF0065>"), std::string::npos);
  EXPECT_NE(file.find("/CreationDate (D:19700102000000Z)"), std::string::npos);
  EXPECT_NE(file.find("/MarkInfo<</Marked true>>"), std::string::npos);
  EXPECT_NE(file.find("/URI (https://example.org/a\\(b\\))"), std::string::npos);
  EXPECT_NE(file.find("/Rect[10 380 100 390]"), std::string::npos);  // flipped to PDF space

  auto json = run_judge("qpdf", "--json --json-key=qpdf --json-key=outlines {}", *bytes);
  if (!json) GTEST_SKIP() << "qpdf not installed";
  std::string j;
  for (char c : json->output)
    if (c != ' ' && c != '\n') j += c;
  // Boxes flipped from y-down: trim box 9..291 × 9..391 on a 400 pt page.
  EXPECT_NE(j.find("\"/TrimBox\":[9,9,291,391]"), std::string::npos);
  EXPECT_NE(j.find("\"/BleedBox\":[0,0,300,400]"), std::string::npos);
  EXPECT_NE(j.find("\"/MediaBox\":[0,0,200,200]"), std::string::npos);
  EXPECT_NE(j.find("\"/StructTreeRoot\":\""), std::string::npos);
  EXPECT_NE(j.find("\"/ParentTree\":\""), std::string::npos);
  EXPECT_NE(j.find("\"title\":\"Inner\""), std::string::npos);
  EXPECT_NE(file.find("/TrimBox[9 9 291 391]"), std::string::npos);
  EXPECT_NE(file.find("/BleedBox[0 0 300 400]"), std::string::npos);
  EXPECT_NE(file.find("/Alt (A green square)"), std::string::npos);
  EXPECT_NE(file.find("/StructParents 1"), std::string::npos);
  // Marked content inside a group's form: the form has a key of its own.
  EXPECT_NE(file.find("/StructParents 2"), std::string::npos);
  EXPECT_NE(file.find("/Stm "), std::string::npos);
  EXPECT_NE(file.find("/ParentTreeNextKey 3"), std::string::npos);
}

TEST(PdfWriter, ContentOperators) {
  PdfDocument doc(settings(Conformance::None, false));
  auto p = doc.start_page({100, 200, std::nullopt, std::nullopt});
  auto& s = doc.page_surface(p);
  s.push_transform(Affine{2, 0, 0, 2, 5, 6});
  s.push_clip(rect_path(0, 0, 10, 10), FillRule::EvenOdd);
  s.set_fill(PdfColor{DeviceColor{DeviceColor::Space::Gray, {0}}});
  s.set_stroke(PdfColor{DeviceColor{DeviceColor::Space::Cmyk, {255, 0, 0, 0}}},
               StrokeStyle{0.5f, 4, LineCap::Square, LineJoin::Round, {2, 0}, 0});
  s.draw_path(rect_path(1, 1, 2, 2), FillRule::EvenOdd);
  s.push_artifact("Pagination");
  s.push_artifact(std::nullopt);
  s.pop();
  s.pop();
  s.push_tagged_span("P");
  s.set_fill(std::nullopt);
  s.draw_path(rect_path(3, 3, 4, 4));
  s.pop();
  s.pop();
  s.pop();
  doc.finish_page(p);
  auto bytes = doc.finish();
  ASSERT_TRUE(bytes);
  std::string file = text_of(*bytes);
  const char* expected[] = {
      "stream\n1 0 0 -1 0 200 cm\nq\n2 0 0 2 5 6 cm\nq\n0 0 m\n10 0 l\n10 10 l\n0 10 l\nh\nW* n\n",
      "0 g\n1 0 0 0 K\n0.5 w 4 M 2 J 1 j [2 0] 0 d\n1 1 m\n",
      "h\nB*\n/Artifact <</Type/Pagination>> BDC\n/Artifact BMC\nEMC\nEMC\n/P <</MCID 0>> BDC\n3 3 m\n",
      "h\nS\nEMC\nQ\nQ\n\nendstream",
  };
  for (const char* e : expected) EXPECT_NE(file.find(e), std::string::npos) << e;
}

TEST(PdfWriter, DrawsInTopDownCoordinates) {
  PdfDocument doc(settings());
  auto p = doc.start_page({100, 100, std::nullopt, std::nullopt});
  auto& s = doc.page_surface(p);
  s.set_fill(PdfColor{rgb(255, 0, 0)});
  s.draw_path(rect_path(0, 0, 50, 20));  // a band at the top
  // An 8×8 image whose top-left quarter is blue, drawn in the bottom-left.
  std::vector<std::uint8_t> px;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool blue = x < 4 && y < 4;
      px.insert(px.end(), {0, static_cast<std::uint8_t>(blue ? 0 : 255),
                           static_cast<std::uint8_t>(blue ? 255 : 0), 255});
    }
  auto img = doc.image_from_rgba(8, 8, px);
  ASSERT_TRUE(img);
  s.draw_image(*img, {0, 60, 40, 100});
  doc.finish_page(p);
  auto bytes = doc.finish();
  ASSERT_TRUE(bytes);
  auto r = render(*bytes, 1);
  if (!r) GTEST_SKIP() << "pdftoppm not installed";
  ASSERT_EQ(r->w, 100);
  EXPECT_EQ(r->at(10, 5), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(r->at(60, 95), (std::array<int, 3>{255, 255, 255}));
  auto top_left = r->at(5, 65), bottom_right = r->at(35, 95);
  EXPECT_GT(top_left[2], 200);
  EXPECT_LT(top_left[1], 60);
  EXPECT_GT(bottom_right[1], 200);
  EXPECT_EQ(r->at(80, 50), (std::array<int, 3>{255, 255, 255}));
}

TEST(PdfWriter, TransparencyRendersAsDrawn) {
  PdfDocument doc(settings());
  auto p = doc.start_page({100, 100, std::nullopt, std::nullopt});
  auto& s = doc.page_surface(p);
  s.set_fill(PdfColor{rgb(0, 0, 255)});
  // Half opacity: a light blue.
  s.push_opacity_group(0.5f);
  s.draw_path(rect_path(0, 0, 40, 40));
  s.pop();
  // A mask that shows only the left half of the square.
  s.push_luminosity_mask([](PageSurface& m) {
    m.set_fill(PdfColor{rgb(255, 255, 255)});
    m.draw_path(rect_path(50, 0, 70, 40));
  });
  s.draw_path(rect_path(50, 0, 90, 40));
  s.pop();
  // Opaque on the left, clear on the right.
  s.set_fill(
      Gradient{Gradient::Kind::Linear, {0, 0}, {100, 0}, 0, 0, {{0, {0, 0, 0}, 1}, {1, {0, 0, 0}, 0}}});
  s.draw_path(rect_path(0, 60, 100, 100));
  doc.finish_page(p);
  auto bytes = doc.finish();
  ASSERT_TRUE(bytes);
  auto r = render(*bytes, 1);
  if (!r) GTEST_SKIP() << "pdftoppm not installed";
  auto near = [](std::array<int, 3> got, std::array<int, 3> want) {
    for (int i = 0; i < 3; ++i)
      if (std::abs(got[i] - want[i]) > 3) return false;
    return true;
  };
  EXPECT_PRED2(near, r->at(20, 20), (std::array<int, 3>{127, 127, 255}));
  EXPECT_PRED2(near, r->at(60, 20), (std::array<int, 3>{0, 0, 255}));
  EXPECT_PRED2(near, r->at(80, 20), (std::array<int, 3>{255, 255, 255}));
  EXPECT_LT(r->at(5, 80)[0], 30);
  EXPECT_GT(r->at(95, 80)[0], 225);
  EXPECT_PRED2(near, r->at(50, 80), (std::array<int, 3>{127, 127, 127}));
}

TEST(PdfWriter, ThreadedPagesGiveTheSameFile) {
  auto build = [](bool threaded) {
    PdfDocument doc(settings());
    Images im = make_images(doc);
    constexpr int kPages = 12;
    std::vector<std::uint32_t> pages;
    for (int i = 0; i < kPages; ++i) pages.push_back(doc.start_page({300, 400, std::nullopt, std::nullopt}));
    auto draw = [&](int i) {
      draw_rich_page(doc.page_surface(pages[i]), im, i);
      doc.add_annotation(pages[i], {Rect{0, 0, 10, 10}, LinkAnnotation::PageTarget{0, {0, 0}}});
      doc.finish_page(pages[i]);
    };
    if (threaded) {
      std::vector<std::thread> threads;
      for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
          for (int i = kPages - 1 - t; i >= 0; i -= 4) draw(i);
        });
      for (auto& t : threads) t.join();
    } else {
      for (int i = 0; i < kPages; ++i) draw(i);
    }
    auto bytes = doc.finish();
    EXPECT_TRUE(bytes);
    return bytes ? *bytes : Bytes{};
  };
  Bytes in_order = build(false);
  Bytes threaded = build(true);
  ASSERT_FALSE(in_order.empty());
  EXPECT_TRUE(in_order == threaded);
  expect_qpdf_clean(threaded);
}

TEST(PdfWriter, SharedObjectsAreNumberedAsPagesDrawThem) {
  // Fonts and images made in either order, pages drawn in either order: one
  // file. What no page drew is left out of it.
  constexpr std::size_t kPages = 3;
  auto build = [](bool reversed) {
    PdfDocument doc(settings());
    const auto& f = embedded::font_files[0];
    std::vector<FontRef> fonts(kPages + 1);
    std::vector<ImageRef> images(kPages + 1);
    for (std::size_t k = 0; k <= kPages; ++k) {
      const std::size_t i = reversed ? kPages - k : k;  // slot kPages is never drawn
      // Distinct settings give distinct font names.
      const FontVariation weight[] = {{0x77676874, float(100 * (i + 1))}};
      auto font = doc.make_font(ByteSpan(f.begin, f.end), 0, weight);
      auto image = doc.image_from_rgba(1, 1, Bytes{std::uint8_t(60 * i), 0, 0, 255});
      EXPECT_TRUE(font && image);
      if (!font || !image) return Bytes{};
      fonts[i] = *font;
      images[i] = *image;
    }
    std::vector<std::uint32_t> pages;
    for (std::size_t i = 0; i < kPages; ++i)
      pages.push_back(doc.start_page({200, 100, std::nullopt, std::nullopt}));
    const std::vector<RunGlyph> glyphs = {{36, 0.6f, 0, 0, 0, 1}};
    for (std::size_t k = 0; k < kPages; ++k) {
      const std::size_t i = reversed ? kPages - 1 - k : k;
      PageSurface& s = doc.page_surface(pages[i]);
      s.set_fill(PdfColor{rgb(0, 0, 0)});
      s.draw_image(images[i], {0, 0, 10, 10});
      s.draw_glyphs(fonts[i], 12, {20, 50}, glyphs, "A");
      s.draw_glyphs(fonts[kPages - 1 - i], 12, {20, 80}, glyphs, "A");
      doc.finish_page(pages[i]);
    }
    auto bytes = doc.finish();
    EXPECT_TRUE(bytes) << bytes.error().message;
    return bytes ? *bytes : Bytes{};
  };
  const Bytes forward = build(false), backward = build(true);
  ASSERT_FALSE(forward.empty());
  EXPECT_TRUE(forward == backward) << "sizes " << forward.size() << " and " << backward.size();
  const std::string file = text_of(forward);
  EXPECT_EQ(count_of(file, "/Subtype/Image"), kPages);
  EXPECT_EQ(count_of(file, "/Subtype/Type0"), kPages);
  expect_qpdf_clean(forward);
}

// ---- placed PDF pages ---------------------------------------------------------

Bytes two_page_pdf() {
  PdfDocument src(settings(Conformance::None, true, PdfVersion::V1_6));
  auto a = src.start_page({200, 100, std::nullopt, std::nullopt});
  auto& s = src.page_surface(a);
  s.set_fill(PdfColor{rgb(255, 0, 0)});
  s.draw_path(rect_path(0, 0, 100, 50));  // the top-left quarter
  s.push_opacity_group(0.5f);             // brings a form of its own along
  s.draw_path(rect_path(150, 50, 200, 100));
  s.pop();
  src.finish_page(a);
  auto b = src.start_page({100, 100, std::nullopt, std::nullopt});
  src.finish_page(b);
  return *src.finish();
}

TEST(PdfWriter, PlacedPageIsCopiedOnce) {
  Bytes source = two_page_pdf();
  PdfDocument doc(settings());
  auto info = doc.open_pdf(source);
  ASSERT_TRUE(info) << info.error().message;
  EXPECT_EQ(info->version, 16);
  EXPECT_EQ(info->page_count, 2u);
  for (int i = 0; i < 2; ++i) {
    auto p = doc.start_page({200, 200, std::nullopt, std::nullopt});
    auto& s = doc.page_surface(p);
    s.draw_pdf_page(info->ref, 0, 100, 50);
    s.push_transform(Affine::translate(0, 100));
    s.draw_pdf_page(info->ref, 0, 200, 100);
    s.draw_pdf_page(info->ref, 7, 200, 100);  // no such page: nothing
    s.pop();
    doc.finish_page(p);
  }
  auto bytes = doc.finish();
  ASSERT_TRUE(bytes) << bytes.error().message;
  std::string file = text_of(*bytes);
  // The page's form plus the group form it contains, each once.
  EXPECT_EQ(count_of(file, "/Subtype/Form"), 2u);
  EXPECT_EQ(count_of(file, "/Type/Page/"), 2u);  // the source's pages stay behind
  expect_qpdf_clean(*bytes);

  auto r = render(*bytes, 2);
  if (!r) GTEST_SKIP() << "pdftoppm not installed";
  // Scaled to half in the top-left corner: its red quarter is 50 × 25.
  EXPECT_EQ(r->at(10, 10), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(r->at(60, 10), (std::array<int, 3>{255, 255, 255}));
  // At full size below.
  EXPECT_EQ(r->at(90, 140), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(r->at(90, 160), (std::array<int, 3>{255, 255, 255}));
}

TEST(PdfWriter, DamagedPlacedPdfLosesNothingElse) {
  Bytes source = two_page_pdf();
  for (std::size_t cut : {source.size() / 4, source.size() / 2, source.size() - 40}) {
    PdfDocument doc(settings());
    auto p = doc.start_page({100, 100, std::nullopt, std::nullopt});
    auto& s = doc.page_surface(p);
    s.set_fill(PdfColor{rgb(0, 0, 0)});
    s.draw_path(rect_path(0, 0, 10, 10));
    auto info = doc.open_pdf(ByteSpan(source.data(), cut));
    if (info) {
      for (std::uint32_t i = 0; i < 3; ++i) s.draw_pdf_page(info->ref, i, 50, 50);
    } else {
      EXPECT_FALSE(info.error().message.empty());
    }
    doc.finish_page(p);
    auto bytes = doc.finish();
    ASSERT_TRUE(bytes) << "cut at " << cut << ": " << bytes.error().message;
    expect_qpdf_clean(*bytes);
  }
}

TEST(PdfWriter, RefusesBadInput) {
  PdfDocument doc(settings());
  const std::string junk = "%PDF-1.4 this is not a PDF";
  EXPECT_FALSE(doc.open_pdf(Bytes(junk.begin(), junk.end())));
  EXPECT_FALSE(doc.image_from_jpeg(Bytes{0xFF, 0xD8, 0xFF}));
  EXPECT_FALSE(doc.image_from_png(kGif));
  EXPECT_FALSE(doc.image_from_gif(Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}));
  EXPECT_FALSE(doc.image_from_webp(Bytes{'R', 'I', 'F', 'F'}));
  EXPECT_FALSE(doc.image_from_rgba(2, 2, Bytes(15)));
  EXPECT_FALSE(doc.image_from_cmyk(2, 2, Bytes(16), Bytes(3)));
  // A document without pages is no PDF.
  EXPECT_FALSE(doc.finish());
}

TEST(PdfWriter, WebpFromCorpus) {
  PM_REQUIRE_CORPUS(corpus);
  std::string webp = pm::test::read_file(corpus / "images/webp/transparent.webp");
  ASSERT_FALSE(webp.empty());
  PdfDocument doc(settings());
  auto img = doc.image_from_webp(Bytes(webp.begin(), webp.end()));
  ASSERT_TRUE(img) << img.error().message;
  auto p = doc.start_page({100, 100, std::nullopt, std::nullopt});
  doc.page_surface(p).draw_image(*img, {0, 0, 100, 100});
  doc.page_surface(p).draw_image(*img, {0, 0, 50, 50});
  doc.finish_page(p);
  auto bytes = doc.finish();
  ASSERT_TRUE(bytes);
  std::string file = text_of(*bytes);
  EXPECT_EQ(count_of(file, "/Subtype/Image"), 2u);  // once, with its soft mask
  expect_qpdf_clean(*bytes);
}

// ---- text ---------------------------------------------------------------------------

TEST(PdfWriter, GlyphRunsWithActualText) {
  PdfDocument doc(settings(Conformance::None, false));
  const auto& f = embedded::font_files[0];
  auto font = doc.make_font(ByteSpan(f.begin, f.end), 0, {});
  ASSERT_TRUE(font) << font.error().message;
  auto p = doc.start_page({200, 100, std::nullopt, std::nullopt});
  auto& s = doc.page_surface(p);
  s.set_fill(PdfColor{rgb(0, 0, 0)});
  // Two glyphs that both claim "ab": the map cannot hold that for both.
  std::vector<RunGlyph> glyphs = {{36, 0.6f, 0, 0, 0, 2}, {37, 0.6f, 0, 0.3f, 0, 2}};
  s.draw_glyphs(*font, 12, {20, 50}, glyphs, "ab");
  doc.finish_page(p);
  auto bytes = doc.finish();
  ASSERT_TRUE(bytes) << bytes.error().message;
  std::string file = text_of(*bytes);
  EXPECT_NE(file.find("/Span <</ActualText (ab)>> BDC\n"), std::string::npos);
  EXPECT_NE(file.find("BT\n/F1 12 Tf\n1 0 0 -1 20 50 Tm\n"), std::string::npos);
  // The raised glyph gets a text matrix of its own, 0.3 em up.
  EXPECT_NE(file.find("1 0 0 -1 27.2 46.4 Tm\n"), std::string::npos);
  // The span runs on across the raised glyph's text matrix and ends inside
  // the text object.
  EXPECT_NE(file.find("EMC\nET\n"), std::string::npos);
  expect_qpdf_clean(*bytes);
}

// ---- PDF/A-2b -------------------------------------------------------------------------

TEST(PdfWriter, PdfA2bHasMetadataAndIntent) {
  PdfDocument doc(settings(Conformance::PdfA2b));
  doc.set_info({"Report & <Notes>", std::nullopt, "Pressmere", "Pressmere", 0});
  auto img = doc.image_from_rgba(1, 1, Bytes{1, 2, 3, 255});
  ASSERT_TRUE(img);
  auto p = doc.start_page({100, 100, std::nullopt, std::nullopt});
  auto& s = doc.page_surface(p);
  s.set_fill(PdfColor{rgb(10, 20, 30)});
  s.draw_path(rect_path(0, 0, 10, 10));
  s.draw_image(*img, {0, 0, 10, 10});
  doc.finish_page(p);
  auto bytes = doc.finish();
  ASSERT_TRUE(bytes) << bytes.error().message;
  std::string file = text_of(*bytes);
  EXPECT_NE(file.find("<pdfaid:part>2</pdfaid:part>"), std::string::npos);
  EXPECT_NE(file.find("<pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos);
  EXPECT_NE(file.find("Report &amp; &lt;Notes&gt;"), std::string::npos);
  EXPECT_NE(file.find("<xmp:CreateDate>1970-01-01T00:00:00Z</xmp:CreateDate>"), std::string::npos);
  EXPECT_NE(file.find("/CreationDate (D:19700101000000Z)"), std::string::npos);
  EXPECT_NE(file.find("<pdf:Producer>Pressmere</pdf:Producer>"), std::string::npos);
  EXPECT_NE(file.find("/Metadata "), std::string::npos);
  EXPECT_NE(file.find("/OutputIntents[<</Type/OutputIntent/S/GTS_PDFA1/DestOutputProfile "),
            std::string::npos);
  EXPECT_NE(file.find("/OutputConditionIdentifier (sRGB IEC61966-2.1)"), std::string::npos);
  EXPECT_NE(file.find("/N 3"), std::string::npos);
  EXPECT_NE(file.find("/ID[<"), std::string::npos);
  EXPECT_EQ(file.find("/Interpolate"), std::string::npos);  // not allowed in PDF/A
  expect_qpdf_clean(*bytes);
}

TEST(PdfWriter, NeitherPdfANorPdfXAsksViewersToInterpolate) {
  for (Conformance c : {Conformance::PdfA2b, Conformance::PdfX4}) {
    PdfDocument doc(settings(c));
    auto img = doc.image_from_jpeg(make_jpeg(8, 4, 3));
    ASSERT_TRUE(img);
    auto p = doc.start_page({100, 100, std::nullopt, std::nullopt});
    doc.page_surface(p).draw_image(*img, {0, 0, 10, 10});
    doc.finish_page(p);
    auto bytes = doc.finish();
    ASSERT_TRUE(bytes) << bytes.error().message;
    EXPECT_EQ(text_of(*bytes).find("/Interpolate"), std::string::npos);
  }
}

TEST(PdfWriter, PdfA2bRefusesDeviceCmyk) {
  PdfDocument doc(settings(Conformance::PdfA2b));
  auto p = doc.start_page({100, 100, std::nullopt, std::nullopt});
  auto& s = doc.page_surface(p);
  s.set_fill(PdfColor{DeviceColor{DeviceColor::Space::Cmyk, {0, 0, 0, 255}}});
  s.draw_path(rect_path(0, 0, 10, 10));
  s.draw_path(rect_path(0, 20, 10, 30));
  s.set_fill(PdfColor{RegistrationColor{}});
  s.draw_path(rect_path(0, 40, 10, 50));
  doc.finish_page(p);
  auto bytes = doc.finish();
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error().message,
            "the file would break the PDF/A-2b rules: page 1 draws device CMYK colour; page 1 draws the "
            "registration colour");
}

TEST(PdfWriter, PdfA2bChecksPlacedPages) {
  struct Case {
    DeviceColor color;
    bool ok;
  };
  const Case cases[] = {{rgb(0, 0, 255), true},
                        {DeviceColor{DeviceColor::Space::Cmyk, {0, 0, 0, 255}}, false}};
  for (const auto& c : cases) {
    PdfDocument src(settings());
    auto sp = src.start_page({100, 100, std::nullopt, std::nullopt});
    src.page_surface(sp).set_fill(PdfColor{c.color});
    src.page_surface(sp).draw_path(rect_path(0, 0, 50, 50));
    src.finish_page(sp);
    Bytes placed = *src.finish();

    PdfDocument doc(settings(Conformance::PdfA2b));
    auto info = doc.open_pdf(placed);
    ASSERT_TRUE(info);
    auto p = doc.start_page({100, 100, std::nullopt, std::nullopt});
    doc.page_surface(p).draw_pdf_page(info->ref, 0, 100, 100);
    doc.finish_page(p);
    auto bytes = doc.finish();
    EXPECT_EQ(bytes.has_value(), c.ok);
    if (!c.ok && !bytes) {
      EXPECT_EQ(bytes.error().message,
                "the file would break the PDF/A-2b rules: page 1 of a placed PDF uses device CMYK colour");
    }
  }
}

}  // namespace
}  // namespace pm::pdf
