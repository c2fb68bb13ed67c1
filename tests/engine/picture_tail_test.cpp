// Linked pictures whose end mark is missing or whose header lies, each
// followed by a large tail: links.relink, links.update, the IDML open and the
// older project's open keep the picture, not the tail, and name the file (a
// whole picture with what follows it left out too); a picture cut short is
// named too.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/base64.h"
#include "base/strings.h"
#include "engine/engine.h"
#include "engine/linked_files.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "idml_link_fixtures.h"
#include "kestrova_fixtures.h"
#include "output_docs.h"
#include "output_fixtures.h"
#include "support/picture_files.h"

namespace pm {
namespace {

namespace fs = std::filesystem;
namespace pic = test::pictures;
using json::Value;
using test::obj;

// Sparse, so the tail costs no disk; past every bound these pictures' headers
// allow, so a read that stops at none keeps all of it, and past the size
// bound of the older projects' pictures, which the picture itself is far
// below.
constexpr std::uintmax_t kPictureTail = std::uintmax_t{1} << 30;
constexpr std::size_t kMostKept = std::size_t{2} << 20;

constexpr std::string_view kPastEnd = ": the picture does not end as its format says; only its first ";
constexpr std::string_view kCutShort = ": the picture is cut short: the file ends before it does";
constexpr std::string_view kRefused = ": the picture was refused: ";
constexpr std::string_view kTail = ": the picture ends before its file does; ";

struct TailedPicture {
  std::string name, picture;
  bool tail;
  std::string_view said;  // what the warning says after the path; empty: no warning
};

std::vector<TailedPicture> tailed_pictures() {
  return {
      {"no-iend.png", pic::png_start(6, 4), true, kPastEnd},
      {"false-length.png", pic::png_false_length(6, 4), true, kPastEnd},
      {"no-eoi.jpg", pic::jpeg_without_eoi(8, 8), true, kPastEnd},
      {"no-trailer.gif", pic::gif_without_trailer(5, 5), true, kPastEnd},
      {"stating-4gib.bmp", pic::bmp(3, 2, 0xFFFFFFFF), true, kPastEnd},
      {"false-size.webp", pic::webp(7, 3, 0x7FFFFFF0), true, kPastEnd},
      {"followed.tif", pic::tiff(4, 3), true, kTail},  // whole: what follows is left out and said
      {"truncated.gif", pic::gif_without_trailer(5, 5, false), false, kCutShort},
  };
}

std::vector<std::string> texts_of(const Value* warnings) {
  std::vector<std::string> out;
  if (warnings && warnings->is_array())
    for (const Value& w : warnings->as_array()) out.push_back(w.as_string());
  return out;
}

// Whether one warning names `path` and says `said`.
bool names(const std::vector<std::string>& warnings, const std::string& path, std::string_view said) {
  for (const std::string& w : warnings)
    if (w.starts_with(path) && w.substr(path.size()).starts_with(said)) return true;
  return false;
}

class PictureTail : public test::KestrovaTest {
 protected:
  // Each picture written into `folder`, followed by its tail.
  void write_pictures(const fs::path& folder) {
    fs::create_directories(folder);
    for (const TailedPicture& p : tailed_pictures()) {
      test::write_text_file(folder / p.name, p.picture);
      if (p.tail) fs::resize_file(folder / p.name, p.picture.size() + kPictureTail);
    }
  }
  void expect_named(const std::vector<std::string>& warnings, const fs::path& folder) {
    for (const TailedPicture& p : tailed_pictures()) {
      const std::string path = utf8_from_path(folder / p.name);
      if (p.said.empty())
        EXPECT_FALSE(names(warnings, path, ":")) << p.name;
      else
        EXPECT_TRUE(names(warnings, path, p.said)) << p.name << " in " << warnings.size() << " warnings";
    }
  }
  void expect_small_assets() {
    for (const auto& [id, asset] : doc().assets) EXPECT_LE(asset->bytes->size(), kMostKept) << asset->name;
  }
};

TEST_F(PictureTail, RelinkAndUpdateKeepThePictureAndNameTheFile) {
  write_pictures(dir_);
  Document start = test::sample_document(1, 0);
  std::vector<Id> stale;
  for (const TailedPicture& p : tailed_pictures())
    stale.push_back(test::add_asset(start, p.name, "stale", 1, utf8_from_path(dir_ / p.name)));
  const Id relinked = test::add_asset(start, "old.png", pic::png(2, 2), 2);
  add_document(engine_, doc_slot_new(std::move(start)));

  const Value updated = ok("links.update");
  ASSERT_TRUE(updated.find("updated"));
  EXPECT_EQ(updated.find("updated")->as_u64(), stale.size());
  expect_named(texts_of(updated.find("warnings")), dir_);
  expect_small_assets();
  // Read again as the update read them, the files hold the same pictures.
  const Value list = ok("links.list");
  for (const Value& row : list.as_array())
    EXPECT_EQ(row.find("status")->as_string(), row.find("asset")->as_u64() == relinked ? "embedded" : "ok")
        << row.find("name")->as_string();
  EXPECT_EQ(ok("links.update").find("updated")->as_u64(), 0u);

  for (const TailedPicture& p : tailed_pictures()) {
    const std::string path = utf8_from_path(dir_ / p.name);
    const Value done = ok("links.relink", obj({{"asset", Value(relinked)}, {"path", Value(path)}}));
    const std::vector<std::string> warnings = texts_of(done.find("warnings"));
    if (p.said.empty())
      EXPECT_TRUE(warnings.empty()) << p.name;
    else
      EXPECT_TRUE(names(warnings, path, p.said)) << p.name;
    EXPECT_LE(doc().assets.at(relinked)->bytes->size(), kMostKept) << p.name;
  }
}

TEST_F(PictureTail, TheIdmlOpenKeepsThePictureAndNamesTheFile) {
  write_pictures(dir_ / "Links");
  std::vector<std::string> uris;
  for (const TailedPicture& p : tailed_pictures()) uris.push_back("Links/" + p.name);
  write("doc.idml", test::idml_linking(uris));
  const Value opened = ok("file.open", obj({{"path", Value(path("doc.idml"))}}));
  expect_named(texts_of(opened.find("warnings")), dir_ / "Links");
  EXPECT_EQ(doc().assets.size(), tailed_pictures().size());
  expect_small_assets();
}

TEST_F(PictureTail, TheOlderProjectsOpenKeepsThePictureAndNamesTheFile) {
  write_pictures(dir_);
  std::string frames;
  for (const TailedPicture& p : tailed_pictures())
    frames += cat(frames.empty() ? "" : ",", R"({"page":"p","kind":"image","image":")", p.name, R"("})");
  write("book.kvbe", cat(R"({"format":"kvbe-1","pages":["p"],"frames":[)", frames, "]}"));
  const Value opened = ok("file.open", obj({{"path", Value(path("book.kvbe"))}}));
  expect_named(texts_of(opened.find("warnings")), dir_);
  EXPECT_EQ(doc().assets.size(), tailed_pictures().size());
  expect_small_assets();
}

// Each head that claims the most, or starts a picture that holds none,
// followed by a gigabyte: every path refuses it, naming the file, or keeps
// the few bytes of picture it holds; none keeps or reads the gigabyte.
class PictureHead : public PictureTail {
 protected:
  void write_heads(const fs::path& folder) {
    fs::create_directories(folder);
    for (const pic::Head& h : pic::hostile_heads()) {
      test::write_text_file(folder / h.name, h.bytes);
      fs::resize_file(folder / h.name, h.bytes.size() + kPictureTail);
    }
  }
  // What a path said of one head: refused and named, or kept and named.
  void expect_said(const pic::Head& h, const std::string& path, const CommandResult& result) {
    if (h.kept) {
      ASSERT_TRUE(result) << h.name << ": " << result.error().message;
      EXPECT_TRUE(names(texts_of(result->find("warnings")), path, kPastEnd)) << h.name;
    } else {
      ASSERT_FALSE(result) << h.name;
      EXPECT_NE(result.error().message.find(path + std::string(kRefused)), std::string::npos)
          << h.name << ": " << result.error().message;
    }
  }
  void expect_opened(const Value& opened, const fs::path& folder) {
    const std::vector<std::string> warnings = texts_of(opened.find("warnings"));
    for (const pic::Head& h : pic::hostile_heads()) {
      const std::string path = utf8_from_path(folder / h.name);
      EXPECT_TRUE(names(warnings, path, h.kept ? kPastEnd : kRefused)) << h.name;
      for (const std::string& w : warnings) EXPECT_EQ(w.find("not found"), std::string::npos) << w;
    }
    expect_small_assets();
  }
};

TEST_F(PictureHead, RelinkRelinkFolderAndUpdateRefuseOrCutEachHeadAndNameIt) {
  write_heads(dir_ / "heads");
  for (const pic::Head& h : pic::hostile_heads()) {
    const std::string path = utf8_from_path(dir_ / "heads" / h.name);
    Document start = test::sample_document(1, 0);
    const Id stale = test::add_asset(start, h.name, "stale", 1, path);
    const Id moved = test::add_asset(start, h.name, "moved", 1, utf8_from_path(dir_ / "gone" / h.name));
    const Id embedded = test::add_asset(start, "old.png", pic::png(2, 2), 2);
    add_document(engine_, doc_slot_new(std::move(start)));
    expect_said(h, path, run("links.update", obj({{"asset", Value(stale)}})));
    expect_said(h, path, run("links.relink", obj({{"asset", Value(embedded)}, {"path", Value(path)}})));
    expect_said(h, path,
                run("links.relinkFolder", obj({{"dir", Value(utf8_from_path(dir_ / "heads"))},
                                               {"assets", Value(json::Array{Value(moved)})}})));
    // Placed, it is read as the links read it: refused as they refuse it,
    // or the picture kept and the file named.
    expect_said(h, path, run("file.place", obj({{"path", Value(path)}})));
    expect_said(h, path, run("place.load", obj({{"path", Value(path)}})));
    expect_small_assets();
  }
}

TEST_F(PictureHead, TheIdmlOpenNamesEachHeadRefusedNotMissing) {
  write_heads(dir_ / "Links");
  std::vector<std::string> uris;
  for (const pic::Head& h : pic::hostile_heads()) uris.push_back("Links/" + h.name);
  write("doc.idml", test::idml_linking(uris));
  expect_opened(ok("file.open", obj({{"path", Value(path("doc.idml"))}})), dir_ / "Links");
}

TEST_F(PictureHead, TheOlderProjectsOpenNamesEachHeadRefused) {
  write_heads(dir_);
  std::string frames;
  for (const pic::Head& h : pic::hostile_heads())
    frames += cat(frames.empty() ? "" : ",", R"({"page":"p","kind":"image","image":")", h.name, R"("})");
  write("book.kvbe", cat(R"({"format":"kvbe-1","pages":["p"],"frames":[)", frames, "]}"));
  expect_opened(ok("file.open", obj({{"path", Value(path("book.kvbe"))}})), dir_);
}

// The heads that hold no picture, alone (no tail: a few bytes, each within
// every ceiling): refused and named by every path, which stays alive (a
// TIFF whose side lies past the file crashed the link reader), never kept
// as a picture nor named missing.
TEST_F(PictureHead, EachHeadAloneIsRefusedAndNamedByEveryPath) {
  fs::create_directories(dir_ / "Links");
  std::vector<std::string> uris;
  for (const pic::Head& h : pic::hostile_heads()) {
    if (h.kept) continue;
    test::write_text_file(dir_ / "Links" / h.name, h.bytes);
    uris.push_back("Links/" + h.name);
    const std::string path = utf8_from_path(dir_ / "Links" / h.name);
    Document start = test::sample_document(1, 0);
    const Id stale = test::add_asset(start, h.name, "stale", 1, path);
    const Id embedded = test::add_asset(start, "old.png", pic::png(2, 2), 2);
    add_document(engine_, doc_slot_new(std::move(start)));
    expect_said(h, path, run("links.update", obj({{"asset", Value(stale)}})));
    expect_said(h, path, run("links.relink", obj({{"asset", Value(embedded)}, {"path", Value(path)}})));
    expect_said(h, path, run("file.place", obj({{"path", Value(path)}})));
    expect_said(h, path, run("place.load", obj({{"path", Value(path)}})));
    // Given as bytes, named by the name given.
    const std::string given =
        error("file.place", obj({{"base64", Value(base64_encode(h.bytes))}, {"name", Value(h.name)}}));
    EXPECT_NE(given.find(h.name + std::string(kRefused)), std::string::npos) << given;
  }
  write("doc.idml", test::idml_linking(uris));
  const Value opened = ok("file.open", obj({{"path", Value(path("doc.idml"))}}));
  const std::vector<std::string> warnings = texts_of(opened.find("warnings"));
  for (const pic::Head& h : pic::hostile_heads()) {
    if (h.kept) continue;
    EXPECT_TRUE(names(warnings, utf8_from_path(dir_ / "Links" / h.name), kRefused)) << h.name;
  }
  for (const std::string& w : warnings) EXPECT_EQ(w.find("not found"), std::string::npos) << w;
  EXPECT_TRUE(doc().assets.empty() || std::all_of(doc().assets.begin(), doc().assets.end(),
                                                  [](const auto& a) { return a.second->bytes->empty(); }));
}

// Directories sharing one SubIFD array: the picture is kept by the link
// paths (each directory walked once; tens of seconds before).
TEST_F(PictureTail, ATiffWhoseDirectoriesShareOneArrayIsKept) {
  const std::string tiff = pic::tiff_shared_subifds(4095);
  test::write_text_file(dir_ / "shared.tif", tiff);
  const std::string path = utf8_from_path(dir_ / "shared.tif");
  Document start = test::sample_document(1, 0);
  const Id stale = test::add_asset(start, "shared.tif", "stale", 1, path);
  add_document(engine_, doc_slot_new(std::move(start)));
  EXPECT_EQ(ok("links.update", obj({{"asset", Value(stale)}})).find("updated")->as_u64(), 1u);
  EXPECT_EQ(doc().assets.at(stale)->bytes->size(), tiff.size());
}

}  // namespace
}  // namespace pm
