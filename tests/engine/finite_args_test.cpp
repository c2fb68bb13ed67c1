// Numbers no saved file can hold: NaN and the infinities a caller in the
// program can pass, and finite arguments that add up past what a number
// holds. Each command refuses them, names the argument where it can, leaves
// the document as it was, and the document still saves.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "format/project.h"

namespace pm {
namespace {

using json::Array;
using json::Value;
using test::obj;

TEST(FiniteArguments, EveryCommandRefusesNumbersAFileCannotHold) {
  Engine engine = test::engine_with(command_registry(), test::sample_document(2, 3));
  const std::vector<Id> ids = test::item_ids(*engine.active_slot()->document);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Value first(Array{Value(ids[0])});
  const Value all(Array{Value(ids[0]), Value(ids[1]), Value(ids[2])});
  const struct {
    std::string id;
    Value args;
    std::string error;  // the end of the message
  } cases[] = {
      {"frame.create", obj({{"rect", Value(Array{Value(0), Value(0), Value(inf), Value(10)})}}),
       "`rect[2]` is not a finite number"},
      {"line.create",
       obj({{"a", Value(Array{Value(0), Value(0)})}, {"b", Value(Array{Value(nan), Value(1)})}}),
       "`b[0]` is not a finite number"},
      {"path.create", obj({{"anchors", Value(Array{obj({{"p", Value(Array{Value(0), Value(-inf)})}})})}}),
       "`anchors[0].p[1]` is not a finite number"},
      {"object.stroke", obj({{"weight", Value(nan)}, {"ids", first}}), "`weight` is not a finite number"},
      {"object.cornerOptions", obj({{"shape", Value("rounded")}, {"size", Value(inf)}, {"ids", first}}),
       "`size` is not a finite number"},
      {"object.textWrap",
       obj({{"mode", Value("boundingBox")},
            {"offset", Value(Array{Value(1), Value(nan), Value(0), Value(0)})},
            {"ids", first}}),
       "`offset[1]` is not a finite number"},
      {"layout.marginsAndColumns", obj({{"margins", Value(-inf)}}), "`margins` is not a finite number"},
      {"edit.stepAndRepeat", obj({{"dx", Value(nan)}, {"ids", first}}), "`dx` is not a finite number"},
      {"object.distribute",
       obj({{"axis", Value("horizontal")}, {"by", Value("spacing")}, {"spacing", Value(inf)}, {"ids", all}}),
       "`spacing` is not a finite number"},
      {"object.caption", obj({{"offset", Value(nan)}, {"ids", first}}), "`offset` is not a finite number"},
      // Finite, but past what a number holds once added to a position.
      {"object.caption", obj({{"offset", Value(1e308)}, {"height", Value(1e308)}, {"ids", first}}),
       "`offset` and `height` put the caption beyond reach"},
      {"edit.stepAndRepeat", obj({{"dx", Value(1e308)}, {"count", Value(3)}, {"ids", first}}),
       "which cannot be saved"},
  };
  for (const auto& c : cases) {
    const Shared<Document> before = engine.active_slot()->document;
    engine.active_slot()->selection = Selection{};
    engine.active_slot()->selection.items = ids;
    auto r = run_command(engine, c.id, c.args);
    ASSERT_FALSE(r) << c.id << " " << json::to_compact(c.args) << " answered " << json::to_compact(*r);
    const std::string message = fmt_command_error(r.error());
    EXPECT_TRUE(message.ends_with(c.error)) << c.id << ": " << message;
    EXPECT_TRUE(same(engine.active_slot()->document, before)) << c.id;
  }
  auto saved = write_project(*engine.active_slot()->document);
  EXPECT_TRUE(saved) << saved.error().text;
  // Huge but finite, and staying so: made, and the document still saves.
  for (const auto& [id, args] :
       {std::pair{"object.caption", obj({{"offset", Value(1e308)}, {"ids", first}})},
        std::pair{"object.caption", obj({{"height", Value(1e308)}, {"ids", first}})},
        std::pair{"frame.create",
                  obj({{"rect", Value(Array{Value(-1e308), Value(0), Value(1e308), Value(10)})}})}}) {
    engine.active_slot()->selection = Selection{};
    auto made = run_command(engine, id, args);
    EXPECT_TRUE(made) << fmt_command_error(made.error());
    auto again = write_project(*engine.active_slot()->document);
    EXPECT_TRUE(again) << json::to_compact(args) << ": " << again.error().text;
  }
}

}  // namespace
}  // namespace pm
