#include "format/project.h"

#include <gtest/gtest.h>

#include "base/json/mapping.h"
#include "base/zip.h"
#include "doc/item.h"
#include "doc/spread.h"
#include "doc/story.h"

namespace pm {
namespace {

// A spread with one text frame (item 2) showing story 3, and asset 5 (a PNG).
Document sample() {
  Document d;
  d.title = "Zine";
  Spread spread;
  spread.id = 1;
  Item frame = new_item(2, std::nullopt, Shape::Rectangle, PathData{});
  frame.content = TextFrame{3, {}};
  spread.items.push_back(share(frame));
  d.spreads.push_back(share(spread));
  Story s;
  s.id = 3;
  s.text = "Hello";
  s.paras.push_back(ParaFormat{});
  s.chars.push_back(CharRun{5, CharFormat{}});
  s.frames = {2};
  d.stories.emplace(3, share(s));
  Asset a;
  a.id = 5;
  a.name = "dot.png";
  a.mime = "image/png";
  a.bytes = share(Bytes{0x89, 'P', 'N', 'G'});
  d.assets.emplace(5, share(a));
  d.nextId = 5;
  return d;
}

std::string archive(std::initializer_list<std::pair<const char*, std::string>> entries) {
  zip::Writer w;
  for (const auto& [name, bytes] : entries) EXPECT_TRUE(w.add(name, bytes, zip::Method::Deflate).has_value());
  return *w.finish();
}

std::string read_error(std::string_view bytes) {
  auto r = read_project(bytes);
  return r ? "ok" : r.error().message();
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
      {archive({{"document.json", "{\"title\": }"}}),
       "not a Pressmere document: syntax error while parsing value - unexpected '}'; expected '[', '{', or a "
       "literal at line 1 column 11"},
      {archive({{"document.json", "{}"}}), "not a Pressmere document: missing field `title`"},
      {archive({{"document.json", document_to_pretty_json(dup)}}), "not a Pressmere document: duplicate item id 2"},
      {"", "not a Pressmere document: syntax error while parsing value - unexpected end of input; expected '[', "
           "'{', or a literal at line 1 column 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error(c.bytes), c.want);

  // A truncated archive, and random bytes after "PK": the archive reader's words.
  std::string good = *write_project(d);
  std::string truncated = read_error(good.substr(0, good.size() - 30));
  EXPECT_EQ(truncated.rfind("not a Pressmere document: ", 0), 0u) << truncated;
  EXPECT_NE(truncated, "ok");
  EXPECT_EQ(read_error("PK\x03\x04 random"), "not a Pressmere document: Not a zip archive");
}

TEST(Project, AssetEntriesAndTheSingleTextForm) {
  Document d = sample();
  std::string doc_json = document_to_pretty_json(d);
  // Stems: "+5" names asset 5; "x" and an unknown id are skipped; the later
  // entry for one id wins; the extension is never looked at.
  auto r = read_project(archive({{"document.json", doc_json},
                                 {"assets/5.bin", "first"},
                                 {"assets/x.png", "skip"},
                                 {"assets/99.png", "no such asset"},
                                 {"assets/+5.tif", "second"}}));
  ASSERT_TRUE(r.has_value()) << r.error().message();
  EXPECT_EQ(std::string(r->assets.at(5)->bytes->begin(), r->assets.at(5)->bytes->end()), "second");

  // The older single-text form carries Base64 asset bytes.
  std::string text = doc_json;
  text.insert(text.size() - 1, ",\n  \"assetData\": {\"5\": \"QUJD\", \"7\": \"QUJD\", \"x\": 1}\n");
  auto single = read_project(text);
  ASSERT_TRUE(single.has_value()) << single.error().message();
  EXPECT_EQ(std::string(single->assets.at(5)->bytes->begin(), single->assets.at(5)->bytes->end()), "ABC");

  EXPECT_EQ(decode_base64_lenient("QUJ"), "AB");
  EXPECT_EQ(decode_base64_lenient("Q U\nJ-_D=="), "AB~\xFC");  // both alphabets, the rest skipped
  EXPECT_EQ(parse_asset_stem("+12"), 12u);
  EXPECT_EQ(parse_asset_stem("-1"), std::nullopt);
  EXPECT_EQ(parse_asset_stem("18446744073709551616"), std::nullopt);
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
}

}  // namespace
}  // namespace pm
