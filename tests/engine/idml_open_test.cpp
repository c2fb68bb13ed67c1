// Opening IDML packages through the file commands: what the open and the
// outputs say about fonts and links the package needs and this machine
// lacks, what the IDML export leaves out, hostile geometry that must still
// save, and the paragraph cap.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/base64.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "base/zip.h"
#include "compose/compose_cache.h"
#include "doc/document.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_ops.h"
#include "engine/command_error.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "output_fixtures.h"
#include "support/corpus.h"

namespace pm {
namespace {

namespace fs = std::filesystem;
using test::obj;

std::string idml(std::string_view body, std::string_view story = {}) {
  zip::Writer w;
  EXPECT_TRUE(w.add("mimetype", "application/vnd.adobe.indesign-idml-package", zip::Method::Store));
  EXPECT_TRUE(w.add("designmap.xml",
                    cat("<?xml version=\"1.0\"?><Document><Layer Self=\"l1\"/>", body,
                        story.empty() ? "" : "<idPkg:Story src=\"Stories/Story_st1.xml\"/>", "</Document>"),
                    zip::Method::Deflate));
  if (!story.empty()) {
    EXPECT_TRUE(w.add("Stories/Story_st1.xml", story, zip::Method::Deflate));
  }
  return *w.finish();
}

CommandResult open_bytes(Engine& engine, const std::string& bytes) {
  return run_command(engine, "file.openBytes", obj({{"base64", base64_encode(bytes)}, {"name", "doc.idml"}}));
}

std::vector<std::string> warnings_of(const json::Value& result) {
  std::vector<std::string> out;
  if (const json::Value* w = result.find("warnings"); w && w->is_array())
    for (const json::Value& s : w->as_array()) out.push_back(s.as_string());
  return out;
}

// A frame's path: 60 × 30 pt at the page's top left.
constexpr std::string_view kBox =
    "<Properties><PathGeometry><GeometryPathType PathOpen=\"false\"><PathPointArray><PathPointType "
    "Anchor=\"0 0\"/><PathPointType Anchor=\"0 30\"/><PathPointType Anchor=\"60 30\"/><PathPointType "
    "Anchor=\"60 0\"/></PathPointArray></GeometryPathType></PathGeometry></Properties>";

TEST(IdmlOpen, MissingFontsNameTheFaceUsedAndTheFramesLeftOverset) {
  const std::string story =
      "<idPkg:Story><Story Self=\"st1\"><ParagraphStyleRange><CharacterStyleRange "
      "AppliedFont=\"Nowhere Serif\" PointSize=\"40\"><Content>A line far too long for the little frame it "
      "is set in</Content></CharacterStyleRange></ParagraphStyleRange></Story></idPkg:Story>";
  Engine engine = engine_new();
  auto opened = open_bytes(
      engine, idml(cat("<Spread Self=\"s1\"><Page Self=\"p1\"/><TextFrame Self=\"f1\" ParentStory=\"st1\">",
                       kBox, "</TextFrame></Spread>"),
                   story));
  ASSERT_TRUE(opened) << fmt_command_error(opened.error());
  const std::vector<std::string> warnings = warnings_of(*opened);
  ASSERT_EQ(warnings.size(), 2u) << json::to_compact(*opened);
  EXPECT_TRUE(warnings[0].starts_with("font `Nowhere Serif` is missing; its text is set in ")) << warnings[0];
  EXPECT_EQ(warnings[0].find("a fallback font"), std::string::npos) << warnings[0];  // a face is named
  EXPECT_EQ(warnings[1], "1 of 1 text frames end overset");
}

// Effects the model holds come across; text that still fits, its font
// missing, says nothing of overset frames. The IDML export writes the
// document's hyperlinks, and names the effects it cannot write.
TEST(IdmlOpen, EffectsComeAcrossAndTheExportNamesWhatItLeavesOut) {
  const std::string story =
      "<idPkg:Story><Story Self=\"st1\"><ParagraphStyleRange><CharacterStyleRange "
      "AppliedFont=\"Nowhere Serif\" PointSize=\"8\"><Content>Hi</Content></CharacterStyleRange>"
      "</ParagraphStyleRange></Story></idPkg:Story>";
  Engine engine = engine_new();
  auto opened = open_bytes(
      engine,
      idml(cat("<Spread Self=\"s1\"><Page Self=\"p1\"/><TextFrame Self=\"f1\" ParentStory=\"st1\">", kBox,
               "</TextFrame><Rectangle Self=\"r1\">", kBox,
               "<TransparencySetting><InnerShadowSetting Applied=\"true\" Distance=\"3\"/><OuterGlowSetting "
               "Applied=\"true\" Size=\"12\"/></TransparencySetting></Rectangle></Spread>"),
           story));
  ASSERT_TRUE(opened) << fmt_command_error(opened.error());
  const std::vector<std::string> warnings = warnings_of(*opened);
  ASSERT_EQ(warnings.size(), 1u) << json::to_compact(*opened);
  EXPECT_TRUE(warnings[0].starts_with("font `Nowhere Serif` is missing")) << warnings[0];
  const Document& doc = *engine.docs.back().document;
  const Item& box = *doc.spreads[0]->items[1];
  EXPECT_TRUE(box.effects.innerShadow.on);
  EXPECT_EQ(box.effects.innerShadow.distance, 3);
  EXPECT_TRUE(box.effects.outerGlow.on);
  EXPECT_EQ(box.effects.outerGlow.size, 12);

  const json::Value ids(json::Array{json::Value(static_cast<std::uint64_t>(box.id))});
  ASSERT_TRUE(run_command(engine, "hyperlink.create", obj({{"url", "https://example.org"}, {"ids", ids}})));
  ASSERT_TRUE(run_command(engine, "hyperlink.create", obj({{"page", 1}, {"ids", ids}})));
  auto exported = run_command(engine, "file.exportIdml", obj({}));
  ASSERT_TRUE(exported) << fmt_command_error(exported.error());
  EXPECT_EQ(warnings_of(*exported), (std::vector<std::string>{"IDML export left out 1 inner shadow(s)",
                                                              "IDML export left out 1 outer glow(s)"}));
  // A label, by which scripts find an object, has no place in the package.
  engine.docs.back().selection.items = {box.id};
  ASSERT_TRUE(run_command(engine, "object.label", obj({{"label", "price"}, {"ids", ids}})));
  auto labelled = run_command(engine, "file.exportIdml", obj({}));
  ASSERT_TRUE(labelled) << fmt_command_error(labelled.error());
  EXPECT_EQ(warnings_of(*labelled).back(), "IDML export left out 1 script label(s)");
  // Nor has what a button does.
  ASSERT_TRUE(run_command(engine, "button.set", obj({{"action", "page"}, {"page", 1}, {"ids", ids}})));
  auto button = run_command(engine, "file.exportIdml", obj({}));
  ASSERT_TRUE(button) << fmt_command_error(button.error());
  EXPECT_EQ(warnings_of(*button).back(), "IDML export left out 1 button action(s)");
  // The links went into the package; the open names them, as it reads none.
  auto back = open_bytes(engine, base64_decode(exported->find("base64")->as_string()));
  ASSERT_TRUE(back) << fmt_command_error(back.error());
  const std::vector<std::string> reopened = warnings_of(*back);
  for (const std::string_view link :
       {"IDML import left out 1 URL hyperlink(s)", "IDML import left out 1 page hyperlink(s)"})
    EXPECT_TRUE(std::find(reopened.begin(), reopened.end(), link) != reopened.end())
        << link << " in " << json::to_compact(*back);
}

TEST(IdmlOpen, TheCorpusTextWithItsFontsMissingCountsItsOversetFrames) {
  PM_REQUIRE_CORPUS(corpus);
  Engine engine = engine_new();
  auto opened =
      run_command(engine, "file.open", obj({{"path", utf8_from_path(corpus / "idml" / "ch1nq-text.idml")}}));
  ASSERT_TRUE(opened) << fmt_command_error(opened.error());
  const std::vector<std::string> warnings = warnings_of(*opened);
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
    return w.starts_with("font `") && w.find("is missing") != std::string::npos;
  })) << json::to_compact(*opened);
  EXPECT_TRUE(std::find(warnings.begin(), warnings.end(), "8 of 13 text frames end overset") !=
              warnings.end())
      << json::to_compact(*opened);
}

