// "type.fillWithPlaceholder": whole sentences, as many as the thread holds.

#include <gtest/gtest.h>

#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/cmd/file/text_place.h"
#include "engine/cmd/text/text_handlers_b.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "geom/path.h"
#include "geom/shapes.h"

namespace pm {
namespace {

using json::Value;
using test::obj;

struct PlaceholderFixture {
  Engine engine;
  Id frame = 0, story = 0;
};

PlaceholderFixture with_frame(double height, double width = 300) {
  NewDocumentOptions options;
  options.width = 612;
  options.height = 792;
  Document doc = document_new(options);
  auto made = new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 36 + width, 36 + height}, std::nullopt, "old",
                             para_format_default());
  EXPECT_TRUE(made.has_value());
  return {test::engine_with(command_registry(), std::move(doc)), made->first, made->second};
}

CommandResult fill(Engine& engine, Value args) {
  return handle_type_fill_with_placeholder(engine, std::move(args));
}
const Document& placeholder_doc(const Engine& engine) { return *engine.active_slot()->document; }
std::string text_of(const PlaceholderFixture& f) {
  return story_by_id(placeholder_doc(f.engine), f.story)->text;
}

std::size_t sentences(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '.'));
}

// Whether `text` fits the story's frame in the fixture's document.
bool fits(const PlaceholderFixture& f, const std::string& text) {
  Document doc = placeholder_doc(f.engine);
  Story& story = *story_by_id_mut(doc, f.story);
  story.text = text;
  story.paras.resize(1);
  story.chars.resize(1);
  story.chars.mut()[0].len = text.size();
  return !story_fit_state(doc, f.story).overset;
}

// `text` cut after its n-th sentence (period kept, space dropped).
std::string first_sentences(const std::string& text, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) at = text.find('.', at) + 1;
  return text.substr(0, at);
}

TEST(Placeholder, KeepsOnlyWholeSentencesThatFit) {
  PlaceholderFixture f = with_frame(120);
  auto r = fill(f.engine, obj({{"frame", f.frame}}));
  ASSERT_TRUE(r) << fmt_command_error(r.error());
  EXPECT_TRUE(r->is_null());
  const std::string text = text_of(f);
  EXPECT_EQ(text.rfind("Ovid ellum quisque arcet velut tempora sint", 0), 0u);
  EXPECT_EQ(text.back(), '.');
  EXPECT_TRUE(fits(f, text));
  const std::size_t n = sentences(text);
  ASSERT_GE(n, 1u);

  // The next sentence would not fit, so the command kept the most it could.
  PlaceholderFixture big = with_frame(700);
  ASSERT_TRUE(fill(big.engine, obj({{"frame", big.frame}})));
  EXPECT_FALSE(fits(f, first_sentences(text_of(big), n + 1)));
  EXPECT_EQ(first_sentences(text_of(big), n), text);

  // Running it again replaces the fill.
  ASSERT_TRUE(fill(f.engine, obj({{"frame", f.frame}})));
  EXPECT_EQ(text_of(f), text);
}

TEST(Placeholder, TooSmallForOneSentenceCutsInsideIt) {
  PlaceholderFixture f = with_frame(20, 120);
  f.engine.active_slot()->selection.items = {f.frame};
  // A frame id of the wrong kind is ignored: the selection decides.
  ASSERT_TRUE(fill(f.engine, obj({{"frame", -1}})));
  const std::string text = text_of(f);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(std::string("Ovid ellum quisque arcet velut tempora sint").rfind(text, 0), 0u) << text;
  EXPECT_EQ(text.find('.'), std::string::npos);
}

// The text the fill builds from `n` sentences, from the eight that `eight`
// starts with.
std::string sentence_run(const std::string& eight, std::size_t n) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  for (int i = 0; i < 8; ++i) {
    const std::size_t end = eight.find('.', at) + 1;
    pieces.push_back(eight.substr(at, end - at));
    at = end + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += (i ? " " : "") + pieces[i % 8];
  return out;
}

