// Opening IDML packages: the package errors, small fixtures and every corpus
// package made into a validated document.

#include "idml/import/idml_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>

#include "base/strings.h"
#include "base/zip.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_ops.h"
#include "format/project.h"
#include "geom/shapes.h"
#include "idml/export/idml_export.h"
#include "idml/idml_corpus.h"
#include "idml/lib/corner_names.h"
#include "idml/lib/image_sniff.h"
#include "support/peak_meter.h"

namespace pm {
namespace {

constexpr std::string_view kMime = "application/vnd.adobe.indesign-idml-package";

// A name given twice is written twice: the writer would replace the first
// entry, so the repeat goes in under a stand-in of the same length whose
// bytes are then overwritten with the name, in the local header and the
// central directory alike.
std::string package(const std::vector<std::pair<std::string, std::string>>& entries,
                    zip::Method method = zip::Method::Deflate) {
  zip::Writer w;
  std::vector<std::pair<std::string, std::string>> stand_ins;
  std::set<std::string> seen;
  for (const auto& [name, bytes] : entries) {
    std::string written = name;
    if (!seen.insert(name).second) {
      written[0] = static_cast<char>('#' + stand_ins.size());
      stand_ins.emplace_back(written, name);
    }
    EXPECT_TRUE(w.add(written, bytes, method).has_value());
  }
  std::string out = *w.finish();
  for (const auto& [stand_in, name] : stand_ins)
    for (std::size_t at = 0; (at = out.find(stand_in, at)) != std::string::npos; at += name.size())
      out.replace(at, name.size(), name);
  return out;
}

std::string designmap(std::string_view body) {
  return std::string("<?xml version=\"1.0\"?><Document Name=\"Brochure.indd\">") + std::string(body) +
         "</Document>";
}

std::string import_error(std::string_view bytes) {
  auto doc = import_idml(bytes, nullptr);
  return doc ? std::string("(no error)") : doc.error().text();
}

constexpr std::string_view kSpread =
    "<Layer Self=\"l1\" Name=\"Layer 1\"/>"
    "<Spread Self=\"s1\"><Page Self=\"p1\"/><TextFrame Self=\"f1\" ParentStory=\"st1\" "
    "ItemTransform=\"nan 0 0 1 0 0\"><TextFramePreference TextColumnCount=\"4294967295\"/></TextFrame>"
    "<Rectangle Self=\"r1\" FillTint=\"150\"/></Spread>";

TEST(IdmlImport, PackageErrors) {
  const struct {
    std::string bytes;
    std::string_view starts;
  } cases[] = {
      {"random bytes that are no archive", "not an IDML package: invalid Zip archive: "},
      {package({{"folder/", ""}}), "not an IDML package: missing designmap.xml"},
      {package(
           {{"mimetype", "APPLICATION/VND.ADOBE.INDESIGN-IDML-PACKAGE"}, {"designmap.xml", designmap("")}}),
       "not an IDML package: unexpected mimetype `APPLICATION/VND.ADOBE.INDESIGN-IDML-PACKAGE`"},
      {package({{"designmap.xml", "<Foo/>"}}), "not an IDML package: designmap root is <Foo>"},
      {package({{"designmap.xml", designmap("<MasterSpread Self=\"m\"><Page/></MasterSpread>")}}),
       "invalid IDML document: document has no spreads"},
      {package({{"designmap.xml", designmap("<idPkg:Story src=\"Stories/Story_u1.xml\"/>")},
                {"Stories/Story_u1.xml", "<idPkg:Story><Story></idPkg:Story>"}}),
       "IDML part Stories/Story_u1.xml: XML error at "},
  };
  for (const auto& c : cases) {
    const std::string text = import_error(c.bytes);
    EXPECT_TRUE(text.starts_with(c.starts)) << text;
  }
}

TEST(IdmlImport, SmallPackage) {
  const std::string story =
      "<idPkg:Story><Story Self=\"st1\"><ParagraphStyleRange><CharacterStyleRange PointSize=\"9\">"
      "<Content>Hello</Content><Br/><Content>World</Content></CharacterStyleRange></ParagraphStyleRange>"
      "</Story></idPkg:Story>";
  // Of two entries of one name the later wins.
  const std::string bytes = package(
      {{"mimetype", std::string(kMime) + "\n"},
       {"Stories/Story_u1.xml", "<idPkg:Story><Story Self=\"st1\"/></idPkg:Story>"},
       {"Stories/Story_u1.xml", story},
       {"designmap.xml", designmap(std::string(kSpread) + "<idPkg:Story src=\"Stories/Story_u1.xml\"/>")}});
  zip::Limits both;
  both.duplicate_names = true;
  ASSERT_EQ(zip::Reader::borrow(bytes, both)->names().size(), 4u);  // both entries are there
  auto doc = import_idml(bytes, nullptr);
  ASSERT_TRUE(doc) << doc.error().text();
  EXPECT_EQ(doc->title, "Brochure");
  ASSERT_EQ(doc->spreads.size(), 1u);
  ASSERT_EQ(doc->stories.size(), 1u);
  const Story& s = *doc->stories.begin()->second;
  EXPECT_EQ(s.text, "Hello\nWorld");
  EXPECT_EQ(s.paras.size(), 2u);
  ASSERT_EQ(doc->spreads[0]->items.size(), 2u);
  const Item& frame = *doc->spreads[0]->items[0];
  // The identity, from the spread's origin at the middle of the page's height.
  EXPECT_EQ(frame.xf, Affine::translate(0, 396));
  ASSERT_TRUE(std::holds_alternative<TextFrame>(frame.content));
  EXPECT_EQ(std::get<TextFrame>(frame.content).options.columns, 40u);
  EXPECT_EQ(s.frames, std::vector<Id>{frame.id});
  EXPECT_EQ(doc->spreads[0]->items[1]->fill.tint, 1.0f);
}

// A package of one spread whose designmap also holds `extra` (stories,
// hyperlinks).
Result<Document, IdmlError> import_with(std::string_view extra) {
  return import_idml(package({{"designmap.xml", designmap(std::string(kSpread) + std::string(extra))}}),
                     nullptr);
}

TEST(IdmlImport, TablesAndCrossReferences) {
  auto doc = import_with(
      "<Story Self=\"st1\"><ParagraphStyleRange><CharacterStyleRange>"
      "<HyperlinkTextDestination Self=\"d1\" Name=\"Target\"/><Content>x</Content>"
      "<Table StartRowFillCount=\"2\" StartRowFillColor=\"Color/Black\" StartRowFillTint=\"150\">"
      "<Row/><Row/><Column/><Column/><Column/>"
      "<Cell Name=\"2:0\"><Content>a</Content></Cell><Cell Name=\"+1:+1\"><Content>b</Content>"
      "<CrossReferenceSource Self=\"x1\" AppliedFormat=\"xf1\"/></Cell>"
      "<Cell Name=\"1:-0\"><Content>c</Content></Cell><Cell Name=\"a:1\"><Content>d</Content></Cell></Table>"
      "</CharacterStyleRange></ParagraphStyleRange></Story>"
      "<Hyperlink Source=\"x1\"><Properties><Destination type=\"object\">d1</Destination></Properties>"
      "</Hyperlink>"
      "<CrossReferenceFormat Self=\"xf1\" Name=\"Page only\"><BuildingBlock "
      "BlockType=\"CustomStringBuildingBlock\" "
      "CustomText=\"p. \"/><BuildingBlock BlockType=\"PageNumberBuildingBlock\"/></CrossReferenceFormat>"
      "<Index><Topic Self=\"ta\" Name=\"A\"><Topic Self=\"tb\" Name=\"B\"><CrossReference "
      "ReferencedTopic=\"tc\" "
      "CrossReferenceType=\"SeeAlso\"/></Topic></Topic><Topic Self=\"td\" Name=\"D\"><Topic Self=\"tc\" "
      "Name=\"C\"/></Topic></Index>");
  ASSERT_TRUE(doc) << doc.error().text();
  const Story& s = *doc->stories.begin()->second;
  ASSERT_EQ(s.tables.size(), 1u);
  const Table& t = *s.tables.begin()->second;
  ASSERT_EQ(t.cells.size(), 6u);
  std::vector<std::string> texts;
  for (const Cell& c : t.cells) texts.push_back(c.text.text.substr(0, 1));
  EXPECT_EQ(texts, (std::vector<std::string>{"", "", "a", "", "b", ""}));
  ASSERT_EQ(s.anchors.size(), 1u);
  ASSERT_EQ(t.cells[4].text.xrefs.size(), 1u);
  EXPECT_EQ(t.cells[4].text.xrefs[0]->target, s.anchors[0]->id);
  EXPECT_EQ(t.cells[4].text.xrefs[0]->format, "Page only");
  EXPECT_EQ(doc->xrefFormats.back().definition, "p. <pageNum />");
  ASSERT_TRUE(t.options.altRows);
  EXPECT_EQ(t.options.altRows->first, 2u);
  EXPECT_EQ(t.options.altRows->firstColor, "[Black]");
  EXPECT_EQ(t.options.altRows->firstTint, 1.0f);
  // The index's see-also entry stands at the start of the story.
  ASSERT_EQ(s.indexRefs.size(), 1u);
  EXPECT_EQ(s.indexRefs[0]->topics, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(s.indexRefs[0]->range, IndexRange(RangeSeeAlso{"D: C"}));
  EXPECT_TRUE(s.text.starts_with("\xEE\x80\x8D"));
}

TEST(IdmlImport, PagesWithoutGeometryStandSideBySide) {
  auto doc = import_idml(
      package({{"designmap.xml",
                designmap("<Layer Self=\"l1\"/><DocumentPreference PageWidth=\"500\" PageHeight=\"700\"/>"
                          "<Spread BindingLocation=\"1\"><Page/><Page/>"
                          "<Rectangle Self=\"r1\" ItemTransform=\"1 0 0 1 -400 -300\"/></Spread>")}}),
      nullptr);
  ASSERT_TRUE(doc) << doc.error().text();
  const auto& pages = doc->spreads[0]->pages;
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].x, 0);
  EXPECT_EQ(pages[1].x, 500);
  // The pages stand from -350 to 350 on the spread, as placed pages do.
  ASSERT_EQ(doc->spreads[0]->items.size(), 1u);
  EXPECT_EQ(doc->spreads[0]->items[0]->xf.e, 100);
  EXPECT_EQ(doc->spreads[0]->items[0]->xf.f, 50);
}

// The raw deflate stream of n zero bytes (n > 1): one literal, then copies
// of 258 bytes at distance 1, in fixed Huffman codes, written without ever
// holding the n bytes.
std::string deflated_zeros(std::uint64_t n) {
  std::string out;
  std::uint64_t acc = 0;
  unsigned bits = 0;
  const auto put = [&](std::uint64_t value, unsigned count) {  // value already LSB first
    acc |= value << bits;
    bits += count;
    while (bits >= 8) {
      out.push_back(static_cast<char>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  const auto reversed = [](unsigned code, unsigned count) {
    unsigned r = 0;
    for (unsigned i = 0; i < count; ++i) r |= ((code >> i) & 1u) << (count - 1 - i);
    return r;
  };
  const unsigned literal_zero = reversed(0x30, 8);  // literal 0
  const unsigned copy_258 = reversed(0xC5, 8);      // length 258, then distance 1 (5 zero bits)
  put(0b011, 3);                                    // final block, fixed codes
  put(literal_zero, 8);
  const std::uint64_t rest = n - 1;
  for (std::uint64_t i = 0; i < rest / 258; ++i) put(copy_258, 13);
  for (std::uint64_t i = 0; i < rest % 258; ++i) put(literal_zero, 8);
  put(0, 7);  // end of block
  if (bits > 0) out.push_back(static_cast<char>(acc & 0xFF));
  return out;
}

// A package whose "Stories/big.xml" inflates to `size` zeros while its
// headers claim `claimed` bytes.
std::string package_with_zeros(std::uint32_t size, std::uint32_t claimed) {
  std::string bytes = package({{"designmap.xml", designmap("")}, {"Stories/big.xml", deflated_zeros(size)}},
                              zip::Method::Store);
  // Stored becomes deflated, and the size is the claim, in the last entry's
  // local and central headers.
  const std::size_t central = bytes.rfind(std::string("PK\x01\x02", 4));
  const std::size_t local = bytes.rfind(std::string("PK\x03\x04", 4), central);
  const auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  bytes.replace(local + 8, 2, std::string("\x08\0", 2));
  bytes.replace(central + 10, 2, std::string("\x08\0", 2));
  bytes.replace(local + 22, 4, le32(claimed));
  bytes.replace(central + 24, 4, le32(claimed));
  return bytes;
}

// A package opens up to its bounds, the largest entry, all its bytes and
// its entry count each taken at the very limit, and is refused one past.
TEST(IdmlImport, APackageOpensUpToItsBoundsAndIsRefusedPastThem) {
  const std::string map = designmap(std::string(kSpread) + "<idPkg:Story src=\"Stories/Story_u1.xml\"/>");
  const std::string story =
      "<idPkg:Story><Story Self=\"st1\"><ParagraphStyleRange><CharacterStyleRange>"
      "<Content>Hello</Content></CharacterStyleRange></ParagraphStyleRange></Story>"
      "</idPkg:Story>";
  const std::string bytes =
      package({{"mimetype", std::string(kMime)}, {"designmap.xml", map}, {"Stories/Story_u1.xml", story}});
  const std::uint64_t largest = std::max(map.size(), story.size());
  const std::uint64_t all = kMime.size() + map.size() + story.size();
  const struct {
    const char* what;
    IdmlLimits limits;
    std::string error;  // empty: opens
  } cases[] = {
      {"at every bound", {largest, all, 3}, ""},
      {"an entry past its bound",
       {largest - 1, all, 3},
       cat("IDML part designmap.xml: designmap.xml is larger than 0 MiB uncompressed")},
      {"the package past its bound",
       {largest, all - 1, 3},
       "IDML part Stories/Story_u1.xml: the package is larger than 0 MiB uncompressed"},
      {"one entry too many",
       {largest, all, 2},
       "not an IDML package: invalid Zip archive: too many entries in "
       "archive (3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = import_idml(bytes, nullptr, nullptr, c.limits);
    if (c.error.empty()) {
      ASSERT_TRUE(doc.has_value()) << doc.error().text();
      EXPECT_EQ(doc->stories.size(), 1u);
    } else {
      ASSERT_FALSE(doc.has_value());
      EXPECT_EQ(doc.error().text(), c.error);
    }
  }
}

TEST(IdmlImport, HostilePackages) {
  // Entry names are looked up, never used as paths; links are asked of the
  // loader as written.
  std::vector<std::string> asked;
  const std::string story_frame =
      "<Layer Self=\"l1\"/><Spread><Page/><Rectangle><Image><Link "
      "LinkResourceURI=\"file:../../../etc/passwd\"/>"
      "</Image></Rectangle><Rectangle><Image><Link LinkResourceURI=\"file:///dev/zero\"/></Image></Rectangle>"
      "</Spread><idPkg:Story src=\"../../x\"/><idPkg:Story src=\"/etc/x\"/><idPkg:Story src=\"C:\\x\"/>";
  auto doc = import_idml(package({{"designmap.xml", designmap(story_frame)},
                                  {"../../x", "<idPkg:Story><Story Self=\"a\"/></idPkg:Story>"},
                                  {"/etc/x", "<idPkg:Story><Story Self=\"b\"/></idPkg:Story>"},
                                  {"C:\\x", "<idPkg:Story><Story Self=\"c\"/></idPkg:Story>"}}),
                         [&](std::string_view link) -> std::optional<std::string> {
                           asked.emplace_back(link);
                           return std::nullopt;
                         });
  ASSERT_TRUE(doc) << doc.error().text();
  EXPECT_EQ(doc->stories.size(), 3u);
  EXPECT_EQ(asked, (std::vector<std::string>{"../../../etc/passwd", "/dev/zero"}));
  for (const auto& [id, asset] : doc->assets) EXPECT_TRUE(asset->bytes->empty());

  // An entry of 1 GiB of zeros is refused before it is inflated when its
  // header tells a size past the bound, and stopped while inflating when it
  // claims less. (The bounds a package is opened with take what the export
  // writes; lower ones here keep the test small.)
  EXPECT_EQ(*zip::inflate_raw(deflated_zeros(1000), 2000), std::string(1000, '\0'));
  const IdmlLimits lower{std::uint64_t{256} << 20, std::uint64_t{512} << 20};
  for (const std::uint32_t claimed : {std::uint32_t{1} << 30, std::uint32_t{1000}}) {
    std::string bytes = package_with_zeros(std::uint32_t{1} << 30, claimed);
    auto doc = import_idml(bytes, nullptr, nullptr, lower);
    ASSERT_FALSE(doc.has_value());
    const std::string text = doc.error().text();
    if (claimed > lower.max_entry)
      EXPECT_EQ(text, "IDML part Stories/big.xml: Stories/big.xml is larger than 256 MiB uncompressed");
    else
      EXPECT_TRUE(text.starts_with("IDML part Stories/big.xml: Stories/big.xml is damaged")) << text;
  }
  std::string claim = package({{"designmap.xml", designmap("")}, {"Stories/claim.xml", "x"}});
  // The uncompressed size of the last entry, in its local and central headers.
  const std::size_t central = claim.rfind(std::string("PK\x01\x02", 4));
  const std::size_t local = claim.rfind(std::string("PK\x03\x04", 4), central);
  for (std::size_t at : {local + 22, central + 24}) claim.replace(at, 4, std::string("\0\0\0\x80", 4));
  EXPECT_TRUE(import_error(claim).starts_with("IDML part Stories/claim.xml: ") ||
              import_error(claim).starts_with("not an IDML package: "))
      << import_error(claim);

  // Deep nesting is refused by the tree reader with a typed error.
  std::string deep = "<idPkg:Spread><Spread><Page/>";
  for (int i = 0; i < 10000; ++i) deep += "<Group>";
  for (int i = 0; i < 10000; ++i) deep += "</Group>";
  deep += "</Spread></idPkg:Spread>";
  const std::string nested = package(
      {{"designmap.xml", designmap("<idPkg:Spread src=\"Spreads/s.xml\"/>")}, {"Spreads/s.xml", deep}});
  EXPECT_TRUE(import_error(nested).starts_with("IDML part Spreads/s.xml: XML error at "))
      << import_error(nested);
}

TEST(IdmlImport, CornerNamesAndSniffing) {
  const auto rect = [](std::vector<Point> pts) {
    PathData p;
    SubPath s;
    for (Point q : pts) s.anchors.push_back(Anchor::corner(q));
    p.subpaths.push_back(s);
    return p;
  };
  using Names = std::array<std::string_view, 4>;
  EXPECT_EQ(corner_names_for_path(rect({{10, 10}, {0, 10}, {0, 0}, {10, 0}})),
            (Names{"BottomRight", "BottomLeft", "TopLeft", "TopRight"}));
  EXPECT_EQ(corner_names_for_path(rect({{5, 0}, {10, 5}, {5, 10}, {0, 5}})),
            (Names{"TopLeft", "TopRight", "BottomRight", "BottomLeft"}));
  EXPECT_EQ(sniff_image_bytes("\xFF\xD8\xFF").mime, "image/jpeg");
  EXPECT_FALSE(sniff_image_bytes("GIF89a").mime);
  EXPECT_EQ(sniff_image_bytes("%PDF-1.4").mime, "application/pdf");
}

std::size_t count_text_frames(const std::vector<Shared<Item>>& items) {
  std::size_t n = 0;
  for (const auto& it : items) {
    if (auto t = std::get_if<TextFrame>(&it->content); t && !t->options.path) ++n;
    if (auto g = std::get_if<Group>(&it->content)) n += count_text_frames(g->items);
  }
  return n;
}

TEST(IdmlImport, CorpusPackagesOpen) {
  PM_REQUIRE_CORPUS(corpus);
  const struct {
    std::string_view file;
    std::size_t pages, frames;
  } cases[] = {
      {"ch1nq-shapes.idml", 1, 5},          {"ch1nq-text.idml", 1, 11},
      {"dimelords-tripple.idml", 6, 27},    {"elya-anuga-template.idml", 4, 23},
      {"elya-feat-drop-shadow.idml", 1, 1}, {"elya-feat-gradient-linear.idml", 1, 1},
      {"elya-feat-tabs-leader.idml", 1, 2}, {"helgefox-test.idml", 36, 58},
      {"jung-math-1.idml", 10, 79},         {"simpleidml-4-pages-layers-with-guides.idml", 4, 4},
      {"simpleidml-interview.idml", 1, 13}, {"simpleidml-magazineA-courrier-des-lecteurs-3pages.idml", 3, 6},
      {"tika-testIndesign.idml", 1, 1},     {"transpect-testdokument.idml", 15, 18},
      {"package-test/test.idml", 3, 3},
  };
  for (const auto& c : cases) {
    auto doc = import_idml(test::read_file(corpus / "idml" / c.file), nullptr);
    ASSERT_TRUE(doc) << c.file << ": " << doc.error().text();
    std::size_t pages = 0, frames = 0;
    for (const auto& s : doc->spreads) {
      pages += s->pages.size();
      frames += count_text_frames(s->items);
    }
    EXPECT_EQ(pages, c.pages) << c.file;
    EXPECT_EQ(frames, c.frames) << c.file;
  }
}

std::size_t count_path_frames(const std::vector<Shared<Item>>& items) {
  std::size_t n = 0;
  for (const auto& it : items) {
    if (auto t = std::get_if<TextFrame>(&it->content); t && t->options.path) ++n;
    if (auto g = std::get_if<Group>(&it->content)) n += count_path_frames(g->items);
  }
  return n;
}

TEST(IdmlImport, CorpusDetails) {
  PM_REQUIRE_CORPUS(corpus);
  auto math = import_idml(test::read_file(corpus / "idml" / "jung-math-1.idml"), nullptr);
  ASSERT_TRUE(math) << math.error().text();
  EXPECT_EQ(math->stories.size(), 441u);
  std::size_t tables = 0, cells = 0;
  Id highest = 0;
  for (const auto& [id, story] : math->stories) {
    highest = std::max(highest, id);
    tables += story->tables.size();
    for (const auto& [tid, table] : story->tables) cells += table->cells.size();
  }
  EXPECT_EQ(tables, 28u);
  EXPECT_EQ(cells, 113u);
  std::vector<Id> layers;
  for (const Layer& l : math->layers) layers.push_back(l.id);
  std::sort(layers.begin(), layers.end());
  EXPECT_EQ(layers, (std::vector<Id>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_GE(math->nextId, highest);

  auto dime = import_idml(test::read_file(corpus / "idml" / "dimelords-tripple.idml"), nullptr);
  ASSERT_TRUE(dime) << dime.error().text();
  EXPECT_TRUE(
      std::any_of(dime->styles->paragraph.begin(), dime->styles->paragraph.end(),
                  [](const ParagraphStyle& p) { return p.name == "Naviga/Standard/headline-TIT B"; }));

  // One placed PDF of helgefox-test shows its page 2.
  auto helge = import_idml(test::read_file(corpus / "idml" / "helgefox-test.idml"), nullptr);
  ASSERT_TRUE(helge) << helge.error().text();
  std::size_t second_pages = 0;
  for (const auto& [id, asset] : helge->assets) second_pages += asset->page == 1;
  EXPECT_EQ(second_pages, 1u);

  auto text = import_idml(test::read_file(corpus / "idml" / "ch1nq-text.idml"), nullptr);
  ASSERT_TRUE(text) << text.error().text();
  std::size_t on_path = 0;
  for (const auto& s : text->spreads) on_path += count_path_frames(s->items);
  EXPECT_EQ(on_path, 2u);
}

TEST(IdmlImport, DesignmapPartsAreReadOnceAndThoseNotThereAreNamed) {
  const std::string story =
      "<idPkg:Story><Story Self=\"st1\"><ParagraphStyleRange><CharacterStyleRange><Content>Once</Content>"
      "</CharacterStyleRange></ParagraphStyleRange></Story></idPkg:Story>";
  std::vector<std::string> warnings;
  auto doc = import_idml(
      package({{"designmap.xml",
                designmap(
                    std::string(kSpread) +
                    "<idPkg:Story src=\"Stories/Story_st1.xml\"/><idPkg:Story src=\"Stories/Story_st1.xml\"/>"
                    "<idPkg:Story src=\"Stories/Story_gone.xml\"/><idPkg:Story src=\"../../etc/Story.xml\"/>"
                    "<idPkg:Story src=\"/dev/zero\"/><idPkg:Story src=\"https://example.com/Story.xml\"/>"
                    "<idPkg:Story src=\"designmap.xml\"/>")},
               {"Stories/Story_st1.xml", story}}),
      nullptr, &warnings);
  ASSERT_TRUE(doc) << doc.error().text();
  ASSERT_EQ(doc->stories.size(), 1u);
  EXPECT_EQ(doc->stories.begin()->second->text, "Once");
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "IDML part Stories/Story_gone.xml skipped: not in the package",
                          "IDML part ../../etc/Story.xml skipped: outside the package",
                          "IDML part /dev/zero skipped: outside the package",
                          "IDML part https://example.com/Story.xml skipped: a URL",
                          "IDML part designmap.xml skipped: not a part",
                          // The fixture's frame has a transform of NaN.
                          "IDML import left out 1 transform(s) or bound(s) too large to place",
                      }));
}

// A button is not read; it is named, at the top of a spread and in a group.
TEST(IdmlImport, ButtonsLeftOutAreNamed) {
  std::vector<std::string> warnings;
  auto doc = import_idml(
      package({{"designmap.xml",
                designmap("<Layer Self=\"l1\"/><Spread Self=\"s1\"><Page Self=\"p1\"/>"
                          "<Button Self=\"b1\"><GotoPageBehavior Self=\"g1\" PageNumber=\"2\"/></Button>"
                          "<Group Self=\"g2\"><Rectangle Self=\"r1\"/><Button Self=\"b2\"/></Group>"
                          "</Spread>")}}),
      nullptr, &warnings);
  ASSERT_TRUE(doc) << doc.error().text();
  EXPECT_EQ(warnings, std::vector<std::string>{"IDML import left out 2 button(s) with their actions"});
}

// A footnote in a table cell is kept, but no layout prints it: the open
// names it; one in the body is not named.
TEST(IdmlImport, FootnotesInTableCellsAreNamed) {
  const auto story = [](std::string_view inside) {
    return cat("<Story Self=\"st1\"><ParagraphStyleRange><CharacterStyleRange><Content>x</Content>",
               "<Footnote><ParagraphStyleRange><CharacterStyleRange><Content>body note</Content>"
               "</CharacterStyleRange></ParagraphStyleRange></Footnote>",
               "<Table><Row/><Column/><Column/><Cell Name=\"0:0\"><Content>a</Content>", inside,
               "</Cell><Cell Name=\"1:0\"><Content>b</Content>", inside,
               "</Cell></Table></CharacterStyleRange></ParagraphStyleRange></Story>");
  };
  const std::string note =
      "<Footnote><ParagraphStyleRange><CharacterStyleRange><Content>cell note</Content>"
      "</CharacterStyleRange></ParagraphStyleRange></Footnote>";
  for (const bool in_cells : {false, true}) {
    std::vector<std::string> warnings;
    auto doc = import_idml(
        package({{"designmap.xml", designmap(std::string(kSpread) + story(in_cells ? note : ""))}}), nullptr,
        &warnings);
    ASSERT_TRUE(doc) << doc.error().text();
    const Story& s = *doc->stories.begin()->second;
    ASSERT_EQ(s.notes.size(), 1u);
    ASSERT_EQ(s.tables.size(), 1u);
    EXPECT_EQ(s.tables.begin()->second->cells[1].text.notes.size(), in_cells ? 1u : 0u);
    const std::string named = "IDML import kept 2 footnote(s) in table cells, which are not printed";
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), named), in_cells ? 1 : 0)
        << ::testing::PrintToString(warnings);
  }
}

TEST(IdmlImport, PageBoundsWhoseSumsOverflowCountAsAbsent) {
  for (std::string_view page :
       {"<Page GeometricBounds=\"-1e308 -1e308 1e308 1e308\"/>",
        "<Page GeometricBounds=\"0 0 792 612\" ItemTransform=\"1e308 0 0 1e308 0 0\"/>",
        "<Page GeometricBounds=\"0 0 792 612\" ItemTransform=\"1 0 0 1 1e308 0\"/>"}) {
    SCOPED_TRACE(page);
    auto doc = import_idml(
        package({{"designmap.xml",
                  designmap(cat("<Layer Self=\"l1\"/><Spread Self=\"s1\">", page,
                                "<Page GeometricBounds=\"0 0 792 612\" ItemTransform=\"1 0 0 1 -1e308 0\"/>"
                                "<Rectangle Self=\"r1\"/></Spread>"))}}),
        nullptr);
    ASSERT_TRUE(doc) << doc.error().text();
    for (const Page& p : doc->spreads[0]->pages) {
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.width) && std::isfinite(p.height))
          << p.x << " " << p.width << " " << p.height;
      EXPECT_GT(p.width, 0);
    }
    for (const Shared<Item>& item : doc->spreads[0]->items)
      for (double v : {item->xf.a, item->xf.b, item->xf.c, item->xf.d, item->xf.e, item->xf.f})
        EXPECT_TRUE(std::isfinite(v));
  }
}

