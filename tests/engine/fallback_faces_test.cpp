// Characters the chosen face lacks: the canvas's page renderer draws them
// in the fallback face the composition chose, the face the PDF embeds, not
// as the chosen face's empty boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>

#include "base/utf8.h"
#include "compose/compose_cache.h"
#include "compose/compose_story.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "fonts/catalogue.h"
#include "fonts/face.h"
#include "fonts/fallback.h"
#include "idml/import/idml_import.h"
#include "output_fixtures.h"
#include "render/page_renderer.h"
#include "support/corpus.h"

namespace pm {
namespace {

constexpr std::string_view kKorean = "\uac00\uac01\uac04\uac08\uac10 \ud568\uc218\uc758 \uc810\uc740";

bool hangul_face_installed() {
  return find_family(FontSet{&font_catalogue(), nullptr}, 0xAC01, 0, "ko") != nullptr;
}

#define REQUIRE_HANGUL_FACE() \
  if (!hangul_face_installed()) GTEST_SKIP() << "no installed face covers Hangul (fonts-nanum); skipping"

std::string squeezed_lower(std::string_view s) {
  std::string out;
  for (char c : s)
    if (std::isalnum(static_cast<unsigned char>(c)))
      out.push_back(char(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

// The faces the composition gave the story's Hangul, and how many of its
// clusters have no glyph.
struct HangulFaces {
  std::set<std::string> families;
  std::size_t clusters = 0, without_glyph = 0;
};

HangulFaces hangul_faces(ComposeCache& cache, const Document& doc) {
  HangulFaces out;
  for (const auto& [id, story] : doc.stories) {
    const Shared<ComposedStory> composed = compose_story_cached(cache, doc, id);
    for (const ComposedFrame& frame : composed->frames)
      for (const ComposedLine& line : frame.lines)
        for (const GlyphCluster& c : line.clusters) {
          if (c.textStart >= story->text.size()) continue;
          const char32_t ch = utf8::decode(story->text, c.textStart).cp;
          if (ch < 0xAC00 || ch > 0xD7A3) continue;
          ++out.clusters;
          if (c.glyph == 0) ++out.without_glyph;
          if (c.face && c.glyph != 0) out.families.insert(c.face->family);
        }
  }
  return out;
}

Document korean_document(bool fallback) {
  NewDocumentOptions o;
  o.width = 300;
  o.height = 80;
  Document doc = document_new(o);
  doc.settings.glyphFallback = fallback;
  EXPECT_TRUE(new_text_frame(doc, SpreadList::Doc, 0, {10, 10, 290, 70}, doc.layers.front().id, kKorean,
                             para_format_default()));
  return doc;
}

TEST(FallbackFaces, TheCanvasDrawsHangulInTheFaceThePdfEmbeds) {
  REQUIRE_HANGUL_FACE();
  Engine engine = test::engine_with(command_registry(), korean_document(true));
  const Document& doc = *engine.active_slot()->document;
  const HangulFaces faces = hangul_faces(*engine.cache, doc);
  EXPECT_EQ(faces.without_glyph, 0u);
  std::string families;
  for (const std::string& f : faces.families) families += f + "; ";
  ASSERT_EQ(faces.families.size(), 1u) << families;
  const std::string family = *faces.families.begin();

  // The page as the canvas draws it, with the fallback and with the chosen
  // face's missing-glyph boxes: the two differ, so the canvas shows letters.
  const Document boxed = korean_document(false);
  ComposeCache boxed_cache;
  EXPECT_EQ(hangul_faces(boxed_cache, boxed).without_glyph, hangul_faces(boxed_cache, boxed).clusters);
  PageRenderer canvas = page_renderer_new(), boxed_canvas = page_renderer_new();
  const std::optional<Pixmap> letters = render_page_pixmap(canvas, doc, *engine.cache, 0, 2, false, {});
  const std::optional<Pixmap> boxes = render_page_pixmap(boxed_canvas, boxed, boxed_cache, 0, 2, false, {});
  ASSERT_TRUE(letters && boxes);
  ASSERT_EQ(letters->pixels.size(), boxes->pixels.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < letters->pixels.size(); i += 4)
    differing += letters->pixels[i] != boxes->pixels[i] || letters->pixels[i + 1] != boxes->pixels[i + 1];
  EXPECT_GT(differing, 500u);

  // The export embeds the same face.
  test::TempFolder folder;
  const std::string path = (folder / "korean.pdf").string();
  ASSERT_TRUE(run_command(engine, "file.exportPdf", test::obj({{"path", path}})));
  const std::string pdf = test::read_file(path);
  bool embedded = false;
  for (std::size_t at = pdf.find("/BaseFont/"); at != std::string::npos;
       at = pdf.find("/BaseFont/", at + 1)) {
    const std::size_t plus = pdf.find('+', at);
    const std::size_t end = pdf.find_first_of("/>\n ", plus);
    if (plus != std::string::npos && plus < at + 20)
      embedded = embedded ||
                 squeezed_lower(pdf.substr(plus + 1, end - plus - 1)).starts_with(squeezed_lower(family));
  }
  EXPECT_TRUE(embedded) << family;
}

// The corpus document whose Korean text the canvas drew as boxes.
TEST(FallbackFaces, EveryHangulSyllableOfAKoreanPackageGetsAGlyph) {
  PM_REQUIRE_CORPUS(corpus);
  REQUIRE_HANGUL_FACE();
  auto doc = import_idml(test::read_file(corpus / "idml" / "jung-math-1.idml"), nullptr);
  ASSERT_TRUE(doc);
  ComposeCache cache;
  const HangulFaces faces = hangul_faces(cache, *doc);
  EXPECT_GT(faces.clusters, 300u);
  EXPECT_EQ(faces.without_glyph, 0u);
}

}  // namespace
}  // namespace pm
