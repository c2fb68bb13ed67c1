// Preflight: each check finds its problem on its page, and a clean
// document has none.

#include "engine/cmd/output/preflight.h"

#include <gtest/gtest.h>

#include "compose/compose_cache.h"
#include "doc/edit/style_ops.h"
#include "doc/text/story_edit.h"
#include "engine/runner.h"
#include "output_docs.h"

namespace pm {
namespace {

using json::Value;

TEST(Preflight, EachCheckReportsWhereItFoundTheProblem) {
  Document doc = test::sample_document(2, 0);
  const auto [overset_frame, overset_story] =
      test::add_text(doc, 1, {100, 100, 140, 110}, "Far too much text for so small a frame to hold at all.");
  const auto [font_frame, font_story] =
      test::add_text(doc, 0, {100, 200, 300, 260}, "Hi", "No Such Family 0x51");
  // A private-use character of the last plane: no font draws it.
  const Id glyph_frame = test::add_text(doc, 0, {100, 300, 300, 360}, "A\U0010FFFD").first;
  doc.swatches.push_back(test::rgb_swatch("Web Red"));
  const Id sharp = test::add_asset(doc, "sharp.png", "png", 3000);
  const Id coarse = test::add_asset(doc, "coarse.png", "png", 100);
  const Id linked = test::add_asset(doc, "gone.png", "png", 3000, "/nonexistent/pm/gone.png");
  test::place_image(doc, sharp, 144);                         // 1500 ppi
  const Id coarse_item = test::place_image(doc, coarse, 72);  // 100 ppi
  const Id linked_item = test::place_image(doc, linked, 72);
  const Id missing_item = test::place_image(doc, 999999, 72);
  (void)overset_story;
  (void)font_story;

  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(doc)));
  const std::vector<PreflightIssue> issues = run_preflight_checks(engine, 150);
  auto find = [&](std::string_view kind) -> const PreflightIssue* {
    for (const PreflightIssue& i : issues)
      if (i.kind == kind) return &i;
    return nullptr;
  };
  struct Want {
    std::string_view kind;
    std::string_view severity;
    std::optional<Id> item;
    std::optional<std::size_t> page;
  };
  const Want wants[] = {
      {"overset", "error", overset_frame, 1},       {"missingFont", "error", font_frame, 0},
      {"missingGlyphs", "error", glyph_frame, 0},   {"rgbSwatch", "warning", std::nullopt, std::nullopt},
      {"missingImage", "error", missing_item, 0},   {"missingLink", "warning", linked_item, 0},
      {"lowResolution", "warning", coarse_item, 0},
  };
  for (const Want& w : wants) {
    const PreflightIssue* i = find(w.kind);
    ASSERT_NE(i, nullptr) << w.kind;
    EXPECT_EQ(i->severity, w.severity) << w.kind;
    EXPECT_EQ(i->item, w.item) << w.kind;
    EXPECT_EQ(i->page, w.page) << w.kind;
  }
  EXPECT_EQ(find("missingFont")->message, "Missing font: No Such Family 0x51");
  EXPECT_EQ(find("missingGlyphs")->message, "Missing glyphs: 1 character has no glyph in its font");
  EXPECT_EQ(find("lowResolution")->message, "Low resolution: coarse.png is 100 ppi, below 150 ppi");
  std::size_t low = 0;
  for (const PreflightIssue& i : issues) low += i.kind == "lowResolution";
  EXPECT_EQ(low, 1u);  // the sharp image passes

  // The command lists the same issues; a lower threshold lets the coarse image pass.
  auto r = run_command(engine, "preflight.run", test::obj({{"minPpi", Value(90)}}));
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  ASSERT_EQ(r->as_array().size(), issues.size() - 1);
  const Value& first = r->as_array().front();
  EXPECT_EQ(first.find("kind")->as_string(), "overset");
  EXPECT_EQ(first.find("item")->as_u64(), overset_frame);
  EXPECT_EQ(first.find("page")->as_u64(), 1u);
}

TEST(Preflight, CleanDocumentsAndNoDocument) {
  Engine engine = engine_new();
  EXPECT_TRUE(run_preflight_checks(engine, 150).empty());
  Document doc = test::sample_document(1, 2);
  test::add_text(doc, 0, {100, 100, 400, 300}, "Short and fitting.");
  doc.settings.intent = Intent::Web;  // RGB is at home on screen
  doc.swatches.push_back(test::rgb_swatch("Web Red"));
  add_document(engine, doc_slot_new(std::move(doc)));
  const auto issues = run_preflight_checks(engine, 150);
  for (const PreflightIssue& i : issues) ADD_FAILURE() << i.kind << ": " << i.message;
  auto r = run_command(engine, "preflight.run", Value());
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->as_array().empty());
}

// The missing families in the order the text first uses them, as the story
// and its styles change between checks (the check remembers what it worked
// out for a story's paragraph formats).
TEST(Preflight, MissingFontsFollowEditsOfTheStoryAndTheStyles) {
  Document doc = test::sample_document(1, 0);
  const Id story = test::add_text(doc, 0, {100, 100, 400, 300}, "aa\nbb\ncc").second;
  {
    Story& s = *story_by_id_mut(doc, story);
    s.paras.mut()[0].chars.fontFamily = "Missing A";
    s.paras.mut()[1].style = "Body";
    s.paras.mut()[2].chars.fontFamily = "Missing B";
    story_split_run_at(s, 4);
    story_split_run_at(s, 6);
    s.chars.mut()[1].format.over.fontFamily = "Missing C";  // the second "b" and its line feed
  }
  ParagraphStyle body;
  body.name = "Body";
  styles_mut(doc).paragraph.push_back(body);
  ComposeCache cache;
  const auto missing = [&] {
    std::string out;
    for (const PreflightIssue& i : preflight_document(doc, cache, 150))
      if (i.kind == "missingFont")
        out += (out.empty() ? "" : ", ") + i.message.substr(i.message.rfind(' ') + 1);
    return out;
  };
  const struct {
    const char* what;
    void (*edit)(Document&, Id);
    const char* want;
  } steps[] = {
      {"as made", [](Document&, Id) {}, "A, C, B"},
      {"a letter typed", [](Document& d, Id id) { story_insert_text(*story_by_id_mut(d, id), 1, "a"); },
       "A, C, B"},
      {"a paragraph's family",
       [](Document& d, Id id) { story_by_id_mut(d, id)->paras.mut()[2].chars.fontFamily = "Missing D"; },
       "A, C, D"},
      {"the style's family",
       [](Document& d, Id) { styles_mut(d).paragraph.back().chars.fontFamily = "Missing E"; }, "A, E, C, D"},
      {"a paragraph joined", [](Document& d, Id id) { story_delete_range(*story_by_id_mut(d, id), 3, 4); },
       "A, C, D"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.edit(doc, story);
    EXPECT_EQ(missing(), step.want);
  }
}

}  // namespace
}  // namespace pm