// Each number reads finite on its own; composed, summed or multiplied it
// overflows. The document must still save and open again.
TEST(IdmlImport, GeometryThatOverflowsOnceComposedCountsAsAbsent) {
  const auto bounds = [](std::string_view xf, std::string_view b) {
    return cat("<Rectangle Self=\"r1\"><Image ItemTransform=\"", xf, "\"><Properties><GraphicBounds ", b,
               "/></Properties></Image></Rectangle>");
  };
  struct Case {
    std::string item;
    bool named;  // dropped, and so named; else carried whole
  };
  const std::vector<Case> cases{
      {bounds("2 0 0 2 0 0", "Left=\"1e308\" Top=\"0\" Right=\"0\" Bottom=\"10\""), true},
      {bounds("1 0 0 1 0 0", "Left=\"-1e308\" Top=\"0\" Right=\"1e308\" Bottom=\"10\""), true},
      {bounds("1e308 0 0 1 0 0", "Left=\"0\" Top=\"0\" Right=\"10\" Bottom=\"10\""), true},
      {"<Group Self=\"g1\" ItemTransform=\"10 0 0 10 0 0\"><Rectangle Self=\"r2\" "
       "ItemTransform=\"1e308 0 0 1 0 0\"/></Group>",
       true},
      // Finite, but off every page and pasteboard.
      {"<Rectangle Self=\"r3\" ItemTransform=\"1 0 0 1 1e308 0\"/>"
       "<Rectangle Self=\"r4\" ItemTransform=\"1 0 0 1 -1e308 0\"/>",
       true},
      {"<Rectangle Self=\"r8\" ItemTransform=\"1 0 0 1 0 2e6\"/>", true},
      // Not finite at all: left out as 1e308 is.
      {"<Rectangle Self=\"r11\" ItemTransform=\"1 0 0 1 NaN 0\"/>", true},
      {"<Rectangle Self=\"r12\" ItemTransform=\"1 0 0 1 0 Infinity\"/>", true},
      {"<Rectangle Self=\"r13\" ItemTransform=\"-inf 0 0 1 0 0\"/>", true},
      {"<Rectangle Self=\"r14\" ItemTransform=\"1 0 0 1 1e999 0\"/>", true},
      {"<Image Self=\"i2\" ItemTransform=\"1 0 0 1 +Infinity 0\"><Properties><GraphicBounds Left=\"0\" "
       "Top=\"0\" Right=\"10\" Bottom=\"10\"/></Properties></Image>",
       true},
      {"<Group Self=\"g2\" ItemTransform=\"1 0 0 1 9e5 0\"><Rectangle Self=\"r9\" "
       "ItemTransform=\"1 0 0 1 9e5 0\"/></Group>",
       true},
      {"<Polygon Self=\"p3\"><Properties><PathGeometry><GeometryPathType><PathPointArray>"
       "<PathPointType Anchor=\"1e300 0\"/><PathPointType Anchor=\"0 0\"/></PathPointArray>"
       "</GeometryPathType></PathGeometry></Properties></Polygon>",
       true},
      {"<Image Self=\"i1\" ItemTransform=\"1 0 0 1 1e308 0\"><Properties><GraphicBounds Left=\"0\" "
       "Top=\"0\" Right=\"10\" Bottom=\"10\"/></Properties></Image>",
       true},
      {"<Rectangle Self=\"r10\" ItemTransform=\"1 0 0 1 -9e5 9e5\"/>", false},
      {"<Polygon Self=\"p2\" ItemTransform=\"4 0 0 4 0 0\"><Properties><PathGeometry><GeometryPathType>"
       "<PathPointArray><PathPointType Anchor=\"1e308 0\"/><PathPointType Anchor=\"0 0\" "
       "LeftDirection=\"-1e308 0\"/></PathPointArray></GeometryPathType></PathGeometry></Properties>"
       "</Polygon>",
       true},
      {"<TextFrame Self=\"f1\" ParentStory=\"st1\"><TextFramePreference TextColumnCount=\"3\" "
       "TextColumnGutter=\"1e308\"><Properties><InsetSpacing type=\"list\"><ListItem>1e308</ListItem>"
       "<ListItem>0</ListItem><ListItem>1e308</ListItem><ListItem>0</ListItem></InsetSpacing></Properties>"
       "</TextFramePreference></TextFrame>",
       true},
      {"<Rectangle Self=\"r5\" GradientFillStart=\"1e308 0\" GradientFillLength=\"1e308\"/>", true},
      {"<Rectangle Self=\"r6\"><TextWrapPreference TextWrapMode=\"BoundingBoxTextWrap\"><Properties>"
       "<TextWrapOffset Top=\"1e308\" Bottom=\"1e308\"/></Properties></TextWrapPreference></Rectangle>",
       true},
      // The distance of a shadow: its offsets squared overflow, it does not.
      {"<Rectangle Self=\"r7\"><TransparencySetting><DropShadowSetting Mode=\"Drop\" XOffset=\"1e308\" "
       "YOffset=\"1e308\"/></TransparencySetting></Rectangle>",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    std::vector<std::string> warnings;
    auto doc = import_idml(package({{"designmap.xml", designmap(cat("<Layer Self=\"l1\"/><Spread Self=\"s1\">"
                                                                    "<Page Self=\"p1\"/>",
                                                                    c.item, "</Spread>"))}}),
                           nullptr, &warnings);
    ASSERT_TRUE(doc) << doc.error().text();
    const bool named = std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
      return w.starts_with("IDML import left out ") &&
             w.ends_with(" transform(s) or bound(s) too large to place");
    });
    EXPECT_EQ(named, c.named) << (warnings.empty() ? "" : warnings.front());
    auto saved = write_project(*doc);
    ASSERT_TRUE(saved) << saved.error().message();
    auto reopened = read_project(*saved);
    ASSERT_TRUE(reopened) << reopened.error().message();
    EXPECT_EQ(reopened->spreads[0]->items.size(), doc->spreads[0]->items.size());
  }
  // What fits is kept as it stands.
  auto doc = import_idml(
      package({{"designmap.xml",
                designmap("<Layer Self=\"l1\"/><Spread Self=\"s1\"><Page Self=\"p1\"/>" +
                          bounds("2 0 0 2 0 0", "Left=\"5\" Top=\"6\" Right=\"15\" Bottom=\"26\"") +
                          "</Spread>")}}),
      nullptr);
  ASSERT_TRUE(doc) << doc.error().text();
  const auto& graphic = std::get<Graphic>(doc->spreads[0]->items[0]->content);
  EXPECT_EQ(graphic.xf, (Affine{2, 0, 0, 2, 10, 12}));
  EXPECT_EQ(graphic.size, (std::pair<double, double>{10, 20}));
}

