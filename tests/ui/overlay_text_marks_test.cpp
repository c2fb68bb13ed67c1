// Hidden characters and spelling marks on composed text, and the spelling
// cache that must never hand one story's marks to another.

#include <gtest/gtest.h>

#include <algorithm>

#include "compose/compose_cache.h"
#include "overlay_test_fixtures.h"
#include "ui/canvas/overlays/text_marks.h"

namespace pm::overlay {
namespace {

using testing::add_text_frame;
using testing::OverlayCanvas;
using testing::plain_document;
using testing::view_at;

// Every word that starts with "x" is unknown.
class XChecker : public SpellChecker {
 public:
  mutable int calls = 0;
  MisspeltRanges misspelt(const Document&, const Story& story,
                          const std::vector<std::string>&) const override {
    ++calls;
    MisspeltRanges out;
    const std::string& t = story.text;
    for (std::size_t i = 0; i < t.size();) {
      std::size_t end = t.find_first_of(" \n", i);
      if (end == std::string::npos) end = t.size();
      if (end > i && t[i] == 'x') out.emplace_back(i, end);
      i = end + 1;
    }
    return out;
  }
};

struct TextScene {
  Document doc = plain_document();
  ComposeCache cache;
  OverlayOptions options;
  Id frame = 0, story = 0;
  explicit TextScene(std::string_view text) {
    std::tie(frame, story) = add_text_frame(doc, {20, 20, 380, 280}, text);
  }
  void draw(OverlayCanvas& canvas, const SpellChecker* checker = nullptr, SpellingCache* spelling = nullptr,
            OverlayView view = view_at(1)) {
    canvas.reset();
    CanvasLayout layout = layout_spreads(doc, false);
    draw_text_marks(canvas.list(), doc, layout.placements, view, options,
                    TextMarkInputs{cache, ImGui::GetFont(), checker, spelling});
  }
  CanvasColor mark() const { return opaque(doc.layers.front().color); }
};

TEST(OverlayHiddenCharacters, OneMarkPerSpecialCharacterAndParagraphEnd) {
  OverlayCanvas canvas;
  struct Case {
    std::string_view text;
    std::size_t marks;
  };
  const Case cases[] = {
      {"A b", 2},                 // "·" and "#"
      {"A\nb", 2},                // "¶" and "#"
      {"a\tb\u00a0c\u2028d", 4},  // "»", "°", "¬" and "#"
      {"plain", 1},               // "#" only
  };
  for (const Case& c : cases) {
    TextScene s(c.text);
    s.options.hiddenCharacters = true;
    s.draw(canvas);
    EXPECT_EQ(canvas.quads(s.mark()), c.marks) << c.text;
  }

  TextScene s("A b");
  s.draw(canvas);  // switched off
  EXPECT_EQ(canvas.all_vertices(), 0u);
  s.options.hiddenCharacters = true;
  s.options.screenMode = ScreenMode::Preview;
  s.draw(canvas);
  EXPECT_EQ(canvas.all_vertices(), 0u);

  // A deleted layer: marks in the fallback blue.
  s.options.screenMode = ScreenMode::Normal;
  testing::mutable_item(s.doc, s.frame).layer = 424242;
  s.draw(canvas);
  EXPECT_EQ(canvas.quads(CanvasColor{79, 153, 255, 255}), 2u);
}

TEST(OverlayHiddenCharacters, MarkSizeFollowsAscentAndZoomWithinBounds) {
  OverlayCanvas canvas;
  TextScene s("plain");
  s.options.hiddenCharacters = true;
  canvas.set_unbounded(true);
  auto mark_height = [&](double zoom) {
    OverlayView view = view_at(zoom);
    view.visible = {-1e9f, -1e9f, 1e9f, 1e9f};
    s.draw(canvas, nullptr, nullptr, view);
    float lo = 1e9f, hi = -1e9f;
    for (const ImDrawVert& v : canvas.list().VtxBuffer) {
      lo = std::min(lo, v.pos.y);
      hi = std::max(hi, v.pos.y);
    }
    return hi - lo;
  };
  // The glyph of "#" grows with the mark size until the size reaches 40.
  const float small = mark_height(0.05), large = mark_height(100), larger = mark_height(200);
  EXPECT_GT(small, 0);
  EXPECT_GT(large, small * 3);
  EXPECT_NEAR(large, larger, 0.01);
}

TEST(OverlaySpelling, ZigzagUnderUnknownWords) {
  OverlayCanvas canvas;
  TextScene s("good xbad good");
  s.options.dynamicSpelling = true;
  XChecker checker;
  SpellingCache spelling;
  s.draw(canvas, &checker, &spelling);
  const CanvasColor red{230, 30, 30, 255};
  EXPECT_GT(canvas.quads(red), 2u);
  EXPECT_EQ(checker.calls, 1);
  s.draw(canvas, &checker, &spelling);
  EXPECT_EQ(checker.calls, 1);  // unchanged story: the cached list
  s.doc.userWords.push_back("xbad");
  s.draw(canvas, &checker, &spelling);
  EXPECT_EQ(checker.calls, 2);  // one more user word: checked again
  s.draw(canvas);               // no checker: no marks
  EXPECT_EQ(canvas.quads(red), 0u);
}

// Stories are copied on write, so an edited story is a new value; one freed
// value's address is often handed to the next. A cache keyed by address
// alone would then show the marks of the text that was there before.
TEST(OverlaySpelling, AnEditedStoryIsNeverTakenForTheOldOne) {
  Document doc = plain_document();
  const Id story_id = add_text_frame(doc, {20, 20, 380, 280}, "xone").second;
  XChecker checker;
  SpellingCache cache;
  for (int round = 0; round < 64; ++round) {
    Story edited = *doc.stories.at(story_id);
    edited.text = round % 2 ? "xtwo" : "fine";
    doc.stories[story_id] = share(std::move(edited));  // the old value may be freed here
    auto ranges = cache.ranges(doc, doc.stories.at(story_id), checker);
    EXPECT_EQ(ranges->size(), round % 2 ? 1u : 0u) << round;
  }
  EXPECT_EQ(checker.calls, 64);
  EXPECT_EQ(cache.size(), 1u);  // one entry per story, not one per value seen

  // The entry keeps the value it was made for alive.
  std::weak_ptr<const Story> checked = doc.stories.at(story_id);
  doc.stories.erase(story_id);
  EXPECT_FALSE(checked.expired());
}

}  // namespace
}  // namespace pm::overlay
