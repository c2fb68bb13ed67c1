#include "pdf/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "compose/compose_cache.h"
#include "compose/queries.h"
#include "doc/edit/doc_frames.h"
#include "doc/text/story_ops.h"
#include "export_fixtures.h"
#include "fonts/catalogue.h"
#include "fonts/glyphs.h"
#include "fonts/style_lookup.h"
#include "pdf/export.h"
#include "pdf/writer.h"
#include "pdf_file_fixture.h"
#include "recording_surface.h"
#include "viewer_search.h"

namespace pm::pdf {
namespace {

using test::Op;
using test::run_judge;

const FontFace& sans() { return static_face_ref(compiled_in_default_face()); }

// What a glyph run was drawn with.
struct GlyphCall {
  std::vector<RunGlyph> glyphs;
  std::string text;
  float size = 0;
  Affine transform;  // the last transform pushed before it
  bool fill = false, stroke = false;
};

class TextSurface : public test::RecordingSurface {
 public:
  std::vector<GlyphCall> calls;

  void set_fill(std::optional<Paint> paint, float opacity) override {
    filled_ = paint.has_value();
    RecordingSurface::set_fill(std::move(paint), opacity);
  }
  void set_stroke(std::optional<Paint> paint, const StrokeStyle& style, float opacity) override {
    stroked_ = paint.has_value();
    RecordingSurface::set_stroke(std::move(paint), style, opacity);
  }
  void draw_glyphs(FontRef font, float size, Point origin, std::span<const RunGlyph> glyphs,
                   std::string_view text) override {
    GlyphCall call{{glyphs.begin(), glyphs.end()}, std::string(text), size, {}, filled_, stroked_};
    for (auto it = ops.rbegin(); it != ops.rend(); ++it)
      if (it->kind == Op::Kind::Transform) {
        call.transform = it->transform;
        break;
      }
    calls.push_back(std::move(call));
    RecordingSurface::draw_glyphs(font, size, origin, glyphs, text);
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.text);
    return out;
  }
  // Each glyph's own piece of the run's text.
  static std::vector<std::string> glyph_texts(const GlyphCall& call) {
    std::vector<std::string> out;
    for (const RunGlyph& g : call.glyphs)
      out.push_back(call.text.substr(g.text_begin, g.text_end - g.text_begin));
    return out;
  }

