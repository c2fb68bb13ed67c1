// One record written into the template, and the record preview.

#include "engine/cmd/datamerge/merge_fill.h"

#include <gtest/gtest.h>

#include "doc/edit/doc_frames.h"
#include "engine/args.h"
#include "engine/runner.h"
#include "engine_fixtures.h"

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
  // A second stop changes nothing; no source gives its message.
  ASSERT_TRUE(run_command(engine, "data.preview.stop", json::Object{}));
  ASSERT_TRUE(run_command(engine, "data.source.remove", json::Object{}));
  auto none = run_command(engine, "data.preview", json::Object{});
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(fmt_command_error(none.error()), "invalid parameters for `data.preview`: select a data source");
}

}  // namespace
}  // namespace pm
