#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "base/log.h"
#include "image_fixtures.h"
#include "images/pixmap.h"
#include "images/raster.h"
#include "images/svg.h"

namespace pm {
namespace {

using test::Buf;
using test::view;

TEST(Svg, NaturalSizesAndRasters) {
  struct Case {
    std::string svg;
    double w, h;                   // CSS pixels
    std::uint32_t target, cw, ch;  // canvas at target
  };
  const Case cases[] = {
      {"<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'/>", 200, 100, 3000, 3000, 1500},
      {"<svg xmlns='http://www.w3.org/2000/svg' width='1' height='10000'/>", 1, 10000, 3000, 1, 3000},
      {"<svg xmlns='http://www.w3.org/2000/svg'/>", 100, 100, 3000, 3000, 3000},
      {"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 20'/>", 40, 20, 100, 100, 50},
      {"<svg xmlns='http://www.w3.org/2000/svg' width='80' viewBox='0 0 40 20'/>", 80, 40, 100, 100, 50},
      {"<svg xmlns='http://www.w3.org/2000/svg' width='1in' height='72pt'/>", 96, 96, 10, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.svg);
    auto tree = parse_svg(view(c.svg));
    ASSERT_TRUE(tree);
    EXPECT_DOUBLE_EQ(tree->width(), c.w);
    EXPECT_DOUBLE_EQ(tree->height(), c.h);
    auto r = rasterize_svg(view(c.svg), c.target);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->width, c.cw);
    EXPECT_EQ(r->height, c.ch);
    EXPECT_EQ(r->pixels.size(), std::size_t{c.cw} * c.ch * 4);
  }
  EXPECT_FALSE(parse_svg(view(std::string_view("<svg><g></svg>"))));
  EXPECT_FALSE(rasterize_svg(view(std::string_view("<svg><g></svg>")), 100));
  EXPECT_FALSE(rasterize_svg(
      view(std::string_view("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>")), 100000));
}

TEST(Svg, PaintsPremultipliedAndClipsAtTheEdge) {
  std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
      "<rect x='10' y='0' width='50' height='10' fill='#ff0000' fill-opacity='0.5'/></svg>";
  auto r = rasterize_svg(view(svg), 40);
  ASSERT_TRUE(r);
  auto at = [&](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &r->pixels[(std::size_t{y} * r->width + x) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(at(5, 5), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(at(39, 19), (std::vector<int>{128, 0, 0, 128}));
}

TEST(Svg, TextUsesTheCompiledInFontsOnly) {
  EXPECT_EQ(svg_options().fontFiles, 18u);
  // Names holding a word that starts with a digit must be quoted in CSS.
  auto text = [](const std::string& family) {
    std::string attr = family.empty() ? "" : " font-family=\"" + family + "\"";
    std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='40'><text x='2' y='30' "
        "font-size='28'" +
        attr + ">Hamburgefonstiv</text></svg>";
    auto r = rasterize_svg(test::view(svg), 200);
    return r ? r->pixels : std::vector<std::uint8_t>{};
  };
  const auto sans = text("'Source Sans 3'"), serif = text("'Source Serif 4'"), mono = text("JetBrains Mono");
  ASSERT_FALSE(sans.empty());
  EXPECT_NE(sans, serif);
  EXPECT_NE(sans, mono);
  EXPECT_NE(text("Inter"), sans);
  EXPECT_EQ(text(""), sans);
  EXPECT_EQ(text("sans-serif"), sans);
  EXPECT_EQ(text("serif"), serif);
  EXPECT_EQ(text("monospace"), mono);
  // A font installed on this system is not there: it resolves like a name
  // that exists nowhere, among the compiled-in fonts.
  EXPECT_EQ(text("DejaVu Sans"), text("No Such Family"));
  // The same on another thread, which gets its own font map.
  std::vector<std::uint8_t> other;
  std::thread([&] { other = text("serif"); }).join();
  EXPECT_EQ(other, serif);
}

TEST(Svg, ExternalReferencesAreNeverLoaded) {
  auto dir = std::filesystem::temp_directory_path() / ("pm_svg_ref_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Buf red = test::make_png(1, 1, 8, 2, Buf{255, 0, 0});
  std::ofstream(dir / "red.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(red.data()), static_cast<std::streamsize>(red.size()));
  std::ofstream(dir / "red.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg'><rect id='r' width='10' height='10' fill='red'/></svg>";
  std::ofstream(dir / "red.css") << "rect { fill: red }";
  const std::string url = "file://" + (dir / "").string();
  const std::string svgs[] = {
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='10' "
      "height='10'>"
      "<image width='10' height='10' xlink:href='" +
          url + "red.png'/></svg>",
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='10' "
      "height='10'>"
      "<use xlink:href='" +
          url + "red.svg#r'/></svg>",
      "<?xml-stylesheet href='" + url +
          "red.css'?><svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
          "<rect width='10' height='10' fill='none'/></svg>",
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='10' "
      "height='10'>"
      "<image width='10' height='10' xlink:href='red.png'/></svg>",
  };
  for (const std::string& s : svgs) {
    auto r = rasterize_svg(view(s), 10);
    ASSERT_TRUE(r) << s;
    for (std::size_t i = 3; i < r->pixels.size(); i += 4) ASSERT_EQ(r->pixels[i], 0) << s;
  }
  // The same picture inline (a data: URL) is drawn.
  static constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string b64;
  for (std::size_t i = 0; i < red.size(); i += 3) {
    std::uint32_t v = std::uint32_t{red[i]} << 16 | (i + 1 < red.size() ? red[i + 1] << 8 : 0) |
                      (i + 2 < red.size() ? red[i + 2] : 0);
    for (std::size_t k = 0; k < 4; ++k) b64 += i + k <= red.size() ? kB64[(v >> (18 - 6 * k)) & 63] : '=';
  }
  std::string inline_svg =
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='10' "
      "height='10'>"
      "<image width='10' height='10' preserveAspectRatio='none' xlink:href='data:image/png;base64," +
      b64 + "'/></svg>";
  auto drawn = rasterize_svg(view(inline_svg), 10);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->pixels[(5 * 10 + 5) * 4 + 3], 255);
  std::filesystem::remove_all(dir);
}

TEST(RenderThreads, VariableAndProcessorRule) {
  struct Case {
    std::optional<std::string_view> var;
    unsigned cpus;
    std::uint16_t want;
  };
  const Case cases[] = {
      {"4", 8, 4},          {"+4", 8, 4},         {"0", 8, 0},           {"65535", 8, 65535},
      {"65536", 8, 7},      {"-1", 8, 7},         {" 4", 8, 7},          {"4 ", 8, 7},
      {"", 8, 7},           {"four", 8, 7},       {"+", 8, 7},           {"++4", 8, 7},
      {std::nullopt, 1, 0}, {std::nullopt, 4, 3}, {std::nullopt, 16, 8}, {std::nullopt, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(render_thread_count_from(c.var, c.cpus), c.want) << c.var.value_or("(unset)");
}

TEST(Pixmaps, PremultiplyHalveAndPng) {
  Buf straight = {255, 0, 0, 128, 10, 20, 30, 255};
  auto img = pixmap_from_image(view(test::make_png(2, 1, 8, 6, straight)), 0);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->pixels, (std::vector<std::uint8_t>{128, 0, 0, 128, 10, 20, 30, 255}));
  EXPECT_TRUE(img->mayHaveTransparency);

  struct PngCase {
    std::vector<std::uint8_t> premultiplied, straight;
  };
  const PngCase pngs[] = {
      {{1, 1, 1, 3}, {85, 85, 85, 3}},  {{128, 0, 0, 128}, {255, 0, 0, 128}}, {{7, 8, 9, 0}, {7, 8, 9, 0}},
      {{7, 8, 9, 255}, {7, 8, 9, 255}}, {{200, 0, 0, 100}, {255, 0, 0, 100}},
  };
  for (const PngCase& c : pngs) {
    auto png = encode_png(Pixmap{c.premultiplied, 1, 1});
    auto back = decode_raster_image(view(png));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, c.straight);
  }
  // A short byte list: the missing pixels are transparent black.
  auto padded = decode_raster_image(view(encode_png(Pixmap{{1, 2, 3, 255}, 2, 1})));
  ASSERT_TRUE(padded);
  EXPECT_EQ(padded->pixels, (std::vector<std::uint8_t>{1, 2, 3, 255, 0, 0, 0, 0}));

  struct Recorder : log::Logger {
    std::vector<std::string> lines;
    void record(log::Level, std::string_view target, std::string_view m) override {
      lines.push_back(std::string(target) + ": " + std::string(m));
    }
  } rec;
  log::set_logger(&rec);
  EXPECT_TRUE(encode_png(Pixmap{{}, 4294967295u, 4294967295u}).empty());
  EXPECT_TRUE(encode_png(Pixmap{{}, 0, 5}).empty());
  log::set_logger(nullptr);
  ASSERT_EQ(rec.lines.size(), 2u);
  EXPECT_EQ(rec.lines[0], "pressmere_render: PNG encode: 4294967295\u00D74294967295 image is too large");
  EXPECT_EQ(rec.lines[1].rfind("pressmere_render: PNG encode: ", 0), 0u);

  PaintImage five{5, 3, std::vector<std::uint8_t>(5 * 3 * 4, 0), true};
  for (std::size_t i = 0; i < 4; ++i)
    five.pixels[i] = static_cast<std::uint8_t>(i == 0 ? 1 : 2);  // (1,2,2,2)
  PaintImage half = halve_pixmap(five);
  EXPECT_EQ(half.width, 2);
  EXPECT_EQ(half.height, 1);
  PaintImage block{2, 2, {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, true};
  EXPECT_EQ(halve_pixmap(block).pixels, (std::vector<std::uint8_t>{1, 2, 2, 2}));
  PaintImage one{1, 1, {9, 8, 7, 6}, true};
  EXPECT_EQ(halve_pixmap(one).pixels, one.pixels);

  EXPECT_FALSE(pixmap_from_image(view(test::make_bmp24(70000, 1, 0, 0, 0)), 0));
}

}  // namespace
}  // namespace pm
