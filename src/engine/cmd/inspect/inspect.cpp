#include "engine/cmd/inspect/inspect.h"

#include <cmath>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "compose/chain.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/text/variable_values.h"
#include "engine/app_links.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/engine.h"
#include "engine/tool_bridge.h"

namespace pm {

namespace {

using json::Object;
using json::Value;

Value number(double d) { return std::isfinite(d) ? Value(d) : Value(); }
Value count(std::size_t n) { return Value(static_cast<std::uint64_t>(n)); }

Value inspect_item_json(const Item& item) {
  Object o;
  o.insert_or_assign("id", Value(item.id));
  o.insert_or_assign("name", Value(item.name));
  o.insert_or_assign("kind", Value(cat("<", item_kind_name(item), ">")));
  o.insert_or_assign("layer", Value(item.layer));
  const Rect b = item_bounds(item);
  o.insert_or_assign("bounds", json_from_f64x4(b.x0, b.y0, b.x1, b.y1));
  o.insert_or_assign("fill", Value(item.fill.swatch));
  Object stroke;
  stroke.insert_or_assign("swatch", Value(item.stroke.swatch));
  stroke.insert_or_assign("weight", number(item.stroke.weight));
  o.insert_or_assign("stroke", Value(std::move(stroke)));
  o.insert_or_assign("locked", Value(item.locked));
  o.insert_or_assign("hidden", Value(item.hidden));
  if (const auto* frame = std::get_if<TextFrame>(&item.content)) {
    o.insert_or_assign("story", Value(frame->story));
    o.insert_or_assign("columns", Value(frame->options.columns));
  } else if (const auto* graphic = std::get_if<Graphic>(&item.content)) {
    o.insert_or_assign("asset", Value(graphic->asset));
  } else if (const auto* group = std::get_if<Group>(&item.content)) {
    json::Array children;
    for (const auto& member : group->items) children.push_back(inspect_item_json(*member));
    o.insert_or_assign("children", Value(std::move(children)));
  }
  return Value(std::move(o));
}

// "A-Parent", or null when no parent spread carries that id and a name.
Value parent_label(const Document& doc, std::optional<Id> parent) {
  if (!parent) return Value();
  for (const auto& spread : doc.parents)
    if (spread->id == *parent)
      return spread->parent ? Value(spread->parent->prefix + "-" + spread->parent->name) : Value();
  return Value();
}

Value inspect_page_json(const Document& doc, const Page& page, std::size_t index) {
  Object o;
  o.insert_or_assign("index", count(index));
  o.insert_or_assign("name", Value(section_page_label(doc, index)));
  o.insert_or_assign("bounds", json_from_f64x4(page.x, 0, page.x + page.width, page.height));
  o.insert_or_assign("side", Value(json::wire_name(page.side)));
  o.insert_or_assign("parent", parent_label(doc, page.parent));
  Object margins;
  margins.insert_or_assign("top", number(page.margins.top));
  margins.insert_or_assign("bottom", number(page.margins.bottom));
  margins.insert_or_assign("inside", number(page.margins.inside));
  margins.insert_or_assign("outside", number(page.margins.outside));
  o.insert_or_assign("margins", Value(std::move(margins)));
  o.insert_or_assign("columns", Value(page.columns.count));
  return Value(std::move(o));
}

Value inspect_story_json(ComposeCache& cache, const Document& doc, const Story& story) {
  Object o;
  o.insert_or_assign("id", Value(story.id));
  json::Array frames;
  for (Id id : story.frames) frames.push_back(Value(id));
  o.insert_or_assign("frames", Value(std::move(frames)));
  o.insert_or_assign("length", count(story.text.size()));
  o.insert_or_assign("paragraphs", count(story.paras.size()));
  const Shared<ComposedStory> composed = compose_story_cached(cache, doc, story.id);
  std::size_t lines = 0;
  for (const auto& frame : composed->frames) lines += frame.lines.size();
  o.insert_or_assign("overset", Value(composed->overset.has_value()));
  o.insert_or_assign("lines", count(lines));
  std::size_t end = 0;
  for (int n = 0; n < 80 && end < story.text.size(); ++n) end += utf8::decode(story.text, end).size;
  o.insert_or_assign("preview", Value(story.text.substr(0, end)));
  return Value(std::move(o));
}

bool dirty(const DocSlot& slot) { return slot.unsaved(); }

CommandResult handle_document_inspect(Engine& engine, Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  Object o;
  o.insert_or_assign("title", Value(document_name(*slot)));
  o.insert_or_assign("path", slot->path ? Value(utf8_from_path(*slot->path)) : Value());
  o.insert_or_assign("dirty", Value(dirty(*slot)));
  Object settings;
  settings.insert_or_assign("pageWidth", number(doc.settings.pageWidth));
  settings.insert_or_assign("pageHeight", number(doc.settings.pageHeight));
  settings.insert_or_assign("facingPages", Value(doc.settings.facingPages));
  settings.insert_or_assign("intent", Value(json::wire_name(doc.settings.intent)));
  o.insert_or_assign("settings", Value(std::move(settings)));

  json::Array spreads;
  std::size_t page_index = 0;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    const Spread& spread = *doc.spreads[s];
    json::Array pages, items;
    for (const Page& page : spread.pages) pages.push_back(inspect_page_json(doc, page, page_index++));
    for (const auto& item : spread.items) items.push_back(inspect_item_json(*item));
    Object r;
    r.insert_or_assign("index", count(s));
    r.insert_or_assign("pages", Value(std::move(pages)));
    r.insert_or_assign("items", Value(std::move(items)));
    spreads.push_back(Value(std::move(r)));
  }
  o.insert_or_assign("pageCount", count(page_index));
  o.insert_or_assign("spreads", Value(std::move(spreads)));

