#include "ui/lib/text_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ui_test_context.h"

namespace pm::ui {
namespace {

using testing::UiTestContext;

TextFormat body(float size = 13.0f) {
  TextFormat f;
  f.size = size;
  return f;
}

std::u32string row_text(const GalleyRow& row) {
  std::u32string out;
  for (const GalleyGlyph& g : row.glyphs) out += g.ch;
  return out;
}

TEST(TextLayout, OneRowMeasuresLikeTheToolkit) {
  UiTestContext ui;
  GalleyRef g = ctx_layout_text(ui.ctx(), "Fenêtre : « 3 pages » → ✓…", body());
  ASSERT_EQ(g->rows.size(), 1u);
  EXPECT_FALSE(g->elided);
  ui.begin_frame();
  EXPECT_NEAR(g->size().x, ImGui::CalcTextSize("Fenêtre : « 3 pages » → ✓…").x, 1.0);
  ui.end_frame();
  // Every glyph beyond Latin-1 is in the atlas, none is the fallback.
  const ImFont* font = static_cast<const ImFont*>(g->rows[0].glyphs[0].font);
  for (char32_t c : {U'…', U'→', U'✓', U'«', U'»', U'œ', U'’', U'▾'})
    EXPECT_NE(font->FindGlyphNoFallback(ImWchar(c)), nullptr) << std::hex << unsigned(c);
}

// The panels' signs come from system faces merged into the atlas; a face
// that is absent leaves its sign out, so its check is skipped.
TEST(TextLayout, PanelSignsComeFromTheirSystemFaces) {
  struct Sign {
    char32_t c;
    const char* face;  // Debian: fonts-dejavu-core, fonts-noto-core
  };
  const Sign signs[] = {
      {U'\u26a0', "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
      {U'\u2912', "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"},
      {U'\u2913', "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"},
      {U'\u26d4', "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf"},
  };
  UiTestContext ui;
  GalleyRef g = ctx_layout_text(ui.ctx(), "A", body());
  ASSERT_EQ(g->rows.size(), 1u);
  const ImFont* font = static_cast<const ImFont*>(g->rows[0].glyphs[0].font);
  std::string absent;
  for (const Sign& s : signs) {
    if (!std::filesystem::exists(s.face)) {
      absent += std::string(" ") + s.face;
      continue;
    }
    EXPECT_NE(font->FindGlyphNoFallback(ImWchar(s.c)), nullptr) << std::hex << unsigned(s.c);
  }
  if (!absent.empty()) GTEST_SKIP() << "signs left unchecked, their faces are absent:" << absent;
}

// Every family keeps the width of a space: the workspace button showed
// "Les essentiels" as "Lesessentiels".
TEST(TextLayout, SpacesKeepTheirWidthInEveryFamily) {
  UiTestContext ui;
  for (const char* family : {"", "semibold", "mono"}) {
    SCOPED_TRACE(family);
    TextFormat f = body(11.5f);
    f.family = family;
    const GalleyRef galley = ctx_layout_text(ui.ctx(), "Les essentiels \u25be", f);
    const float spaced = galley->size().x;
    const float joined = ctx_layout_text(ui.ctx(), "Lesessentiels\u25be", f)->size().x;
    float space = -1;
    for (const GalleyGlyph& g : galley->rows.at(0).glyphs)
      if (g.ch == U' ') space = g.advance;
    EXPECT_GT(spaced, joined + 4.0f) << "a space advances " << space;
  }
}

TEST(TextLayout, WrapsAtSpacesOrAnywhere) {
  UiTestContext ui;
  float word = ctx_layout_text(ui.ctx(), "mmmm", body())->size().x;
  struct Case {
    const char* text;
    float width;  // in words
    bool anywhere;
    std::vector<std::u32string> rows;
  };
  const Case cases[] = {
      {"mmmm mmmm mmmm", 2.5f, false, {U"mmmm mmmm ", U"mmmm"}},
      {"mmmm mmmm mmmm", 1.2f, false, {U"mmmm ", U"mmmm ", U"mmmm"}},
      {"mmmmmmmm", 1.2f, false, {U"mmmm", U"mmmm"}},  // a long word is split when nothing else fits
      {"mm mmmmmm", 1.6f, false, {U"mm ", U"mmmmmm"}},
      {"mm mmmmmm", 1.7f, true, {U"mm mmmm", U"mm"}},
      {"a\nb\n", 100, false, {U"a", U"b", U""}},
  };
  for (const Case& c : cases) {
    LayoutJob job = LayoutJob::single(c.text, body(), c.width * word);
    job.wrap.break_anywhere = c.anywhere;
    GalleyRef g = ctx_layout_job(ui.ctx(), job);
    std::vector<std::u32string> rows;
    for (const GalleyRow& r : g->rows) rows.push_back(row_text(r));
    EXPECT_EQ(rows, c.rows) << c.text << " at " << c.width;
  }
}

TEST(TextLayout, RowLimitEndsInTheOverflowCharacter) {
  UiTestContext ui;
  const std::string text = "Paragraph styles and character styles of the active document";
  float full = ctx_layout_text(ui.ctx(), text, body())->size().x;
  struct Case {
    float width;
    std::uint32_t rows;
    std::size_t expect_rows;
    bool elided;
  };
  const Case cases[] = {
      {full / 3, 1, 1, true},
      {full / 3, 2, 2, true},
      {full / 3, 10, 4, false},  // fits in its rows
      {full + 10, 1, 1, false},
  };
  for (const Case& c : cases) {
    LayoutJob job = LayoutJob::single(text, body(), c.width);
    job.wrap.max_rows = c.rows;
    GalleyRef g = ctx_layout_job(ui.ctx(), job);
    ASSERT_LE(g->rows.size(), c.expect_rows + (c.elided ? 0 : 1)) << c.rows;
    EXPECT_EQ(g->elided, c.elided) << c.rows;
    if (c.elided) {
      EXPECT_EQ(g->rows.size(), c.expect_rows);
      EXPECT_EQ(g->rows.back().glyphs.back().ch, U'…');
      EXPECT_LE(g->rows.back().width(), c.width + 1);
    }
  }
  // No overflow character: rows are only dropped.
  LayoutJob job = LayoutJob::single(text, body(), full / 3);
  job.wrap.max_rows = 1;
  job.wrap.overflow_character.reset();
  GalleyRef g = ctx_layout_job(ui.ctx(), job);
  EXPECT_TRUE(g->elided);
  EXPECT_NE(g->rows.back().glyphs.back().ch, U'…');
}

TEST(TextLayout, SectionsSizesSpacingAndLineFeeds) {
  UiTestContext ui;
  LayoutJob job;
  job.append("Zoom ", 0, body(13));
  job.append("200 %", 6, body(22));
  GalleyRef g = ctx_layout_job(ui.ctx(), job);
  ASSERT_EQ(g->rows.size(), 1u);
  float small = ctx_layout_text(ui.ctx(), "Zoom ", body(13))->size().x;
  float big = ctx_layout_text(ui.ctx(), "200 %", body(22))->size().x;
  EXPECT_NEAR(g->size().x, small + 6 + big, 1.0);
  EXPECT_GE(g->size().y, 22.0f);
  // The two sizes share a baseline.
  EXPECT_FLOAT_EQ(g->rows[0].glyphs.front().pos.y, g->rows[0].glyphs.back().pos.y);

  LayoutJob joined = LayoutJob::single("a\nb", body());
  joined.break_on_newline = false;
  EXPECT_EQ(ctx_layout_job(ui.ctx(), joined)->rows.size(), 1u);
  joined.break_on_newline = true;
  EXPECT_EQ(ctx_layout_job(ui.ctx(), joined)->rows.size(), 2u);
}

TEST(TextLayout, RightAlignmentAndJoining) {
  UiTestContext ui;
  LayoutJob job = LayoutJob::single("short\na much longer row", body());
  job.halign = HAlign::Right;
  GalleyRef g = ctx_layout_job(ui.ctx(), job);
  ASSERT_EQ(g->rows.size(), 2u);
  EXPECT_FLOAT_EQ(g->rows[0].max.x, g->rows[1].max.x);

  GalleyRef a = ctx_layout_text(ui.ctx(), "one", body());
  GalleyRef b = ctx_layout_text(ui.ctx(), "two", body(22));
  Galley both = join_galleys({a, b}, nullptr);
  ASSERT_EQ(both.rows.size(), 2u);
  EXPECT_FLOAT_EQ(both.rows[1].min.y, a->size().y);
  EXPECT_FLOAT_EQ(both.size().y, a->size().y + b->size().y);
}

TEST(TextLayout, DrawsIntoADrawList) {
  UiTestContext ui;
  ui.begin_frame();
  ImDrawList* list = ImGui::GetWindowDrawList();
  int before = list->VtxBuffer.Size;
  ImVec2 size = painter_text(*list, ImVec2(10, 10), "Pages", "semibold", 16, IM_COL32_WHITE);
  EXPECT_GT(size.x, 0);
  EXPECT_EQ(list->VtxBuffer.Size - before, 5 * 4);  // one quad a letter
  ui.end_frame();
}

}  // namespace
}  // namespace pm::ui
