// Paragraph and character styles: create, edit, delete, list and apply, and
// a paragraph style made from the formatting at the selection.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/style_ops.h"
#include "doc/edit/xref_ops.h"
#include "doc/text/attrs_ops.h"
#include "doc/text/resolve.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/cmd/shared/text_targets.h"
#include "engine/cmd/style/style_handlers.h"
#include "engine/cmd/style/style_rename.h"
#include "engine/cmd/style/style_text_ops.h"
#include "engine/edit.h"
#include "engine/runner.h"
#include "engine/text_attrs_json.h"

namespace pm {

namespace {

// Attribute refusals name "style", whichever command read them.
constexpr std::string_view kAttrsId = "style";

bool arg_flag(const json::Value& args, std::string_view key) {
  const json::Value* v = json_object_get(args, key);
  return v && v->is_bool() && v->as_bool();
}

std::optional<std::string> arg_string(const json::Value& args, std::string_view key) {
  if (auto s = json_get_str(args, key)) return std::string(*s);
  return std::nullopt;
}

// An object member is read key by key (in byte order) into an empty record;
// any other kind is ignored.
template <class A, class Set>
Result<A, CommandError> read_attrs(const json::Value& args, std::string_view key, Set set) {
  A attrs;
  const json::Value* v = json_object_get(args, key);
  if (!v || !v->is_object()) return attrs;
  for (const auto& [k, value] : v->as_object()) {
    auto r = set(attrs, k, value);
    if (!r) return Err(invalid_params_error(kAttrsId, r.error().message));
  }
  return attrs;
}

Result<ParaAttrs, CommandError> read_para_attrs(const json::Value& args) {
  return read_attrs<ParaAttrs>(args, "para", [](ParaAttrs& a, std::string_view k, const json::Value& v) {
    return para_attrs_set(a, k, v);
  });
}

Result<CharAttrs, CommandError> read_char_attrs(const json::Value& args) {
  return read_attrs<CharAttrs>(args, "chars", [](CharAttrs& a, std::string_view k, const json::Value& v) {
    return char_attrs_set(a, k, v);
  });
}

// The resolved formatting at the selection laid under the request's own
// attributes. Whatever cannot be read leaves that half as the request made
// it.
void merge_selection_formatting(Engine& engine, ParaAttrs& para, CharAttrs& chars) {
  auto report = run_command(engine, "type.selectionAttrs", json::Value(json::Object{}));
  if (!report || report->is_null()) return;
  const json::Value* p = report->find("para");
  if (auto props = read_para_props_json(p ? *p : json::Value())) {
    ParaAttrs base = para_attrs_from_props(*props);
    para_attrs_overlay(base, para);
    para = std::move(base);
  }
  const json::Value* c = report->find("chars");
  if (auto props = read_char_props_json(c ? *c : json::Value())) {
    CharAttrs base = char_attrs_from_props(*props);
    char_attrs_overlay(base, chars);
    chars = std::move(base);
  }
}

const ParagraphStyle* find_paragraph_style(const Styles& styles, std::string_view name) {
  for (const ParagraphStyle& s : styles.paragraph)
    if (s.name == name) return &s;
  return nullptr;
}

const CharacterStyle* find_character_style(const Styles& styles, std::string_view name) {
  for (const CharacterStyle& s : styles.character)
    if (s.name == name) return &s;
  return nullptr;
}

json::Value name_result(std::string name) {
  json::Object o;
  o.insert_or_assign("name", json::Value(std::move(name)));
  return json::Value(std::move(o));
}

template <class List>
json::Value names_of(const List& list) {
  json::Array a;
  for (const auto& s : list) a.emplace_back(s.name);
  return json::Value(std::move(a));
}

}  // namespace

CommandResult handle_style_paragraph_apply(Engine& engine, json::Value args) {
  constexpr std::string_view id = "style.paragraph.apply";
  const auto name = arg_string(args, "name");
  if (!name) return Err(invalid_params_error(id, "missing name"));
  const bool clear = arg_flag(args, "clearOverrides");
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (!find_paragraph_style(*slot->document->styles, *name))
    return Err(invalid_params_error(id, cat("no paragraph style `", *name, "`")));
  const std::vector<TextTarget> targets = resolve_text_targets(engine);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (const TextTarget& t : targets) {
      Story* story = resolve_text_ref_mut(doc, t.ref);
      if (!story) continue;
      apply_paragraph_style_range(*story, t.start, t.end, *name, clear);
      if (!clear) continue;
      // The runs of the touched paragraphs, up to the last one's line feed.
      const auto ranges = story_paragraph_ranges(*story);
      if (ranges.empty()) continue;
      const std::size_t first = std::min(line_feeds_before(story->text, t.start), ranges.size() - 1);
      const std::size_t last = std::min(line_feeds_before(story->text, t.end), ranges.size() - 1);
      clear_char_overrides_range(*story, ranges[first].first, ranges[last].second);
    }
    return json::Value();
  });
}

CommandResult handle_style_character_apply(Engine& engine, json::Value args) {
  constexpr std::string_view id = "style.character.apply";
  const auto name = arg_string(args, "name");
  if (!name) return Err(invalid_params_error(id, "missing name"));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (!find_character_style(*slot->document->styles, *name))
    return Err(invalid_params_error(id, cat("no character style `", *name, "`")));
  const std::vector<TextTarget> targets = resolve_text_targets(engine);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (const TextTarget& t : targets)
      if (Story* story = resolve_text_ref_mut(doc, t.ref))
        apply_character_style_range(*story, t.start, t.end, *name);
    return json::Value();
  });
}

