// One record written into the template, and the record preview.

#include "engine/cmd/datamerge/merge_fill.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/strings.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/doc_pages.h"
#include "engine/args.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "geom/qr.h"
#include "geom/shapes.h"
#include "images/pixmap.h"

namespace pm {
namespace {

using test::obj;

struct FillFixture {
  Document doc = test::sample_document(1, 0);
  Id story = 0;
  explicit FillFixture(const std::string& text) {
    story =
        new_text_frame(doc, SpreadList::Doc, 0, {0, 0, 300, 300}, std::nullopt, text, ParaFormat{})->second;
  }
  std::string text() const { return story_by_id(doc, story)->text; }
  FillReport fill(const std::vector<DataField>& fields, const std::vector<std::string>& cells) {
    return fill_merge_template(doc, fields, cells, 3, MergeOptions{}, identity_id_maps(doc), std::nullopt,
                               std::nullopt);
  }
};

const std::vector<DataField> kFields = {{"Name", DataFieldKind::Text},
                                        {"City", DataFieldKind::Text},
                                        {" Pad", DataFieldKind::Text},
                                        {"Site", DataFieldKind::Text}};

TEST(MergeFill, InlineMarkersBecomeTheirValues) {
  struct Case {
    std::string text, want;
  };
  const Case cases[] = {
      {"<<Name>> lives in <<City>>.", "Ada lives in Paris."},
      {"<<Nobody>> and <<Name>>", "<<Nobody>> and Ada"},
      {"<<< Pad>>|<<Pad>>", "<pad|<<Pad>>"},
      {"<<<Name>>", "<Ada"},
      {"<<Na\nme>> <<City>>", "<<Na\nme>> Paris"},
      {"<<Site>>", ""},  // the record has no cell for it
  };
  for (const Case& c : cases) {
    FillFixture f(c.text);
    f.fill(kFields, {"Ada", "Paris", "pad"});
    EXPECT_EQ(f.text(), c.want) << c.text;
  }
}

TEST(MergeFill, PlaceholdersAndTheLinksThatFollowThem) {
  FillFixture f("Hi <<Name>>, see site now");
  // A text placeholder (its range holds the marker) and a link on "site",
  // after it: the value grows the text by 5 bytes, so the link moves by 5.
  f.doc.dataMerge.placeholders = {
      Placeholder{90, 1, "Name", PlaceholderRole::Text, PlaceholderAnchorText{f.story, 3, 11}},
      Placeholder{91, 1, "Site", PlaceholderRole::Hyperlink, PlaceholderAnchorText{f.story, 17, 21}},
      Placeholder{92, 1, "Name", PlaceholderRole::Hyperlink, PlaceholderAnchorText{f.story, 3, 11}},
  };
  const FillReport report = f.fill(kFields, {"Ada Lovelace!", "", "", "https://example.org"});
  EXPECT_EQ(f.text(), "Hi Ada Lovelace!, see site now");
  ASSERT_EQ(f.doc.hyperlinks.size(), 2u);
  const auto& site = std::get<HyperlinkSourceText>(f.doc.hyperlinks[0].source);
  EXPECT_EQ(f.text().substr(site.start, site.end - site.start), "site");
  EXPECT_EQ(std::get<DestUrl>(f.doc.hyperlinks[0].dest).value, "https://example.org");
  // A link over the text placeholder's range covers exactly the value; "Ada
  // Lovelace!" holds a space, so it reads as a web address.
  const auto& name = std::get<HyperlinkSourceText>(f.doc.hyperlinks[1].source);
  EXPECT_EQ(f.text().substr(name.start, name.end - name.start), "Ada Lovelace!");
  EXPECT_TRUE(report.warnings.empty());
}

TEST(MergeFill, LinkCellsAreClassified) {
  struct Case {
    std::string cell;
    int kind;  // 0 none, 1 url, 2 email
  };
  const Case cases[] = {
      {"https://a.org", 1}, {"HTTP://a.org", 1}, {"ftp:x", 1},    {"mailto:a@b.org", 1}, {"example.org", 1},
      {"tel:+331234", 0},   {"C:\\pics\\a", 0},  {"a@b.org", 2},  {"a@b@c", 1},          {"two words", 1},
      {"   ", 0},           {"x://y", 0},        {"9://host", 1},
  };
  for (const Case& c : cases) {
    const auto dest = classify_link(c.cell);
    const int kind = !dest ? 0 : std::holds_alternative<DestUrl>(*dest) ? 1 : 2;
    EXPECT_EQ(kind, c.kind) << c.cell;
  }
}

TEST(MergePreview, ShowsARecordAndPutsTheTemplateBack) {
  Document doc = test::sample_document(1, 0);
  const Id story =
      new_text_frame(doc, SpreadList::Doc, 0, {0, 0, 300, 300}, std::nullopt, "To <<Name>>", ParaFormat{})
          ->second;
  Engine engine = test::engine_with(command_registry(), std::move(doc));
  ASSERT_TRUE(
      run_command(engine, "data.source.select",
                  obj({{"bytes", json::Value(base64_encode("Name\nAda\nBob\nCy\n"))}, {"name", "d.csv"}})));
  auto text = [&] { return story_by_id(*engine.active_slot()->document, story)->text; };
  const Shared<Document> template_doc = engine.active_slot()->document;
  const std::pair<json::Value, std::uint64_t> records[] = {
      {obj({{"record", 0}}), 1}, {json::Object{}, 1}, {obj({{"record", 99}}), 3}, {obj({{"record", 2}}), 2}};
  for (const auto& [args, shown] : records) {
    auto r = run_command(engine, "data.preview", args);
    ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
    EXPECT_EQ(r->find("record")->as_u64(), shown);
    EXPECT_EQ(engine.active_slot()->preview_record, shown);
  }
  EXPECT_EQ(text(), "To Bob");
  EXPECT_TRUE(same(engine.active_slot()->kept, template_doc));
  ASSERT_TRUE(run_command(engine, "data.preview.stop", json::Object{}));
  EXPECT_TRUE(same(engine.active_slot()->document, template_doc));
  EXPECT_EQ(text(), "To <<Name>>");
  EXPECT_FALSE(engine.active_slot()->preview_record.has_value());
  // Typing ends the preview and lands in the template.
  ASSERT_TRUE(run_command(engine, "data.preview", obj({{"record", 2}})));
  engine.active_slot()->selection.text = TextSelection{std::nullopt, text_ref_story(story), 0, 0};
  ASSERT_TRUE(run_command(engine, "text.insert", obj({{"text", "X"}})));
  EXPECT_FALSE(engine.active_slot()->preview_record.has_value());
  EXPECT_EQ(text(), "XTo <<Name>>");
  // Saving during a preview saves the template.
  ASSERT_TRUE(run_command(engine, "data.preview", obj({{"record", 3}})));
  EXPECT_EQ(text(), "XTo Cy");
  const auto saved = std::filesystem::path(testing::TempDir()) / "pm_merge_preview_save.pressmere";
  ASSERT_TRUE(run_command(engine, "file.save", obj({{"path", saved.string()}})));
  ASSERT_TRUE(run_command(engine, "file.open", obj({{"path", saved.string()}})));
  EXPECT_EQ(story_by_id(*engine.active_slot()->document, story)->text, "XTo <<Name>>");
  std::filesystem::remove(saved);
  set_active_document(engine, 0);
  // Stopping again; without a source the preview gives its message.
  ASSERT_TRUE(run_command(engine, "data.preview.stop", json::Object{}));
  ASSERT_TRUE(run_command(engine, "data.source.remove", json::Object{}));
  auto none = run_command(engine, "data.preview", json::Object{});
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(fmt_command_error(none.error()), "invalid parameters for `data.preview`: select a data source");
}

// A template of `pages` single pages of 612 × 792, facing pages off, with a
// text frame at (36, 36)–(236, 136) on the first page holding "Hello <<Name>>".
Engine merge_engine(std::uint64_t pages, const std::string& data, std::string title = "Cards") {
  NewDocumentOptions options;
  options.title = std::move(title);
  options.width = 612;
  options.height = 792;
  options.pages = pages;
  Document doc = document_new(options);
  (void)new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 236, 136}, std::nullopt, "Hello <<Name>>",
                       ParaFormat{});
  Engine engine = test::engine_with(command_registry(), std::move(doc));
  EXPECT_TRUE(run_command(engine, "data.source.select",
                          obj({{"bytes", json::Value(base64_encode(data))}, {"name", "d.csv"}})));
  return engine;
}

