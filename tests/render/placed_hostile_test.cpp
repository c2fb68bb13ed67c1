// A page holding placed files that crash or hang their readers still
// renders: those graphics are left out, everything else is drawn.

#include <chrono>
#include <string>

#include "doc/asset.h"
#include "images/decoder.h"
#include "images/pixmap.h"
#include "render/render_fixtures.h"

namespace pm::test {
namespace {

// Standard security with a check value no password matches.
std::string locked_pdf() {
  const std::string objects[] = {
      "<</Type/Catalog/Pages 2 0 R>>",
      "<</Type/Pages/Kids[3 0 R]/Count 1>>",
      "<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]>>",
      "<</Filter/Standard/V 1/R 2/P -4/O<" + std::string(64, 'A') + ">/U<" + std::string(64, '7') + ">>>",
  };
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < std::size(objects); ++i) {
    at.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 5\n0000000000 65535 f\r\n";
  for (std::size_t o : at) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", o);
    out += line;
  }
  return out + "trailer\n<</Size 5/Root 1 0 R/Encrypt 4 0 R/ID[<00112233445566778899AABBCCDDEEFF><00>]>>\n" +
         "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

std::string aborting_svg() {
  std::string kernel;
  for (int i = 0; i < 21 * 21; ++i) kernel += "1 ";
  return "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><filter id='f'><feConvolveMatrix "
         "order='21' kernelMatrix='" +
         kernel + "'/></filter><rect width='10' height='10' filter='url(#f)'/></svg>";
}

void place(Document& doc, const std::string& bytes, std::string mime, Rect at) {
  Asset asset;
  asset.id = issue_id(doc);
  asset.name = "placed";
  asset.mime = std::move(mime);
  asset.bytes = share(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  doc.assets[asset.id] = share(asset);
  Item frame = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path(at));
  Graphic g;
  g.asset = asset.id;
  g.size = {at.x1 - at.x0, at.y1 - at.y0};
  g.xf = Affine{1, 0, 0, 1, at.x0, at.y0};
  frame.content = g;
  add_item(doc, std::move(frame));
}

TEST(PlacedHostileFiles, ThePageRendersWithoutThem) {
  const DecoderLimits saved = decoder_limits();
  set_decoder_limits({std::chrono::milliseconds(1500), saved.memory});
  Document doc = probe_doc();
  place(doc, locked_pdf(), "application/pdf", {0, 0, 50, 50});
  place(doc, aborting_svg(), "image/svg+xml", {50, 0, 100, 50});
  Pixmap green;
  green.width = green.height = 4;
  green.pixels.resize(4 * 4 * 4);
  for (std::size_t i = 0; i < green.pixels.size(); i += 4) green.pixels[i + 1] = green.pixels[i + 3] = 255;
  const std::vector<std::uint8_t> png = encode_png(green);
  place(doc, std::string(png.begin(), png.end()), "image/png", {0, 50, 100, 100});

  const Pixmap page = render(doc);
  // The screen shows a grey box where a graphic cannot be drawn.
  RenderOptions screen;
  screen.placeholders = true;
  const Pixmap shown = render(doc, 0, 1, screen);
  set_decoder_limits(saved);
  EXPECT_EQ(pixel(page, 25, 25), kWhite);
  EXPECT_EQ(pixel(page, 75, 25), kWhite);
  EXPECT_EQ(pixel(page, 50, 75), kGreen);
  for (const Rgba& at : {pixel(shown, 25, 25), pixel(shown, 75, 25)})
    EXPECT_EQ(at, (Rgba{178, 178, 178, 255}));
  EXPECT_EQ(pixel(shown, 50, 75), kGreen);
}

}  // namespace
}  // namespace pm::test
