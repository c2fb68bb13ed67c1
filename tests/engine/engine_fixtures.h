#pragma once
// Small documents and a test command table for the engine's tests.

#include <gtest/gtest.h>

#include <vector>

#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "geom/shapes.h"

namespace pm::test {

// `pages` single pages, one spread each, and `items` rectangles of 10 × 10
// at x = 20 × i on the first spread (ids after the document's own).
inline Document sample_document(std::uint64_t pages = 3, std::size_t items = 3) {
  NewDocumentOptions options;
  options.title = "Sample";
  options.width = 600;
  options.height = 800;
  options.pages = pages;
  Document doc = document_new(options);
  const Id layer = doc.layers.empty() ? 0 : doc.layers.front().id;
  for (std::size_t i = 0; i < items; ++i) {
    const double x = 20.0 * static_cast<double>(i);
    Item item = new_item(issue_id(doc), layer, Shape::Rectangle, rect_path({x, 0, x + 10, 10}));
    EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(item)).has_value());
  }
  return doc;
}

// The ids of the first spread's items.
inline std::vector<Id> item_ids(const Document& doc) {
  std::vector<Id> ids;
  for (const auto& item : doc.spreads.front()->items) ids.push_back(item->id);
  return ids;
}

// An engine over the given commands with one document open.
inline Engine engine_with(std::span<const CommandSpec> commands, Document doc = sample_document()) {
  Engine engine = engine_new();
  engine.commands = commands;
  add_document(engine, doc_slot_new(std::move(doc)));
  return engine;
}

inline json::Value obj(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(k, v);
  return json::Value(std::move(o));
}

// A stand-in "transform.move": moves the targets `dx` points to the right.
inline CommandResult move_selected(Engine& engine, json::Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  const json::Value* dx = args.find("dx");
  if (!dx || !dx->is_number()) return Err(invalid_params_error("transform.move", "`dx` required"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids)
      if (Item* item = item_by_id_mut(doc, id)) item->xf.e += dx->as_f64();
    return json::Value();
  });
}

}  // namespace pm::test
