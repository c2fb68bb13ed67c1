#include <algorithm>
#include <variant>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_items.h"
#include "doc/text/outside_names.h"
#include "doc/text/text_unicode.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/shared/open_documents.h"
#include "engine/cmd/xml/xml.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/output_files.h"
#include "engine/runner.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kXmlTagsMenu[] = {"Window", "Utilities", "Tags"};
constexpr std::string_view kXmlFileMenu[] = {"File"};

// A string member as it is, "" for anything else.
std::string xml_arg_text(const Value& args, std::string_view key) {
  return std::string(json_get_str(args, key).value_or(""));
}

const Document* xml_active_doc(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  return slot ? slot->document.get() : nullptr;
}

Value xml_color_json(const std::array<std::uint8_t, 3>& c) {
  return Value(json::Array{Value(unsigned{c[0]}), Value(unsigned{c[1]}), Value(unsigned{c[2]})});
}

// The structure text, or an invalid-parameters error naming the first
// element name that would make it ill-formed.
Result<std::string, CommandError> checked_structure_text(const Document& doc, std::string_view id) {
  auto text = write_structure_xml_checked(doc);
  if (!text) return Err(invalid_params_error(id, invalid_xml_name_message(text.error().message)));
  return std::move(*text);
}

}  // namespace

Result<std::string, CommandError> read_path_or_text(const Value& args, std::string_view id) {
  if (auto text = json_get_str(args, "text")) return std::string(*text);
  if (auto path = json_get_str(args, "path")) {
    auto bytes = read_whole_file(path_from_utf8(*path));
    if (!bytes) return Err(bytes.error());
    if (!utf8::is_valid(*bytes))
      return Err(CommandError::msg(cat(*path, ": stream did not contain valid UTF-8")));
    return std::move(*bytes);
  }
  return Err(invalid_params_error(id, "`path` or `text` required"));
}

Result<void> require_dtd_loaded(const Engine& engine) {
  const Document* doc = xml_active_doc(engine);
  if (!doc || doc->xml.dtd.empty()) return Err(Error{"no DTD loaded"});
  return Ok();
}

Result<void> require_dtd_to_validate(const Engine& engine) {
  const Document* doc = xml_active_doc(engine);
  if (!doc || doc->xml.dtd.empty()) return Err(Error{"load a DTD first"});
  return Ok();
}

CommandResult handle_xml_tags(Engine& engine, Value) {
  const Document* doc = xml_active_doc(engine);
  if (!doc) return Err(CommandError::no_active_document());
  json::Array tags;
  for (const XmlTag& t : doc->xml.tags) {
    json::Object o;
    o.insert_or_assign("color", xml_color_json(t.color));
    o.insert_or_assign("name", Value(t.name));
    tags.push_back(Value(std::move(o)));
  }
  json::Array map;
  for (const auto& [style, tag] : doc->xml.styleMap)
    map.push_back(Value(json::Array{Value(style), Value(tag)}));
  json::Object out;
  out.insert_or_assign("dtd", Value(!doc->xml.dtd.empty()));
  out.insert_or_assign("root", Value(std::string(xml_root_name(*doc))));
  out.insert_or_assign("styleMap", Value(std::move(map)));
  out.insert_or_assign("tags", Value(std::move(tags)));
  return Value(std::move(out));
}

CommandResult handle_xml_new_tag(Engine& engine, Value args) {
  const std::string name(trim_unicode_white_space(xml_arg_text(args, "name")));
  if (!is_xml_name(name)) return Err(invalid_params_error("xml.newTag", invalid_xml_name_message(name)));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    ensure_xml_tag(doc.xml, name);
    json::Object out;
    out.insert_or_assign("name", Value(name));
    return Value(std::move(out));
  });
}

CommandResult handle_xml_delete_tag(Engine& engine, Value args) {
  const std::string name = xml_arg_text(args, "name");
  const Document* current = xml_active_doc(engine);
  if (!current) return Err(CommandError::no_active_document());
  std::vector<Id> tagged;
  for (const Item* item : tagged_items_in_reading_order(*current))
    if (item->xmlTag == name) tagged.push_back(item->id);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::erase_if(doc.xml.tags, [&](const XmlTag& t) { return t.name == name; });
    std::erase_if(doc.xml.styleMap, [&](const auto& pair) { return pair.second == name; });
    for (Id id : tagged)
      if (Item* item = item_by_id_mut(doc, id)) item->xmlTag.clear();
    return Value();
  });
}

