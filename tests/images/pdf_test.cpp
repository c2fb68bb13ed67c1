#include "images/pdf.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "image_fixtures.h"
#include "images/image_cache.h"
#include "images/pixmap.h"
#include "images/raster.h"
#include "support/classic_pdf.h"

namespace pm {
namespace {

using test::view;

// A PDF from numbered object bodies (1, 2, ...) with a classic xref.
std::string make_pdf(const std::vector<std::string>& objects, const std::string& tail = "") {
  return test::classic_pdf(objects) + tail;
}

// One 100 × 100 page: its left half red inside layer "Red" (object 5), its
// right half blue inside "Blue" (object 6), which the file shows off.
std::string layered_pdf() {
  std::string content = "/OC /r BDC 1 0 0 rg 0 0 50 100 re f EMC /OC /b BDC 0 0 1 rg 50 0 50 100 re f EMC";
  return make_pdf({
      "<</Type/Catalog/Pages 2 0 R/OCProperties<</OCGs[5 0 R 6 0 R]/D<</OFF[6 0 R]>>>>>>",
      "<</Type/Pages/Kids[3 0 R]/Count 1>>",
      "<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]/Contents 4 0 R/Resources<</Properties<</r 5 0 R/b 6 0 "
      "R>>>>>>",
      "<</Length " + std::to_string(content.size()) + ">>\nstream\n" + content + "\nendstream",
      "<</Type/OCG/Name(Red)>>",
      "<</Type/OCG/Name(Blue)>>",
  });
}

std::vector<int> pixel(const PaintImage& img, int x, int y) {
  const std::uint8_t* p =
      &img.pixels[(static_cast<std::size_t>(y) * img.width + static_cast<std::size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(PdfPages, CountsSizesAndBoxes) {
  auto page = [](const std::string& attrs) {
    return make_pdf({"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
                     "<</Type/Page/Parent 2 0 R" + attrs + ">>"});
  };
  const std::string letter = page("/MediaBox[0 0 612 792]");
  const std::string rotated = page("/MediaBox[0 0 612 792]/Rotate 90");
  const std::string trimmed = page("/MediaBox[0 0 612 792]/TrimBox[9 9 603 783]");
  const std::string outside = page("/MediaBox[0 0 612 792]/CropBox[700 0 800 792]");
  EXPECT_EQ(pdf_page_count(view(letter)), 1u);
  EXPECT_EQ(pdf_page_count(view(std::string_view("%PDF-1.4 garbage"))), std::nullopt);
  EXPECT_EQ(pdf_page_size(view(letter), 0), (std::pair<double, double>{612, 792}));
  EXPECT_EQ(pdf_page_size(view(letter), 1), std::nullopt);
  EXPECT_EQ(pdf_page_size(view(rotated), 0), (std::pair<double, double>{792, 612}));
  EXPECT_EQ(pdf_page_size(view(outside), 0),
            (std::pair<double, double>{static_cast<float>(595.2756), static_cast<float>(841.8898)}));
  EXPECT_EQ(pdf_page_box(view(outside), 0, "crop"), (PdfBox{0, 0, 0, 792}));  // no width
  EXPECT_EQ(pdf_page_box(view(trimmed), 0, "trim"), (PdfBox{9, 9, 594, 774}));
  EXPECT_EQ(pdf_page_box(view(letter), 0, "trim"), (PdfBox{0, 0, 612, 792}));
  EXPECT_EQ(pdf_page_box(view(trimmed), 0, "media"), (PdfBox{0, 0, 612, 792}));
  EXPECT_EQ(graphic_natural_size(view(letter)), (std::pair<std::uint32_t, std::uint32_t>{612, 792}));
  EXPECT_EQ(graphic_natural_size(view(std::string_view("%PD"))), std::nullopt);
  EXPECT_EQ(graphic_natural_size(
                view(std::string_view("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='1'/>"))),
            (std::pair<std::uint32_t, std::uint32_t>{75, 1}));
  EXPECT_EQ(graphic_natural_size(
                view(std::string_view("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='0.4'/>"))),
            (std::pair<std::uint32_t, std::uint32_t>{75, 1}));

  // 595 × 842 at 3000: about 2120 × 3000; 100 × 100 stops at 8 pixels a point.
  auto a4 = pdf_page_pixmap(view(page("/MediaBox[0 0 595 842]")), 0, 3000);
  ASSERT_TRUE(a4);
  EXPECT_EQ(a4->height, 3000);
  EXPECT_NEAR(a4->width, 2120, 1);
  auto small = pdf_page_pixmap(view(page("/MediaBox[0 0 100 100]")), 0, 3000);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 800);
  EXPECT_FALSE(pdf_page_pixmap(view(letter), 1, 3000));
}

TEST(PdfLayers, ListAndDefaultVisibility) {
  EXPECT_EQ(pdf_layers(view(layered_pdf())),
            (std::vector<std::pair<std::string, bool>>{{"Red", true}, {"Blue", false}}));
  std::string base_off = make_pdf(
      // clang-format off
      {"<</Type/Catalog/Pages 2 0 R/OCProperties<</OCGs[3 0 R 4 0 R 5 0 R]/D<</BaseState/OFF/ON[4 0 R]>>>>>>",
       "<</Type/Pages/Kids[]/Count 0>>", "<</Type/OCG/Name(A)>>", "<</Type/OCG/Name(B)>>", "<</Type/OCG>>"});
  // clang-format on
  EXPECT_EQ(pdf_layers(view(base_off)),
            (std::vector<std::pair<std::string, bool>>{{"A", false}, {"B", true}, {"", false}}));
  EXPECT_TRUE(pdf_layers(view(make_pdf({"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[]/Count 0>>"})))
                  .empty());
  EXPECT_FALSE(pdf_hide_layers(
      view(make_pdf({"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[]/Count 0>>"})), {"A"}));
  EXPECT_TRUE(pdf_layers(view(std::string_view("not a pdf"))).empty());
}

TEST(PdfLayers, UpdateBytesCheckAndDrawing) {
  const std::string pdf = layered_pdf();
  auto hidden = pdf_hide_layers(view(pdf), {"Red"});
  ASSERT_TRUE(hidden);
  const std::string bytes(hidden->begin(), hidden->end());
  ASSERT_EQ(bytes.substr(0, pdf.size()), pdf);
  // The new catalog is object 7, the file's next free number.
  const std::string prev = std::to_string(pdf.find("xref\n0 "));
  std::string catalog =
      "7 0 obj\n<</Type/Catalog/Pages 2 0 R/OCProperties<</OCGs[5 0 R 6 0 R]/D<</BaseState/ON/OFF[5 0 "
      "R]>>>>>>\nendobj\n";
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", pdf.size());
  std::string expected = catalog + "xref\n7 1\n" + entry + "trailer\n<</Size 8/Root 7 0 R/Prev " + prev +
                         ">>\nstartxref\n" + std::to_string(pdf.size() + catalog.size()) + "\n%%EOF\n";
  EXPECT_EQ(bytes.substr(pdf.size()), expected);

  // The judge accepts the update.
  auto path = std::filesystem::temp_directory_path() / ("pm_layers_" + std::to_string(::getpid()) + ".pdf");
  std::ofstream(path, std::ios::binary) << bytes;
  std::string cmd = "qpdf --check '" + path.string() + "' > /dev/null 2>&1";
  if (std::system("command -v qpdf > /dev/null 2>&1") == 0)
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  else
    std::fprintf(stderr, "qpdf not installed; --check skipped\n");
  std::filesystem::remove(path);

  // Drawn: the original shows red only; the copy shows blue only. The new
  // catalog's small number keeps the reader's cross-reference table small
  // (9999000 made it take about 400 MB for this 1 KB file).
  auto before = pdf_page_pixmap(view(pdf), 0, 100);
  long rss_before = test::peak_rss_kb();
  auto after = pdf_page_pixmap(view(bytes), 0, 100);
  EXPECT_LT(test::peak_rss_kb() - rss_before, 64 * 1024);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(pixel(*before, 25, 50), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(*before, 75, 50)[3], 0);
  EXPECT_EQ(pixel(*after, 25, 50)[3], 0);
  EXPECT_EQ(pixel(*after, 75, 50), (std::vector<int>{0, 0, 255, 255}));
  // The PNG route applies the same filter.
  auto png = pdf_page_png(view(pdf), 0, 100, {"Red"});
  ASSERT_TRUE(png);
  auto decoded = decode_raster_image(view(*png));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixels[(50 * 100 + 25) * 4 + 3], 0);
}

TEST(PdfLayers, OffsetsAndLookBack) {
  const std::string pdf = layered_pdf();
  std::string no_newline = pdf.substr(0, pdf.size() - 1);
  auto a = pdf_hide_layers(view(no_newline), {});
  ASSERT_TRUE(a);
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", no_newline.size() + 1);
  EXPECT_NE(std::string(a->begin(), a->end()).find(entry), std::string::npos);
  EXPECT_NE(std::string(a->begin(), a->end()).find("/OFF[]"), std::string::npos);
  // Two spaces before the offset; other data after the end marker.
  std::string spaced = pdf;
  spaced.replace(spaced.rfind("startxref\n"), 10, "startxref  ");
  auto b = pdf_hide_layers(view(spaced), {"Blue"});
  ASSERT_TRUE(b);
  EXPECT_NE(std::string(b->begin(), b->end()).find("/Prev " + std::to_string(pdf.find("xref\n0 ")) + ">>"),
            std::string::npos);
  EXPECT_FALSE(pdf_hide_layers(view(pdf + std::string(80, 'x')), {"Red"}));
}

TEST(PdfLayers, CachedCopies) {
  const std::string text = layered_pdf();
  auto src = share(PdfBytes(text.begin(), text.end()));
  auto twin = share(PdfBytes(text.begin(), text.end()));
  auto first = pdf_hide_layers_cached(src, {"Red", "Blue"});
  EXPECT_FALSE(same(first, src));
  EXPECT_TRUE(same(pdf_hide_layers_cached(src, {"Red", "Blue"}), first));
  EXPECT_FALSE(same(pdf_hide_layers_cached(src, {"Blue", "Red"}), first));
  EXPECT_FALSE(same(pdf_hide_layers_cached(twin, {"Red", "Blue"}), first));
  // Drawing the item again finds the decoded page in the image cache.
  auto drawn = decoded_image_cached(first, 0);
  auto redrawn = decoded_image_cached(pdf_hide_layers_cached(src, {"Red", "Blue"}), 0);
  ASSERT_TRUE(drawn && redrawn);
  EXPECT_TRUE(same(*drawn, *redrawn));
  EXPECT_EQ((*drawn)->width, 800);  // 100 points at the cap of 8 pixels a point
  auto plain = share(PdfBytes{'x'});
  EXPECT_TRUE(same(pdf_hide_layers_cached(plain, {"Red"}), plain));
  // The same buffer twice from the image cache path: identical buffers.
  for (int i = 0; i < 70; ++i) (void)pdf_hide_layers_cached(src, {std::to_string(i)});
  auto again = pdf_hide_layers_cached(src, {"Red", "Blue"});
  EXPECT_TRUE(same(pdf_hide_layers_cached(src, {"Red", "Blue"}), again));
}

}  // namespace
}  // namespace pm