TEST(IdmlOpen, APictureNotFoundIsNamedByTheOpenAndThePdfExport) {
  // A link with its folder, and a bare file name, neither of them found.
  for (const std::string link : {"/Users/d/Links/gone.png", "gone.png"}) {
    test::TempFolder folder;
    Engine engine = engine_new();
    const std::string uri = link.starts_with("/") ? "file://" + link : link;
    auto opened =
        open_bytes(engine, idml(cat("<Spread Self=\"s1\"><Page Self=\"p1\"/><Rectangle Self=\"r1\">", kBox,
                                    "<Image Self=\"i1\"><Properties><GraphicBounds Left=\"0\" Top=\"0\" "
                                    "Right=\"100\" Bottom=\"100\"/></Properties><Link "
                                    "LinkResourceURI=\"",
                                    uri, "\"/></Image></Rectangle></Spread>")));
    ASSERT_TRUE(opened) << fmt_command_error(opened.error());
    EXPECT_EQ(warnings_of(*opened), std::vector<std::string>{"linked file not found: " + link});
    auto pdf = run_command(engine, "file.exportPdf", obj({{"path", utf8_from_path(folder / "out.pdf")}}));
    ASSERT_TRUE(pdf) << fmt_command_error(pdf.error());
    const std::vector<std::string> warnings = warnings_of(*pdf);
    EXPECT_TRUE(std::find(warnings.begin(), warnings.end(),
                          "image `gone.png` was not found (linked as `" + link + "`) and was skipped") !=
                warnings.end())
        << json::to_compact(*pdf);
  }
}