 private:
  bool filled_ = false, stroked_ = false;
};

// A copy of a font file with the OS/2 embedding permissions replaced.
std::vector<std::uint8_t> with_fs_type(std::span<const std::uint8_t> font, std::uint16_t fs_type) {
  std::vector<std::uint8_t> b(font.begin(), font.end());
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

// Hand-made composed text: one cluster per character of `text` at 10 pt in
// the given face, starting at x = 10 on a baseline of 50.
struct Line {
  std::string text;
  std::vector<GlyphCluster> clusters;
  double baseline = 50;
};

Line line_of(std::string_view text, const FontFace& face = sans(), double size = 10) {
  Line line{std::string(text), {}, 50};
  const double scale = size / face.units_per_em;
  double x = 10;
  for (auto [offset, cp] : utf8::chars(text)) {
    GlyphCluster c;
    c.face = &face;
    c.glyph = glyph_for_char(face, std::uint32_t(cp));
    c.x = x;
    c.width = glyph_advance(face, c.glyph) * scale;
    c.xScale = c.yScale = scale;
    c.textStart = offset;
    c.textLength = utf8::encode(cp).size();
    line.clusters.push_back(c);
    x += c.width;
  }
  return line;
}

RunStyle plain_style(std::string fill = "Red") {
  RunStyle s;
  s.fill = std::move(fill);
  s.stroke = "[None]";
  return s;
}

ComposedStory story_of(std::vector<RunStyle> styles, const std::vector<Line>& lines) {
  ComposedStory story;
  story.runStyles = std::move(styles);
  ComposedFrame frame;
  for (const Line& l : lines) {
    ComposedLine cl;
    cl.clusters = l.clusters;
    cl.baseline = l.baseline;
    frame.lines.push_back(cl);
  }
  story.frames.push_back(frame);
  return story;
}

// A document with the test swatches and a writer to make fonts with.
struct Fixture {
  Document doc = test::pages_document(1);
  PdfDocument writer{WriterSettings{}};
  PdfExportContext ctx;
  TextSurface surface;
  Fixture() {
    ctx.document = &doc;
    ctx.writer = &writer;
  }
  void draw(const ComposedStory& story, std::string_view text) {
    draw_frame_text(ctx, surface, story, story.frames.front(), text);
    EXPECT_EQ(surface.depth(), 0);
  }
  std::size_t outline_draws() const {
    std::size_t n = 0;
    for (const Op& op : surface.ops) n += op.kind == Op::Kind::Draw;
    return n;
  }
};

TEST(FrameText, RunsSplitWhereTheGlyphsStopBeingAlike) {
  Fixture probe;
  const FaceRef serif = face_for_style(FontSet{&font_catalogue(), nullptr}, "Source Serif 4", "Regular");
  ASSERT_TRUE(serif);
  struct Case {
    const char* what;
    void (*change)(GlyphCluster&, const FontFace&);
    std::vector<std::string> runs;
    std::size_t outlines;
  };
  const Case cases[] = {
      {"alike", [](GlyphCluster&, const FontFace&) {}, {"abcd"}, 0},
      {"another style", [](GlyphCluster& c, const FontFace&) { c.styleIndex = 1; }, {"ab", "c", "d"}, 0},
      {"another face",
       [](GlyphCluster& c, const FontFace& f) {
         c.face = &f;
         c.glyph = glyph_for_char(f, 'c');
       },
       {"ab", "c", "d"},
       0},
      {"another size", [](GlyphCluster& c, const FontFace&) { c.yScale *= 1.5; }, {"ab", "c", "d"}, 0},
      {"raised", [](GlyphCluster& c, const FontFace&) { c.yOffset = -3; }, {"ab", "c", "d"}, 0},
      {"hidden", [](GlyphCluster& c, const FontFace&) { c.drawable = false; }, {"ab", "d"}, 0},
      {"no scale", [](GlyphCluster& c, const FontFace&) { c.xScale = 0; }, {"ab", "d"}, 0},
      {".notdef", [](GlyphCluster& c, const FontFace&) { c.glyph = 0; }, {"ab", "d"}, 1},
  };
  for (const Case& c : cases) {
    Fixture f;
    Line line = line_of("abcd");
    c.change(line.clusters[2], *serif);
    f.draw(story_of({plain_style(), plain_style("Blue")}, {line}), line.text);
    EXPECT_EQ(f.surface.texts(), c.runs) << c.what;
    EXPECT_EQ(f.outline_draws(), c.outlines) << c.what;
  }
}

TEST(FrameText, NotdefIsDrawnAsItsOutlineBetweenTextRuns) {
  Fixture f;
  Line line = line_of(
      "a\xF4\x8F\xBF\xBD"
      "b");  // U+10FFFD: no face has it
  ASSERT_EQ(line.clusters[1].glyph, 0u);
  f.draw(story_of({plain_style()}, {line}), line.text);
  const auto trace = f.surface.trace();
  const std::vector<std::string> want = {"transform 1 0 0 1 10 50",
                                         "glyphs",
                                         "pop",
                                         "transform 1 0 0 1 " + test::num(line.clusters[1].x) + " 50",
                                         "fill rgb(255,0,0)",
                                         "pop",
                                         "transform 1 0 0 1 " + test::num(line.clusters[2].x) + " 50",
                                         "glyphs",
                                         "pop"};
  EXPECT_EQ(trace, want);
  const auto draws = f.surface.draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_FALSE(draws[0].path.empty()) << "the font's .notdef shape";
  EXPECT_EQ(f.surface.texts(), (std::vector<std::string>{"a", "b"}));
}

TEST(FrameText, ActualTextOfEachGlyph) {
  const FontFace& face = sans();
  // A glyph the character map does not reach.
  std::uint32_t unmapped = 0;
  {
    std::set<std::uint32_t> mapped;
    for (const auto& [ch, g] : face_char_map(face)) mapped.insert(g);
    for (std::uint32_t g = 1; g < 5000 && !unmapped; ++g)
      if (!mapped.count(g) && glyph_advance(face, g) > 0) unmapped = g;
  }
  ASSERT_NE(unmapped, 0u);
  const std::uint32_t seven = glyph_for_char(face, '7');
  struct Case {
    const char* what;
    std::string text;
    // (glyph, text start, text length) per cluster
    std::vector<std::array<std::uint64_t, 3>> clusters;
    std::string run_text;
    std::vector<std::string> glyph_texts;
  };
  const std::uint32_t f_ = glyph_for_char(face, 'f'), e = glyph_for_char(face, 'e');
  const std::uint32_t acute = glyph_for_char(face, 0x301);
  const Case cases[] = {
      {"a ligature stands for its letters", "fi", {{unmapped, 0, 2}}, "fi", {"fi"}},
      {"a second glyph of one character shares its text",
       "e\xCC\x81",
       {{e, 0, 3}, {acute, 0, 0}},
       "e\xCC\x81",
       {"e\xCC\x81", "e\xCC\x81"}},
      {"a marker is replaced by the drawn glyph's character", "\xEE\x80\x80", {{seven, 0, 3}}, "7", {"7"}},
      {"a generated glyph with a character of its own", "f", {{f_, 0, 1}, {e, 1, 0}}, "fe", {"f", "e"}},
      {"a glyph with no text shares the previous one's",
       "f",
       {{f_, 0, 1}, {unmapped, 1, 0}},
       "f",
       {"f", "f"}},
      {"a first glyph with no text at all", "", {{unmapped, 0, 0}}, "\xEF\xBF\xBD", {"\xEF\xBF\xBD"}},
      {"a range off character boundaries", "\xC3\xA9", {{f_, 1, 1}}, "f", {"f"}},
  };
  for (const Case& c : cases) {
    Fixture fx;
    Line line;
    double x = 10;
    for (const auto& [glyph, start, length] : c.clusters) {
      GlyphCluster g;
      g.face = &face;
      g.glyph = std::uint32_t(glyph);
      g.x = x;
      g.width = 5;
      g.xScale = g.yScale = 10 / face.units_per_em;
      g.textStart = start;
      g.textLength = length;
      line.clusters.push_back(g);
      x += 5;
    }
    fx.draw(story_of({plain_style()}, {line}), c.text);
    ASSERT_EQ(fx.surface.calls.size(), 1u) << c.what;
    EXPECT_EQ(fx.surface.calls[0].text, c.run_text) << c.what;
    EXPECT_EQ(TextSurface::glyph_texts(fx.surface.calls[0]), c.glyph_texts) << c.what;
  }
}

TEST(FrameText, SkewAndHorizontalScaleKeepTheComposedPositions) {
  Fixture f;
  Line line = line_of("Wide text");
  RunStyle style = plain_style();
  style.skew = 12;
  // Condensed to half width and justified: clusters stand wider apart than
  // the glyphs' own advances.
  double x = 30;
  for (GlyphCluster& c : line.clusters) {
    c.xScale = c.yScale * 0.5;
    c.width = glyph_advance(sans(), c.glyph) * c.xScale;
    c.x = x;
    c.yOffset = -2;
    x += c.width + 1.25;
  }
  f.draw(story_of({style}, {line}), line.text);
  ASSERT_EQ(f.surface.calls.size(), 1u);
  const GlyphCall& call = f.surface.calls[0];
  EXPECT_DOUBLE_EQ(call.transform.a, 0.5);
  EXPECT_DOUBLE_EQ(call.transform.b, 0);
  EXPECT_NEAR(call.transform.c, -std::tan(12 * std::numbers::pi / 180), 1e-12);
  EXPECT_DOUBLE_EQ(call.transform.d, 1);
  EXPECT_DOUBLE_EQ(call.transform.e, 30);
  EXPECT_DOUBLE_EQ(call.transform.f, 48);
  EXPECT_NEAR(call.size, 10, 1e-9);
  double pen = 0;
  for (std::size_t i = 0; i < call.glyphs.size(); ++i) {
    EXPECT_NEAR(call.transform.e + pen * call.transform.a, line.clusters[i].x, 1e-4) << i;
    pen += call.glyphs[i].advance * call.size;
  }
  EXPECT_NEAR(pen * call.transform.a, line.clusters.back().x + line.clusters.back().width - 30, 1e-4);
}

TEST(FrameText, FillAndStrokeOfRuns) {
  struct Case {
    const char* what;
    std::string fill, stroke;
    double weight;
    bool fills, strokes, drawn;
  };
  const Case cases[] = {
      {"filled", "Red", "[None]", 1, true, false, true},
      {"stroke only", "No such swatch", "Blue", 1, false, true, true},
      {"filled and stroked", "Red", "Blue", 0.5, true, true, true},
      {"a stroke of weight 0 is none", "Red", "Blue", 0, true, false, true},
      {"neither: nothing drawn", "[None]", "[None]", 1, false, false, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    RunStyle style = plain_style(c.fill);
    style.stroke = c.stroke;
    style.strokeWeight = c.weight;
    const Line line = line_of("Ink");
    f.draw(story_of({style}, {line}), line.text);
    ASSERT_EQ(f.surface.calls.size(), c.drawn ? 1u : 0u) << c.what;
    if (!c.drawn) continue;
    EXPECT_EQ(f.surface.calls[0].fill, c.fills) << c.what;
    EXPECT_EQ(f.surface.calls[0].stroke, c.strokes) << c.what;
  }
}

TEST(FrameText, DecorationBarsMergeAlongAWord) {
  RunStyle under = plain_style();
  under.underline = true;
  under.underlineColor = "Blue";
  under.underlineOffset = 2;
  under.underlineWeight = 1;
  RunStyle other = under;
  other.underlineColor = "Green";
  RunStyle both = under;
  both.strikethrough = true;
  both.strikethroughColor = "Green";
  both.strikethroughOffset = -3;
  both.strikethroughWeight = 0.5;
  struct Case {
    const char* what;
    std::vector<std::uint32_t> styles;  // per cluster of "under"
    std::vector<std::string> bars;
  };
  const Case cases[] = {
      {"one style: one bar", {0, 0, 0, 0, 0}, {"fill rgb(0,0,255)"}},
      {"a colour change starts a new bar", {0, 0, 1, 1, 1}, {"fill rgb(0,0,255)", "fill rgb(0,255,0)"}},
      {"underline and strike-through: one bar each",
       {2, 2, 2, 2, 2},
       {"fill rgb(0,0,255)", "fill rgb(0,255,0)"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    Line line = line_of("under");
    for (std::size_t i = 0; i < line.clusters.size(); ++i) line.clusters[i].styleIndex = c.styles[i];
    f.draw(story_of({under, other, both}, {line}), line.text);
    std::vector<std::string> bars;
    for (const Op& op : f.surface.draws()) bars.push_back(test::op_text(op));
    EXPECT_EQ(bars, c.bars) << c.what;
  }
  // The single bar runs from the first cluster's left to the last's right.
  Fixture f;
  const Line line = line_of("under");
  f.draw(story_of({under}, {line}), line.text);
  const auto draws = f.surface.draws();
  ASSERT_EQ(draws.size(), 1u);
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const auto& p : draws[0].path.points) {
    x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]);
    y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
  }
  EXPECT_NEAR(x0, 10, 1e-4);
  EXPECT_NEAR(x1, line.clusters.back().x + line.clusters.back().width, 1e-4);
  EXPECT_NEAR(y0, 52, 1e-4);
  EXPECT_NEAR(y1, 53, 1e-4);
}

TEST(FrameText, FontsThatCannotBeEmbeddedBecomeOutlinesWithOneWarning) {
  const auto bytes = with_fs_type(sans().data.bytes(), 0x0002);
  const FaceRef locked = build_face(FontData::owned(bytes), FaceSource{}, 0, "Locked Sans", "Regular", {});
  ASSERT_TRUE(locked);
  Fixture f;
  const Line a = line_of("Two", *locked), b = line_of("runs", *locked);
  const ComposedStory story = story_of({plain_style()}, {a, b});
  f.draw(story, "Two");
  f.draw(story, "Two");
  EXPECT_TRUE(f.surface.calls.empty());
  EXPECT_EQ(f.outline_draws(), 4u);
  EXPECT_EQ(f.ctx.warnings,
            std::vector<std::string>{
                "font `Locked Sans Regular` could not be embedded; its text was drawn as outlines"});
  ASSERT_EQ(f.ctx.caches->fonts.size(), 1u);
  EXPECT_FALSE(f.ctx.caches->fonts.begin()->second.has_value()) << "the refusal is remembered";
}

TEST(FrameText, TaggedRunsRecordTheirParagraphs) {
  Fixture f;
  const auto made = new_text_frame(f.doc, SpreadList::Doc, 0, Rect{0, 0, 100, 100}, std::nullopt, "One\nTwo",
                                   para_format_default());
  ASSERT_TRUE(made.has_value());
  const Id story_id = made->second;
  Line one = line_of("One"), two = line_of("Two");
  two.baseline = 70;
  for (GlyphCluster& c : two.clusters) c.textStart += 4;
  ComposedStory story = story_of({plain_style()}, {one, two});
  ComposedFrame& frame = story.frames.front();
  frame.decorations.push_back({"Green", 0, 0, 100, 10, 1});
  // A table cell with text of its own.
  auto cell_story = std::make_shared<ComposedStory>(story_of({plain_style()}, {line_of("Cell")}));
  auto cell_text = std::make_shared<Story>();
  cell_text->text = "Cell";
  TablePlacement table;
  ComposedCell cell;
  cell.composition = cell_story;
  cell.text = cell_text;
  cell.textOrigin = {5, 80};
  table.cells.push_back(cell);
  frame.tables.push_back(table);

  f.ctx.currentStory = story_id;
  f.draw(story, "One\nTwo");
  EXPECT_EQ(f.ctx.currentStory, std::optional<Id>(story_id));
  EXPECT_EQ(f.surface.texts(), (std::vector<std::string>{"Cell", "One", "Two"}));
  ASSERT_EQ(f.ctx.paragraphContent.size(), 2u);
  for (std::size_t paragraph : {0, 1})
    EXPECT_EQ(f.ctx.paragraphContent[std::pair(story_id, paragraph)].size(), 1u) << paragraph;
  // The background and the table are one artifact, before the tagged text.
  const auto trace = f.surface.trace();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front(), "artifact");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "span"), 2);
}

