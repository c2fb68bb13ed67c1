// Placing files: graphics, PDF pages, media, plain text and layout pages;
// the place cursor; the style report.

#include "engine/cmd/file/place.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/presets.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "format/project.h"
#include "geom/path.h"
#include "images/pixmap.h"
#include "support/classic_pdf.h"
#include "support/corpus.h"

namespace pm {
namespace {

using test::obj;

std::string png_bytes(std::uint32_t w, std::uint32_t h) {
  Pixmap pixmap;
  pixmap.width = w;
  pixmap.height = h;
  pixmap.pixels = std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 255);
  const auto bytes = encode_png(pixmap);
  return std::string(bytes.begin(), bytes.end());
}

// A PDF of `pages` pages of 200 × 100 points, the last one 300 × 150.
std::string pdf_bytes(int pages) {
  std::vector<std::string> objects = {"<</Type/Catalog/Pages 2 0 R>>"};
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  objects.push_back("<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(pages) + ">>");
  for (int i = 0; i < pages; ++i)
    objects.push_back(i + 1 == pages && i > 0 ? "<</Type/Page/Parent 2 0 R/MediaBox[0 0 300 150]>>"
                                              : "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 100]"
                                                "/TrimBox[10 10 110 60]>>");
  return test::classic_pdf(objects);
}

// Single Letter-wide pages with 36-point margins.
Document letter_document(std::uint64_t pages = 1, bool facing = false) {
  NewDocumentOptions options;
  options.title = "Doc";
  options.width = 612;
  options.height = 792;
  options.pages = pages;
  options.margins = {36, 36, 36, 36};
  options.facingPages = facing;
  return document_new(options);
}

CommandResult fake_group(Engine&, json::Value) { return json::Value(obj({{"id", 4242u}})); }

const std::vector<CommandSpec>& commands() {
  static const std::vector<CommandSpec> table = {
      place_styles_command(),
      place_load_command(),
      place_drop_command(),
      file_place_command(),
      {std::nullopt, "object.group", "Group", {}, "{ids?}", always_available, fake_group, true, true}};
  return table;
}

json::Value b64(const std::string& bytes, const std::string& name) {
  return obj({{"base64", base64_encode(bytes)}, {"name", name}});
}

json::Value with(json::Value args, std::initializer_list<std::pair<const char*, json::Value>> more) {
  for (const auto& [k, v] : more) args = json_object_with(args, k, v);
  return args;
}

const Document& place_doc_of(const Engine& engine) { return *engine.active_slot()->document; }

const Item& item_of(const Engine& engine, const json::Value& result) {
  const Shared<Item> item = item_by_id(place_doc_of(engine), result.find("id")->as_u64());
  EXPECT_NE(item, nullptr);
  return *item;
}

Rect frame_rect(const Item& item) { return path_bounds(item.path).value_or(Rect{}); }

std::string error_text(const CommandResult& r) {
  return r ? std::string("(success)") : fmt_command_error(r.error());
}

// An empty frame, a text frame and a group of two rectangles on the first
// spread; (empty, text, group) ids.
std::array<Id, 3> add_targets(Document& doc) {
  const Id layer = doc.layers.front().id;
  const Id empty = issue_id(doc);
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0,
                          new_item(empty, layer, Shape::Rectangle, rect_path({100, 100, 300, 200})))
                  .has_value());
  auto text =
      new_text_frame(doc, SpreadList::Doc, 0, {100, 300, 300, 400}, layer, "words", para_format_default());
  EXPECT_TRUE(text.has_value());
  Item group = new_item(issue_id(doc), layer, Shape::Group, {});
  Group members;
  members.items.push_back(share(new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({0, 0, 10, 10}))));
  group.content = members;
  const Id group_id = group.id;
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(group)).has_value());
  return {empty, text->first, group_id};
}