  json::Array parents;
  for (const auto& spread : doc.parents) {
    Object r;
    r.insert_or_assign("id", Value(spread->id));
    r.insert_or_assign("label",
                       spread->parent ? Value(spread->parent->prefix + "-" + spread->parent->name) : Value());
    r.insert_or_assign("items", count(spread->items.size()));
    parents.push_back(Value(std::move(r)));
  }
  o.insert_or_assign("parents", Value(std::move(parents)));

  json::Array layers;
  for (const Layer& layer : doc.layers) layers.push_back(json::to_value(layer));
  o.insert_or_assign("layers", Value(std::move(layers)));

  json::Array stories;
  // Every story's chain reads the whole document's spreads: worked out once
  // for all of them, not once for each.
  const DocumentPass pass(doc);
  for (const auto& [id, story] : doc.stories)
    stories.push_back(inspect_story_json(*engine.cache, doc, *story));
  o.insert_or_assign("stories", Value(std::move(stories)));

  json::Array para_styles, char_styles, swatches;
  for (const auto& style : doc.styles->paragraph) para_styles.push_back(Value(style.name));
  for (const auto& style : doc.styles->character) char_styles.push_back(Value(style.name));
  for (const auto& swatch : doc.swatches) swatches.push_back(Value(swatch.name));
  o.insert_or_assign("paragraphStyles", Value(std::move(para_styles)));
  o.insert_or_assign("characterStyles", Value(std::move(char_styles)));
  o.insert_or_assign("swatches", Value(std::move(swatches)));
  o.insert_or_assign("selection", selection_to_json(slot->selection));
  o.insert_or_assign("activeLayer", Value(slot->active_layer));
  o.insert_or_assign("canUndo", Value(!slot->undo.empty()));
  return Value(std::move(o));
}

CommandResult handle_document_list(Engine& engine, Value) {
  json::Array list;
  for (std::size_t i = 0; i < engine.docs.size(); ++i) {
    Object o;
    o.insert_or_assign("index", count(i));
    o.insert_or_assign("title", Value(document_name(engine.docs[i])));
    o.insert_or_assign("dirty", Value(dirty(engine.docs[i])));
    o.insert_or_assign("active", Value(engine.active == i));
    list.push_back(Value(std::move(o)));
  }
  return Value(std::move(list));
}

// Any tool of the tool box, or the place gun (which is not in it).
CommandResult handle_tool_select(Engine& engine, Value args) {
  const Value* tool = args.find("tool");
  const std::string id = tool && tool->is_string() ? tool->as_string() : std::string("selection");
  if (id != "placeGun" && !find_tool_info(id))
    return Err(CommandError::invalid_params("tool.select", cat("unknown tool `", id, "`")));
  set_tool(engine, id);
  Object o;
  o.insert_or_assign("tool", Value(current_tool(engine).id()));
  return Value(std::move(o));
}

CommandResult handle_tool_list(Engine&, Value) { return tool_list_json(); }

CommandResult handle_app_links(Engine&, Value) {
  Object o;
  o.insert_or_assign("website", Value(std::string(kCourseWebsite)));
  o.insert_or_assign("appPage", Value(std::string(kTindraPage)));
  o.insert_or_assign("github", Value(std::string(kSourceRepository)));
  return Value(std::move(o));
}

CommandResult handle_document_history(Engine& engine, Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  auto labels = [](const std::deque<HistoryEntry>& stack) {
    json::Array out;
    for (const HistoryEntry& entry : stack) out.push_back(Value(entry.label));
    return Value(std::move(out));
  };
  Object o;
  o.insert_or_assign("undo", labels(slot->undo));
  o.insert_or_assign("redo", labels(slot->redo));
  return Value(std::move(o));
}

}  // namespace