TEST(FrameText, SidewaysGlyphsInVerticalTextAreRunsOfTheirOwn) {
  Fixture f;
  Line line = line_of("abcd");
  line.clusters[1].upright = true;
  ComposedStory story = story_of({plain_style()}, {line});
  story.frames.front().vertical = true;
  f.draw(story, line.text);
  ASSERT_EQ(f.surface.texts(), (std::vector<std::string>{"a", "b", "cd"}));
  ComposedLine composed;
  composed.clusters = line.clusters;
  composed.baseline = line.baseline;
  const auto turn = sideways_glyph_transform(composed, line.clusters[1]);
  ASSERT_TRUE(turn.has_value());
  EXPECT_NEAR(f.surface.calls[1].transform.b, turn->b, 1e-12) << "turned by a quarter";
}

TEST(FrameText, TableBordersByKind) {
  struct Case {
    const char* what;
    StrokeType type;
    std::vector<float> dash;
    LineCap cap;
  };
  const Case cases[] = {
      {"solid", StrokeSolid{}, {}, LineCap::Square},
      {"dashed, negatives as 0, an odd count twice",
       StrokeDashed{{3, -1, 2}},
       {3, 0, 2, 3, 0, 2},
       LineCap::Butt},
      {"dashed with no length above 0", StrokeDashed{{0, 0}}, {}, LineCap::Square},
      {"dotted", StrokeDotted{}, {0, 3}, LineCap::Round},
      {"another kind is solid", StrokeWavy{}, {}, LineCap::Square},
  };
  for (const Case& c : cases) {
    Fixture f;
    ComposedStory story = story_of({plain_style()}, {});
    TablePlacement table;
    table.strokes.push_back({c.type, "Blue", 1.5, 1, 0, 0, 100, 0});
    table.strokes.push_back({c.type, "No such swatch", 1.5, 1, 0, 10, 100, 10});
    story.frames.front().tables.push_back(table);
    f.draw(story, "");
    const auto draws = f.surface.draws();
    ASSERT_EQ(draws.size(), 1u) << c.what << ": a border with no colour is not drawn";
    EXPECT_FALSE(draws[0].fill.has_value());
    EXPECT_EQ(test::op_text(draws[0]), "stroke rgb(0,0,255) w1.5") << c.what;
    EXPECT_EQ(draws[0].style.dash, c.dash) << c.what;
    EXPECT_EQ(draws[0].style.cap, c.cap) << c.what;
    EXPECT_EQ(draws[0].style.join, LineJoin::Miter) << c.what;
    EXPECT_EQ(draws[0].style.miter_limit, 10) << c.what;
  }
}

