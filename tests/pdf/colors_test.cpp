#include "pdf/colors.h"

#include <cmath>
#include <limits>

#include "color/convert.h"
#include "item_fixtures.h"

namespace pm::pdf {
namespace {

using test::color_text;
using test::ExportFixture;

TEST(PdfColor, ComponentsAreClampedScaledAndRoundedHalfAwayFromZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Color color;
    bool toRgb;
    std::string expected;
  };
  const Case cases[] = {
      {Rgb{1, 0.5f, 0}, false, "rgb(255,128,0)"},
      {Rgb{-0.2f, 1.3f, nan}, false, "rgb(0,255,0)"},
      {Cmyk{0.1f, 0.2f, 0.3f, 0.4f}, false, "cmyk(26,51,77,102)"},
      {Cmyk{2, -1, 0, 1}, false, "cmyk(255,0,0,255)"},
      {Gray{0.25f}, false, "gray(191)"},
      {Gray{1}, true, "gray(0)"},
      {Rgb{0, 0, 1}, true, "rgb(0,0,255)"},
      // The K plate alone stays neutral when converted: black is 0 0 0.
      {Cmyk{0, 0, 0, 1}, true, "rgb(0,0,0)"},
      {Cmyk{0, 0, 0, 0.5f}, true, "rgb(128,128,128)"},
      {Cmyk{0, 0, 0, 0}, true, "rgb(255,255,255)"},
  };
  for (const Case& c : cases) EXPECT_EQ(color_text(pdf_color(c.color, c.toRgb)), c.expected);
}

TEST(PdfColor, CmykBecomesDisplayRgbWhenAsked) {
  for (const Color c :
       {Color{Cmyk{1, 0, 0, 0}}, Color{Cmyk{0, 0, 0.01f, 1}}, Color{Cmyk{0.2f, 0.4f, 0.1f, 0.3f}}}) {
    const Rgb3 s = color_to_srgb(c);
    const auto byte = [](float v) { return std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    EXPECT_EQ(color_text(pdf_color(c, true)), "rgb(" + std::to_string(byte(s[0])) + "," +
                                                  std::to_string(byte(s[1])) + "," +
                                                  std::to_string(byte(s[2])) + ")");
  }
}

std::string swatch_text(const PdfExportContext& ctx, std::string_view name, double tint) {
  auto c = pdf_swatch_color(ctx, name, tint);
  return c ? color_text(*c) : "none";
}

TEST(PdfSwatchColor, ResolvesEveryKindOfSwatch) {
  ExportFixture f;
  struct Case {
    std::string swatch;
    double tint;
    std::string expected;
  };
  const Case cases[] = {
      {"Red", 1, "rgb(255,0,0)"},
      {"Red", 0.5, "rgb(255,128,128)"},
      {"Half Red", 1, "rgb(255,128,128)"},
      {"Half Red", 0.5, "rgb(255,191,191)"},
      {"Cyan", 0.5, "cmyk(128,0,0,0)"},
      {"Gray", 1, "gray(191)"},
      {"[Black]", 1, "cmyk(0,0,0,255)"},
      {"[Registration]", 0.5, "reg(128)"},
      {"[Registration]", 3, "reg(255)"},
      {"[Paper]", 1, "cmyk(0,0,0,0)"},
      {"Spot A", 0.5, "sep(Spot A,cmyk(0,255,0,0),128)"},
      {"Linear", 1, "rgb(255,0,0)"},  // its first stop
      {"[None]", 1, "none"},
      {"Missing", 1, "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(swatch_text(f.ctx, c.swatch, c.tint), c.expected) << c.swatch;
}

TEST(PdfSwatchColor, SpotInksFollowAliasesAndProcessSettings) {
  ExportFixture f;
  f.doc.inks.aliases = {{"Spot A", "Spot B"}};
  EXPECT_EQ(swatch_text(f.ctx, "Spot A", 0.5), "sep(Spot B,cmyk(0,0,255,0),128)");
  f.doc.inks.aliases = {{"Spot A", "Not a swatch"}};
  EXPECT_EQ(swatch_text(f.ctx, "Spot A", 1), "sep(Spot A,cmyk(0,255,0,0),255)");
  f.doc.inks.aliases = {{"Spot A", "Spot B"}};
  f.doc.inks.allToProcess = true;
  EXPECT_EQ(swatch_text(f.ctx, "Spot A", 0.5), "cmyk(0,0,128,0)");
  f.doc.inks = {};
  f.doc.inks.toProcess = {"Spot A"};
  EXPECT_EQ(swatch_text(f.ctx, "Spot A", 0.5), "cmyk(0,128,0,0)");
  EXPECT_EQ(swatch_text(f.ctx, "Spot B", 1), "sep(Spot B,cmyk(0,0,255,0),255)");
  // A tint swatch of a spot colour is the separation at the product of tints.
  f.doc.swatches.push_back(test::tint_swatch("Quarter A", "Spot A", 0.5f));
  f.doc.inks = {};
  EXPECT_EQ(swatch_text(f.ctx, "Quarter A", 0.5), "sep(Spot A,cmyk(0,255,0,0),64)");
}

TEST(PdfSwatchColor, PaperIsWhiteInkOnlyForPrint) {
  ExportFixture f;
  for (Swatch& s : f.doc.swatches)
    if (s.name == "[Paper]") s.value = SwatchPaper{Rgb{1, 0.6f, 0.8f}};
  EXPECT_EQ(swatch_text(f.ctx, "[Paper]", 1), "cmyk(0,0,0,0)");
  f.doc.settings.intent = Intent::Web;
  EXPECT_EQ(swatch_text(f.ctx, "[Paper]", 1), "rgb(255,153,204)");
  f.options.standard = PdfStandard::PdfX4;
  f.refresh();
  EXPECT_EQ(swatch_text(f.ctx, "[Paper]", 1), "cmyk(0,0,0,0)");
  // No device CMYK in PDF/A.
  f.doc.settings.intent = Intent::Print;
  f.options.standard = PdfStandard::PdfA2b;
  f.refresh();
  EXPECT_EQ(swatch_text(f.ctx, "[Paper]", 1), "rgb(255,255,255)");
}

TEST(PdfSwatchColor, PdfAWritesSpotAlternatesInRgb) {
  ExportFixture f;
  f.options.standard = PdfStandard::PdfA2b;
  f.refresh();
  const auto c = pdf_swatch_color(f.ctx, "Spot A", 1);
  ASSERT_TRUE(c && std::holds_alternative<SeparationColor>(*c));
  EXPECT_EQ(std::get<SeparationColor>(*c).alternate.space, DeviceColor::Space::Rgb);
  EXPECT_EQ(swatch_text(f.ctx, "Cyan", 1).substr(0, 4), "rgb(");
}

TEST(PdfSwatchColor, LongTintChainsAreLeftToTheGeneralResolver) {
  ExportFixture f;
  // n tint swatches at 1 in a row, ending on the spot colour.
  auto chain = [&](int n) {
    std::string base = "Spot A";
    for (int i = 0; i < n; ++i) {
      std::string name = "T" + std::to_string(n) + "-" + std::to_string(i);
      f.doc.swatches.push_back(test::tint_swatch(name, base, 1));
      base = name;
    }
    return base;
  };
  EXPECT_EQ(swatch_text(f.ctx, chain(7), 1), "sep(Spot A,cmyk(0,255,0,0),255)");
  EXPECT_EQ(swatch_text(f.ctx, chain(8), 1), "cmyk(0,255,0,0)");
  // A loop gives nothing.
  f.doc.swatches.push_back(test::tint_swatch("Loop 1", "Loop 2", 1));
  f.doc.swatches.push_back(test::tint_swatch("Loop 2", "Loop 1", 1));
  EXPECT_EQ(swatch_text(f.ctx, "Loop 1", 1), "none");
}

std::string path_text(const std::optional<Path>& p) {
  if (!p) return "none";
  std::string s;
  std::size_t i = 0;
  for (Path::Verb v : p->verbs) {
    const auto pt = [&] {
      const auto& q = p->points[i++];
      return test::num(q[0]) + "," + test::num(q[1]);
    };
    switch (v) {
      case Path::Verb::Move:
        s += "M" + pt() + " ";
        break;
      case Path::Verb::Line:
        s += "L" + pt() + " ";
        break;
      case Path::Verb::Cubic: {
        s += "C" + pt() + " ";
        s += pt() + " ";
        s += pt() + " ";
        break;
      }
      case Path::Verb::Close:
        s += "Z ";
        break;
    }
  }
  if (!s.empty()) s.pop_back();
  return s;
}

TEST(ToPdfPath, KeepsOnlyWhatDraws) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    BezPath elements;
    std::string expected;
  };
  const Case cases[] = {
      {"empty", {}, "none"},
      {"lone move", {MoveTo{{1, 1}}}, "none"},
      {"move and close", {MoveTo{{1, 1}}, ClosePath{}}, "none"},
      {"line", {MoveTo{{0, 0}}, LineTo{{10, 5}}}, "M0,0 L10,5"},
      {"second move replaces the first", {MoveTo{{0, 0}}, MoveTo{{2, 2}}, LineTo{{10, 5}}}, "M2,2 L10,5"},
      {"double close",
       {MoveTo{{0, 0}}, LineTo{{10, 0}}, LineTo{{10, 10}}, ClosePath{}, ClosePath{}},
       "M0,0 L10,0 L10,10 Z"},
      {"trailing move", {MoveTo{{0, 0}}, LineTo{{10, 0}}, MoveTo{{5, 5}}}, "M0,0 L10,0"},
      {"quadratic raised", {MoveTo{{0, 0}}, QuadTo{{3, 3}, {6, 0}}}, "M0,0 C2,2 4,2 6,0"},
      {"cubic", {MoveTo{{0, 0}}, CurveTo{{1, 2}, {3, 4}, {5, 6}}}, "M0,0 C1,2 3,4 5,6"},
      {"not a number", {MoveTo{{0, 0}}, LineTo{{nan, 1}}}, "none"},
      {"beyond single precision", {MoveTo{{0, 0}}, LineTo{{1e39, 1}}}, "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(path_text(to_pdf_path(c.elements)), c.expected) << c.name;
}

}  // namespace
}  // namespace pm::pdf
