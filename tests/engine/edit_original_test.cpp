// "Edit Original": which file an external editor gets, where copies of
// embedded graphics are written, and that the temporary copies stay in a
// folder of the user's own.

#include "engine/cmd/links/edit_original.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/utf8.h"
#include "engine/cmd/links/links.h"
#include "engine/runner.h"
#include "output_docs.h"
#include "output_fixtures.h"
#include "support/picture_files.h"

namespace pm {
namespace {

using json::Value;
namespace fs = std::filesystem;

// The user's own folder inside the temporary folder.
std::string private_name() { return cat("Kestrova images-", static_cast<unsigned long long>(::geteuid())); }

struct EditOriginal : ::testing::Test {
  test::TempFolder folder;
  Engine engine = engine_new();
  Document start = test::sample_document(1, 0);

  void open(std::optional<fs::path> path = std::nullopt) {
    add_document(engine, doc_slot_new(std::move(start), std::move(path)));
  }
  const Asset& asset(Id id) { return *engine.active_slot()->document->assets.at(id); }
  CommandResult edit(Value args = Value(json::Object{})) {
    return run_command(engine, "links.editTarget", std::move(args));
  }
  CommandResult edit(Id id) { return edit(test::obj({{"asset", Value(id)}})); }
  std::string path_of(const CommandResult& r) { return r ? r->find("path")->as_string() : "error"; }
};

TEST_F(EditOriginal, AFileOnDiskIsReturnedAsItIs) {
  test::write_text_file(folder / "cat.png", "meow");
  const Id tom = test::add_asset(start, "cat.png", "meow", 10, (folder / "cat.png").string());
  open();
  for (std::string_view content : {"meow", "purr, edited"}) {  // ok, then modified
    test::write_text_file(folder / "cat.png", content);
    auto r = edit(tom);
    ASSERT_TRUE(r) << fmt_command_error(r.error());
    EXPECT_EQ(path_of(r), (folder / "cat.png").string());
    EXPECT_FALSE(r->find("extracted")->as_bool());
  }
  EXPECT_TRUE(engine.active_slot()->undo.empty());
}

TEST_F(EditOriginal, AnEmbeddedGraphicIsWrittenBesideTheSavedDocument) {
  const Id tom = test::add_asset(start, "cat.png", "meow");
  const Id other = test::add_asset(start, "sub/cat.png", "hiss");  // same file name, other bytes
  const Id again = test::add_asset(start, "cat.png", "meow");      // same name and bytes
  open(folder / "Zine.pressmere");
  const fs::path images = folder / "Zine images";

  auto r = edit(tom);
  ASSERT_TRUE(r) << fmt_command_error(r.error());
  EXPECT_EQ(path_of(r), (images / "cat.png").string());
  EXPECT_TRUE(r->find("extracted")->as_bool());
  EXPECT_EQ(r->find("asset")->as_u64(), tom);
  EXPECT_EQ(test::read_text_file(images / "cat.png"), "meow");
  EXPECT_EQ(asset(tom).link, (images / "cat.png").string());
  EXPECT_EQ(link_status(asset(tom)), LinkStatus::Ok);
  EXPECT_EQ(engine.active_slot()->undo.size(), 1u);

  EXPECT_EQ(path_of(edit(other)), (images / "cat (2).png").string());
  EXPECT_EQ(test::read_text_file(images / "cat (2).png"), "hiss");
  EXPECT_EQ(path_of(edit(again)), (images / "cat.png").string());  // the equal file is reused
  EXPECT_EQ(std::distance(fs::directory_iterator(images), fs::directory_iterator()), 2);
}

TEST_F(EditOriginal, AMissingFileGetsACopyAndTheOldPathIsLeftAlone) {
  const fs::path gone = folder / "elsewhere" / "dog.jpg";
  const Id dog = test::add_asset(start, "dog.jpg", "woof", 10, gone.string());
  open(folder / "Book.pressmere");
  auto r = edit(dog);
  ASSERT_TRUE(r) << fmt_command_error(r.error());
  EXPECT_EQ(path_of(r), (folder / "Book images" / "dog.jpg").string());
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_EQ(asset(dog).name, "dog.jpg");
}

TEST_F(EditOriginal, FileNamesFollowTheNameOrTheType) {
  const struct {
    std::string name;
    std::string mime;
    std::string expected;  // {id} stands for the asset id
  } cases[] = {
      {"", "image/tiff", "image-{id}.tif"},      {"", "image/webp", "image-{id}.webp"},
      {"", "image/bmp", "image-{id}.bmp"},       {"", "application/octet-stream", "image-{id}.png"},
      {"", "application/pdf", "image-{id}.pdf"}, {"../../escape.png", "image/png", "escape.png"},
      {"..", "image/jpeg", "image-{id}.jpg"},
  };
  std::vector<std::pair<Id, std::string>> made;
  for (const auto& c : cases) {
    const Id id = test::add_asset(start, c.name, "bytes of " + c.expected);
    Asset a = *start.assets.at(id);
    a.mime = c.mime;
    start.assets[id] = share(std::move(a));
    std::string expected = c.expected;
    if (auto at = expected.find("{id}"); at != std::string::npos) expected.replace(at, 4, std::to_string(id));
    made.emplace_back(id, expected);
  }
  open(folder / "Names.pressmere");
  for (const auto& [id, expected] : made) {
    EXPECT_EQ(path_of(edit(id)), (folder / "Names images" / expected).string()) << expected;
  }
  EXPECT_FALSE(fs::exists(folder / "escape.png"));
}

TEST_F(EditOriginal, TheSelectionChoosesTheGraphic) {
  const Id first = test::add_asset(start, "first.png", "1");
  const Id second = test::add_asset(start, "second.png", "2");
  const Id frame_two = test::place_image(start, second, 50);
  Item picture = *item_by_id(start, test::place_image(start, first, 50, {0, 0}));
  ASSERT_TRUE(remove_item(start, picture.id).has_value());
  Item group = new_item(issue_id(start), start.layers.front().id, Shape::Group, rect_path({0, 0, 1, 1}));
  group.content = Group{{share(picture)}};
  const Id group_id = insert_item(start, SpreadList::Doc, 0, std::move(group)).value();
  open(folder / "Pick.pressmere");

  EXPECT_EQ(fmt_command_error(edit().error()),
            "invalid parameters for `links.editTarget`: select a frame holding an image");
  engine.active_slot()->selection.items = {group_id, frame_two};
  auto r = edit();
  ASSERT_TRUE(r) << fmt_command_error(r.error());
  EXPECT_EQ(r->find("asset")->as_u64(), first);
  engine.active_slot()->selection.items = {frame_two, group_id};
  EXPECT_EQ(edit()->find("asset")->as_u64(), second);
  EXPECT_EQ(fmt_command_error(edit(424242).error()),
            "invalid parameters for `links.editTarget`: no such graphic");
}

TEST_F(EditOriginal, UnsavedDocumentsUseAPrivateTemporaryFolder) {
  test::EnvVar tmp("TMPDIR", folder.path().string());
  const Id tom = test::add_asset(start, "cat.png", "meow");
  open();
  auto r = edit(tom);
  ASSERT_TRUE(r) << fmt_command_error(r.error());
  const fs::path images = folder / private_name();
  EXPECT_EQ(path_of(r), (images / "cat.png").string());
  struct stat st {};
  ASSERT_EQ(::lstat(images.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(EditOriginal, APlantedLinkInThePrivateFolderIsRefused) {
  test::EnvVar tmp("TMPDIR", folder.path().string());
  fs::create_directories(folder / "victim");
  fs::create_directory_symlink(folder / "victim", folder / private_name());
  const Id tom = test::add_asset(start, "cat.png", "meow");
  const Id jerry = test::add_asset(start, "mouse.png", "squeak");
  open();
  auto r = edit(tom);
  ASSERT_FALSE(r);
  EXPECT_EQ(fmt_command_error(r.error()), cat((folder / private_name()).string(), ": is a symbolic link"));
  EXPECT_TRUE(fs::is_empty(folder / "victim"));
  EXPECT_FALSE(asset(tom).link);

  // A folder made open to all by someone else's doing is narrowed again.
  fs::remove(folder / private_name());
  fs::create_directory(folder / private_name());
  fs::permissions(folder / private_name(), fs::perms::all);
  ASSERT_TRUE(edit(tom));
  EXPECT_EQ(fs::status(folder / private_name()).permissions() & fs::perms::all, fs::perms::owner_all);

  // Someone else's folder of that name is not used (only root can make one here).
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((folder / private_name()).c_str(), 12345, 12345), 0);
    EXPECT_EQ(fmt_command_error(edit(jerry).error()),
              cat((folder / private_name()).string(), ": belongs to another user"));
  }
}

// The copy of an unsaved document's picture is read through the folder it
// was written in: with that folder's name exchanged for a link to another
// folder holding a picture of the same name, every reader of the link
// (its status, the list, an update, a relink, preflight) reads the copy,
// and once the copy is gone from its folder says so.
TEST_F(EditOriginal, TheCopyIsReadThroughTheFolderItWasWrittenIn) {
  test::EnvVar tmp("TMPDIR", folder.path().string());
  const std::string picture = test::pictures::png(4, 3);
  const Id tom = test::add_asset(start, "cat.png", picture, 4);
  test::place_image(start, tom, 50);
  open();
  const auto pixels = asset(tom).pixels;
  auto r = edit(tom);
  ASSERT_TRUE(r) << fmt_command_error(r.error());
  const fs::path copy = path_of(r);
  const fs::path held = folder / private_name();
  ASSERT_EQ(copy, held / "cat.png");

  const auto status = [&] {
    auto list = run_command(engine, "links.list", Value(json::Object{}));
    return list ? list->as_array().at(0).find("status")->as_string() : fmt_command_error(list.error());
  };
  const auto update = [&] {
    auto u = run_command(engine, "links.update", Value(json::Object{}));
    return u ? json::to_compact(*u) : fmt_command_error(u.error());
  };
  EXPECT_EQ(status(), "ok");

  // Another folder, another picture of that name; the held folder moved
  // aside and a link put at its name.
  fs::create_directories(folder / "theirs");
  test::write_text_file(folder / "theirs" / "cat.png", test::pictures::png(40, 30));
  fs::rename(held, folder / "moved aside");
  fs::create_directory_symlink(folder / "theirs", held);

  EXPECT_EQ(status(), "ok");
  EXPECT_EQ(update(), "{\"updated\":0}");
  EXPECT_EQ(*asset(tom).bytes, Bytes(picture.begin(), picture.end()));
  EXPECT_EQ(asset(tom).pixels, pixels);
  auto relinked =
      run_command(engine, "links.relink", test::obj({{"asset", Value(tom)}, {"path", Value(copy.string())}}));
  ASSERT_TRUE(relinked) << fmt_command_error(relinked.error());
  EXPECT_EQ(asset(tom).pixels, (std::pair<std::uint32_t, std::uint32_t>{4, 3}));

  // An edit made in the folder the copy was written in is the one seen.
  const std::string edited = test::pictures::png(8, 6);
  test::write_text_file(folder / "moved aside" / "cat.png", edited);
  EXPECT_EQ(status(), "modified");
  EXPECT_EQ(update(), "{\"updated\":1}");
  EXPECT_EQ(asset(tom).pixels, (std::pair<std::uint32_t, std::uint32_t>{8, 6}));
  EXPECT_EQ(*asset(tom).bytes, Bytes(edited.begin(), edited.end()));

  // Gone from its folder: missing, whatever the link's folder holds.
  fs::remove(folder / "moved aside" / "cat.png");
  EXPECT_EQ(status(), "missing");
  EXPECT_EQ(update(), "{\"updated\":0}");
  EXPECT_EQ(asset(tom).pixels, (std::pair<std::uint32_t, std::uint32_t>{8, 6}));
  auto gone =
      run_command(engine, "links.relink", test::obj({{"asset", Value(tom)}, {"path", Value(copy.string())}}));
  ASSERT_FALSE(gone);
  EXPECT_EQ(fmt_command_error(gone.error()),
            cat(copy.string(), ": the copy written there for editing is gone"));
  auto checked = run_command(engine, "preflight.run", Value(json::Object{}));
  ASSERT_TRUE(checked) << fmt_command_error(checked.error());
  EXPECT_NE(json::to_compact(*checked).find("Linked file not found"), std::string::npos);
}

}  // namespace
}  // namespace pm
