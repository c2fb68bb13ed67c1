#pragma once
// Checks shared by the tests of anchored objects, conditions, text
// variables and linked stories: an edit is one undo step that leaves a
// valid document, and a refusal changes neither document nor revision.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "doc/edit/validate.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "text_fixtures.h"

namespace pm::test {

inline const Document& doc_of(const Engine& engine) { return *engine.active_slot()->document; }

// Runs a command that must succeed: exactly one undo step (its title), a
// document that passes the validator, and undo brings back the document it
// started from when `check_undo`.
inline std::string run_edit(Engine& engine, std::string_view id, std::string_view args = "{}",
                            bool check_undo = false) {
  DocSlot& slot = *engine.active_slot();
  const Shared<Document> before = slot.document;
  const std::size_t steps = slot.undo.size();
  auto r = run_command(engine, id, parse(args));
  if (!r) {
    ADD_FAILURE() << id << " " << args << ": " << fmt_command_error(r.error());
    return fmt_command_error(r.error());
  }
  EXPECT_EQ(slot.undo.size(), steps + 1) << id << " " << args;
  auto valid = validate_document(*slot.document);
  EXPECT_TRUE(valid.has_value()) << id << " " << args << ": " << (valid ? "" : valid.error().message);
  if (check_undo) {
    const Shared<Document> after = slot.document;
    EXPECT_TRUE(run_command(engine, "edit.undo", parse("{}")).has_value());
    EXPECT_TRUE(same(slot.document, before)) << id << " " << args;
    EXPECT_TRUE(run_command(engine, "edit.redo", parse("{}")).has_value());
    EXPECT_TRUE(same(slot.document, after)) << id << " " << args;
  }
  return compact(*r);
}

// Runs a command that must fail: the error's text, with the document, its
// revision and the undo history untouched.
inline std::string run_refused(Engine& engine, std::string_view id, std::string_view args) {
  DocSlot& slot = *engine.active_slot();
  const Shared<Document> before = slot.document;
  const std::uint64_t revision = slot.revision;
  const std::size_t steps = slot.undo.size();
  auto r = run_command(engine, id, parse(args));
  EXPECT_FALSE(r.has_value()) << id << " " << args;
  EXPECT_TRUE(same(slot.document, before)) << id << " " << args;
  EXPECT_EQ(slot.revision, revision) << id << " " << args;
  EXPECT_EQ(slot.undo.size(), steps) << id << " " << args;
  return r ? compact(*r) : fmt_command_error(r.error());
}

inline void caret(Engine& engine, std::optional<Id> frame, const TextRef& ref, std::size_t anchor,
                  std::size_t focus) {
  engine.active_slot()->selection = Selection{};
  engine.active_slot()->selection.text = TextSelection{frame, ref, anchor, focus};
}

}  // namespace pm::test
