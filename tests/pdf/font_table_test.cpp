#include "pdf/font_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "fonts/catalogue.h"
#include "fonts/glyphs.h"
#include "pdf/colors.h"
#include "pdf/objects.h"
#include "pdf/writer.h"
#include "pdf_file_fixture.h"

namespace pm::pdf {
namespace {

using test::run_judge;

Bytes file_bytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

const FontFace& source_sans() { return static_face_ref(compiled_in_default_face()); }
ByteSpan source_sans_bytes() { return source_sans().data.bytes(); }

// A copy of the font with the OS/2 embedding permissions replaced.
Bytes with_fs_type(ByteSpan font, std::uint16_t fs_type) {
  Bytes b(font.begin(), font.end());
  const std::size_t tables = (std::size_t(b[4]) << 8) | b[5];
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t rec = 12 + 16 * i;
    if (std::string(b.begin() + long(rec), b.begin() + long(rec) + 4) != "OS/2") continue;
    const std::size_t at = (std::size_t(b[rec + 8]) << 24) | (std::size_t(b[rec + 9]) << 16) |
                           (std::size_t(b[rec + 10]) << 8) | b[rec + 11];
    b[at + 8] = std::uint8_t(fs_type >> 8);
    b[at + 9] = std::uint8_t(fs_type & 0xFF);
  }
  return b;
}

std::uint32_t gid(char32_t c) { return glyph_for_char(source_sans(), c); }
// The face's own advance of a glyph, in ems.
float own_advance(std::uint32_t g) {
  return float(glyph_advance(source_sans(), g) / source_sans().units_per_em);
}

std::string hex4(std::uint32_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

TEST(ToUnicodeCmap, EntriesAndRanges) {
  struct Case {
    const char* what;
    std::map<std::uint32_t, std::string> texts;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"one character", {{3, "A"}}, {"1 beginbfchar\n<0003> <0041>\nendbfchar\n"}, {"bfrange"}},
      {"consecutive codes and characters",
       {{16, "A"}, {17, "B"}, {18, "C"}},
       {"1 beginbfrange\n<0010> <0012> <0041>\nendbfrange\n"},
       {"bfchar"}},
      {"a ligature", {{5, "fi"}}, {"<0005> <00660069>"}, {}},
      {"an astral character as a surrogate pair", {{7, "\xF0\x9F\x98\x80"}}, {"<0007> <D83DDE00>"}, {}},
      {"no range across a high byte of the code",
       {{0xFF, "A"}, {0x100, "B"}},
       {"2 beginbfchar\n<00FF> <0041>\n<0100> <0042>\n"},
       {"bfrange"}},
      {"no range across a high byte of the character",
       {{1, "\xC3\xBF"}, {2, "\xC4\x80"}},
       {"<0001> <00FF>\n<0002> <0100>\n"},
       {"bfrange"}},
      {"invalid UTF-8 becomes U+FFFD", {{9, "\xFF"}}, {"<0009> <FFFD>"}, {}},
      {"no entry for empty text", {{4, ""}}, {"begincmap"}, {"bfchar", "bfrange"}},
  };
  for (const Case& c : cases) {
    const std::string cmap = to_unicode_cmap(c.texts);
    for (const auto& s : c.present) EXPECT_NE(cmap.find(s), std::string::npos) << c.what << "\n" << cmap;
    for (const auto& s : c.absent) EXPECT_EQ(cmap.find(s), std::string::npos) << c.what << "\n" << cmap;
    EXPECT_NE(cmap.find("/CMapName /Adobe-Identity-UCS def"), std::string::npos);
    EXPECT_NE(cmap.find("<0000> <FFFF>"), std::string::npos);
  }
}

TEST(ToUnicodeCmap, BlocksHoldAtMostOneHundredEntries) {
  std::map<std::uint32_t, std::string> texts;
  for (std::uint32_t i = 0; i < 150; ++i) texts[i * 2] = "x";
  const std::string cmap = to_unicode_cmap(texts);
  EXPECT_NE(cmap.find("100 beginbfchar"), std::string::npos);
  EXPECT_NE(cmap.find("50 beginbfchar"), std::string::npos);
}

TEST(FontTable, RefusesWhatItCannotEmbed) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::uint32_t index;
  };
  const ByteSpan good = source_sans_bytes();
  const Case cases[] = {
      {"no bytes", {}, 0},
      {"not a font", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'}, 0},
      {"a face index past the file's faces", Bytes(good.begin(), good.end()), 3},
      {"a licence that forbids embedding", with_fs_type(good, 0x0002), 0},
      {"a licence for bitmaps only", with_fs_type(good, 0x0200), 0},
  };
  ObjectWriter objects(true);
  FontTable table(objects);
  for (const Case& c : cases) EXPECT_FALSE(table.make_font(c.bytes, c.index, {}).has_value()) << c.what;
  const Bytes editable = with_fs_type(good, 0x0008);
  EXPECT_TRUE(table.make_font(editable, 0, {}).has_value()) << "editable embedding is allowed";
}

