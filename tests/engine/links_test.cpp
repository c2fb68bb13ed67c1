// The links commands: status and resolution of every placed file, relinking
// one asset or a folder's worth, updating, embedding and finding the frames.

#include "engine/cmd/links/links.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "base/utf8.h"
#include "engine/linked_files.h"
#include "engine/runner.h"
#include "output_docs.h"
#include "output_fixtures.h"

namespace pm {
namespace {

using json::Value;
namespace fs = std::filesystem;

// A PNG's chunks, enough for its pixel size and with pixel data (not real
// pixels), with a text chunk holding a tag that makes files of one size
// differ (checksums are not looked at).
std::string linked_png_bytes(std::uint32_t w, std::uint32_t h, std::string_view tag = "a") {
  std::string b = "\x89PNG\r\n\x1a\n";
  b += std::string("\0\0\0\x0d", 4) + "IHDR";
  for (std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<char>((v >> shift) & 0xff));
  b += std::string("\x08\x06\0\0\0", 5) + "crc!";
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<char>((tag.size() >> shift) & 0xff));
  b += "tEXt" + std::string(tag) + "crc!";
  b += std::string("\0\0\0\x04IDAT", 8) + "\x78\x9czz" + "crc!";
  return b + std::string("\0\0\0\0IEND", 8) + "crc!";
}

Value u64s(std::initializer_list<Id> ids) {
  json::Array a;
  for (Id id : ids) a.push_back(Value(id));
  return Value(std::move(a));
}

struct LinksTest : ::testing::Test {
  test::TempFolder folder;
  Engine engine = engine_new();
  Document start = test::sample_document(2, 0);

