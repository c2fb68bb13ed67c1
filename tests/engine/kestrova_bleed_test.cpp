// Bleed on every page, the background refresh after edits, printer
// templates read from a PDF, and the folded notebook.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "engine/args.h"
#include "engine/kestrova/bleed_background.h"
#include "engine/kestrova/template_builders.h"
#include "geom/shapes.h"
#include "kestrova_fixtures.h"
#include "support/classic_pdf.h"

namespace pm {
namespace {

using json::Value;
using test::obj;

// A PDF of one page with the given page dictionary entries (boxes).
std::string bleed_test_pdf(const std::string& boxes) {
  const std::vector<std::string> objects = {"<</Type/Catalog/Pages 2 0 R>>",
                                            "<</Type/Pages/Kids[3 0 R]/Count 1>>",
                                            "<</Type/Page/Parent 2 0 R" + boxes + ">>"};
  return test::classic_pdf(objects);
}

std::string pt(double mm) { return std::to_string(mm * 72 / 25.4); }

class KestrovaBleed : public test::KestrovaTest {
 protected:
  // A single-sided A4 page without bleed, with rectangles at (x, y, w, h) mm.
  void a4_with(std::vector<std::array<double, 4>> rects) {
    open_template("vierge", obj({{"bleed", Value(0.0)}, {"layout", Value(false)}}));
    Document d = doc();
    for (const auto& r : rects) {
      Item item = new_item(
          issue_id(d), d.layers.front().id, Shape::Rectangle,
          rect_path({r[0] * kMmToPt, r[1] * kMmToPt, (r[0] + r[2]) * kMmToPt, (r[1] + r[3]) * kMmToPt}));
      ASSERT_TRUE(insert_item(d, SpreadList::Doc, 0, std::move(item)).has_value());
    }
    engine_.active_slot()->document = share(std::move(d));
  }
  Rect bounds(std::size_t i) const { return item_bounds(*doc().spreads[0]->items[i]); }
};

TEST_F(KestrovaBleed, ExtendsWhatTouchesTheTrim) {
  a4_with({{0, 0, 210, 297}, {0.4, 50, 20, 20}, {0.6, 100, 20, 20}});
  Value report = ok("kestrova.applyBleed", obj({{"bleed", Value(3.0)}}));
  EXPECT_EQ(doc().settings.bleed[0], 8.503937007874017);
  EXPECT_EQ(report["bleed"], Value(json::Array{Value(3.0), Value(3.0), Value(3.0), Value(3.0)}));
  EXPECT_EQ(report["extended"].as_u64(), 2u);
  const Rect full = bounds(0);
  EXPECT_NEAR((full.x1 - full.x0) / kMmToPt, 216, 1e-9);
  EXPECT_NEAR((full.y1 - full.y0) / kMmToPt, 303, 1e-9);
  EXPECT_NEAR(bounds(1).x0 / kMmToPt, -3, 1e-9);
  EXPECT_NEAR(bounds(2).x0 / kMmToPt, 0.6, 1e-9);
  EXPECT_EQ(report["gaps"], Value(json::Array{}));
  ASSERT_EQ(engine_.active_slot()->undo.size(), 1u);
  EXPECT_EQ(engine_.active_slot()->undo.back().label, "Apply Bleed to Every Page");

  struct Bad {
    Value args;
    std::string message;
  } bad[] = {
      {obj({{"bleed", Value(20.5)}}), "`bleed` must be between 0 and 20"},
      {obj({{"bleed", Value(json::Array{Value(3.0), Value(3.0), Value(3.0)})}}),
       "`bleed` must be a number or [top, bottom, inside, outside], 0–20 mm"},
      {obj({{"background", Value("Nope")}}), "unknown swatch `Nope`"},
      {obj({{"tolerance", Value(6.0)}}), "`tolerance` must be between 0 and 5"},
  };
  for (const Bad& b : bad)
    EXPECT_EQ(error("kestrova.applyBleed", b.args),
              "invalid parameters for `kestrova.applyBleed`: " + b.message);
}

TEST_F(KestrovaBleed, ReportsLowResolutionAndTextNearTheTrim) {
  a4_with({});
  Document d = doc();
  Asset asset;
  asset.id = issue_id(d);
  asset.name = "scan.png";
  asset.mime = "image/png";
  asset.pixels = std::pair<std::uint32_t, std::uint32_t>{1000, 500};
  d.assets.insert_or_assign(asset.id, share(asset));
  const double w = 100 * kMmToPt;
  Item frame = new_item(issue_id(d), d.layers.front().id, Shape::Rectangle,
                        rect_path({100, 100, 100 + w, 100 + w / 2}));
  Graphic g;
  g.asset = asset.id;
  g.size = {1000, 500};
  g.xf = {w / 1000, 0, 0, w / 1000, 100, 100};
  frame.content = g;
  ASSERT_TRUE(insert_item(d, SpreadList::Doc, 0, std::move(frame)).has_value());
  ASSERT_TRUE(
      new_text_frame(d, SpreadList::Doc, 0, {3 * kMmToPt, 400, 300, 500}, std::nullopt, "x", ParaFormat{})
          .has_value());
  engine_.active_slot()->document = share(std::move(d));
  Value report = ok("kestrova.applyBleed");
  EXPECT_EQ(report["lowResolution"], Value(json::Array{Value("1")}));
  EXPECT_EQ(report["textNearTrim"], Value(json::Array{Value("1")}));
  EXPECT_EQ(ok("kestrova.applyBleed", obj({{"safe", Value(0.0)}, {"minPpi", Value(200.0)}}))["textNearTrim"],
            Value(json::Array{}));
}

TEST_F(KestrovaBleed, BackgroundFollowsThePages) {
  a4_with({});
  Value report = ok("kestrova.applyBleed", obj({{"background", Value("black")}}));
  EXPECT_EQ(report["backgrounds"].as_u64(), 1u);
  EXPECT_EQ(doc().layers.back().name, "Fond perdu");
  const std::size_t undo = engine_.active_slot()->undo.size();
  ok("layout.pages.insert", obj({{"count", Value(std::uint64_t{1})}}));
  EXPECT_EQ(engine_.active_slot()->undo.size(), undo + 1);
  std::size_t backgrounds = 0;
  for (const auto& spread : doc().spreads)
    for (const auto& item : spread->items)
      if (item->label == kBleedBackgroundLabel) {
        ++backgrounds;
        EXPECT_EQ(item->fill.swatch, "KV Noir RVB 0 0 0");
        EXPECT_TRUE(item->locked);
        EXPECT_NEAR(item_bounds(*item).x1 - item_bounds(*item).x0, (210 + 6) * kMmToPt, 1e-6);
      }
  EXPECT_EQ(backgrounds, 2u);
  // Undo takes back the page and its rectangle together.
  ok("edit.undo");
  EXPECT_EQ(document_page_count(doc()), 1u);

  // A document without background rectangles is left exactly as it is.
  Document plain = doc();
  EXPECT_FALSE(*refresh_bleed_background(plain));  // the rectangle above already fits
  ok("kestrova.applyBleed", obj({{"background", Value("none")}}));
  Document none = doc();
  EXPECT_FALSE(*refresh_bleed_background(none));
}

TEST_F(KestrovaBleed, PrinterTemplates) {
  const std::string media = "/MediaBox[0 0 " + pt(216) + " " + pt(303) + "]";
  write("trim.pdf",
        bleed_test_pdf(media + "/TrimBox[" + pt(3) + " " + pt(3) + " " + pt(213) + " " + pt(300) + "]"));
  write("plain.pdf", bleed_test_pdf(media));
  write("notes.txt", "hello");
  write("junk.pdf", "%PDF and nothing more");
  open_template("vierge", obj({{"layout", Value(false)}}));
  Value measured = ok("kestrova.printerTemplate", obj({{"path", Value(path("trim.pdf"))}}));
  EXPECT_EQ(measured["trimWidth"].as_f64(), 210.0);
  EXPECT_EQ(measured["trimHeight"].as_f64(), 297.0);
  EXPECT_EQ(measured["bleed"], Value(json::Array{Value(3.0), Value(3.0), Value(3.0), Value(3.0)}));
  EXPECT_EQ(measured["source"].as_string(), "trimBox");
  EXPECT_TRUE(measured["warning"].is_null());
  EXPECT_NEAR(doc().settings.bleed[0], 3 * kMmToPt, 1e-9);
  std::size_t guides = 0;
  for (const auto& item : doc().spreads[0]->items) guides += item->label == kPrinterTemplateLabel;
  EXPECT_EQ(guides, 1u);
  EXPECT_EQ(doc().layers.front().name, "Gabarit imprimeur (non imprimé)");

  const std::string prefix = "invalid parameters for `kestrova.printerTemplate`: ";
  EXPECT_EQ(
      error("kestrova.printerTemplate", obj({{"path", Value(path("plain.pdf"))}})),
      prefix +
          "this PDF doesn't say its trim size (no TrimBox): give trimWidth and trimHeight (mm); the page "
          "is 216.0 × 303.0 mm");
  Value given = ok("kestrova.printerTemplate", obj({{"path", Value(path("plain.pdf"))},
                                                    {"trimWidth", Value(210.0)},
                                                    {"trimHeight", Value(297.0)},
                                                    {"apply", Value(false)}}));
  EXPECT_EQ(given["source"].as_string(), "given");
  EXPECT_EQ(given["bleed"], Value(json::Array{Value(3.0), Value(3.0), Value(3.0), Value(3.0)}));
  EXPECT_EQ(error("kestrova.printerTemplate", obj({{"path", Value(path("notes.txt"))}})),
            prefix + "the printer template must be a PDF");
  EXPECT_EQ(error("kestrova.printerTemplate", obj({{"path", Value(path("junk.pdf"))}})),
            prefix + "the PDF has 0 page(s)");
  EXPECT_EQ(error("kestrova.printerTemplate",
                  obj({{"path", Value(path("trim.pdf"))}, {"page", Value(std::uint64_t{2})}})),
            prefix + "the PDF has 1 page(s)");
  const std::string fifo = path("pipe.pdf");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_NE(error("kestrova.printerTemplate", obj({{"path", Value(fifo)}})).find(fifo + ": "),
            std::string::npos);
}

// The output of a command run on a file, empty when it fails.
std::string bleed_test_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    if (::pclose(pipe) != 0) out.clear();
  }
  return out;
}