TEST(FontTable, ShowGivesGlyphIdsAndAdjustments) {
  ObjectWriter objects(true);
  FontTable table(objects);
  const auto font = table.make_font(source_sans_bytes(), 0, {});
  ASSERT_TRUE(font.has_value());
  EXPECT_TRUE(table.contains(*font));
  EXPECT_FALSE(table.contains(FontRef{font->index + 1}));

  const std::uint32_t a = gid('A'), v = gid('V');
  const std::string A = hex4(a), V = hex4(v);
  struct Case {
    const char* what;
    std::vector<RunGlyph> glyphs;
    std::string tj;
  };
  const Case cases[] = {
      {"the font's own advances need no numbers",
       {{a, own_advance(a), 0, 0, 0, 1}, {v, own_advance(v), 0, 0, 1, 2}},
       "[<" + A + V + ">]"},
      {"kerning by 0.05 em",
       {{a, own_advance(a) - 0.05f, 0, 0, 0, 1}, {v, own_advance(v), 0, 0, 1, 2}},
       "[<" + A + ">50<" + V + ">]"},
      {"tracking by 0.1 em",
       {{a, own_advance(a) + 0.1f, 0, 0, 0, 1}, {v, own_advance(v), 0, 0, 1, 2}},
       "[<" + A + ">-100<" + V + ">]"},
      {"an x offset moves one glyph only",
       {{a, own_advance(a), 0.02f, 0, 0, 1}, {v, own_advance(v), 0, 0, 1, 2}},
       "[-20<" + A + ">20<" + V + ">]"},
  };
  for (const Case& c : cases) EXPECT_EQ(table.show(*font, c.glyphs, "AV").tj_array, c.tj) << c.what;
}

// A glyph with an outline that the face's character map does not reach.
std::uint32_t unmapped_glyph() {
  std::set<std::uint32_t> mapped;
  for (const auto& [ch, g] : face_char_map(source_sans())) mapped.insert(g);
  for (std::uint32_t g = 1; g < 5000; ++g)
    if (!mapped.count(g) && glyph_advance(source_sans(), g) > 0) return g;
  ADD_FAILURE() << "every glyph has a character";
  return 0;
}

