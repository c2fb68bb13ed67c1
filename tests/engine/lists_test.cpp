// Numbered list definitions: define, change, rename and delete by exact name.

#include "engine/cmd/lists/lists.h"

#include <gtest/gtest.h>

#include "base/json/writer.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"

namespace pm {
namespace {

using json::Value;
using test::obj;

Value list(const char* name, bool cont) { return obj({{"continueAcrossStories", cont}, {"name", name}}); }
Value lists(std::initializer_list<Value> entries) { return obj({{"lists", json::Array(entries)}}); }

TEST(ListCommands, DefineChangeRenameDeleteInSequence) {
  Engine engine = test::engine_with(command_registry());
  struct Step {
    const char* id;
    Value args;
    Value expected;
  };
  const Step sequence[] = {
      {"list.define", obj({{"name", "Figures"}}), lists({list("Figures", true)})},
      {"list.define", obj({{"name", "Figures"}, {"continueAcrossStories", false}}),
       lists({list("Figures", false)})},
      {"list.define", obj({{"name", "Figures"}, {"continueAcrossStories", "no"}}),
       lists({list("Figures", false)})},
      {"list.define", obj({{"name", "figures"}}), lists({list("Figures", false), list("figures", true)})},
      {"list.define", obj({{"name", "Figures"}, {"rename", "Plates"}}),
       lists({list("Plates", false), list("figures", true)})},
      {"list.define", obj({{"name", "Figures"}, {"rename", "Plates"}}),
       lists({list("Plates", false), list("figures", true), list("Plates", true)})},
      {"list.delete", obj({{"name", "Plates"}}), lists({list("figures", true)})},
      {"list.delete", obj({{"name", "Nothing"}}), lists({list("figures", true)})},
  };
  for (const Step& step : sequence) {
    auto r = run_command(engine, step.id, step.args);
    ASSERT_TRUE(r) << fmt_command_error(r.error());
    EXPECT_EQ(*r, step.expected) << step.id << " " << json::to_compact(step.args);
  }
  EXPECT_EQ(engine.active_slot()->document->settings.lists.size(), 1u);
}

TEST(ListCommands, NameIsCheckedBeforeTheDocument) {
  Engine engine = engine_new();
  engine.commands = command_registry();
  for (const char* id : {"list.define", "list.delete"}) {
    // The handler itself refuses a missing name even with no document open.
    const CommandSpec* spec = find_command(id);
    ASSERT_NE(spec, nullptr);
    auto r = spec->run(engine, obj({{"name", 3}}));
    ASSERT_FALSE(r);
    EXPECT_EQ(fmt_command_error(r.error()), std::string("invalid parameters for `") + id + "`: missing name");
  }
}

}  // namespace
}  // namespace pm
