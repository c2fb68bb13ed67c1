#include "pdf/forms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "doc/asset.h"
#include "export_fixtures.h"
#include "pdf_file_fixture.h"

namespace pm::pdf {
namespace {

using test::stream_body;
using test::TestPdf;
using test::text_of;

FormField field(FieldKind kind, std::string name, std::string value = "") {
  FormField f;
  f.kind = kind;
  f.name = std::move(name);
  f.value = std::move(value);
  return f;
}

// Two PDF pages side by side on spread 0, each with 9 points of bleed.
std::vector<ExportPage> two_pages() {
  auto page = [](double x0) {
    ExportPage p;
    p.spread = 0;
    p.trim = {x0, 0, x0 + 100, 300};
    p.bleed = {x0 - 9, -9, x0 + 109, 309};
    p.media = p.bleed;
    return p;
  };
  return {page(0), page(100)};
}

TEST(FormFields, CollectsVisibleFieldsOnThePageHoldingTheirCentre) {
  Document doc = test::pages_document(1, 200, 300);
  Layer hidden;
  hidden.id = issue_id(doc);
  hidden.name = "Hidden";
  hidden.visible = false;
  doc.layers.push_back(hidden);

  auto add = [&](Rect r, std::optional<FormField> f, bool hide = false,
                 std::optional<Id> layer = std::nullopt) {
    Item item = test::filled_rect(doc, r, "Red", layer);
    item.formField = std::move(f);
    item.hidden = hide;
    return item;
  };
  test::put(doc, add({10, 20, 60, 40}, field(FieldKind::TextField, "name")));
  test::put(doc, add({90, 50, 130, 70}, field(FieldKind::CheckBox, "across the spine")));  // centre x 110
  test::put(doc, add({10, 80, 60, 90}, std::nullopt));
  test::put(doc, add({10, 100, 60, 110}, field(FieldKind::TextField, "hidden"), true));
  test::put(doc, add({10, 120, 60, 130}, field(FieldKind::TextField, "hidden layer"), false, hidden.id));
  test::put(doc, add({-80, 0, -20, 20}, field(FieldKind::TextField, "pasteboard")));
  // A field inside a group moved 100 points to the right.
  Item member = add({0, 0, 20, 10}, field(FieldKind::ListBox, "in group"));
  Item group = new_item(issue_id(doc), doc.layers.front().id, Shape::Group, PathData{});
  group.xf = Affine::translate(100, 200);
  group.content = Group{{share(member)}};
  test::put(doc, group);

  std::vector<PdfFormField> got = collect_form_fields(doc, two_pages());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].field.name, "name");
  EXPECT_EQ(got[0].page, 0u);
  EXPECT_EQ(got[0].rect, (Rect{19, 29, 69, 49}));  // from the media box's top-left corner
  EXPECT_EQ(got[1].field.name, "across the spine");
  EXPECT_EQ(got[1].page, 1u);
  EXPECT_EQ(got[1].rect, (Rect{-1, 59, 39, 79}));
  EXPECT_EQ(got[2].field.name, "in group");
  EXPECT_EQ(got[2].page, 1u);
  EXPECT_EQ(got[2].rect, (Rect{9, 209, 29, 219}));

  // A page list without spread 0's second page leaves its fields out.
  EXPECT_EQ(collect_form_fields(doc, {two_pages()[0]}).size(), 1u);
}