TEST(IdmlOpen, PageBoundsThatOverflowStillSave) {
  test::TempFolder folder;
  Engine engine = engine_new();
  ASSERT_TRUE(open_bytes(engine, idml("<Spread Self=\"s1\"><Page Self=\"p1\" GeometricBounds=\"-1e308 -1e308 "
                                      "1e308 1e308\"/><Page Self=\"p2\" ItemTransform=\"1 0 0 1 1e308 0\"/>"
                                      "<Rectangle Self=\"r1\"/></Spread>")));
  auto saved =
      run_command(engine, "file.saveAs", obj({{"path", utf8_from_path(folder / "saved.pressmere")}}));
  EXPECT_TRUE(saved) << fmt_command_error(saved.error());
}

// A picture whose bounds overflow once placed opens, exports, saves and
// opens again, the bounds named as left out.
TEST(IdmlOpen, APictureWhoseBoundsOverflowStillSaves) {
  test::TempFolder folder;
  Engine engine = engine_new();
  auto opened = open_bytes(
      engine, idml(cat("<Spread Self=\"s1\"><Page Self=\"p1\"/><Rectangle Self=\"r1\">", kBox,
                       "<Image Self=\"i1\" ItemTransform=\"2 0 0 2 0 0\"><Properties><GraphicBounds "
                       "Left=\"1e308\" Top=\"0\" Right=\"1e308\" Bottom=\"100\"/></Properties></Image>"
                       "</Rectangle></Spread>")));
  ASSERT_TRUE(opened) << fmt_command_error(opened.error());
  EXPECT_EQ(warnings_of(*opened),
            std::vector<std::string>{"IDML import left out 1 transform(s) or bound(s) too large to place"});
  ASSERT_TRUE(run_command(engine, "file.exportIdml", obj({})));
  const std::string path = utf8_from_path(folder / "saved.pressmere");
  auto saved = run_command(engine, "file.saveAs", obj({{"path", path}}));
  ASSERT_TRUE(saved) << fmt_command_error(saved.error());
  auto again = run_command(engine, "file.open", obj({{"path", path}}));
  EXPECT_TRUE(again) << fmt_command_error(again.error());
}

// A paragraph the open refuses is not written: the export is refused,
// naming it. No edit makes such a paragraph; a document saved before they
// were refused may hold one.
TEST(IdmlOpen, AParagraphPastTheReadersBoundIsRefusedAtTheExport) {
  Document doc = document_new(NewDocumentOptions{});
  auto made = new_text_frame(doc, SpreadList::Doc, 0, Rect{0, 0, 200, 200}, std::nullopt,
                             std::string(kMaxOutsideParagraphBytes + 1, 'a'), para_format_default());
  ASSERT_TRUE(made);
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(std::move(doc)));
  auto exported = run_command(engine, "file.exportIdml", obj({}));
  ASSERT_FALSE(exported);
  EXPECT_EQ(fmt_command_error(exported.error()),
            cat("IDML export failed: the IDML package was not written: paragraph 1 of story ", made->second,
                " would be written ", kMaxOutsideParagraphBytes + 1,
                " bytes long, as the story holds it; a paragraph its reader takes holds at most ",
                kMaxOutsideParagraphBytes, " bytes"));
}

