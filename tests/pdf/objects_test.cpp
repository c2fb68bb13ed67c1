#include "pdf/objects.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "pdf_file_fixture.h"

namespace pm::pdf {
namespace {

struct LexCase {
  std::string input;
  std::string expected;
};

TEST(PdfLexical, LiteralStrings) {
  const LexCase cases[] = {
      {"", "()"},
      {"plain text", "(plain text)"},
      {"a(b)c\\d", "(a\\(b\\)c\\\\d)"},
      {"line\nbreak\t", "(line\\012break\\011)"},
      {std::string("nul\0x", 5), "(nul\\000x)"},
      {"\xC3\xA9", "(\\303\\251)"},
      {"~\x7F", "(~\\177)"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdf_literal_string(c.input), c.expected) << c.input;
}

TEST(PdfLexical, TextStrings) {
  const LexCase cases[] = {
      {"Title", "(Title)"},
      {"a (b)", "(a \\(b\\))"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       "<FEFF0047007200FC00DF0065>"},
      {"\xF0\x9F\x98\x80", "<FEFFD83DDE00>"},  // outside the BMP: a surrogate pair
      {"tab\t", "<FEFF0074006100620009>"},
      {"bad\xFF", "<FEFF006200610064FFFD>"},  // broken UTF-8 keeps a replacement
  };
  for (const auto& c : cases) EXPECT_EQ(pdf_text_string(c.input), c.expected) << c.input;
}

TEST(PdfLexical, Names) {
  const LexCase cases[] = {
      {"Type", "/Type"},
      {"PANTONE 185 C", "/PANTONE#20185#20C"},
      {"a#b", "/a#23b"},
      {"x/y(z)", "/x#2Fy#28z#29"},
      {"<>[]{}%", "/#3C#3E#5B#5D#7B#7D#25"},
      {"\xC3\xA9", "/#C3#A9"},
      {"", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdf_name(c.input), c.expected) << c.input;
}

TEST(PdfLexical, Numbers) {
  struct NumCase {
    double v;
    std::string expected;
  };
  const NumCase cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-12.5, "-12.5"},
      {0.1, "0.1"},
      {612, "612"},
      {1.0 / 3.0, "0.33333334"},
      {123456789, "123456792"},  // never an exponent
      // Beyond 32-bit integers readers refuse the literal: clamped.
      {1e20, "2147483520"},
      {-1e30, "-2147483520"},
      {3e9, "2147483520"},
      {2147483520, "2147483520"},
      {1e-7, "0.0000001"},
      {std::nan(""), "0"},
      {INFINITY, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdf_number(c.v), c.expected) << c.v;
  EXPECT_EQ(pdf_ref(17), "17 0 R");
}

// The float conversion pdf_number stands for, without its short cut for
// whole numbers and thousandths.
std::string float_text(double v) {
  if (!std::isfinite(v)) return "0";
  const auto f = static_cast<float>(std::clamp(v, -2147483520.0, 2147483520.0));
  if (f == 0) return "0";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

TEST(PdfLexical, NumbersAreTheFloatConversionsText) {
  // Thousandths and the floats either side of them up to past the short
  // cut's end, fractions of 255 (colours), then a spread of magnitudes.
  std::vector<double> vs;
  for (std::int64_t k = -9'000'000; k <= 9'000'000; k += (k > -20000 && k < 20000) ? 1 : 331) {
    const float f = static_cast<float>(double(k) / 1000.0);
    for (float g : {f, std::nextafter(f, INFINITY), std::nextafter(f, -INFINITY)}) vs.push_back(g);
    vs.push_back(double(k) / 1000.0 + 1e-9);
  }
  for (int c = 0; c < 256; ++c) vs.push_back(c / 255.0);
  std::uint64_t seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const double mantissa = double(seed >> 11) / double(1ULL << 53);
    vs.push_back((seed & 1 ? -1 : 1) * mantissa * std::pow(10.0, int((seed >> 3) % 16) - 8));
  }
  std::size_t wrong = 0;
  for (double v : vs)
    if (pdf_number(v) != float_text(v) && wrong++ < 5)
      ADD_FAILURE() << v << ": " << pdf_number(v) << " against " << float_text(v);
  EXPECT_EQ(wrong, 0u);
}

TEST(PdfLexical, ThousandthsAreWrittenAsTheFloatConversionWritesThem) {
  // Every value near zero, then a stride across the whole range the short
  // form covers and past its end, where the float conversion takes over.
  std::vector<std::int64_t> ks;
  for (std::int64_t k = -30000; k <= 30000; ++k) ks.push_back(k);
  for (std::int64_t k = -8'100'000; k <= 8'100'000; k += 997) ks.push_back(k);
  for (std::int64_t k : {7'999'999LL, -7'999'999LL, 8'000'000LL, 8'000'001LL, 123'456'789'012LL})
    ks.push_back(k);
  std::size_t wrong = 0;
  for (std::int64_t k : ks) {
    std::string out = "x";
    append_pdf_thousandths(out, double(k));
    if (out != "x" + float_text(double(k) / 1000.0) && wrong++ < 5)
      ADD_FAILURE() << k << ": " << out << " against " << float_text(double(k) / 1000.0);
  }
  EXPECT_EQ(wrong, 0u);
  for (double v : {std::nan(""), double(INFINITY)}) {
    std::string out;
    append_pdf_thousandths(out, v);
    EXPECT_EQ(out, pdf_number(v));
  }
}

TEST(PdfLexical, DeflateRoundTrips) {
  std::string data;
  for (int i = 0; i < 1000; ++i) data += "0 0 m 10 10 l S\n";
  std::string packed = deflate_bytes(data);
  ASSERT_LT(packed.size(), data.size() / 10);
  std::string back(data.size(), '\0');
  uLongf len = static_cast<uLongf>(back.size());
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &len,
                       reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size())),
            Z_OK);
  EXPECT_EQ(back, data);
}

// The offset each xref entry gives must point at "n 0 obj".
void expect_xref_matches(const std::string& file) {
  auto xref = file.rfind("\nxref\n");
  ASSERT_NE(xref, std::string::npos);
  auto startxref = file.rfind("startxref\n");
  EXPECT_EQ(std::stoul(file.substr(startxref + 10)), xref + 1);
  std::size_t pos = file.find('\n', xref + 6) + 1;  // after "0 n"
  std::size_t count = std::stoul(file.substr(xref + 8));
  ASSERT_EQ(file.substr(pos, 20), "0000000000 65535 f \n");
  for (std::size_t n = 1; n < count; ++n) {
    std::string entry = file.substr(pos + 20 * n, 20);
    ASSERT_EQ(entry.substr(10), " 00000 n \n");
    std::size_t off = std::stoul(entry.substr(0, 10));
    EXPECT_EQ(file.substr(off, std::to_string(n).size() + 6), std::to_string(n) + " 0 obj") << n;
  }
}

TEST(ObjectWriter, WritesClassicFile) {
  ObjectWriter w(true);
  std::uint32_t catalog = w.reserve(), pages = w.reserve(), page = w.reserve(), content = w.reserve(),
                info = w.reserve();
  EXPECT_EQ(catalog, 1u);
  EXPECT_EQ(info, 5u);
  // Put out of order: the file is still laid out by number.
  w.put_stream(content, "", "0 0 m 100 100 l S");
  w.put(page, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 4 0 R/Resources<<>>>>");
  w.put(pages, "<</Type/Pages/Kids[3 0 R]/Count 1>>");
  w.put(catalog, "<</Type/Catalog/Pages 2 0 R>>");
  w.put(info, "<</Producer (test)>>");
  auto bytes = w.write_file("1.7", catalog, info, "");
  ASSERT_TRUE(bytes) << bytes.error().message;
  std::string file = test::text_of(*bytes);
  EXPECT_EQ(file.substr(0, 15), "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  EXPECT_LT(file.find("1 0 obj"), file.find("2 0 obj"));
  EXPECT_NE(file.find("/Filter/FlateDecode"), std::string::npos);
  EXPECT_NE(file.find("trailer\n<</Size 6/Root 1 0 R/Info 5 0 R/ID[<"), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - 6), "%%EOF\n");
  expect_xref_matches(file);
  EXPECT_FALSE(w.write_file("1.7", catalog, info, ""));  // the objects were handed over
  if (auto judge = test::qpdf_check(*bytes)) {
    EXPECT_EQ(judge->status, 0) << judge->output;
  }
}

TEST(ObjectWriter, StreamsAndTrailerOptions) {
  ObjectWriter w(false);
  auto a = w.reserve(), b = w.reserve(), c = w.reserve();
  w.put(a, "<</Type/Catalog>>");
  w.put_stream(b, "/Subtype/XML", "<x/>");
  w.put_encoded_stream(c, "/Width 1", "/DCTDecode", "JPEGDATA");
  auto bytes = w.write_file("1.4", a, 0, "/ID[<00><00>]");
  ASSERT_TRUE(bytes);
  std::string file = test::text_of(*bytes);
  // Compression off: the data stays as it is.
  EXPECT_NE(file.find("<</Subtype/XML/Length 4>>\nstream\n<x/>\nendstream"), std::string::npos);
  EXPECT_NE(file.find("<</Width 1/Length 8/Filter/DCTDecode>>\nstream\nJPEGDATA\nendstream"),
            std::string::npos);
  // The caller's identifier replaces ours; no /Info without an object.
  EXPECT_NE(file.find("<</Size 4/Root 1 0 R/ID[<00><00>]>>"), std::string::npos);
  expect_xref_matches(file);
}

TEST(ObjectWriter, FailsOnObjectNeverWritten) {
  ObjectWriter w(true);
  auto a = w.reserve();
  w.reserve();
  w.put(a, "<</Type/Catalog>>");
  auto bytes = w.write_file("1.7", a, 0, "");
  ASSERT_FALSE(bytes);
  EXPECT_NE(bytes.error().message.find("object 2"), std::string::npos);
}

TEST(ObjectWriter, ReservesFromManyThreads) {
  ObjectWriter w(true);
  std::vector<std::thread> threads;
  std::vector<std::vector<std::uint32_t>> got(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        auto n = w.reserve();
        got[t].push_back(n);
        w.put(n, "null");
      }
    });
  for (auto& t : threads) t.join();
  std::vector<bool> seen(2001);
  for (const auto& g : got)
    for (auto n : g) {
      ASSERT_GE(n, 1u);
      ASSERT_LE(n, 2000u);
      EXPECT_FALSE(seen[n]);
      seen[n] = true;
    }
  EXPECT_TRUE(w.write_file("1.7", 1, 0, ""));
}

}  // namespace
}  // namespace pm::pdf
