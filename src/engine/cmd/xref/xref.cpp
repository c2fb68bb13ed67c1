#include "engine/cmd/xref/xref.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/strings.h"
#include "compose/compose_cache.h"
#include "compose/xref_text.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/xref_ops.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kXrefMenu[] = {"Type", "Hyperlinks & Cross-References"};
constexpr std::string_view kXrefInsert = "xref.insert";
constexpr std::string_view kDefaultFormat = "Full Paragraph & Page Number";
constexpr std::size_t kMarkerBytes = 3;  // U+E00B and U+E00C in UTF-8

bool has_format(const Document& doc, std::string_view name) {
  return std::any_of(doc.xrefFormats.begin(), doc.xrefFormats.end(),
                     [&](const XrefFormat& f) { return f.name == name; });
}

// The anchor a new cross-reference points at, from `anchor`, `paragraph` or
// `story` + `para`; a paragraph without an anchor at its start gets one.
Result<Id, CommandError> resolve_xref_target(Document& doc, const Value& args) {
  if (const auto anchor = arg_u64(args, "anchor")) {
    if (!locate_text_anchor(doc, *anchor))
      return Err(invalid_params_error(kXrefInsert, cat("no anchor ", *anchor)));
    return *anchor;
  }
  std::optional<std::pair<Id, std::size_t>> place;
  if (const auto paragraph = json_get_str(args, "paragraph")) {
    for (const auto& [id, story] : doc.stories)
      if (const std::size_t at = story->text.find(*paragraph); at != std::string::npos) {
        place = {id, at};
        break;
      }
    if (!place)
      return Err(invalid_params_error(kXrefInsert, cat("no paragraph contains `", *paragraph, "`")));
  } else {
    const auto story = arg_u64(args, "story");
    const auto para = arg_u64(args, "para");
    if (!story || !para)
      return Err(invalid_params_error(kXrefInsert, "give `anchor`, `paragraph` or `story` + `para`"));
    const Shared<Story> found = story_by_id(doc, *story);
    if (!found) return Err(invalid_params_error(kXrefInsert, "no such story"));
    const auto ranges = story_paragraph_ranges(*found);
    if (*para >= ranges.size()) return Err(invalid_params_error(kXrefInsert, "no such paragraph"));
    place = {*story, ranges[*para].first};
  }
  auto anchored = anchor_paragraph(doc, place->first, place->second);
  if (!anchored) return Err(invalid_params_error(kXrefInsert, "could not anchor the paragraph"));
  return *anchored;
}

// The anchor page context of the document as it is now.
Shared<AnchorPageMap> anchor_pages(Engine& engine, const Document& doc) {
  if (!engine.cache) return nullptr;
  return cached_anchor_page_map(*engine.cache, doc);
}

}  // namespace

Result<void> require_xref_insertion_point(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(Error{"no document open"});
  if (!slot->selection.text) return Err(Error{"no text insertion point"});
  if (slot->selection.text->nested())
    return Err(Error{"cross-references go in story text (not table cells or footnotes yet)"});
  return {};
}

// --- Handlers, in table order ----------------------------------------------------------

