// Copying links and packaging: what is written where, what is relinked, and
// that nothing already on disk is replaced.

#include "engine/cmd/output/package.h"

#include <gtest/gtest.h>

#include "base/utf8.h"
#include "engine/runner.h"
#include "format/project.h"
#include "output_docs.h"
#include "output_fixtures.h"

namespace pm {
namespace {

using json::Value;
namespace fs = std::filesystem;

struct Links : ::testing::Test {
  Engine engine = engine_new();
  Id photo = 0, twin = 0;
  void SetUp() override {
    Document doc = test::sample_document(1, 0);
    test::add_text(doc, 0, {100, 100, 400, 300}, "Packaged words.");
    photo = test::add_asset(doc, "photo.png", "first photo");
    twin = test::add_asset(doc, "../photo.png", "second photo");  // same name, other bytes
    test::place_image(doc, photo, 100);
    test::place_image(doc, twin, 100, {100, 500});
    add_document(engine, doc_slot_new(std::move(doc)));
  }
  const Document& doc() { return *engine.active_slot()->document; }
  std::string link(Id asset) { return doc().assets.at(asset)->link.value_or(""); }
};

TEST_F(Links, CopyToWritesEachFileOnceAndRelinks) {
  test::TempFolder folder;
  const fs::path dir = folder / "copies";
  auto r = run_command(engine, "links.copyTo", test::obj({{"dir", Value(dir.string())}}));
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  EXPECT_EQ(r->find("copied")->as_u64(), 2u);
  EXPECT_EQ(test::read_text_file(dir / "photo.png"), "first photo");
  EXPECT_EQ(test::read_text_file(dir / "photo (2).png"), "second photo");
  EXPECT_EQ(link(photo), (dir / "photo.png").string());
  EXPECT_EQ(link(twin), (dir / "photo (2).png").string());
  EXPECT_EQ(engine.active_slot()->undo.size(), 1u);  // one undoable edit

  // Again: the equal files are reused, nothing new appears.
  ASSERT_TRUE(run_command(engine, "links.copyTo", test::obj({{"dir", Value(dir.string())}})).has_value());
  EXPECT_FALSE(fs::exists(dir / "photo (3).png"));
  EXPECT_EQ(link(twin), (dir / "photo (2).png").string());
}

TEST_F(Links, CopyToKeepsOtherFilesAndRefusesUnknownAssets) {
  test::TempFolder folder;
  test::write_text_file(folder / "photo.png", "someone else's");
  auto r = run_command(
      engine, "links.copyTo",
      test::obj({{"dir", Value(folder.path().string())}, {"assets", *json::parse(cat("[", photo, "]"))}}));
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  EXPECT_EQ(r->find("copied")->as_u64(), 1u);
  EXPECT_EQ(test::read_text_file(folder / "photo.png"), "someone else's");
  EXPECT_EQ(test::read_text_file(folder / "photo (2).png"), "first photo");
  EXPECT_EQ(link(twin), "");  // not chosen

  const Shared<Document> before = engine.active_slot()->document;
  auto unknown =
      run_command(engine, "links.copyTo",
                  test::obj({{"dir", Value(folder.path().string())}, {"assets", *json::parse("[424242]")}}));
  EXPECT_EQ(fmt_command_error(unknown.error()), "no asset with id 424242");
  EXPECT_TRUE(same(engine.active_slot()->document, before));
}

// An asset without bytes is filled from its link only when the linked file
// is of the asset's kind, and the copies say which file they came from.
TEST_F(Links, ALinkedFileIsCopiedOnlyWhenItIsOfTheAssetsKind) {
  test::TempFolder folder;
  const std::string png("\x89PNG\r\n\x1A\n linked", 15);
  test::write_text_file(folder / "key", "-----BEGIN OPENSSH PRIVATE KEY-----");
  test::write_text_file(folder / "real.png", png);
  Document doc = *engine.active_slot()->document;
  const Id key = test::add_asset(doc, "key.png", "", 300, (folder / "key").string());
  const Id real = test::add_asset(doc, "real.png", "", 300, (folder / "real.png").string());
  engine.active_slot()->document = share(std::move(doc));
  const fs::path dir = folder / "copies";
  auto r = run_command(
      engine, "links.copyTo",
      test::obj({{"dir", Value(dir.string())}, {"assets", *json::parse(cat("[", key, ",", real, "]"))}}));
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  EXPECT_EQ(r->find("copied")->as_u64(), 1u);
  EXPECT_FALSE(fs::exists(dir / "key.png"));
  EXPECT_EQ(test::read_text_file(dir / "real.png"), png);
  EXPECT_EQ(json::to_compact(*r->find("linked")),
            json::to_compact(Value(json::Array{Value((folder / "real.png").string())})));
  ASSERT_EQ(r->find("warnings")->as_array().size(), 1u);
  EXPECT_EQ(r->find("warnings")->as_array()[0].as_string(),
            cat("key.png: the linked file ", (folder / "key").string(), " is not image/png; not copied"));

  // The package's report names the file each copy was read from.
  auto packaged = run_command(engine, "file.package", test::obj({{"dir", Value((folder / "P").string())}}));
  ASSERT_TRUE(packaged.has_value()) << fmt_command_error(packaged.error());
  const std::string report = packaged->find("report")->as_string();
  EXPECT_EQ(report.find("key.png"), report.rfind("key.png")) << report;  // the warning only
  EXPECT_NE(report.find(cat("Links/real.png (copied from ", (dir / "real.png").string(), ")")),
            std::string::npos)
      << report;
}

TEST_F(Links, PackageFolder) {
  test::TempFolder folder;
  const fs::path dir = folder / "Sample Folder";
  const Shared<Document> before = engine.active_slot()->document;
  auto r = run_command(
      engine, "file.package",
      test::obj(
          {{"dir", Value(dir.string())}, {"pdf", Value(true)}, {"instructions", Value("Matte paper.")}}));
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  EXPECT_EQ(r->find("dir")->as_string(), dir.string());
  std::vector<std::string> files;
  for (const Value& f : r->find("files")->as_array()) files.push_back(f.as_string());
  for (const fs::path& want :
       {dir / "Sample.pressmere", dir / "Links" / "photo.png", dir / "Links" / "photo (2).png",
        dir / "Sample.pdf", dir / "Sample.idml", dir / "Report.txt"}) {
    EXPECT_NE(std::find(files.begin(), files.end(), want.string()), files.end()) << want;
    EXPECT_TRUE(fs::exists(want)) << want;
  }
  bool font = false;
  for (const std::string& f : files) font |= f.starts_with((dir / "Document Fonts").string() + "/");
  EXPECT_TRUE(font) << "the face that draws the text";
  EXPECT_TRUE(test::read_text_file(dir / "Sample.pdf").starts_with("%PDF-"));

  // The packaged document points at its Links folder; the open one is untouched.
  auto packaged = read_project(test::read_text_file(dir / "Sample.pressmere"));
  ASSERT_TRUE(packaged.has_value());
  EXPECT_EQ(packaged->assets.at(photo)->link,
            std::optional<std::string>((dir / "Links" / "photo.png").string()));
  EXPECT_TRUE(same(engine.active_slot()->document, before));
  EXPECT_FALSE(link(photo).size());

  const std::string report = r->find("report")->as_string();
  EXPECT_EQ(report, test::read_text_file(dir / "Report.txt"));
  for (const char* part : {"Matte paper.", "Links/photo.png"})
    EXPECT_NE(report.find(part), std::string::npos) << part;
  // The IDML copy is made from the packaged document: its links name the
  // copies in Links/.
  const std::string idml = test::read_text_file(dir / "Sample.idml");
  EXPECT_TRUE(idml.starts_with("PK"));
  EXPECT_NE(idml.find("mimetypeapplication/vnd.adobe.indesign-idml-package"), std::string::npos);

  // A second package into the same folder would mix with the first.
  auto again = run_command(engine, "file.package", test::obj({{"dir", Value(dir.string())}}));
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(fmt_command_error(again.error()),
            dir.string() + ": a file or a folder that is not empty is already there");
  auto no_idml = run_command(engine, "file.package",
                             test::obj({{"dir", Value((folder / "B").string())}, {"idml", Value(false)}}));
  ASSERT_TRUE(no_idml.has_value());
  EXPECT_TRUE(no_idml->find("warnings")->as_array().empty());

  // What the IDML copy leaves out is named, as the IDML export names it.
  {
    Document shadowed = *engine.active_slot()->document;
    make_mut(make_mut(shadowed.spreads[0]).items[0]).effects.innerShadow.on = true;
    engine.active_slot()->document = share(std::move(shadowed));
  }
  auto with_idml = run_command(engine, "file.package", test::obj({{"dir", Value((folder / "I").string())}}));
  ASSERT_TRUE(with_idml.has_value()) << fmt_command_error(with_idml.error());
  const json::Array& noted = with_idml->find("warnings")->as_array();
  ASSERT_EQ(noted.size(), 1u);
  EXPECT_EQ(noted[0].as_string(), "IDML: IDML export left out 1 inner shadow(s)");
  EXPECT_FALSE(fs::exists(folder / "B" / "Sample.pdf"));

  // A PDF that cannot be made stops the package before anything is written.
  Document empty = test::sample_document(1, 0);
  empty.spreads.clear();
  add_document(engine, doc_slot_new(std::move(empty)));
  auto nothing = run_command(engine, "file.package",
                             test::obj({{"dir", Value((folder / "C").string())}, {"pdf", Value(true)}}));
  EXPECT_EQ(fmt_command_error(nothing.error()), "nothing to export (no pages selected)");
  EXPECT_FALSE(fs::exists(folder / "C"));
}

}  // namespace
}  // namespace pm
