// The catalogue over the compiled-in fonts: its faces in order and the
// default face. Each test builds its own catalogue with no system folders,
// so nothing depends on the machine's fonts.

#include "fonts/catalogue.h"

#include "fonts/catalogue_fixtures.h"

namespace pm {
namespace {

TEST(Catalogue, CompiledInFacesInTableOrder) {
  const FaceList faces = test::bare_catalogue()->loaded_faces.copy();
  ASSERT_EQ(faces.size(), 36u);
  std::vector<std::string> names;
  for (const auto& f : faces) names.push_back(f->family + " / " + f->style);
  std::vector<std::string> expected = {"Source Sans 3 / Regular",
                                       "Source Sans 3 / Semibold",
                                       "Source Sans 3 / Bold",
                                       "Source Sans 3 / Italic",
                                       "Source Serif 4 / Regular",
                                       "Source Serif 4 / Italic",
                                       "Source Serif 4 / Semibold",
                                       "Source Serif 4 / Bold",
                                       "Source Serif 4 / Bold Italic",
                                       "Inter / Regular",
                                       "Inter / Medium",
                                       "Inter / SemiBold",
                                       "JetBrains Mono / Regular",
                                       "Bricolage Grotesque / ExtraLight",
                                       "Bricolage Grotesque / Light",
                                       "Bricolage Grotesque / Regular",
                                       "Bricolage Grotesque / Medium",
                                       "Bricolage Grotesque / SemiBold",
                                       "Bricolage Grotesque / Bold",
                                       "Bricolage Grotesque / ExtraBold",
                                       "Newsreader / ExtraLight",
                                       "Newsreader / Light",
                                       "Newsreader / Regular",
                                       "Newsreader / Medium",
                                       "Newsreader / SemiBold",
                                       "Newsreader / Bold",
                                       "Newsreader / ExtraBold",
                                       "Newsreader / ExtraLight Italic",
                                       "Newsreader / Light Italic",
                                       "Newsreader / Italic",
                                       "Newsreader / Medium Italic",
                                       "Newsreader / SemiBold Italic",
                                       "Newsreader / Bold Italic",
                                       "Newsreader / ExtraBold Italic",
                                       "Space Mono / Regular",
                                       "Space Mono / Bold"};
  EXPECT_EQ(names, expected);

  // Named instances carry their axis settings; their weight is the wght value.
  const FontFace& light = *faces[14];
  EXPECT_EQ(light.weight, 300.0f);
  ASSERT_EQ(light.variations.size(), 3u);
  EXPECT_EQ(light.variations[1].tag, font_tag("wght"));
  EXPECT_EQ(faces[29]->italic, true);
  EXPECT_EQ(faces[2]->weight, 700.0f);
  for (const auto& f : faces) EXPECT_EQ(f->source.kind, FaceSourceKind::CompiledIn);
}

TEST(Catalogue, DefaultFaceIsSeparateAndStable) {
  auto cat = test::bare_catalogue();
  FaceRef a = compiled_in_default_face(), b = compiled_in_default_face();
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->family, "Source Sans 3");
  EXPECT_EQ(a->style, "Regular");
  for (const auto& f : cat->loaded_faces.copy()) EXPECT_NE(f->face_id, a->face_id);
  EXPECT_EQ(a->units_per_em, 1000);
  EXPECT_GT(a->ascent, 0);
  EXPECT_GT(a->descent, 0);
}

TEST(Catalogue, FaceIdsAreUniquePerBuild) {
  FaceRef f = test::bare_catalogue()->loaded_faces.copy()[0];
  EXPECT_NE(f->face_id, test::bare_catalogue()->loaded_faces.copy()[0]->face_id);
  EXPECT_EQ(&static_face_ref(f), f.get());
  EXPECT_EQ(&static_face_ref(f), &static_face_ref(f));
}

}  // namespace
}  // namespace pm
