#include "engine/cmd/fonts/doc_fonts.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/composite_font.h"
#include "doc/edit/doc_items.h"
#include "doc/text/resolve.h"
#include "doc/text/story_ops.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/shared/menus.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "fonts/catalogue.h"
#include "fonts/folder_fonts.h"
#include "fonts/font_lists.h"
#include "fonts/style_lookup.h"

namespace pm {

namespace {

using json::Value;

std::size_t count_chars(std::string_view text) {
  std::size_t n = 0;
  for (char c : text)
    if (!utf8::is_continuation(static_cast<unsigned char>(c))) ++n;
  return n;
}

const CompositeFont* composite_named(const Styles& styles, std::string_view family) {
  return find_composite_font(styles.compositeFonts, family);
}

// The entry that sets the character: the last entry listing it, else the
// first base entry (no characters); none when there is neither.
const CompositeFontEntry* composite_entry_for(const CompositeFont& font, std::string_view ch) {
  for (auto it = font.entries.rbegin(); it != font.entries.rend(); ++it)
    if (!it->characters.empty() && it->characters.find(ch) != std::string::npos) return &*it;
  for (const CompositeFontEntry& entry : font.entries)
    if (entry.characters.empty()) return &entry;
  return nullptr;
}

std::string_view source_name(FaceSourceKind kind) {
  switch (kind) {
    case FaceSourceKind::CompiledIn:
      return "bundled";
    case FaceSourceKind::NoFile:
      return "added";
    case FaceSourceKind::CataloguedFile:
      return "installed";
    case FaceSourceKind::FolderFile:
      return "document";
  }
  return "bundled";
}

// What "font.replace" looks for and what it puts in.
struct FontSwap {
  std::string family;
  std::optional<std::string> style;
  std::string to_family;
  std::optional<std::string> to_style;

  bool matches(const CharAttrs& attrs) const {
    if (!attrs.fontFamily || !equals_ascii_ci(*attrs.fontFamily, family)) return false;
    return !style || (attrs.fontStyle && equals_ascii_ci(*attrs.fontStyle, *style));
  }
  void apply(CharAttrs& attrs) const {
    attrs.fontFamily = to_family;
    if (to_style) attrs.fontStyle = to_style;
  }
  bool matches_runs(const Story& text) const {
    return std::any_of(text.chars.begin(), text.chars.end(),
                       [&](const CharRun& run) { return matches(run.format.over); });
  }
  // The changed runs; the text's rev rises once when there are any.
  std::uint64_t replace_runs(Story& text) const {
    std::uint64_t changed = 0;
    for (CharRun& run : text.chars.mut())
      if (matches(run.format.over)) {
        apply(run.format.over);
        ++changed;
      }
    if (changed) ++text.rev;
    return changed;
  }
  bool matches_story(const Story& story) const {
    if (matches_runs(story)) return true;
    for (const auto& [id, table] : story.tables)
      for (const Cell& cell : table->cells)
        if (matches_runs(cell.text)) return true;
    return std::any_of(story.notes.begin(), story.notes.end(),
                       [&](const Shared<Footnote>& note) { return matches_runs(note->text); });
  }
};

}  // namespace

void collect_story_fonts(const Document& doc, FontUsage& usage, const Story& story) {
  const Styles& styles = *doc.styles;
  const std::string_view text = story.text;
  const auto paragraphs = story_paragraph_ranges(story);
  // Run k covers [ends[k - 1], ends[k]).
  std::vector<std::size_t> ends;
  std::size_t offset = 0;
  for (const CharRun& run : story.chars) ends.push_back(offset += run.len);
  std::size_t first = 0;
  for (std::size_t k = 0; k < paragraphs.size(); ++k) {
    const auto [p_start, p_end] = paragraphs[k];
    const ParaFormat& format = k < story.paras.size() ? story.paras[k] : para_format_default();
    const CharProps para_chars = resolve_para_format(styles, format).chars;
    while (first < ends.size() && ends[first] <= p_start) ++first;
    for (std::size_t r = first; r < story.chars.size(); ++r) {
      const std::size_t r_start = r == 0 ? 0 : ends[r - 1];
      const std::size_t r_end = ends[r];
      if (r_start > p_end || (r_start == p_end && p_start != p_end)) break;
      const std::size_t from = std::min(std::max(r_start, p_start), text.size());
      const std::size_t to = std::min(std::max(std::min(r_end, p_end), from), text.size());
      const std::string_view overlap = text.substr(from, to - from);
      const std::size_t chars = count_chars(overlap);
      // A font only an empty paragraph uses is still listed, with 0.
      const bool empty_paragraph = p_start == p_end && r_start <= p_start && p_start < r_end;
      if (chars == 0 && !empty_paragraph) continue;
      const CharProps props = resolve_char_format(styles, para_chars, story.chars[r]);
      if (const CompositeFont* composite = composite_named(styles, props.fontFamily)) {
        for (std::size_t at = 0; at < overlap.size();) {
          const std::size_t n = utf8::decode(overlap, at).size;
          if (const CompositeFontEntry* entry = composite_entry_for(*composite, overlap.substr(at, n)))
            ++usage[{entry->family, entry->style}];
          at += n;
        }
        continue;
      }
      usage[{props.fontFamily, props.fontStyle}] += chars;
    }
  }
}

FontUsage document_font_usage(const Document& doc) {
  FontUsage usage;
  for (const auto& [id, story] : doc.stories) {
    collect_story_fonts(doc, usage, *story);
    for (const auto& [table_id, table] : story->tables)
      for (const Cell& cell : table->cells) collect_story_fonts(doc, usage, cell.text);
    for (const Shared<Footnote>& note : story->notes) collect_story_fonts(doc, usage, note->text);
  }
  return usage;
}

CommandResult handle_font_list(Engine& engine, json::Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  const FontSet fonts = font_set_for_id(font_catalogue(), doc.font_set_id);
  std::vector<std::pair<bool, Value>> entries;
  for (const auto& [key, characters] : document_font_usage(doc)) {
    const auto& [family, style] = key;
    json::Object o;
    o.insert_or_assign("characters", Value(characters));
    o.insert_or_assign("family", Value(family));
    o.insert_or_assign("style", Value(style));
    bool flagged = true;
    if (family_available(fonts, family)) {
      const std::vector<std::string> styles = family_styles(fonts, family);
      const bool style_missing = std::none_of(
          styles.begin(), styles.end(), [&](const std::string& s) { return equals_ascii_ci(s, style); });
      const FaceRef face = face_or_fallback(fonts, family, style);
      o.insert_or_assign("missing", Value(false));
      o.insert_or_assign("styleMissing", Value(style_missing));
      o.insert_or_assign("source", face ? Value(source_name(face->source.kind)) : Value());
      flagged = style_missing;
    } else {
      o.insert_or_assign("missing", Value(true));
      o.insert_or_assign("styleMissing", Value(false));
      o.insert_or_assign("source", Value());
    }
    entries.emplace_back(flagged, Value(std::move(o)));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first && !b.first; });
  json::Array list;
  for (auto& [flag, entry] : entries) list.push_back(std::move(entry));
  return Value(std::move(list));
}

