// Face construction from table values, glyph access and vertical metrics.

#include "fonts/glyphs.h"

#include <cmath>

#include "fixtures.h"
#include "fonts/catalogue.h"
#include "fonts/fallback.h"

namespace pm {
namespace {

using namespace pm::test;

FaceRef face_of(std::vector<FontTable> tables, std::string style = "Regular",
                std::vector<VariationSetting> vars = {}) {
  tables.emplace_back(font_tag("name"), name_table({{3, 1, 0x409, 1, "Synth"}}));
  return build_face(FontData::owned(font(std::move(tables))), FaceSource{}, 0, "Synth", std::move(style),
                    std::move(vars));
}

Buf os2_with(std::int16_t typo_asc, std::int16_t typo_desc, std::uint16_t fs_selection = 0,
             std::size_t size = 96, std::uint16_t version = 4) {
  Buf b = os2_table(size, version);
  if (size >= 78) {
    set16(b, 62, fs_selection);
    set16(b, 68, std::uint16_t(typo_asc));
    set16(b, 70, std::uint16_t(typo_desc));
  }
  return b;
}

TEST(FaceBuild, MetricsAndAttributes) {
  struct Case {
    const char* what;
    std::vector<FontTable> tables;
    double upem, ascent, descent, cap, xh;
  };
  Buf win = os2_with(0, 0);
  set16(win, 74, 900);
  set16(win, 76, 250);
  Buf capped = os2_with(700, -300);
  set16(capped, 86, 480);
  set16(capped, 88, 650);
  const Case cases[] = {
      {"typo metrics flag",
       {{font_tag("head"), head_table()},
        {font_tag("hhea"), hhea_table(1, -1)},
        {font_tag("OS/2"), os2_with(800, -200, 0x80)}},
       1000,
       800,
       200,
       576,
       400},
      {"hhea",
       {{font_tag("head"), head_table(2048)},
        {font_tag("hhea"), hhea_table(1900, -500)},
        {font_tag("OS/2"), os2_with(800, -200)}},
       2048,
       1900,
       500,
       1368,
       950},
      {"typo when hhea is 0",
       {{font_tag("hhea"), hhea_table(0, 0)}, {font_tag("OS/2"), os2_with(800, -200)}},
       1,
       800,
       200,
       576,
       400},
      {"win when typo is 0",
       {{font_tag("hhea"), hhea_table(0, 0)}, {font_tag("OS/2"), win}},
       1,
       900,
       250,
       648,
       450},
      {"cap and x-height",
       {{font_tag("hhea"), hhea_table(0, 0)}, {font_tag("OS/2"), capped}},
       1,
       700,
       300,
       650,
       480},
      // clang-format off
      {"OS/2 version 1", {{font_tag("hhea"), hhea_table(0, 0)}, {font_tag("OS/2"), [&] {
                             Buf b = capped;
                             set16(b, 0, 1);
                             return b;
                           }()}}, 1, 700, 300, 504, 350},
      {"upem 0", {{font_tag("head"), head_table(0)}}, 1, 0, 0, 0, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    FaceRef f = face_of(c.tables);
    ASSERT_TRUE(f) << c.what;
    EXPECT_EQ(f->units_per_em, c.upem) << c.what;
    EXPECT_EQ(f->ascent, c.ascent) << c.what;
    EXPECT_EQ(f->descent, c.descent) << c.what;
    EXPECT_DOUBLE_EQ(f->cap_height, c.cap) << c.what;
    EXPECT_DOUBLE_EQ(f->x_height, c.xh) << c.what;
  }

  // Weight and slant from the attributes, the style name or the settings.
  EXPECT_TRUE(face_of({{font_tag("OS/2"), os2_with(0, 0, 0x200)}}, "Regular")->italic);  // oblique bit
  EXPECT_FALSE(face_of({{font_tag("OS/2"), os2_with(0, 0)}}, "Regular")->italic);
  EXPECT_TRUE(face_of({{font_tag("OS/2"), os2_with(0, 0)}}, "Bold Italic")->italic);
  EXPECT_EQ(face_of({{font_tag("head"), head_table(1000, 1)}})->weight, 700.0f);
  EXPECT_EQ(face_of({})->weight, 400.0f);
  auto vf = [&](std::vector<VariationSetting> v, std::string style = "Bold Condensed") {
    return face_of({{font_tag("OS/2"), os2_with(0, 0)}}, style, std::move(v));
  };
  EXPECT_EQ(vf({{font_tag("wdth"), 75}})->weight, 700.0f);
  EXPECT_EQ(vf({{font_tag("wght"), 650}})->weight, 650.0f);
  EXPECT_TRUE(vf({{font_tag("slnt"), -12}})->italic);
  EXPECT_FALSE(vf({{font_tag("slnt"), -0.05f}})->italic);
  EXPECT_FALSE(vf({{font_tag("ital"), 0.4f}}, "Italic")->italic);
  // Values that are not numbers place the face nowhere.
  EXPECT_FALSE(vf({{font_tag("wght"), std::nanf("")}}));
  EXPECT_FALSE(vf({{font_tag("wght"), INFINITY}}));
}

TEST(Glyphs, NotdefBox) {
  Buf os2 = os2_with(0, 0);
  set16(os2, 88, 700);
  FaceRef f = face_of({{font_tag("head"), head_table()}, {font_tag("OS/2"), os2}});
  ASSERT_TRUE(f);
  auto box = notdef_box_outline(*f);
  ASSERT_TRUE(box);
  // clang-format off
  GlyphOutline want = {MoveTo{{50, -700}},  LineTo{{450, -700}}, LineTo{{450, 0}},    LineTo{{50, 0}},
                       ClosePath{},         MoveTo{{100, -650}}, LineTo{{100, -50}}, LineTo{{400, -50}},
                       LineTo{{400, -650}}, ClosePath{}};
  // clang-format on
  EXPECT_EQ(*box, want);
  // Without a cap height (and no ascent) the box is 0.7 em tall.
  FaceRef flat = face_of({{font_tag("head"), head_table()}});
  EXPECT_EQ(std::get<MoveTo>(notdef_box_outline(*flat)->front()).p.y, -700);
  auto cat = build_font_catalogue({});
  EXPECT_EQ(*cat->glyph_outline(f, 0), want);
  EXPECT_TRUE(cat->glyph_outline(f, 5)->empty());
  EXPECT_EQ(glyph_advance(*f, 5), 500);
  EXPECT_EQ(glyph_for_char(*f, 'A'), 0u);
}

TEST(Glyphs, RealOutlinesAdvancesAndMarks) {
  auto cat = build_font_catalogue({});
  FaceRef f = cat->loaded_faces.copy()[0];  // Source Sans 3 Regular
  std::uint32_t h = glyph_for_char(*f, 'H');
  ASSERT_NE(h, 0u);
  auto outline = cat->glyph_outline(f, h);
  ASSERT_FALSE(outline->empty());
  EXPECT_TRUE(std::holds_alternative<MoveTo>(outline->front()));
  double top = 0;
  for (const auto& el : *outline)
    if (auto* l = std::get_if<LineTo>(&el)) top = std::min(top, l->p.y);
  EXPECT_NEAR(top, -f->cap_height, 10);  // above the baseline is negative
  EXPECT_EQ(cat->glyph_outline(f, h).get(), outline.get());
  EXPECT_FALSE(notdef_box_outline(*f));  // .notdef has its own drawing
  EXPECT_TRUE(cat->glyph_outline(f, glyph_for_char(*f, ' '))->empty());
  EXPECT_GT(glyph_advance(*f, h), 0);
  EXPECT_EQ(glyph_advance(*f, 1000000), 500);
  EXPECT_TRUE(is_mark_glyph(*f, glyph_for_char(*f, 0x0301)));
  EXPECT_FALSE(is_mark_glyph(*f, h));
  EXPECT_FALSE(is_mark_glyph(*f, 1000000));
  EXPECT_TRUE(face_covers_char(*f, 'H'));
  EXPECT_FALSE(face_covers_char(*f, 0xAC00));

  // The cache is emptied when an insertion finds it full.
  cat->outline_cache.write([&](auto& cache) {
    for (std::uint32_t g = 0; cache.size() < 50000; ++g) cache[(std::uint64_t(1) << 40) + g] = outline;
  });
  cat->glyph_outline(f, h + 1);
  EXPECT_EQ(cat->outline_cache.copy().size(), 1u);
}

TEST(VerticalMetrics, EmBoxAndAdvances) {
  struct Case {
    std::vector<FontTable> tables;
    double top, bottom;
  };
  const Case cases[] = {
      {{{font_tag("head"), head_table()}, {font_tag("OS/2"), os2_with(880, -120)}}, 880, -120},
      {{{font_tag("head"), head_table()}, {font_tag("OS/2"), os2_with(1000, -300)}}, 850, -150},
      {{{font_tag("head"), head_table()},
        {font_tag("hhea"), hhea_table(800, -200)},
        {font_tag("OS/2"), os2_with(0, 0, 0, 68)}},
       800,
       -200},
      {{{font_tag("head"), head_table()}}, 880, -120},
  };
  for (const auto& c : cases) {
    FaceRef f = face_of(c.tables);
    ASSERT_TRUE(f);
    EXPECT_EQ(ideographic_em_box(*f), std::pair(c.top, c.bottom));
    VerticalMetrics vm = vertical_metrics(*f);
    EXPECT_EQ(vertical_advance(vm, 3), -1000);
    EXPECT_EQ(vertical_origin_y(vm, 3), c.top);
    EXPECT_EQ(vertical_origin(vm, *f, 3), std::pair(250, std::int32_t(c.top)));
  }
  // The compiled-in Source Sans 3 has a BASE table with ideographic edges.
  auto cat = build_font_catalogue({});
  auto [top, bottom] = ideographic_em_box(*cat->loaded_faces.copy()[0]);
  EXPECT_GT(top, bottom);
}

}  // namespace
}  // namespace pm
