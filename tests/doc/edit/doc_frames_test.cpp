#include "doc/edit/doc_frames.h"

#include <gtest/gtest.h>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/validate.h"
#include "doc/story_fixtures.h"
#include "doc/text/story_ops.h"
#include "geom/shapes.h"

namespace pm {
namespace {

TEST(DocFrames, NewTextFrameTakesTwoIdsAndTheDefaultStyle) {
  Document doc = document_new(new_document_options_default());
  const Id last = doc.nextId;
  ParaFormat format = para_format_default();
  format.style = "Body";
  const auto r = new_text_frame(doc, SpreadList::Parent, 0, {300, 400, 100, 200}, 1, "One\nTwo", format);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, (std::pair<Id, Id>{last + 1, last + 2}));
  EXPECT_EQ(doc.nextId, last + 2);
  const Item& frame = *item_by_id(doc, last + 1);
  EXPECT_EQ(frame.objectStyle, "[Basic Text Frame]");
  EXPECT_EQ(frame.fill, default_fill());
  EXPECT_EQ(frame.stroke, no_stroke());
  EXPECT_EQ(frame.layer, 1u);
  EXPECT_EQ(item_bounds(frame), (Rect{100, 200, 300, 400}));
  EXPECT_EQ(std::get<TextFrame>(frame.content), (TextFrame{last + 2, text_frame_options_default()}));
  EXPECT_EQ(find_item_location(doc, last + 1), (ItemLocation{SpreadList::Parent, 0, {0}}));
  const Story& story = *doc.stories.at(last + 2);
  EXPECT_EQ(story.text, "One\nTwo");
  EXPECT_EQ(story.frames, std::vector<Id>{last + 1});
  ASSERT_EQ(story.paras.size(), 2u);
  EXPECT_EQ(story.paras[1].style, "Body");
  test::expect_valid(doc);

  // The object style's fill and stroke are applied when it sets them.
  Styles& styles = styles_mut(doc);
  for (ObjectStyle& s : styles.object)
    if (s.name == "[Basic Text Frame]") s.stroke = default_stroke();
  const Id second = new_text_frame(doc, SpreadList::Doc, 0, {0, 0, 9, 9}, std::nullopt, "", format)->first;
  EXPECT_EQ(item_by_id(doc, second)->stroke, default_stroke());
  EXPECT_EQ(item_by_id(doc, second)->layer, 0u);

  const Document before = doc;
  const auto bad = new_text_frame(doc, SpreadList::Doc, 4, {0, 0, 9, 9}, 1, "x", format);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(fmt_doc_error(bad.error()), "no spread Doc(4)");
  EXPECT_EQ(doc.nextId, before.nextId);
  EXPECT_EQ(doc.stories.size(), before.stories.size());
}

TEST(DocFrames, Threading) {
  Document doc = document_new(new_document_options_default());
  const ParaFormat format = para_format_default();
  const auto [first, story] =
      new_text_frame(doc, SpreadList::Doc, 0, {0, 0, 100, 100}, 1, "Flow", format).value();
  const auto [fresh, fresh_story] =
      new_text_frame(doc, SpreadList::Doc, 0, {200, 0, 300, 100}, 1, "", format).value();
  const auto [full, full_story] =
      new_text_frame(doc, SpreadList::Doc, 0, {0, 200, 100, 300}, 1, "Own", format).value();
  Item empty = new_item(issue_id(doc), 1, Shape::Rectangle, rect_path({0, 400, 10, 410}));
  const Id blank = insert_item(doc, SpreadList::Doc, 0, empty).value();
  Item graphic = new_item(issue_id(doc), 1, Shape::Rectangle, rect_path({0, 500, 10, 510}));
  graphic.content = Graphic{};
  const Id picture = insert_item(doc, SpreadList::Doc, 0, graphic).value();

  struct Case {
    Id from, to;
    const char* error;
  } cases[] = {
      {first, first, "cannot thread a frame to itself"},
      {first, picture, "can only thread to text or empty frames"},
      {picture, blank, "can only thread to text or empty frames"},
      {first, 9999, "no such item 9999"},
      {first, full, "the next frame already shows text"},
  };
  for (const Case& c : cases) EXPECT_EQ(fmt_doc_error(thread_frames(doc, c.from, c.to).error()), c.error);

  ASSERT_TRUE(thread_frames(doc, first, fresh).has_value());
  EXPECT_EQ(doc.stories.count(fresh_story), 0u);  // the fresh frame's empty story goes
  EXPECT_EQ(fmt_doc_error(thread_frames(doc, first, fresh).error()), "frames are already in the same story");
  // An empty frame joins right after the frame it follows.
  ASSERT_TRUE(thread_frames(doc, first, blank).has_value());
  EXPECT_EQ(doc.stories.at(story)->frames, (std::vector<Id>{first, blank, fresh}));
  EXPECT_EQ(std::get<TextFrame>(item_by_id(doc, blank)->content).story, story);
  EXPECT_EQ(doc.stories.at(full_story)->frames, std::vector<Id>{full});
  test::expect_valid(doc);
}

}  // namespace
}  // namespace pm