TEST(Placeholder, TheFourHundredthSentenceIsTestedToo) {
  PlaceholderFixture wide = with_frame(700, 560);
  ASSERT_TRUE(fill(wide.engine, obj({{"frame", wide.frame}})));
  ASSERT_GE(sentences(text_of(wide)), 9u);
  // The ninth sentence follows the eighth after one space.
  EXPECT_NE(text_of(wide).find("dolorum. Ovid"), std::string::npos);
  const std::string s399 = sentence_run(text_of(wide), 399);
  const std::string s400 = sentence_run(text_of(wide), 400);
  // A frame that holds 399 sentences but not 400: the 400th comes after the
  // last periodic fit test (after 399) and must be tested all the same.
  PlaceholderFixture probe = with_frame(20000, 560);
  auto resize = [&](double h) {
    Document doc = placeholder_doc(probe.engine);
    item_by_id_mut(doc, probe.frame)->path = rect_path({36, 36, 596, 36 + h});
    probe.engine.active_slot()->document = share(std::move(doc));
  };
  double lo = 100, hi = 20000;
  while (hi - lo > 0.5) {
    const double mid = (lo + hi) / 2;
    resize(mid);
    (fits(probe, s399) ? hi : lo) = mid;
  }
  resize(hi);
  ASSERT_TRUE(fits(probe, s399));
  if (fits(probe, s400)) GTEST_SKIP() << "the 400th sentence ends on the line of the 399th";
  ASSERT_TRUE(fill(probe.engine, obj({{"frame", probe.frame}})));
  EXPECT_EQ(text_of(probe), s399);
}

TEST(Placeholder, FillsEveryFrameOfTheThread) {
  PlaceholderFixture f = with_frame(60);
  Document doc = placeholder_doc(f.engine);
  auto second =
      new_text_frame(doc, SpreadList::Doc, 0, {36, 300, 336, 360}, std::nullopt, "", para_format_default());
  ASSERT_TRUE(second.has_value());
  ASSERT_TRUE(thread_frames(doc, f.frame, second->first).has_value());
  f.engine.active_slot()->document = share(std::move(doc));
  TextSelection caret;
  caret.ref.story = f.story;
  caret.frame = f.frame;
  f.engine.active_slot()->selection.text = caret;
  ASSERT_TRUE(fill(f.engine, obj({})));
  PlaceholderFixture single = with_frame(60);
  auto none = fill(single.engine, obj({}));
  ASSERT_FALSE(none);
  EXPECT_EQ(fmt_command_error(none.error()),
            "invalid parameters for `type.fillWithPlaceholder`: select a text frame");
  single.engine.active_slot()->selection.items = {single.frame};
  ASSERT_TRUE(fill(single.engine, obj({})));
  EXPECT_GT(sentences(text_of(f)), 0u);
  EXPECT_TRUE(fits(f, text_of(f)));
  EXPECT_GT(text_of(f).size(), text_of(single).size());
}

TEST(Placeholder, AnEmptyFrameBecomesATextFrameFirst) {
  PlaceholderFixture f = with_frame(60);
  Document doc = placeholder_doc(f.engine);
  Item empty = new_item(issue_id(doc), std::nullopt, Shape::Rectangle, rect_path({36, 400, 336, 460}));
  const Id id = empty.id;
  ASSERT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(empty)).has_value());
  f.engine.active_slot()->document = share(std::move(doc));
  auto r = fill(f.engine, obj({{"frame", id}}));
  ASSERT_TRUE(r) << fmt_command_error(r.error());
  const auto* tf = std::get_if<TextFrame>(&item_by_id(placeholder_doc(f.engine), id)->content);
  ASSERT_NE(tf, nullptr);
  EXPECT_EQ(story_by_id(placeholder_doc(f.engine), tf->story)->text.rfind("Ovid ellum", 0), 0u);
  // An id that names nothing: the conversion's own error, nothing changed.
  const Shared<Document> before = f.engine.active_slot()->document;
  EXPECT_FALSE(fill(f.engine, obj({{"frame", 999999u}})));
  EXPECT_TRUE(same(f.engine.active_slot()->document, before));
}

}  // namespace
}  // namespace pm