TEST(FilePlace, NewGraphicFramesTakeTheMarginCornerAndAtMostSixTenthsOfThePage) {
  struct Case {
    std::uint32_t w, h;
    json::Value extra;
    Rect frame;
    Affine xf;
  };
  const Case cases[] = {
      {1200, 800, obj({}), {36, 36, 36 + 367.2, 36 + 244.8}, {0.306, 0, 0, 0.306, 36, 36}},
      {100, 50, obj({}), {36, 36, 136, 86}, {1, 0, 0, 1, 36, 36}},
      {1200,
       800,
       obj({{"width", 300}, {"x", 10}, {"y", 20}}),
       {10, 20, 310, 220},
       {0.25, 0, 0, 0.25, 10, 20}},
  };
  for (const Case& c : cases) {
    Engine engine = test::engine_with(commands(), letter_document());
    json::Value args = b64(png_bytes(c.w, c.h), "pic.png");
    for (const auto& [k, v] : c.extra.as_object()) args = json_object_with(args, k, v);
    const Id next = place_doc_of(engine).nextId;
    auto r = run_command(engine, "file.place", args);
    ASSERT_TRUE(r) << error_text(r);
    EXPECT_EQ(r->find("asset")->as_u64(), next + 1);
    EXPECT_EQ(r->find("id")->as_u64(), next + 2);
    const Item& item = item_of(engine, *r);
    const Rect box = frame_rect(item);
    EXPECT_NEAR(box.x0, c.frame.x0, 1e-9);
    EXPECT_NEAR(box.y0, c.frame.y0, 1e-9);
    EXPECT_NEAR(box.x1, c.frame.x1, 1e-9);
    EXPECT_NEAR(box.y1, c.frame.y1, 1e-9);
    const auto& g = std::get<Graphic>(item.content);
    EXPECT_NEAR(g.xf.a, c.xf.a, 1e-9);
    EXPECT_NEAR(g.xf.e, c.xf.e, 1e-9);
    EXPECT_NEAR(g.xf.f, c.xf.f, 1e-9);
    EXPECT_EQ(g.size, (std::pair<double, double>{c.w, c.h}));
    EXPECT_EQ(g.autoFit, Fitting::None);
    EXPECT_EQ(item.objectStyle, place_doc_of(engine).styles->defaultGraphicFrame);
    const Asset& asset = *place_doc_of(engine).assets.at(g.asset);
    EXPECT_EQ(asset.name, "pic.png");
    EXPECT_EQ(asset.mime, "image/png");
    EXPECT_EQ(asset.link, std::nullopt);
    EXPECT_EQ(engine.active_slot()->selection.items, std::vector<Id>{item.id});
    EXPECT_EQ(engine.active_slot()->undo.size(), 1u);
  }
}

TEST(FilePlace, PathSourcesKeepTheirLinkAndTwoPlacementsStoreTwoAssets) {
  const auto dir = std::filesystem::temp_directory_path() / "pm_place_test";
  std::filesystem::create_directories(dir);
  const auto file = dir / "photo.png";
  std::ofstream(file, std::ios::binary) << png_bytes(30, 20);
  Engine engine = test::engine_with(commands(), letter_document());
  const std::string path = file.string();
  auto first = run_command(engine, "file.place", obj({{"path", path}}));
  auto second = run_command(engine, "file.place", obj({{"path", path}}));
  ASSERT_TRUE(first && second);
  const auto& assets = place_doc_of(engine).assets;
  const Asset& a = *assets.at(first->find("asset")->as_u64());
  const Asset& b = *assets.at(second->find("asset")->as_u64());
  EXPECT_NE(a.id, b.id);
  EXPECT_EQ(*a.bytes, *b.bytes);
  EXPECT_EQ(a.name, "photo.png");
  EXPECT_EQ(a.link, path);

  auto missing = run_command(engine, "file.place", obj({{"path", (dir / "gone.png").string()}}));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, CommandError::Kind::Message);
  EXPECT_EQ(fmt_command_error(missing.error()).rfind((dir / "gone.png").string() + ": ", 0), 0u);
  std::filesystem::remove_all(dir);
}

