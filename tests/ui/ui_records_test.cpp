#include "ui/records/ui_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/json/writer.h"
#include "doc/composite_font.h"
#include "doc/edit/selection.h"
#include "doc/spread.h"
#include "engine/command_error.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "ui/control/screenshot_queues.h"
#include "ui/records/control_replies.h"
#include "ui/records/ui_json.h"

namespace pm {
namespace {

std::string text(const json::Value& v) { return json::to_compact(v); }

TEST(UiJson, EntryWritersAndArrays) {
  json::Object o;
  json_map_insert_str(o, "label", "A");
  json_map_insert_str(o, "id", "x");
  json_map_insert_str(o, "icon", "i");
  json_map_insert_str(o, "id", "y");  // replaces
  json_map_insert_opt_string(o, "none", std::nullopt);
  json_map_insert_f64(o, "inf", std::numeric_limits<double>::infinity());
  json_map_insert_opt_f64(o, "nan", std::numeric_limits<double>::quiet_NaN());
  json_map_insert_f32(o, "f32", 0.1f);
  json_map_insert_opt_u32(o, "u", 7u);
  json_map_insert_text_direction(o, "direction", TextDirection::RightToLeft);
  json_map_insert_composer(o, "composer", Composer::SingleLine);
  EXPECT_EQ(text(json::Value(o)),
            R"({"composer":"singleLine","direction":"rightToLeft","f32":0.1,"icon":"i","id":"y","inf":null,)"
            R"("label":"A","nan":null,"none":null,"u":7})");
  const double reals[] = {1, std::numeric_limits<double>::infinity(), 2};
  EXPECT_EQ(text(json_array_from_f64s(reals)), "[1.0,null,2.0]");
  const std::uint64_t ids[] = {3, 9};
  EXPECT_EQ(text(ui_json_array_from_u64s(ids)), "[3,9]");
}

TEST(UiJson, ToolList) {
  json::Value list = tool_list_to_json();
  ASSERT_EQ(list.as_array().size(), kToolSlotCount);
  for (std::size_t empty : {5u, 12u, 16u}) EXPECT_TRUE(list.as_array()[empty].as_array().empty());
  EXPECT_EQ(text(list.as_array()[0].as_array()[0]),
            R"({"icon":"tool-selection","id":"selection","label":"Selection Tool","shortcut":"V"})");
  EXPECT_EQ(text(list.as_array()[7].as_array()[0]),
            R"({"icon":"tool-line","id":"line","label":"Line Tool","shortcut":"\\"})");
  EXPECT_EQ(text(list.as_array()[17].as_array()[0]),
            R"({"icon":"tool-note","id":"note","label":"Note Tool","shortcut":null})");
  std::size_t tools = 0;
  for (const json::Value& slot : list.as_array()) tools += slot.as_array().size();
  EXPECT_EQ(tools, 37u);
}

TEST(UiRecords, CatalogueEntries) {
  Engine engine = engine_new();
  const CommandSpec* close = find_command("file.close");
  ASSERT_NE(close, nullptr);
  json::Value entry = command_catalog_entry_to_json(command_catalog_entry(*close, engine));
  const json::Object& o = entry.as_object();
  EXPECT_FALSE(o.at("enabled").as_bool());
  EXPECT_EQ(o.at("disabled_reason").as_string(), "no document open");
  EXPECT_EQ(text(o.at("menu")), R"(["File"])");
  EXPECT_EQ(o.at("shortcut").as_string(), "Cmd+W");
  EXPECT_EQ(text(entry).substr(0, 19), R"({"disabled_reason":)");

  CommandSpec bare{std::nullopt, "x.bare", "Bare", {}, "{}", nullptr, nullptr, false, false};
  EXPECT_EQ(text(command_catalog_entry_to_json(command_catalog_entry(bare, engine))),
            R"({"enabled":true,"id":"x.bare","label":"Bare","menu":[],"params":"{}","shortcut":null})");
  EXPECT_EQ(command_catalog_to_json(engine).as_array().size(), command_registry().size());
}

TEST(UiRecords, ValuesOfSmallRecords) {
  EXPECT_EQ(text(spread_ref_to_json(SpreadRef{SpreadList::Parent, 0})), R"({"index":0,"kind":"parent"})");
  Margins m;
  m.top = std::numeric_limits<double>::infinity();
  m.inside = 9;
  EXPECT_EQ(text(margins_to_json(m)), R"({"bottom":0.0,"inside":9.0,"outside":0.0,"top":null})");
  EXPECT_TRUE(kinsoku_to_json(std::nullopt).is_null());
  Kinsoku k;
  k.name = "Hard";
  EXPECT_EQ(text(kinsoku_to_json(k)),
            R"({"hanging":"","inseparable":"","name":"Hard","noEnd":"","noStart":""})");
  EXPECT_EQ(text(enum_to_json(LiquidRule::ReCenter)), R"("reCenter")");
  EXPECT_EQ(text(enum_to_json(TransitionKind::ZoomOut)), R"("zoomOut")");
  EXPECT_EQ(text(enum_to_json(Unit::InchesDecimal)), R"("inchesDecimal")");
}

TEST(UiRecords, UnitsReadBack) {
  json::Object one;
  one.insert_or_assign("millimeters", json::Value());
  json::Object bad_value;
  bad_value.insert_or_assign("millimeters", json::Value(1));
  struct Case {
    json::Value value;
    std::optional<Unit> unit;
  };
  const Case cases[] = {
      {json::Value("q"), Unit::Q},           {json::Value("points"), Unit::Points},
      {json::Value(one), Unit::Millimeters}, {json::Value("Points"), std::nullopt},
      {json::Value("point"), std::nullopt},  {json::Value(bad_value), std::nullopt},
      {json::Value(3), std::nullopt},
  };
  for (const Case& c : cases) {
    Result<Unit> r = unit_from_json(c.value);
    EXPECT_EQ(r.has_value(), c.unit.has_value()) << text(c.value);
    if (r && c.unit) {
      EXPECT_EQ(*r, *c.unit);
    }
  }
  Result<Unit> r = unit_from_json(json::Value("point"));
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("`point`"), std::string::npos);
  EXPECT_NE(r.error().message.find("`points`, `picas`"), std::string::npos);
  EXPECT_NE(r.error().message.find("`ha`"), std::string::npos);
}

TEST(ControlReplies, FailureAndContentsLevels) {
  EXPECT_EQ(text(control_error_reply(CommandError::no_active_document())),
            R"({"error":"no active document","ok":false})");
  EXPECT_EQ(text(control_error_reply_text("x")), R"({"error":"x","ok":false})");
  json::Value levels = json::parse(R"({"Heading 2": 2, "Body": 0, "Heading 1": 1, "A": 2.0, "B": "2",
                                       "C": -1, "D": null, "E": [1]})")
                           .value();
  EXPECT_EQ(text(toc_level_entries(levels)),
            R"([{"level":1,"style":"Heading 1"},{"level":2,"style":"Heading 2"}])");
  EXPECT_EQ(text(toc_level_entries(json::Value("x"))), "[]");
}