CommandResult handle_xref_insert(Engine& engine, json::Value args) {
  const std::string format(json_get_str(args, "format").value_or(kDefaultFormat));
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    if (!has_format(doc, format))
      return Err(invalid_params_error(kXrefInsert, cat("no cross-reference format `", format, "`")));
    if (!sel.text) return Err(invalid_params_error(kXrefInsert, "no insertion point"));
    const Id caret_story = sel.text->ref.story;
    std::uint64_t start = sel.text->start();
    std::uint64_t end = sel.text->end();
    auto length_of = [&] {
      const Shared<Story> s = story_by_id(doc, caret_story);
      return s ? s->text.size() : std::size_t{0};
    };
    const std::size_t before = length_of();
    const Id target = PM_TRY(resolve_xref_target(doc, args));
    const std::size_t growth = length_of() - before;
    const std::optional<XrefTarget> anchor = locate_text_anchor(doc, target);
    const bool anchor_here = anchor && anchor->story == caret_story;
    // A new anchor moves the text after it, so each end of the selection
    // moves when the anchor went in before it; a selection that ends where
    // the anchor went in keeps its end.
    if (anchor_here && growth > 0) {
      const std::uint64_t at = anchor->offset;
      const std::uint64_t new_start = start + (at <= start ? growth : 0);
      end = std::max(new_start, end + (at < end ? growth : 0));
      start = new_start;
    }
    Story* story = story_by_id_mut(doc, caret_story);
    if (!story) return Err(command_error_from_doc_error(DocError::no_such_story(caret_story)));
    start = std::min<std::uint64_t>(start, story->text.size());
    end = std::min<std::uint64_t>(end, story->text.size());
    // The selection is replaced, but never the target anchor: deleting it
    // would leave the new cross-reference pointing at nothing.
    if (anchor_here && anchor->offset >= start && anchor->offset < end) {
      story_delete_range(*story, anchor->offset + kMarkerBytes, end);
      story_delete_range(*story, start, anchor->offset);
    } else {
      story_delete_range(*story, start, end);
    }
    story_insert_xref(*story, start, CrossRef{target, format});
    sel.text->anchor = sel.text->focus = start + kMarkerBytes;
    json::Object out;
    out.insert_or_assign("pos", Value(start));
    out.insert_or_assign("target", Value(target));
    return Value(std::move(out));
  });
}

CommandResult handle_anchor_create(Engine& engine, json::Value args) {
  const auto name = json_get_str(args, "name");
  if (!name) return Err(invalid_params_error("anchor.create", "missing name"));
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    if (!sel.text) return Err(invalid_params_error("anchor.create", "no insertion point"));
    const Id id = sel.text->ref.story;
    Story* story = story_by_id_mut(doc, id);
    if (!story) return Err(command_error_from_doc_error(DocError::no_such_story(id)));
    const std::uint64_t at = std::min<std::uint64_t>(sel.text->start(), story->text.size());
    const std::uint64_t focus = std::min<std::uint64_t>(sel.text->focus, story->text.size());
    const Id anchor = story_insert_text_anchor(*story, at, *name);
    sel.text->anchor = sel.text->focus = focus + kMarkerBytes;
    json::Object out;
    out.insert_or_assign("id", Value(anchor));
    return Value(std::move(out));
  });
}

CommandResult handle_xref_list(Engine& engine, json::Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Shared<Document> doc = slot->document;
  const Shared<AnchorPageMap> pages = anchor_pages(engine, *doc);
  const std::string marker = marker_text(0xE00C);
  json::Array list;
  for (const auto& [id, story] : doc->stories) {
    std::size_t index = 0;
    for (std::size_t at = story->text.find(marker); at != std::string::npos && index < story->xrefs.size();
         at = story->text.find(marker, at + marker.size()), ++index) {
      const CrossRef& xref = *story->xrefs[index];
      json::Object o;
      o.insert_or_assign("format", Value(xref.format));
      o.insert_or_assign("pos", Value(static_cast<std::uint64_t>(at)));
      o.insert_or_assign("story", Value(id));
      o.insert_or_assign("target", Value(xref.target));
      o.insert_or_assign("text", Value(xref_display_text(*doc, xref, pages.get())));
      list.push_back(Value(std::move(o)));
    }
  }
  return Value(std::move(list));
}

CommandResult handle_anchor_list(Engine& engine, json::Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Shared<Document> doc = slot->document;
  const Shared<AnchorPageMap> pages = anchor_pages(engine, *doc);
  json::Array list;
  for (const auto& [id, story] : doc->stories)
    for (const Shared<TextAnchor>& anchor : story->anchors) {
      json::Object o;
      o.insert_or_assign("id", Value(anchor->id));
      o.insert_or_assign("name", Value(anchor->name));
      const std::optional<std::size_t> pos = story_anchor_offset(*story, anchor->id);
      o.insert_or_assign("pos", pos ? Value(static_cast<std::uint64_t>(*pos)) : Value());
      Value page;
      if (pages)
        if (auto found = pages->pages.find(anchor->id); found != pages->pages.end())
          page = Value(found->second.label);
      o.insert_or_assign("page", std::move(page));
      o.insert_or_assign("story", Value(id));
      list.push_back(Value(std::move(o)));
    }
  return Value(std::move(list));
}

