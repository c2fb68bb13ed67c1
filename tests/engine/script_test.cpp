// The script runner: splitting, references, running and its undo step.

#include "engine/cmd/script/script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "engine/availability.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "platform/dirs.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::obj;

CommandResult echo(Engine&, json::Value args) { return args; }
CommandResult make(Engine&, json::Value) {
  return test::obj({{"id", json::Value(7)}, {"name", json::Value("box")}});
}
CommandResult nudge(Engine& engine, json::Value) {
  return edit_active_document(engine, [](Document& doc, Selection&) -> CommandResult {
    doc.title += "+";
    return json::Value();
  });
}
CommandResult fail(Engine&, json::Value) { return Err(CommandError::msg("nope")); }
CommandResult undo_depth(Engine& engine, json::Value) {
  return json::Value(static_cast<std::uint64_t>(engine.active_slot()->undo.size()));
}
// The bytes of the arguments the journal holds, as JSON text.
CommandResult journal_bytes(Engine& engine, json::Value) {
  std::uint64_t bytes = 0;
  for (const JournalEntry& entry : engine.journal) bytes += json::to_compact(entry.args).size();
  return json::Value(bytes);
}
// A step that runs a script holding that very step.
CommandResult again(Engine& engine, json::Value) {
  return run_command(engine, "script.run", test::obj({{"text", json::Value("test.nudge\ntest.again")}}));
}

const std::vector<CommandSpec>& script_commands() {
  static const std::vector<CommandSpec> c = [] {
    std::vector<CommandSpec> list(command_registry().begin(), command_registry().end());
    auto add = [&list](std::string_view id, CommandHandler h, bool edits) {
      list.push_back({std::nullopt, id, id, {}, "{}", always_available, h, true, edits});
    };
    add("test.echo", echo, false);
    add("test.make", make, false);
    add("test.nudge", nudge, true);
    add("test.fail", fail, true);
    add("test.again", again, true);
    add("test.undoDepth", undo_depth, false);
    add("test.journalBytes", journal_bytes, false);
    return list;
  }();
  return c;
}

std::string run_script(Engine& engine, std::string_view text, json::Value* result = nullptr) {
  auto r = run_command(engine, "script.run", obj({{"text", json::Value(text)}}));
  if (!r) return fmt_command_error(r.error());
  if (result) *result = *r;
  return "ok";
}

TEST(Script, SplittingFailuresWordForWord) {
  const std::pair<const char*, const char*> cases[] = {
      {"test.echo\n{}\n", "line 2: missing `command`"},
      {"\n\n# note\ntest.echo\n\n{\"command\": \"x\", \"params\": 3}", "line 4: `params` must be an object"},
      {"[5]", "step 0: missing `command`"},
      {"[{\"command\": \"test.echo\"}, {\"command\": 1}]", "step 1: missing `command`"},
      {"[{\"command\": \"test.echo\"}] x", "script: "},
      {"{\"command\": \"test.echo\"} trailing", "line 1: "},
      {"test.echo {\"a\": }", "line 1: "},
  };
  Engine engine = test::engine_with(script_commands());
  for (const auto& [text, want] : cases) {
    const std::string got = run_script(engine, text);
    EXPECT_TRUE(got.starts_with(cat("invalid parameters for `script.run`: ", want))) << text << " → " << got;
  }
  EXPECT_EQ(run_script(engine, "test.echo\n{}\n"),
            "invalid parameters for `script.run`: line 2: missing `command`");
  EXPECT_EQ(fmt_command_error(run_command(engine, "script.run", json::Value()).error()),
            "invalid parameters for `script.run`: `text` required");
}