std::vector<std::string> frame_texts(const Document& doc) {
  std::vector<std::string> out;
  for (const auto& spread : doc.spreads)
    for (const auto& item : spread->items)
      if (const auto* frame = std::get_if<TextFrame>(&item->content))
        out.push_back(story_by_id(doc, frame->story)->text);
  return out;
}

TEST(DataMerge, OneCopyOfThePagesPerRecord) {
  Engine engine = merge_engine(2, "Name\nAda\nBob\nCy\n");
  auto r = run_command(engine, "data.merge", json::Object{});
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  EXPECT_EQ(json::to_compact(*r),
            R"({"missingImages":[],"oversetStories":0,"pages":6,"records":3,"warnings":[]})");
  ASSERT_EQ(engine.docs.size(), 2u);
  const Document& merged = *engine.active_slot()->document;
  EXPECT_EQ(merged.title, "Cards merged");
  EXPECT_FALSE(engine.active_slot()->path.has_value());
  EXPECT_TRUE(merged.dataMerge.placeholders.empty());
  EXPECT_EQ(frame_texts(merged), (std::vector<std::string>{"Hello Ada", "Hello Bob", "Hello Cy"}));
  // The template is as it was.
  EXPECT_EQ(frame_texts(*engine.docs[0].document), (std::vector<std::string>{"Hello <<Name>>"}));
  // The merged copy is in no file yet: it counts as unsaved, so that closing
  // it asks.
  auto inspected = run_command(engine, "document.inspect", json::Object{});
  ASSERT_TRUE(inspected.has_value());
  ASSERT_TRUE(inspected->find("dirty") && inspected->find("dirty")->is_bool());
  EXPECT_TRUE(inspected->find("dirty")->as_bool());
  // The interface names the merged copy in its own language.
  set_active_document(engine, 0);
  ASSERT_TRUE(run_command(engine, "data.merge", obj({{"titleSuffix", " fusionn\u00e9"}})));
  EXPECT_EQ(engine.active_slot()->document->title, "Cards fusionn\u00e9");
}

