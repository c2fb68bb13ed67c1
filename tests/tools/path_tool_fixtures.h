#pragma once
// Builders shared by the tests of the path-drawing tools: path items, a
// context with snapping off, and a tool driven through a list of events.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/json/writer.h"
#include "geom/path.h"
#include "tool_fixtures.h"

namespace pm::test {

inline PathData open_path(std::initializer_list<Anchor> anchors, bool closed = false) {
  PathData path;
  path.subpaths.push_back(SubPath{std::vector<Anchor>(anchors), closed});
  return path;
}

// Adds a path item on a document spread; answers its id.
inline Id add_path(Document& doc, PathData path, Affine xf = {}, std::size_t spread = 0) {
  const Id layer = doc.layers.empty() ? 0 : doc.layers.front().id;
  const Id id = issue_id(doc);
  Item item = new_item(id, layer, Shape::Path, std::move(path));
  item.xf = xf;
  EXPECT_TRUE(insert_item(doc, SpreadList::Doc, spread, std::move(item)).has_value());
  return id;
}

// A context whose snapper finds nothing, so that positions stay as given.
inline ToolContext quiet_ctx(ToolWorld& world) {
  ToolContext ctx = world.ctx();
  ctx.snap.snap_to_guides = false;
  ctx.snap.snap_to_document_grid = false;
  ctx.snap.smart_guides = false;
  return ctx;
}

inline std::string commands_text(const ToolCommands& commands) {
  return json::to_compact(tool_commands_to_json(commands));
}

// The commands of every event in turn, as one list.
inline std::string drive(Tool& tool, const ToolContext& ctx, std::initializer_list<PointerEvent> events) {
  ToolCommands all;
  for (const PointerEvent& e : events) {
    ToolCommands some = tool.pointer(ctx, e);
    all.insert(all.end(), some.begin(), some.end());
  }
  return commands_text(all);
}

}  // namespace pm::test