TEST(FilePlace, PdfPagesAndCropBoxes) {
  Engine engine = test::engine_with(commands(), letter_document());
  const std::string pdf = pdf_bytes(3);
  for (std::uint64_t page : {0u, 4u}) {
    auto r = run_command(engine, "file.place", with(b64(pdf, "doc.pdf"), {{"pdfPage", page}}));
    ASSERT_FALSE(r);
    EXPECT_EQ(fmt_command_error(r.error()), "invalid parameters for `file.place`: the PDF has 3 page(s)");
  }
  auto third = run_command(engine, "file.place", with(b64(pdf, "doc.pdf"), {{"pdfPage", 3u}}));
  ASSERT_TRUE(third) << error_text(third);
  const Item& item = item_of(engine, *third);
  const Asset& asset = *place_doc_of(engine).assets.at(third->find("asset")->as_u64());
  EXPECT_EQ(asset.page, 2u);
  EXPECT_EQ(asset.mime, "application/pdf");
  EXPECT_EQ(asset.pixels, (std::pair<std::uint32_t, std::uint32_t>{300, 150}));
  EXPECT_EQ(std::get<Graphic>(item.content).size, (std::pair<double, double>{300, 150}));

  // The trim box (10..110 × 40..90 from the top) becomes the frame of a new
  // graphic, the placed one no longer being selected.
  engine.active_slot()->selection.items.clear();
  auto trimmed = run_command(engine, "file.place", with(b64(pdf, "doc.pdf"), {{"pdfCrop", "trim"}}));
  ASSERT_TRUE(trimmed) << error_text(trimmed);
  const Item& t = item_of(engine, *trimmed);
  const Rect box = frame_rect(t);
  EXPECT_NEAR(box.width(), 100, 1e-9);
  EXPECT_NEAR(box.height(), 50, 1e-9);
  const auto& g = std::get<Graphic>(t.content);
  EXPECT_NEAR(g.xf.e, 36 - 10, 1e-9);
  EXPECT_NEAR(g.xf.f, 36 - 40, 1e-9);

  auto bad = run_command(engine, "file.place", with(b64(pdf, "doc.pdf"), {{"pdfCrop", "Trim"}}));
  ASSERT_FALSE(bad);
  EXPECT_EQ(fmt_command_error(bad.error()),
            "invalid parameters for `file.place`: unknown pdfCrop `Trim` (crop, trim, bleed, art, media)");
  // pdfPage and pdfCrop mean nothing to a PNG.
  EXPECT_TRUE(run_command(engine, "file.place",
                          with(b64(png_bytes(4, 4), "p.png"), {{"pdfPage", 9u}, {"pdfCrop", "Trim"}})));
}

TEST(FilePlace, RefusalsLeaveTheDocumentAsItWas) {
  struct Case {
    json::Value args;
    std::string error;
  };
  const Case cases[] = {
      {b64("%!PS-Adobe-3.0 EPSF-3.0\n%%EndComments\n", "notes.txt"),
       "invalid parameters for `file.place`: the EPS has no bounding box"},
      {b64("plain", "a.kvbe"), "invalid parameters for `file.place`: unsupported or corrupt image"},
      // Not an image: a source for the merge, which the answer says where to choose.
      {b64("Name,City\nAda,Paris\n", "People.CSV"),
       "invalid parameters for `file.place`: a CSV file is a data-merge source, not a file to place: "
       "choose it in Window \u203a Utilities \u203a Data Merge"},
      {with(b64(png_bytes(4, 4), "p.png"), {{"spread", 7u}}),
       "invalid parameters for `file.place`: no such spread"},
      {with(b64(png_bytes(4, 4), "p.png"), {{"frame", 999u}}), "no such item 999"},
      {b64("text", "story.docx"),
       "invalid parameters for `file.place`: can't read the file: Not a zip archive"},
  };
  for (const Case& c : cases) {
    Engine engine = test::engine_with(commands(), letter_document());
    const Shared<Document> before = engine.active_slot()->document;
    auto r = run_command(engine, "file.place", c.args);
    ASSERT_FALSE(r);
    EXPECT_EQ(fmt_command_error(r.error()), c.error);
    EXPECT_TRUE(same(engine.active_slot()->document, before));
    EXPECT_EQ(engine.active_slot()->revision, 1u);
  }
}

TEST(FilePlace, WithoutAFileItAsksTheInterfaceForOne) {
  Engine engine = test::engine_with(commands(), letter_document());
  auto r = run_command(engine, "file.place", obj({}));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->is_null());
  ASSERT_EQ(engine.requests.size(), 1u);
  const auto* request = std::get_if<FileRequest>(&engine.requests.front());
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->purpose, "place");
  EXPECT_EQ(engine.active_slot()->revision, 1u);
  auto styles = run_command(engine, "place.styles", obj({}));
  ASSERT_FALSE(styles);
  EXPECT_EQ(fmt_command_error(styles.error()), "invalid parameters for `place`: missing `path` or `base64`");
}