TEST(DataMerge, AMergedDocumentComesBackFromCrashRecoveryWithEveryPage) {
  // Unsaved, the merged copy is kept by the recovery save: after a crash it
  // comes back whole, still unsaved.
  const auto dir = std::filesystem::path(testing::TempDir()) / "pm_merge_recovery";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Engine engine = merge_engine(2, "Name\nAda\nBob\nCy\n");
  ASSERT_TRUE(run_command(engine, "data.merge", json::Object{}));
  ASSERT_TRUE(run_command(engine, "file.recovery.save", obj({{"dir", dir.string()}})));
  Engine next = test::engine_with(command_registry());
  auto opened = run_command(next, "file.recovery.open", obj({{"dir", dir.string()}}));
  ASSERT_TRUE(opened.has_value()) << fmt_command_error(opened.error());
  const DocSlot* merged = nullptr;
  for (const DocSlot& slot : next.docs)
    if (slot.document->title == "Cards merged") merged = &slot;
  ASSERT_NE(merged, nullptr) << json::to_compact(*opened);
  EXPECT_TRUE(merged->unsaved());
  EXPECT_EQ(document_page_count(*merged->document), 6u);
  EXPECT_EQ(frame_texts(*merged->document), (std::vector<std::string>{"Hello Ada", "Hello Bob", "Hello Cy"}));
  std::filesystem::remove_all(dir);
}

TEST(DataMerge, SeveralRecordsOnOnePage) {
  Engine engine = merge_engine(1, "Name\nA\nB\nC\nD\n");
  auto r = run_command(engine, "data.merge", obj({{"perPage", "multiple"}}));
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  EXPECT_EQ(r->find("pages")->as_u64(), 1u);
  const Document& merged = *engine.active_slot()->document;
  std::vector<std::pair<double, double>> corners;
  for (const auto& item : merged.spreads.front()->items) {
    const Rect b = item_bounds(*item);
    corners.emplace_back(b.x0, b.y0);
  }
  EXPECT_EQ(corners, (std::vector<std::pair<double, double>>{{36, 36}, {236, 36}, {36, 136}, {236, 136}}));
  EXPECT_EQ(frame_texts(merged), (std::vector<std::string>{"Hello A", "Hello B", "Hello C", "Hello D"}));
  // The template's own options are untouched by the call's.
  EXPECT_EQ(engine.docs[0].document->dataMerge.options.perPage, "single");
}

