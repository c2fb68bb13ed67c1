#pragma once
// Checks shared by the tests of notes, contents and the index: an edit is
// one undo step titled as registered that leaves a valid document; a
// refusal leaves document, revision and history alone.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "doc/edit/validate.h"
#include "engine/registry.h"
#include "story_fixtures.h"

namespace pm::test {

inline std::string long_doc_edit(Engine& engine, std::string_view id, std::string_view args = "{}") {
  const std::string out = run_edit(engine, id, args);
  const DocSlot& slot = *engine.active_slot();
  const CommandSpec* spec = find_command(id);
  EXPECT_TRUE(spec != nullptr) << id;
  if (spec && !slot.undo.empty()) {
    EXPECT_EQ(slot.undo.back().label, spec->title) << id << " " << args;
  }
  return out;
}

inline std::string long_doc_refused(Engine& engine, std::string_view id, std::string_view args = "{}") {
  const std::string out = run_refused(engine, id, args);
  auto valid = validate_document(*engine.active_slot()->document);
  EXPECT_TRUE(valid.has_value()) << id << " " << args;
  return out;
}

// A query: succeeds and changes neither document nor revision.
inline std::string long_doc_query(Engine& engine, std::string_view id, std::string_view args = "{}") {
  DocSlot& slot = *engine.active_slot();
  const Shared<Document> before = slot.document;
  const std::uint64_t revision = slot.revision;
  auto r = run_command(engine, id, parse(args));
  EXPECT_TRUE(r.has_value()) << id << " " << args << ": " << (r ? "" : fmt_command_error(r.error()));
  EXPECT_TRUE(same(slot.document, before)) << id;
  EXPECT_EQ(slot.revision, revision) << id;
  return r ? compact(*r) : fmt_command_error(r.error());
}

inline std::string text_with_marks(std::string text) {
  const std::pair<std::string_view, std::string_view> marks[] = {
      {"\uE00A", "{F}"}, {"\uE00D", "{I}"}, {"\uE00F", "{E}"}, {"\uE010", "{N}"}};
  for (auto [marker, label] : marks)
    for (std::size_t at; (at = text.find(marker)) != std::string::npos;)
      text.replace(at, marker.size(), label);
  return text;
}

}  // namespace pm::test
