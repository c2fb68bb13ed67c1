#include "format/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "base/zip.h"
#include "color/swatch.h"
#include "doc/edit/validate.h"
#include "doc/item.h"
#include "doc/layer.h"
#include "doc/section.h"
#include "doc/spread.h"
#include "doc/story.h"
#include "doc/styles.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "format/project_fixtures.h"
#include "geom/shapes.h"
#include "support/peak_meter.h"
#include "support/zip_headers.h"

namespace pm {
namespace {

using test::PeakMeter;
using test::plain_story;
using test::rich;
using test::sample;

std::string archive(std::initializer_list<std::pair<const char*, std::string>> entries) {
  zip::Writer w;
  for (const auto& [name, bytes] : entries) EXPECT_TRUE(w.add(name, bytes, zip::Method::Deflate).has_value());
  return *w.finish();
}

std::string read_error(std::string_view bytes) {
  auto r = read_project(bytes);
  return r ? "ok" : r.error().message();
}

std::string write_error(const Document& d) {
  auto r = write_project(d);
  if (r) return "ok";
  EXPECT_EQ(r.error().kind, ProjectError::Kind::Write);
  return r.error().message();
}

// How deep arrays and objects nest in a JSON text.
std::size_t json_depth(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// Groups `depth` deep, ids first_id (the outermost) to first_id + depth
// (the innermost member), built from the inside out. The innermost member
// carries curved anchors, arrowheads and a drop shadow, so that its own
// records nest as deep as an item's can.
Item nested_group(Id first_id, std::size_t depth) {
  PathData path = rect_path({0, 0, 10, 10});
  path.subpaths[0].anchors[1].out = {12, 4};
  path.subpaths[0].closed = false;
  Item item = new_item(first_id + depth, std::nullopt, Shape::Polygon, path);
  item.stroke = default_stroke();
  item.stroke.end = Arrowhead::Triangle;
  item.effects.dropShadow.on = true;
  for (std::size_t level = depth; level-- > 0;) {
    Item group = new_item(first_id + level, std::nullopt, Shape::Group, rect_path({0, 0, 10, 10}));
    group.content = Group{{share(std::move(item))}};
    item = std::move(group);
  }
  return item;
}

TEST(Project, WritesTheContainerAndReadsItBack) {
  Document d = sample();
  auto bytes = write_project(d);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
  auto z = zip::Reader::open(*bytes);
  ASSERT_TRUE(z.has_value());
  EXPECT_EQ(z->names(), (std::vector<std::string>{"mimetype", "meta.json", "document.json", "assets/5.png"}));
  EXPECT_EQ(bytes->substr(38, 29), "application/vnd.pressmere+zip");  // stored first, no extra field
  EXPECT_EQ(*z->read("meta.json"), R"({"format":"pressmere","generator":"Pressmere 0.4.1","version":1})");
  EXPECT_EQ(*z->read("document.json"), document_to_pretty_json(d));
  EXPECT_EQ(*z->read("assets/5.png"), std::string("\x89PNG"));
  EXPECT_EQ(*write_project(d), *bytes);  // the same bytes every time

  auto back = read_project(*bytes);
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_EQ(*back, d);
  EXPECT_EQ(*back->assets.at(5)->bytes, *d.assets.at(5)->bytes);
}

// The project as the writer made it when it held the whole text: the text
// written at once, then deflated whole into the archive.
std::string whole_text_project(const Document& d) {
  zip::Writer w;
  EXPECT_TRUE(w.add("mimetype", kProjectMime, zip::Method::Store).has_value());
  EXPECT_TRUE(w.add("meta.json", R"({"format":"pressmere","generator":"Pressmere 0.4.1","version":1})",
                    zip::Method::Deflate)
                  .has_value());
  EXPECT_TRUE(w.add("document.json", document_to_pretty_json(d), zip::Method::Deflate).has_value());
  for (const auto& [id, asset] : d.assets) {
    const bool png = asset->mime == "image/png";
    EXPECT_TRUE(png || asset->mime == "image/jpeg") << asset->mime;
    const Bytes& b = *asset->bytes;
    EXPECT_TRUE(w.add(cat("assets/", id, png ? ".png" : ".jpg"),
                      std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), zip::Method::Store)
                    .has_value());
  }
  return *w.finish();
}

// A story of `paragraphs` paragraphs, each in a format of its own.
Document long_document(std::size_t paragraphs) {
  Document d = sample();
  Story& s = make_mut(d.stories.at(3));
  std::string text;
  for (std::size_t i = 0; i < paragraphs; ++i) text += cat("\nLine ", i);
  story_insert_text(s, s.text.size(), text);
  for (std::size_t i = 0; i < s.paras.size(); ++i) s.paras.mut()[i].para.spaceAfter = double(i) / 8;
  return d;
}

// The save writes its text into the archive as it goes, never holding it
// whole, and the file is the one the whole text made, byte for byte.
TEST(Project, TheSaveStreamsItsTextAndWritesTheSameBytes) {
  for (const Document& d : {sample(), rich(), long_document(60000)})
    EXPECT_EQ(*write_project(d), whole_text_project(d));

  const Document big = long_document(60000);
  const std::size_t text = document_to_pretty_json(big).size();
  ASSERT_GT(text, 6u << 20);
  PeakMeter meter;
  auto bytes = write_project(big);
  const std::int64_t peak = meter.peak();
  ASSERT_TRUE(bytes.has_value());
  EXPECT_LT(peak, static_cast<std::int64_t>(text / 2))
      << "the save held " << peak << " bytes of a " << text << "-byte text";

  // A value no file can hold, met after the text before it went on, is
  // named as before and no bytes come back.
  Document bad = big;
  make_mut(bad.stories.at(3)).paras.mut()[50000].para.spaceAfter = NAN;
  auto refused = write_project(bad);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "cannot write NaN in field `spaceAfter` of ParaAttrs at stories.3.paras[50000].para.spaceAfter");
}

// One spread of 3,000 rectangles (a text of some 8 MB): read back whole from
// the tape alone (the text and the parser's room go before the records are
// read), saved again to the same bytes.
TEST(Project, ASpreadOfManyRectanglesReadsBackWhole) {
  Document d = sample();
  Spread& spread = make_mut(d.spreads[0]);
  for (int i = 0; i < 3000; ++i) {
    Item item;
    item.id = ++d.nextId;
    item.path = rect_path(
        Rect{double(i % 60) * 5, double(i / 60) * 7, double(i % 60) * 5 + 4, double(i / 60) * 7 + 6});
    spread.items.push_back(share(std::move(item)));
  }
  auto bytes = write_project(d);
  ASSERT_TRUE(bytes.has_value());
  auto back = read_project(*bytes);
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_EQ(back->spreads[0]->items.size(), spread.items.size());
  EXPECT_EQ(*back, d);
  EXPECT_EQ(*write_project(*back), *bytes);
}

TEST(Project, FullDocumentRoundTripAndIndependentReader) {
  Document d = rich();
  ASSERT_TRUE(validate_document(d).has_value()) << validate_document(d).error().message;
  auto bytes = write_project(d);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*write_project(d), *bytes);
  auto back = read_project(*bytes);
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_EQ(*back, d);
  EXPECT_EQ(document_to_pretty_json(*back), document_to_pretty_json(d));
  EXPECT_EQ(*write_project(*back), *bytes);