CommandResult handle_font_replace(Engine& engine, json::Value args) {
  FontSwap swap;
  const auto family = json_get_str(args, "family");
  if (!family) return Err(invalid_params_error("font.replace", "missing family"));
  const auto to_family = json_get_str(args, "toFamily");
  if (!to_family) return Err(invalid_params_error("font.replace", "missing toFamily"));
  swap.family = std::string(*family);
  swap.to_family = std::string(*to_family);
  if (const auto style = json_get_str(args, "style")) swap.style = std::string(*style);
  if (const auto to_style = json_get_str(args, "toStyle")) swap.to_style = std::string(*to_style);
  const Value* redefine = json_object_get(args, "redefineStyles");
  const bool redefine_styles = !(redefine && redefine->is_bool()) || redefine->as_bool();
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::uint64_t changed = 0;
    if (redefine_styles) {
      Styles& styles = styles_mut(doc);
      for (ParagraphStyle& style : styles.paragraph)
        if (swap.matches(style.chars)) swap.apply(style.chars), ++changed;
      for (CharacterStyle& style : styles.character)
        if (swap.matches(style.chars)) swap.apply(style.chars), ++changed;
      for (CompositeFont& font : styles.compositeFonts)
        for (CompositeFontEntry& entry : font.entries) {
          if (!equals_ascii_ci(entry.family, swap.family)) continue;
          if (swap.style && !equals_ascii_ci(entry.style, *swap.style)) continue;
          entry.family = swap.to_family;
          if (swap.to_style) entry.style = *swap.to_style;
          ++changed;
        }
    }
    std::vector<Id> ids;
    for (const auto& [id, story] : doc.stories) ids.push_back(id);
    for (Id id : ids) {
      // Stories with nothing to change stay shared with the previous state.
      if (!swap.matches_story(*doc.stories.at(id))) continue;
      Story& story = *story_by_id_mut(doc, id);
      changed += swap.replace_runs(story);
      for (auto& [table_id, shared_table] : story.tables) {
        if (std::none_of(shared_table->cells.begin(), shared_table->cells.end(),
                         [&](const Cell& cell) { return swap.matches_runs(cell.text); }))
          continue;
        for (Cell& cell : make_mut(shared_table).cells.mut()) changed += swap.replace_runs(cell.text);
      }
      for (Shared<Footnote>& note : story.notes)
        if (swap.matches_runs(note->text)) changed += swap.replace_runs(footnote_make_mut(note).text);
    }
    json::Object out;
    out.insert_or_assign("changed", Value(changed));
    return Value(std::move(out));
  });
}

std::vector<CommandSpec> font_registry_entries() {
  return {
      {std::nullopt,
       "font.list",
       "Fonts in Document",
       {},
       "{} \u2192 [{family, style, characters, missing, styleMissing, source: "
       "bundled|installed|document|added (null when missing)}] (missing first)",
       require_document,
       handle_font_list,
       false,
       false},
      {std::nullopt, "font.replace", "Find/Replace Font\u2026", kTypeMenu,
       "{family, style?, toFamily, toStyle?, redefineStyles?: true} \u2014 replaces the font in text and (by "
       "default) in paragraph and character styles",
       require_document, handle_font_replace, true, true},
  };
}

}  // namespace pm