// A frame put out of reach comes back to the spread's first page, as one
// whose transform overflows does, and the open names it.
TEST(IdmlImport, AFrameOutOfReachIsBroughtBackAndNamed) {
  std::vector<std::string> warnings;
  auto doc = import_idml(
      package({{"designmap.xml", designmap("<Layer Self=\"l1\"/><Spread Self=\"s1\">"
                                           "<Page Self=\"p1\" GeometricBounds=\"0 0 792 612\"/>"
                                           "<Rectangle Self=\"r1\" ItemTransform=\"1 0 0 1 1e308 20\">"
                                           "<Properties><PathGeometry><GeometryPathType><PathPointArray>"
                                           "<PathPointType Anchor=\"0 0\"/><PathPointType Anchor=\"50 0\"/>"
                                           "<PathPointType Anchor=\"50 50\"/></PathPointArray>"
                                           "</GeometryPathType></PathGeometry></Properties></Rectangle>"
                                           "</Spread>")}}),
      nullptr, &warnings);
  ASSERT_TRUE(doc) << doc.error().text();
  ASSERT_EQ(doc->spreads[0]->items.size(), 1u);
  const Item& item = *doc->spreads[0]->items[0];
  EXPECT_EQ(item.xf, Affine{});
  ASSERT_EQ(item.path.subpaths.size(), 1u);
  EXPECT_EQ(item.path.subpaths[0].anchors.size(), 3u);
  EXPECT_EQ(warnings,
            std::vector<std::string>{"IDML import left out 1 transform(s) or bound(s) too large to place"});
}