TEST(FontTable, ActualTextWhereTheUnicodeMapCannotSayIt) {
  const std::uint32_t f = gid('f'), e = gid('e'), acute = gid(0x301), lig = unmapped_glyph();
  struct Case {
    const char* what;
    std::vector<RunGlyph> glyphs;
    std::string text;
    bool actual;
  };
  const Case cases[] = {
      {"a glyph for its own character", {{f, 0.3f, 0, 0, 0, 1}}, "f", false},
      {"the same text again", {{f, 0.3f, 0, 0, 0, 1}, {f, 0.3f, 0, 0, 1, 2}}, "ff", false},
      {"glyphs out of their text's order", {{f, 0.3f, 0, 0, 1, 2}, {e, 0.5f, 0, 0, 0, 1}}, "ef", false},
      {"a range again after one out of order",
       {{f, 0.3f, 0, 0, 1, 2}, {e, 0.5f, 0, 0, 0, 1}, {f, 0.3f, 0, 0, 1, 2}},
       "ef",
       true},
      {"the glyph standing for other text", {{f, 0.3f, 0, 0, 0, 1}}, "g", true},
      {"two glyphs sharing one character",
       {{e, 0.5f, 0, 0, 0, 3}, {acute, 0, 0, 0, 0, 3}},
       "e\xCC\x81",
       true},
      {"a glyph standing for nothing", {{e, 0.5f, 0, 0, 0, 0}}, "", true},
      {"a glyph the character map does not reach", {{lig, 0.5f, 0, 0, 0, 2}}, "fi", true},
  };
  // Nothing another run recorded changes the answer: the cases give the
  // same in either order.
  for (const bool reversed : {false, true}) {
    ObjectWriter objects(true);
    FontTable table(objects);
    const auto font = table.make_font(source_sans_bytes(), 0, {});
    ASSERT_TRUE(font.has_value());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[reversed ? std::size(cases) - 1 - i : i];
      EXPECT_EQ(table.show(*font, c.glyphs, c.text).needs_actual_text, c.actual)
          << c.what << (reversed ? " (reversed)" : "");
      // The one-walk form: the same operand where it answers, and it
      // answers every run whose texts go forward without actual text.
      std::string said = "BT ";
      const bool answered = table.append_said_tj(said, *font, c.glyphs, c.text);
      bool forward = true;
      for (std::size_t k = 0; k < c.glyphs.size(); ++k)
        forward = forward && c.glyphs[k].text_begin < c.glyphs[k].text_end &&
                  (k == 0 || c.glyphs[k].text_begin >= c.glyphs[k - 1].text_end);
      EXPECT_EQ(answered, !c.actual && forward) << c.what;
      EXPECT_EQ(said, answered ? "BT " + table.show_tj(*font, c.glyphs, c.text) : "BT ") << c.what;
    }
  }
}

TEST(FontTable, UnicodeMapDoesNotDependOnTheOrderPagesAreDrawn) {
  // Two pages give one glyph two texts: the file is the same whichever page
  // is drawn first, and its map holds the face's own character for a mapped
  // glyph and the least text for one the character map does not reach.
  const std::uint32_t a = gid('A'), lig = unmapped_glyph();
  struct PageRun {
    std::vector<RunGlyph> glyphs;
    std::string text;
  };
  const PageRun runs[] = {
      {{{a, own_advance(a), 0, 0, 0, 2}, {lig, 0.5f, 0, 0, 2, 4}},
       "\xCE\x91"
       "fl"},  // Greek capital alpha
      {{{lig, 0.5f, 0, 0, 0, 2}, {a, own_advance(a), 0, 0, 2, 3}}, "fiA"},
  };
  auto file = [&](bool reversed) {
    WriterSettings settings;
    settings.compress_streams = false;
    PdfDocument doc(settings);
    const auto font = doc.make_font(source_sans_bytes(), 0, {});
    EXPECT_TRUE(font.has_value());
    if (!font) return std::string();
    std::vector<std::uint32_t> pages;
    for (std::size_t i = 0; i < std::size(runs); ++i)
      pages.push_back(doc.start_page(PageSettings{300, 100, std::nullopt, std::nullopt}));
    for (std::size_t k = 0; k < std::size(runs); ++k) {
      const std::size_t i = reversed ? std::size(runs) - 1 - k : k;
      PageSurface& surface = doc.page_surface(pages[i]);
      surface.set_fill(Paint{PdfColor{DeviceColor{}}});
      surface.draw_glyphs(*font, 12, Point{10, 50}, runs[i].glyphs, runs[i].text);
      doc.finish_page(pages[i]);
    }
    auto bytes = doc.finish();
    EXPECT_TRUE(bytes.has_value());
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  };
  const std::string forward = file(false), backward = file(true);
  ASSERT_FALSE(forward.empty());
  EXPECT_TRUE(forward == backward);
  EXPECT_NE(forward.find("<" + hex4(a) + "> <0041>"), std::string::npos);
  EXPECT_NE(forward.find("<" + hex4(lig) + "> <00660069>"), std::string::npos);
  EXPECT_EQ(forward.find("<00660069>"), forward.rfind("<00660069>")) << "one text for the glyph";
  // Both runs say through a span what the map cannot: the first run's
  // alpha and ligature together, the second its ligature alone.
  EXPECT_NE(forward.find("/ActualText <FEFF03910066006C>"), std::string::npos);
  EXPECT_NE(forward.find("/ActualText (fi)"), std::string::npos);
  EXPECT_EQ(forward.find("/ActualText (fiA)"), std::string::npos);
}

