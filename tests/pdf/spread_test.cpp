// A spread's items on a PDF page: layers, parent items, tagging and the
// structure tree.

#include "pdf/spread.h"

#include <gtest/gtest.h>

#include "compose/compose_cache.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/style_ops.h"
#include "doc/text/story_ops.h"
#include "export_fixtures.h"
#include "recording_surface.h"

namespace pm::pdf::test {
namespace {

// The fills of the drawn paths, by swatch name, in drawing order.
std::vector<std::string> fills(const RecordingSurface& s) {
  std::vector<std::string> out;
  for (const Op& op : s.draws()) {
    if (!op.fill) continue;
    const std::string t = paint_text(*op.fill);
    out.push_back(t == "rgb(255,0,0)"   ? "red"
                  : t == "rgb(0,255,0)" ? "green"
                  : t == "rgb(0,0,255)" ? "blue"
                                        : t);
  }
  return out;
}

struct Drawn {
  RecordingSurface surface;
  PdfExportContext ctx;
};

std::unique_ptr<Drawn> draw(const Document& doc, std::size_t spread, const PdfExportOptions& options,
                            ComposeCache& cache) {
  auto d = std::make_unique<Drawn>();
  d->ctx.document = &doc;
  d->ctx.composeCache = &cache;
  d->ctx.options = &options;
  d->ctx.pageBox = Rect{-1e6, -1e6, 1e6, 1e6};
  draw_spread_content(d->ctx, d->surface, spread);
  return d;
}

Id add_layer(Document& doc, bool visible, bool printable) {
  Layer l;
  l.id = issue_id(doc);
  l.name = "Layer " + std::to_string(doc.layers.size() + 1);
  l.visible = visible;
  l.printable = printable;
  doc.layers.push_back(l);
  return l.id;
}

TEST(SpreadContent, LayersBackToFrontAndOnlyPrintableOnes) {
  Document doc = pages_document(1);
  const Id front = doc.layers.front().id;
  const Id back = add_layer(doc, true, true);
  const Id unprinted = add_layer(doc, true, false);
  const Id hidden = add_layer(doc, false, true);
  put(doc, filled_rect(doc, {10, 10, 50, 50}, "Red", front));
  put(doc, filled_rect(doc, {10, 10, 50, 50}, "Green", back));
  put(doc, filled_rect(doc, {10, 10, 50, 50}, "Blue", unprinted));
  put(doc, filled_rect(doc, {10, 10, 50, 50}, "Blue", hidden));
  put(doc, filled_rect(doc, {60, 10, 90, 50}, "Red", back));
  ComposeCache cache;
  PdfExportOptions o;
  auto d = draw(doc, 0, o, cache);
  EXPECT_EQ(fills(d->surface), (std::vector<std::string>{"green", "red", "red"}));
  EXPECT_EQ(d->surface.depth(), 0);
  EXPECT_TRUE(draw(doc, 5, o, cache)->surface.ops.empty());
}

// A facing document of 3 pages: spread 1 holds a left and a right page, and
// parent "A" has a left and a right page.
struct ParentCase {
  Document doc = pages_document(3, 200, 300, true);
  Id onLeft = 0, onRight = 0, straddling = 0;