  // unzip, when installed, sees the entries in order with "mimetype" stored.
  if (std::system("command -v unzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is not installed";
  auto path = std::filesystem::temp_directory_path() / "pm_project_test.pressmere";
  std::ofstream(path, std::ios::binary) << *bytes;
  std::string listing;
  if (FILE* p = popen(("unzip -v " + path.string()).c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) listing += buf;
    pclose(p);
  }
  std::string mime;
  if (FILE* p = popen(("unzip -p " + path.string() + " mimetype").c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) mime += buf;
    pclose(p);
  }
  std::filesystem::remove(path);
  EXPECT_EQ(mime, "application/vnd.pressmere+zip");
  auto at = [&](const char* s) { return listing.find(s); };
  ASSERT_NE(at("mimetype"), std::string::npos) << listing;
  EXPECT_LT(at("mimetype"), at("meta.json"));
  EXPECT_LT(at("meta.json"), at("document.json"));
  EXPECT_LT(at("document.json"), at("assets/5.png"));
  EXPECT_LT(at("assets/5.png"), at("assets/12.jpg"));
  // The mimetype line says "Stored".
  std::size_t line = listing.rfind('\n', at("mimetype"));
  EXPECT_NE(listing.substr(line, at("mimetype") - line).find("Stored"), std::string::npos) << listing;
}

// A key written twice in a record is refused, not taken silently: here the
// "shape" of an item inside a group.
TEST(Project, RefusesAKeyRepeatedInAGroupedItem) {
  Document d = sample();
  Item child = *d.spreads[0]->items[0];
  child.id = 901;
  Item group = child;
  group.id = 900;
  group.content = Group{{share(child)}};
  make_mut(d.spreads[0]).items.push_back(share(group));
  std::string json = document_to_pretty_json(d);
  const std::size_t at = json.find("\"shape\":", json.find("\"id\": 901"));
  ASSERT_NE(at, std::string::npos);
  const std::size_t line = json.rfind('\n', at) + 1;
  json.insert(line, json.substr(line, json.find('\n', at) + 1 - line));
  EXPECT_EQ(read_error(archive({{"document.json", json}})),
            "not a Pressmere document: duplicate field `shape`");
}

TEST(Project, RefusesBadFilesWithOneClearError) {
  Document d = sample();
  const std::string doc_json = document_to_pretty_json(d);
  Document dup = sample();
  make_mut(dup.spreads[0]).items.push_back(dup.spreads[0]->items[0]);
  struct Case {
    std::string bytes;
    std::string want;
  } cases[] = {
      {archive({{"meta.json", R"({"version": 2})"}, {"document.json", "garbage"}}),
       "document is from a newer Pressmere (format 2); please update"},
      {archive({{"meta.json", R"({"version": "2"})"}}), "not a Pressmere document: missing document.json"},
      // 2^32 + 1 is no format this program knows, whatever its low bits say.
      {archive({{"meta.json", R"({"version": 4294967297})"}, {"document.json", doc_json}}),
       "document is from a newer Pressmere (format 4294967297); please update"},
      {archive({{"meta.json", R"({"version": 1})"}, {"document.json", doc_json}}), "ok"},
      {archive({{"document.json", "{\"title\": }"}}),
       "not a Pressmere document: syntax error while parsing value - unexpected '}'; expected '[', '{', or a "
       "literal at line 1 column 11"},
      {archive({{"document.json", "{}"}}), "not a Pressmere document: missing field `title`"},
      {archive({{"document.json", document_to_pretty_json(dup)}}),
       "not a Pressmere document: duplicate item id 2"},
      // clang-format off
      {"", "not a Pressmere document: syntax error while parsing value - unexpected end of input; expected '[', "
           "'{', or a literal at line 1 column 1"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(read_error(c.bytes), c.want);

  // A truncated archive, and random bytes after "PK": the archive reader's words.
  std::string good = *write_project(d);
  std::string truncated = read_error(good.substr(0, good.size() - 30));
  EXPECT_EQ(truncated.rfind("not a Pressmere document: ", 0), 0u) << truncated;
  EXPECT_NE(truncated, "ok");
  EXPECT_EQ(read_error("PK\x03\x04 random"), "not a Pressmere document: Not a zip archive");

  // Crafted archives: an entry claiming ~4 GB is never inflated (within the
  // largest entry a file may hold, it is found short of its claim; past a
  // lower bound, refused on its word), and two central entries sharing one
  // local header are refused.
  auto put32 = [](std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string base = archive({{"mimetype", "x"}, {"document.json", doc_json}});
  std::size_t local = base.find(std::string("PK\x03\x04", 4), 10);
  std::size_t central = base.find(std::string("PK\x01\x02", 4));
  central = base.find(std::string("PK\x01\x02", 4), central + 4);
  std::string bomb = base;
  put32(bomb, local + 22, 0xFFFFFFF0u);
  put32(bomb, central + 24, 0xFFFFFFF0u);
  EXPECT_EQ(
      read_error(bomb),
      "not a Pressmere document: document.json is damaged: it does not hold the 4294967280 bytes its header "
      "claims");
  auto bounded = read_project(bomb, nullptr, ProjectLimits{.max_entry = 1u << 30});
  ASSERT_FALSE(bounded.has_value());
  EXPECT_EQ(bounded.error().message(), "not a Pressmere document: entry document.json is too large");
  std::string overlap = base;
  put32(overlap, central + 42, 0);
  EXPECT_EQ(read_error(overlap), "not a Pressmere document: Zip archive inconsistent");
}

TEST(Project, AssetEntriesAndTheSingleTextForm) {
  Document d = sample();
  std::string doc_json = document_to_pretty_json(d);
  // Stems: "+5" names asset 5; "x" and an unknown id are skipped; the
  // extension is never looked at.
  auto r = read_project(archive({{"document.json", doc_json},
                                 {"assets/x.png", "skip"},
                                 {"assets/99.png", "no such asset"},
                                 // clang-format off
                                 {"assets/+5.tif", "five"}}));
  // clang-format on
  ASSERT_TRUE(r.has_value()) << r.error().message();
  EXPECT_EQ(std::string(r->assets.at(5)->bytes->begin(), r->assets.at(5)->bytes->end()), "five");
  // Two entries for one asset: which bytes are the asset's is anyone's
  // guess, so the file is refused.
  EXPECT_EQ(read_error(archive({{"document.json", doc_json},
                                {"assets/5.bin", "first"},
                                {"assets/99.png", "no such asset"},
                                // clang-format off
                                {"assets/+5.tif", "second"}})),
            "not a Pressmere document: assets/+5.tif is a second entry for asset 5 after assets/5.bin");
  // clang-format on

  // Three entries for one asset, the first inflating to 64 MiB: refused
  // from the names alone, before anything is inflated.
  {
    zip::Writer w;
    ASSERT_TRUE(w.add("document.json", doc_json, zip::Method::Deflate).has_value());
    ASSERT_TRUE(w.add("assets/5.png", std::string(64u << 20, '\0'), zip::Method::Deflate).has_value());
    ASSERT_TRUE(w.add("assets/+5.png", "second", zip::Method::Deflate).has_value());
    ASSERT_TRUE(w.add("assets/5.bin", "third", zip::Method::Deflate).has_value());
    const std::string three = *w.finish();
    PeakMeter meter;
    EXPECT_EQ(read_error(three),
              "not a Pressmere document: assets/+5.png is a second entry for asset 5 after assets/5.png");
    EXPECT_LT(meter.peak(), 16 << 20);
  }

  // The older single-text form carries Base64 asset bytes.
  std::string text = doc_json;
  text.insert(text.size() - 1, ",\n  \"assetData\": {\"5\": \"QUJD\", \"7\": \"QUJD\", \"x\": 1}\n");
  auto single = read_project(text);
  ASSERT_TRUE(single.has_value()) << single.error().message();
  EXPECT_EQ(std::string(single->assets.at(5)->bytes->begin(), single->assets.at(5)->bytes->end()), "ABC");
  std::string twice = doc_json;
  twice.insert(twice.size() - 1, ",\n  \"assetData\": {\"5\": \"QUJD\", \"05\": \"QUJD\"}\n");
  EXPECT_EQ(read_error(twice),
            "not a Pressmere document: assetData \"5\" is a second entry for asset 5 after assetData \"05\"");

  EXPECT_EQ(decode_base64_lenient("QUJ"), "AB");
  EXPECT_EQ(decode_base64_lenient("Q U\nJ-_D=="), "AB~\xFC");  // both alphabets, the rest skipped
  EXPECT_EQ(parse_asset_stem("+12"), 12u);
  EXPECT_EQ(parse_asset_stem("-1"), std::nullopt);
  EXPECT_EQ(parse_asset_stem("18446744073709551616"), std::nullopt);
}

TEST(Project, NumbersAFileCannotHoldAreRefused) {
  // Reading: a number beyond its field's width is refused, as an integer
  // beyond its width is, instead of becoming an infinity no save can write.
  const std::string doc_json = document_to_pretty_json(rich());
  const std::string opacity = "\"opacity\": 0.5";
  ASSERT_NE(doc_json.find(opacity), std::string::npos);
  struct Case {
    const char* number;
    std::string want;
  } reads[] = {
      {"3.5e38", "not a Pressmere document: invalid value: floating point `3.5e38`, expected f32"},
      {"-1e300", "not a Pressmere document: invalid value: floating point `-1e300`, expected f32"},
      // clang-format off
      {"3.4028235e38", "ok"},  // the largest f32
      {"1e-300", "ok"},        // underflows to zero, which is finite
  };
  // clang-format on
  for (const Case& c : reads) {
    std::string text = doc_json;
    text.replace(text.find(opacity), opacity.size(), cat("\"opacity\": ", c.number));
    EXPECT_EQ(read_error(archive({{"document.json", text}})), c.want) << c.number;
  }
  std::string wide = doc_json;  // 1e300 fits a 64-bit field
  wide.replace(wide.find("\"pageWidth\": 420.5"), 18, "\"pageWidth\": 1e300");
  EXPECT_EQ(read_error(archive({{"document.json", wide}})), "ok");

  // Writing: a value set in memory that the file cannot hold is named, and
  // no bytes come back.
  Document nan_opacity = rich();
  make_mut(make_mut(nan_opacity.spreads[1]).items[0]).opacity = NAN;
  Document inf_width = rich();
  inf_width.settings.pageWidth = -INFINITY;
  struct WriteCase {
    Document doc;
    std::string want;
  } writes[] = {
      {nan_opacity, "cannot write NaN in field `opacity` of Item at spreads[1].items[0].opacity"},
      {inf_width, "cannot write -inf in field `pageWidth` of DocSettings at settings.pageWidth"},
  };
  for (const WriteCase& c : writes) {
    auto r = write_project(c.doc);
    ASSERT_FALSE(r.has_value()) << c.want;
    EXPECT_EQ(r.error().kind, ProjectError::Kind::Write);
    EXPECT_EQ(r.error().message(), c.want);
  }
}

TEST(Project, StringsThatAreNotUtf8AreRefusedByTheWriter) {
  // The reader refuses invalid UTF-8, so a save would not open again: the
  // writer names the record and field instead, map keys included.
  Document bad_name = rich();
  make_mut(make_mut(bad_name.spreads[1]).items[0]).name = "Rect\xC3";
  Document bad_text = rich();
  make_mut(bad_text.stories.at(3)).text = "Hel\xFFlo";
  Document bad_key = rich();
  make_mut(bad_key.styles).exportTags.emplace("p:\xE2\x82", ExportTag{});
  Document bad_title = rich();
  bad_title.title = std::string("\xED\xA0\x80", 3);  // an encoded surrogate
  struct Case {
    const char* what;
    Document doc;
    std::string want;
  } cases[] = {
      {"item name", bad_name,
       "cannot write invalid UTF-8 in field `name` of Item at spreads[1].items[0].name"},
      {"story text", bad_text, "cannot write invalid UTF-8 in field `text` of Story at stories.3.text"},
      {"map key", bad_key,
       "cannot write invalid UTF-8 in field `exportTags` of Styles at styles.exportTags.p:\xEF\xBF\xBD"},
      {"surrogate", bad_title, "cannot write invalid UTF-8 in field `title` of Document at title"},
  };
  for (const Case& c : cases) EXPECT_EQ(write_error(c.doc), c.want) << c.what;
  // Valid text of every length and plane stays as it is.
  Document good = rich();
  good.title = "Zine \xEF\xBF\xBD \xF0\x9F\x91\x8D \xE6\x97\xA5";
  auto bytes = write_project(good);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
  EXPECT_EQ(read_project(*bytes)->title, good.title);
}

TEST(Project, GroupsNestAsDeepAsTheReaderGoesAndNoDeeper) {
  // The deepest allowed group at the deepest place an item is kept:
  // anchored in a footnote of a table cell. It saves and opens again.
  auto with_group = [](std::size_t depth) {
    Document d = rich();
    Story& story = make_mut(d.stories.at(3));
    Table& table = make_mut(story.tables.at(15));
    Story& cell = table.cells.mut()[0].text;
    EXPECT_NE(story_insert_footnote(cell, 1, "see", ParaFormat{}), 0u);
    Story& note = make_mut(cell.notes.front()).text;
    AnchoredObject object;
    object.item = nested_group(100, depth);
    story_insert_anchored_object(note, 1, object);
    d.nextId = 100 + depth;
    return d;
  };
  const Document deepest = with_group(kMaxGroupDepth);
  ASSERT_TRUE(validate_document(deepest).has_value()) << validate_document(deepest).error().message;
  auto bytes = write_project(deepest);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
  const std::string text = *zip::Reader::open(*bytes)->read("document.json");
  EXPECT_LE(json_depth(text), static_cast<std::size_t>(json::kMaxDepth));
  auto back = read_project(*bytes);
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_EQ(*back, deepest);

  // One level more is refused by the writer, naming the outermost group.
  EXPECT_EQ(write_error(with_group(kMaxGroupDepth + 1)),
            cat("cannot write item 100: groups nested more than ", kMaxGroupDepth, " deep"));
  // A group far deeper, made in memory: refused before anything is written.
  Document huge = sample();
  make_mut(huge.spreads[0]).items.push_back(share(nested_group(10, 1000)));
  huge.nextId = 1010;
  EXPECT_EQ(write_error(huge), "cannot write item 10: groups nested more than 32 deep");
  EXPECT_EQ(validate_document(huge).error().message, "item 10: groups nested more than 32 deep");
}

TEST(Project, OlderFilesNestedDeeperThanTheLimitOpenWithTheirInnerGroupsUngrouped) {
  // Crafted texts: groups nested on a spread, each moved one point right,
  // within the JSON reader's limit but past the group limit, and 10,000
  // deep (far past the JSON reader's limit).
  const std::string doc_json = document_to_pretty_json(sample());
  auto nested_text = [&](std::size_t depth, const std::string& leaf_extra = "") {
    std::string group;
    for (std::size_t i = 0; i < depth; ++i)
      group += cat(R"({"id": )", 10 + i, R"(, "layer": 0, "shape": "group", "path": {"subpaths": []}, )",
                   R"("xf": [1, 0, 0, 1, 1, 0], "content": {"type": "group", "items": [)");
    group += R"({"id": 9, "layer": 0, "path": {"subpaths": []}, "xf": [2, 0, 0, 2, 0, 5])" + leaf_extra + "}";
    for (std::size_t i = 0; i < depth; ++i) group += "]}}";
    std::string text = doc_json;
    const std::string items = "\"items\": [";
    const std::size_t at = text.find(items);
    EXPECT_NE(at, std::string::npos);
    text.insert(at + items.size(), group + ",");
    const std::string next = "\"nextId\": 5";
    text.replace(text.find(next), next.size(), "\"nextId\": 20000");
    return text;
  };
  EXPECT_EQ(read_error(archive({{"document.json", nested_text(kMaxGroupDepth)}})), "ok");
  for (const std::size_t depth : {kMaxGroupDepth + 1, std::size_t{10000}}) {
    for (const std::string& file : {archive({{"document.json", nested_text(depth)}}), nested_text(depth)}) {
      SCOPED_TRACE(cat(depth, file.starts_with("PK") ? " (archive)" : " (text)"));
      std::vector<std::string> warnings;
      auto doc = read_project(file, &warnings);
      ASSERT_TRUE(doc.has_value()) << doc.error().message();
      EXPECT_EQ(warnings, std::vector<std::string>{cat("groups nested more than 32 deep: ", depth - 32,
                                                       " inner groups were ungrouped into the group that "
                                                       "held them")});
      const Item& outer = *doc->spreads[0]->items.front();
      EXPECT_EQ(item_group_depth(outer), kMaxGroupDepth);
      // The leaf is drawn where it was: the ungrouped groups' moves are in
      // its own transform, the kept groups keep theirs.
      const Item* at = &outer;
      for (std::size_t level = 0; level < kMaxGroupDepth; ++level)
        at = std::get<Group>(at->content).items.front().get();
      EXPECT_EQ(at->id, 9u);
      EXPECT_EQ(at->xf, (Affine{2, 0, 0, 2, static_cast<double>(depth - 32), 5}));
      EXPECT_TRUE(validate_document(*doc).has_value());
    }
  }
  // Nesting past the JSON reader's limit outside groups is still refused.
  std::string deep_label = ", \"unknown\": ";
  for (int i = 0; i < 200; ++i) deep_label += "[";
  for (int i = 0; i < 200; ++i) deep_label += "]";
  EXPECT_EQ(read_error(archive({{"document.json", nested_text(40, deep_label)}})),
            "not a Pressmere document: nesting deeper than 127 levels");
}

TEST(Project, DamagedEntriesAreNamedNeverDropped) {
  Document d = sample();
  make_mut(d.assets.at(5)).bytes = share(Bytes(3000, 0x5A));
  const std::string good = *write_project(d);
  using test::claiming;
  std::string flipped = good;  // one bit of the stored PNG
  flipped[test::entry_data(good, "assets/5.png") + 1000] ^= 0x10;
  std::string bad_json = good;  // a reserved deflate block type
  bad_json[test::entry_data(good, "document.json")] = static_cast<char>(0xFF);
  std::string bad_meta = good;  // meta.json says nothing that matters
  bad_meta[test::entry_data(good, "meta.json")] = static_cast<char>(0xFF);
  struct Case {
    const char* what;
    std::string bytes;
    std::string want;
  } cases[] = {
      {"flipped bit in an asset", flipped, "not a Pressmere document: assets/5.png is damaged"},
      {"damaged document.json", bad_json, "not a Pressmere document: document.json is damaged"},
      // clang-format off
      {"asset claims 1 GiB", claiming(good, "assets/5.png", 1u << 30),
       "not a Pressmere document: assets/5.png is damaged: it does not hold the 1073741824 bytes its header "
       "claims"},
      {"document.json claims 1 GiB", claiming(good, "document.json", 1u << 30),
       "not a Pressmere document: document.json is damaged: it does not hold the 1073741824 bytes its header "
       "claims"},
      {"damaged meta.json", bad_meta, "ok"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(read_error(c.bytes), c.want) << c.what;
}

// The writer refuses, naming the size, what the reader would refuse; at
// the very bounds, what it writes reads back under the same bounds.
TEST(Project, WhatIsSavedWithinTheBoundsOpensAndNothingPastThemIsWritten) {
  Document d = sample();
  const std::uint64_t text = document_to_pretty_json(d).size();
  const std::uint64_t meta =
      std::string_view(R"({"format":"pressmere","generator":"Pressmere 0.4.1","version":1})").size();
  const std::uint64_t asset = text + 100;  // the largest entry
  make_mut(d.assets.at(5)).bytes = share(Bytes(asset, 0x5A));
  const std::uint64_t all = meta + text + asset;
  struct Case {
    const char* what;
    ProjectLimits limits;
    std::string refusal;  // empty: written, and read back under the same limits
  } cases[] = {
      {"every entry at the bound", {asset, all}, ""},
      {"the text past the bound",
       {text - 1, all},
       cat("cannot save: the document's text takes ", text, " bytes, more than the ", text - 1,
           " bytes a Pressmere file can hold")},
      {"an asset past the bound",
       {asset - 1, all},
       cat("cannot save: asset 5 takes ", asset, " bytes, more than the ", asset - 1,
           " bytes a Pressmere file can hold")},
      {"all of them past the total",
       {asset, all - 1},
       cat("cannot save: the document's text with its assets takes ", all, " bytes, more than the ", all - 1,
           " bytes a Pressmere file can hold")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = write_project(d, c.limits);
    if (!c.refusal.empty()) {
      ASSERT_FALSE(bytes.has_value());
      EXPECT_EQ(bytes.error().kind, ProjectError::Kind::Write);
      EXPECT_EQ(bytes.error().message(), c.refusal);
      continue;
    }
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
    auto back = read_project(*bytes, nullptr, c.limits);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(*back, d);
    EXPECT_EQ(back->assets.at(5)->bytes->size(), asset);
    // One byte less of room and the reader refuses it, as the writer would.
    EXPECT_FALSE(read_project(*bytes, nullptr, {asset - 1, all}).has_value());
    EXPECT_FALSE(read_project(*bytes, nullptr, {asset, all - 1}).has_value());
  }
}

TEST(Project, ReadingCostsWhatTheFileHolds) {
  // A 4 KB file whose entries claim 1 GiB: refused without making room for
  // the claim.
  Document d = sample();
  make_mut(d.assets.at(5)).bytes = share(Bytes(2000, 0x5A));
  const std::string good = *write_project(d);
  ASSERT_LT(good.size(), 4200u);
  for (const char* entry : {"document.json", "assets/5.png"}) {
    const std::string forged = test::claiming(good, entry, 1u << 30);
    PeakMeter meter;
    EXPECT_NE(read_error(forged), "ok") << entry;
    EXPECT_LT(meter.peak(), 50 << 20) << entry;
  }

  // An 8 MB asset is read into one buffer and handed over: no copy of the
  // archive, no second copy of the bytes.
  Bytes big(8u << 20);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  make_mut(d.assets.at(5)).bytes = share(big);
  const std::string file = *write_project(d);
  PeakMeter meter;
  auto back = read_project(file);
  const std::int64_t peak = meter.peak();
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_EQ(*back->assets.at(5)->bytes, big);
  EXPECT_LT(peak, static_cast<std::int64_t>(big.size() + big.size() / 4));
}

TEST(Project, MigratesVerticalFrames) {
  auto v = json::parse(R"({
    "spreads": [{"items": [{"id": 2, "content": {"type": "text", "story": 3, "options": {"vertical": true}}}]}],
    "stories": {"3": {"frames": [2]}, "4": {"frames": [2], "vertical": false}, "5": {"frames": [9]}}
  })");
  ASSERT_TRUE(v.has_value());
  migrate_vertical_frames(*v);
  const json::Value& stories = *v->find("stories");
  ASSERT_NE(stories.find("3")->find("vertical"), nullptr);
  EXPECT_TRUE(stories.find("3")->find("vertical")->as_bool());
  EXPECT_FALSE(stories.find("4")->find("vertical")->as_bool());
  EXPECT_EQ(stories.find("5")->find("vertical"), nullptr);

  // An older file whose frame options say "vertical" opens with the story
  // vertical, unless the story says otherwise; a story's own "vertical"
  // alone changes nothing else.
  const std::string text = document_to_pretty_json(sample());
  auto with = [](std::string t, std::string_view from, std::string_view to) {
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  const std::string vertical_frame = with(text, R"("options": {)", R"("options": {"vertical": true,)");
  struct Case {
    const char* what;
    std::string text;
    bool vertical;
  } cases[] = {
      {"written by this program", text, false},
      {"vertical frame", vertical_frame, true},
      {"frame says false", with(text, R"("options": {)", R"("options": {"vertical": false,)"), false},
      {"story says false", with(vertical_frame, R"("frames": [)", R"("vertical": false, "frames": [)"),
       false},
      {"vertical story", with(text, R"("frames": [)", R"("vertical": true, "frames": [)"), true},
  };
  for (const Case& c : cases) {
    auto d = read_project(archive({{"document.json", c.text}}));
    ASSERT_TRUE(d.has_value()) << c.what << ": " << d.error().message();
    EXPECT_EQ(d->stories.at(3)->vertical, c.vertical) << c.what;
  }
}

}  // namespace
}  // namespace pm