TEST(DataMerge, RefusalsAndTheCachedRows) {
  Engine engine = merge_engine(2, "Name\nAda\nBob\nCy\nDi\nEd\n");
  auto error_of = [&](json::Value args) {
    auto r = run_command(engine, "data.merge", std::move(args));
    return r ? std::string("(merged)") : fmt_command_error(r.error());
  };
  EXPECT_EQ(error_of(obj({{"spread", 0}})),
            "invalid parameters for `data.merge`: the spread parameter has been removed");
  EXPECT_EQ(
      error_of(obj({{"perPage", "multiple"}})),
      "invalid parameters for `data.merge`: multiple records on a page need one page with facing pages off");
  EXPECT_EQ(error_of(obj({{"records", "one"}, {"one", 9}})),
            "invalid parameters for `data.merge`: record 9 is out of range");
  EXPECT_EQ(engine.docs.size(), 1u);
  auto limited = run_command(engine, "data.merge", obj({{"limit", 2}}));
  ASSERT_TRUE(limited.has_value());
  EXPECT_EQ(limited->find("records")->as_u64(), 2u);
  EXPECT_FALSE(engine.docs[0].document->dataMerge.options.limit.has_value());

  // A source whose file is gone merges from its cached rows and says so.
  const auto path = std::filesystem::path(testing::TempDir()) / "pm_merge_gone.csv";
  std::ofstream(path) << "Name\nZed\n";
  set_active_document(engine, 0);
  ASSERT_TRUE(run_command(engine, "data.source.select", obj({{"path", path.string()}})));
  std::filesystem::remove(path);
  auto cached = run_command(engine, "data.merge", json::Object{});
  ASSERT_TRUE(cached.has_value()) << fmt_command_error(cached.error());
  EXPECT_EQ(cached->find("warnings")->as_array().front().as_string(),
            "The data file is missing. This merge used the cached rows.");
  EXPECT_EQ(engine.docs[0].document->dataMerge.sources.front().status, SourceStatus::Missing);
  EXPECT_EQ(frame_texts(*engine.active_slot()->document).front(), "Hello Zed");
}