  ParentCase() {
    const Spread& parent = *doc.parents.front();
    EXPECT_EQ(parent.pages.size(), 2u);
    const double lx = parent.pages[0].x, rx = parent.pages[1].x;
    onLeft = put(doc, filled_rect(doc, {lx + 20, 20, lx + 60, 60}, "Red"), 0, SpreadList::Parent);
    onRight = put(doc, filled_rect(doc, {rx + 20, 20, rx + 60, 60}, "Green"), 0, SpreadList::Parent);
    // Across the fold, most of it on the right page.
    straddling = put(doc, filled_rect(doc, {rx - 10, 100, rx + 50, 140}, "Blue"), 0, SpreadList::Parent);
  }
  Page& page(std::size_t i) { return spread_make_mut(doc, SpreadList::Doc, 1)->pages[i]; }
};

TEST(SpreadContent, ParentItemsFollowTheirPageSide) {
  ParentCase c;
  ComposeCache cache;
  PdfExportOptions o;
  EXPECT_EQ(fills(draw(c.doc, 1, o, cache)->surface), (std::vector<std::string>{"red", "green", "blue"}));

  c.page(1).overridden.push_back(c.onRight);
  EXPECT_EQ(fills(draw(c.doc, 1, o, cache)->surface), (std::vector<std::string>{"red", "blue"}));
  c.page(0).showParentItems = false;
  EXPECT_EQ(fills(draw(c.doc, 1, o, cache)->surface), (std::vector<std::string>{"blue"}));
  c.page(1).parent = 424242;  // no such parent
  EXPECT_TRUE(fills(draw(c.doc, 1, o, cache)->surface).empty());
}

TEST(SpreadContent, ParentItemsAreShiftedOntoTheirPage) {
  ParentCase c;
  ComposeCache cache;
  PdfExportOptions o;
  o.tagged = true;
  auto d = draw(c.doc, 1, o, cache);
  const Spread& parent = *c.doc.parents.front();
  const Spread& spread = *c.doc.spreads[1];
  // Each parent item is a Page artifact; the first drawn point of the red
  // square lands at the same place on the left document page.
  const auto trace = d->surface.trace();
  EXPECT_EQ(trace.front(), "artifact");
  const auto draws = d->surface.draws();
  ASSERT_FALSE(draws.empty());
  float min_x = 1e9f;
  for (const auto& p : draws[0].path.points) min_x = std::min(min_x, p[0]);
  // The recorded path is in item space or spread space depending on how
  // the item drawing pushes its transform; follow the pushed transforms.
  Affine m;
  for (const Op& op : d->surface.ops) {
    if (op.kind == Op::Kind::Draw) break;
    if (op.kind == Op::Kind::Transform) m = affine_multiply(m, op.transform);
  }
  const Point at = m.apply({min_x, 20});
  EXPECT_NEAR(at.x, spread.pages[0].x + 20 + 0 * parent.pages[0].x, 1e-3);
  EXPECT_TRUE(d->ctx.structure.empty());
}

TEST(TaggedItems, Classification) {
  Document doc = pages_document(1);
  const auto with = [&](auto&& change) {
    Item item = filled_rect(doc, {0, 0, 10, 10}, "Red");
    change(item);
    return classify_tagged_item(item);
  };
  Graphic g;
  Group members;
  members.items.push_back(share(filled_rect(doc, {0, 0, 5, 5}, "Red")));
  struct Case {
    const char* what;
    TaggedRole role;
    std::function<void(Item&)> change;
  };
  const Case cases[] = {
      {"plain shape", TaggedRole::Text, [](Item&) {}},
      {"text frame", TaggedRole::Text, [](Item& i) { i.content = TextFrame{}; }},
      {"text frame with alt text", TaggedRole::Text,
       [](Item& i) {
         i.content = TextFrame{};
         i.altText = "x";
       }},
      {"graphic", TaggedRole::Figure, [&](Item& i) { i.content = g; }},
      {"graphic as artifact", TaggedRole::Artifact,
       [&](Item& i) {
         i.content = g;
         i.exportOptions.artifact = true;
       }},
      {"hidden graphic", TaggedRole::Unmarked,
       [&](Item& i) {
         i.content = g;
         i.hidden = true;
       }},
      {"non-printing artifact", TaggedRole::Unmarked,
       [&](Item& i) {
         i.exportOptions.artifact = true;
         i.nonprinting = true;
       }},
      {"ordinary group", TaggedRole::Artifact,
       [&](Item& i) {
         i.shape = Shape::Group;
         i.content = members;
       }},
      {"group with alt text", TaggedRole::Figure,
       [&](Item& i) {
         i.shape = Shape::Group;
         i.content = members;
         i.altText = "chart";
       }},
      {"frame holding a group", TaggedRole::Figure, [&](Item& i) { i.content = members; }},
      {"frame holding an empty group", TaggedRole::Artifact, [&](Item& i) { i.content = Group{}; }},
  };
  for (const Case& c : cases) EXPECT_EQ(with(c.change), c.role) << c.what;
}

TEST(TaggedItems, FiguresAndStoryMarkersAreRecordedInDrawingOrder) {
  Document doc = pages_document(1);
  const auto [frame1, story] = new_text_frame(doc, SpreadList::Doc, 0, {10, 10, 190, 100},
                                              doc.layers.front().id, "Hello", para_format_default())
                                   .value();
  const auto [frame2, story2] = new_text_frame(doc, SpreadList::Doc, 0, {10, 110, 190, 200},
                                               doc.layers.front().id, "", para_format_default())
                                    .value();
  (void)story2;
  ASSERT_TRUE(thread_frames(doc, frame1, frame2).has_value());
  Item pic = filled_rect(doc, {10, 210, 50, 250}, "Red");
  pic.content = Graphic{};
  pic.altText = "A red square";
  put(doc, pic);
  ComposeCache cache;
  PdfExportOptions o;
  o.tagged = true;
  auto d = draw(doc, 0, o, cache);
  ASSERT_EQ(d->ctx.structure.size(), 2u);  // the story once for its two frames, then the figure
  EXPECT_EQ(std::get<PdfExportContext::StoryMarker>(d->ctx.structure[0]).story, story);
  const auto& fig = std::get<PdfExportContext::FigureEntry>(d->ctx.structure[1]);
  EXPECT_EQ(fig.alt, std::optional<std::string>("A red square"));
  EXPECT_FALSE(d->ctx.currentStory.has_value());
  EXPECT_EQ(d->surface.depth(), 0);
}

TEST(StructureTree, ParagraphsBecomeHeadingsQuotesAndParagraphs) {
  Document doc = pages_document(1);
  const std::string text = "\u2003 Heading one \n8\n0\nx\n10\nQuote\nBody\nplain";
  const auto [frame, story_id] = new_text_frame(doc, SpreadList::Doc, 0, {10, 10, 190, 290},
                                                doc.layers.front().id, text, para_format_default())
                                     .value();
  (void)frame;
  Story& story = *story_by_id_mut(doc, story_id);
  const char* styles[] = {"H1", "H8", "H0", "Hx", "H10", "Quote", "Body", "[Basic Paragraph]"};
  for (std::size_t k = 0; k < 8; ++k) story.paras.mut()[k].style = styles[k];
  Styles& st = styles_mut(doc);
  for (const auto& [style, tag] :
       {std::pair{"H1", "h1"}, std::pair{"H8", "h8"}, std::pair{"H0", "h0"}, std::pair{"Hx", "hx"},
        std::pair{"H10", "h10"}, std::pair{"Quote", "blockquote"}, std::pair{"Body", "p"}})
    st.exportTags[std::string("p:") + style] = ExportTag{tag, ""};

  std::vector<PdfExportContext::StructureEntry> structure{
      PdfExportContext::FigureEntry{std::nullopt, {0, 9}}, PdfExportContext::StoryMarker{story_id},
      PdfExportContext::StoryMarker{777},  // no content recorded: adds nothing
  };
  std::map<std::pair<Id, std::size_t>, std::vector<MarkedContentRef>> content;
  // Recorded out of paragraph order; paragraph 0 across two pages.
  for (std::size_t k = 7; k-- > 1;) content[{story_id, k}] = {{0, static_cast<std::uint32_t>(k)}};
  content[{story_id, 0}] = {{1, 3}, {0, 0}};
  content[{story_id, 7}] = {{0, 7}};
  content[{555, 0}] = {{0, 99}};  // a story without a marker: dropped

  const StructElement root = build_structure_tree(doc, structure, content);
  EXPECT_TRUE(content.empty());
  EXPECT_EQ(root.type, "Document");
  std::vector<std::string> types;
  for (const auto& kid : root.kids) types.push_back(std::get<StructElement>(kid).type);
  EXPECT_EQ(types, (std::vector<std::string>{"Figure", "H1", "H6", "H1", "H1", "P", "BlockQuote", "P", "P"}));
  const auto& h1 = std::get<StructElement>(root.kids[1]);
  EXPECT_EQ(h1.title, std::optional<std::string>("Heading one"));
  ASSERT_EQ(h1.kids.size(), 2u);
  EXPECT_EQ(std::get<MarkedContentRef>(h1.kids[0]), (MarkedContentRef{1, 3}));
  EXPECT_EQ(std::get<StructElement>(root.kids[2]).title, std::optional<std::string>("8"));
  EXPECT_FALSE(std::get<StructElement>(root.kids[5]).title.has_value());
  EXPECT_FALSE(std::get<StructElement>(root.kids[0]).alt.has_value());
}

}  // namespace
}  // namespace pm::pdf::test