CommandResult handle_xml_tag_text(Engine& engine, Value args) {
  const auto tag = json_get_str(args, "tag");
  if (tag && !is_xml_name(*tag))
    return Err(invalid_params_error("xml.tagText", invalid_xml_name_message(*tag)));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (!slot->selection.text || slot->selection.text->is_caret())
    return Err(invalid_params_error("xml.tagText", "select some text"));
  json::Object char_args;
  char_args.insert_or_assign("xmlTag", Value(std::string(tag.value_or(""))));
  // Formatting first: the tag is made only once the text carries it, so a
  // refused formatting leaves no stray tag. Both join this command's one
  // undo step and journal entry.
  CommandResult formatted = run_handler(engine, "type.char", Value(std::move(char_args)));
  if (!formatted || !tag) return formatted;
  const std::string name(*tag);
  const Document* doc = xml_active_doc(engine);
  if (doc && std::any_of(doc->xml.tags.begin(), doc->xml.tags.end(),
                         [&](const XmlTag& t) { return t.name == name; }))
    return formatted;
  auto made = edit_active_document(engine, [&](Document& d, Selection&) -> CommandResult {
    ensure_xml_tag(d.xml, name);
    return Value();
  });
  if (!made) return made;
  return formatted;
}

CommandResult handle_xml_tag(Engine& engine, Value args) {
  const auto tag = json_get_str(args, "tag");
  if (tag && !is_xml_name(*tag)) return Err(invalid_params_error("xml.tag", invalid_xml_name_message(*tag)));
  std::vector<Id> ids;
  if (const Value* list = json_object_get(args, "ids"); list && list->is_array()) {
    ids = json_array_u64s(*list);
  } else {
    const DocSlot* slot = engine.active_slot();
    if (!slot) return Err(CommandError::no_active_document());
    ids = slot->selection.items;
  }
  if (ids.empty()) return Err(invalid_params_error("xml.tag", "select objects to tag"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (tag) ensure_xml_tag(doc.xml, *tag);
    for (Id id : ids)
      if (Item* item = item_by_id_mut(doc, id)) item->xmlTag = std::string(tag.value_or(""));
    return Value();
  });
}

CommandResult handle_xml_map_style(Engine& engine, Value args) {
  const std::string style = xml_arg_text(args, "style");
  const auto tag = json_get_str(args, "tag");
  // A mapped tag becomes an element name in the export.
  if (tag && !is_xml_name(*tag))
    return Err(invalid_params_error("xml.mapStyle", invalid_xml_name_message(*tag)));
  const Document* current = xml_active_doc(engine);
  if (!current) return Err(CommandError::no_active_document());
  const auto& styles = current->styles->paragraph;
  if (std::none_of(styles.begin(), styles.end(), [&](const ParagraphStyle& s) { return s.name == style; }))
    return Err(invalid_params_error("xml.mapStyle", cat("no paragraph style `", style, "`")));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::erase_if(doc.xml.styleMap, [&](const auto& pair) { return pair.first == style; });
    if (tag) {
      ensure_xml_tag(doc.xml, *tag);
      doc.xml.styleMap.emplace_back(style, std::string(*tag));
    }
    return Value();
  });
}

CommandResult handle_xml_structure(Engine& engine, Value) {
  const Document* doc = xml_active_doc(engine);
  if (!doc) return Err(CommandError::no_active_document());
  json::Array elements;
  for (const XmlElementRecord& r : structure_elements(*doc)) {
    json::Object o;
    o.insert_or_assign("id", Value(r.id));
    o.insert_or_assign("kind", Value(r.kind));
    o.insert_or_assign("tag", Value(r.tag));
    o.insert_or_assign("text", r.text ? Value(*r.text) : Value());
    elements.push_back(Value(std::move(o)));
  }
  json::Object out;
  out.insert_or_assign("elements", Value(std::move(elements)));
  out.insert_or_assign("root", Value(std::string(xml_root_name(*doc))));
  return Value(std::move(out));
}

CommandResult handle_file_export_xml(Engine& engine, Value args) {
  PM_TRY(refuse_open_documents_path(engine, args));
  const Document* doc = xml_active_doc(engine);
  if (!doc) return Err(CommandError::no_active_document());
  auto text = checked_structure_text(*doc, "file.exportXml");
  if (!text) return Err(text.error());
  json::Object out;
  out.insert_or_assign("bytes", Value(std::uint64_t{text->size()}));
  if (auto path = json_get_str(args, "path")) {
    // Through a temporary file renamed over the target: a failed write
    // never leaves a half-written file behind.
    if (auto written = write_file_replacing(path_from_utf8(*path), *text); !written)
      return Err(written.error());
    out.insert_or_assign("path", Value(std::string(*path)));
  } else {
    out.insert_or_assign("text", Value(std::move(*text)));
  }
  return Value(std::move(out));
}