TEST(FilePlace, FillsOnlyEmptyOrGraphicFrames) {
  Document doc = letter_document();
  const auto [empty, text, group] = add_targets(doc);
  Engine engine = test::engine_with(commands(), doc);
  const std::string square = png_bytes(400, 400);

  // A 200 × 100 frame takes a 400 × 400 image at 0.5, overflowing it above and below.
  auto r = run_command(engine, "file.place", with(b64(square, "sq.png"), {{"frame", empty}}));
  ASSERT_TRUE(r) << error_text(r);
  EXPECT_EQ(r->find("id")->as_u64(), empty);
  const auto& g = std::get<Graphic>(item_of(engine, *r).content);
  EXPECT_EQ((std::array<double, 6>{g.xf.a, g.xf.b, g.xf.c, g.xf.d, g.xf.e, g.xf.f}),
            (std::array<double, 6>{0.5, 0, 0, 0.5, 100, 50}));
  EXPECT_EQ(g.autoFit, Fitting::FillProportionally);

  for (const auto& [id, what] : {std::pair{text, "a text frame"}, std::pair{group, "a group"}}) {
    const Shared<Document> before = engine.active_slot()->document;
    auto refused = run_command(engine, "file.place", with(b64(square, "sq.png"), {{"frame", id}}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(fmt_command_error(refused.error()),
              cat("invalid parameters for `file.place`: item ", id, " is ", what,
                  ": only an empty or a graphic frame can take a graphic"));
    EXPECT_TRUE(same(engine.active_slot()->document, before));
  }

  // A selected text frame is passed over: the image gets a frame of its own.
  engine.active_slot()->selection.items = {text};
  auto fresh = run_command(engine, "file.place", b64(square, "sq.png"));
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh->find("id")->as_u64(), text);
}

TEST(FilePlace, VideoAndSoundGetMediaFrames) {
  struct Case {
    const char* name;
    const char* mime;
    double w, h;
    std::string bytes;
  };
  for (const Case& c : {Case{"clip.MOV", "video/quicktime", 320, 180,
                             std::string("\0\0\0\x14"
                                         "ftypqt  ",
                                         12)},
                        Case{"voice.mp3", "audio/mpeg", 200, 48, "ID3\x04 sound"}}) {
    Engine engine = test::engine_with(commands(), letter_document());
    auto r = run_command(engine, "file.place", b64(c.bytes, c.name));
    ASSERT_TRUE(r) << error_text(r);
    EXPECT_EQ(r->find("media")->as_bool(), true);
    const Item& item = item_of(engine, *r);
    const Rect box = frame_rect(item);
    EXPECT_EQ(box, (Rect{36, 36, 36 + c.w, 36 + c.h}));
    ASSERT_TRUE(item.media);
    EXPECT_TRUE(item.media->controls);
    EXPECT_FALSE(item.media->playOnPageLoad);
    const Asset& asset = *place_doc_of(engine).assets.at(r->find("asset")->as_u64());
    EXPECT_EQ(asset.mime, c.mime);
    EXPECT_EQ(asset.pixels, std::nullopt);
  }
}

TEST(FilePlace, BytesThatAreNoVideoOrSoundAreRefusedWhateverTheirName) {
  Engine engine = test::engine_with(commands(), letter_document());
  const Shared<Document> before = engine.active_slot()->document;
  auto r = run_command(engine, "file.place", b64("-----BEGIN OPENSSH PRIVATE KEY-----", ".bashrc.mp4"));
  ASSERT_FALSE(r);
  EXPECT_EQ(error_text(r),
            "invalid parameters for `file.place`: .bashrc.mp4 is not a video file of its kind (video/mp4)");
  EXPECT_FALSE(run_command(engine, "file.place", b64("OggS", "song.mp3")));
  EXPECT_TRUE(same(engine.active_slot()->document, before));
}

TEST(FilePlace, AGraphicWhoseDrawingNeverEndsIsPlacedWithoutDrawingIt) {
  // A million turbulence octaves: minutes to draw, but placing only
  // measures the file, so the frame comes at once at the file's size.
  const std::string noise =
      "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='80'><filter id='t' x='0' y='0' "
      "width='1' height='1'><feTurbulence baseFrequency='0.05' numOctaves='1000000'/></filter>"
      "<rect width='120' height='80' filter='url(#t)'/></svg>";
  Engine engine = test::engine_with(commands(), letter_document());
  auto r = run_command(engine, "file.place", b64(noise, "noise.svg"));
  ASSERT_TRUE(r) << error_text(r);
  EXPECT_EQ(frame_rect(item_of(engine, *r)), (Rect{36, 36, 36 + 90, 36 + 60}));
}

TEST(FilePlace, PlainTextGoesIntoANewFrameOnTheMarginBoxOrTheSelectedTextFrame) {
  Document doc = letter_document(2);
  const auto targets = add_targets(doc);
  Engine engine = test::engine_with(commands(), doc);
  auto r = run_command(engine, "file.place", with(b64("one\r\ntwo", "Notes.TXT"), {{"page", 2u}}));
  ASSERT_TRUE(r) << error_text(r);
  const Shared<Story> story = story_by_id(place_doc_of(engine), r->find("story")->as_u64());
  ASSERT_NE(story, nullptr);
  EXPECT_EQ(story->text, "one\ntwo");
  const Id frame = engine.active_slot()->selection.items.at(0);
  EXPECT_EQ(frame_rect(*item_by_id(place_doc_of(engine), frame)), (Rect{36, 36, 576, 756}));
  EXPECT_EQ(place_doc_of(engine).spreads[1]->items.back()->id, frame);

  engine.active_slot()->selection.items = {targets[1]};
  auto into = run_command(engine, "file.place", b64(" more", "more.txt"));
  ASSERT_TRUE(into) << error_text(into);
  // The file's text replaces the whole story of the frame.
  EXPECT_EQ(story_by_id(place_doc_of(engine), into->find("story")->as_u64())->text, " more");
}

TEST(PlaceStyles, PlainTextBringsNoStylesAndOtherFilesAreRefused) {
  Engine engine = test::engine_with(commands(), letter_document());
  auto r = run_command(engine, "place.styles", b64("hello", "a.txt"));
  ASSERT_TRUE(r) << error_text(r);
  EXPECT_EQ(*r,
            json::Value(obj(
                {{"character", json::Array{}}, {"conflicts", json::Array{}}, {"paragraph", json::Array{}}})));
  auto doc = run_command(engine, "place.styles", b64("x", "notes.doc"));
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().kind, CommandError::Kind::InvalidParams);
  EXPECT_EQ(doc.error().id, "place.styles");
}