TEST(LabelText, ShapedInTheProgramsOwnFace) {
  Fixture f;
  const std::string label = "Page 3 \xE2\x80\x94 Zine.pmd, office";
  draw_label_text(f.ctx, f.surface, label, Point{5, 10}, 6, PdfColor{RegistrationColor{}});
  draw_label_text(f.ctx, f.surface, "", Point{5, 20}, 6, PdfColor{RegistrationColor{}});
  ASSERT_EQ(f.surface.calls.size(), 1u) << "an empty label draws nothing";
  const GlyphCall& call = f.surface.calls[0];
  EXPECT_EQ(call.text, label);
  EXPECT_EQ(call.size, 6);
  EXPECT_TRUE(call.fill);
  EXPECT_FALSE(call.stroke);
  // The glyphs' ranges cover the text once, in order.
  std::string covered;
  std::uint32_t end = 0;
  for (const RunGlyph& g : call.glyphs) {
    if (g.text_begin >= end) covered += label.substr(g.text_begin, g.text_end - g.text_begin);
    end = std::max(end, g.text_end);
  }
  EXPECT_EQ(covered, label);
}

// ---- whole files --------------------------------------------------------------

struct ComposedPdf {
  Bytes bytes;
  std::vector<std::string> warnings;
};

// The document's first story drawn into a one-page file through a writer.
ComposedPdf export_first_story(const Document& doc, Id story_id) {
  ComposeCache cache;
  const Shared<ComposedStory> story = compose_story_cached(cache, doc, story_id);
  EXPECT_FALSE(story->frames.empty());
  PdfDocument writer{WriterSettings{}};
  PdfExportContext ctx;
  ctx.document = &doc;
  ctx.writer = &writer;
  const std::uint32_t page = writer.start_page(PageSettings{400, 300, std::nullopt, std::nullopt});
  if (!story->frames.empty())
    draw_frame_text(ctx, writer.page_surface(page), *story, story->frames.front(),
                    story_by_id(doc, story_id)->text);
  writer.finish_page(page);
  auto bytes = writer.finish();
  EXPECT_TRUE(bytes.has_value());
  return {bytes ? *bytes : Bytes{}, ctx.warnings};
}

