// The folded notebook: strips, their order, labels and marks.

#include <gtest/gtest.h>

#include <regex>

#include "compose/compose_cache.h"
#include "export_fixtures.h"
#include "pdf/booklet.h"
#include "pdf_file_fixture.h"

namespace pm::pdf::test {
namespace {

using Pair = std::pair<int, int>;

Pair numbered(const SheetSide& s) {
  const auto n = [](const std::optional<std::size_t>& v) { return v ? static_cast<int>(*v) + 1 : 0; };
  return {n(s.left), n(s.right)};
}

TEST(FoldedNotebook, Imposition) {
  struct Case {
    std::size_t pages;
    std::vector<std::pair<Pair, Pair>> strips;  // front, back
  };
  const Case cases[] = {
      {8, {{{8, 1}, {2, 7}}, {{6, 3}, {4, 5}}}},
      {5, {{{0, 1}, {2, 0}}, {{0, 3}, {4, 5}}}},
      {3, {{{0, 1}, {2, 3}}}},
      {0, {{{0, 0}, {0, 0}}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<Pair, Pair>> got;
    for (const FoldedStrip& s : folded_imposition(c.pages))
      got.emplace_back(numbered(s.front), numbered(s.back));
    EXPECT_EQ(got, c.strips) << c.pages;
  }
  const auto sixteen = folded_imposition(16);
  ASSERT_EQ(sixteen.size(), 4u);
  EXPECT_EQ(numbered(sixteen[0].front), (Pair{16, 1}));
  EXPECT_EQ(numbered(sixteen[3].back), (Pair{8, 9}));
  EXPECT_EQ(folded_imposition(12).size(), 3u);
}

// The words of each page, through pdftotext; none without the program.
std::optional<std::vector<std::string>> page_texts(const Bytes& bytes, std::size_t pages) {
  std::vector<std::string> out;
  for (std::size_t p = 1; p <= pages; ++p) {
    const auto r =
        run_judge("pdftotext", "-f " + std::to_string(p) + " -l " + std::to_string(p) + " -raw {} -", bytes);
    if (!r) return std::nullopt;
    out.push_back(r->output);
  }
  return out;
}

TEST(FoldedNotebook, SheetsCarryLabelledStrips) {
  Document doc = pages_document(8, 148.5, 210);
  ComposeCache cache;
  FoldedOptions o;
  auto r = export_folded_test(doc, cache, o);
  ASSERT_TRUE(r.has_value()) << r.error().message();
  EXPECT_EQ(r->pages, 2u);
  if (const auto info = run_judge("pdfinfo", "{}", r->bytes)) {
    EXPECT_TRUE(has_line(info->output, "Page size: +297 x 420 pts")) << info->output;
    EXPECT_TRUE(has_line(info->output, "Creator: +Kestrova Dive Ridider")) << info->output;
  }
  if (const auto check = qpdf_check(r->bytes)) {
    EXPECT_EQ(check->status, 0) << check->output;
  }
  const auto texts = page_texts(r->bytes, 2);
  if (!texts) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_NE((*texts)[0].find("strip 1/2 \u00b7 front"), std::string::npos) << (*texts)[0];
  EXPECT_NE((*texts)[0].find("strip 2/2 \u00b7 front"), std::string::npos) << (*texts)[0];
  EXPECT_NE((*texts)[1].find("strip 1/2 \u00b7 back"), std::string::npos) << (*texts)[1];

  o.stripLabel = "bande {n}/{count} \u00b7 {side}";
  o.front = "recto";
  o.back = "verso";
  r = export_folded_test(doc, cache, o);
  const auto french = page_texts(r->bytes, 2);
  EXPECT_NE((*french)[0].find("bande 1/2 \u00b7 recto"), std::string::npos) << (*french)[0];
  EXPECT_NE((*french)[1].find("bande 2/2 \u00b7 verso"), std::string::npos) << (*french)[1];

  // Twelve pages: three strips, the last sheet's lower strip unlabelled.
  r = export_folded_test(pages_document(12, 148.5, 210), cache, FoldedOptions{});
  EXPECT_EQ(r->pages, 4u);
  const auto twelve = page_texts(r->bytes, 4);
  EXPECT_NE((*twelve)[2].find("strip 3/3"), std::string::npos);
  EXPECT_EQ((*twelve)[2].find("strip 4/3"), std::string::npos);
}

// The position of the first strip label on page `page`, from pdftotext's
// word boxes (x and y of the top-left corner, y down).
std::optional<std::pair<double, double>> label_position(const Bytes& bytes, int page) {
  const auto r = run_judge(
      "pdftotext", "-f " + std::to_string(page) + " -l " + std::to_string(page) + " -bbox {} -", bytes);
  if (!r) return std::nullopt;
  std::smatch m;
  const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>1/2</word>");
  if (!std::regex_search(r->output, m, word)) return std::pair{-1.0, -1.0};
  return std::pair{std::stod(m[1]), std::stod(m[2])};
}

TEST(FoldedNotebook, FlipTurnsTheBackSides) {
  const Document doc = pages_document(8, 148.5, 210);
  ComposeCache cache;
  FoldedOptions o;
  auto plain = export_folded_test(doc, cache, o);
  o.flip = true;
  auto flipped = export_folded_test(doc, cache, o);
  const auto front = label_position(plain->bytes, 1);
  if (!front) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_EQ(label_position(flipped->bytes, 1), front);  // the front side unchanged
  const auto back = label_position(plain->bytes, 2);
  const auto turned = label_position(flipped->bytes, 2);
  ASSERT_TRUE(back && turned);
  // Unturned: right half, just above the middle line; turned: left half, below it.
  EXPECT_GT(back->first, 148.5);
  EXPECT_LT(back->second, 210);
  EXPECT_LT(turned->first, 148.5);
  EXPECT_GT(turned->second, 210 - 8);
}

TEST(FoldedNotebook, NothingToFold) {
  Document doc = pages_document(1);
  doc.spreads.clear();
  ComposeCache cache;
  EXPECT_EQ(export_folded_test(doc, cache, {}).error().message(), "nothing to export (no pages selected)");
}

}  // namespace
}  // namespace pm::pdf::test