TEST(PlaceCursor, LoadThenClickDragOrFill) {
  Document doc = letter_document();
  const Id empty = add_targets(doc)[0];
  struct Case {
    json::Value drop;
    Rect frame;
    double scale;
  };
  const Case cases[] = {
      {obj({{"x", 100}, {"y", 100}}), {100, 100, 740, 580}, 1},
      {obj({{"rect", json::Array{100, 100, 420, 500}}}), {100, 100, 420, 340}, 0.5},
      {obj({{"x", 5}, {"y", 6}, {"rect", json::Array{100, 100, 101, 400}}}), {5, 6, 645, 486}, 1},
      {obj({{"rect", json::Array{420, 500, 100, 100}}}), {0, 0, 640, 480}, 1},
      {obj({{"frame", empty}}), {100, 100, 300, 200}, 0.3125},
  };
  for (const Case& c : cases) {
    Engine engine = test::engine_with(commands(), doc);
    const Id next = place_doc_of(engine).nextId;
    auto loaded = run_command(engine, "place.load", b64(png_bytes(640, 480), "gun.png"));
    ASSERT_TRUE(loaded) << error_text(loaded);
    EXPECT_EQ(
        *loaded,
        json::Value(obj({{"asset", next + 1}, {"height", 480u}, {"name", "gun.png"}, {"width", 640u}})));
    EXPECT_TRUE(engine.active_slot()->selection.items.empty());
    EXPECT_EQ(engine.tool->id(), "placeGun");
    auto dropped = run_command(engine, "place.drop", c.drop);
    ASSERT_TRUE(dropped) << error_text(dropped);
    EXPECT_EQ(engine.tool->id(), "selection");
    const Item& item = item_of(engine, *dropped);
    EXPECT_EQ(frame_rect(item), c.frame);
    const auto& g = std::get<Graphic>(item.content);
    EXPECT_EQ(g.asset, next + 1);
    EXPECT_NEAR(g.xf.a, c.scale, 1e-12);
    EXPECT_FALSE(engine.place_cursor);
    auto again = run_command(engine, "place.drop", c.drop);
    ASSERT_FALSE(again);
    EXPECT_EQ(fmt_command_error(again.error()),
              "invalid parameters for `place.drop`: nothing loaded in the place cursor");
  }
}

