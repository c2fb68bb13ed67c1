// Object libraries and the conveyor: the library file, adding, placing and
// removing items, and collecting and placing objects through the conveyor.

#include "engine/cmd/library/library.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/json/value.h"
#include "engine/args.h"
#include "engine/output_files.h"
#include "engine/runner.h"
#include "engine_fixtures.h"

namespace pm {
namespace {

using json::Value;
using test::obj;

std::string library_error_text(const CommandResult& result) {
  return result ? std::string("(success)") : fmt_command_error(result.error());
}

struct TempDir {
  std::filesystem::path path;
  explicit TempDir(const char* name) : path(std::filesystem::temp_directory_path() / name) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

void select(Engine& engine, std::vector<Id> ids) { engine.active_slot()->selection.items = std::move(ids); }

TEST(Library, FileIsIndentedJsonAndSurvivesEveryChange) {
  TempDir dir("pm_library_file_test");
  const auto path = dir.path / "shapes.pmlib";
  Engine engine = test::engine_with(command_registry());
  ASSERT_TRUE(run_command(engine, "library.new", obj({{"path", Value(path.string())}})).has_value());
  EXPECT_EQ(read_whole_file(path).value(), "{\n  \"items\": []\n}");

  const std::vector<Id> ids = test::item_ids(*engine.active_slot()->document);
  select(engine, ids);
  auto added = run_command(engine, "library.add", obj({{"description", Value("all three")}}));
  ASSERT_TRUE(added.has_value()) << library_error_text(added);
  EXPECT_EQ(added->find("index")->as_u64(), 0u);
  select(engine, {ids[1]});
  ASSERT_TRUE(run_command(engine, "library.add", obj({})).has_value());

  auto reopened = read_library(read_whole_file(path).value());
  ASSERT_TRUE(reopened.has_value()) << reopened.error().message;
  ASSERT_EQ(reopened->items.size(), 2u);
  EXPECT_EQ(reopened->items[0].name, "3 objects");
  EXPECT_EQ(reopened->items[0].description, "all three");
  EXPECT_EQ(reopened->items[1].name, "rectangle");
  EXPECT_EQ(reopened->items[1].description, "");
  EXPECT_EQ(library_file_text(*reopened), read_whole_file(path).value());
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()),
      1);  // no temporary file left beside it

  ASSERT_TRUE(run_command(engine, "library.remove", obj({{"index", Value(0)}})).has_value());
  auto listed = run_command(engine, "library.list", obj({}));
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->as_array().size(), 1u);
  EXPECT_EQ(listed->as_array()[0].find("name")->as_string(), "rectangle");
  EXPECT_EQ(read_library(read_whole_file(path).value())->items.size(), 1u);

  ASSERT_TRUE(run_command(engine, "library.close", obj({})).has_value());
  ASSERT_TRUE(run_command(engine, "library.open", obj({{"path", Value(path.string())}})).has_value());
  EXPECT_EQ(engine.library->path, std::optional<std::filesystem::path>(path));
}

TEST(Library, ReaderAcceptsItsFormsAndNamesWhatIsWrong) {
  struct Case {
    const char* text;
    std::optional<std::size_t> items;  // none: refused
  };
  const Case cases[] = {
      {R"({"items": [{"name": "a", "description": "", "snippet": "UEs="}]})", 1},
      {R"({"extra": 1, "items": [{"snippet": "", "name": "a", "description": "d", "x": 2}]})", 1},
      {R"([[["a", "b", "c"], ["d", "e", "f"]]])", 2},
      {R"({"items": []}  )", 0},
      {R"({})", std::nullopt},
      {R"({"items": [{"name": "a", "description": ""}]})", std::nullopt},
      {R"({"items": []} x)", std::nullopt},
      {R"(not json)", std::nullopt},
  };
  for (const Case& c : cases) {
    auto library = read_library(c.text);
    EXPECT_EQ(library.has_value(), c.items.has_value()) << c.text;
    if (library && c.items) {
      EXPECT_EQ(library->items.size(), *c.items) << c.text;
    }
  }

  Engine engine = test::engine_with(command_registry());
  auto refused = run_command(engine, "library.open", obj({{"json", Value("{}")}}));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(library_error_text(refused).rfind("invalid parameters for `library.open`: not a library: ", 0),
            0u)
      << library_error_text(refused);
  EXPECT_FALSE(engine.library.has_value());
  EXPECT_EQ(library_error_text(run_command(engine, "library.open", obj({}))),
            "invalid parameters for `library.open`: `path` or `json` required");
}

