// The catalogue over the compiled-in fonts: its faces in order and the
// default face. Each test builds its own catalogue with no system folders,
// so nothing depends on the machine's fonts; the one that scans the system
// folders looks only at what it finds in its own.

#include "fonts/catalogue.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/strings.h"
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

// A folder named as the Windows font folder, in the folder the program
// starts from, is not a system font folder: the documents' fonts must not
// depend on where the program was started.
TEST(Catalogue, TheSystemScanIgnoresAWindowsFolderInTheWorkingFolder) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / cat("pm-fonts-cwd-", std::int64_t(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "C:\\Windows" / "Fonts");
  fs::create_directories(dir / "Fonts");
  const auto bytes = test::compiled_in_bytes(12);  // JetBrains Mono
  for (const fs::path& file : {dir / "C:\\Windows" / "Fonts" / "Here.ttf", dir / "Fonts" / "Here.ttf"})
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const fs::path cwd = fs::current_path();
  const char* old_home = std::getenv("HOME");
  const std::optional<std::string> home = old_home ? std::optional<std::string>(old_home) : std::nullopt;
  ::setenv("HOME", dir.c_str(), 1);
  ::unsetenv("WINDIR");
  fs::current_path(dir);

  const std::vector<fs::path> folders = system_font_folders();
  auto scanned = build_font_catalogue(folders);
  ensure_scanned(*scanned);

  fs::current_path(cwd);
  if (home)
    ::setenv("HOME", home->c_str(), 1);
  else
    ::unsetenv("HOME");
  for (const fs::path& folder : folders) EXPECT_TRUE(folder.is_absolute()) << folder;
  EXPECT_NE(std::find(folders.begin(), folders.end(), fs::path("/usr/share/fonts")), folders.end());
  for (const CatalogEntry& e : scanned->entries.copy()) EXPECT_NE(e.path.filename(), "Here.ttf") << e.path;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pm
