#include "compose/xref_text.h"

#include <gtest/gtest.h>

#include "base/utf8.h"
#include "compose/compose_cache.h"
#include "compose/compose_story.h"
#include "compose/text_context.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "doc/text/variable_values.h"
#include "doc/text/xref_format.h"
#include "story_doc_fixtures.h"

namespace pm {
namespace {

// Three pages; the target story stands on page 3 (or on the parent spread)
// and begins with a text anchor; the source story on page 1 holds one
// cross-reference to it.
struct XrefDoc {
  Document doc = test::pages_doc(3);
  Id source = 0, target = 0, anchor = 0;
  ComposeCache cache;

  XrefDoc(std::string_view target_text, bool target_on_parent = false) {
    source = test::add_frame(doc, 0, {36, 36, 300, 300}, "See ").second;
    if (target_on_parent) {
      const auto r = new_text_frame(doc, SpreadList::Parent, 0, {36, 36, 300, 300}, std::nullopt, target_text,
                                    test::body_format());
      target = r->second;
    } else {
      target = test::add_frame(doc, 2, {36, 36, 300, 300}, target_text).second;
    }
    anchor = story_insert_text_anchor(test::story_mut(doc, target), 0, "Results");
  }
  void refer(Id to, std::string format) {
    story_insert_xref(test::story_mut(doc, source), 4, CrossRef{to, std::move(format)});
  }
  std::string shown() {
    const Story& s = *doc.stories.at(source);
    const auto map = cached_anchor_page_map(cache, doc);
    const auto texts = xref_source_text(doc, s, 0, s.text.size(), map.get());
    return texts.empty() ? std::string("(none)") : texts.begin()->second;
  }
};

TEST(CrossReferenceText, ShownTexts) {
  struct Case {
    const char* name;
    std::string target_text;
    bool on_parent;
    std::string definition;  // of the format "F"; the reference names "F"
    bool to_missing_anchor;
    bool unknown_format;
    std::string want;
  };
  const std::vector<Case> cases = {
      // clang-format off
      {"page of an anchor on the third page", "Figure 2: Results", false, "Page <pageNum />", false, false,
       "Page 3"},
      {"the anchor's frame is on no page", "Figure 2: Results", true, "Page <pageNum />", false, false,
       "Page ?"},
      {"an anchor no story holds", "Figure 2: Results", false, "Page <pageNum />", true, false, "??"},
      {"an unknown format shows the full paragraph", "Figure 2: Results", false, "", false, true,
       "Figure 2: Results"},
      {"partial paragraph up to the delimiter", "Figure 2: Results", false,
       "<partialPara delim=\":\" includeDelim=\"false\" />", false, false, "Figure 2"},
      {"partial paragraph with the delimiter", "Figure 2: Results", false,
       "<partialPara delim=\":\" includeDelim=\"true\" />", false, false, "Figure 2:"},
      {"quotes and the anchor name", "Figure 2: Results", false, "\"<txtAnchrName />\" on p. <pageNum />",
       false, false, "\u201CResults\u201D on p. 3"},
  };
  // clang-format on
  for (const Case& c : cases) {
    XrefDoc d(c.target_text, c.on_parent);
    d.doc.xrefFormats = {XrefFormat{"F", c.definition}};
    d.refer(c.to_missing_anchor ? d.anchor + 1000 : d.anchor, c.unknown_format ? "Nope" : "F");
    EXPECT_EQ(d.shown(), c.want) << c.name;
    // The composed source shows the text in place of its marker.
    const auto composed = compose_story_cached(d.cache, d.doc, d.source);
    std::size_t glyphs = 0;
    for (const ComposedLine& line : composed->frames.at(0).lines)
      for (const GlyphCluster& g : line.clusters) glyphs += g.textStart == 4 ? 1 : 0;
    EXPECT_EQ(glyphs, utf8::count_chars(c.want)) << c.name;
  }
}

TEST(CrossReferenceText, PageLabelsFollowSections) {
  XrefDoc d("Target");
  d.doc.sections = {Section{0, 1, NumberStyle::LowerRoman, "", "", false},
                    Section{2, 1, NumberStyle::Arabic, "B-", "", true}};
  d.doc.xrefFormats = {XrefFormat{"F", "<pageNum />"}};
  d.refer(d.anchor, "F");
  EXPECT_EQ(d.shown(), "B-1");
}

TEST(CrossReferenceText, ExtraMarkersGetNoTextAndRangesCountEarlierMarkers) {
  XrefDoc d("Target");
  d.doc.xrefFormats = {XrefFormat{"F", "p<pageNum />"}};
  Story& s = test::story_mut(d.doc, d.source);
  s.text = "a\xEE\x80\x8C\nb\xEE\x80\x8C\xEE\x80\x8C";
  s.paras = {test::body_format(), test::body_format()};
  s.chars = {CharRun{s.text.size(), {}}};
  s.xrefs = {share(CrossRef{d.anchor, "F"}), share(CrossRef{d.anchor + 99, "F"})};
  AnchorPageMap map;
  map.pages[d.anchor] = {2, "3"};
  EXPECT_EQ(xref_source_text(d.doc, s, 0, 4, &map), (std::map<std::uint64_t, std::string>{{1, "p3"}}));
  EXPECT_EQ(xref_source_text(d.doc, s, 5, s.text.size(), &map),
            (std::map<std::uint64_t, std::string>{{6, "??"}}));
  EXPECT_EQ(xref_source_text(d.doc, s, 5, s.text.size(), nullptr),
            (std::map<std::uint64_t, std::string>{{6, "??"}}));
  EXPECT_EQ(xref_display_text(d.doc, *s.xrefs[0], nullptr), "p?");
}

TEST(AnchorPageMap, EveryAnchorOnAPageWithItsLabel) {
  Document doc = test::pages_doc(3);
  const Id a = test::add_frame(doc, 0, {36, 36, 300, 300}, "one").second;
  const Id b = test::add_frame(doc, 1, {36, 36, 300, 300}, "two\nthree").second;
  const Id overset = test::add_frame(doc, 2, {36, 36, 300, 40}, "x\ny\nz\nw\nv\nu").second;
  const Id first = story_insert_text_anchor(test::story_mut(doc, a), 0, "A");
  const Id second = story_insert_text_anchor(test::story_mut(doc, b), 7, "B");
  const Id lost = story_insert_text_anchor(test::story_mut(doc, overset), 10, "Lost");
  // Stories with cross-references are composed without the cache.
  story_insert_xref(test::story_mut(doc, b), 0, CrossRef{first, "Page Number"});
  std::vector<Id> through_cache;
  const AnchorPageMap map = build_anchor_page_map(doc, [&](Id id) {
    through_cache.push_back(id);
    return share(compose_story(doc, id, {}));
  });
  EXPECT_EQ(map.pages.at(first), (AnchorPage{0, "1"}));
  EXPECT_EQ(map.pages.at(second), (AnchorPage{1, "2"}));
  EXPECT_FALSE(map.pages.contains(lost)) << "an anchor in overset text";
  EXPECT_EQ(through_cache, (std::vector<Id>{a, overset}));
}

}  // namespace
}  // namespace pm
