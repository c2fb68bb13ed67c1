// Crafted files that made the readers crash, abort or run without end: each
// costs its own graphic and nothing else, within the decoder's limits.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "base/log.h"
#include "image_fixtures.h"
#include "images/decoder.h"
#include "images/image_cache.h"
#include "images/pdf.h"
#include "images/pixmap.h"
#include "images/raster.h"
#include "images/sniff.h"
#include "images/svg.h"
#include "platform/process.h"
#include "support/corpus.h"

namespace pm {
namespace {

using Clock = std::chrono::steady_clock;
using test::view;

// A PDF whose standard security handler wants a password nobody gave: the
// check value /U matches no password, the empty one included.
std::string encrypted_pdf() {
  const std::string content = "1 0 0 rg 0 0 50 50 re f";
  const std::string objects[] = {
      "<</Type/Catalog/Pages 2 0 R>>",
      "<</Type/Pages/Kids[3 0 R]/Count 1>>",
      "<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]/Contents 4 0 R>>",
      "<</Length " + std::to_string(content.size()) + ">>\nstream\n" + content + "\nendstream",
      "<</Filter/Standard/V 1/R 2/P -4/O<" + std::string(64, 'A') + ">/U<" + std::string(64, '7') + ">>>",
  };
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < std::size(objects); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 6\n0000000000 65535 f\r\n";
  for (std::size_t o : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", o);
    out += line;
  }
  out +=
      "trailer\n<</Size 6/Root 1 0 R/Encrypt 5 0 R/ID[<0123456789ABCDEF0123456789ABCDEF>"
      "<0123456789ABCDEF0123456789ABCDEF>]>>\nstartxref\n" +
      std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string svg(const std::string& body) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>" + body + "</svg>";
}

// A convolution kernel of order 21 (about 1 KB): the reader panics and
// aborts its process.
std::string convolve_svg() {
  std::string kernel;
  for (int i = 0; i < 21 * 21; ++i) kernel += "1 ";
  return svg("<filter id='f'><feConvolveMatrix order='21' kernelMatrix='" + kernel +
             "'/></filter><rect width='100' height='100' fill='red' filter='url(#f)'/>");
}

// Turbulence of a million octaves (243 bytes): minutes of work.
std::string turbulence_svg() {
  return svg(
      "<filter id='t' x='0' y='0' width='1' height='1'><feTurbulence baseFrequency='0.05' "
      "numOctaves='1000000'/></filter><rect width='100' height='100' filter='url(#t)'/>");
}

// A megabyte of text: seconds to minutes of layout, and gigabytes.
std::string text_svg() {
  std::string body = "<text x='0' y='50' font-size='40'>";
  while (body.size() < (1u << 20)) body += "Lorem ipsum dolor sit amet ";
  return svg(body + "</text>");
}

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = decoder_limits();
    set_decoder_limits({std::chrono::milliseconds(1500), saved_.memory});
  }
  void TearDown() override { set_decoder_limits(saved_); }

 private:
  DecoderLimits saved_;
};

TEST_F(HostileFiles, AnEncryptedPdfIsRefusedNotACrash) {
  const std::string pdf = encrypted_pdf();
  // The reader itself refuses it cleanly: no crash, even in the helper.
  platform::ProgramRun run;
  run.argv = {decoder_path(), "pdf-page", "0", "100"};
  run.input = pdf;
  run.time_limit = std::chrono::seconds(20);
  auto helper = platform::run_program(run);
  ASSERT_TRUE(helper.has_value()) << helper.error().message;
  EXPECT_EQ(helper->exit_code, 3) << helper->err;

  EXPECT_FALSE(pdf_page_pixmap(view(pdf), 0, 100));
  EXPECT_FALSE(pixmap_from_image(view(pdf), 0));
  EXPECT_FALSE(pdf_page_count(view(pdf)));
  EXPECT_FALSE(graphic_natural_size(view(pdf)));
  const ImageSource source = share(std::vector<std::uint8_t>(pdf.begin(), pdf.end()));
  EXPECT_FALSE(decoded_image_cached(source, 0));
}