  Id linked(std::string name, const std::string& bytes, std::uint32_t pixels = 3000) {
    test::write_text_file(folder / name, bytes);
    return test::add_asset(start, name, bytes, pixels, (folder / name).string());
  }
  void open() { add_document(engine, doc_slot_new(std::move(start))); }
  const Document& doc() { return *engine.active_slot()->document; }
  const Asset& asset(Id id) { return *doc().assets.at(id); }
  CommandResult run(std::string_view id, Value args = Value(json::Object{})) {
    return run_command(engine, id, std::move(args));
  }
  std::string error_of(std::string_view id, Value args) {
    auto r = run(id, std::move(args));
    return r ? "no error" : fmt_command_error(r.error());
  }
  const Value& row(const Value& list, Id asset) {
    for (const Value& r : list.as_array())
      if (r.find("asset")->as_u64() == asset) return r;
    ADD_FAILURE() << "no row for " << asset;
    return list;
  }
};

TEST_F(LinksTest, ListReportsEachStatusWithItsResolution) {
  const Id ok = linked("ok.png", linked_png_bytes(3000, 2000));
  const Id modified = linked("modified.png", linked_png_bytes(3000, 2000, "b"));
  const Id missing = linked("missing.png", linked_png_bytes(3000, 2000));
  const Id embedded = test::add_asset(start, "embedded.png", linked_png_bytes(1500, 1500), 1500);
  test::write_text_file(folder / "modified.png",
                        linked_png_bytes(3000, 2000, "c"));  // same length, one byte off
  fs::remove(folder / "missing.png");
  const Id ok_frame = test::place_image(start, ok, 720);
  const Id small_frame = test::place_image(start, ok, 360, {0, 0});
  test::place_image(start, modified, 100);
  test::place_image(start, embedded, 360);
  open();

  auto list = run("links.list");
  ASSERT_TRUE(list) << fmt_command_error(list.error());
  ASSERT_EQ(list->as_array().size(), 4u);
  struct Case {
    Id asset;
    std::string_view status;
    std::optional<double> first_ppi;
  };
  for (const Case& c : {Case{ok, "ok", 300.0}, Case{modified, "modified", 2160.0},
                        Case{missing, "missing", std::nullopt}, Case{embedded, "embedded", 300.0}}) {
    const Value& r = row(*list, c.asset);
    EXPECT_EQ(r.find("status")->as_string(), c.status) << c.asset;
    const json::Array& uses = r.find("uses")->as_array();
    if (!c.first_ppi) {
      EXPECT_TRUE(uses.empty());
      continue;
    }
    ASSERT_FALSE(uses.empty());
    EXPECT_EQ(*uses[0].find("ppi"), Value(*c.first_ppi)) << c.asset;  // a float: 300.0
    EXPECT_EQ(uses[0].find("page")->as_string(), "1");
  }
  const Value& ok_row = row(*list, ok);
  EXPECT_EQ(ok_row.find("path")->as_string(), (folder / "ok.png").string());
  EXPECT_EQ(*ok_row.find("pixels"), u64s({3000, 3000}));
  const json::Array& ok_uses = ok_row.find("uses")->as_array();
  ASSERT_EQ(ok_uses.size(), 2u);
  EXPECT_EQ(ok_uses[0].find("id")->as_u64(), ok_frame);
  EXPECT_EQ(ok_uses[1].find("id")->as_u64(), small_frame);
  EXPECT_EQ(*ok_uses[1].find("ppi"), Value(600.0));
  EXPECT_TRUE(row(*list, embedded).find("path")->is_null());
}

TEST_F(LinksTest, ResolutionFollowsTheSpreadsHorizontalAxis) {
  const Id photo = test::add_asset(start, "photo.png", linked_png_bytes(3000, 3000), 3000);
  const Id drawing = test::add_asset(start, "drawing.svg", "<svg/>");
  Asset svg = *start.assets.at(drawing);
  svg.mime = "image/svg+xml";
  start.assets[drawing] = share(std::move(svg));
  const Id plain = test::place_image(start, photo, 720);
  const Id turned = test::place_image(start, photo, 720, {0, 0});
  const Id vector = test::place_image(start, drawing, 720);
  // A quarter turn of a graphic 100 wide and 50 high, scaled by 7.2: its
  // horizontal extent on the spread is its displayed height, 360.
  Item* item = item_by_id_mut(start, turned);
  std::get<Graphic>(item->content).size = {100, 50};
  std::get<Graphic>(item->content).xf = Affine{0, 7.2, -7.2, 0, 360, 0};
  // The same graphic inside a group scaled by one half: 360 wide.
  Item inner = *item_by_id(start, plain);
  inner.id = issue_id(start);
  Item group = new_item(issue_id(start), start.layers.front().id, Shape::Group, rect_path({0, 0, 1, 1}));
  group.xf = Affine{0.5, 0, 0, 0.5, 0, 0};
  group.content = Group{{share(inner)}};
  ASSERT_TRUE(insert_item(start, SpreadList::Parent, 0, std::move(group)).has_value());
  open();

  const struct {
    Id item;
    std::optional<double> ppi;
  } cases[] = {{plain, 300.0}, {turned, 600.0}, {vector, std::nullopt}, {inner.id, 600.0}};
  for (const auto& c : cases) EXPECT_EQ(effective_ppi(doc(), c.item), c.ppi) << c.item;

  auto list = run("links.list");
  ASSERT_TRUE(list);
  const json::Array& uses = row(*list, photo).find("uses")->as_array();
  ASSERT_EQ(uses.size(), 3u);  // spreads first, the parent's group member last
  EXPECT_EQ(uses[2].find("id")->as_u64(), inner.id);
  EXPECT_TRUE(uses[2].find("page")->is_null());
}

TEST_F(LinksTest, RelinkTakesTheNewFileAndKeepsThePlacements) {
  const Id photo = linked("photo.png", linked_png_bytes(300, 300));
  const Id frame = test::place_image(start, photo, 100);
  open();
  const Graphic before = std::get<Graphic>(item_by_id(doc(), frame)->content);
  const std::string other = (folder / "other.png").string();
  test::write_text_file(other, linked_png_bytes(640, 480));

  auto r = run("links.relink", test::obj({{"asset", Value(photo)}, {"path", Value(other)}}));
  ASSERT_TRUE(r) << fmt_command_error(r.error());
  EXPECT_EQ(r->find("name")->as_string(), "other.png");
  EXPECT_EQ(asset(photo).link, other);
  EXPECT_EQ(asset(photo).name, "other.png");
  EXPECT_EQ(asset(photo).mime, "image/png");
  EXPECT_EQ(asset(photo).pixels, (std::pair<std::uint32_t, std::uint32_t>{640, 480}));
  EXPECT_EQ(std::get<Graphic>(item_by_id(doc(), frame)->content), before);
  EXPECT_EQ(engine.active_slot()->undo.size(), 1u);
}

TEST_F(LinksTest, RelinkRefusals) {
  const Id photo = linked("photo.png", linked_png_bytes(300, 300));
  open();
  const std::string text = (folder / "notes.txt").string();
  test::write_text_file(text, "just words");
  const std::string png = (folder / "photo.png").string();
  const struct {
    Value args;
    std::string message;
  } cases[] = {
      {test::obj({{"path", Value(png)}}), "invalid parameters for `links.relink`: missing asset"},
      {test::obj({{"asset", Value(-1)}, {"path", Value(png)}}),
       "invalid parameters for `links.relink`: missing asset"},
      {test::obj({{"asset", Value(photo)}}), "invalid parameters for `links.relink`: missing path"},
      {test::obj({{"asset", Value(photo)}, {"path", Value(text)}}),
       cat("invalid parameters for `links`: ", text, ": unsupported or corrupt image")},
      {test::obj({{"asset", Value(photo)}, {"path", Value(folder.path().string())}}),
       cat(folder.path().string(), ": Is a directory")},
      {test::obj({{"asset", Value(photo)}, {"path", Value("/dev/null")}}), "/dev/null: not a regular file"},
      {test::obj({{"asset", Value(424242)}, {"path", Value(png)}}),
       "invalid parameters for `links.relink`: no such graphic"},
  };
  const Shared<Document> before = engine.active_slot()->document;
  for (const auto& c : cases) EXPECT_EQ(error_of("links.relink", c.args), c.message);
  EXPECT_TRUE(same(engine.active_slot()->document, before));
}

TEST_F(LinksTest, RelinkFolderChoosesAssetsByItsArguments) {
  fs::create_directories(folder / "new");
  const Id gone = linked("gone.jpg", linked_png_bytes(10, 10));
  const Id present = linked("present.jpg", linked_png_bytes(10, 10));
  const Id inside = test::add_asset(start, "inside.jpg", linked_png_bytes(10, 10));  // embedded
  fs::remove(folder / "gone.jpg");
  for (std::string_view name : {"gone.jpg", "present.jpg", "inside.jpg", "gone.tif", "present.tif"})
    test::write_text_file(folder / "new" / name, linked_png_bytes(20, 20));
  test::write_text_file(folder / "gone.tif", linked_png_bytes(20, 20));
  open();
  const std::string dir = (folder / "new").string();
  const fs::path in_new = folder / "new";
  struct Case {
    Value args;
    std::uint64_t relinked;
    std::vector<std::string> not_found;
    std::vector<std::pair<Id, fs::path>> moved;  // asset, new link
  };
  const Case cases[] = {
      // Only the missing link, when only a folder is given.
      {test::obj({{"dir", Value(dir)}}), 1, {}, {{gone, in_new / "gone.jpg"}}},
      {test::obj({{"dir", Value(dir)}, {"missingOnly", Value(false)}}),
       3,
       {},
       {{gone, in_new / "gone.jpg"}, {present, in_new / "present.jpg"}, {inside, in_new / "inside.jpg"}}},
      {test::obj({{"dir", Value(dir)}, {"assets", Value(json::Array{})}}), 0, {}, {}},
      {test::obj({{"dir", Value(dir)}, {"assets", u64s({present, inside})}, {"missingOnly", Value(false)}}),
       2,
       {},
       {{present, in_new / "present.jpg"}, {inside, in_new / "inside.jpg"}}},
      // With an extension every asset counts; leading dots do not matter.
      {test::obj({{"extension", Value("..tif")}, {"dir", Value(dir)}}),
       2,
       {"inside.tif"},
       {{gone, in_new / "gone.tif"}, {present, in_new / "present.tif"}}},
      // An extension alone looks beside each link; the embedded asset's bare
      // name is looked for in the working folder.
      {test::obj({{"extension", Value("tif")}}),
       1,
       {"present.tif", "inside.tif"},
       {{gone, folder / "gone.tif"}}},
  };
  for (const Case& c : cases) {
    Engine fresh = engine_new();
    add_document(fresh, doc_slot_new(Document(doc())));
    auto r = run_command(fresh, "links.relinkFolder", c.args);
    ASSERT_TRUE(r) << fmt_command_error(r.error());
    EXPECT_EQ(r->find("relinked")->as_u64(), c.relinked);
    std::vector<std::string> not_found;
    for (const Value& v : r->find("notFound")->as_array()) not_found.push_back(v.as_string());
    EXPECT_EQ(not_found, c.not_found);
    for (const auto& [id, to] : c.moved)
      EXPECT_EQ(fresh.active_slot()->document->assets.at(id)->link, to.string()) << id;
    EXPECT_EQ(fresh.active_slot()->undo.size(), c.relinked ? 1u : 0u);
  }
  EXPECT_EQ(error_of("links.relinkFolder", test::obj({{"missingOnly", Value(true)}})),
            "invalid parameters for `links.relinkFolder`: give `dir` and/or `extension`");
}

TEST_F(LinksTest, RelinkFolderThatFailsHalfWayChangesNothing) {
  const Id first = linked("a.png", linked_png_bytes(10, 10));
  const Id second = linked("b.png", linked_png_bytes(10, 10));
  fs::create_directories(folder / "new");
  test::write_text_file(folder / "new" / "a.png", linked_png_bytes(20, 20));
  test::write_text_file(folder / "new" / "b.png", "not a picture at all");
  open();
  const Shared<Document> before = engine.active_slot()->document;
  const std::string dir = (folder / "new").string();
  EXPECT_EQ(error_of("links.relinkFolder", test::obj({{"dir", Value(dir)}, {"missingOnly", Value(false)}})),
            cat("invalid parameters for `links`: ", (folder / "new" / "b.png").string(),
                ": unsupported or corrupt image"));
  EXPECT_TRUE(same(engine.active_slot()->document, before));
  EXPECT_EQ(asset(first).link, (folder / "a.png").string());
  EXPECT_EQ(asset(second).link, (folder / "b.png").string());
  EXPECT_TRUE(engine.active_slot()->undo.empty());
}

TEST_F(LinksTest, UpdateEmbedAndGoTo) {
  const Id photo = linked("photo.png", linked_png_bytes(300, 300));
  const Id steady = linked("steady.png", linked_png_bytes(300, 300));
  const Id first = test::place_image(start, photo, 100);
  const Id second = test::place_image(start, photo, 100, {0, 0});
  open();

  auto nothing = run("links.update");
  ASSERT_TRUE(nothing);
  EXPECT_EQ(nothing->find("updated")->as_u64(), 0u);
  EXPECT_TRUE(engine.active_slot()->undo.empty());

  const std::string longer = linked_png_bytes(800, 600, "a longer tail");
  test::write_text_file(folder / "photo.png", longer);
  auto updated = run("links.update", test::obj({{"asset", Value(photo)}}));
  ASSERT_TRUE(updated) << fmt_command_error(updated.error());
  EXPECT_EQ(updated->find("updated")->as_u64(), 1u);
  EXPECT_EQ(std::string(asset(photo).bytes->begin(), asset(photo).bytes->end()), longer);
  EXPECT_EQ(asset(photo).pixels, (std::pair<std::uint32_t, std::uint32_t>{800, 600}));
  EXPECT_EQ(asset(photo).name, "photo.png");
  EXPECT_EQ(link_status(asset(photo)), LinkStatus::Ok);

  // A file that stopped being a picture fails the update and changes nothing.
  test::write_text_file(folder / "photo.png", "scribbles");
  const Shared<Document> before = engine.active_slot()->document;
  EXPECT_FALSE(run("links.update"));
  EXPECT_TRUE(same(engine.active_slot()->document, before));

  ASSERT_TRUE(run("links.embed", test::obj({{"asset", Value(steady)}})));
  EXPECT_EQ(link_status(asset(steady)), LinkStatus::Embedded);
  EXPECT_FALSE(asset(steady).bytes->empty());
  EXPECT_EQ(error_of("links.embed", test::obj({{"asset", Value(9999)}})),
            "invalid parameters for `links.embed`: no such graphic");

  const std::uint64_t revision = engine.active_slot()->revision;
  const std::size_t undo = engine.active_slot()->undo.size();
  auto go = run("links.goTo", test::obj({{"asset", Value(photo)}}));
  ASSERT_TRUE(go);
  EXPECT_EQ(*go->find("ids"), u64s({first, second}));
  EXPECT_EQ(engine.active_slot()->selection.items, (std::vector<Id>{first, second}));
  EXPECT_EQ(engine.active_slot()->revision, revision + 1);
  EXPECT_EQ(engine.active_slot()->undo.size(), undo);
  EXPECT_EQ(error_of("links.goTo", test::obj({{"asset", Value(steady)}})),
            "invalid parameters for `links.goTo`: the graphic isn't placed");
  EXPECT_EQ(error_of("links.goTo", Value()), "invalid parameters for `links.goTo`: missing asset");
}

// The document lies in folder/doc and the program runs in folder/work;
// folder itself holds the file a link out of the document's folder names.
TEST_F(LinksTest, RelativeLinksResolveInTheDocumentsFolderNeverTheWorkingOne) {
  fs::create_directories(folder / "doc");
  fs::create_directories(folder / "work");
  const std::string picture = linked_png_bytes(30, 20);
  test::write_text_file(folder / "cwd-only.png", picture);
  test::write_text_file(folder / "doc" / "inside.png", picture);
  test::write_text_file(folder / "work" / "inside.png", linked_png_bytes(30, 20, "b"));
  const Id escaping = test::add_asset(start, "cwd-only.png", picture, 30, "../cwd-only.png");
  const Id inside = test::add_asset(start, "inside.png", picture, 30, "inside.png");
  const Document unsaved = start;
  add_document(engine, doc_slot_new(std::move(start), folder / "doc" / "book.pressmere"));
  add_document(engine, doc_slot_new(unsaved));
  const fs::path cwd = fs::current_path();
  fs::current_path(folder / "work");
  auto status_of = [&](std::size_t doc_index) {
    set_active_document(engine, doc_index);
    std::map<Id, std::string> out;
    auto list = run("links.list");
    EXPECT_TRUE(list) << fmt_command_error(list.error());
    if (list)
      for (const Value& r : list->as_array()) out[r.find("asset")->as_u64()] = r.find("status")->as_string();
    return out;
  };
  const auto saved_status = status_of(0), unsaved_status = status_of(1);
  set_active_document(engine, 0);
  auto relinked = run("links.relinkFolder", test::obj({{"extension", Value("png")}}));
  fs::current_path(cwd);
  EXPECT_EQ(saved_status, (std::map<Id, std::string>{{escaping, "missing"}, {inside, "ok"}}));
  // Never saved: no folder to resolve in.
  EXPECT_EQ(unsaved_status, (std::map<Id, std::string>{{escaping, "missing"}, {inside, "missing"}}));
  // Relinking beside each link looks where the link resolves, not out of it.
  ASSERT_TRUE(relinked) << fmt_command_error(relinked.error());
  EXPECT_EQ(json::to_compact(*relinked), R"({"notFound":["cwd-only.png"],"relinked":1})");
  EXPECT_EQ(asset(escaping).link, "../cwd-only.png");
  EXPECT_EQ(asset(inside).link, utf8_from_path(folder / "doc" / "inside.png"));
}

// A file holding the same picture with more after its end is the same
// picture; the comparison stops where it must.
TEST_F(LinksTest, StatusOfLongerAndOtherFiles) {
  const std::string png = linked_png_bytes(30, 20, "");
  const struct {
    std::string name, file;
    std::string status;
  } cases[] = {
      {"same.png", png, "ok"},
      {"followed.png", png + "-----BEGIN PRIVATE KEY-----", "ok"},
      {"longer-start.png", "x" + png, "modified"},
      {"key.pem", png, "missing"},  // no picture's name: not even opened
      {"shorter.png", png.substr(0, 20), "modified"},
  };
  std::map<Id, std::string> expected;
  for (const auto& c : cases) {
    test::write_text_file(folder / c.name, c.file);
    expected[test::add_asset(start, c.name, png, 30, (folder / c.name).string())] = c.status;
  }
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"></svg>";
  for (const auto& [name, file, status] :
       {std::tuple<std::string, std::string, std::string>{"drawing.svg", svg + "\n-- appended", "ok"},
        {"redrawn.svg", svg + "<svg></svg>", "modified"}}) {
    test::write_text_file(folder / name, file);
    expected[test::add_asset(start, name, svg, 8, (folder / name).string())] = status;
  }
  // A large file after the picture: sparse, so the test costs no disk.
  test::write_text_file(folder / "large.png", png);
  fs::resize_file(folder / "large.png", std::uintmax_t{256} << 20);
  expected[test::add_asset(start, "large.png", png, 30, (folder / "large.png").string())] = "ok";
  open();
  auto list = run("links.list");
  ASSERT_TRUE(list) << fmt_command_error(list.error());
  std::map<Id, std::string> got;
  for (const Value& r : list->as_array()) got[r.find("asset")->as_u64()] = r.find("status")->as_string();
  EXPECT_EQ(got, expected);
}

// The list's one walk gives each asset the uses the per-asset routines
// find: pages of a spread of two, groups within groups, a parent spread.
TEST_F(LinksTest, ListGivesTheUsesOfEachAssetFromOneWalk) {
  start = test::sample_document(5, 0);
  start.sections.push_back(Section{2, 7, NumberStyle::UpperRoman, "B-", "", true});
  const Id photo = test::add_asset(start, "photo.png", linked_png_bytes(3000, 3000), 3000);
  const Id other = test::add_asset(start, "other.png", linked_png_bytes(1000, 500), 1000);
  const Id layer = start.layers.front().id;
  const auto graphic = [&](Id asset, double x, double points) {
    Item item =
        new_item(issue_id(start), layer, Shape::Rectangle, rect_path({x, 100, x + points, 100 + points}));
    Graphic g;
    g.asset = asset;
    g.size = {100, 100};
    g.xf = Affine{points / 100, 0, 0, points / 100, x, 100};
    item.content = g;
    return item;
  };
  const auto group = [&](std::vector<Item> members, Affine xf) {
    Item g = new_item(issue_id(start), layer, Shape::Group, rect_path({0, 0, 1, 1}));
    g.xf = xf;
    Group content;
    for (Item& m : members) content.items.push_back(share(std::move(m)));
    g.content = std::move(content);
    return g;
  };
  for (std::size_t spread = 0; spread < start.spreads.size(); ++spread) {
    for (const double x : {-500.0, 50.0, 650.0})
      ASSERT_TRUE(insert_item(start, SpreadList::Doc, spread, graphic(photo, x, 200)).has_value());
    Item inner = group({graphic(other, 10, 100), graphic(photo, 300, 50)}, Affine{2, 0, 0, 2, 300, 0});
    ASSERT_TRUE(insert_item(start, SpreadList::Doc, spread,
                            group({std::move(inner), graphic(other, 0, 720)}, Affine{0, 1, -1, 0, 400, 0}))
                    .has_value());
  }
  ASSERT_TRUE(
      insert_item(start, SpreadList::Parent, 0, group({graphic(photo, 0, 360)}, Affine{})).has_value());
  open();
  auto list = run("links.list");
  ASSERT_TRUE(list) << fmt_command_error(list.error());
  std::set<std::string> pages;
  for (const Id id : {photo, other}) {
    const Value expected = link_uses(doc(), asset(id), items_showing_asset(doc(), id));
    EXPECT_EQ(json::to_compact(*row(*list, id).find("uses")), json::to_compact(expected)) << id;
    for (const Value& use : expected.as_array())
      if (use.find("page")->is_string()) pages.insert(use.find("page")->as_string());
  }
  EXPECT_GE(pages.size(), 4u);  // the fixture does reach several pages and both numberings
}

// Reading a linked file for an update or a relink: what follows a picture
// is not read, a file that is no picture is refused on its first bytes, and
// a file reached outside the document's folder is named.
TEST_F(LinksTest, LoadingReadsThePictureAloneAndNamesFilesOutsideTheFolder) {
  std::ifstream probe("/proc/self/io");
  if (!probe) GTEST_SKIP() << "no count of the bytes read";
  const auto bytes_read = [] {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
      if (key == "rchar:") return value;
    return std::uint64_t{0};
  };
  constexpr std::uintmax_t kTail = std::uintmax_t{32} << 20;  // sparse: no disk used
  const std::string picture = linked_png_bytes(30, 20, "");
  const std::string held = linked_png_bytes(30, 20, "old");
  const fs::path docs = folder / "doc", elsewhere = folder / "elsewhere";
  fs::create_directories(docs);
  fs::create_directories(elsewhere);
  test::write_text_file(docs / "tail.png", picture);
  fs::resize_file(docs / "tail.png", picture.size() + kTail);
  test::write_text_file(elsewhere / "passwd", "root:x:0:0:root:/root:/bin/sh\n");
  fs::resize_file(elsewhere / "passwd", kTail);
  fs::create_symlink(elsewhere / "passwd", docs / "secret.png");
  fs::create_symlink("/proc/self/environ", docs / "environ.png");
  test::write_text_file(elsewhere / "far.png", picture);
  fs::create_symlink(elsewhere / "far.png", docs / "far.png");
  const std::string unsupported = ": unsupported or corrupt image";
  const struct {
    std::string name;
    bool taken;
    bool outside;
  } cases[] = {
      {"tail.png", true, false},
      {"secret.png", false, false},
      {"environ.png", false, false},
      {"far.png", true, true},
  };
  for (const auto& c : cases)
    for (const std::string_view command : {"links.update", "links.relink"}) {
      SCOPED_TRACE(cat(c.name, " ", command));
      Document one = test::sample_document(1, 0);
      const Id id = test::add_asset(one, c.name, held, 30, c.name);
      Engine fresh = engine_new();
      add_document(fresh, doc_slot_new(std::move(one), docs / "book.pressmere"));
      const std::string path = utf8_from_path(docs / c.name);
      Value args = test::obj({{"asset", Value(id)}});
      if (command == "links.relink") args = test::obj({{"asset", Value(id)}, {"path", Value(path)}});
      const std::uint64_t before = bytes_read();
      auto r = run_command(fresh, command, args);
      EXPECT_LT(bytes_read() - before, std::uint64_t{4} << 20);
      const Asset& now = *fresh.active_slot()->document->assets.at(id);
      if (!c.taken) {
        ASSERT_FALSE(r);
        EXPECT_EQ(fmt_command_error(r.error()), cat("invalid parameters for `links`: ", path, unsupported));
        EXPECT_EQ(std::string(now.bytes->begin(), now.bytes->end()), held);
        continue;
      }
      ASSERT_TRUE(r) << fmt_command_error(r.error());
      EXPECT_EQ(std::string(now.bytes->begin(), now.bytes->end()), picture);
      const Value* warnings = r->find("warnings");
      // The bytes after the picture's end are left out, and said.
      if (c.name == "tail.png") {
        ASSERT_TRUE(warnings);
        EXPECT_EQ(
            json::to_compact(*warnings),
            json::to_compact(Value(json::Array{Value(picture_tail_warning(path, picture.size(), kTail))})));
        continue;
      }
      EXPECT_EQ(warnings != nullptr, c.outside);
      if (!c.outside) continue;
      ASSERT_TRUE(warnings);
      EXPECT_EQ(json::to_compact(*warnings),
                json::to_compact(Value(json::Array{Value(outside_link_warning(path))})));
      const std::string marked = command == "links.relink" ? path : c.name;
      EXPECT_EQ(fresh.active_slot()->outside_links, std::vector<std::string>{marked});
    }
}

// A folder given by a relative path is sought in the document's folder, as
// a relative link is, and never in the working folder.
TEST_F(LinksTest, RelinkFolderSeeksARelativeFolderInTheDocumentsOne) {
  const fs::path docs = folder / "doc", work = folder / "work";
  for (const fs::path& place : {docs / "new", work / "new", folder / "new"}) {
    fs::create_directories(place);
    test::write_text_file(place / "gone.png", linked_png_bytes(20, 20, place.string()));
  }
  const Id gone = test::add_asset(start, "gone.png", linked_png_bytes(10, 10), 10, "gone.png");
  const Document unsaved = start;
  add_document(engine, doc_slot_new(std::move(start), docs / "book.pressmere"));
  const std::string refused = "invalid parameters for `links.relinkFolder`: ";
  const struct {
    std::string dir;
    bool saved;
    std::string outcome;  // the new link, or the error
  } cases[] = {
      {"new", true, utf8_from_path(docs / "new" / "gone.png")},
      {"../new", true, refused + "a relative `dir` must stay in the document's folder"},
      {"", true, refused + "`dir` is empty"},
      {"new", false, refused + "a relative `dir` needs a saved document"},
  };
  const fs::path cwd = fs::current_path();
  fs::current_path(work);
  for (const auto& c : cases) {
    SCOPED_TRACE(cat(c.dir, c.saved ? " saved" : " unsaved"));
    Engine fresh = engine_new();
    add_document(fresh,
                 c.saved ? doc_slot_new(Document(doc()), docs / "book.pressmere") : doc_slot_new(unsaved));
    auto r = run_command(fresh, "links.relinkFolder", test::obj({{"dir", Value(c.dir)}}));
    if (r)
      EXPECT_EQ(fresh.active_slot()->document->assets.at(gone)->link, c.outcome);
    else
      EXPECT_EQ(fmt_command_error(r.error()), c.outcome);
  }
  fs::current_path(cwd);
}

TEST(LinksRegistry, TitlesMenusAndFlags) {
  const struct {
    std::string_view id, title;
    bool in_links_menu, changes_state, edits_document;
  } cases[] = {
      {"links.list", "Links", false, false, false},
      {"links.relink", "Relink…", true, true, true},
      {"links.relinkFolder", "Relink to Folder…", true, true, true},
      {"links.update", "Update Link", true, true, true},
      {"links.embed", "Embed Link", true, true, true},
      {"links.editTarget", "Edit Original", false, true, true},
      {"links.goTo", "Go To Link", true, true, false},
  };
  const std::vector<CommandSpec> family = register_links_commands();
  ASSERT_EQ(family.size(), std::size(cases));
  Engine engine = engine_new();
  for (std::size_t i = 0; i < family.size(); ++i) {
    const CommandSpec& spec = family[i];
    EXPECT_EQ(spec.id, cases[i].id);
    EXPECT_EQ(spec.title, cases[i].title);
    EXPECT_EQ(spec.menu.size(), cases[i].in_links_menu ? 2u : 0u) << spec.id;
    if (cases[i].in_links_menu) {
      EXPECT_EQ(spec.menu[0], "Window");
      EXPECT_EQ(spec.menu[1], "Links");
    }
    EXPECT_EQ(spec.changes_state, cases[i].changes_state) << spec.id;
    EXPECT_EQ(spec.edits_document, cases[i].edits_document) << spec.id;
    EXPECT_FALSE(spec.shortcut);
    EXPECT_EQ(spec.available(engine).error().message, "no document open");
  }
}

TEST(PackageLinks, OnlyReadablePicturesAreTaken) {
  test::TempFolder folder;
  test::write_text_file(folder / "photo.png", linked_png_bytes(5, 5));
  test::write_text_file(folder / "secret.txt", "password=hunter2");
  fs::create_directories(folder / "sub");
  ::mkfifo((folder / "pipe").c_str(), 0600);
  EXPECT_TRUE(read_linked_picture(folder / "photo.png"));
  for (std::string_view name : {"secret.txt", "sub", "pipe", "absent.png"})
    EXPECT_FALSE(read_linked_picture(folder / name)) << name;
}

}  // namespace
}  // namespace pm