TEST(DataMerge, ImageAndCodeFrames) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "pm_merge_images";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Pixmap pixmap;
  pixmap.width = 20;
  pixmap.height = 10;
  pixmap.pixels = std::vector<std::uint8_t>(20 * 10 * 4, 255);
  const auto png = encode_png(pixmap);
  // Bytes appended after the picture's end are no part of the image taken.
  std::ofstream(dir / "logo.png", std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()))
      << "-----BEGIN PRIVATE KEY-----";
  const std::string big(3000, 'x');
  std::ofstream(dir / "people.csv") << "Name,@Logo,#code\nAda,logo.png,hello\nBob,logo.png,\nCy,gone.png,"
                                    << big << "\nDi,/dev/zero,x\nEd,../../etc/passwd,x\nFy,pipe,x\n";
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);

  NewDocumentOptions options;
  options.title = "Cards";
  options.width = 612;
  options.height = 792;
  Document doc = document_new(options);
  const Id layer = doc.layers.front().id;
  Item logo = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({300, 300, 400, 400}));
  Item code = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({100, 300, 200, 400}));
  const Id logo_id = *insert_item(doc, SpreadList::Doc, 0, std::move(logo));
  const Id code_id = *insert_item(doc, SpreadList::Doc, 0, std::move(code));
  Engine engine = test::engine_with(command_registry(), std::move(doc));
  ASSERT_TRUE(run_command(engine, "data.source.select", obj({{"path", (dir / "people.csv").string()}})));
  ASSERT_TRUE(run_command(engine, "data.placeholder.add", obj({{"field", "Logo"}, {"item", logo_id}})));
  ASSERT_TRUE(run_command(engine, "data.placeholder.add", obj({{"field", "code"}, {"item", code_id}})));

  auto r = run_command(engine, "data.merge", json::Object{});
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  // A device, a file that is no image and a pipe are missing images: nothing
  // hangs and nothing is taken in.
  EXPECT_EQ(
      json::to_compact(*r->find("missingImages")),
      R"([{"field":"Logo","path":"gone.png","record":3},{"field":"Logo","path":"/dev/zero","record":4},)"
      R"({"field":"Logo","path":"../../etc/passwd","record":5},{"field":"Logo","path":"pipe","record":6}])");
  const auto& warnings = r->find("warnings")->as_array();
  ASSERT_GE(warnings.size(), 3u);
  EXPECT_EQ(warnings[0].as_string(), "Record 2, field code: the QR cell is empty.");
  EXPECT_EQ(warnings[1].as_string(), "Record 3, field Logo: missing image gone.png.");
  EXPECT_EQ(warnings[2].as_string(), "Record 3, field code: the QR content does not fit.");
  // Two records name one file: one asset, read once.
  const Document& merged = *engine.active_slot()->document;
  std::size_t images = 0, codes = 0;
  for (const auto& spread : merged.spreads)
    for (const auto& item : spread->items) {
      if (std::holds_alternative<Graphic>(item->content)) ++images;
      if (const auto* group = std::get_if<Group>(&item->content)) {
        EXPECT_EQ(group->items.front()->altText, codes++ == 0 ? "QR code: hello" : "QR code: x");
      }
    }
  EXPECT_EQ(images, 2u);
  EXPECT_EQ(codes, 4u);
  EXPECT_EQ(merged.assets.size(), 1u);
  EXPECT_EQ(merged.assets.begin()->second->pixels, (std::pair<std::uint32_t, std::uint32_t>{20, 10}));
  EXPECT_EQ(*merged.assets.begin()->second->bytes, png);
  std::filesystem::remove_all(dir);
}

// A file that is there but is no picture, or is past the bound a merge
// reads, is named for what it is, not as missing; its frame stays empty.
TEST(DataMerge, ImagesThatAreThereButCannotBePlacedAreNamedForWhatTheyAre) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "pm_merge_unplaceable";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Pixmap pixmap;
  pixmap.width = pixmap.height = 4;
  pixmap.pixels = std::vector<std::uint8_t>(4 * 4 * 4, 255);
  const auto png = encode_png(pixmap);
  std::ofstream(dir / "huge.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Sparse: the bound is the file's size, not what the disk holds.
  std::filesystem::resize_file(dir / "huge.png", (std::uint64_t{256} << 20) + 1);
  std::ofstream(dir / "notes.png") << "these are notes, not a picture";
  std::ofstream(dir / "people.csv") << "Name,@Logo\nAda,notes.png\nBob,huge.png\nCy,gone.png\n";

  NewDocumentOptions options;
  options.width = options.height = 600;
  Document doc = document_new(options);
  Item logo = new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 100, 100}));
  const Id logo_id = *insert_item(doc, SpreadList::Doc, 0, std::move(logo));
  Engine engine = test::engine_with(command_registry(), std::move(doc));
  ASSERT_TRUE(run_command(engine, "data.source.select", obj({{"path", (dir / "people.csv").string()}})));
  ASSERT_TRUE(run_command(engine, "data.placeholder.add", obj({{"field", "Logo"}, {"item", logo_id}})));
  auto r = run_command(engine, "data.merge", json::Object{});
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  std::vector<std::string> warnings;
  for (const json::Value& w : r->find("warnings")->as_array()) warnings.push_back(w.as_string());
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Record 1, field Logo: image notes.png is not a picture.",
                          "Record 2, field Logo: image huge.png is too large (268435457 bytes; the limit is "
                          "268435456).",
                          "Record 3, field Logo: missing image gone.png."}));
  EXPECT_EQ(r->find("missingImages")->as_array().size(), 3u);
  EXPECT_TRUE(engine.active_slot()->document->assets.empty());
  std::filesystem::remove_all(dir);
}