// A paragraph style with no parent takes nothing from the root style, and
// one based on the root takes what it holds: through our IDML each keeps
// its parent, and the text set in them stands where it stood.
TEST(IdmlOpen, AStyleWithNoParentAndOneBasedOnTheRootKeepTheirParents) {
  Engine engine = engine_new();
  const auto run = [&](std::string_view id, std::string_view args) {
    auto parsed = json::parse(args);
    EXPECT_TRUE(parsed) << args;
    auto r = run_command(engine, id, parsed ? std::move(*parsed) : json::Value());
    EXPECT_TRUE(r) << id << ": " << (r ? "" : fmt_command_error(r.error()));
    return r ? *r : json::Value();
  };
  run("file.new", "{}");
  run("style.paragraph.edit",
      R"({"name": "[No Paragraph Style]", "chars": {"characterAlignment": "emCenter"}})");
  run("style.paragraph.create", R"({"name": "P"})");
  run("style.paragraph.create", R"({"name": "Q", "basedOn": "[No Paragraph Style]"})");
  const json::Value frame = run(
      "frame.create", R"({"rect": [36, 36, 536, 436], "content": "text", "text": "small BIG\nsmall BIG"})");
  const std::string story = json::to_compact(*frame.find("story"));
  for (const auto& [from, to, what] : {std::tuple<int, int, std::string_view>{0, 9, "P"}, {10, 19, "Q"}}) {
    run("text.select", cat(R"({"story": )", story, R"(, "anchor": )", from, R"(, "focus": )", to, "}"));
    run("style.paragraph.apply", cat(R"({"name": ")", what, R"("})"));
    run("text.select", cat(R"({"story": )", story, R"(, "anchor": )", from, R"(, "focus": )", from + 5, "}"));
    run("type.char", R"({"attrs": {"size": 72}})");
    run("text.select", cat(R"({"story": )", story, R"(, "anchor": )", from + 6, R"(, "focus": )", to, "}"));
    run("type.char", R"({"attrs": {"size": 120}})");
  }
  // Each character's baseline and its offset from it in hundredths of a
  // point, by its place in the text.
  const auto placed = [&] {
    const Document& doc = *engine.active_slot()->document;
    std::map<std::uint64_t, std::string> out;
    EXPECT_EQ(doc.stories.size(), 1u);
    if (doc.stories.empty()) return out;
    for (const ComposedFrame& f :
         compose_story_cached(*engine.cache, doc, doc.stories.begin()->first)->frames)
      for (const ComposedLine& line : f.lines)
        for (const GlyphCluster& c : line.clusters)
          if (c.textLength > 0)
            out[c.textStart] = cat(std::lround(line.baseline * 100), " ", std::lround(c.yOffset * 100));
    return out;
  };
  const std::map<std::uint64_t, std::string> before = placed();
  ASSERT_TRUE(before.contains(0) && before.contains(10));
  // The root's alignment moves "small" in the style based on the root alone.
  EXPECT_NE(before.at(0).substr(before.at(0).find(' ')), before.at(10).substr(before.at(10).find(' ')));

  const json::Value exported = run("file.exportIdml", "{}");
  EXPECT_EQ(warnings_of(exported), std::vector<std::string>{});
  const json::Value opened =
      run("file.openIdml", cat(R"({"base64": ")", exported.find("base64")->as_string(), R"("})"));
  EXPECT_EQ(warnings_of(opened), std::vector<std::string>{});
  const Styles& styles = *engine.active_slot()->document->styles;
  std::map<std::string, std::optional<std::string>> parents;
  for (const ParagraphStyle& s : styles.paragraph) parents[s.name] = s.basedOn;
  ASSERT_TRUE(parents.contains("P") && parents.contains("Q"));
  EXPECT_EQ(parents["P"], std::nullopt);
  EXPECT_EQ(parents["Q"], std::optional<std::string>("[No Paragraph Style]"));
  EXPECT_EQ(placed(), before);
}

TEST(IdmlOpen, TooManyParagraphsIsATypedErrorAndOpensNothing) {
  std::string body;
  for (int i = 0; i < 600'000; ++i) body += "<Br/>";
  Engine engine = engine_new();
  auto opened = open_bytes(
      engine, idml("<Spread Self=\"s1\"><Page Self=\"p1\"/></Spread>",
                   "<idPkg:Story><Story Self=\"st1\"><ParagraphStyleRange><CharacterStyleRange>" + body +
                       "</CharacterStyleRange></ParagraphStyleRange></Story></idPkg:Story>"));
  ASSERT_FALSE(opened);
  // Fewer than five bytes of "<Br/>" each make: more paragraphs than the
  // package's bytes allow.
  EXPECT_TRUE(fmt_command_error(opened.error())
                  .starts_with("invalid IDML document: the package makes 600001 paragraphs; one import "
                               "takes at most "))
      << fmt_command_error(opened.error());
  EXPECT_TRUE(engine.docs.empty());
}

}  // namespace
}  // namespace pm