// What real packages place lies within reach.
TEST(IdmlImport, CorpusPackagesPlaceEverythingWithinReach) {
  PM_REQUIRE_CORPUS(corpus);
  for (const auto& path : test::idml_corpus_packages(corpus)) {
    std::vector<std::string> warnings;
    auto doc = import_idml(test::read_file(path), nullptr, &warnings);
    ASSERT_TRUE(doc) << path << ": " << doc.error().text();
    for (const std::string& w : warnings) EXPECT_EQ(w.find("too large to place"), std::string::npos) << path;
  }
}

// A placed file that is a direct child of a spread or group, outside any
// frame, comes in as a frame of its own bounds holding it, with its link.
TEST(IdmlImport, AnImageOutsideAnyFrameComesInFramed) {
  std::vector<std::string> warnings;
  auto doc = import_idml(
      package({{"designmap.xml",
                designmap("<Layer Self=\"l1\"/><Spread Self=\"s1\"><Page Self=\"p1\" "
                          "GeometricBounds=\"0 0 792 612\"/>"
                          "<Image Self=\"i1\" ItemTransform=\"1 0 0 1 30 40\" FillColor=\"Color/Black\">"
                          "<Properties><GraphicBounds Left=\"0\" Top=\"0\" Right=\"100\" Bottom=\"50\"/>"
                          "</Properties><Link LinkResourceURI=\"file:///Users/d/Links/pic.png\"/></Image>"
                          "<Group Self=\"g1\" ItemTransform=\"1 0 0 1 10 0\"><Image Self=\"i2\" "
                          "ItemTransform=\"2 0 0 2 0 0\"><Properties><GraphicBounds Left=\"5\" Top=\"5\" "
                          "Right=\"15\" Bottom=\"25\"/></Properties></Image></Group></Spread>")}}),
      nullptr, &warnings);
  ASSERT_TRUE(doc) << doc.error().text();
  const auto& items = doc->spreads[0]->items;
  ASSERT_EQ(items.size(), 2u);
  const Item& framed = *items[0];
  EXPECT_EQ(framed.shape, Shape::Rectangle);
  EXPECT_EQ(framed.xf, (Affine{1, 0, 0, 1, 30, 40}));
  EXPECT_EQ(framed.path, rect_path({0, 0, 100, 50}));
  EXPECT_EQ(framed.fill.swatch, "[None]");
  EXPECT_EQ(framed.stroke.swatch, "[None]");
  const auto* graphic = std::get_if<Graphic>(&framed.content);
  ASSERT_TRUE(graphic);
  EXPECT_EQ(graphic->xf, Affine{});
  EXPECT_EQ(graphic->size, (std::pair<double, double>{100, 50}));
  EXPECT_EQ(doc->assets.at(graphic->asset)->link, std::optional<std::string>("/Users/d/Links/pic.png"));
  EXPECT_EQ(warnings, std::vector<std::string>{"linked file not found: /Users/d/Links/pic.png"});

  const auto* group = std::get_if<Group>(&items[1]->content);
  ASSERT_TRUE(group);
  ASSERT_EQ(group->items.size(), 1u);
  const Item& member = *group->items[0];
  EXPECT_EQ(member.xf, (Affine{2, 0, 0, 2, 10, 10}));
  EXPECT_EQ(member.path, rect_path({0, 0, 10, 20}));
  ASSERT_TRUE(std::holds_alternative<Graphic>(member.content));
  EXPECT_EQ(std::get<Graphic>(member.content).size, (std::pair<double, double>{10, 20}));
  auto saved = write_project(*doc);
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_TRUE(read_project(*saved));
}