TEST(Script, TheThreeFormsGiveTheSameSteps) {
  const char* forms[] = {
      "test.echo {\"n\": 1}\ntest.echo = {\"n\": 1}\r\ntest.echo={\"n\": 1}\n// done",
      "{\"command\": \"test.echo\", \"params\": {\"n\": 1}}\n{\"command\": \"test.echo\", \"params\": "
      "{\"n\": 1}}\n"
      "{\"command\": \"test.echo\", \"params\": {\"n\": 1}, \"note\": 0}",
      "  [{\"command\": \"test.echo\", \"params\": {\"n\": 1}}, {\"command\": \"test.echo\", \"params\": "
      "{\"n\": 1}},"
      " {\"command\": \"test.echo\", \"params\": {\"n\": 1}}]  ",
  };
  for (const char* text : forms) {
    auto steps = split_script(text);
    ASSERT_TRUE(steps.has_value()) << text << ": " << steps.error().message;
    ASSERT_EQ(steps->size(), 3u) << text;
    for (const ScriptStep& s : *steps) {
      EXPECT_EQ(s.command, "test.echo");
      EXPECT_EQ(s.params, obj({{"n", json::Value(1)}}));
    }
  }
  EXPECT_EQ(split_script("test.echo 42")->front().params, json::Value(42));
  EXPECT_EQ(split_script("test.echo")->front().params, json::Value(json::Object{}));
  EXPECT_TRUE(split_script(" # only\n\n// comments \n")->empty());
  EXPECT_TRUE(split_script("[]")->empty());
}

TEST(Script, ReferencesToEarlierResults) {
  const std::vector<json::Value> results = {
      obj({{"id", json::Value(7)}, {"list", json::Array{json::Value(1), json::Value("two")}}}),
      json::Value(3)};
  struct Case {
    const char* ref;
    const char* want;  // compact JSON of the value, or the message
  };
  const Case cases[] = {
      {"0.id", "7"},
      {"last", "3"},
      {"+0.list.1", "\"two\""},
      {"0", R"({"id":7,"list":[1,"two"]})"},
      {"2", "`$2`: step 2 hasn't run (only 2 have)"},
      {"x.id", "bad reference `$x.id`"},
      {"", "bad reference `$`"},
      {"1.id", "`$1.id`: no `id` in 3"},
      {"0.list.5", "`$0.list.5`: no `5` in [1,\"two\"]"},
  };
  for (const Case& c : cases) {
    auto v = resolve_step_ref(c.ref, results);
    EXPECT_EQ(v ? json::to_compact(*v) : v.error().message, c.want) << c.ref;
  }
  EXPECT_EQ(resolve_step_ref("last", {}).error().message, "`$last` before any step");
  json::Array long_list(60, json::Value(1000));
  auto cut = resolve_step_ref("0.x", {json::Value(long_list)});
  EXPECT_TRUE(cut.error().message.ends_with("…")) << cut.error().message;

  auto substituted = substitute_step_refs(
      *json::parse(R"({"id": "$0.id", "label": "box ${0.id}", "all": "${0}", "plain": "$ 5", "n": 4,
                       "deep": ["${last}!"], "$0.id": 1})"),
      results);
  ASSERT_TRUE(substituted.has_value()) << substituted.error().message;
  EXPECT_EQ(*substituted,
            *json::parse(R"({"id": 7, "label": "box 7", "all": "{\"id\":7,\"list\":[1,\"two\"]}",
                                           "plain": "$ 5", "n": 4, "deep": ["3!"], "$0.id": 1})"));
  EXPECT_EQ(substitute_step_refs(json::Value("a ${0.id"), results).error().message,
            "unclosed `${` in a ${0.id");
}

TEST(Script, ASuccessfulScriptIsOneUndoStep) {
  Engine engine = test::engine_with(script_commands());
  DocSlot& slot = *engine.active_slot();
  ASSERT_TRUE(run_command(engine, "test.nudge", json::Value()));
  json::Value result;
  ASSERT_EQ(run_script(engine, "test.make\ntest.nudge\ntest.echo {\"got\": \"$0.id\"}\ntest.nudge", &result),
            "ok");
  EXPECT_EQ(result,
            *json::parse(R"({"results": [{"id": 7, "name": "box"}, null, {"got": 7}, null], "steps": 4})"));
  ASSERT_EQ(slot.undo.size(), 2u);
  EXPECT_EQ(slot.undo.back().label, "Run Script");
  EXPECT_EQ(slot.document->title, "Sample+++");
  ASSERT_TRUE(run_command(engine, "edit.undo", json::Value()));
  EXPECT_EQ(slot.document->title, "Sample+");

  // An empty script changes nothing, not even the history.
  ASSERT_EQ(run_script(engine, "# nothing\n", &result), "ok");
  EXPECT_EQ(result, *json::parse(R"({"results": [], "steps": 0})"));
  EXPECT_EQ(slot.undo.size(), 1u);
}

