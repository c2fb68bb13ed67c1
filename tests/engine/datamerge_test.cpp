// The data-source commands: select, update, remove and the field list.

#include "engine/cmd/datamerge/datamerge.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "base/json/mapping.h"
#include "doc/edit/doc_frames.h"
#include "engine/args.h"
#include "engine/cmd/datamerge/merge_options.h"
#include "engine/cmd/datamerge/merge_plan.h"
#include "engine/cmd/datamerge/placeholders.h"
#include "engine/runner.h"
#include "engine_fixtures.h"

namespace pm {
namespace {

using test::obj;

struct DataMergeCommands : ::testing::Test {
  Engine engine = test::engine_with(command_registry());
  std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "pm_datamerge_commands";

  void SetUp() override {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string write(const std::string& name, const std::string& text) {
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  const DataMerge& merge() { return engine.active_slot()->document->dataMerge; }
  std::string error_of(std::string_view id, json::Value args) {
    auto r = run_command(engine, id, std::move(args));
    return r ? std::string("(ran)") : fmt_command_error(r.error());
  }
};

TEST_F(DataMergeCommands, SelectReadsTheFileAndKeepsTheSourceIdAcrossSelections) {
  const std::string tsv = write("people.tsv", "Name\t@Photo\nAda\ta.png\nBob\tb.png\n");
  const Id before = engine.active_slot()->document->nextId;
  auto r = run_command(engine, "data.source.select", obj({{"path", json::Value(tsv)}}));
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  EXPECT_EQ(
      json::to_compact(*r),
      R"({"fields":[{"kind":"text","name":"Name"},{"kind":"image","name":"Photo"}],"records":2,"warnings":[]})");
  ASSERT_EQ(merge().sources.size(), 1u);
  const DataSource& first = merge().sources.front();
  EXPECT_EQ(first.id, before + 1);
  EXPECT_EQ(first.delimiter, Delimiter::Tab);
  EXPECT_EQ(first.name, "people.tsv");
  EXPECT_TRUE(first.fingerprint.has_value());
  const Id id = first.id;

  // A second file replaces the source under the same id; update reads it
  // with its stored delimiter again, whatever the file holds now.
  const std::string csv = write("other.csv", "a;b\n1;2\n");
  ASSERT_TRUE(run_command(engine, "data.source.select",
                          obj({{"path", json::Value(csv)}, {"delimiter", "semicolon"}})));
  EXPECT_EQ(merge().sources.front().id, id);
  write("other.csv", "a;b;c\n1;2;3\n4;5;6\n");
  r = run_command(engine, "data.source.update", json::Object{});
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  EXPECT_EQ(merge().sources.front().rows.size(), 2u);
  EXPECT_EQ(merge().sources.front().fields_.size(), 3u);

  // The rows are shared by the document's copies, not copied on each edit.
  const DataSource& kept = merge().sources.front();
  const auto rows = kept.rows;
  ASSERT_TRUE(run_command(engine, "data.fields", json::Object{}));
  auto nudged = edit_active_document(engine, [](Document& d, Selection&) -> CommandResult {
    d.title += "!";
    return json::Value();
  });
  ASSERT_TRUE(nudged.has_value());
  EXPECT_TRUE(merge().sources.front().rows.shares_with(rows));

  // Remove, twice; update then has nothing to read.
  EXPECT_TRUE(run_command(engine, "data.source.remove", json::Object{}));
  EXPECT_TRUE(run_command(engine, "data.source.remove", json::Object{}));
  EXPECT_TRUE(merge().sources.empty());
  EXPECT_EQ(error_of("data.source.update", json::Object{}),
            "invalid parameters for `data.source.update`: select a data source");
}

TEST_F(DataMergeCommands, ArgumentsAndFileFaultsAreNamed) {
  const std::string missing = (dir / "gone.csv").string();
  // 300 MiB, refused from its size: the sparse file is never read.
  const std::string huge = write("huge.csv", "a\n");
  std::filesystem::resize_file(huge, std::uint64_t{300} << 20);
  const std::string pipe = (dir / "pipe.csv").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    json::Value args;
    std::string error;
  };
  const Case cases[] = {
      {obj({{"bytes", json::Value(base64_encode("a\n1\n"))}}), "missing `name`"},
      {json::Object{}, "pass path or bytes"},
      {obj({{"path", json::Value(missing)}, {"delimiter", "pipe"}}), "unknown delimiter \"pipe\""},
      {obj({{"path", json::Value(missing)}}), missing + ": the data file is missing"},
      {obj({{"path", json::Value(dir.string())}}), dir.string() + ": Is a directory"},
      {obj({{"bytes", json::Value(base64_encode("a\n"))}, {"name", "book.xls"}}),
       "xls workbooks are not supported"},
      {obj({{"path", json::Value(huge)}}), huge + ": the data file is larger than 256 MiB"},
      // Neither a device nor a pipe is read, so neither can hang the window.
      {obj({{"path", "/dev/zero"}}), "/dev/zero: not a regular file"},
      {obj({{"path", json::Value(pipe)}}), pipe + ": not a regular file"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of("data.source.select", c.args),
              "invalid parameters for `data.source.select`: " + c.error)
        << json::to_compact(c.args);
  EXPECT_TRUE(merge().sources.empty());

  // Inline bytes: no path, nothing to update; a delimiter that is no text
  // is detected.
  ASSERT_TRUE(run_command(
      engine, "data.source.select",
      obj({{"bytes", json::Value(base64_encode("a;b\n1;2\n"))}, {"name", "x.txt"}, {"delimiter", 3}})));
  EXPECT_EQ(merge().sources.front().delimiter, Delimiter::Semicolon);
  EXPECT_FALSE(merge().sources.front().path.has_value());
  EXPECT_EQ(error_of("data.source.update", json::Object{}),
            "invalid parameters for `data.source.update`: this source has no file to update");
}

TEST_F(DataMergeCommands, FieldsOfArgumentsOrOfTheSourceWithTheirUses) {
  ASSERT_TRUE(
      run_command(engine, "data.source.select",
                  obj({{"bytes", json::Value(base64_encode("Name,City\nAda,Paris\n"))}, {"name", "d.csv"}})));
  Document doc = *engine.active_slot()->document;
  doc.dataMerge.placeholders = {Placeholder{90, 1, "City", PlaceholderRole::Text, PlaceholderAnchorItem{1}},
                                Placeholder{91, 7, "City", PlaceholderRole::Text, PlaceholderAnchorItem{2}}};
  engine.active_slot()->document = share(std::move(doc));
  auto listed = run_command(engine, "data.fields", json::Object{});
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(json::to_compact(*listed),
            R"([{"kind":"text","name":"Name","uses":0},{"kind":"text","name":"City","uses":2}])");
  // Data in the arguments are listed, not attached.
  auto inline_rows = run_command(engine, "data.fields", obj({{"csv", "#Code\nx\n"}}));
  ASSERT_TRUE(inline_rows.has_value());
  EXPECT_EQ(json::to_compact(*inline_rows), R"([{"kind":"qr","name":"Code","uses":0}])");
  EXPECT_EQ(merge().sources.front().fields_.size(), 2u);
  EXPECT_EQ(error_of("data.fields", obj({{"rows", "x"}})),
            "invalid parameters for `data.fields`: rows must be an array");
  EXPECT_EQ(error_of("data.fields", obj({{"csv", 1}})),
            "invalid parameters for `data.fields`: csv must be a string");
}

TEST_F(DataMergeCommands, OptionsAreReadCheckedAndStoredWhole) {
  auto r = run_command(engine, "data.options", json::Object{});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(json::to_compact(*r),
            R"({"arrange":"rows","center":false,"columnSpacing":0.0,"fitting":"fitProportionally",)"
            R"("insets":[36.0,36.0,36.0,36.0],"linkImages":true,"one":1,"perPage":"single","range":"",)"
            R"("records":"all","rowSpacing":0.0})");
  r = run_command(engine, "data.options",
                  obj({{"limit", 5}, {"one", 0}, {"center", "yes"}, {"perPage", "multiple"}}));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(merge().options.limit, 5u);
  EXPECT_EQ(merge().options.one, 0u);
  EXPECT_FALSE(merge().options.center);
  r = run_command(engine, "data.options", obj({{"limit", nullptr}}));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->find("limit"), nullptr);

  const MergeOptions before = merge().options;
  struct Case {
    json::Value args;
    std::string error;
  };
  const Case cases[] = {
      {obj({{"records", "All"}, {"perPage", "single"}}), "unknown records value \"All\""},
      {obj({{"insets", json::Array{10, 10, 10}}}), "insets need four numbers"},
      {obj({{"fitting", "fitFrameToContent"}}), "unknown fitting \"fitFrameToContent\""},
      {obj({{"rowSpacing", "2"}}), "rowSpacing must be a number"},
      {obj({{"one", -1}}), "one must be a record number"},
      {obj({{"one", 4294967296.0}}), "one is too large"},
      {obj({{"limit", 1.5}}), "limit must be a number"},
      {obj({{"arrange", "diagonal"}}), "unknown arrange value \"diagonal\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of("data.options", c.args), "invalid parameters for `data.options`: " + c.error)
        << json::to_compact(c.args);
  EXPECT_EQ(merge().options, before);
}

struct PlaceholderCommands : DataMergeCommands {
  Id story = 0;
  Id frame = 0;
  void SetUp() override {
    DataMergeCommands::SetUp();
    Document doc = test::sample_document(1, 1);
    const auto made = new_text_frame(doc, SpreadList::Doc, 0, {0, 0, 300, 300}, std::nullopt,
                                     "Dear caf\xC3\xA9 friend", ParaFormat{});
    frame = made->first;
    story = made->second;
    engine = test::engine_with(command_registry(), std::move(doc));
    ASSERT_TRUE(run_command(
        engine, "data.source.select",
        obj({{"bytes", json::Value(base64_encode("Name,@Photo,#Code\nAda,a.png,x\n"))}, {"name", "d.csv"}})));
  }
  std::string text() { return story_by_id(*engine.active_slot()->document, story)->text; }
  json::Value add(json::Value args) {
    auto r = run_command(engine, "data.placeholder.add", std::move(args));
    EXPECT_TRUE(r.has_value()) << fmt_command_error(r.error());
    return r ? *r : json::Value();
  }
};

TEST_F(PlaceholderCommands, TextMarkersGoInAtSnappedOffsetsAndMoveLaterRanges) {
  const Id first = add(obj({{"field", "Name"}, {"story", story}, {"at", 999}})).find("id")->as_u64();
  EXPECT_EQ(text(), "Dear caf\xC3\xA9 friend<<Name>>");
  // Inside the two bytes of é: before it. The marker at the end moves on.
  add(obj({{"field", "Name"}, {"story", story}, {"at", 9}}));
  EXPECT_EQ(text(), "Dear caf<<Name>>\xC3\xA9 friend<<Name>>");
  const auto& list = merge().placeholders;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, first);
  EXPECT_EQ(std::get<PlaceholderAnchorText>(list[0].anchor).start, 25u);

  // A selected range: the marker at its lower end, the text kept after it;
  // a link placeholder on a selection leaves the text alone.
  engine.active_slot()->selection.text = TextSelection{std::nullopt, text_ref_story(story), 4, 0};
  add(obj({{"field", "Name"}}));
  EXPECT_EQ(text().substr(0, 12), "<<Name>>Dear");
  // The selection moves on with the text, past the marker.
  EXPECT_EQ(engine.active_slot()->selection.text,
            (TextSelection{std::nullopt, text_ref_story(story), 12, 8}));
  const std::string before = text();
  add(obj({{"field", "Name"}, {"role", "hyperlink"}}));
  EXPECT_EQ(text(), before);
  EXPECT_EQ(merge().placeholders.back().role, PlaceholderRole::Hyperlink);

  // Removing a text placeholder takes its marker out and moves later ones
  // back; a second removal has nothing to remove.
  const std::size_t count = merge().placeholders.size();
  const Id removed = merge().placeholders[2].id;
  ASSERT_TRUE(run_command(engine, "data.placeholder.remove", obj({{"id", removed}})));
  EXPECT_EQ(text().substr(0, 4), "Dear");
  EXPECT_EQ(merge().placeholders.size(), count - 1);
  EXPECT_EQ(std::get<PlaceholderAnchorText>(merge().placeholders[0].anchor).start, 25u);
  EXPECT_EQ(error_of("data.placeholder.remove", obj({{"id", removed}})),
            "invalid parameters for `data.placeholder.remove`: no placeholder");
}

TEST_F(PlaceholderCommands, ATextPlaceholderFollowsItsMarkerThroughEditsAndUndo) {
  auto run = [&](std::string_view id, json::Value args) {
    auto r = run_command(engine, id, std::move(args));
    ASSERT_TRUE(r.has_value()) << id << ": " << fmt_command_error(r.error());
  };
  add(obj({{"field", "Name"}, {"story", story}, {"at", 5}}));
  auto range = [&] { return std::get<PlaceholderAnchorText>(merge().placeholders.at(0).anchor); };
  // Typing before the marker moves it on.
  run("text.select", obj({{"story", story}, {"anchor", 0}, {"focus", 0}}));
  run("text.insert", obj({{"text", "Oh "}}));
  ASSERT_EQ(merge().placeholders.size(), 1u);
  EXPECT_EQ(text().substr(range().start, range().end - range().start), "<<Name>>");
  EXPECT_EQ(range().start, 8u);
  // Cutting the marker ends it; undo brings it back.
  run("text.select", obj({{"story", story}, {"anchor", 7}, {"focus", 17}}));
  run("edit.cut", json::Object{});
  EXPECT_TRUE(merge().placeholders.empty());
  run("edit.undo", json::Object{});
  ASSERT_EQ(merge().placeholders.size(), 1u);
  EXPECT_EQ(range().start, 8u);
}

TEST_F(PlaceholderCommands, FramesTakeImageAndCodeFieldsAndSayWhatIsWrong) {
  const Id rect = test::item_ids(*engine.active_slot()->document).front();
  add(obj({{"field", "Photo"}, {"item", rect}}));
  EXPECT_EQ(merge().placeholders.back().role, PlaceholderRole::Image);
  EXPECT_EQ(item_by_id(*engine.active_slot()->document, rect)->label, "<<Photo>>");
  engine.active_slot()->selection.items = {rect};
  add(obj({{"field", "Code"}}));
  EXPECT_EQ(merge().placeholders.back().role, PlaceholderRole::Qr);
  struct Case {
    json::Value args;
    std::string error;
  };
  const Case cases[] = {
      {obj({{"field", "Name"}, {"item", rect}}), "say which role to use on this frame"},
      {obj({{"field", "Name"}, {"item", rect}, {"role", "text"}}), "text placeholders go in a story"},
      {obj({{"field", "Photo"}, {"story", story}, {"role", "image"}}),
       "image and qr placeholders bind to a frame"},
      {obj({{"field", "Name"}, {"role", "sound"}}), "unknown role \"sound\""},
      {obj({{"field", "name"}}), "unknown field \"name\""},
      {obj({{"field", "Photo"}, {"item", 99999}}), "no object with id 99999"},
      {obj({{"field", "Name"}, {"story", 99999}}), "no story"},
      {obj({{"name", "Name"}}), "missing `field`"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of("data.placeholder.add", c.args),
              "invalid parameters for `data.placeholder.add`: " + c.error)
        << json::to_compact(c.args);
  engine.active_slot()->selection = Selection{};
  EXPECT_EQ(error_of("data.placeholder.add", obj({{"field", "Name"}})),
            "invalid parameters for `data.placeholder.add`: select text or a frame");
  ASSERT_TRUE(run_command(engine, "data.source.remove", json::Object{}));
  EXPECT_EQ(error_of("data.placeholder.add", obj({{"field", "Name"}})),
            "invalid parameters for `data.placeholder.add`: select a data source");
}

}  // namespace
}  // namespace pm
