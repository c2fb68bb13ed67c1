#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ui/lib/fonts.h"
#include "ui/lib/toolkit.h"
#include "ui/rtl/rtl_text.h"
#include "ui/rtl/rtl_widgets.h"
#include "ui_test_context.h"

namespace pm::ui {
namespace {

using testing::UiTestContext;

TEST(RtlLabels, TheRightToLeftTest) {
  struct Case {
    const char* text;
    bool rtl;
  } cases[] = {
      {"", false},
      {"Pages", false},
      {"Caf\u00e9 \u2026 \u2325-click", false},  // non-ASCII, all left to right
      {"Version \u0663", false},                 // an Arabic digit alone keeps an even level
      {"Styles \u0645\u0631\u062d\u0628\u0627 here", true},
      {"\u0645\u0631\u062d\u0628\u0627 Latin", true},
      {"\u05e9\u05dc\u05d5\u05dd", true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_rtl_text(c.text), c.rtl) << c.text;
}

// Hover texts pass the text hook; recording it shows which were shown.
struct HookRecorder {
  std::vector<std::string> seen;
  HookRecorder() {
    install_text_hook([this](std::string_view t) -> std::optional<std::string> {
      seen.emplace_back(t);
      return std::nullopt;
    });
  }
  ~HookRecorder() { install_text_hook({}); }
  int count(std::string_view t) const { return int(std::count(seen.begin(), seen.end(), t)); }
};

// Draws the label in a child region `width` wide, twice, the pointer over it
// the second time; answers how often the full text was shown as hover text.
int hover_texts_shown(UiTestContext& ui, const std::string& text, float width, RtlWrapMode mode,
                      bool* elided) {
  HookRecorder hook;
  Response r;
  for (int frame = 0; frame < 3; ++frame) {
    ui.begin_frame();
    ImGui::BeginChild("narrow", ImVec2(width, 60));
    {
      ScopedRtlWrapMode wrap(mode);
      WidgetText shown = rtl_widget_text_from_str(text);
      if (elided) *elided = shown.is_galley() && std::get<GalleyRef>(shown.value)->elided;
      if (frame == 2) hook.seen.clear();
      r = rtl_label_str(text);
    }
    ImGui::EndChild();
    ui.end_frame();
    ImGui::GetIO().MousePos = ImVec2((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
  }
  // Once as the label's own text, once more as the hover text.
  return hook.count(text) - 1;
}

TEST(RtlLabels, ACutLabelShowsTheWholeTextOnHover) {
  UiTestContext ui;
  if (!resolve_font(ui.ctx(), "arabic", 13).shaped) GTEST_SKIP() << "no Arabic face on this machine";
  const std::string name =
      "\u0645\u0633\u0627\u062d\u0629 \u0639\u0645\u0644 \u0627\u0644\u062a\u0635\u0645\u064a\u0645 "
      "\u0627\u0644\u0637\u0648\u064a\u0644\u0629 \u062c\u062f\u0627";
  bool elided = false;
  EXPECT_EQ(hover_texts_shown(ui, name, 60, RtlWrapMode::Truncate, &elided), 1);
  EXPECT_TRUE(elided);
  EXPECT_EQ(hover_texts_shown(ui, name, 1000, RtlWrapMode::Truncate, &elided), 0);
  EXPECT_FALSE(elided);
  // Wrapped, nothing is cut.
  EXPECT_EQ(hover_texts_shown(ui, name, 60, RtlWrapMode::Wrap, &elided), 0);
  EXPECT_FALSE(elided);
}

GalleyRef galley_of(const LayoutJob& job) {
  auto g = std::make_shared<Galley>();
  g->job = std::make_shared<const LayoutJob>(job);
  return g;
}

TEST(RtlLabels, TheLabelCacheIsBoundedAndExact) {
  RtlLayoutCache cache;
  const GalleyRef fonts = galley_of(LayoutJob{});
  auto job = [](int i) { return LayoutJob::single("\u0627\u0633\u0645 " + std::to_string(i), TextFormat{}); };
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(rtl_cache_get(cache, fonts, std::uint64_t(i), job(i)), nullptr);
    rtl_cache_insert(cache, std::uint64_t(i), galley_of(job(i)));
  }
  ASSERT_EQ(cache.entries.size(), 256u);
  EXPECT_NE(rtl_cache_get(cache, fonts, 0, job(0)), nullptr);  // 0 is the most recent now
  // The 257th entry evicts the least recently used one, 1.
  rtl_cache_insert(cache, 256, galley_of(job(256)));
  EXPECT_EQ(cache.entries.size(), 256u);
  EXPECT_TRUE(cache.entries.contains(0));
  EXPECT_FALSE(cache.entries.contains(1));
  EXPECT_TRUE(cache.entries.contains(256));

  // A key whose entry came from another job misses; the insertion replaces it.
  EXPECT_EQ(rtl_cache_get(cache, fonts, 2, job(3)), nullptr);
  rtl_cache_insert(cache, 2, galley_of(job(3)));
  EXPECT_EQ(cache.entries.size(), 256u);
  EXPECT_NE(rtl_cache_get(cache, fonts, 2, job(3)), nullptr);

  // Another font set empties the cache; the counter never wraps.
  EXPECT_EQ(rtl_cache_get(cache, galley_of(LayoutJob{}), 0, job(0)), nullptr);
  EXPECT_TRUE(cache.entries.empty());
  cache.use_counter = std::numeric_limits<std::uint64_t>::max();
  rtl_cache_get(cache, cache.fonts_token, 5, job(5));
  EXPECT_EQ(cache.use_counter, std::numeric_limits<std::uint64_t>::max());
}

TEST(RtlLabels, WrapSettingsOfTheRegion) {
  UiTestContext ui;
  ui.begin_frame();
  ImGui::BeginChild("region", ImVec2(200, 60));
  TextWrapping wrap = rtl_region_wrapping();
  EXPECT_GT(wrap.max_width, 100);
  EXPECT_LT(wrap.max_width, 201);
  EXPECT_EQ(wrap.max_rows, std::numeric_limits<std::uint32_t>::max());
  {
    ScopedRtlWrapMode truncate(RtlWrapMode::Truncate);
    wrap = rtl_region_wrapping();
    EXPECT_EQ(wrap.max_rows, 1u);
    EXPECT_TRUE(wrap.break_anywhere);
    {
      ScopedRtlWrapMode extend(RtlWrapMode::Extend);
      EXPECT_TRUE(std::isinf(rtl_region_wrapping().max_width));
    }
    EXPECT_EQ(rtl_region_wrapping().max_rows, 1u);  // the outer mode is back
  }
  EXPECT_EQ(wrap.overflow_character, U'\u2026');
  ImGui::EndChild();
  ui.end_frame();
}

}  // namespace
}  // namespace pm::ui