TEST(FormFields, CollectsPlacedVideoAndSoundWithData) {
  Document doc = test::pages_document(1, 200, 300);
  auto add_asset = [&](std::string name, std::string mime, Bytes bytes) {
    Asset a;
    a.id = issue_id(doc);
    a.name = std::move(name);
    a.mime = std::move(mime);
    a.bytes = share(std::move(bytes));
    doc.assets[a.id] = share(a);
    return a.id;
  };
  const Bytes mp4{0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm'};
  // The linked file is readable and a video: still only the document's own
  // bytes go into the PDF.
  const auto linked_file = std::filesystem::temp_directory_path() / "pm-forms-linked.mp4";
  {
    std::ofstream out(linked_file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(mp4.data()), static_cast<std::streamsize>(mp4.size()));
  }
  Id video = add_asset("../../../../home/user/.clip\a.mp4", "video/mp4", mp4);
  Id empty = add_asset("gone.mp3", "audio/mpeg", Bytes{});
  Id linked = add_asset("linked.mp4", "video/mp4", Bytes{});
  Asset with_link = *doc.assets.at(linked);
  with_link.link = linked_file.string();
  doc.assets[linked] = share(with_link);
  Id not_video = add_asset("key.mp4", "video/mp4", Bytes{'-', '-', '-', '-', '-', 'B', 'E', 'G', 'I', 'N'});
  Id image = add_asset("still.png", "image/png", Bytes{4});
  for (Id asset : {video, empty, linked, not_video, image}) {
    Item item = test::filled_rect(doc, {10, 10, 50, 50}, "Red");
    Graphic g;
    g.asset = asset;
    item.content = g;
    item.media = MediaOptions{true, true, false, std::nullopt};
    test::put(doc, item);
  }
  std::vector<PdfMedia> got = collect_media(doc, two_pages());
  std::filesystem::remove(linked_file);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].name, "clip.mp4");  // the base name, without the control character or leading dot
  EXPECT_EQ(got[0].mime, "video/mp4");
  EXPECT_EQ(*got[0].data, mp4);
  EXPECT_TRUE(got[0].options.playOnPageLoad && got[0].options.loop);
  EXPECT_EQ(got[0].rect, (Rect{19, 19, 59, 59}));
}

// Two 200 × 300 pages; the first already has a link annotation.
TestPdf two_page_pdf() {
  TestPdf pdf;
  pdf.add("<</Type/Catalog/Pages 2 0 R>>");
  pdf.add("<</Type/Pages/Kids[3 0 R 5 0 R]/Count 2/MediaBox[0 0 200 300]>>");
  pdf.add("<</Type/Page/Parent 2 0 R/Contents 4 0 R/Annots[7 0 R]>>");
  pdf.add(stream_body("", "0 g 0 0 10 10 re f"));
  pdf.add("<</Type/Page/Parent 2 0 R/Contents 6 0 R>>");
  pdf.add(stream_body("", "0 g"));
  pdf.add("<</Type/Annot/Subtype/Link/Rect[0 0 10 10]/A<</S/URI/URI(https://example.org)>>>>");
  pdf.add("<</Producer(Pressmere)>>");
  pdf.trailerExtra = "/Info 8 0 R";
  return pdf;
}

