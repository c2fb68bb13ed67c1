// The small operations interface actions share.

#include <gtest/gtest.h>

#include "base/json/writer.h"
#include "overlay_test_fixtures.h"
#include "ui/canvas/overlays/action_support_ops.h"

namespace pm::overlay {
namespace {

using testing::add_rect;
using testing::add_text_frame;
using testing::plain_document;

TEST(OverlayActionSupport, WhatTheSelectionDesignates) {
  Document doc = plain_document();
  auto [frame, story] = add_text_frame(doc, {10, 10, 100, 100}, "text");
  const Id rect = add_rect(doc, {200, 10, 250, 60});
  Graphic graphic;
  graphic.asset = 7;
  graphic.size = {30, 40};
  Item& g = testing::mutable_item(doc, rect);
  g.content = graphic;

  Selection sel;
  EXPECT_FALSE(selected_story(doc, sel).has_value());
  sel.items = {rect, frame};
  EXPECT_EQ(selected_story(doc, sel), story);
  EXPECT_TRUE(selected_graphic(doc, sel).has_value());
  EXPECT_FALSE(selected_frame_bounds(doc, sel).has_value());
  sel.items = {frame, rect};
  EXPECT_FALSE(selected_graphic(doc, sel).has_value());
  auto bounds = selected_frame_bounds(doc, sel);
  ASSERT_TRUE(bounds.has_value());
  EXPECT_EQ(bounds->story, story);
  EXPECT_DOUBLE_EQ(bounds->bounds.x1, 100);

  // A caret elsewhere wins over the selected frame.
  auto other = add_text_frame(doc, {10, 150, 100, 200}, "other").second;
  TextSelection caret;
  caret.ref = text_ref_story(other);
  sel.text = caret;
  EXPECT_EQ(selected_story(doc, sel), other);

  CanvasLayout layout = layout_spreads(doc, false);
  auto lb = item_layout_bounds(doc, layout.placements, rect);
  ASSERT_TRUE(lb.has_value());
  EXPECT_DOUBLE_EQ(lb->width(), 50);
  EXPECT_FALSE(item_layout_bounds(doc, {}, rect).has_value());
  EXPECT_FALSE(item_layout_bounds(doc, layout.placements, 999999).has_value());
}

TEST(OverlayActionSupport, RubyOfTheFirstSelectedCharacter) {
  Document doc = plain_document();
  auto story_id = add_text_frame(doc, {10, 10, 100, 100}, "abcdef").second;
  Story story = *doc.stories.at(story_id);
  CharRun first = story.chars.front();
  first.len = 3;
  CharRun second = first;
  second.format.over.ruby = "kana";
  story.chars = {first, second};
  doc.stories[story_id] = share(std::move(story));
  TextSelection sel;
  sel.ref = text_ref_story(story_id);
  EXPECT_FALSE(ruby_text_at_selection(doc, sel).has_value());  // caret at 0: the first run
  sel.anchor = sel.focus = 3;
  EXPECT_FALSE(ruby_text_at_selection(doc, sel).has_value());  // a caret at a run's end stays in it
  sel.focus = 4;
  EXPECT_EQ(ruby_text_at_selection(doc, sel), "kana");  // the first selected character is the fourth
  sel.ref = text_ref_story(999999);
  EXPECT_FALSE(ruby_text_at_selection(doc, sel).has_value());
}

TEST(OverlayActionSupport, ValuesAndTexts) {
  EXPECT_EQ(json::to_compact(path_bytes_json("a/b.png", 12)), R"({"bytes":12,"path":"a/b.png"})");
  json::Array lines{json::Value("one"), json::Value(std::uint64_t{2}), json::Value("three")};
  EXPECT_EQ(json_lines(json::Value(lines)), "one\nthree");
  json::Object with;
  with.insert_or_assign("rotation", json::Value(std::uint64_t{90}));
  EXPECT_EQ(json::to_compact(json_rotation(json::Value(with))), "90");
  EXPECT_TRUE(json_rotation(json::Value("x")).is_null());
  EXPECT_EQ(parse_separation_plate("magenta"), SeparationPlate::Magenta);
  EXPECT_FALSE(parse_separation_plate("Cyan").has_value());
  EXPECT_EQ(json::to_compact(corner_shape_to_json(CornerShape::InverseRounded)), R"("inverseRounded")");
  EXPECT_EQ(json::to_compact(measurement_json(12.5)),
            json::to_compact(json::Value(format_measurement(12.5, Unit::Points, 3))));

  EXPECT_FALSE(has_non_slug_character("getting-started-2"));
  EXPECT_FALSE(has_non_slug_character(""));
  EXPECT_TRUE(has_non_slug_character("two words"));
  EXPECT_TRUE(has_non_slug_character("caf\u00e9"));

  std::vector<PaletteStyleEntry> entries;
  add_style_entry(entries, "", "[Basic Paragraph]", "style.paragraph.apply", "Paragraph Style");
  add_style_entry(entries, "HEAD", "Heading 1", "style.paragraph.apply", "Paragraph Style");
  add_style_entry(entries, "xyz", "Body", "style.paragraph.apply", "Paragraph Style");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].label, "Heading 1");
  EXPECT_EQ(json::to_compact(entries[0].args), R"({"name":"Heading 1"})");
  EXPECT_TRUE(query_matches("", "a", "b"));
  EXPECT_TRUE(query_matches("B", "a", "xbx"));
}

}  // namespace
}  // namespace pm::overlay