std::vector<std::string> pdffonts_rows(const std::string& output) {
  std::vector<std::string> rows;
  std::size_t at = output.find("\n---");
  if (at == std::string::npos) return rows;
  at = output.find('\n', at + 1);
  while (at != std::string::npos && at + 1 < output.size()) {
    const std::size_t end = output.find('\n', at + 1);
    rows.push_back(output.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
    at = end;
  }
  return rows;
}

// A page that shows `text` in the given font, one glyph per character.
Bytes one_line_pdf(ByteSpan font_bytes, std::span<const FontVariation> variations, std::string_view text,
                   const FontFace& face) {
  PdfDocument doc(WriterSettings{});
  const auto font = doc.make_font(font_bytes, 0, variations);
  EXPECT_TRUE(font.has_value());
  if (!font) return {};
  const std::uint32_t page = doc.start_page(PageSettings{300, 100, std::nullopt, std::nullopt});
  PageSurface& surface = doc.page_surface(page);
  std::vector<RunGlyph> glyphs;
  for (auto [offset, cp] : utf8::chars(text)) {
    const std::uint32_t g = glyph_for_char(face, std::uint32_t(cp));
    glyphs.push_back({g, float(glyph_advance(face, g) / face.units_per_em), 0, 0, std::uint32_t(offset),
                      std::uint32_t(offset + utf8::encode(cp).size())});
  }
  surface.set_fill(Paint{PdfColor{DeviceColor{}}});
  surface.draw_glyphs(*font, 12, Point{10, 50}, glyphs, text);
  doc.finish_page(page);
  auto bytes = doc.finish();
  EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().message);
  return bytes ? *bytes : Bytes{};
}

// The content stream of one run drawn by a writer of its own.
std::string run_content(const std::vector<RunGlyph>& glyphs, std::string_view text) {
  WriterSettings settings;
  settings.compress_streams = false;
  PdfDocument doc(settings);
  const auto font = doc.make_font(source_sans_bytes(), 0, {});
  EXPECT_TRUE(font.has_value());
  if (!font) return {};
  const std::uint32_t page = doc.start_page(PageSettings{300, 100, std::nullopt, std::nullopt});
  PageSurface& surface = doc.page_surface(page);
  surface.set_fill(Paint{PdfColor{DeviceColor{}}});
  surface.draw_glyphs(*font, 12, Point{10, 50}, glyphs, text);
  doc.finish_page(page);
  const auto bytes = doc.finish();
  EXPECT_TRUE(bytes.has_value());
  if (!bytes) return {};
  const std::string file(bytes->begin(), bytes->end());
  const std::size_t at = file.find("BT\n");
  return file.substr(at, file.find("ET\n", at) + 3 - at);
}

TEST(FontTable, BaselinesAndOffsetsThatAreNotFinite) {
  const std::uint32_t a = gid('a'), b = gid('b');
  const float w = 0.5f, nan = std::numeric_limits<float>::quiet_NaN(),
              inf = std::numeric_limits<float>::infinity();
  // Raised in the middle: a text matrix each time the baseline moves, the
  // raised one 0.25 em up where the pen stands after two glyphs.
  const std::string raised = run_content({{a, w, 0, 0, 0, 1},
                                          {b, w, 0, 0, 1, 2},
                                          {a, w, 0, 0.25f, 2, 3},
                                          {b, w, 0, 0.25f, 3, 4},
                                          {a, w, 0, 0, 4, 5}},
                                         "ababa");
  std::size_t matrices = 0;
  for (std::size_t at = raised.find(" Tm\n"); at != std::string::npos; at = raised.find(" Tm\n", at + 1))
    ++matrices;
  EXPECT_EQ(matrices, 3u) << raised;
  EXPECT_NE(raised.find("1 0 0 -1 22 47 Tm\n"), std::string::npos) << raised;
  // Offsets that are not finite count as none, on the baseline and along it.
  const std::string plain = run_content({{a, w, 0, 0, 0, 1}, {b, w, 0, 0, 1, 2}, {a, w, 0, 0, 2, 3}}, "aba");
  EXPECT_EQ(run_content({{a, w, nan, 0, 0, 1}, {b, w, 0, inf, 1, 2}, {a, w, inf, -0.0f, 2, 3}}, "aba"),
            plain);
  EXPECT_EQ(run_content({{a, w, 0, nan, 0, 1}, {b, w, -inf, nan, 1, 2}, {a, w, 0, 0, 2, 3}}, "aba"), plain);
}