// A dashed stroke keeps its dash and gap, given as an attribute or as a
// list of the item's properties; without one it is dashed all the same.
TEST(IdmlImport, DashedStrokesKeepTheirDashAndGap) {
  auto doc = import_idml(
      package({{"designmap.xml",
                designmap("<Layer Self=\"l1\"/><Spread Self=\"s1\"><Page Self=\"p1\"/>"
                          "<GraphicLine Self=\"a\" StrokeWeight=\"2\" StrokeType=\"StrokeStyle/$ID/Dashed\" "
                          "StrokeDashAndGap=\"6 2 1 -2\"/>"
                          "<GraphicLine Self=\"b\" StrokeWeight=\"2\" StrokeType=\"StrokeStyle/$ID/Dashed\">"
                          "<Properties><StrokeDashAndGap type=\"list\"><ListItem type=\"unit\">4</ListItem>"
                          "<ListItem type=\"unit\">3</ListItem></StrokeDashAndGap></Properties></GraphicLine>"
                          "<GraphicLine Self=\"c\" StrokeType=\"StrokeStyle/$ID/Dashed\"/>"
                          "<GraphicLine Self=\"d\" StrokeType=\"StrokeStyle/$ID/Solid\" "
                          "StrokeDashAndGap=\"6 2\"/></Spread>")}}),
      nullptr);
  ASSERT_TRUE(doc) << doc.error().text();
  std::vector<StrokeType> types;
  for (const Shared<Item>& item : doc->spreads[0]->items) types.push_back(item->stroke.type);
  EXPECT_EQ(types, (std::vector<StrokeType>{StrokeDashed{{6, 2, 1, 0}}, StrokeDashed{{4, 3}}, StrokeDashed{},
                                            StrokeSolid{}}));
}

