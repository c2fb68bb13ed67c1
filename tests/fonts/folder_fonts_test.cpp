// The "Document Fonts" folder of a document: what is loaded, the warnings
// word for word, the cache of unchanged files, and the system scan over
// folders built here.

#include "fonts/folder_fonts.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "base/log.h"
#include "base/utf8.h"
#include "fonts/catalogue_fixtures.h"
#include "fonts/fallback.h"
#include "fonts/font_file.h"
#include "fonts/font_lists.h"
#include "fonts/style_lookup.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("pm-fonts-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write(const fs::path& p, std::span<const std::uint8_t> bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
void write(const fs::path& p, std::string_view text) {
  write(p, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}
struct Recorder : log::Logger {
  std::vector<std::string> lines;
  void record(log::Level level, std::string_view target, std::string_view msg) override {
    if (target == "pressmere_fonts::fontdb")
      lines.push_back(std::string(level == log::Level::Warn ? "W " : "D ") + std::string(msg));
  }
};

TEST(FolderFonts, LoadsFontsAndWarnsWordForWord) {
  TempDir dir;
  auto cat = build_font_catalogue({});
  write(dir.path() / "B-SpaceMono.TTF", test::compiled_in_bytes(16));
  write(dir.path() / "A-SpaceMono-copy.ttf", test::compiled_in_bytes(16));  // same family and style: dropped
  write(dir.path() / "notes.ttf", "just some text");
  write(dir.path() / ".ttf", test::compiled_in_bytes(16));
  write(dir.path() / "old.ttf.bak", test::compiled_in_bytes(16));
  write(dir.path() / "web.woff", test::compiled_in_bytes(16));
  fs::create_directory(dir.path() / "folder.otf");
  // Larger than 256 MB by one byte (sparse: nothing is read).
  { std::ofstream(dir.path() / "huge.otf"); }
  fs::resize_file(dir.path() / "huge.otf", 268435457);

  Recorder rec;
  log::set_logger(&rec);
  FolderFontsResult r = load_folder_fonts(*cat, dir.path());
  log::set_logger(nullptr);

  EXPECT_EQ(r.warnings, (std::vector<std::string>{"huge.otf: larger than 256 MB",
                                                  "notes.ttf: not a font Pressmere can read"}));
  EXPECT_EQ(r.face_count, 1u);
  ASSERT_NE(r.font_set_id, 0u);
  ASSERT_EQ(rec.lines.size(), 2u);
  EXPECT_EQ(rec.lines[0], "W " + utf8_from_path(dir.path()) + ": huge.otf: larger than 256 MB");

  FontSet set = font_set_for_id(*cat, r.font_set_id);
  ASSERT_TRUE(set.folder_faces);
  const FontFace& face = *set.folder_faces->front();
  EXPECT_EQ(face.source.kind, FaceSourceKind::FolderFile);
  EXPECT_EQ(face.source.path.filename(), "A-SpaceMono-copy.ttf");  // first in name order
  // The folder face comes before the compiled-in one of the same name.
  EXPECT_EQ(face_for_style(set, "Space Mono", "Regular").get(), &face);
  EXPECT_TRUE(family_available(set, "space mono"));
  EXPECT_FALSE(family_available(set, "SpaceMono"));

  // The same unchanged files give the same face objects in a new set.
  FolderFontsResult again = load_folder_fonts(*cat, dir.path());
  EXPECT_NE(again.font_set_id, r.font_set_id);
  EXPECT_EQ(font_set_for_id(*cat, again.font_set_id).folder_faces->front().get(), &face);
  release_folder_fonts(*cat, r.font_set_id);
  EXPECT_FALSE(font_set_for_id(*cat, r.font_set_id).folder_faces);
}

TEST(FolderFonts, TooManyFilesAndEmptyResults) {
  TempDir dir;
  auto cat = build_font_catalogue({});
  for (int i = 0; i < 201; ++i) write(dir.path() / ("f" + std::to_string(1000 + i) + ".ttf"), "x");
  FolderFontsResult r = load_folder_fonts(*cat, dir.path());
  ASSERT_EQ(r.warnings.size(), 201u);
  EXPECT_EQ(r.warnings.front(), "f1000.ttf: not a font Pressmere can read");
  EXPECT_EQ(r.warnings.back(), "1 more font files not loaded (at most 200 are)");
  EXPECT_EQ(r.face_count, 0u);
  EXPECT_EQ(r.font_set_id, 0u);
  EXPECT_TRUE(cat->folder_font_sets.copy().empty());

  fs::remove(dir.path() / "f1200.ttf");
  r = load_folder_fonts(*cat, dir.path());
  EXPECT_EQ(r.warnings.size(), 200u);

  r = load_folder_fonts(*cat, dir.path() / "missing");
  EXPECT_TRUE(r.warnings.empty());
  EXPECT_EQ(r.font_set_id, 0u);
}

TEST(FolderFonts, FontSetRegistrationReleasesOnLastCopy) {
  auto cat = build_font_catalogue({});
  FaceRef face = cat->loaded_faces.copy()[0];
  cat->folder_font_sets.write([&](auto& sets) { sets[7] = share(FaceList{face}); });
  {
    FontSetRegistration reg(*cat, 7);
    FontSetRegistration copy = reg;
    EXPECT_TRUE(font_set_for_id(*cat, 7).folder_faces);
  }
  EXPECT_FALSE(font_set_for_id(*cat, 7).folder_faces);
  EXPECT_FALSE(font_set_for_id(*cat, 0).folder_faces);
  release_folder_fonts(*cat, 0);
}

TEST(SystemScan, WalksFoldersOnceAndCataloguesFaces) {
  TempDir dir;
  fs::create_directories(dir.path() / "sys" / "deep" / "deeper");
  fs::create_directories(dir.path() / "user");
  write(dir.path() / "sys" / "deep" / "deeper" / "Inter.OtC", test::compiled_in_bytes(9));
  write(dir.path() / "sys" / "Serif.ttf", test::compiled_in_bytes(4));
  write(dir.path() / "sys" / "Serif.ttf.old", test::compiled_in_bytes(4));
  write(dir.path() / "sys" / "short.ttf", "tiny");
  write(dir.path() / "user" / "Mono.ttf", test::compiled_in_bytes(12));
  fs::create_directory_symlink(dir.path() / "sys", dir.path() / "sys" / "deep" / "loop");
  auto cat = build_font_catalogue({dir.path() / "user", dir.path() / "sys", dir.path() / "user"});
  Recorder rec;
  log::set_logger(&rec);
  ensure_scanned(*cat);
  ensure_scanned(*cat);
  log::set_logger(nullptr);
  std::vector<std::string> found;
  for (const auto& e : cat->entries.copy())
    found.push_back(e.family + " / " + e.style + " / " + utf8_from_path(e.path.filename()));
  // The last folder is walked first; the repeated one is walked once.
  EXPECT_EQ(found, (std::vector<std::string>{"JetBrains Mono / Regular / Mono.ttf",
                                             "Source Serif 4 / Regular / Serif.ttf",
                                             "Inter / Regular / Inter.OtC"}));
  EXPECT_EQ(rec.lines, (std::vector<std::string>{"D cataloged 3 system font faces"}));

  // Loading a catalogued family reads its file on demand.
  FontSet set{cat.get(), nullptr};
  EXPECT_TRUE(family_available(set, "JETBRAINS MONO"));
  EXPECT_EQ(family_styles(set, "Inter"), (std::vector<std::string>{"Regular", "Medium", "SemiBold"}));
}

TEST(SystemScan, LoadsCataloguedFamilyOnDemand) {
  TempDir dir;
  write(dir.path() / "DejaVuLike.ttf", test::compiled_in_bytes(17));  // Space Mono Bold under its own name
  auto cat = build_font_catalogue({dir.path()});
  // Drop the compiled-in Space Mono faces so the family must come from disk.
  cat->loaded_faces.write([](FaceList& faces) {
    std::erase_if(faces, [](const FaceRef& f) { return f->family == "Space Mono"; });
  });
  FontSet set{cat.get(), nullptr};
  EXPECT_FALSE(face_for_style(set, "Space Mono", "Bold"));
  FaceRef f = face_or_fallback(set, "Space Mono", "Bold");
  EXPECT_EQ(f->family, "Space Mono");
  EXPECT_EQ(f->source.kind, FaceSourceKind::CataloguedFile);
  EXPECT_FALSE(load_catalogued_family(*cat, "Space Mono"));  // nothing new the second time
}

}  // namespace
}  // namespace pm