TEST(FontTable, SpansHoldOnlyWhatTheMapCannotSay) {
  const std::uint32_t a = gid('a'), b = gid('b'), space = gid(' '), lig = unmapped_glyph();
  const float w = 0.5f;
  // "a fi b": the ligature alone is wrapped; the words around it are shown
  // as they are, with the TJ split where the span begins and ends.
  const std::string lone = run_content({{a, w, 0, 0, 0, 1},
                                        {space, w, 0, 0, 1, 2},
                                        {lig, w, 0, 0, 2, 4},
                                        {space, w, 0, 0, 4, 5},
                                        {b, w, 0, 0, 5, 6}},
                                       "a fi b");
  const std::string want_lig = "/Span <</ActualText (fi)>> BDC\n[<" + hex4(lig) + ">";
  EXPECT_NE(lone.find(want_lig), std::string::npos) << lone;
  EXPECT_EQ(lone.find("/ActualText (a fi b)"), std::string::npos) << lone;
  EXPECT_EQ(lone.find("BDC"), lone.rfind("BDC")) << "one span: " << lone;
  EXPECT_NE(lone.find("EMC\n[<" + hex4(space)), std::string::npos) << lone;
  // Glyphs drawn out of their text's order cannot be said piece by piece:
  // the whole run is one span.
  const std::string reordered = run_content({{b, w, 0, 0, 2, 3}, {lig, w, 0, 0, 0, 2}}, "fib");
  EXPECT_NE(reordered.find("/Span <</ActualText (fib)>> BDC"), std::string::npos) << reordered;
}

TEST(FontTable, EmbedsSubsetsWithUnicodeMaps) {
  const Bytes pdf = one_line_pdf(source_sans_bytes(), {}, "Grüße, PDF!", source_sans());
  const auto check = test::qpdf_check(pdf);
  if (!check) GTEST_SKIP() << "qpdf is not installed";
  EXPECT_EQ(check->status, 0) << check->output;

  const auto fonts = run_judge("pdffonts", "{}", pdf);
  if (!fonts) GTEST_SKIP() << "pdffonts is not installed";
  const auto rows = pdffonts_rows(fonts->output);
  ASSERT_EQ(rows.size(), 1u) << fonts->output;
  EXPECT_NE(rows[0].find("+SourceSans3-Regular"), std::string::npos) << rows[0];
  EXPECT_EQ(rows[0].find("+SourceSans3-Regular"), 6u) << "a six-letter subset tag: " << rows[0];
  EXPECT_NE(rows[0].find("CID TrueType"), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find("Identity-H"), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find("yes yes yes"), std::string::npos) << "emb, sub, uni: " << rows[0];

  const auto text = run_judge("pdftotext", "{} -", pdf);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->output.find("Grüße, PDF"), std::string::npos) << text->output;
}

TEST(FontTable, VariableFontsAreEmbeddedAsStaticInstances) {
  const std::filesystem::path path = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "fonts-inter-variable is not installed";
  const Bytes inter = file_bytes(path);
  const FaceRef face =
      build_face(FontData::owned(inter), FaceSource{}, 0, "Inter", "Bold", {{font_tag("wght"), 700}});
  ASSERT_TRUE(face);
  const FontVariation bold[] = {{font_tag("wght"), 700}};
  const Bytes pdf = one_line_pdf(inter, bold, "Bold Inter", *face);
  const auto qdf = run_judge("qpdf", "--qdf --object-streams=disable {} -", pdf);
  if (!qdf) GTEST_SKIP() << "qpdf is not installed";
  ASSERT_EQ(qdf->status, 0);
  // The embedded program is a plain TrueType instance: outlines, no
  // variation tables.
  EXPECT_NE(qdf->output.find("glyf"), std::string::npos);
  EXPECT_EQ(qdf->output.find("fvar"), std::string::npos);
  EXPECT_EQ(qdf->output.find("gvar"), std::string::npos);
  const auto fonts = run_judge("pdffonts", "{}", pdf);
  ASSERT_TRUE(fonts.has_value());
  const auto rows = pdffonts_rows(fonts->output);
  ASSERT_EQ(rows.size(), 1u) << fonts->output;
  EXPECT_NE(rows[0].find("yes yes yes"), std::string::npos) << rows[0];
  const auto text = run_judge("pdftotext", "{} -", pdf);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->output.find("Bold Inter"), std::string::npos) << text->output;
}

