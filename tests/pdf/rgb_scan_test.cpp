#include "pdf/rgb_scan.h"

#include <gtest/gtest.h>

#include "pdf_file_fixture.h"

namespace pm::pdf {
namespace {

using test::stream_body;
using test::TestPage;
using Status = RgbScanOutcome::Status;

// Extra objects are numbered from 5 (see pages_pdf).
const std::string kFillForm = stream_body("/Type/XObject/Subtype/Form/BBox[0 0 10 10]", "1 0 0 rg");
const std::string kRgbImage =
    stream_body("/Type/XObject/Subtype/Image/Width 4/Height 2/ColorSpace/DeviceRGB/BitsPerComponent 8",
                std::string(24, 'x'));

std::vector<std::string> texts(const RgbScanOutcome& out) {
  std::vector<std::string> t;
  for (const RgbFinding& f : out.findings) t.push_back(f.text);
  return t;
}

TEST(RgbScan, FindingsOfOnePage) {
  const std::string fills = "RGB fills or strokes";
  const std::string gradients = "RGB gradients";
  const std::string inline_image = "an RGB inline image";
  const std::string group = "a transparency group blending in RGB";
  const std::string rgb_shading = "<</ShadingType 2/ColorSpace/DeviceRGB/Coords[0 0 1 0]/Function 6 0 R>>";
  const std::string function = "<</FunctionType 2/Domain[0 1]/C0[0 0 0]/C1[1 1 1]/N 1>>";
  const std::string default_rgb = "/DefaultRGB[/ICCBased 6 0 R]";
  struct Case {
    const char* name;
    std::string content;
    std::string resources;
    std::vector<std::string> objects;
    std::vector<std::string> expected;
    std::string page_extra = "";
  };
  const Case cases[] = {
      {"rg", "1 0 0 rg 0 0 5 5 re f", "<<>>", {}, {fills}},
      {"RG under DefaultRGB",
       "1 0 0 RG",
       "<</ColorSpace<<" + default_rgb + ">>>>",
       {"<<>>", stream_body("/N 3", "icc")},
       {}},
      {"grey and CMYK", "0.5 g 0 0 0 1 k 0.2 G 0 0 0 1 K /DeviceGray cs /DeviceCMYK CS", "<<>>", {}, {}},
      {"cs DeviceRGB", "/DeviceRGB cs", "<<>>", {}, {fills}},
      {"cs ICC-based", "/C0 cs", "<</ColorSpace<</C0[/ICCBased 5 0 R]>>>>", {stream_body("/N 3", "icc")}, {}},
      {"CS Indexed over DeviceRGB",
       "/C0 CS",
       "<</ColorSpace<</C0[/Indexed/DeviceRGB 1<000000FFFFFF>]>>>>",
       {},
       {fills}},
      {"cs Indexed over an ICC space",
       "/C0 cs",
       "<</ColorSpace<</C0[/Indexed[/ICCBased 5 0 R]1<000000FFFFFF>]>>>>",
       {stream_body("/N 3", "icc")},
       {}},
      {"cs unknown name", "/Nope cs", "<<>>", {}, {}},
      {"sh", "/S sh", "<</Shading<</S 5 0 R>>>>", {rgb_shading, function}, {gradients}},
      {"sh under DefaultRGB",
       "/S sh",
       "<</Shading<</S 5 0 R>>/ColorSpace<<" + default_rgb + ">>>>",
       {rgb_shading, stream_body("/N 3", "icc")},
       {}},
      {"shading pattern",
       "/Pattern cs /P scn",
       "<</Pattern<</P<</PatternType 2/Shading 5 0 R>>>>>>",
       {rgb_shading, function},
       {gradients}},
      {"tiling pattern",
       "/Pattern cs /P scn",
       "<</Pattern<</P 5 0 R>>>>",
       {stream_body("/PatternType 1/PaintType 1/TilingType 1/BBox[0 0 1 1]/XStep 1/YStep 1/Resources<<>>",
                    "0 1 0 rg 0 0 1 1 re f")},
       {fills}},
      {"inline RGB", "BI /W 1 /H 1 /CS /RGB /BPC 8 ID abc EI", "<<>>", {}, {inline_image}},
      {"inline grey", "BI /W 1 /H 1 /CS /G /BPC 8 ID a EI", "<<>>", {}, {}},
      {"inline named Indexed",
       "BI /W 1 /H 1 /ColorSpace /C0 /BPC 8 ID a EI",
       "<</ColorSpace<</C0[/I/RGB 1<000000FFFFFF>]>>>>",
       {},
       {inline_image}},
      {"image XObject",
       "/Im Do",
       "<</XObject<</Im 5 0 R>>>>",
       {kRgbImage},
       {"an RGB image (object 5, 4 \u00d7 2 px)"}},
      {"image mask",
       "/Im Do",
       "<</XObject<</Im 5 0 R>>>>",
       {stream_body("/Type/XObject/Subtype/Image/Width 1/Height 1/ImageMask true/ColorSpace/DeviceRGB", "x")},
       {}},
      {"form", "/F Do", "<</XObject<</F 5 0 R>>>>", {kFillForm}, {fills}},
      {"form under the page's DefaultRGB",
       "/F Do",
       "<</XObject<</F 5 0 R>>/ColorSpace<<" + default_rgb + ">>>>",
       {kFillForm, stream_body("/N 3", "icc")},
       {}},
      {"form with an RGB group",
       "/F Do",
       "<</XObject<</F 5 0 R>>>>",
       {stream_body("/Type/XObject/Subtype/Form/BBox[0 0 1 1]/Group<</S/Transparency/CS/DeviceRGB>>", "0 g")},
       {group}},
      {"soft mask",
       "/GS gs",
       "<</ExtGState<</GS<</SMask<</S/Luminosity/G 5 0 R>>>>>>>>",
       {kFillForm},
       {fills}},
      {"page group", "0 g", "<<>>", {}, {group}, "/Group<</S/Transparency/CS/DeviceRGB>>"},
      {"page group under DefaultRGB",
       "0 g",
       "<</ColorSpace<<" + default_rgb + ">>>>",
       {"<<>>", stream_body("/N 3", "icc")},
       {},
       "/Group<</S/Transparency/CS/DeviceRGB>>"},
      {"page group in CMYK", "0 g", "<<>>", {}, {}, "/Group<</S/Transparency/CS/DeviceCMYK>>"},
      // The page's group and a form's group give one finding for the page.
      {"group twice",
       "/F Do 1 0 0 rg",
       "<</XObject<</F 5 0 R>>>>",
       {stream_body("/Type/XObject/Subtype/Form/BBox[0 0 1 1]/Group<</S/Transparency/CS/DeviceRGB>>", "0 g")},
       {group, fills},
       "/Group<</S/Transparency/CS/DeviceRGB>>"},
      {"missing resources", "/F Do /S sh /P scn /GS gs /C0 cs", "<<>>", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPage page{c.content, c.resources, c.page_extra};
    RgbScanOutcome out = scan_pdf_for_rgb(test::pages_pdf({page}, 4, c.objects).bytes());
    ASSERT_EQ(out.status, Status::Scanned);
    EXPECT_EQ(texts(out), c.expected);
    for (const RgbFinding& f : out.findings) EXPECT_EQ(f.pages, std::vector<std::size_t>{1});
  }
}

TEST(RgbScan, MergesPagesAndTellsImagesApart) {
  std::string other_image = kRgbImage;
  other_image.replace(other_image.find("/Width 4"), 8, "/Width 9");
  std::vector<TestPage> pages{
      {"/A Do", "<</XObject<</A 5 0 R>>>>"},
      {"0 g", "<<>>"},
      {"/A Do /B Do /A Do 1 0 0 rg", "<</XObject<</A 5 0 R/B 6 0 R>>>>"},
  };
  RgbScanOutcome out = scan_pdf_for_rgb(test::pages_pdf(pages, 4, {kRgbImage, other_image}).bytes());
  ASSERT_EQ(out.status, Status::Scanned);
  ASSERT_EQ(out.findings.size(), 3u);
  EXPECT_EQ(out.findings[0].text, "an RGB image (object 5, 4 \u00d7 2 px)");
  EXPECT_EQ(out.findings[0].pages, (std::vector<std::size_t>{1, 3}));
  EXPECT_EQ(out.findings[1].text, "an RGB image (object 6, 9 \u00d7 2 px)");
  EXPECT_EQ(out.findings[1].pages, std::vector<std::size_t>{3});
  EXPECT_EQ(out.findings[2].text, "RGB fills or strokes");
}

TEST(RgbScan, FollowsNestedFormsToTheDepthLimit) {
  // A chain of n forms, 5 → 6 → …, the last one filling in RGB.
  auto chain = [](int n) {
    std::vector<std::string> forms;
    for (int i = 0; i < n; ++i) {
      bool last = i == n - 1;
      std::string res = last ? "<<>>" : "<</XObject<</N " + std::to_string(6 + i) + " 0 R>>>>";
      forms.push_back(stream_body("/Type/XObject/Subtype/Form/BBox[0 0 1 1]/Resources" + res,
                                  last ? "1 0 0 rg" : "/N Do"));
    }
    return test::pages_pdf({{"/N Do", "<</XObject<</N 5 0 R>>>>"}}, 4, forms).bytes();
  };
  EXPECT_EQ(scan_pdf_for_rgb(chain(16)).findings.size(), 1u);
  EXPECT_TRUE(scan_pdf_for_rgb(chain(17)).findings.empty());

  // A form that draws itself is scanned once.
  std::string self = stream_body("/Type/XObject/Subtype/Form/BBox[0 0 1 1]/Resources<</XObject<</F 5 0 R>>>>",
                                 "/F Do 1 0 0 rg /F Do");
  RgbScanOutcome out =
      scan_pdf_for_rgb(test::pages_pdf({{"/F Do /F Do", "<</XObject<</F 5 0 R>>>>"}}, 4, {self}).bytes());
  EXPECT_EQ(texts(out), std::vector<std::string>{"RGB fills or strokes"});
}

TEST(RgbScan, ScansOnlyUnderACmykIntent) {
  std::vector<TestPage> page{{"1 0 0 rg"}};
  EXPECT_EQ(scan_pdf_for_rgb(test::pages_pdf(page, 4).bytes()).status, Status::Scanned);
  for (int components : {0, 3}) {
    RgbScanOutcome out = scan_pdf_for_rgb(test::pages_pdf(page, components).bytes());
    EXPECT_EQ(out.status, Status::NoCmykIntent) << components;
    EXPECT_TRUE(out.findings.empty());
  }
  std::string junk = "not a PDF";
  EXPECT_EQ(scan_pdf_for_rgb(Bytes(junk.begin(), junk.end())).status, Status::Unreadable);
}

}  // namespace
}  // namespace pm::pdf