TEST(PlaceCursor, RefusesADropOutsideItsDocumentAndKeepsItsLoadOnFailure) {
  Engine engine = test::engine_with(commands(), letter_document());
  ASSERT_TRUE(run_command(engine, "place.load", b64(png_bytes(10, 10), "a.png")));
  auto missing = run_command(engine, "place.drop", obj({{"frame", 999u}}));
  ASSERT_FALSE(missing);
  EXPECT_EQ(fmt_command_error(missing.error()), "no such item 999");
  ASSERT_TRUE(engine.place_cursor);
  EXPECT_EQ(engine.tool->id(), "placeGun");  // a failed drop keeps the gun

  add_document(engine, doc_slot_new(letter_document()));
  auto elsewhere = run_command(engine, "place.drop", obj({{"x", 1}, {"y", 1}}));
  ASSERT_FALSE(elsewhere);
  EXPECT_EQ(fmt_command_error(elsewhere.error()),
            "invalid parameters for `place.drop`: the place cursor was loaded in another document");
  EXPECT_EQ(engine.active_slot()->revision, 1u);

  set_active_document(engine, 0);
  DocSlot& slot = *engine.active_slot();
  Document without = clone_document(*slot.document);
  without.assets.clear();
  slot.document = share(std::move(without));  // as after undoing the load
  auto gone = run_command(engine, "place.drop", obj({{"x", 1}, {"y", 1}}));
  ASSERT_FALSE(gone);
  EXPECT_EQ(fmt_command_error(gone.error()),
            "invalid parameters for `place.drop`: the loaded graphic is no longer in this document");
  ASSERT_TRUE(engine.place_cursor);

  auto corrupt = run_command(engine, "place.load", b64("not an image", "x.png"));
  ASSERT_FALSE(corrupt);
  EXPECT_EQ(fmt_command_error(corrupt.error()),
            "invalid parameters for `place.load`: unsupported or corrupt image");
}

TEST(PlaceStyles, ConflictsCompareEachKindOnlyWithItsOwnKind) {
  auto para = [](std::string name) {
    ParagraphStyle s;
    s.name = std::move(name);
    return s;
  };
  auto chars = [](std::string name) {
    CharacterStyle s;
    s.name = std::move(name);
    return s;
  };
  Styles styles;
  styles.paragraph = {para("Heading 1"), para("Body")};
  styles.character = {chars("Quote")};
  // Quote collides only with a style of the other kind; a repeated name
  // that collides is listed each time.
  auto imported = [](std::string name) { return ImportedStyle{std::move(name), {}, {}, {}}; };
  EXPECT_EQ(style_conflicts({imported("Heading 1"), imported("Quote"), imported("Heading 1")},
                            {imported("Strong"), imported("Quote")}, styles),
            (std::vector<std::string>{"Heading 1", "Heading 1", "Quote"}));
  EXPECT_TRUE(style_conflicts({imported("heading 1")}, {}, styles).empty());  // names compare exactly

  Engine engine = test::engine_with(commands(), letter_document());
  auto docx = run_command(engine, "place.styles", b64("PK", "Story.docx"));
  ASSERT_FALSE(docx);
  EXPECT_EQ(docx.error().kind, CommandError::Kind::InvalidParams);
}

// A layout of three facing pages (page 1 alone, then 2 and 3 together):
// one frame on page 1; on page 2 a frame straddling into page 3 whose centre
// lies on page 2, a graphic and a hidden frame; nothing visible on page 3.
std::string layout_bytes(const std::string& image) {
  Document doc = letter_document(3, true);
  const Id layer = doc.layers.front().id;
  auto add = [&](std::size_t spread, Rect r, bool hidden = false) {
    Item item = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path(r));
    item.hidden = hidden;
    const Id id = item.id;
    EXPECT_TRUE(insert_item(doc, SpreadList::Doc, spread, std::move(item)).has_value());
    return id;
  };
  const double p1 = doc.spreads[0]->pages[0].x;
  add(0, {p1 + 50, 50, p1 + 100, 100});
  const double p2 = doc.spreads[1]->pages[0].x;
  add(1, {p2 + 400, 60, p2 + 700, 100});
  const Id pic = add(1, {p2 + 10, 10, p2 + 110, 110});
  add(1, {p2 + 650, 10, p2 + 700, 20}, true);
  Asset asset;
  asset.id = 1;  // an id the target document already uses for another file
  asset.name = "theirs.png";
  asset.mime = "image/png";
  asset.bytes = share(Bytes(image.begin(), image.end()));
  doc.assets.insert_or_assign(1, share(std::move(asset)));
  Graphic g;
  g.asset = 1;
  g.size = {2, 2};
  item_by_id_mut(doc, pic)->content = g;
  doc.swatches.push_back(doc.swatches.back());
  doc.swatches.back().name = "Layout Blue";
  return *write_project(doc);
}