TEST(Script, AFailedScriptKeepsItsChangesAsOneUndoableStep) {
  Engine engine = test::engine_with(script_commands());
  DocSlot& slot = *engine.active_slot();
  EXPECT_EQ(run_script(engine, "test.nudge\ntest.fail\ntest.nudge"),
            "invalid parameters for `script.run`: step 1 (test.fail): nope");
  EXPECT_EQ(slot.document->title, "Sample+");  // the third step never ran
  ASSERT_EQ(slot.undo.size(), 1u);
  EXPECT_EQ(slot.undo[0].label, "Run Script");
  ASSERT_TRUE(run_command(engine, "edit.undo", json::Value()));
  EXPECT_EQ(slot.document->title, "Sample");
  // A failure before any change adds nothing.
  EXPECT_EQ(run_script(engine, "test.echo \"$1\""),
            "invalid parameters for `script.run`: step 0 (test.echo): `$1`: step 1 hasn't run (only 0 have)");
  EXPECT_EQ(slot.undo.size(), 0u);
}

TEST(Script, AtTheHistoryLimitTheScriptStillMakesOneStep) {
  Engine engine = test::engine_with(script_commands());
  DocSlot& slot = *engine.active_slot();
  slot.history_limit = 3;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(run_command(engine, "test.nudge", json::Value()));
  const Shared<Document> third = slot.undo.back().document;
  ASSERT_EQ(run_script(engine, "test.nudge\ntest.nudge"), "ok");
  ASSERT_EQ(slot.undo.size(), 3u);
  EXPECT_EQ(slot.undo.back().label, "Run Script");
  EXPECT_TRUE(same(slot.undo[1].document, third));
  EXPECT_EQ(slot.history_limit, 3u);
}

// A long script keeps only the latest steps' entries while it runs, and
// still ends as one step whose undo brings everything back.
TEST(Script, ALongScriptHoldsOnlyItsLatestSteps) {
  Engine engine = test::engine_with(script_commands());
  DocSlot& slot = *engine.active_slot();
  ASSERT_TRUE(run_command(engine, "test.nudge", json::Value()));
  std::string text;
  for (int i = 0; i < 100; ++i) text += "test.nudge\n";
  text += "edit.undo\ntest.undoDepth\n";
  json::Value result;
  ASSERT_EQ(run_script(engine, text, &result), "ok");
  EXPECT_EQ(result.find("results")->as_array().back().as_u64(), 1u + 16u - 1u);
  EXPECT_EQ(slot.document->title, "Sample" + std::string(100, '+'));  // 101 nudges, one undone
  ASSERT_EQ(slot.undo.size(), 2u);
  ASSERT_TRUE(run_command(engine, "edit.undo", json::Value()));
  EXPECT_EQ(slot.document->title, "Sample+");
}

// Keys typed elsewhere in the story: the step before the script keeps its
// story as a splice of the script's first step, which the script drops
// while it runs.
TEST(Script, ALongScriptOfKeysUndoesBackToTheTextBeforeIt) {
  test::TextDoc t = test::text_document("first paragraph");
  Engine engine = test::engine_with(script_commands(), t.doc);
  DocSlot& slot = *engine.active_slot();
  slot.selection.text = TextSelection{t.frame, text_ref_story(t.story), 5, 5};
  const auto written = [&] { return slot.document->stories.at(t.story)->text; };
  const std::string untouched = written();
  ASSERT_TRUE(run_command(engine, "text.insert", *json::parse(R"({"text": "a"})")));
  const std::string typed = written();
  std::string text = "text.move {\"dir\": \"storyStart\"}\n";
  for (int i = 0; i < 40; ++i) text += "text.insert {\"text\": \"x\"}\n";
  ASSERT_EQ(run_script(engine, text), "ok");
  ASSERT_EQ(slot.undo.size(), 2u);
  ASSERT_TRUE(run_command(engine, "edit.undo", json::Value()));
  EXPECT_EQ(written(), typed);
  ASSERT_TRUE(run_command(engine, "edit.undo", json::Value()));
  EXPECT_EQ(written(), untouched);
}

