#pragma once
// A document with text frames and an engine over the whole registry, for
// the text commands' tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/value.h"
#include "base/json/writer.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "geom/shapes.h"

namespace pm::test {

// The whole registry ("object.content" included, which a click in an empty
// frame runs).
inline std::span<const CommandSpec> text_command_table() { return command_registry(); }

struct TextDoc {
  Document doc;
  Id empty_frame = 0;
  Id frame = 0;
  Id story = 0;
};

// One A4 page: an empty rectangle and a text frame holding `text`.
inline TextDoc text_document(std::string_view text = "") {
  NewDocumentOptions o;
  o.width = 595;
  o.height = 842;
  o.pages = 1;
  TextDoc t{document_new(o)};
  const Id layer = t.doc.layers.front().id;
  t.empty_frame = issue_id(t.doc);
  EXPECT_TRUE(insert_item(t.doc, SpreadList::Doc, 0,
                          new_item(t.empty_frame, layer, Shape::Rectangle, rect_path({36, 400, 300, 600}))));
  auto made = new_text_frame(t.doc, SpreadList::Doc, 0, {36, 36, 500, 300}, std::nullopt, text,
                             para_format_default());
  EXPECT_TRUE(made.has_value());
  t.frame = made->first;
  t.story = made->second;
  return t;
}

inline json::Value parse(std::string_view text) { return *json::parse(text); }

inline std::string compact(const json::Value& v) { return json::to_compact(v); }

// Runs a command: its compact result, or its error's display text.
inline std::string run(Engine& engine, std::string_view id, std::string_view args = "{}") {
  auto r = run_command(engine, id, parse(args));
  if (!r) return fmt_command_error(r.error());
  return compact(*r);
}

inline const Story& story_of(const Engine& engine, Id story) {
  return *engine.active_slot()->document->stories.at(story);
}

}  // namespace pm::test