TEST_F(HostileFiles, SvgsThatAbortOrNeverEndCostOnlyTheirGraphic) {
  struct Recorder : log::Logger {
    std::vector<std::string> lines;
    void record(log::Level, std::string_view, std::string_view m) override { lines.emplace_back(m); }
  } rec;
  log::set_logger(&rec);
  // The text takes seconds on a fast machine and minutes on a slow one: its
  // limit is one no machine meets, so the overrun does not depend on speed.
  struct Case {
    const char* name;
    std::string bytes;
    std::chrono::milliseconds limit;
    bool measured;  // the reader gives its size (it aborts on reading the other)
  };
  const Case cases[] = {
      {"convolution of order 21", convolve_svg(), std::chrono::milliseconds(1500), false},
      {"a million octaves", turbulence_svg(), std::chrono::milliseconds(1500), true},
      {"a megabyte of text", text_svg(), std::chrono::milliseconds(150), true},
  };
  for (const auto& [name, bytes, limit, measured] : cases) {
    SCOPED_TRACE(name);
    // Placing only measures it: the answer needs no drawing, so it comes
    // at once whatever the drawing would cost.
    set_decoder_limits({std::chrono::milliseconds(1500), decoder_limits().memory});
    EXPECT_EQ(graphic_natural_size(view(bytes)).has_value(), measured);
    EXPECT_EQ(parse_svg(view(bytes)).has_value(), measured);
    // The screen rasterises it (off the interface thread): that fails at
    // the limit, once.
    set_decoder_limits({limit, decoder_limits().memory});
    const auto start = Clock::now();
    EXPECT_FALSE(pixmap_from_image(view(bytes), 0));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
  }
  log::set_logger(nullptr);
  // One line per failed request: the aborted measure and each drawing.
  EXPECT_EQ(rec.lines.size(), 4u);

  // The program goes on reading files.
  TearDown();
  auto fine = rasterize_svg(view(svg("<rect width='100' height='100' fill='#00f'/>")), 10);
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->pixels[2], 255);
}

TEST_F(HostileFiles, AGraphicThatFailedIsNotDecodedAgain) {
  const std::string bytes = turbulence_svg();
  const ImageSource source = share(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_FALSE(decoded_image_cached(source, 0));
  const auto start = Clock::now();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(image_level_for_scale(source, 0, 100, 1.0));
  // Five more time limits would be 7.5 s.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
}

// Peak resident memory since the last reset, in KiB (the process-wide peak
// where the system cannot reset it).
void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }
long peak_memory_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return test::peak_rss_kb();
}

// A damaged run-length BMP claiming 127 × 1,000,000 pixels: refused without
// allocating the 508 MB image first.
TEST(DamagedBmp, RefusedAtTheCostOfItsBytes) {
  auto patch_height = [](std::string bytes, std::uint32_t height) {
    for (int i = 0; i < 4; ++i) bytes[22 + i] = static_cast<char>(height >> (8 * i));
    return bytes;
  };
  // A generated RLE8 file: a run that goes past the row's end.
  test::Buf made;
  test::put(made, "BM");
  test::le(made, 0, 4);
  test::le(made, 0, 4);
  test::le(made, 54 + 1024, 4);
  test::le(made, 40, 4);
  test::le(made, 127, 4);
  test::le(made, 64, 4);
  test::le(made, 1, 2);
  test::le(made, 8, 2);
  test::le(made, 1, 4);  // RLE8
  for (int i = 0; i < 5; ++i) test::le(made, 0, 4);
  made.resize(54 + 1024, 0x40);
  for (int row = 0; row < 40; ++row) made.insert(made.end(), {100, 1, 0, 0});
  made.insert(made.end(), {200, 2});  // 200 pixels into a row of 127
  std::vector<std::string> files = {std::string(made.begin(), made.end())};
  if (auto corpus = test::corpus_dir()) files.push_back(test::read_file(*corpus / "images/bmp/badrle.bmp"));
  for (const std::string& file : files) {
    ASSERT_GT(file.size(), 54u);
    EXPECT_FALSE(decode_raster_image(view(file)));
    const std::string tall = patch_height(file, 1000000);
    EXPECT_EQ(image_pixel_size(view(tall)), (PixelSize{127, 1000000}));
    reset_peak_memory();
    const long before = peak_memory_kb();
    EXPECT_FALSE(decode_raster_image(view(tall)));
    EXPECT_LT(peak_memory_kb() - before, 64 * 1024);
  }
  // A sound stream of that height still decodes: the rows it skips are
  // transparent.
  test::Buf sound(made.begin(), made.end() - 2);
  sound.insert(sound.end(), {0, 1});
  const std::string tall_sound = patch_height(std::string(sound.begin(), sound.end()), 100000);
  auto img = decode_raster_image(view(tall_sound));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->height, 100000u);
  EXPECT_EQ(img->pixels[(std::size_t{99999} * 127) * 4 + 3], 255);  // the first file row, at the bottom
  EXPECT_EQ(img->pixels[3], 0);
}

}  // namespace
}  // namespace pm