CommandResult handle_xml_load_dtd(Engine& engine, Value args) {
  auto text = read_path_or_text(args, "xml.loadDtd");
  if (!text) return Err(text.error());
  auto model = parse_dtd(*text);
  if (!model) return Err(invalid_params_error("xml.loadDtd", model.error().message));
  std::vector<std::string> names;
  for (const ElementDecl& e : model->elements) {
    // Each element becomes a tag of its name, kept beside the DTD that names
    // it: a name the mend would change (no XML name holds such a character)
    // is refused rather than made a tag the DTD does not name.
    std::string mended = e.name;
    if (const OutsideTextMends mends = mend_outside_text(mended, true); mends.marks + mends.invalid > 0)
      return Err(invalid_params_error(
          "xml.loadDtd",
          cat("<!ELEMENT ", shown_outside_name(e.name),
              ">: an XML name holds no character of the marks and no byte that is not UTF-8")));
    names.push_back(e.name);
  }
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    ensure_xml_tags(doc.xml, names);
    if (doc.xml.root.empty()) doc.xml.root = names.front();
    doc.xml.dtd = *text;
    return count_result("elements", names.size());
  });
}

CommandResult handle_xml_delete_dtd(Engine& engine, Value) {
  return edit_active_document(engine, [](Document& doc, Selection&) -> CommandResult {
    doc.xml.dtd.clear();
    return Value();
  });
}

CommandResult handle_xml_validate(Engine& engine, Value) {
  const Document* doc = xml_active_doc(engine);
  if (!doc) return Err(CommandError::no_active_document());
  auto model = parse_dtd(doc->xml.dtd);
  if (!model) return Err(invalid_params_error("xml.validate", model.error().message));
  auto text = checked_structure_text(*doc, "xml.validate");
  if (!text) return Err(text.error());
  json::Array problems;
  for (const ValidationProblem& p : parse_exported_xml(*model, *text)) {
    json::Object o;
    o.insert_or_assign("message", Value(p.message));
    o.insert_or_assign("path", Value(p.path));
    problems.push_back(Value(std::move(o)));
  }
  json::Object out;
  out.insert_or_assign("valid", Value(problems.empty()));
  out.insert_or_assign("problems", Value(std::move(problems)));
  return Value(std::move(out));
}

std::vector<CommandSpec> register_xml_commands() {
  const auto entry = [](std::string_view id, std::string_view title, std::span<const std::string_view> menu,
                        std::string_view help, Availability available, CommandHandler run, bool changes,
                        bool edits) {
    return CommandSpec{std::nullopt, id, title, menu, help, available, run, changes, edits};
  };
  return {
      entry("xml.tags", "Tags", {},
            "{} \u2192 {root, tags: [{name, color}], styleMap: [[style, tag]], dtd: bool}", require_document,
            handle_xml_tags, false, false),
      entry("xml.newTag", "New Tag", kXmlTagsMenu, "{name, color?: [r, g, b]}", require_document,
            handle_xml_new_tag, true, true),
      entry("xml.deleteTag", "Delete Tag", {}, "{name} \u2014 tagged objects are untagged", require_document,
            handle_xml_delete_tag, true, true),
      entry("xml.tagText", "Tag Text", {},
            "{tag | null (untag)} \u2014 the selected text becomes an inline element", require_document,
            handle_xml_tag_text, true, true),
      entry("xml.tag", "Tag Frame", {},
            "{tag (made if new), ids? (default: the selection)} \u2014 `tag: null` untags", require_document,
            handle_xml_tag, true, true),
      entry("xml.mapStyle", "Map Styles to Tags", {},
            "{style: paragraph style, tag | null} \u2014 that style's paragraphs export as `<tag>` elements "
            "and "
            "import back with it",
            require_document, handle_xml_map_style, true, true),
      entry("xml.structure", "Structure", {},
            "{} \u2192 {root, elements: [{tag, id, kind, text?}]} in reading order", require_document,
            handle_xml_structure, false, false),
      entry("file.exportXml", "Export XML\u2026", kXmlFileMenu,
            "{path?} \u2014 the tagged content in reading order \u2192 {path, bytes} (no path: {text})",
            require_document, handle_file_export_xml, true, false),
      entry("xml.loadDtd", "Load DTD\u2026", kXmlTagsMenu,
            "{path | text} \u2014 keep the DTD for validation and add a tag for each declared element; the "
            "root "
            "takes the first element's name unless already named \u2192 {elements}",
            require_document, handle_xml_load_dtd, true, true),
      entry("xml.deleteDtd", "Delete DTD", {}, "{}", require_dtd_loaded, handle_xml_delete_dtd, true, true),
      entry("xml.validate", "Validate from Root Element", {},
            "{} \u2014 check the structure (as exported) against the loaded DTD \u2192 {valid, problems: "
            "[{path, "
            "message}]}",
            require_dtd_to_validate, handle_xml_validate, false, false),
      entry("file.importXml", "Import XML\u2026", kXmlFileMenu,
            "{path | text} \u2014 each element's content goes into the next text frame with that tag (child "
            "elements of mapped tags become paragraphs in their style) \u2192 {placed, unmatched}",
            require_document, handle_file_import_xml, true, true),
  };
}

}  // namespace pm