TEST(FilePlace, LayoutPagesBringTheirObjectsAndFiles) {
  const std::string theirs = png_bytes(2, 2);
  const std::string layout = layout_bytes(theirs);

  Engine engine = test::engine_with(commands(), letter_document());
  {
    // The target's own asset 1 is another file.
    Document& doc = const_cast<Document&>(place_doc_of(engine));
    Document work = clone_document(doc);
    Asset mine;
    mine.id = 1;
    mine.name = "mine.png";
    mine.mime = "image/png";
    mine.bytes = share(Bytes{1, 2, 3});
    work.assets.insert_or_assign(1, share(std::move(mine)));
    work.nextId = std::max<Id>(work.nextId, 1);
    engine.active_slot()->document = share(std::move(work));
  }
  auto one = run_command(engine, "file.place", with(b64(layout, "book.pressmere"), {{"x", 100}, {"y", 50}}));
  ASSERT_TRUE(one) << error_text(one);
  EXPECT_EQ(one->find("items")->as_u64(), 1u);
  EXPECT_EQ(item_bounds(item_of(engine, *one)), (Rect{150, 100, 200, 150}));

  auto two = run_command(engine, "file.place", with(b64(layout, "book.pressmere"), {{"layoutPage", 2u}}));
  ASSERT_TRUE(two) << error_text(two);
  EXPECT_EQ(*two, json::Value(obj({{"id", 4242u}, {"items", 2u}})));
  const Document& doc = place_doc_of(engine);
  EXPECT_EQ(doc.assets.at(1)->name, "mine.png");
  bool shows_theirs = false;
  for (Id id : engine.active_slot()->selection.items)
    if (const auto* g = std::get_if<Graphic>(&item_by_id(doc, id)->content)) {
      EXPECT_NE(g->asset, 1u);
      shows_theirs = *doc.assets.at(g->asset)->bytes == Bytes(theirs.begin(), theirs.end());
    }
  EXPECT_TRUE(shows_theirs);
  EXPECT_EQ(doc.swatches.back().name, "Layout Blue");

  struct Bad {
    json::Value page;
    std::string error;
  };
  for (const Bad& b : {Bad{0u, "invalid parameters for `file.place`: the document has 3 page(s)"},
                       Bad{4u, "invalid parameters for `file.place`: the document has 3 page(s)"},
                       Bad{3u, "invalid parameters for `file.place`: page 3 has no objects"}}) {
    auto r = run_command(engine, "file.place", with(b64(layout, "book.pressmere"), {{"layoutPage", b.page}}));
    ASSERT_FALSE(r);
    EXPECT_EQ(fmt_command_error(r.error()), b.error);
  }
  // A ".kvbe" file in a ZIP is taken for a project.
  auto kvbe = run_command(engine, "file.place", b64("PK not a project", "old.kvbe"));
  ASSERT_FALSE(kvbe);
  EXPECT_EQ(fmt_command_error(kvbe.error()).rfind("not a Pressmere document: ", 0), 0u) << error_text(kvbe);
}

// Two frames on the single page of a layout; the second shows an image
// under an id far above the target's counter.
std::string two_object_layout(const std::string& image) {
  Document doc = letter_document();
  const Id layer = doc.layers.front().id;
  const Id a = issue_id(doc);
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0,
                          new_item(a, layer, Shape::Rectangle, rect_path({50, 50, 100, 100})))
                  .has_value());
  Item pic = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({200, 50, 300, 150}));
  Asset asset;
  asset.id = 900;
  asset.name = "far.png";
  asset.mime = "image/png";
  asset.bytes = share(Bytes(image.begin(), image.end()));
  doc.assets.insert_or_assign(900, share(std::move(asset)));
  doc.nextId = 900;
  Graphic g;
  g.asset = 900;
  g.size = {2, 2};
  pic.content = g;
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(pic)).has_value());
  return *write_project(doc);
}

CommandResult failing_group(Engine&, json::Value) {
  return Err(CommandError::invalid_params("object.group", "no grouping today"));
}