CommandResult handle_xref_formats(Engine& engine, json::Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  json::Array list;
  for (const XrefFormat& format : slot->document->xrefFormats) {
    json::Object o;
    o.insert_or_assign("definition", Value(format.definition));
    o.insert_or_assign("name", Value(format.name));
    list.push_back(Value(std::move(o)));
  }
  return Value(std::move(list));
}

CommandResult handle_xref_define_format(Engine& engine, json::Value args) {
  const auto name = json_get_str(args, "name");
  if (!name) return Err(invalid_params_error("xref.defineFormat", "missing name"));
  const auto definition = json_get_str(args, "definition");
  if (!definition) return Err(invalid_params_error("xref.defineFormat", "missing definition"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    auto it = std::find_if(doc.xrefFormats.begin(), doc.xrefFormats.end(),
                           [&](const XrefFormat& f) { return f.name == *name; });
    if (it != doc.xrefFormats.end())
      it->definition = std::string(*definition);
    else
      doc.xrefFormats.push_back({std::string(*name), std::string(*definition)});
    return Value();
  });
}

CommandResult handle_xref_set_format(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "xref.setFormat";
  const auto story_id = arg_u64(args, "story");
  if (!story_id) return Err(invalid_params_error(kId, "missing story"));
  const auto index = arg_u64(args, "index");
  if (!index) return Err(invalid_params_error(kId, "missing index"));
  const auto format = json_get_str(args, "format");
  if (!format) return Err(invalid_params_error(kId, "missing format"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (!has_format(doc, *format))
      return Err(invalid_params_error(kId, cat("no cross-reference format `", *format, "`")));
    if (!story_by_id(doc, *story_id))
      return Err(command_error_from_doc_error(DocError::no_such_story(*story_id)));
    if (*index >= story_by_id(doc, *story_id)->xrefs.size())
      return Err(invalid_params_error(kId, "no such cross-reference"));
    Story* story = story_by_id_mut(doc, *story_id);
    make_mut(story->xrefs[*index]).format = std::string(*format);
    ++story->rev;
    return Value();
  });
}

// --- The registry's rows ---------------------------------------------------------------

std::vector<CommandSpec> xref_registry_entries() {
  return {
      {std::nullopt, "xref.insert", "Insert Cross-Reference\u2026", kXrefMenu,
       "{anchor? | paragraph?: text to find (first paragraph containing it) | story? + para? (0-based), "
       "format?: name (default Full Paragraph & Page Number)} \u2014 at the insertion point; the text "
       "updates itself as the destination moves",
       require_xref_insertion_point, handle_xref_insert, true, true},
      {std::nullopt, "anchor.create", "New Hyperlink Destination\u2026", kXrefMenu,
       "{name} \u2014 a text anchor at the insertion point", require_xref_insertion_point,
       handle_anchor_create, true, true},
      {std::nullopt,
       "xref.list",
       "Cross-References",
       {},
       "{} \u2192 [{story, pos, target, format, text}]",
       require_document,
       handle_xref_list,
       false,
       false},
      {std::nullopt,
       "anchor.list",
       "Text Anchors",
       {},
       "{} \u2192 [{id, name, story, pos, page}]",
       require_document,
       handle_anchor_list,
       false,
       false},
      {std::nullopt,
       "xref.formats",
       "Cross-Reference Formats",
       {},
       "{} \u2192 [{name, definition}]",
       require_document,
       handle_xref_formats,
       false,
       false},
      {std::nullopt, "xref.defineFormat", "Define Cross-Reference Format\u2026", kXrefMenu,
       "{name, definition} \u2014 building blocks: <fullPara />, <paraText />, <paraNum />, <pageNum />, "
       "<txtAnchrName />, <chapNum />, <fileName />, <partialPara delim=\":\" includeDelim=\"false\" />; "
       "creates or replaces",
       require_document, handle_xref_define_format, true, true},
      {std::nullopt,
       "xref.setFormat",
       "Set Cross-Reference Format",
       {},
       "{story, index, format}",
       require_document,
       handle_xref_set_format,
       true,
       true},
  };
}

}  // namespace pm