TEST(IdmlImport, AStoryOfTooManyParagraphsIsRefusedBeforeItIsBuilt) {
  std::string body;
  body.reserve(6 * 600'000 + 200);
  for (int i = 0; i < 600'000; ++i) body += "<Br/>";
  const std::string story = "<idPkg:Story><Story Self=\"st1\"><ParagraphStyleRange><CharacterStyleRange>" +
                            body + "</CharacterStyleRange></ParagraphStyleRange></Story></idPkg:Story>";
  const std::string map = designmap(std::string(kSpread) + "<idPkg:Story src=\"Stories/Story_st1.xml\"/>");
  const std::string bytes = package({{"designmap.xml", map}, {"Stories/Story_st1.xml", story}});
  ASSERT_LT(bytes.size(), 10u << 20);
  // Past the floor, one paragraph for every kIdmlBytesPerParagraph bytes
  // of its parts: fewer than five bytes of "<Br/>" each make.
  const std::uint64_t allowed = (map.size() + story.size()) / kIdmlBytesPerParagraph;
  ASSERT_LT(allowed, 600'001u);
  EXPECT_EQ(import_error(bytes), cat("invalid IDML document: the package makes 600001 paragraphs; one import "
                                     "takes at most ",
                                     allowed));
  // At the cap itself the story opens.
  body.resize(5 * 199'999);
  auto doc = import_idml(
      package({{"designmap.xml",
                designmap(std::string(kSpread) + "<idPkg:Story src=\"Stories/Story_st1.xml\"/>")},
               {"Stories/Story_st1.xml",
                "<idPkg:Story><Story Self=\"st1\"><ParagraphStyleRange>"
                "<CharacterStyleRange>" +
                    body + "</CharacterStyleRange></ParagraphStyleRange></Story></idPkg:Story>"}}),
      nullptr);
  ASSERT_TRUE(doc) << doc.error().text();
  EXPECT_EQ(doc->stories.begin()->second->paras.size(), 200'000u);
}

// A designmap of a few kilobytes padded with 72 MiB of white space (more
// than an entry inflated whole may hold): read as it inflates, the white
// space past the text's bound is never held; one of millions of elements is
// refused at the elements' bound; an entry that claims far more than it is
// stored in is refused unread.
TEST(IdmlImport, PartsAreReadAsTheyInflateAndAnEntryOutOfProportionIsRefused) {
  zip::Writer w;
  ASSERT_TRUE(w.add("mimetype", kMime, zip::Method::Store));
  zip::DeflatedEntry map;
  const std::string head = "<?xml version=\"1.0\"?><Document Name=\"Brochure.indd\">";
  map.write(head);
  const std::string spaces(1 << 20, ' ');
  for (int i = 0; i < 72; ++i) map.write(spaces);
  map.write(std::string(kSpread) + "</Document>");
  ASSERT_TRUE(w.add_deflated("designmap.xml", std::move(map)));
  const std::string bytes = *w.finish();
  ASSERT_LT(bytes.size(), 100'000u);
  {
    test::PeakMeter meter;
    auto doc = import_idml(bytes, nullptr);
    ASSERT_TRUE(doc) << doc.error().text();
    EXPECT_EQ(doc->spreads.size(), 1u);
    EXPECT_LT(meter.peak(), std::int64_t{8} << 20);
  }
  // So is a designmap of 8 MiB of empty elements.
  zip::Writer elements;
  zip::DeflatedEntry empty;
  empty.write(head);
  std::string four_mebi;
  for (int i = 0; i < (1 << 20); ++i) four_mebi += "<x/>";
  for (int i = 0; i < 2; ++i) empty.write(four_mebi);
  empty.write("</Document>");
  ASSERT_TRUE(elements.add_deflated("designmap.xml", std::move(empty)));
  const std::string small = *elements.finish();
  {
    test::PeakMeter meter;
    const std::string error = import_error(small);
    EXPECT_THAT(error, testing::StartsWith("IDML part designmap.xml: XML error at "));
    EXPECT_THAT(
        error, testing::EndsWith(
                   cat(": more than ", kIdmlMaxElements + kIdmlElementsPerByte * small.size(), " elements")));
    EXPECT_LT(meter.peak(), std::int64_t{384} << 20);
  }
  IdmlLimits from_a_mebibyte;
  from_a_mebibyte.ratio_floor = 1 << 20;
  auto refused = import_idml(bytes, nullptr, nullptr, from_a_mebibyte);
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().text(),
              testing::StartsWith(cat("IDML part designmap.xml: entry designmap.xml claims ",
                                      head.size() + (72 << 20) + kSpread.size() + 11, " bytes, more than ",
                                      kIdmlMaxRatio, " times the ")));
}

// What this program writes of a long story, its reader takes back, with the
// ratio bound applied to every entry however small and the element bound
// without its allowance.
TEST(IdmlImport, OurOwnPackageOfALongStoryOpensAgain) {
  for (const bool varied : {true, false}) {
    SCOPED_TRACE(varied ? "varied paragraphs" : "one paragraph repeated");
    Document doc = document_new(NewDocumentOptions{});
    std::string text;
    for (int i = 0; i < 20'000; ++i)
      text += cat("Paragraph ", varied ? i : 7, " of a long story, set in one frame and exported whole.\n");
    text += "The end.";
    ASSERT_TRUE(new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 540, 720}, doc.layers.front().id, text,
                               para_format_default()));
    auto bytes = export_idml(share(std::move(doc)), false);
    ASSERT_TRUE(bytes) << bytes.error().message;
    IdmlLimits every_entry;
    every_entry.ratio_floor = 0;
    every_entry.max_elements = 0;
    auto back = import_idml(*bytes, nullptr, nullptr, every_entry);
    ASSERT_TRUE(back) << back.error().text();
    bool found = false;
    for (const auto& [id, story] : back->stories) found = found || story->text == text;
    EXPECT_TRUE(found);
  }
}

// One paragraph, however many Content elements make it, is bounded as in
// every reader of outside text.
TEST(IdmlImport, AParagraphPastTheSharedBoundIsRefused) {
  const auto story_package = [&](std::size_t n) {
    const std::string half(n / 2, 'a'), rest(n - n / 2, 'b');
    return package(
        {{"designmap.xml", designmap(std::string(kSpread) + "<idPkg:Story src=\"Stories/Story_st1.xml\"/>")},
         {"Stories/Story_st1.xml",
          "<idPkg:Story><Story "
          "Self=\"st1\"><ParagraphStyleRange><CharacterStyleRange><Content>x</Content><Br/>"
          "<Content>" +
              half + "</Content></CharacterStyleRange><CharacterStyleRange PointSize=\"9\"><Content>" + rest +
              "</Content></CharacterStyleRange></ParagraphStyleRange></Story></idPkg:Story>"}});
  };
  auto at_bound = import_idml(story_package(kMaxOutsideParagraphBytes), nullptr);
  ASSERT_TRUE(at_bound) << at_bound.error().text();
  EXPECT_EQ(at_bound->stories.begin()->second->text.size(), kMaxOutsideParagraphBytes + 2);
  EXPECT_EQ(import_error(story_package(kMaxOutsideParagraphBytes + 1)),
            cat("invalid IDML document: the package holds a paragraph of ", kMaxOutsideParagraphBytes + 1,
                " bytes; one paragraph may hold at most ", kMaxOutsideParagraphBytes,
                ": break it into shorter paragraphs"));
}

// The cap grows with the package: what a large document exports makes as
// many paragraphs as its size allows, while a small package stays bounded.
TEST(IdmlImport, TheParagraphCapGrowsWithThePackage) {
  std::string breaks;
  for (int i = 0; i < 3'000; ++i) breaks += "<Br/>";
  const auto story_package = [&](std::size_t padding) {
    const std::string content = "<Content>" + std::string(padding, 'x') + "</Content>";
    return package(
        {{"designmap.xml", designmap(std::string(kSpread) + "<idPkg:Story src=\"Stories/Story_st1.xml\"/>")},
         {"Stories/Story_st1.xml",
          "<idPkg:Story><Story Self=\"st1\"><ParagraphStyleRange><CharacterStyleRange>" + content + breaks +
              "</CharacterStyleRange></ParagraphStyleRange></Story></idPkg:Story>"}});
  };
  IdmlLimits limits;
  limits.max_paragraphs = 1'000;
  limits.bytes_per_paragraph = 64;
  auto small = import_idml(story_package(0), nullptr, nullptr, limits);
  ASSERT_FALSE(small);
  EXPECT_EQ(small.error().text(),
            "invalid IDML document: the package makes 3001 paragraphs; one import takes at most 1000");
  auto large = import_idml(story_package(200'000), nullptr, nullptr, limits);
  ASSERT_TRUE(large) << large.error().text();
  EXPECT_EQ(large->stories.begin()->second->paras.size(), 3'001u);
}

TEST(IdmlImport, GroupedTableAndCellStylesAreFoundByTheirEscapedIds) {
  const std::string styles =
      "<idPkg:Styles><RootCellStyleGroup><CellStyleGroup Self=\"CellStyleGroup/Group\" Name=\"Group\">"
      "<CellStyle Self=\"CellStyle/Group%3aHead\" Name=\"Group:Head\"/></CellStyleGroup></RootCellStyleGroup>"
      "<RootTableStyleGroup><TableStyleGroup Self=\"TableStyleGroup/Group\" Name=\"Group\">"
      "<TableStyle Self=\"TableStyle/Group%3aMy\" Name=\"Group:My\"/></TableStyleGroup></RootTableStyleGroup>"
      "</idPkg:Styles>";
  auto doc = import_idml(
      package(
          {{"designmap.xml",
            designmap(
                std::string(kSpread) +
                "<idPkg:Styles src=\"Resources/Styles.xml\"/>"
                "<Story Self=\"st1\"><ParagraphStyleRange><CharacterStyleRange>"
                "<Table AppliedTableStyle=\"TableStyle/Group%3aMy\"><Row/><Column/>"
                "<Cell Name=\"0:0\" AppliedCellStyle=\"CellStyle/Group%3aHead\"><Content>a</Content></Cell>"
                "</Table></CharacterStyleRange></ParagraphStyleRange></Story>")},
           {"Resources/Styles.xml", styles}}),
      nullptr);
  ASSERT_TRUE(doc) << doc.error().text();
  const Story& s = *doc->stories.begin()->second;
  ASSERT_EQ(s.tables.size(), 1u);
  const Table& t = *s.tables.begin()->second;
  EXPECT_EQ(t.style, "Group/My");
  EXPECT_EQ(t.cells.at(0).style, "Group/Head");
  const auto named = [](const auto& list, std::string_view name) {
    return std::any_of(list.begin(), list.end(), [&](const auto& style) { return style.name == name; });
  };
  EXPECT_TRUE(named(doc->styles->table, "Group/My"));
  EXPECT_TRUE(named(doc->styles->cell, "Group/Head"));
}

TEST(IdmlImport, LinksNeitherEmbeddedNorFoundAreNamed) {
  std::vector<std::string> warnings;
  auto doc = import_idml(
      package({{"designmap.xml",
                designmap(
                    "<Layer Self=\"l1\"/><Spread><Page/>"
                    "<Rectangle><Image><Link LinkResourceURI=\"file:///Users/d/Links/gone.png\"/></Image>"
                    "</Rectangle><Rectangle><Image><Link LinkResourceURI=\"file:///Users/d/Links/gone.png\"/>"
                    "</Image></Rectangle><Rectangle><Image><Link LinkResourceURI=\"Links/here.png\"/></Image>"
                    "</Rectangle></Spread>")}}),
      [](std::string_view link) -> std::optional<std::string> {
        if (link == "Links/here.png") return std::string("\x89PNG\r\n\x1a\n", 8);
        return std::nullopt;
      },
      &warnings);
  ASSERT_TRUE(doc) << doc.error().text();
  EXPECT_EQ(warnings, std::vector<std::string>{"linked file not found: /Users/d/Links/gone.png"});
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

// Characters of the stories of top-level text frames (not text on a path),
// counted as the peer counts them: UTF-16 units, each frame reporting its
// whole story.
std::pair<std::size_t, std::size_t> peer_character_count(const Document& doc) {
  std::size_t n = 0, frames = 0;
  for (const auto& s : doc.spreads)
    for (const auto& it : s->items)
      if (auto t = std::get_if<TextFrame>(&it->content); t && !t->options.path) {
        ++frames;
        const std::string& text = doc.stories.at(t->story)->text;
        for (std::size_t i = 0; i < text.size(); ++i) {
          const auto c = static_cast<unsigned char>(text[i]);
          if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
        }
      }
  return {n, frames};
}

struct PeerCount {
  std::string file;
  std::size_t frames = 0, characters = 0;
};

// SOURCES.md's Scribus column, or the lines scripts/idml_scribus_peer wrote
// ("name.idml {…"textFrames": n, "characters": n}") to the file that
// PM_IDML_PEER_COUNTS names.
std::vector<PeerCount> peer_counts() {
  const char* from = std::getenv("PM_IDML_PEER_COUNTS");
  if (!from || !*from)
    return {{"ch1nq-shapes.idml", 5, 129},
            {"ch1nq-text.idml", 11, 316},
            {"dimelords-tripple.idml", 20, 10704},
            {"elya-anuga-template.idml", 16, 541},
            {"elya-feat-drop-shadow.idml", 1, 15},
            {"elya-feat-gradient-linear.idml", 1, 19},
            {"elya-feat-tabs-leader.idml", 2, 53},
            {"helgefox-test.idml", 58, 24100},
            {"jung-math-1.idml", 5, 43},
            {"simpleidml-4-pages-layers-with-guides.idml", 4, 1176},
            {"simpleidml-interview.idml", 3, 15},
            {"simpleidml-magazineA-courrier-des-lecteurs-3pages.idml", 6, 2457},
            {"tika-testIndesign.idml", 1, 3879},
            {"transpect-testdokument.idml", 17, 143791},
            {"package-test/test.idml", 3, 13065}};
  std::vector<PeerCount> out;
  std::istringstream lines(test::read_file(from));
  const auto number_after = [](const std::string& line, std::string_view key) -> std::size_t {
    const std::size_t at = line.find(key);
    return at == std::string::npos ? 0 : std::strtoull(line.c_str() + at + key.size(), nullptr, 10);
  };
  for (std::string line; std::getline(lines, line);) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    std::string file = line.substr(0, space);
    if (file == "test.idml") file = "package-test/test.idml";
    out.push_back({file, number_after(line, "\"textFrames\": "), number_after(line, "\"characters\": ")});
  }
  EXPECT_FALSE(out.empty()) << from;
  return out;
}

// Compared where the peer lists as many top-level text frames as we make:
// where it lists fewer, it has left some out, and the sums say nothing.
TEST(IdmlImport, PeerCharacterCounts) {
  PM_REQUIRE_CORPUS(corpus);
  for (const PeerCount& c : peer_counts()) {
    auto doc = import_idml(test::read_file(corpus / "idml" / c.file), nullptr);
    ASSERT_TRUE(doc) << c.file;
    const auto [ours, frames] = peer_character_count(*doc);
    if (frames != c.frames) {
      std::cout << c.file << ": the peer lists " << c.frames << " of " << frames << " text frames; " << ours
                << " characters here, " << c.characters << " there\n";
      continue;
    }
    // The peer counts up to one more character a story, for its end.
    const double allowed = std::max(0.01 * static_cast<double>(c.characters), static_cast<double>(frames));
    EXPECT_LE(std::abs(static_cast<double>(ours) - static_cast<double>(c.characters)), allowed)
        << c.file << ": " << ours << " characters here, " << c.characters << " there";
  }
}

// The import keeps the text an XML structure tags, not the structure: the
// packages that hold one beyond the backing story's root say so, with how
// many elements were left out; a synthetic tree counts as a real one does.
TEST(IdmlImport, TheXmlStructureLeftOutIsNamed) {
  const auto warned = [](std::string_view bytes) -> std::optional<std::string> {
    std::vector<std::string> warnings;
    auto doc = import_idml(bytes, nullptr, &warnings);
    EXPECT_TRUE(doc);
    for (const std::string& w : warnings)
      if (w.find("XML structure") != std::string::npos) return w;
    return std::nullopt;
  };
  const std::string backing =
      R"(<XmlStory Self="x"><ParagraphStyleRange><CharacterStyleRange><XMLElement Self="r" )"
      R"(MarkupTag="XMLTag/Root"><XMLElement Self="a" MarkupTag="XMLTag/a" XMLContent="s1"/>)"
      R"(</XMLElement></CharacterStyleRange></ParagraphStyleRange></XmlStory>)";
  const std::string story =
      R"(<Story Self="s1"><XMLElement Self="b" MarkupTag="XMLTag/b"><ParagraphStyleRange>)"
      R"(<CharacterStyleRange><Content>tagged</Content></CharacterStyleRange></ParagraphStyleRange>)"
      R"(</XMLElement></Story>)";
  const auto with = [](std::string_view body) {
    return package({{"designmap.xml", designmap(cat(kSpread, body))}});
  };
  EXPECT_EQ(warned(with(backing + story)),
            "IDML import left out 2 element(s) of the XML structure, whose text is kept");
  EXPECT_EQ(warned(with(backing.substr(0, backing.find("<XMLElement Self=\"a\"")) +
                        "</XMLElement></CharacterStyleRange></ParagraphStyleRange></XmlStory>")),
            std::nullopt);

  PM_REQUIRE_CORPUS(corpus);
  std::map<std::string, std::string> named;
  for (const auto& path : test::idml_corpus_packages(corpus))
    if (auto w = warned(test::read_file(path))) named[path.filename().string()] = *w;
  const std::map<std::string, std::string> want{
      {"simpleidml-4-pages-layers-with-guides.idml",
       "IDML import left out 14 element(s) of the XML structure, whose text is kept"},
      {"simpleidml-interview.idml",
       "IDML import left out 27 element(s) of the XML structure, whose text is kept"},
      {"simpleidml-magazineA-courrier-des-lecteurs-3pages.idml",
       "IDML import left out 25 element(s) of the XML structure, whose text is kept"},
  };
  EXPECT_EQ(named, want);
}

}  // namespace
}  // namespace pm