// Grey levels of one page rendered at 150 dpi; empty when pdftoppm is absent.
std::vector<std::uint8_t> page_grey(const Bytes& pdf, int page) {
  const auto out = run_judge(
      "pdftoppm", "-gray -r 150 -f " + std::to_string(page) + " -l " + std::to_string(page) + " {}", pdf);
  if (!out || out->status != 0) return {};
  const std::string& p = out->output;
  // "P5\n<w> <h>\n255\n" then the pixels.
  std::size_t at = 0;
  for (int fields = 0; fields < 4 && at != std::string::npos; ++fields) at = p.find_first_of(" \n", at + 1);
  if (at == std::string::npos) return {};
  return std::vector<std::uint8_t>(p.begin() + long(at + 1), p.end());
}

TEST(FontTable, SubsetGlyphsDrawAsTheirOutlines) {
  // The same words as text and as the glyphs' outlines on two pages: a
  // wrong glyph mapping or wrong widths would set other shapes.
  const FontFace& face = source_sans();
  const std::string words = "Quartz jigs vex; W0";
  PdfDocument doc(WriterSettings{});
  const auto font = doc.make_font(source_sans_bytes(), 0, {});
  ASSERT_TRUE(font.has_value());
  const double size = 40, em = face.units_per_em;
  std::vector<RunGlyph> glyphs;
  BezPath outlines;
  double pen = 0;
  for (auto [offset, cp] : utf8::chars(words)) {
    const std::uint32_t g = glyph_for_char(face, std::uint32_t(cp));
    // Advances off the font's own widths, as kerning and tracking give.
    const double advance = glyph_advance(face, g) / em + 0.03;
    glyphs.push_back({g, float(advance), 0, 0, std::uint32_t(offset), std::uint32_t(offset + 1)});
    for (const PathEl& el : build_glyph_outline(face, g)) {
      const double s = size / em;
      auto map = [&](Point p) { return Point{20 + pen + p.x * s, 60 + p.y * s}; };
      std::visit(
          [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, MoveTo>)
              outlines.emplace_back(MoveTo{map(e.p)});
            else if constexpr (std::is_same_v<T, LineTo>)
              outlines.emplace_back(LineTo{map(e.p)});
            else if constexpr (std::is_same_v<T, QuadTo>)
              outlines.emplace_back(QuadTo{map(e.c), map(e.p)});
            else if constexpr (std::is_same_v<T, CurveTo>)
              outlines.emplace_back(CurveTo{map(e.c1), map(e.c2), map(e.p)});
            else
              outlines.emplace_back(ClosePath{});
          },
          el);
    }
    pen += advance * size;
  }
  const PdfColor black{DeviceColor{DeviceColor::Space::Gray, {0, 0, 0, 0}}};
  for (int k = 0; k < 2; ++k) {
    const std::uint32_t page = doc.start_page(PageSettings{500, 100, std::nullopt, std::nullopt});
    PageSurface& surface = doc.page_surface(page);
    surface.set_fill(Paint{black});
    if (k == 0)
      surface.draw_glyphs(*font, float(size), Point{20, 60}, glyphs, words);
    else
      surface.draw_path(*to_pdf_path(outlines));
    doc.finish_page(page);
  }
  const auto pdf = doc.finish();
  ASSERT_TRUE(pdf.has_value());
  const auto text = page_grey(*pdf, 1), shapes = page_grey(*pdf, 2);
  if (text.empty()) GTEST_SKIP() << "pdftoppm is not installed";
  ASSERT_EQ(text.size(), shapes.size());
  std::size_t dark = 0, differ = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    dark += shapes[i] < 128;
    // Text is hinted and the outlines are not, so edges may differ a little;
    // another glyph would differ outright.
    differ += std::abs(int(text[i]) - int(shapes[i])) > 160;
  }
  EXPECT_GT(dark, 5000u);
  EXPECT_LT(differ, dark / 20) << "pixels set differently by the text and by the outlines";
}

}  // namespace
}  // namespace pm::pdf