CommandResult handle_style_paragraph_create(Engine& engine, json::Value args) {
  constexpr std::string_view id = "style.paragraph.create";
  const std::string wanted = arg_string(args, "name").value_or("Paragraph Style 1");
  ParaAttrs para = PM_TRY(read_para_attrs(args));
  CharAttrs chars = PM_TRY(read_char_attrs(args));
  if (arg_flag(args, "fromSelection")) merge_selection_formatting(engine, para, chars);
  const auto based_on = arg_string(args, "basedOn");
  const auto next_style = arg_string(args, "nextStyle");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::string name = unique_style_name(doc, StyleNameKind::Paragraph, wanted);
    if (based_on && !find_paragraph_style(*doc.styles, *based_on))
      return Err(invalid_params_error(id, cat("no style `", *based_on, "`")));
    styles_mut(doc).paragraph.push_back(
        ParagraphStyle{name, based_on, next_style, std::move(para), std::move(chars), {}});
    return name_result(std::move(name));
  });
}

CommandResult handle_style_character_create(Engine& engine, json::Value args) {
  const std::string wanted = arg_string(args, "name").value_or("Character Style 1");
  CharAttrs chars = PM_TRY(read_char_attrs(args));
  const auto based_on = arg_string(args, "basedOn");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::string name = unique_style_name(doc, StyleNameKind::Character, wanted);
    styles_mut(doc).character.push_back(CharacterStyle{name, based_on, std::move(chars), {}});
    return name_result(std::move(name));
  });
}

CommandResult handle_style_paragraph_edit(Engine& engine, json::Value args) {
  constexpr std::string_view id = "style.paragraph.edit";
  const auto name = arg_string(args, "name");
  if (!name) return Err(invalid_params_error(id, "missing name"));
  const ParaAttrs para = PM_TRY(read_para_attrs(args));
  const CharAttrs chars = PM_TRY(read_char_attrs(args));
  const auto rename = arg_string(args, "rename");
  const json::Value* based_on = json_object_get(args, "basedOn");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (based_on && based_on->is_string() &&
        based_on_creates_cycle(doc.styles->paragraph, *name, based_on->as_string()))
      return Err(invalid_params_error(id, "based-on would create a cycle"));
    if (!find_paragraph_style(*doc.styles, *name))
      return Err(invalid_params_error(id, cat("no style `", *name, "`")));
    Styles& styles = styles_mut(doc);
    auto style = std::find_if(styles.paragraph.begin(), styles.paragraph.end(),
                              [&](const ParagraphStyle& s) { return s.name == *name; });
    para_attrs_overlay(style->para, para);
    char_attrs_overlay(style->chars, chars);
    if (based_on && based_on->is_null()) style->basedOn.reset();
    if (based_on && based_on->is_string()) style->basedOn = based_on->as_string();
    if (rename && *rename != *name) {
      // Two styles of one name could no longer be told apart (a delete of
      // one would take both).
      if (find_paragraph_style(*doc.styles, *rename))
        return Err(invalid_params_error(id, cat("a style `", *rename, "` already exists")));
      rename_style_everywhere(doc, StyleNameKind::Paragraph, *name, *rename);
    }
    return json::Value();
  });
}

CommandResult handle_style_character_edit(Engine& engine, json::Value args) {
  constexpr std::string_view id = "style.character.edit";
  const auto name = arg_string(args, "name");
  if (!name) return Err(invalid_params_error(id, "missing name"));
  const CharAttrs chars = PM_TRY(read_char_attrs(args));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (!find_character_style(*doc.styles, *name)) return Err(invalid_params_error(id, "no such style"));
    Styles& styles = styles_mut(doc);
    auto style = std::find_if(styles.character.begin(), styles.character.end(),
                              [&](const CharacterStyle& s) { return s.name == *name; });
    char_attrs_overlay(style->chars, chars);
    return json::Value();
  });
}

CommandResult handle_style_paragraph_delete(Engine& engine, json::Value args) {
  constexpr std::string_view id = "style.paragraph.delete";
  const std::string name = arg_string(args, "name").value_or("");
  const std::string replace_with = arg_string(args, "replaceWith").value_or("[Basic Paragraph]");
  if (!name.empty() && name.front() == '[')
    return Err(invalid_params_error(id, "built-in styles can't be deleted"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    // Whatever named the deleted style takes the replacement, so the
    // replacement must be a style that stays.
    const ParagraphStyle* replacement = find_paragraph_style(*doc.styles, replace_with);
    if (!replacement || replace_with == name)
      return Err(invalid_params_error(id, cat("unknown style `", replace_with, "`")));
    Styles& styles = styles_mut(doc);
    auto& list = styles.paragraph;
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const ParagraphStyle& s) { return s.name == name; }),
        list.end());
    // The deleted style's export tagging goes with it.
    styles.exportTags.erase(cat("p:", name));
    // Other styles' parents and next styles, object styles, and the
    // paragraphs of every story with its cells and footnotes; every story's
    // rev rises so that linked copies see the change. Cell styles too,
    // which a rename leaves alone.
    rename_style_everywhere(doc, StyleNameKind::Paragraph, name, replace_with);
    for (CellStyle& cell : styles_mut(doc).cell)
      if (cell.paragraphStyle == name) cell.paragraphStyle = replace_with;
    return json::Value();
  });
}

CommandResult handle_style_list(Engine& engine, json::Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Styles& styles = *slot->document->styles;
  json::Object o;
  o.insert_or_assign("cell", names_of(styles.cell));
  o.insert_or_assign("character", names_of(styles.character));
  o.insert_or_assign("object", names_of(styles.object));
  o.insert_or_assign("paragraph", names_of(styles.paragraph));
  o.insert_or_assign("table", names_of(styles.table));
  return json::Value(std::move(o));
}

}  // namespace pm
