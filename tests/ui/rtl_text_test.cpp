#include "ui/rtl/rtl_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"
#include "ui/lib/fonts.h"
#include "ui/lib/toolkit.h"
#include "ui/rtl/rtl_widgets.h"
#include "ui_test_context.h"

namespace pm::ui {
namespace {

using testing::UiTestContext;

TextFormat body(float size = 13.0f) {
  TextFormat f;
  f.size = size;
  return f;
}

// Skips a test that needs the Arabic face when the machine has none.
#define REQUIRE_ARABIC_FACE(ui)                       \
  if (!resolve_font((ui).ctx(), "arabic", 13).shaped) \
  GTEST_SKIP() << "no Arabic face (DejaVu Sans from fonts-dejavu-core) on this machine"

TEST(RtlText, TheRightToLeftTest) {
  struct Case {
    const char* name;
    std::string text;
    bool needs;
  };
  const std::string ascii(200, 'a');
  const Case cases[] = {
      {"ASCII", "Workspace", false},
      {"long ASCII", ascii, false},
      {"accented Latin", "Café crème é", false},
      {"CJK and symbols", "日本語 → ✓", false},
      {"Arabic letter", "مرحبا", true},
      {"Hebrew letter", "שלום", true},
      {"Arabic-Indic digit (AN)", "page \u0663", true},
      {"embedding RLE", "\u202Babc\u202C", true},
      {"override LRO", "\u202Dabc\u202C", true},
      {"isolate FSI", "\u2068abc\u2069", true},
      {"Arabic after 64-byte blocks", ascii + "ب", true},
      {"Arabic in the short tail", std::string(9, 'a') + "ب", true},
      {"right-to-left mark only", "abc\u200F", true},
  };
  for (const Case& c : cases) EXPECT_EQ(needs_rtl_layout(c.text), c.needs) << c.name;
}

TEST(RtlText, IsolatesOnlyRightToLeftNames) {
  EXPECT_EQ(isolate_rtl_text("report.pdf"), "report.pdf");
  EXPECT_EQ(isolate_rtl_text("Été.pdf"), "Été.pdf");
  EXPECT_EQ(isolate_rtl_text("\u0663\u0664"), "\u0663\u0664");  // digits are not strong
  EXPECT_EQ(isolate_rtl_text("تقرير.pdf"), "\u2068تقرير.pdf\u2069");
  EXPECT_EQ(isolate_rtl_text("שלום"), "\u2068שלום\u2069");
}

TEST(RtlText, TextsWithoutOddLevelsKeepTheirOrder) {
  UiTestContext ui;
  for (const char* text : {"Workspace", "Café crème", "Version \u0663", "\u2067abc\u2069"}) {
    GalleyRef g = layout_rtl_text(ui.ctx(), LayoutJob::single(text, body()));
    std::u32string logical;
    for (auto [o, cp] : utf8::chars(text))
      if (cp != 0x2067 && cp != 0x2069) logical += cp;
    EXPECT_EQ(g->visual_text(), logical) << text;
  }
  // Texts that fail the test never reach the cache.
  EXPECT_LE(rtl_layout_cache(ui.ctx())->entries.size(), 2u);
  layout_rtl_text(ui.ctx(), LayoutJob::single("Workspace two", body()));
  EXPECT_LE(rtl_layout_cache(ui.ctx())->entries.size(), 2u);
}

TEST(RtlText, VisualOrderOfMixedTexts) {
  UiTestContext ui;
  REQUIRE_ARABIC_FACE(ui);
  struct Case {
    const char* name;
    const char* text;
    std::u32string visual;
  };
  const Case cases[] = {
      // Brackets of a right-to-left run are drawn mirrored: the opening one,
      // at the right, shows as ")".
      {"brackets", "(دعم)", U"(\u0645\u0639\u062F)"},
      {"English word in an Arabic sentence", "مرحبا Kestrova", U"Kestrova \u0627\u0628\u062D\u0631\u0645"},
      {"Arabic word in an English sentence", "Hello مرحبا", U"Hello \u0627\u0628\u062D\u0631\u0645"},
      {"Arabic-Indic digits keep their order", "رقم ١٢٣", U"\u0661\u0662\u0663 \u0645\u0642\u0631"},
      {"neutral run reversed and mirrored", "\u202Bab\u202C", U"ab"},
      {"Hebrew", "שלום [1]", U"[1] \u05DD\u05D5\u05DC\u05E9"},
  };
  for (const Case& c : cases) {
    GalleyRef g = layout_rtl_text(ui.ctx(), LayoutJob::single(c.text, body()));
    EXPECT_EQ(g->visual_text(), c.visual) << c.name;
  }
}

TEST(RtlText, ArabicLettersAreShapedAndJoined) {
  UiTestContext ui;
  REQUIRE_ARABIC_FACE(ui);
  GalleyRef word = layout_rtl_text(ui.ctx(), LayoutJob::single("(دعم)", body()));
  GalleyRef alone = layout_rtl_text(ui.ctx(), LayoutJob::single("ع", body()));
  ASSERT_EQ(alone->rows.size(), 1u);
  ASSERT_EQ(alone->rows[0].glyphs.size(), 1u);
  const GalleyGlyph* ain = nullptr;
  for (const GalleyGlyph& g : word->rows[0].glyphs) {
    EXPECT_TRUE(g.shaped || g.ch == U'(' || g.ch == U')');
    if (g.ch == U'\u0639') ain = &g;
  }
  ASSERT_NE(ain, nullptr);
  // Between دـ (which never joins forward) and م, ع takes its initial form.
  EXPECT_NE(ain->glyph, alone->rows[0].glyphs[0].glyph);
  // The glyphs run right to left: the first letter (د) is the rightmost.
  float dal_x = 0, meem_x = 0;
  for (const GalleyGlyph& g : word->rows[0].glyphs) {
    if (g.ch == U'\u062F') dal_x = g.pos.x;
    if (g.ch == U'\u0645') meem_x = g.pos.x;
  }
  EXPECT_GT(dal_x, meem_x);
}

TEST(RtlText, LineFeedsRowsAndRightAlignment) {
  UiTestContext ui;
  REQUIRE_ARABIC_FACE(ui);
  LayoutJob job = LayoutJob::single("مرحبا\nعالم الكتب", body());
  job.break_on_newline = false;
  GalleyRef one = layout_rtl_text(ui.ctx(), job);
  ASSERT_EQ(one->rows.size(), 1u);
  EXPECT_NE(one->visual_text().find(U' '), std::u32string::npos);
  job.break_on_newline = true;
  GalleyRef two = layout_rtl_text(ui.ctx(), job);
  ASSERT_EQ(two->rows.size(), 2u);
  EXPECT_FLOAT_EQ(two->rows[0].max.x, two->rows[1].max.x);  // right-aligned
  EXPECT_GT(two->rows[0].min.x, two->rows[1].min.x);        // the shorter row starts further right
  job.text += "\n";
  job.sections[0].end = job.text.size();
  GalleyRef three = layout_rtl_text(ui.ctx(), job);
  ASSERT_EQ(three->rows.size(), 3u);
  EXPECT_GT(three->rows[2].height(), 0);
  EXPECT_TRUE(three->rows[2].glyphs.empty());
}

TEST(RtlText, WrapsAndElidesByGrapheme) {
  UiTestContext ui;
  REQUIRE_ARABIC_FACE(ui);
  const std::string name = "مساحة العمل الخاصة بالتصميم";
  float full = layout_rtl_text(ui.ctx(), LayoutJob::single(name, body()))->size().x;

  LayoutJob one = LayoutJob::single(name, body(), full / 2);
  one.wrap.max_rows = 1;
  GalleyRef elided = layout_rtl_text(ui.ctx(), one);
  ASSERT_EQ(elided->rows.size(), 1u);
  EXPECT_TRUE(elided->elided);
  EXPECT_LE(elided->size().x, full / 2 + 0.5f);
  // The row ends (logically) in "…", which a right-to-left row shows at its left.
  EXPECT_EQ(elided->visual_text().front(), U'…');

  LayoutJob wrapped = LayoutJob::single(name, body(), full / 2);
  GalleyRef rows = layout_rtl_text(ui.ctx(), wrapped);
  EXPECT_GE(rows->rows.size(), 2u);
  EXPECT_FALSE(rows->elided);
  for (const GalleyRow& r : rows->rows) EXPECT_LE(r.width(), full / 2 + 0.5f);

  // A word wider than the row is split between graphemes; one grapheme wider
  // than the row stays alone on its row.
  const std::string word = "بالتصميمات";
  float word_width = layout_rtl_text(ui.ctx(), LayoutJob::single(word, body()))->size().x;
  GalleyRef split = layout_rtl_text(ui.ctx(), LayoutJob::single(word, body(), word_width / 2));
  EXPECT_GE(split->rows.size(), 2u);
  GalleyRef narrow = layout_rtl_text(ui.ctx(), LayoutJob::single("بب", body(), 1.0f));
  EXPECT_EQ(narrow->rows.size(), 2u);
}

TEST(RtlText, CacheKeepsTheRecentlyUsedAndEmptiesOnNewFonts) {
  UiTestContext ui;
  auto job_for = [](int i) { return LayoutJob::single("اسم " + std::to_string(i), TextFormat{}); };
  GalleyRef first = layout_rtl_text(ui.ctx(), job_for(0));
  EXPECT_EQ(layout_rtl_text(ui.ctx(), job_for(0)), first);  // a hit answers the same galley
  for (int i = 1; i < 256; ++i) layout_rtl_text(ui.ctx(), job_for(i));
  std::shared_ptr<RtlLayoutCache> cache = rtl_layout_cache(ui.ctx());
  EXPECT_EQ(cache->entries.size(), 256u);
  layout_rtl_text(ui.ctx(), job_for(0));    // 0 is now the most recent
  layout_rtl_text(ui.ctx(), job_for(256));  // evicts 1, the least recently looked up
  EXPECT_EQ(cache->entries.size(), 256u);
  EXPECT_TRUE(cache->entries.contains(layout_job_hash(job_for(0))));
  EXPECT_FALSE(cache->entries.contains(layout_job_hash(job_for(1))));
  EXPECT_TRUE(cache->entries.contains(layout_job_hash(job_for(256))));

  setup_ui_fonts(ui.ctx(), "fr");
  layout_rtl_text(ui.ctx(), job_for(2));
  EXPECT_EQ(rtl_layout_cache(ui.ctx())->entries.size(), 1u);
  EXPECT_NE(layout_rtl_text(ui.ctx(), job_for(0)), first);

  // Too long for the cache: laid out each time.
  std::string text(5000, 'a');
  text += "ب";
  layout_rtl_text(ui.ctx(), LayoutJob::single(text, TextFormat{}));
  EXPECT_EQ(rtl_layout_cache(ui.ctx())->entries.size(), 2u);
}

TEST(RtlText, KeyCoversEveryField) {
  LayoutJob a = LayoutJob::single("اسم", TextFormat{}, 100);
  std::vector<LayoutJob> changed(8, a);
  changed[0].text = "اسن";
  changed[1].sections[0].format.size = 14.5f;
  changed[2].sections[0].leading_space = 1;
  changed[3].wrap.max_rows = 2;
  changed[4].wrap.break_anywhere = true;
  changed[5].first_row_min_height = 3;
  changed[6].break_on_newline = false;
  changed[7].halign = HAlign::Center;
  for (const LayoutJob& c : changed) EXPECT_NE(layout_job_hash(c), layout_job_hash(a));
  EXPECT_EQ(layout_job_hash(a), layout_job_hash(LayoutJob::single("اسم", TextFormat{}, 100)));
}

TEST(RtlText, LabelsPassTheHookThenTheRightToLeftPath) {
  UiTestContext ui;
  REQUIRE_ARABIC_FACE(ui);
  install_text_hook([](std::string_view t) -> std::optional<std::string> {
    if (t == "Workspace") return std::string("مساحة العمل");
    return std::nullopt;
  });
  GalleyRef label = layout_ui_label(ui.ctx(), "Workspace", body());
  install_text_hook({});
  ASSERT_EQ(label->rows.size(), 1u);
  EXPECT_TRUE(label->rows[0].glyphs.front().shaped);

  ui.begin_frame();
  WidgetText plain = rtl_widget_text_from_str("Pages");
  EXPECT_FALSE(plain.is_galley());
  EXPECT_FALSE(rtl_widget_text_from_str("Version \u0663").is_galley());  // no right-to-left level
  WidgetText arabic = rtl_widget_text_from_str("مساحة العمل");
  EXPECT_TRUE(arabic.is_galley());
  Response r = rtl_label_str("مساحة العمل");
  EXPECT_NEAR(r.size().x, std::get<GalleyRef>(arabic.value)->size().x, 1.0f);
  ui.end_frame();
}

}  // namespace
}  // namespace pm::ui