TEST(Library, InMemoryLibraryPlacesItsItems) {
  Engine engine = test::engine_with(command_registry());
  EXPECT_EQ(library_error_text(run_command(engine, "library.list", obj({}))),
            "command `library.list` is not available right now: no library open");
  const std::vector<Id> ids = test::item_ids(*engine.active_slot()->document);
  select(engine, {ids[0]});
  EXPECT_EQ(library_error_text(run_command(engine, "library.add", obj({}))),
            "invalid parameters for `library.add`: no library open");
  ASSERT_TRUE(run_command(engine, "library.new", obj({})).has_value());
  ASSERT_TRUE(run_command(engine, "library.add", obj({{"name", Value("")}})).has_value());
  auto text = run_command(engine, "library.json", obj({}));
  ASSERT_TRUE(text.has_value());
  const std::string json = text->find("json")->as_string();
  EXPECT_EQ(json.find('\n'), std::string::npos);
  EXPECT_EQ(json.rfind("{\"items\":[{\"name\":\"\",\"description\":\"\",\"snippet\":\"", 0), 0u) << json;

  auto placed =
      run_command(engine, "library.place", obj({{"index", Value(0)}, {"x", Value(300)}, {"y", Value(40)}}));
  ASSERT_TRUE(placed.has_value()) << library_error_text(placed);
  ASSERT_EQ(placed->find("ids")->as_array().size(), 1u);
  EXPECT_EQ(engine.active_slot()->undo.back().label, "Place Item");
  struct Case {
    json::Value args;
    const char* message;
  };
  const Case bad[] = {
      {obj({{"index", Value(1)}}), "invalid parameters for `library.place`: no item 1"},
      {obj({{"index", Value(-1)}}), "invalid parameters for `library.place`: `index` required"},
      {obj({}), "invalid parameters for `library.place`: `index` required"},
  };
  for (const Case& c : bad)
    EXPECT_EQ(library_error_text(run_command(engine, "library.place", c.args)), c.message);
}

TEST(Conveyor, CollectsEachObjectAndPlacesThemOneByOne) {
  Engine engine = test::engine_with(command_registry());
  const std::vector<Id> ids = test::item_ids(*engine.active_slot()->document);
  select(engine, {ids[2]});
  auto collected = run_command(engine, "conveyor.collect",
                               obj({{"ids", json::Array{Value(ids[0]), Value(ids[1]), Value(999)}}}));
  ASSERT_TRUE(collected.has_value()) << library_error_text(collected);
  EXPECT_EQ(collected->find("count")->as_u64(), 3u);
  EXPECT_EQ(engine.active_slot()->selection.items, std::vector<Id>{ids[2]});  // put back
  ASSERT_TRUE(run_command(engine, "conveyor.collect", obj({})).has_value());
  EXPECT_EQ(run_command(engine, "conveyor.list", obj({})).value(),
            Value(json::Array{Value("rectangle"), Value("rectangle"), Value(""), Value("rectangle")}));

  // The entry for a missing item holds nothing and stays when placing fails.
  EXPECT_EQ(library_error_text(run_command(engine, "conveyor.place", obj({{"index", Value(2)}}))),
            "invalid parameters for `snippet.place`: the snippet is empty");
  EXPECT_EQ(engine.conveyor.size(), 4u);
  EXPECT_EQ(library_error_text(run_command(engine, "conveyor.place", obj({{"index", Value(5)}}))),
            "invalid parameters for `conveyor.place`: the conveyor is empty");

  // Collected in one document, placed in another; `keep` must be true itself.
  add_document(engine, doc_slot_new(test::sample_document(1, 0)));
  const struct {
    json::Value keep;
    std::uint64_t index;
    std::size_t left;
  } cases[] = {{Value(true), 0, 4}, {Value("true"), 0, 3}, {Value(1), 0, 2}, {Value(), 1, 1}};
  for (const auto& c : cases) {
    json::Value args = obj({{"index", Value(c.index)}});
    if (!c.keep.is_null()) args["keep"] = c.keep;
    auto placed = run_command(engine, "conveyor.place", args);
    ASSERT_TRUE(placed.has_value()) << library_error_text(placed);
    EXPECT_EQ(engine.conveyor.size(), c.left);
  }
  EXPECT_EQ(engine.active_slot()->document->spreads.front()->items.size(), 4u);
  ASSERT_TRUE(run_command(engine, "conveyor.clear", obj({})).has_value());
  EXPECT_TRUE(engine.conveyor.empty());
}

}  // namespace
}  // namespace pm