Id text_frame(Document& doc, std::string_view text, std::vector<CharRun> runs) {
  ParaFormat format = para_format_default();
  format.chars.size = 14;
  const auto made =
      new_text_frame(doc, SpreadList::Doc, 0, Rect{20, 20, 380, 280}, std::nullopt, text, format);
  EXPECT_TRUE(made.has_value());
  if (!made) return 0;
  story_by_id_mut(doc, made->second)->chars = std::move(runs);
  return made->second;
}

CharRun run(std::uint64_t length, CharAttrs attrs = {}) {
  CharRun r;
  r.len = length;
  r.format.over = std::move(attrs);
  return r;
}

TEST(FrameTextFile, TwoFacesEmbeddedWithTextInReadingOrder) {
  Document doc = test::pages_document(1, 400, 300);
  const std::string text = "Hello office world\nfine fluffy serif";
  CharAttrs sans;
  sans.fontFamily = "Source Sans 3";
  sans.fontStyle = "Regular";
  const Id story = text_frame(doc, text, {run(19), run(text.size() - 19, sans)});
  const ComposedPdf pdf = export_first_story(doc, story);
  EXPECT_TRUE(pdf.warnings.empty());

  const auto check = test::qpdf_check(pdf.bytes);
  if (!check) GTEST_SKIP() << "qpdf is not installed";
  EXPECT_EQ(check->status, 0) << check->output;
  const auto fonts = run_judge("pdffonts", "{}", pdf.bytes);
  if (!fonts) GTEST_SKIP() << "pdffonts is not installed";
  int rows = 0;
  for (const char* name : {"+SourceSans3-Regular", "+SourceSerif4-Regular"}) {
    const std::size_t at = fonts->output.find(name);
    ASSERT_NE(at, std::string::npos) << fonts->output;
    const std::string row = fonts->output.substr(at, fonts->output.find('\n', at) - at);
    EXPECT_NE(row.find("yes yes yes"), std::string::npos) << "emb, sub, uni: " << row;
    ++rows;
  }
  EXPECT_EQ(rows, 2);
  const auto extracted = run_judge("pdftotext", "{} -", pdf.bytes);
  ASSERT_TRUE(extracted.has_value());
  EXPECT_NE(extracted->output.find("Hello office world\nfine fluffy serif"), std::string::npos)
      << extracted->output;
}

