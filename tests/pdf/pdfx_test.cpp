#include <gtest/gtest.h>

#include "color/cms/generic_cmyk.h"
#include "pdf/finish.h"
#include "pdf/objects.h"
#include "pdf_file_fixture.h"

namespace pm::pdf {
namespace {

using test::stream_body;
using test::TestPdf;
using test::text_of;

constexpr std::string_view kIntent =
    "<</Type/OutputIntent/S/GTS_PDFX/OutputConditionIdentifier(Custom)"
    "/OutputCondition(Pressmere Generic CMYK \\(SWOP-like\\))/Info(Pressmere Generic CMYK \\(SWOP-like\\))"
    "/RegistryName(http://www.color.org)/DestOutputProfile ";

constexpr std::string_view kPacket =
    "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\"/>"
    "</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";

TestPdf one_page_pdf() {
  TestPdf pdf;
  pdf.add("<</Type/Catalog/Pages 2 0 R>>");
  pdf.add("<</Type/Pages/Kids[3 0 R]/Count 1>>");
  pdf.add("<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]/TrimBox[0 0 10 10]/Contents 4 0 R>>");
  pdf.add(stream_body("", "0 0 0 1 k 0 0 10 10 re f"));
  return pdf;
}

std::string xref_entry(std::size_t num, std::size_t offset) {
  char line[32];
  std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", offset);
  return std::to_string(num) + " 1\n" + line;
}

TEST(PdfxOutputIntent, AppendsOneUpdateWithANewInformationDictionary) {
  for (bool final_newline : {true, false}) {
    SCOPED_TRACE(final_newline);
    TestPdf pdf = one_page_pdf();
    pdf.finalNewline = final_newline;
    std::string old = pdf.build();
    auto out = add_pdfx_output_intent(pdf.bytes(), "Zine (draft) \\ 1");
    ASSERT_TRUE(out.has_value()) << out.error().message;
    std::string text = text_of(*out);

    // The old file is kept byte for byte; exactly one line feed is added.
    ASSERT_EQ(text.substr(0, old.size()), old);
    // The profile is stored deflated: it is 81 KB as it stands.
    const std::string profile_bytes =
        deflate_bytes({reinterpret_cast<const char*>(build_generic_cmyk_profile().data()),
                       build_generic_cmyk_profile().size()});
    std::size_t at = old.size() + (final_newline ? 0 : 1);
    if (!final_newline) {
      EXPECT_EQ(text[old.size()], '\n');
    }
    std::size_t profile_at = at;
    std::string expected = "5 0 obj\n<</N 4/Filter/FlateDecode/Length " +
                           std::to_string(profile_bytes.size()) + ">>\nstream\n" + profile_bytes +
                           "\nendstream\nendobj\n";
    std::size_t intent_at = profile_at + expected.size();
    expected += "6 0 obj\n" + std::string(kIntent) + "5 0 R>>\nendobj\n";
    std::size_t catalog_at = profile_at + expected.size();
    expected += "1 0 obj\n<</Type/Catalog/Pages 2 0 R/OutputIntents[6 0 R]>>\nendobj\n";
    std::size_t info_at = profile_at + expected.size();
    expected +=
        "7 0 obj\n<</Title(Zine \\(draft\\) \\\\ 1)/GTS_PDFXVersion(PDF/X-4)/Trapped/False>>\nendobj\n";
    std::size_t xref_at = profile_at + expected.size();
    expected += "xref\n" + xref_entry(1, catalog_at) + xref_entry(5, profile_at) + xref_entry(6, intent_at) +
                xref_entry(7, info_at);
    expected += "trailer\n<</Size 8/Root 1 0 R/Info 7 0 R/Prev " + old.substr(old.rfind("startxref\n") + 10);
    expected.erase(expected.find("\n%%EOF"));
    expected += ">>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
    EXPECT_EQ(text.substr(at), expected);

    test::expect_qpdf_check_passes(*out);
    // No metadata to update: that is the one rule left.
    EXPECT_EQ(check_pdfx4(*out), std::vector<std::string>{"the XMP metadata doesn't name PDF/X-4"});
  }
}

TEST(PdfxOutputIntent, RewritesInformationAndMetadataAndSortsTheSection) {
  TestPdf pdf;
  pdf.add("<</Type/Catalog/Pages 2 0 R/Metadata 9 0 R>>");
  pdf.add("<</Type/Pages/Kids[4 0 R]/Count 1>>");
  pdf.add("<</Producer(Pressmere)>>");
  pdf.add("<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]/TrimBox[0 0 10 10]/Contents 5 0 R>>");
  pdf.add(stream_body("", "0 g 0 0 10 10 re f"));
  for (int i = 6; i <= 8; ++i) pdf.add("<<>>");
  pdf.add(stream_body("/Type/Metadata/Subtype/XML", std::string(kPacket) + "\n  "));
  pdf.add("<<>>");
  pdf.add("<<>>");
  pdf.trailerExtra = "/Info 3 0 R/ID[<0A1B><0A1C>]";
  std::string old = pdf.build();

  auto out = add_pdfx_output_intent(pdf.bytes(), "ignored");
  ASSERT_TRUE(out.has_value()) << out.error().message;
  std::string text = text_of(*out);
  std::string update = text.substr(old.size());

  EXPECT_NE(
      update.find("\n3 0 obj\n<</Producer(Pressmere)/GTS_PDFXVersion(PDF/X-4)/Trapped/False>>\nendobj\n"),
      std::string::npos);
  EXPECT_EQ(update.find("/Title"), std::string::npos);
  EXPECT_NE(
      update.find("\n1 0 obj\n<</Type/Catalog/Pages 2 0 R/Metadata 9 0 R/OutputIntents[13 0 R]>>\nendobj"),
      std::string::npos);
  std::string packet(kPacket);
  packet.insert(packet.find("</rdf:RDF>"),
                "<rdf:Description rdf:about=\"\" xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\">"
                "<pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion></rdf:Description>");
  EXPECT_NE(update.find("\n9 0 obj\n<</Type/Metadata/Subtype/XML/Length " + std::to_string(packet.size()) +
                        ">>\nstream\n" + packet + "\nendstream\nendobj\n"),
            std::string::npos);

  // Subsections by object number, not in writing order.
  std::string xref = update.substr(update.find("\nxref\n") + 6);
  std::vector<std::string> heads;
  for (std::size_t at = 0; at < xref.find("trailer"); at = xref.find('\n', xref.find('\n', at) + 1) + 1)
    heads.push_back(xref.substr(at, xref.find('\n', at) - at));
  EXPECT_EQ(heads, (std::vector<std::string>{"1 1", "3 1", "9 1", "12 1", "13 1"}));
  EXPECT_NE(update.find("trailer\n<</Size 14/Root 1 0 R/Info 3 0 R/ID[<0A1B><0A1C>]/Prev "),
            std::string::npos);

  test::expect_qpdf_check_passes(*out);
  EXPECT_TRUE(check_pdfx4(*out).empty());
}

TEST(PdfxOutputIntent, MetadataLengthForms) {
  struct Case {
    std::string dict;
    std::string packet;
    bool ok;
    std::string written;  // start of the new dictionary
  };
  const std::string rdf = "<rdf:RDF></rdf:RDF>";
  const Case cases[] = {
      {"<</Type/Metadata/Length 19>>", rdf, true, "<</Type/Metadata/Length 170>>"},
      // An indirect length becomes a direct one.
      {"<</Length 10 0 R/Type/Metadata>>", rdf, true, "<</Length 170/Type/Metadata>>"},
      // A packet without rdf:RDF is kept as it is.
      {"<</Length 3>>", "abc", true, "<</Length 3>>\nstream\nabc\nendstream"},
      {"<</Type/Metadata>>", rdf, false, ""},
      {"<</Filter/FlateDecode/Length 19>>", rdf, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dict);
    TestPdf pdf = one_page_pdf();
    pdf.objects[0] = "<</Type/Catalog/Pages 2 0 R/Metadata 5 0 R>>";
    pdf.add(c.dict + "\nstream\r\n" + c.packet + "\nendstream");
    auto out = add_pdfx_output_intent(pdf.bytes(), "");
    ASSERT_EQ(out.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_NE(text_of(*out).find("\n5 0 obj\n" + c.written), std::string::npos) << text_of(*out);
    test::expect_qpdf_check_passes(*out);
  }
}

TEST(PdfxOutputIntent, RefusesFilesItCannotUpdate) {
  std::string good = one_page_pdf().build();
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"too short", "%PDF-1"},
      {"no trailer", replaced("trailer", "trailor")},
      {"no /Root", replaced("/Root", "/Rot")},
      {"no startxref number", good.substr(0, good.rfind("startxref") + 10) + "%%EOF\n"},
      {"catalog missing", replaced("/Root 1", "/Root 9")},
      {"catalog without >>", replaced("<</Type/Catalog/Pages 2 0 R>>", "<</Type/Catalog/Pages 2 0 R")},
      {"information dictionary missing", replaced("/Root 1 0 R", "/Root 1 0 R/Info 9 0 R")},
      {"metadata missing", replaced("/Pages 2 0 R>>", "/Pages 2 0 R/Metadata 9 0 R>>")},
      {"metadata not a stream", replaced("/Pages 2 0 R>>", "/Pages 2 0 R/Metadata 2 0 R>>")},
      // Two /OutputIntents keys would leave readers to choose one.
      {"output intents present", replaced("/Pages 2 0 R>>", "/Pages 2 0 R/OutputIntents[]>>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.file, good);
    EXPECT_FALSE(add_pdfx_output_intent(Bytes(c.file.begin(), c.file.end()), "").has_value());
  }
}

TEST(PdfxCheck, ReportsEveryBrokenRuleInOrder) {
  TestPdf pdf = one_page_pdf();
  pdf.version = "1.7";
  pdf.objects[2] =
      "<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]/Contents 4 0 R/Resources<</Font<</F 5 0 R>>>>>>";
  pdf.add("<</Type/Font/Subtype/Type3/Encrypt 1>>");
  EXPECT_EQ(check_pdfx4(pdf.bytes()), (std::vector<std::string>{
                                          "the PDF version must be 1.6 or lower",
                                          "no PDF/X output intent",
                                          "the output intent has no destination profile",
                                          "the document information doesn't name PDF/X-4",
                                          "the XMP metadata doesn't name PDF/X-4",
                                          "the file is encrypted",
                                          "every page needs a trim box",
                                          "Type 3 fonts aren't allowed",
                                      }));

  for (auto [version, ok] : {std::pair{"1.4", true}, {"1.6", true}, {"1.7", false}, {"2.0", false}}) {
    pdf.version = version;
    auto messages = check_pdfx4(pdf.bytes());
    EXPECT_EQ(messages.front() == "the PDF version must be 1.6 or lower", !ok) << version;
  }

  std::string junk = "%PDF-1.6\nnot a PDF at all\n";
  auto messages = check_pdfx4(Bytes(junk.begin(), junk.end()));
  EXPECT_EQ(messages.back(), "the file couldn't be read to check its colour spaces");
}

TEST(PdfxCheck, NamesTheRgbFindingsWithTheirPages) {
  // An intent added by the update is what the colour scan finds.
  std::vector<test::TestPage> pages(11, test::TestPage{"1 0 0 rg 0 0 5 5 re f"});
  pages[2].content = "/Im Do";
  pages[2].resources = "<</XObject<</Im 5 0 R>>>>";
  std::string image =
      stream_body("/Type/XObject/Subtype/Image/Width 4/Height 2/ColorSpace/DeviceRGB/BitsPerComponent 8",
                  std::string(24, '\x7f'));
  auto out = add_pdfx_output_intent(test::pages_pdf(pages, 0, {image}).bytes(), "t");
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(
      check_pdfx4(*out),
      (std::vector<std::string>{
          "the XMP metadata doesn't name PDF/X-4",
          "RGB fills or strokes on pages 1, 2, 4, 5, 6, 7, 8, 9, 10, 11: under a CMYK output intent RGB "
          "needs an ICC profile",
          "an RGB image (object 5, 4 \u00d7 2 px) on page 3: under a CMYK output intent RGB needs an ICC "
          "profile",
      }));

  pages.resize(12, test::TestPage{"0 1 0 RG"});
  out = add_pdfx_output_intent(test::pages_pdf(pages, 0, {image}).bytes(), "t");
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(
      check_pdfx4(*out)[1],
      "RGB fills or strokes on pages 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, \u2026: under a CMYK output intent RGB "
      "needs an ICC profile");
}

TEST(PdfxOutputIntent, UpdatesAnotherProducersFile) {
  Bytes cairo = test::cairo_group_pdf();
  std::string old = text_of(cairo);
  ASSERT_NE(old.find("/Info 9 0 R"), std::string::npos) << "cairo's layout changed";
  auto out = add_pdfx_output_intent(cairo, "unused");
  ASSERT_TRUE(out.has_value()) << out.error().message;
  std::string update = text_of(*out).substr(old.size());
  // cairo's own information dictionary is extended, not replaced.
  EXPECT_NE(update.find("/Title (Probe)"), std::string::npos);
  EXPECT_NE(update.find("Z)/GTS_PDFXVersion(PDF/X-4)/Trapped/False>>"), std::string::npos);
  EXPECT_NE(update.find("/Info 9 0 R/Prev "), std::string::npos);
  test::expect_qpdf_check_passes(*out);
  // Its groups, pages and forms are found through compressed streams.
  const std::string ending = " on page 1: under a CMYK output intent RGB needs an ICC profile";
  EXPECT_EQ(check_pdfx4(*out), (std::vector<std::string>{"the XMP metadata doesn't name PDF/X-4",
                                                         "a transparency group blending in RGB" + ending,
                                                         "RGB fills or strokes" + ending}));
}

}  // namespace
}  // namespace pm::pdf