TEST(Script, AScriptRunningItselfIsRefusedPastTheNestingLimit) {
  Engine engine = test::engine_with(script_commands());
  DocSlot& slot = *engine.active_slot();
  const std::string failure = run_script(engine, "test.again");
  EXPECT_TRUE(
      failure.ends_with("`script.run` was not run: commands run inside one another more than 32 deep"))
      << failure;
  EXPECT_EQ(engine.command_depth, 0u);
  // What the nested scripts changed stays, as one step to undo.
  EXPECT_NE(slot.document->title, "Sample");
  ASSERT_EQ(slot.undo.size(), 1u);
  ASSERT_TRUE(run_command(engine, "edit.undo", json::Value()));
  EXPECT_EQ(slot.document->title, "Sample");
}

TEST(Script, StepsWhoseResultsPassTheBoundStopTheScript) {
  Engine engine = test::engine_with(script_commands());
  const json::Value big(std::string(4000, 'x'));
  std::vector<ScriptStep> steps(4, ScriptStep{"test.echo", big});
  steps.push_back({"test.nudge", json::Value()});
  const ScriptOutcome outcome = run_script_steps(engine, steps, {}, std::size_t{10} << 20 >> 10);
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->index, 2u);
  EXPECT_EQ(outcome.failure->command, "test.echo");
  EXPECT_TRUE(outcome.failure->message.starts_with("the results of the steps so far take more than "));
  EXPECT_EQ(outcome.results.size(), 2u);
  EXPECT_EQ(engine.active_slot()->document->title, "Sample");  // the later step did not run
}

TEST(Script, StepsNamingABigResultDoNotEachKeepACopy) {
  // A megabyte answered by the first step and pasted into 300 more: the
  // journal keeps the script once, not every step's substituted arguments.
  Engine engine = test::engine_with(script_commands());
  DocSlot& slot = *engine.active_slot();
  const std::size_t journalled = engine.journal.size();
  const std::string big(1 << 20, 'x');
  std::string text = cat("test.echo {\"t\": \"", big, "\"}\n");
  for (int i = 0; i < 300; ++i) text += "test.nudge {\"piece\": \"${0.t}\", \"whole\": \"$0\"}\n";
  text += "test.journalBytes\n";
  json::Value result;
  ASSERT_EQ(run_script(engine, text, &result), "ok");
  const json::Array& results = result.find("results")->as_array();
  ASSERT_EQ(results.size(), 302u);
  EXPECT_EQ(slot.document->title, "Sample" + std::string(300, '+'));
  // While it ran, the steps had left nothing behind in the journal.
  EXPECT_LT(results.back().as_u64(), 64u * 1024);
  ASSERT_EQ(engine.journal.size(), journalled + 1);
  EXPECT_EQ(engine.journal.back().id, "script.run");
  EXPECT_LT(json::to_compact(engine.journal.back().args).size(), text.size() + 64 * 1024);
  EXPECT_EQ(slot.undo.size(), 1u);

  // A script that fails after steps ran is journalled once too, so that a
  // replay makes the same changes.
  const std::size_t after = engine.journal.size();
  EXPECT_NE(run_script(engine, cat("test.nudge {\"piece\": \"", big, "\"}\ntest.fail")), "ok");
  ASSERT_EQ(engine.journal.size(), after + 1);
  EXPECT_EQ(engine.journal.back().id, "script.run");
}

TEST(Script, AScriptFileIsRunFromItsText) {
  const auto path = platform::temp_dir() / path_from_utf8("pm-h18-script.pmscript");
  {
    std::ofstream out(path, std::ios::binary);
    out << "# make a thing\r\ntest.make\r\ntest.echo {\"name\": \"${last.name}\"}\r\n";
  }
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  Engine engine = test::engine_with(script_commands());
  json::Value result;
  ASSERT_EQ(run_script(engine, text, &result), "ok");
  EXPECT_EQ(result.find("results")->as_array()[1], obj({{"name", json::Value("box")}}));
}

}  // namespace
}  // namespace pm