// (x, y) of each word of the page that is a page number 1 to 8.
std::map<std::string, std::pair<double, double>> folded_numbers(const std::string& bbox_html, int page) {
  std::map<std::string, std::pair<double, double>> out;
  std::size_t at = 0;
  for (int p = 0; p < page; ++p) at = bbox_html.find("<page", at + 1);
  const std::size_t end = std::min(bbox_html.find("</page>", at), bbox_html.size());
  while ((at = bbox_html.find("<word xMin=\"", at)) < end) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    char word[64] = {};
    if (std::sscanf(bbox_html.c_str() + at,
                    "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%63[^<]", &x0, &y0, &x1, &y1,
                    word) == 5 &&
        std::string(word).size() == 1 && word[0] >= '1' && word[0] <= '8')
      out[word] = {(x0 + x1) / 2, (y0 + y1) / 2};
    ++at;
  }
  return out;
}

TEST_F(KestrovaBleed, FoldedNotebookAsPdfToolsReadIt) {
  ok("kestrova.foldedTest", obj({{"path", Value(path("fold.pdf"))}}));
  const std::string info = bleed_test_output("pdfinfo '" + path("fold.pdf") + "' 2>/dev/null");
  if (info.empty()) GTEST_SKIP() << "pdfinfo is not installed";
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("841.89 x 595.276 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Test carnet plié"), std::string::npos) << info;
  EXPECT_FALSE(bleed_test_output("qpdf --check '" + path("fold.pdf") + "' 2>&1").empty());
  const std::string bbox = bleed_test_output("pdftotext -bbox '" + path("fold.pdf") + "' - 2>/dev/null");
  // Each strip shows its left and right page side by side; the first strip
  // stands above the second.
  auto check = [&](int page, const char* tl, const char* tr, const char* bl, const char* br) {
    auto n = folded_numbers(bbox, page);
    ASSERT_EQ(n.size(), 4u) << page;
    EXPECT_LT(n[tl].first, n[tr].first) << page;
    EXPECT_LT(n[bl].first, n[br].first) << page;
    EXPECT_LT(n[tl].second, n[bl].second) << page;
    EXPECT_NEAR(n[tl].second, n[tr].second, 1) << page;
  };
  check(1, "8", "1", "6", "3");
  check(2, "2", "7", "4", "5");
}

TEST_F(KestrovaBleed, FoldedNotebook) {
  Value test = ok("kestrova.foldedTest");
  EXPECT_EQ(test["sheets"].as_u64(), 2u);
  const std::string pdf = base64_decode(test["base64"].as_string());
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_EQ(test["bytes"].as_u64(), pdf.size());
  Value written = ok("kestrova.foldedTest", obj({{"path", Value(path("test.pdf"))}, {"lang", Value("")}}));
  EXPECT_EQ(written["path"].as_string(), path("test.pdf"));
  EXPECT_TRUE(engine_.docs.empty());
  open_template("carnet");
  EXPECT_EQ(ok("file.exportFolded")["sheets"].as_u64(), 4u);
}

}  // namespace
}  // namespace pm
