// A name a file brings is outside text, mended only where it makes a record:
// two names of one file that differ only by what the mend changes (a mark's
// character or a byte that is not UTF-8, against U+FFFD) stay two records,
// each item keeping its own, and the warnings name the one renamed. The
// walk takes every command given a file's bytes or path from the registry's
// rows, and every text reader from the place's dispatch: one without its
// row here fails (our IDML's walk stands in the IDML suite: its row,
// "file.openIdml", is where it joins).

#include "doc/text/outside_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "base/base64.h"
#include "base/strings.h"
#include "color/ase.h"
#include "doc/edit/style_ops.h"
#include "doc/text/resolve.h"
#include "engine/command_error.h"
#include "engine/outside_args.h"
#include "engine/runner.h"
#include "output_fixtures.h"
#include "outside_fixtures.h"
#include "textimport/dispatch.h"
#include "textimport/textimport_fixtures.h"

namespace pm {
namespace {

using json::Value;
using test::obj;

const std::string kR = "\uFFFD";
const std::string kMark = "MkS\uE00A";      // a mark's character
const std::string kTwin = "MkS" + kR;       // its twin, as the mend would make it
const std::string kRenamed = kTwin + " 2";  // the one the mend made, renamed
const std::string kBad = "IkS\xFF";         // a byte that is not UTF-8
const std::string kBadTwin = "IkS" + kR;

std::string b64(const std::string& bytes) { return base64_encode(bytes); }

std::vector<std::string> warnings_of(const Value& answer) {
  std::vector<std::string> out;
  if (const Value* list = answer.find("warnings"); list && list->is_array())
    for (const Value& w : list->as_array()) out.push_back(w.as_string());
  return out;
}

bool says(const Value& answer, const std::string& warning) {
  const std::vector<std::string> all = warnings_of(answer);
  return std::find(all.begin(), all.end(), warning) != all.end();
}

// A page with a text frame and nothing selected: a file placed there makes
// a frame of its own.
test::OutsideFixture fresh() {
  test::OutsideFixture f = test::outside_fixture();
  f.engine.active_slot()->selection = Selection{};
  return f;
}

const Document& doc_of(Engine& e) { return *e.active_slot()->document; }

Value ok(Engine& e, std::string_view id, Value args) {
  auto r = run_command(e, id, std::move(args));
  EXPECT_TRUE(r) << id << ": " << (r ? "" : fmt_command_error(r.error()));
  return r ? *r : Value();
}

// --- .ase -------------------------------------------------------------------------

Swatch rgb(const std::string& name, float r, float g, float b) {
  return Swatch{name, SwatchColor{Rgb{r, g, b}, ColorType::Process}, false, true, false};
}

std::string ase_of(const std::vector<Swatch>& swatches) {
  const std::vector<std::uint8_t> bytes = write_ase_swatches(swatches);
  return std::string(bytes.begin(), bytes.end());
}

const Swatch* swatch_named(const Document& doc, std::string_view name) {
  for (const Swatch& s : doc.swatches)
    if (s.name == name) return &s;
  return nullptr;
}

Color color_of(const Document& doc, std::string_view name) {
  const Swatch* s = swatch_named(doc, name);
  EXPECT_TRUE(s) << name;
  return s ? std::get<SwatchColor>(s->value).color : Color{};
}

// An ASE file of RGB swatches named by UTF-16 units as they stand, a
// lone surrogate among them.
std::string ase_of_units(const std::vector<std::pair<std::u16string, Rgb>>& swatches) {
  std::string out = "ASEF";
  const auto u16 = [](std::string& to, std::uint16_t v) {
    to += static_cast<char>(v >> 8);
    to += static_cast<char>(v & 0xFF);
  };
  const auto u32 = [](std::string& to, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) to += static_cast<char>((v >> shift) & 0xFF);
  };
  u16(out, 1);
  u16(out, 0);
  u32(out, static_cast<std::uint32_t>(swatches.size()));
  for (const auto& [name, rgb] : swatches) {
    std::string entry;
    u16(entry, static_cast<std::uint16_t>(name.size() + 1));
    for (char16_t u : name) u16(entry, u);
    u16(entry, 0);
    entry += "RGB ";
    for (float v : {rgb.r, rgb.g, rgb.b}) u32(entry, std::bit_cast<std::uint32_t>(v));
    u16(entry, 2);
    u16(out, 1);
    u32(out, static_cast<std::uint32_t>(entry.size()));
    out += entry;
  }
  return out;
}

const Color kRed{Rgb{1, 0, 0}}, kGreen{Rgb{0, 1, 0}}, kBlue{Rgb{0, 0, 1}};
const std::string kRedGreen = ase_of({rgb(kMark, 1, 0, 0), rgb(kTwin, 0, 1, 0)});

TEST(OutsideNames, SwatchLoadKeepsTwinsApart) {
  test::OutsideFixture f = test::outside_fixture();
  const std::size_t before = doc_of(f.engine).swatches.size();
  const Value loaded = ok(f.engine, "swatch.load", obj({{"base64", b64(kRedGreen)}}));
  EXPECT_EQ(loaded.find("added")->as_u64(), 2u) << json::to_compact(loaded);
  EXPECT_EQ(doc_of(f.engine).swatches.size(), before + 2);
  EXPECT_EQ(color_of(doc_of(f.engine), kRenamed), kRed);
  EXPECT_EQ(color_of(doc_of(f.engine), kTwin), kGreen);
  EXPECT_EQ(warnings_of(loaded), (std::vector<std::string>{reserved_marks_warning(1),
                                                           outside_name_renamed_warning(kMark, kRenamed)}));

  // The same file again meets its own swatches: `replace` recolours each.
  const Swatch blue_twin = rgb(kTwin, 0, 0, 1), blue_mark = rgb(kMark, 0, 0, 1);
  const Value again = ok(f.engine, "swatch.load",
                         obj({{"base64", b64(ase_of({blue_mark, blue_twin}))}, {"replace", Value(true)}}));
  EXPECT_EQ(again.find("added")->as_u64(), 0u) << json::to_compact(again);
  EXPECT_EQ(again.find("replaced")->as_u64(), 2u);
  EXPECT_EQ(doc_of(f.engine).swatches.size(), before + 2);
  EXPECT_EQ(color_of(doc_of(f.engine), kRenamed), kBlue);
  EXPECT_EQ(color_of(doc_of(f.engine), kTwin), kBlue);
}

TEST(OutsideNames, SwatchLoadKeepsALoneSurrogateApartFromItsTwin) {
  // The file's names are UTF-16: a lone surrogate is what the mend changes there.
  const std::string file =
      ase_of_units({{u"Sg\xD800", Rgb{1, 0, 0}}, {u"Sg\xFFFD", Rgb{0, 1, 0}}, {u"Sg\xDC00", Rgb{0, 0, 1}}});
  test::OutsideFixture f = test::outside_fixture();
  const std::size_t before = doc_of(f.engine).swatches.size();
  const Value loaded = ok(f.engine, "swatch.load", obj({{"base64", b64(file)}}));
  EXPECT_EQ(loaded.find("added")->as_u64(), 3u) << json::to_compact(loaded);
  EXPECT_EQ(doc_of(f.engine).swatches.size(), before + 3);
  EXPECT_EQ(color_of(doc_of(f.engine), "Sg" + kR + " 2"), kRed);
  EXPECT_EQ(color_of(doc_of(f.engine), "Sg" + kR), kGreen);
  EXPECT_EQ(color_of(doc_of(f.engine), "Sg" + kR + " 3"), kBlue);
  EXPECT_TRUE(says(loaded, invalid_utf8_warning(2))) << json::to_compact(loaded);
  EXPECT_TRUE(says(loaded, outside_name_renamed_warning("Sg\xED\xA0\x80", "Sg" + kR + " 2")))
      << json::to_compact(loaded);
  // Loaded again, the file meets its own swatches.
  const Value again = ok(f.engine, "swatch.load", obj({{"base64", b64(file)}}));
  EXPECT_EQ(again.find("added")->as_u64(), 0u) << json::to_compact(again);
}

TEST(OutsideNames, SwatchLoadReplacesTheSwatchOfTheNameAsGiven) {
  // A document that holds the name with the mark (an older edition's, or
  // one kept as given) beside its twin.
  test::OutsideFixture f = test::outside_fixture();
  Document doc = doc_of(f.engine);
  doc.swatches.push_back(rgb(kMark, 0, 0, 1));
  doc.swatches.push_back(rgb(kTwin, 0, 0, 1));
  f.engine.active_slot()->document = share(std::move(doc));
  const std::size_t before = doc_of(f.engine).swatches.size();

  const Value kept = ok(f.engine, "swatch.load", obj({{"base64", b64(kRedGreen)}}));
  EXPECT_EQ(json::to_compact(kept), R"({"added":0,"replaced":0})");
  const Value replaced =
      ok(f.engine, "swatch.load", obj({{"base64", b64(kRedGreen)}, {"replace", Value(true)}}));
  EXPECT_EQ(json::to_compact(replaced), R"({"added":0,"replaced":2})");
  EXPECT_EQ(doc_of(f.engine).swatches.size(), before);
  EXPECT_EQ(color_of(doc_of(f.engine), kMark), kRed);
  EXPECT_EQ(color_of(doc_of(f.engine), kTwin), kGreen);
}

// --- Text files -------------------------------------------------------------------

// A Word file whose paragraphs and runs stand in styles named as the pairs
// are: paragraph styles of 22 and 8 pt, character styles of 30 and 6 pt.
std::string docx_with_twins() {
  const auto style = [](const char* type, const char* id, const std::string& name, int half_points) {
    return cat("<w:style w:type=\"", type, "\" w:styleId=\"", id, "\"><w:name w:val=\"", name,
               "\"/><w:rPr><w:sz w:val=\"", half_points, "\"/></w:rPr></w:style>");
  };
  // The ids of the last two differ only by what the mend changes as well.
  const std::string styles =
      style("paragraph", "P1", kMark, 44) + style("paragraph", "P2", kTwin, 16) +
      style("paragraph", "P\xFF", kBad, 40) + style("paragraph", "P\uFFFD", kBadTwin, 12) +
      style("character", "C1", "Ck\uE00A", 60) + style("character", "C2", "Ck" + kR, 12);
  const auto para = [](const char* id, const char* text, const char* run_style) {
    return cat("<w:p><w:pPr><w:pStyle w:val=\"", id, "\"/></w:pPr><w:r><w:rPr><w:rStyle w:val=\"", run_style,
               "\"/></w:rPr><w:t>", text, "</w:t></w:r></w:p>");
  };
  return test::docx_of(para("P1", "big", "C1") + para("P2", "small", "C2") + para("P\xFF", "bad", "C1") +
                           para("P\uFFFD", "badtwin", "C2"),
                       styles);
}

double paragraph_size(const Document& doc, const Story& story, std::size_t i) {
  return resolve_para_format(*doc.styles, story.paras[i]).chars.size;
}

const Story& placed_story(Engine& e, const Value& answer) {
  return *doc_of(e).stories.at(answer.find("story")->as_u64());
}

TEST(OutsideNames, DocxStylesKeepTheirTwinsApart) {
  test::OutsideFixture f = fresh();
  const Value placed =
      ok(f.engine, "file.place", obj({{"base64", b64(docx_with_twins())}, {"name", "t.docx"}}));
  const Document& doc = doc_of(f.engine);
  const Story& story = placed_story(f.engine, placed);
  // Each paragraph in its own style, printed at its own size.
  const std::vector<std::string> styles = {kRenamed, kTwin, kBadTwin + " 2", kBadTwin};
  const std::vector<double> sizes = {22, 8, 20, 6};
  for (std::size_t i = 0; i < styles.size(); ++i) {
    const std::size_t p = i;
    EXPECT_EQ(story.paras[p].style, styles[i]) << i;
    EXPECT_EQ(paragraph_size(doc, story, p), sizes[i]) << i;
  }
  std::set<std::string> runs;
  for (const CharRun& run : story.chars) runs.insert(run.format.style);
  EXPECT_TRUE(runs.count("Ck" + kR + " 2") && runs.count("Ck" + kR)) << json::to_compact(placed);
  const std::vector<std::string> said = warnings_of(placed);
  for (const std::string& w :
       // Two sequences: the name's, and the id's in the reference of the
       // text's part (the reference finds its style as given).
       {reserved_marks_warning(2), invalid_utf8_warning(2), outside_name_renamed_warning(kMark, kRenamed),
        outside_name_renamed_warning(kBad, kBadTwin + " 2"),
        outside_name_renamed_warning("Ck\uE00A", "Ck" + kR + " 2")})
    EXPECT_TRUE(std::find(said.begin(), said.end(), w) != said.end())
        << w << ": " << json::to_compact(placed);

  // Placed again, the file meets its own styles: none is added.
  const std::size_t styles_before = doc.styles->paragraph.size();
  ok(f.engine, "file.place", obj({{"base64", b64(docx_with_twins())}, {"name", "t.docx"}}));
  EXPECT_EQ(doc_of(f.engine).styles->paragraph.size(), styles_before);

  // The styles the import options list are the ones the place makes.
  const Value listed =
      ok(f.engine, "place.styles", obj({{"base64", b64(docx_with_twins())}, {"name", "t.docx"}}));
  EXPECT_EQ(listed.find("paragraph")->as_array().size(), 4u) << json::to_compact(listed);
}

TEST(OutsideNames, DocxRedefinesTheStyleOfTheNameAsGiven) {
  test::OutsideFixture f = fresh();
  Document doc = doc_of(f.engine);
  for (const std::string& name : {kMark, kTwin}) {
    ParagraphStyle style = doc.styles->paragraph.front();
    style.name = name;
    styles_mut(doc).paragraph.push_back(std::move(style));
  }
  f.engine.active_slot()->document = share(std::move(doc));
  const Value placed =
      ok(f.engine, "file.place",
         obj({{"base64", b64(docx_with_twins())}, {"name", "t.docx"}, {"styleConflicts", "redefine"}}));
  const Document& after = doc_of(f.engine);
  EXPECT_EQ(resolve_paragraph_style(*after.styles, kMark).chars.size, 22);
  EXPECT_EQ(resolve_paragraph_style(*after.styles, kTwin).chars.size, 8);
  EXPECT_FALSE(std::any_of(after.styles->paragraph.begin(), after.styles->paragraph.end(),
                           [](const ParagraphStyle& s) { return s.name == kRenamed; }));
  EXPECT_EQ(placed_story(f.engine, placed).paras[0].style, kMark);
}

// What a text reader brings for the pairs: the styles of each kind that hold
// the paragraphs and runs. A reader that names no records says so.
struct TextRow {
  const char* file;                               // the name it is placed as
  std::function<std::string()> bytes;             // the pairs, for each kind it names
  std::vector<std::string> paragraph, character;  // the styles made, each on its own text
};

std::map<TextReader, TextRow> text_rows() {
  const std::string tagged =
      cat("<UNICODE-MAC>\n<ParaStyle:", kMark, "><CharStyle:Ck\uE00A>a\n<ParaStyle:", kTwin, "><CharStyle:Ck",
          kR, ">b\n<ParaStyle:", kBad, ">c\n<ParaStyle:", kBadTwin, ">d");
  return {
      {TextReader::Docx,
       {"t.docx",
        docx_with_twins,
        {kRenamed, kTwin, kBadTwin + " 2", kBadTwin},
        {"Ck" + kR + " 2", "Ck" + kR}}},
      {TextReader::Tagged,
       {"t.txt",
        [=] { return tagged; },
        {kRenamed, kTwin, kBadTwin + " 2", kBadTwin},
        {"Ck" + kR + " 2", "Ck" + kR}}},
      // RTF's style sheet is not imported (the notice says so), so it names
      // no records.
      {TextReader::Rtf,
       {"t.rtf",
        [] {
          return std::string(
              "{\\rtf1\\ansi{\\stylesheet{\\s1 MkS\\u-8182?;}{\\s2 MkS\\u-3?;}}"
              "\\pard\\s1 a\\par\\pard\\s2 b\\par}");
        },
        {},
        {}}},
      // A workbook's cells are text: it names no records.
      {TextReader::Xlsx,
       {"t.xlsx",
        [] { return test::xlsx_of("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>", {kMark}); },
        {},
        {}}},
      {TextReader::Plain, {"t.txt", [] { return kMark + "\n" + kTwin; }, {}, {}}},
  };
}

TEST(OutsideNames, EveryTextReaderKeepsTwinsApart) {
  const std::map<TextReader, TextRow> rows = text_rows();
  for (std::size_t k = 0; k < static_cast<std::size_t>(TextReader::Count); ++k) {
    const auto reader = static_cast<TextReader>(k);
    ASSERT_TRUE(rows.count(reader)) << "text reader " << k << " has no row here";
    const TextRow& row = rows.at(reader);
    const std::string bytes = row.bytes();
    ASSERT_EQ(text_reader_for(row.file, bytes), reader) << row.file;
    test::OutsideFixture f = fresh();
    const Styles before = *doc_of(f.engine).styles;
    const Value placed = ok(f.engine, "file.place", obj({{"base64", b64(bytes)}, {"name", row.file}}));
    const Document& doc = doc_of(f.engine);
    const Story& story = placed_story(f.engine, placed);
    const auto added = [](const auto& now, const auto& had) {
      std::vector<std::string> out;
      for (std::size_t i = had.size(); i < now.size(); ++i) out.push_back(now[i].name);
      std::sort(out.begin(), out.end());
      return out;
    };
    std::vector<std::string> paragraph = row.paragraph, character = row.character;
    std::sort(paragraph.begin(), paragraph.end());
    std::sort(character.begin(), character.end());
    EXPECT_EQ(added(doc.styles->paragraph, before.paragraph), paragraph) << row.file;
    EXPECT_EQ(added(doc.styles->character, before.character), character) << row.file;
    // Each style holds text of its own.
    std::set<std::string> used;
    for (const ParaFormat& p : story.paras) used.insert(p.style);
    for (const CharRun& r : story.chars) used.insert(r.format.style);
    for (const auto* names : {&row.paragraph, &row.character})
      for (const std::string& name : *names) EXPECT_TRUE(used.count(name)) << row.file << ": " << name;
    // A name renamed is named, before and after.
    if (!row.paragraph.empty()) {
      EXPECT_TRUE(says(placed, outside_name_renamed_warning(kMark, kRenamed))) << json::to_compact(placed);
    }
  }
}

TEST(OutsideNames, TaggedTextInUtf16KeepsALoneSurrogateApartFromItsTwin) {
  const std::u16string text = u"<UNICODE-WIN>\n<ParaStyle:Sg\xD800>a\n<ParaStyle:Sg\xFFFD>b";
  std::string bytes = "\xFF\xFE";
  for (char16_t u : text) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  test::OutsideFixture f = fresh();
  const Value placed = ok(f.engine, "file.place", obj({{"base64", b64(bytes)}, {"name", "t.txt"}}));
  const Story& story = placed_story(f.engine, placed);
  ASSERT_EQ(story.paras.size(), 2u) << json::to_compact(placed);
  EXPECT_EQ(story.paras[0].style, "Sg" + kR + " 2");
  EXPECT_EQ(story.paras[1].style, "Sg" + kR);
  EXPECT_TRUE(says(placed, invalid_utf8_warning(1))) << json::to_compact(placed);
  EXPECT_TRUE(says(placed, outside_name_renamed_warning("Sg\xED\xA0\x80", "Sg" + kR + " 2")))
      << json::to_compact(placed);
}

// --- Every command that reads a file's bytes --------------------------------------

// A data source's fields that the mend makes one: refused, the clash named
// (a byte that is not UTF-8 refuses the whole file).
void data_source_twins(std::string_view command) {
  for (const auto& [twin, said] : {std::pair<std::string, std::string>{kMark, "duplicate field name"},
                                   std::pair<std::string, std::string>{kBad, "is not UTF-8"}}) {
    test::OutsideFixture f = test::outside_fixture();
    const auto r = run_command(f.engine, command,
                               obj({{"bytes", b64(cat(twin, ",", kTwin, "\nv,w\n"))}, {"name", "d.csv"}}));
    ASSERT_FALSE(r);
    EXPECT_NE(fmt_command_error(r.error()).find(said), std::string::npos) << fmt_command_error(r.error());
  }
}

// Why a command that reads or writes a file names no records of the file's
// naming, or where its walk stands.
const std::map<std::string_view, std::function<void()>>& byte_readers() {
  static const std::map<std::string_view, std::function<void()>> all = {
      {"file.place", [] { /* every text reader: EveryTextReaderKeepsTwinsApart */ }},
      {"place.styles", [] { /* the styles the place makes: DocxStylesKeepTheirTwinsApart */ }},
      {"swatch.load", [] { /* SwatchLoadKeepsTwinsApart */ }},
      // Our IDML has its own walk in the IDML suite.
      {"file.openIdml", [] {}},
      // Pictures name no records.
      {"place.load", [] {}},
      {"table.placeGraphic", [] {}},
      {"media.options", [] {}},
      // Our own project, snippet and library formats keep the names as
      // written: they are no outside text.
      {"snippet.place", [] {}},
      {"library.open", [] {}},
      // A project, an IDML or an older edition's project: the older one
      // names its swatches by their colour and its styles are the
      // program's, so its names (fonts, pictures) make no records.
      {"file.openBytes",
       [] {
         const auto open = [](const std::string& font) {
           test::OutsideFixture f = test::outside_fixture();
           const std::string project = cat(
               R"({"format":"kvbe-1","pages":["p1"],"stories":[{"id":"s1","html":"<p style=\"font-family: )",
               font,
               R"(\">x</p>"}],"frames":[{"page":"p1","kind":"text","story":"s1","w":200,"h":200,"fill":"#ff0000"}]})");
           ok(f.engine, "file.openBytes", obj({{"base64", b64(project)}, {"name", "d.kvbe"}}));
           const Document& doc = doc_of(f.engine);
           std::vector<std::string> names;
           for (const Swatch& s : doc.swatches) names.push_back(s.name);
           for (const ParagraphStyle& s : doc.styles->paragraph) names.push_back(s.name);
           for (const CharacterStyle& s : doc.styles->character) names.push_back(s.name);
           return names;
         };
         EXPECT_EQ(open(kMark), open("Plain"));
       }},
      // Imported XML finds the document's tags by its element names as
      // given, and makes none.
      {"file.importXml",
       [] {
         test::OutsideFixture f = test::outside_fixture();
         const XmlSettings before = doc_of(f.engine).xml;
         (void)run_command(f.engine, "file.importXml",
                           obj({{"text", cat("<r><", kMark, "/><", kTwin, "/></r>")}}));
         EXPECT_EQ(doc_of(f.engine).xml.tags, before.tags);
         // A file that is not UTF-8 is refused whole, so no element name
         // is mended into another (only a file can hold such bytes).
         test::TempFolder folder;
         const auto file = folder / "x.xml";
         std::ofstream(file, std::ios::binary) << "<r><X\xFF>new</X\xFF></r>";
         const std::string text = doc_of(f.engine).stories.at(f.story)->text;
         EXPECT_FALSE(run_command(f.engine, "file.importXml", obj({{"path", file.string()}})));
         EXPECT_EQ(doc_of(f.engine).stories.at(f.story)->text, text);
       }},
      // A DTD's element names become tags, beside the DTD that names them:
      // one that the mend would change is refused, named.
      {"xml.loadDtd",
       [] {
         // (Its text's invalid UTF-8 is the door's to mend: a path's is refused.)
         for (const std::string& name : {kMark}) {
           test::OutsideFixture f = test::outside_fixture();
           const auto r =
               run_command(f.engine, "xml.loadDtd",
                           obj({{"text", cat("<!ELEMENT ", name, " EMPTY><!ELEMENT ", kTwin, " EMPTY>")}}));
           ASSERT_FALSE(r);
           EXPECT_NE(fmt_command_error(r.error()).find(shown_outside_name(name)), std::string::npos)
               << fmt_command_error(r.error());
         }
       }},
      // A data source refuses two fields the mend makes one, naming the clash.
      {"data.source.select", [] { data_source_twins("data.source.select"); }},
      {"data.fields", [] { data_source_twins("data.fields"); }},
      {"data.merge", [] { data_source_twins("data.merge"); }},
      // Read from a path only.
      {"file.open", [] { /* the readers of file.openBytes and file.openIdml */ }},
      {"color.loadProfile", [] { /* ColorProfiles.DescriptionsStayOneOfAKind (tests/color) */ }},
      // Our own recovery copies and book files keep the names as written.
      {"file.recovery.list", [] {}},
      {"file.recovery.open", [] {}},
      {"book.open", [] {}},
      {"book.add", [] {}},
      // Pictures (their file names are text of the titles and the table, no
      // record's name), and a printer's PDF template read for its boxes.
      {"links.relink", [] {}},
      {"links.relinkFolder", [] {}},
      {"kestrova.importImages", [] {}},
      {"kestrova.printerTemplate", [] {}},
      {"kestrova.applyBleed", [] { /* its template, through kestrova.printerTemplate */ }},
      {"file.exportEpub", [] { /* reads its cover, a picture */ }},
      // Write only.
      {"file.save", [] {}},
      {"file.saveAs", [] {}},
      {"file.saveACopy", [] {}},
      {"file.recovery.save", [] {}},
      {"snippet.export", [] {}},
      {"file.exportIdml", [] {}},
      {"file.exportPdf", [] {}},
      {"file.exportFixedEpub", [] {}},
      {"file.printBooklet", [] {}},
      {"file.exportHtml", [] {}},
      {"file.exportText", [] {}},
      {"file.exportXml", [] {}},
      {"file.exportFolded", [] {}},
      {"kestrova.foldedTest", [] {}},
      {"book.new", [] {}},
      {"book.exportPdf", [] {}},
      {"library.new", [] {}},
      {"file.package", [] {}},
      {"links.copyTo", [] {}},
      {"swatch.save", [] {}},
  };
  return all;
}

TEST(OutsideNames, EveryCommandThatReadsAFileHasItsRow) {
  std::set<std::string_view> seen;
  for (const OwnTextArgument& arg : own_text_arguments()) {
    if ((arg.why != OwnText::Bytes && arg.why != OwnText::Path) || !seen.insert(arg.command).second) continue;
    const auto it = byte_readers().find(arg.command);
    ASSERT_NE(it, byte_readers().end()) << arg.command << " reads or writes a file and has no row here";
    SCOPED_TRACE(std::string(arg.command));
    it->second();
  }
}

}  // namespace
}  // namespace pm