json::Value selection_to_json(const Selection& selection) {
  Object o;
  json::Array items;
  for (Id id : selection.items) items.push_back(Value(id));
  o.insert_or_assign("items", Value(std::move(items)));
  o.insert_or_assign("content", Value(selection.content));
  if (!selection.points.empty()) {
    json::Array anchors;
    for (const PathPoint& p : selection.points)
      anchors.push_back(Value(json::Array{Value(p.item), count(p.subpath), count(p.anchor)}));
    o.insert_or_assign("anchors", Value(std::move(anchors)));
  }
  if (const auto& text = selection.text) {
    Object t;
    t.insert_or_assign("story", Value(text->ref.story));
    t.insert_or_assign("anchor", count(text->anchor));
    t.insert_or_assign("focus", count(text->focus));
    if (text->frame) t.insert_or_assign("frame", Value(*text->frame));
    if (text->ref.part && text->ref.part->table != kTextRefFootnote) {
      Object cell;
      cell.insert_or_assign("table", Value(text->ref.part->table));
      cell.insert_or_assign("row", Value(text->ref.part->row));
      cell.insert_or_assign("col", Value(text->ref.part->column));
      t.insert_or_assign("cell", Value(std::move(cell)));
    }
    o.insert_or_assign("text", Value(std::move(t)));
  }
  if (const auto& cells = selection.cells) {
    Object c;
    c.insert_or_assign("story", Value(cells->story));
    c.insert_or_assign("table", Value(cells->table));
    c.insert_or_assign("range", cell_range_to_json(cells->range));
    o.insert_or_assign("cells", Value(std::move(c)));
  }
  if (selection.keyObject) o.insert_or_assign("key", Value(*selection.keyObject));
  return Value(std::move(o));
}

std::vector<CommandSpec> register_inspect_commands() {
  return {
      {std::nullopt,
       "document.inspect",
       "Inspect Document",
       {},
       "{} → pages, spreads, items, stories (with overset), styles, swatches, selection",
       require_document,
       handle_document_inspect,
       false,
       false},
      {std::nullopt,
       "app.links",
       "Community & Project Links",
       {},
       "{} → {website, appPage, github} (course site, Tindra page, Pressmere source repository)",
       always_available,
       handle_app_links,
       false,
       false},
      {std::nullopt,
       "document.list",
       "List Documents",
       {},
       "{}",
       always_available,
       handle_document_list,
       false,
       false},
      {std::nullopt,
       "tool.select",
       "Select Tool",
       {},
       "{tool: selection|directSelection|type|rectangleFrame|…}",
       always_available,
       handle_tool_select,
       true,
       false},
      {std::nullopt, "tool.list", "List Tools", {}, "{}", always_available, handle_tool_list, false, false},
      {std::nullopt,
       "document.history",
       "History",
       {},
       "{}",
       require_document,
       handle_document_history,
       false,
       false},
  };
}

}  // namespace pm