TEST(FrameTextFile, RunMatrixCarriesSkewAndHorizontalScale) {
  Document doc = test::pages_document(1, 400, 300);
  CharAttrs slanted;
  slanted.skew = 12;
  slanted.hScale = 0.5;
  const Id story = text_frame(doc, "Slanted", {run(7, slanted)});
  const ComposedPdf pdf = export_first_story(doc, story);
  const auto qdf = run_judge("qpdf", "--qdf --object-streams=disable {} -", pdf.bytes);
  if (!qdf) GTEST_SKIP() << "qpdf is not installed";
  ASSERT_EQ(qdf->status, 0);
  // The run's matrix: half width, the top leaning right by tan 12°.
  EXPECT_NE(qdf->output.find("0.5 0 -0.21255656 1 "), std::string::npos) << qdf->output.substr(0, 4000);
}

// The words of a text, punctuation taken off their ends.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    while (!word.empty() && std::string_view(".,;:!?\"'()").find(word.back()) != std::string_view::npos)
      word.pop_back();
    while (!word.empty() && std::string_view("\"'(").find(word.front()) != std::string_view::npos)
      word.erase(0, 1);
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\f' || c == '\t')
      flush();
    else
      word += c;
  }
  flush();
  return words;
}

// A justified, hyphenated page read back by viewers: every word comes out
// once, ligatures as their letters, and the searches of poppler and MuPDF
// find the words the composer broke at a line end.
TEST(FrameTextFile, ViewersFindEveryWordOfAJustifiedHyphenatedPage) {
  Document doc = test::pages_document(1, 300, 500);
  const std::string text =
      "The office staff reflected on the efficient workflow of the offshore affiliate, whose "
      "difficulties with configuration and fluffy specifications were characteristically "
      "top-most on the agenda. Internationalization responsibilities, flawless typography and "
      "well-known justification algorithms flourished beneath unfathomably sophisticated "
      "infrastructure.\n"
      "Afterwards the conference deliberated extraordinarily comprehensive recommendations "
      "for the finances of the affiliated officials, and the top-most priorities shifted "
      "toward differentiation, magnification and affirmation of the fifty-five findings.";
  ParaFormat format = para_format_default();
  format.chars.fontFamily = "Source Serif 4";
  format.chars.fontStyle = "Regular";
  format.chars.size = 11;
  format.para.align = Align::LeftJustified;
  format.para.hyphenate = true;
  const auto made =
      new_text_frame(doc, SpreadList::Doc, 0, Rect{20, 20, 170, 480}, doc.layers.front().id, text, format);
  ASSERT_TRUE(made.has_value());
  PdfExportOptions o;
  o.fixedTime = 0;
  o.compressStreams = false;
  ComposeCache cache;
  const auto pdf = export_pdf(doc, cache, o);
  ASSERT_TRUE(pdf.has_value()) << pdf.error().message();
  const std::string file(pdf->bytes.begin(), pdf->bytes.end());

  // Spans hold the ligatures and inserted hyphens only, never a whole line.
  std::size_t spans = 0;
  for (std::size_t at = file.find("/ActualText "); at != std::string::npos;
       at = file.find("/ActualText ", at + 1)) {
    ++spans;
    const std::string span = file.substr(at, file.find(">> BDC", at) - at);
    EXPECT_LT(span.size(), 40u) << span;
    EXPECT_EQ(span.find("0020"), std::string::npos) << "a space inside a span: " << span;
  }
  EXPECT_GE(spans, 5u);

  const auto extracted = run_judge("pdftotext", "-raw -enc UTF-8 {} -", pdf->bytes);
  if (!extracted) GTEST_SKIP() << "pdftotext is not installed";
  const std::string& out = extracted->output;
  std::size_t broken = 0;
  for (std::size_t at = out.find("-\n"); at != std::string::npos; at = out.find("-\n", at + 1)) ++broken;
  EXPECT_GE(broken, 3u) << "too few lines end in a hyphen; the frame is meant to be narrow enough\n" << out;
  // Every word comes out once (a line-end hyphen joins its halves; a hyphen
  // of the text stays, but for one broken at a line end, which reads as
  // both halves joined).
  std::string joined;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 2, "-\n") == 0) {
      ++i;
      continue;
    }
    joined += out[i];
  }
  std::vector<std::string> want = words_of(text), got = words_of(joined);
  for (std::string& w : want) std::erase(w, '-');
  for (std::string& w : got) std::erase(w, '-');
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want) << out;

  // The long words, which the composer breaks, as a reader searches for them.
  std::vector<std::string> long_words;
  for (const std::string& w : words_of(text))
    if (w.size() >= 10 && w.find('-') == std::string::npos) long_words.push_back(w);
  EXPECT_EQ(test::words_poppler_misses(pdf->bytes, long_words, true), std::vector<std::string>{});
  if (const auto mupdf = test::words_mupdf_misses(pdf->bytes, long_words))
    EXPECT_EQ(*mupdf, std::vector<std::string>{});
  else
    std::fprintf(stderr, "mutool is not installed: MuPDF's search not checked\n");
}

TEST(FrameTextFile, MissingFontsAreNamedOnceEach) {
  Document doc = test::pages_document(1, 400, 300);
  const std::string text = "Set in a face that is not here, twice over.";
  CharAttrs absent;
  absent.fontFamily = "Nowhere Grotesk";
  absent.fontStyle = "Regular";
  CharAttrs bold = absent;
  bold.fontStyle = "Bold";
  const Id story = text_frame(doc, text, {run(10, absent), run(10), run(text.size() - 20, bold)});
  const ComposedPdf pdf = export_first_story(doc, story);
  EXPECT_EQ(
      pdf.warnings,
      (std::vector<std::string>{"font `Nowhere Grotesk` is missing; its text was set in a fallback font"}));
  // Text in installed fonts says nothing.
  Document fine = test::pages_document(1, 400, 300);
  EXPECT_TRUE(export_first_story(fine, text_frame(fine, text, {run(text.size())})).warnings.empty());
}

}  // namespace
}  // namespace pm::pdf