TEST(FilePlace, SeveralLayoutObjectsAreGroupedInOneUndoStep) {
  const std::string image = png_bytes(2, 2);
  const std::string layout = two_object_layout(image);
  Engine engine = test::engine_with(command_registry(), letter_document());
  DocSlot& slot = *engine.active_slot();
  const Shared<Document> original = slot.document;
  const std::size_t steps = slot.undo.size();

  auto placed = run_command(engine, "file.place", b64(layout, "two.pressmere"));
  ASSERT_TRUE(placed) << error_text(placed);
  EXPECT_EQ(placed->find("items")->as_u64(), 2u);
  const Item& group = item_of(engine, *placed);
  const auto* members = std::get_if<Group>(&group.content);
  ASSERT_NE(members, nullptr);
  ASSERT_EQ(members->items.size(), 2u);
  EXPECT_EQ(place_doc_of(engine).spreads[0]->items.size(), 1u);
  EXPECT_EQ(slot.selection.items, std::vector<Id>{group.id});
  // The image comes in under an id of the target's own counter, so later
  // ids never run into it.
  const Graphic* g = nullptr;
  for (const auto& member : members->items)
    if (const auto* shown = std::get_if<Graphic>(&member->content)) g = shown;
  ASSERT_NE(g, nullptr);
  EXPECT_LE(g->asset, place_doc_of(engine).nextId);
  EXPECT_EQ(*place_doc_of(engine).assets.at(g->asset)->bytes, Bytes(image.begin(), image.end()));

  // Placing and grouping are one step and one journal entry.
  ASSERT_EQ(slot.undo.size(), steps + 1);
  EXPECT_EQ(slot.undo.back().label, "Place…");
  ASSERT_FALSE(engine.journal.empty());
  EXPECT_EQ(engine.journal.back().id, "file.place");
  EXPECT_EQ(std::count_if(engine.journal.begin(), engine.journal.end(),
                          [](const JournalEntry& e) { return e.id == "object.group"; }),
            0);
  ASSERT_TRUE(run_command(engine, "edit.undo", json::Value(json::Object{})));
  EXPECT_TRUE(same(slot.document, original));
  EXPECT_EQ(slot.undo.size(), steps);

  // A failed grouping is answered unchanged; the placed items stay, and
  // undoing them is still one step.
  std::vector<CommandSpec> table(command_registry().begin(), command_registry().end());
  for (CommandSpec& spec : table)
    if (spec.id == "object.group") spec.run = failing_group;
  Engine other = test::engine_with(table, letter_document());
  DocSlot& other_slot = *other.active_slot();
  const Shared<Document> other_original = other_slot.document;
  const std::size_t other_steps = other_slot.undo.size();
  auto refused = run_command(other, "file.place", b64(layout, "two.pressmere"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(fmt_command_error(refused.error()), "invalid parameters for `object.group`: no grouping today");
  EXPECT_EQ(place_doc_of(other).spreads[0]->items.size(), 2u);
  ASSERT_EQ(other_slot.undo.size(), other_steps + 1);
  EXPECT_EQ(other_slot.undo.back().label, "Place…");
  ASSERT_TRUE(run_command(other, "edit.undo", json::Value(json::Object{})));
  EXPECT_TRUE(same(other_slot.document, other_original));
}

TEST(PlaceLayoutPage, IdmlPageComesInAsOneGroup) {
  PM_REQUIRE_CORPUS(corpus);
  Engine engine = test::engine_with(commands(), letter_document());
  const std::string idml = test::read_file(corpus / "idml" / "ch1nq-shapes.idml");
  auto placed = run_command(engine, "file.place", with(b64(idml, "ch1nq-shapes.idml"), {{"layoutPage", 1u}}));
  ASSERT_TRUE(placed) << error_text(placed);
  EXPECT_GT(placed->find("items")->as_u64(), 1u);
  EXPECT_EQ(placed->find("id")->as_u64(), 4242u);  // the fixture's object.group answer
  auto damaged =
      run_command(engine, "file.place", with(b64("PK not a package", "x.idml"), {{"layoutPage", 1u}}));
  ASSERT_FALSE(damaged);
  EXPECT_TRUE(error_text(damaged).starts_with("not an IDML package: invalid Zip archive: "))
      << error_text(damaged);
}

}  // namespace
}  // namespace pm