TEST(FormFields, AddsAnAcroFormAndScreenAnnotationsInOneUpdate) {
  FormField combo = field(FieldKind::ComboBox, "size", "B");
  combo.options = {"A", "B", "C"};
  combo.required = true;
  FormField multi = field(FieldKind::TextField, "notes", "caf\u00e9 (1)");
  multi.multiline = true;
  multi.fontSize = 9;
  std::vector<PdfFormField> fields{
      {0, {10, 20, 60, 40}, multi},
      {1, {0, 0, 20, 20}, field(FieldKind::CheckBox, "agree", "Yes")},
      {0, {70, 20, 90, 40}, field(FieldKind::CheckBox, "shared", "Off")},
      {1, {70, 20, 90, 40}, field(FieldKind::CheckBox, "shared", "Off")},
      {1, {10, 100, 60, 120}, combo},
  };
  std::vector<PdfMedia> media{{1,
                               {10, 200, 110, 260},
                               "clip.mp4",
                               "video/mp4",
                               share(Bytes{'m', 'p', '4'}),
                               MediaOptions{true, true, true, std::nullopt}}};
  Bytes old = two_page_pdf().bytes();
  auto out = add_form_fields(old, fields, media);
  ASSERT_TRUE(out.has_value()) << out.error().message;
  std::string text = text_of(*out);
  ASSERT_EQ(text.substr(0, old.size()), text_of(old));
  std::string update = text.substr(old.size());
  // One update: one more cross-reference section, chained to the old one.
  EXPECT_EQ(update.find("\nxref\n"), update.rfind("\nxref\n"));
  EXPECT_NE(update.find("/Info 8 0 R/Prev "), std::string::npos);
  test::expect_qpdf_check_passes(*out);

  // An independent reader finds the fields on their pages.
  QPDF pdf;
  pdf.processMemoryFile("forms", text.data(), text.size());
  QPDFAcroFormDocumentHelper form(pdf);
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  ASSERT_EQ(pages.size(), 2u);
  auto widgets = [&](std::size_t p) {
    std::vector<std::string> names;
    for (auto& w : form.getWidgetAnnotationsForPage(pages[p]))
      names.push_back(form.getFieldForAnnotation(w).getFullyQualifiedName());
    return names;
  };
  EXPECT_EQ(widgets(0), (std::vector<std::string>{"notes", "shared"}));
  EXPECT_EQ(widgets(1), (std::vector<std::string>{"agree", "shared", "size"}));
  std::map<std::string, QPDFFormFieldObjectHelper> by_name;
  for (auto& f : form.getFormFields()) by_name.emplace(f.getFullyQualifiedName(), f);
  ASSERT_EQ(by_name.size(), 4u);
  EXPECT_EQ(by_name.at("notes").getValueAsString(), "caf\u00e9 (1)");
  EXPECT_EQ(by_name.at("notes").getFlags(), 1 << 12);
  EXPECT_EQ(by_name.at("notes").getDefaultAppearance(), "/Helv 9 Tf 0 g");
  EXPECT_TRUE(by_name.at("agree").getValue().isNameAndEquals("/Yes"));
  EXPECT_TRUE(by_name.at("shared").getValue().isNameAndEquals("/Off"));
  EXPECT_EQ(by_name.at("size").getChoices(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(by_name.at("size").getValueAsString(), "B");
  EXPECT_EQ(by_name.at("size").getFlags(), (1 << 17) | (1 << 1));

  // Rectangles turn from top-left-based points into the page's space; the
  // old link stays first.
  QPDFObjectHandle annots = pages[0].getObjectHandle().getKey("/Annots");
  ASSERT_EQ(annots.getArrayNItems(), 3);
  EXPECT_TRUE(annots.getArrayItem(0).getKey("/Subtype").isNameAndEquals("/Link"));
  auto rect = annots.getArrayItem(1).getKey("/Rect").getArrayAsRectangle();
  EXPECT_EQ(std::vector<double>({rect.llx, rect.lly, rect.urx, rect.ury}),
            (std::vector<double>{10, 260, 60, 280}));

  // The screen annotation plays the embedded clip, also when the page opens.
  QPDFObjectHandle screen;
  for (QPDFObjectHandle a : pages[1].getObjectHandle().getKey("/Annots").aitems())
    if (a.getKey("/Subtype").isNameAndEquals("/Screen")) screen = a;
  ASSERT_TRUE(screen.isDictionary());
  QPDFObjectHandle rendition = screen.getKey("/A").getKey("/R");
  EXPECT_EQ(screen.getKey("/AA").getKey("/PO").getKey("/R").getObjGen(), rendition.getObjGen());
  EXPECT_EQ(screen.getKey("/A").getKey("/AN").getObjGen(), screen.getObjGen());
  QPDFObjectHandle clip = rendition.getKey("/C");
  EXPECT_EQ(clip.getKey("/CT").getUTF8Value(), "video/mp4");
  QPDFObjectHandle embedded = clip.getKey("/D").getKey("/EF").getKey("/F");
  ASSERT_TRUE(embedded.isStream());
  auto data = embedded.getStreamData(qpdf_dl_all);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()), "mp4");
  QPDFObjectHandle play = rendition.getKey("/P").getKey("/BE");
  EXPECT_TRUE(play.getKey("/C").getBoolValue());
  EXPECT_EQ(play.getKey("/RC").getIntValue(), 0);  // repeat forever
}

TEST(FormFields, RefusesWhatItCannotAdd) {
  Bytes pdf = two_page_pdf().bytes();
  std::vector<PdfFormField> one{{0, {0, 0, 10, 10}, field(FieldKind::TextField, "a")}};
  // Nothing to add: the bytes come back as they were.
  auto same = add_form_fields(pdf, {}, {});
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(*same, pdf);

  EXPECT_FALSE(add_form_fields(pdf, {{2, {0, 0, 10, 10}, field(FieldKind::TextField, "a")}}, {}).has_value());
  std::string junk = "%PDF-1.7\njunk\ntrailer\n<</Size 3/Root 1 0 R>>\nstartxref\n9\n%%EOF\n";
  EXPECT_FALSE(add_form_fields(Bytes(junk.begin(), junk.end()), one, {}).has_value());
  EXPECT_FALSE(add_form_fields(Bytes{'%', 'P'}, one, {}).has_value());
}

}  // namespace
}  // namespace pm::pdf