TEST(ScreenshotQueues, RequestsWaitThreeSweepsAndTheirDueTime) {
  std::vector<ScreenshotRequest> requests = {{1, 100, 0}, {2, 100, 0}, {3, 500, 0}};
  std::vector<std::uint64_t> asked;
  auto ask = [&](std::uint64_t token) { asked.push_back(token); };
  dispatch_screenshot_requests(requests, 1000, ask);
  dispatch_screenshot_requests(requests, 1000, ask);
  EXPECT_TRUE(asked.empty());
  dispatch_screenshot_requests(requests, 400, ask);  // third sweep: 1 and 2 are due, 3 is not
  EXPECT_EQ(asked, (std::vector<std::uint64_t>{1, 2}));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].frames, 3);
  dispatch_screenshot_requests(requests, 500, ask);
  EXPECT_EQ(asked, (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_TRUE(requests.empty());
}

TEST(ScreenshotQueues, RepliesExpireAtTheirDeadline) {
  auto channel = std::make_shared<Channel<json::Value>>();
  std::vector<PendingScreenshot> pending = {{channel, std::nullopt, 1, 8000}, {nullptr, "x.png", 2, 9000}};
  expire_pending_screenshots(pending, 7999);
  EXPECT_EQ(pending.size(), 2u);
  expire_pending_screenshots(pending, 8000);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].token, 2u);
  std::optional<json::Value> reply = channel->try_recv();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(
      text(*reply),
      R"({"error":"no frame was presented (screen locked or window hidden); use ui.render","ok":false})");
}

}  // namespace
}  // namespace pm