TEST(DataMerge, TellsItsProgressAndStopsWhenAskedLeavingEverythingAsItWas) {
  Engine engine = merge_engine(1, "Name\nAda\nBob\nCy\n");
  std::vector<std::string> told;
  bool go_on = true;
  engine.progress = [&](std::string_view what, std::uint64_t done, std::uint64_t total) {
    told.push_back(cat(what, " ", done, "/", total));
    return go_on;
  };
  auto r = run_command(engine, "data.merge", json::Object{});
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  ASSERT_GE(told.size(), 2u);
  EXPECT_EQ(told.front(), "Merging records 0/3");
  EXPECT_EQ(told.back().rfind("Checking the merged text 0/", 0), 0u) << told.back();
  // Stopped at the first report of either stage: no document is made and
  // the template, its source and its history are as they were.
  for (std::string_view stage : {"Merging records", "Checking the merged text"}) {
    SCOPED_TRACE(stage);
    set_active_document(engine, 0);
    const Shared<Document> before = engine.active_slot()->document;
    const std::size_t docs = engine.docs.size(), undo = engine.active_slot()->undo.size();
    engine.progress = [&](std::string_view what, std::uint64_t, std::uint64_t) { return what != stage; };
    auto stopped = run_command(engine, "data.merge", json::Object{});
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(fmt_command_error(stopped.error()), "The merge was stopped; no document was made.");
    EXPECT_EQ(engine.docs.size(), docs);
    EXPECT_TRUE(same(engine.active_slot()->document, before));
    EXPECT_EQ(engine.active_slot()->undo.size(), undo);
  }
}

TEST(DataMerge, EveryRecordOfALongMergeGetsItsOwnTextAndCode) {
  // More records than the codes made ahead at once, with a repeated cell,
  // an empty one and one too long for any code: each page holds its own
  // record's text and code, and the warnings name the right records.
  constexpr std::size_t kRecords = 1100;
  std::string csv = "Name,#code\n";
  for (std::size_t i = 1; i <= kRecords; ++i) {
    std::string cell = cat("c", i);
    if (i == 700 || i == 1030) cell = "same";
    if (i == 1025) cell.clear();
    if (i == 1090) cell = std::string(3000, 'x');
    csv += cat("N", i, ",", cell, "\n");
  }
  Engine engine = merge_engine(1, "Name\nx\n");
  Document& doc = make_mut(engine.active_slot()->document);
  const Rect box{100, 300, 200, 400};
  const Id code =
      *insert_item(doc, SpreadList::Doc, 0,
                   new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path(box)));
  ASSERT_TRUE(run_command(engine, "data.source.select",
                          obj({{"bytes", json::Value(base64_encode(csv))}, {"name", "d.csv"}})));
  ASSERT_TRUE(run_command(engine, "data.placeholder.add", obj({{"field", "code"}, {"item", code}})));
  auto r = run_command(engine, "data.merge", json::Object{});
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  EXPECT_EQ(r->find("pages")->as_u64(), kRecords);
  EXPECT_EQ(json::to_compact(*r->find("warnings")),
            R"(["Record 1025, field code: the QR cell is empty.",)"
            R"("Record 1090, field code: the QR content does not fit."])");
  const Document& merged = *engine.active_slot()->document;
  ASSERT_EQ(merged.spreads.size(), kRecords);
  for (std::size_t i = 1; i <= kRecords; ++i) {
    SCOPED_TRACE(i);
    const auto& items = merged.spreads[i - 1]->items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(story_by_id(merged, std::get<TextFrame>(items[0]->content).story)->text, cat("Hello N", i));
    const auto* group = std::get_if<Group>(&items[1]->content);
    ASSERT_EQ(group != nullptr, i != 1025 && i != 1090);
    if (!group) continue;
    const std::string cell = i == 700 || i == 1030 ? "same" : cat("c", i);
    EXPECT_EQ(group->items.front()->altText, "QR code: " + cell);
    if (i % 100 == 0 || cell == "same") {
      EXPECT_EQ(group->items.front()->path, *qr_code_path(cell, box));
    }
    EXPECT_EQ(item_by_id(merged, items[1]->id), items[1]);
  }
}

}  // namespace
}  // namespace pm
