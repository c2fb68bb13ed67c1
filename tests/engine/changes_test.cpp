// Tracked changes: the switch, the list, and accepting or rejecting one
// change or all of them; each edit one undo step, each refusal leaving
// document, revision and history as they were.

#include <gtest/gtest.h>

#include <string>

#include "doc/edit/validate.h"
#include "doc/text/story_edit.h"
#include "text_fixtures.h"

namespace pm {
namespace {

// "abcdef" with "cd" marked inserted and "ef" marked deleted.
struct TrackedText {
  Engine engine = engine_new();
  Id story = 0;

  TrackedText() {
    test::TextDoc t = test::text_document("abcdef");
    story = t.story;
    Story& s = story_make_mut(t.doc.stories.at(story));
    mark_range(s, 2, 4, ChangeMark::Inserted);
    mark_range(s, 4, 6, ChangeMark::Deleted);
    engine.commands = test::text_command_table();
    add_document(engine, doc_slot_new(std::move(t.doc)));
  }
  static void mark_range(Story& s, std::uint64_t start, std::uint64_t end, ChangeMark mark) {
    story_split_run_at(s, start);
    story_split_run_at(s, end);
    std::uint64_t pos = 0;
    for (CharRun& run : s.chars.mut()) {
      if (pos >= start && pos + run.len <= end && run.len > 0) run.format.over.change = mark;
      pos += run.len;
    }
    story_merge_runs(s);
  }
  std::string run(std::string_view id, std::string_view args = "{}") { return test::run(engine, id, args); }
  const Story& text() const { return test::story_of(engine, story); }
  std::string marks() const {
    std::string out;
    const Story& s = text();
    std::uint64_t pos = 0;
    for (const CharRun& run : s.chars) {
      const char m = !run.format.over.change                           ? '.'
                     : *run.format.over.change == ChangeMark::Inserted ? 'i'
                     : *run.format.over.change == ChangeMark::Deleted  ? 'd'
                                                                       : 'n';
      out += s.text.substr(pos, run.len) + ":" + m + " ";
      pos += run.len;
    }
    return out;
  }
  std::string story_args(std::uint64_t start) const {
    return "{\"story\":" + std::to_string(story) + ",\"start\":" + std::to_string(start) + "}";
  }
  void expect_valid() const { EXPECT_TRUE(validate_document(*engine.active_slot()->document).has_value()); }
};

TEST(TrackedChanges, TrackFlipsAndSets) {
  TrackedText f;
  EXPECT_EQ(f.run("changes.track"), R"({"on":true})");
  EXPECT_EQ(f.run("changes.track"), R"({"on":false})");
  EXPECT_EQ(f.run("changes.track", R"({"on":true})"), R"({"on":true})");
  EXPECT_EQ(f.run("changes.track", R"({"on":true})"), R"({"on":true})");
  EXPECT_EQ(f.run("changes.track", R"({"on":"no"})"), R"({"on":false})");
  EXPECT_FALSE(f.engine.active_slot()->document->settings.trackChanges);
  EXPECT_EQ(f.engine.active_slot()->undo.size(), 5u);
  EXPECT_EQ(f.engine.active_slot()->undo.back().label, "Track Changes");
  f.expect_valid();
}

TEST(TrackedChanges, ListsOneEntryPerMarkedRun) {
  TrackedText f;
  const std::string s = std::to_string(f.story);
  EXPECT_EQ(f.run("changes.list"),
            "[{\"end\":4,\"kind\":\"inserted\",\"start\":2,\"story\":" + s +
                ",\"text\":\"cd\"},{\"end\":6,\"kind\":\"deleted\",\"start\":4,\"story\":" + s +
                ",\"text\":\"ef\"}]");
  EXPECT_TRUE(f.engine.active_slot()->undo.empty());
}

TEST(TrackedChanges, AcceptAndRejectOneChange) {
  {
    TrackedText f;
    const std::uint64_t rev = f.engine.active_slot()->revision;
    EXPECT_EQ(f.run("changes.accept", f.story_args(4)), R"({"end":6,"start":4})");
    EXPECT_EQ(f.text().text, "abcd");
    EXPECT_EQ(f.marks(), "ab:. cd:i ");
    EXPECT_EQ(f.engine.active_slot()->revision, rev + 1);
    ASSERT_EQ(f.engine.active_slot()->undo.size(), 1u);
    EXPECT_EQ(f.engine.active_slot()->undo.back().label, "Accept Change");
    f.expect_valid();
    EXPECT_EQ(f.run("edit.undo"), R"({"undone":"Accept Change"})");
    EXPECT_EQ(f.text().text, "abcdef");
  }
  {
    TrackedText f;
    EXPECT_EQ(f.run("changes.reject", f.story_args(2)), R"({"end":4,"start":2})");
    EXPECT_EQ(f.text().text, "abef");
    EXPECT_EQ(f.marks(), "ab:. ef:d ");
    EXPECT_EQ(f.engine.active_slot()->undo.back().label, "Reject Change");
    f.expect_valid();
  }
  {
    // Accepting an insertion and rejecting a deletion only clear the marks.
    TrackedText f;
    EXPECT_EQ(f.run("changes.accept", f.story_args(3)), R"({"end":4,"start":2})");
    EXPECT_EQ(f.run("changes.reject", f.story_args(5)), R"({"end":6,"start":4})");
    EXPECT_EQ(f.text().text, "abcdef");
    EXPECT_EQ(f.marks(), "abcdef:. ");
    f.expect_valid();
  }
}

TEST(TrackedChanges, RefusalsChangeNothing) {
  TrackedText f;
  const Shared<Document> before = f.engine.active_slot()->document;
  const std::uint64_t rev = f.engine.active_slot()->revision;
  const std::string s = std::to_string(f.story);
  const std::pair<std::string, std::string> cases[] = {
      {"{\"story\":" + s + ",\"start\":6}", "invalid parameters for `changes.accept`: no change there"},
      {"{\"story\":" + s + ",\"start\":0}", "invalid parameters for `changes.accept`: no change there"},
      {"{\"start\":2}", "invalid parameters for `changes.accept`: `story` required"},
      {"{\"story\":-1,\"start\":2}", "invalid parameters for `changes.accept`: `story` required"},
      {"{\"story\":" + s + "}", "invalid parameters for `changes.accept`: `start` required"},
      {"{\"story\":" + s + ",\"start\":2.0}", "invalid parameters for `changes.accept`: `start` required"},
      {"{\"story\":99999,\"start\":2}", "invalid parameters for `changes.accept`: no such story"},
  };
  for (const auto& [args, want] : cases) EXPECT_EQ(f.run("changes.accept", args), want) << args;
  EXPECT_EQ(f.run("changes.reject", "{\"story\":" + s + ",\"start\":1}"),
            "invalid parameters for `changes.reject`: no change there");
  EXPECT_TRUE(same(f.engine.active_slot()->document, before));
  EXPECT_EQ(f.engine.active_slot()->revision, rev);
  EXPECT_TRUE(f.engine.active_slot()->undo.empty());
  f.expect_valid();

  Engine closed = engine_new();
  closed.commands = test::text_command_table();
  EXPECT_EQ(test::run(closed, "changes.list"),
            "command `changes.list` is not available right now: no document open");
}

TEST(TrackedChanges, AcceptAllAndRejectAll) {
  {
    TrackedText f;
    EXPECT_EQ(f.run("changes.acceptAll"), R"({"changes":2})");
    EXPECT_EQ(f.text().text, "abcd");
    EXPECT_EQ(f.marks(), "abcd:. ");
    EXPECT_EQ(f.run("changes.list"), "[]");
    EXPECT_EQ(f.engine.active_slot()->undo.back().label, "Accept All Changes");
    f.expect_valid();
  }
  {
    TrackedText f;
    EXPECT_EQ(f.run("changes.rejectAll", "{\"story\":" + std::to_string(f.story) + "}"), R"({"changes":2})");
    EXPECT_EQ(f.text().text, "abef");
    EXPECT_EQ(f.marks(), "abef:. ");
    EXPECT_EQ(f.engine.active_slot()->undo.back().label, "Reject All Changes");
    f.expect_valid();
  }
  {
    // A story that does not exist: no change, but still an edit.
    TrackedText f;
    EXPECT_EQ(f.run("changes.acceptAll", R"({"story":99999})"), R"({"changes":0})");
    EXPECT_EQ(f.text().text, "abcdef");
    EXPECT_EQ(f.engine.active_slot()->undo.size(), 1u);
  }
}

TEST(TrackedChanges, AnInsertionInTwoFormatsIsTwoChanges) {
  TrackedText f;
  Document doc = *f.engine.active_slot()->document;
  Story& s = story_make_mut(doc.stories.at(f.story));
  story_split_run_at(s, 3);
  std::uint64_t pos = 0;
  for (CharRun& run : s.chars.mut()) {
    if (pos == 3) run.format.over.underline = true;
    pos += run.len;
  }
  story_merge_runs(s);
  f.engine.active_slot()->document = share(std::move(doc));
  const json::Value list = test::parse(f.run("changes.list"));
  ASSERT_EQ(list.as_array().size(), 3u);
  EXPECT_EQ(list.as_array()[0].find("text")->as_string(), "c");
  EXPECT_EQ(list.as_array()[1].find("text")->as_string(), "d");
  EXPECT_EQ(f.run("changes.acceptAll"), R"({"changes":3})");
  f.expect_valid();
}

TEST(TrackedChanges, ACaretAtTheEndStaysInsideTheText) {
  TrackedText f;
  Selection sel;
  sel.text = TextSelection{std::nullopt, text_ref_story(f.story), 6, 6};
  f.engine.active_slot()->selection = sel;
  EXPECT_EQ(f.run("changes.accept", f.story_args(4)), R"({"end":6,"start":4})");
  ASSERT_TRUE(f.engine.active_slot()->selection.text);
  EXPECT_EQ(f.engine.active_slot()->selection.text->anchor, 4u);
  EXPECT_EQ(f.engine.active_slot()->selection.text->focus, 4u);
  f.expect_valid();
}

}  // namespace
}  // namespace pm
